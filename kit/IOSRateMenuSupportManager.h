#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Text.h"

namespace kit {

// A small overlay that holds the game still with a loading caption, which turns into an ok
// caption after about 0.83 s of real time; its ok button closes it. Nothing in the kit opens it.
class IOSRateMenuSupportManager : public engine::Component {
public:
    engine::Ref<engine::Text> txt_Loading;
    engine::Ref<engine::Text> txt_Ok;
    float timer = 1;

    void Start() override;
    void Update() override;
    void okButtonCLicked();

    static void Reflect(engine::TypeBuilder<IOSRateMenuSupportManager>& t) {
        t.Field("txt_Loading", &IOSRateMenuSupportManager::txt_Loading)
            .Field("txt_Ok", &IOSRateMenuSupportManager::txt_Ok)
            .Field("timer", &IOSRateMenuSupportManager::timer)
            .Op("okButtonCLicked", &IOSRateMenuSupportManager::okButtonCLicked);
    }

private:
    static void Show(const engine::Ref<engine::Text>& caption, bool on);
};

}  // namespace kit
