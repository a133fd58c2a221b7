#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/WaterSprayBtn.h"

namespace game {

// The tool wheel: a press inside its area selects the nearest entry, the release activates it.
// Every entry switches the tools and closes the wheel.
class RadialMenu : public engine::Component {
public:
    // The tool a refill brings back: true the mop, false the sponge. Kept for the process.
    static inline bool isMop = false;

    std::vector<engine::Ref<engine::Button>> radialButtons;   // entries; each click carries one entry op
    std::vector<engine::Ref<engine::GameObject>> selector;    // one highlight per entry
    engine::Ref<engine::RectTransform> touchableArea;         // empty: the whole screen
    int selectedIndex = 0;
    bool isTouching = false;
    glm::vec2 touchPosition{0.0f};                            // screen pixels
    std::vector<std::shared_ptr<engine::Sprite>> itemSprites; // one picture per entry
    engine::Ref<engine::Image> currentItem;
    engine::Ref<engine::Image> currentItem1;
    engine::Ref<WaterSprayBtn> waterSprayBtn;
    std::vector<engine::Ref<engine::GameObject>> waterBtns;   // shown with the mop and the sponge

    // Entry operations.
    void SimpleHand();
    void Dustbin();
    void Broom();
    void Sponge();
    void WaterBucket();
    // Refills the spray gauge (a delayed call of WaterBucket()).
    void SetFill();
    // Fires the click event of entry index; nothing when out of range.
    void ActivateButton(int index);

    void Update() override;

    static void Reflect(engine::TypeBuilder<RadialMenu>& t) {
        t.Field("radialButtons", &RadialMenu::radialButtons)
            .Field("selector", &RadialMenu::selector)
            .Field("touchableArea", &RadialMenu::touchableArea)
            .Field("selectedIndex", &RadialMenu::selectedIndex)
            .Field("isTouching", &RadialMenu::isTouching)
            .Field("touchPosition", &RadialMenu::touchPosition)
            .Field("itemSprites", &RadialMenu::itemSprites)
            .Field("currentItem", &RadialMenu::currentItem)
            .Field("currentItem1", &RadialMenu::currentItem1)
            .Field("waterSprayBtn", &RadialMenu::waterSprayBtn)
            .Field("waterBtns", &RadialMenu::waterBtns)
            .Op("SimpleHand", &RadialMenu::SimpleHand)
            .Op("Dustbin", &RadialMenu::Dustbin)
            .Op("Broom", &RadialMenu::Broom)
            .Op("Sponge", &RadialMenu::Sponge)
            .Op("WaterBucket", &RadialMenu::WaterBucket)
            .Op("SetFill", &RadialMenu::SetFill)
            .Op("ActivateButton", &RadialMenu::ActivateButton);
    }

private:
    void ReadTouch();
    void ReadMouse();
    bool InsideTouchableArea(glm::vec2 screenPoint);
    void SelectFrom(glm::vec2 screenPoint);
    void Highlight();
    // Switches the tools as one entry says: dustbin, mop, sponge, bucket, water controls.
    void SetTools(bool dustbin, bool mopOn, bool spongeOn, bool bucket, bool water, bool refill);
};

}  // namespace game
