#include "kit/CrossPromoManager.h"

#include <filesystem>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "kit/AdController.h"
#include "kit/CorvelindAnalysisManager.h"
#include "kit/CrossPromoRotation.h"
#include "kit/CrossPromotionDialog.h"

namespace kit {

using engine::Log;

void CrossPromoManager::Awake() {
    // A scene that holds the ad controller object again makes a copy whose controller removes it
    // at once; taking `instance` over would leave it empty then, and the open dialog without the
    // manager that closes it. So a live manager keeps it.
    if (!instance) instance = engine::Ref<CrossPromoManager>(this);
}

std::string CrossPromoManager::CardProblem(int index) const {
    const bool inList = index >= 0 && index < static_cast<int>(crossPromos.size());
    return CrossPromoCreater::WhyNotPromotable(inList ? crossPromos[static_cast<std::size_t>(index)].get() : nullptr);
}

bool CrossPromoManager::HasPromotableCard() const {
    for (int i = 0; i < static_cast<int>(crossPromos.size()); ++i)
        if (CardProblem(i).empty()) return true;
    return false;
}

void CrossPromoManager::ShowCrossPromo(bool isRewarded) {
    if (CPObbject || crossPromos.empty()) return;
    if (CorvelindAnalysisManager::Instance) CorvelindAnalysisManager::Instance->AdAnalysis(isRewarded ? "CP_REWARD" : "CP_INTERSTITIAL");

    const int count = static_cast<int>(crossPromos.size());
    if (seq_CrossPromo < 0 || seq_CrossPromo >= count) seq_CrossPromo = 0;  // the list was shortened since
    const std::optional<int> chosen = CrossPromoRotation::Choose(
        seq_CrossPromo, count, [this](int i) { return CardProblem(i); }, "Cross-promotion",
        CrossPromoRotation::Scan::OnFromLanded);
    if (!chosen) {
        Log::Warning("Cross-promotion: no card can be promoted (every app installed or every card unusable); no dialog");
    } else {
        seq_CrossPromo = *chosen;
        const std::shared_ptr<CrossPromoCreater>& card = crossPromos[static_cast<std::size_t>(*chosen)];
        card->isRewarded = isRewarded;
        AdController* controller = AdController::instance.Get();
        engine::Transform* parent = controller ? controller->GetTransform().Parent() : nullptr;
        if (engine::GameObject* dialog = engine::Resources::Instantiate(DialogTemplate, parent)) {
            if (auto* promotion = dialog->GetComponent<CrossPromotionDialog>()) {
                CPObbject = engine::Ref<engine::GameObject>(dialog);
                promotion->SetCrossPromotion(card);
            } else {
                // Kept, the empty object would stand for an open dialog nobody can close and keep
                // every later promotion out.
                Log::Error(std::string("Cross-promotion: the template \"") + DialogTemplate +
                           "\" has no CrossPromotionDialog on its root; nothing is shown");
                engine::Destroy(dialog);
            }
        }
    }
    seq_CrossPromo = CrossPromoRotation::Next(seq_CrossPromo, count);
}

void CrossPromoManager::DestroyCrossPromotion() {
    if (engine::GameObject* dialog = CPObbject.Get()) engine::Destroy(dialog);
    CPObbject.Reset();
}

void CrossPromoManager::FetchCrossPromos() {
    // Every card file of the folder in every asset root, each name once (the first root wins, as
    // for any resource), in name order so that the rotation is the same on every machine.
    std::set<std::string> names;
    for (const std::filesystem::path& root : engine::Resources::Roots()) {
        const std::filesystem::path folder = root / "resources" / CardFolder;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                names.insert(std::string(CardFolder) + "/" + entry.path().stem().string());
    }
    for (const std::string& name : names) {
        if (auto card = engine::Resources::Load<CrossPromoCreater>(name)) crossPromos.push_back(std::move(card));
        else Log::Warning("Cross-promotion: " + name + " is not a card; left out");
    }
}

}  // namespace kit
