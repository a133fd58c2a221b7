#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

namespace kit {

// What the image and the video widget do alike.
struct CrossPromoWidgetSupport {
    // Makes `method` of `widget` the button's only listener added in code.
    template <class W>
    static void BindTap(const engine::Ref<engine::Button>& button, W* widget, void (W::*method)()) {
        engine::Button* b = button.Get();
        if (!b) return;
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([self = engine::Ref<W>(widget), method] {
            if (W* w = self.Get()) (w->*method)();
        });
    }
    // The tap: "CP_WIDGET" to analytics, then the app's store page through the link opener.
    static void OpenStorePage(const std::string& bundleId);
    // Destroys the widget's object, saying why.
    static void Remove(engine::Component& widget, const std::string& why);
};

}  // namespace kit
