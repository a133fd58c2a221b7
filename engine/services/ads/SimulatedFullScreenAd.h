#pragma once
#include <memory>

#include "engine/services/ads/AdsSimulation.h"

namespace engine::ads {

// A full-screen ad of the simulated SDK, for any of the four full-screen kinds (Base).
template <class Base>
class SimulatedFullScreenAd final : public Base, public std::enable_shared_from_this<SimulatedFullScreenAd<Base>> {
public:
    SimulatedFullScreenAd(std::shared_ptr<AdsSimulation> core, std::shared_ptr<SimulatedAdState> state)
        : Base(state->adUnitId), core(std::move(core)), state(std::move(state)) {}

    bool CanShowAd() const override {
        core->Calls().Record(std::string(AdFormatClass(this->Format())) + ".CanShowAd", {this->AdUnitId()});
        return core->CanShow(*state);
    }
    void Destroy() override { core->Destroy(*state); }
    std::shared_ptr<const AdResponseInfo> GetResponseInfo() const override { return state->response; }
    // The rewarded kinds' reward; the others ignore it.
    Reward GetRewardItem() const { return state->reward; }

protected:
    void Present(std::function<void(const Reward&)> onReward) override {
        core->Show(this->shared_from_this(), state, std::move(onReward));
    }

private:
    std::shared_ptr<AdsSimulation> core;
    std::shared_ptr<SimulatedAdState> state;
};

}  // namespace engine::ads
