#pragma once
#include <memory>
#include <string>

#include "engine/render/Texture.h"

namespace kit {

// One promoted app of the publisher: a card asset, resources/<name>.json, loaded by name
// (`Resources::Load<CrossPromoCreater>("Cross Promotions/Cards/...")`). Cards are shared: every
// holder of a name sees the same card, including the last show's `isRewarded`.
//
// A card file that is valid JSON always loads; a picture it names that does not exist, or a
// member of the wrong type, is logged and left empty, so one bad card never takes the scene that
// lists it down with it. Whether the card can be promoted is `Problem()`'s answer.
struct CrossPromoCreater {
    std::string name;  // the asset's name, for log lines
    std::shared_ptr<engine::Sprite> sprite_Icon;
    std::shared_ptr<engine::Sprite> sprite_Icon_IOS;  // not read
    std::shared_ptr<engine::Sprite> sprite_BG;        // optional
    std::shared_ptr<engine::Sprite> sprite_Promo;
    std::string game_Title;
    std::string game_Discription;
    std::string bundle_Id;   // Android package identifier: store link and installed-app test
    std::string ios_GameID;  // copied into the dialog, not used further
    float ratings_Android = 0;
    float ratings_IOS = 0;
    bool isRewarded = false;  // written by every show of the card

    // Why the card cannot be promoted ("it has no package identifier", "it has no promotional
    // picture"), or empty. A store link without an app, or a promotion without its picture, is
    // worse than none.
    std::string Problem() const;
    // Why this entry of a card list cannot be promoted now: no card, Problem(), or its app is
    // installed (CrossPromoRotation::AppProblem); empty when it can.
    static std::string WhyNotPromotable(const CrossPromoCreater* card);

    // The loader of cards by name (resources/<name>.json); null, logged, when the file is
    // missing or not a JSON object.
    static std::shared_ptr<CrossPromoCreater> Load(const std::string& name);
};

}  // namespace kit
