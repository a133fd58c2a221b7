#pragma once
#include <memory>

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A picture (or a plain colour when it has no sprite) over its rectangle. A filled image shows
// the share fillAmount of itself, as progress bars and gauges do.
class Image final : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;          // which edge or corner the fill starts from, per fillMethod
    bool fillClockwise = true;   // radial fills
    bool preserveAspect = false; // draw the sprite unstretched, centred in the rectangle

    static void Reflect(TypeBuilder<Image>& t) {
        t.Inherit<Graphic>()
            .Field("sprite", &Image::sprite)
            .Field("imageType", &Image::type)  // "type" names the component in scene files
            .Field("fillMethod", &Image::fillMethod)
            .Field("fillAmount", &Image::fillAmount)
            .Field("fillOrigin", &Image::fillOrigin)
            .Field("fillClockwise", &Image::fillClockwise)
            .Field("preserveAspect", &Image::preserveAspect);
    }

    // 0..1.
    float FillAmount() const;
    // Kept in 0..1: values outside are taken at the nearer end, and NaN as 0.
    void SetFillAmount(float amount);

    void Awake() override;

private:
    float fillAmount = 1.0f;
};

}  // namespace engine
