/*
 * Turns a JSON card file into a shared CrossPromoCreater and judges whether a card can be
 * promoted. Load parses the text, then gives the document and the fresh card to a CardReader,
 * which copies the members of the right type and leaves the others at their defaults. Judging is
 * separate from loading: Problem looks at the card alone, WhyNotPromotable adds the installed-app
 * test, and both report a reason as text, with an empty text meaning yes.
 */
#include "kit/CrossPromoCreater.h"

#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "kit/CrossPromoRotation.h"

namespace kit {

using engine::Log;

namespace {

// Holds references to the document and the card, so it must not outlive either; Load keeps all
// three as locals of one call.
class CardReader {
public:
    CardReader(const engine::Json& doc, CrossPromoCreater& card) : doc(doc), card(card) {}

    void Text(const char* field, std::string& out) {
        if (const engine::Json* v = Member(field, "a text", &engine::Json::is_string)) out = v->get<std::string>();
    }
    void Number(const char* field, float& out) {
        if (const engine::Json* v = Member(field, "a number", &engine::Json::is_number)) out = v->get<float>();
    }
    void Flag(const char* field, bool& out) {
        if (const engine::Json* v = Member(field, "true or false", &engine::Json::is_boolean)) out = v->get<bool>();
    }
    // Unlike the other readers this one assigns even on failure: a name that loads no sprite sets
    // the member to null, which Problem later reports for sprite_Promo.
    void Picture(const char* field, std::shared_ptr<engine::Sprite>& out) {
        const engine::Json* v = Member(field, "a picture name", &engine::Json::is_string);
        if (!v) return;
        const std::string picture = v->get<std::string>();
        out = engine::Resources::Load<engine::Sprite>(picture);
        if (!out) Log::Warning("Cross-promotion card '" + card.name + "': no picture '" + picture + "' for " + field);
    }

private:
    // The type test comes in as a member pointer, so one lookup serves every reader. An absent or
    // null member counts as not given and is silent; only a wrong type is logged. The result
    // points into the document.
    const engine::Json* Member(const char* field, const char* expected, bool (engine::Json::*is)() const noexcept) {
        auto it = doc.find(field);
        if (it == doc.end() || it->is_null()) return nullptr;
        if (!((*it).*is)()) {
            Log::Warning("Cross-promotion card '" + card.name + "': " + field + " should be " + expected +
                         "; left empty");
            return nullptr;
        }
        return &*it;
    }

    const engine::Json& doc;
    CrossPromoCreater& card;
};

}  // namespace

std::string CrossPromoCreater::Problem() const {
    if (bundle_Id.empty()) return "it has no package identifier";
    if (!sprite_Promo) return "it has no promotional picture";
    return "";
}

std::string CrossPromoCreater::WhyNotPromotable(const CrossPromoCreater* card) {
    if (!card) return "the entry holds no card";
    // The card's own defects come first, so the installed-app check is asked only about a card
    // with an identifier and a picture.
    std::string problem = card->Problem();
    if (problem.empty()) problem = CrossPromoRotation::AppProblem(card->bundle_Id);
    return problem.empty() ? problem : "card '" + card->name + "': " + problem;
}

std::shared_ptr<CrossPromoCreater> CrossPromoCreater::Load(const std::string& name) {
    const std::optional<std::string> text = engine::Resources::LoadText(name);
    if (!text) return nullptr;  // the scene loader names the missing resource
    engine::Json doc;
    std::string why;
    // Valid JSON that is not an object, such as an array, is refused too; the reason is appended
    // only when there is one.
    if (!engine::ParseJson(*text, doc, why, engine::JsonRecord::kMaxDepth) || !doc.is_object()) {
        Log::Error("Cross-promotion card '" + name + "' is not a JSON object" + (why.empty() ? "" : ": " + why));
        return nullptr;
    }
    auto card = std::make_shared<CrossPromoCreater>();
    // Set before any member is read, because the reader's warnings quote it.
    card->name = name;
    CardReader read(doc, *card);
    read.Picture("sprite_Icon", card->sprite_Icon);
    read.Picture("sprite_Icon_IOS", card->sprite_Icon_IOS);
    read.Picture("sprite_BG", card->sprite_BG);
    read.Picture("sprite_Promo", card->sprite_Promo);
    read.Text("game_Title", card->game_Title);
    read.Text("game_Discription", card->game_Discription);
    read.Text("bundle_Id", card->bundle_Id);
    read.Text("ios_GameID", card->ios_GameID);
    read.Number("ratings_Android", card->ratings_Android);
    read.Number("ratings_IOS", card->ratings_IOS);
    read.Flag("isRewarded", card->isRewarded);
    return card;
}

}  // namespace kit
