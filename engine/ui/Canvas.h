#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace engine {

// The root of an interface: a screen-space overlay as large as the screen (Input::ScreenSize()),
// drawn over the 3D view. Among root canvases a higher sortingOrder draws over and takes input
// before a lower one; at equal orders the canvas enabled later is on top. A canvas under another
// canvas is part of the outer one.
class Canvas final : public Component {
public:
    int sortingOrder = 0;

    static void Reflect(TypeBuilder<Canvas>& t) { t.Field("sortingOrder", &Canvas::sortingOrder); }

    // No canvas above this one.
    bool IsRootCanvas() const;
    // The outermost canvas at or above this one.
    Canvas* RootCanvas();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
