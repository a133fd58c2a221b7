#pragma once
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

// Where a text sits in its rectangle.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// A label drawn in its rectangle.
class Text final : public Graphic {
public:
    std::string text;  // UTF-8
    int fontSize = 14; // pixels
    TextAnchor alignment = TextAnchor::UpperLeft;

    static void Reflect(TypeBuilder<Text>& t) {
        t.Inherit<Graphic>()
            .Field("text", &Text::text)
            .Field("fontSize", &Text::fontSize)
            .Field("alignment", &Text::alignment)
            .Op("SetText", &Text::SetText);
    }

    void SetText(const std::string& value) { text = value; }
};

}  // namespace engine
