#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "kit/CrossPromoCreater.h"

namespace kit {

// Promotes the publisher's other apps when the ad controller has no ad to show: keeps the card
// list and the rotation through it, and opens one dialog at a time from the template
// `DialogTemplate`. Sits on the ad controller object, so it lives for the process. Main thread only.
//
// The rotation skips cards that cannot be promoted (the app is installed, no package identifier,
// no promotional picture, an empty entry): the next card on from there that can is shown, and the
// rotation goes on after it (CrossPromoRotation).
class CrossPromoManager : public engine::Component {
public:
    static constexpr const char* DialogTemplate = "Cross Promotions/Prefabs/CorvelindCrossPromotions";
    static constexpr const char* CardFolder = "Cross Promotions/Cards";

    static inline engine::Ref<CrossPromoManager> instance;  // the first live manager; empty once it is gone
    // The next card to show; shared with the image widgets' card form; per process, never stored.
    static inline std::int32_t seq_CrossPromo = 0;

    std::vector<std::shared_ptr<CrossPromoCreater>> crossPromos;  // editor

    void Awake() override;

    // Opens a dialog for the next card (rewarded: its close control is locked for 6 s and
    // closing gives the reward). Nothing while a dialog is open or without cards.
    void ShowCrossPromotion(bool isRewarded) { ShowCrossPromo(isRewarded); }
    void DestroyCrossPromotion();
    // Whether some card could be shown now; the controller offers cross-promotion only then.
    bool HasPromotableCard() const;
    const std::vector<std::shared_ptr<CrossPromoCreater>>& GetCrossPromotions() const { return crossPromos; }
    // Appends every card of the resource folder `CardFolder`; nothing calls it.
    void FetchCrossPromos();

    // Why card i of the list cannot be promoted now, or empty.
    std::string CardProblem(int index) const;

    engine::GameObject* CPObbject1() const { return CPObbject.Get(); }
    void CPObbject1(engine::GameObject* o) { CPObbject = engine::Ref<engine::GameObject>(o); }
    engine::GameObject* BannerAdObject() const { return bannerAdObject.Get(); }
    void BannerAdObject(engine::GameObject* o) { bannerAdObject = engine::Ref<engine::GameObject>(o); }
    engine::GameObject* NativeAdObject() const { return nativeAdObject.Get(); }
    void NativeAdObject(engine::GameObject* o) { nativeAdObject = engine::Ref<engine::GameObject>(o); }

    static void Reflect(engine::TypeBuilder<CrossPromoManager>& t) {
        using M = CrossPromoManager;
        t.Field("crossPromos", &M::crossPromos)
            .Field("bannerAdObject", &M::bannerAdObject)
            .Field("nativeAdObject", &M::nativeAdObject)
            .Op("DestroyCrossPromotion", &M::DestroyCrossPromotion);
    }

private:
    void ShowCrossPromo(bool isRewarded);

    engine::Ref<engine::GameObject> bannerAdObject, nativeAdObject;  // editor; not read
    engine::Ref<engine::GameObject> CPObbject;                       // the open dialog's root
};

}  // namespace kit
