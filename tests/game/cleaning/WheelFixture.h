#pragma once
#include <array>
#include <memory>
#include <vector>

#include "engine/core/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/RadialMenu.h"
#include "tests/game/cleaning/CleaningFixture.h"

namespace cleaningtest {

// The tool wheel on a screen canvas: four entries around its centre (up, right, down, left,
// 150 px out) inside a 600 x 600 touchable area, both centred on the 1920 x 1080 screen. The
// entries carry no graphic, so only the wheel's own reading of the pointer reaches them.
class WheelFixture : public CleaningFixture {
protected:
    static constexpr glm::vec2 kCentre{960, 540};
    static constexpr std::array<glm::vec2, 4> kEntries{glm::vec2{0, 150}, glm::vec2{150, 0}, glm::vec2{0, -150},
                                                       glm::vec2{-150, 0}};

    void BuildWheel() {
        canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        area = &Rect("Area", *canvas, {0, 0}, {600, 600});
        auto& wheelRect = Rect("Wheel", *canvas, {0, 0}, {400, 400});
        wheel = wheelRect.GetGameObject().AddComponent<game::RadialMenu>();
        wheel->touchableArea = area;
        for (size_t i = 0; i < kEntries.size(); ++i) {
            auto& r = Rect("Entry", wheelRect.GetGameObject(), kEntries[i], {100, 100});
            auto* b = r.GetGameObject().AddComponent<engine::Button>();
            b->onClick.AddListener([this, i] { activated.push_back(static_cast<int>(i)); });
            wheel->radialButtons.push_back(b);
            auto* highlight = engine::GameObject::Create("Selector", &r.GetTransform());
            wheel->selector.push_back(highlight);
            auto sprite = std::make_shared<engine::Sprite>();
            sprite->name = "Item" + std::to_string(i);
            wheel->itemSprites.push_back(sprite);
        }
        wheel->currentItem = Rect("Current", *canvas, {800, 400}, {50, 50}).GetGameObject().AddComponent<engine::Image>();
        wheel->currentItem1 = Rect("Current1", *canvas, {-800, 400}, {50, 50}).GetGameObject().AddComponent<engine::Image>();
        wheel->currentItem->raycastTarget = wheel->currentItem1->raycastTarget = false;
    }

    engine::RectTransform& Rect(const char* name, engine::GameObject& parent, glm::vec2 at, glm::vec2 size) {
        auto* o = engine::GameObject::Create(name, &parent.GetTransform());
        auto& rt = engine::RectTransform::Require(*o);
        rt.anchoredPosition = at;
        rt.sizeDelta = size;
        return rt;
    }

    // One frame with the first touch at a point (relative to the screen centre) in a phase.
    void Touch(glm::vec2 offset, engine::TouchPhase phase) {
        engine::InputState s;
        s.touches.push_back({0, kCentre + offset, phase});
        engine::Input::Feed(s);
        runtime->Frame();
    }
    // One frame with the mouse at a point, held or not.
    void Mouse(glm::vec2 offset, bool held) {
        engine::InputState s;
        s.mouseHeld = held;
        s.mousePosition = kCentre + offset;
        engine::Input::Feed(s);
        runtime->Frame();
    }
    void Nothing() {
        engine::Input::Feed({});
        runtime->Frame();
    }

    // Which highlights are on, as a string of 0 and 1.
    std::string Highlights() const {
        std::string s;
        for (auto& h : wheel->selector) s += h->ActiveSelf() ? '1' : '0';
        return s;
    }

    engine::GameObject* canvas = nullptr;
    engine::RectTransform* area = nullptr;
    game::RadialMenu* wheel = nullptr;
    std::vector<int> activated;
};

}  // namespace cleaningtest
