/*
 * Gives the reflection registry the names of the interface's enum values and component types,
 * enums first and components after them.
 */
#include "engine/ui/UiTypes.h"

#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine {

void RegisterUiTypes() {
    // The names carry no values, so their order alone ties them to the enumerators: in the
    // TextAnchor list, MiddleCenter is fifth, at index 4. A name inserted midway shifts those
    // after it.
    RegisterEnumSequence<Image::Type>({"Simple", "Sliced", "Tiled", "Filled"});
    RegisterEnumSequence<Image::FillMethod>({"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"});
    RegisterEnumSequence<TextAnchor>({"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                      "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"});
    RegisterEnumSequence<Slider::Direction>({"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"});

    // Each string is separate from the C++ class name, so renaming a class leaves its registered
    // name unchanged until it is edited here.
    Registry::Register<RectTransform>("RectTransform");
    Registry::Register<Canvas>("Canvas");
    Registry::Register<CanvasGroup>("CanvasGroup");
    Registry::Register<Image>("Image");
    Registry::Register<Text>("Text");
    Registry::Register<Button>("Button");
    Registry::Register<Slider>("Slider");
    Registry::Register<InputField>("InputField");
    Registry::Register<EventTrigger>("EventTrigger");
    Registry::Register<VerticalLayoutGroup>("VerticalLayoutGroup");
}

}  // namespace engine
