#pragma once
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

struct ImDrawList;

namespace engine {

class Runtime;
class UiPainter;
namespace ads {
class SimulatedAdsSdk;
}
namespace consent {
class SimulatedConsentSdk;
}

// What the run's simulated outside services show a player over the game, drawn from their
// state: each banner at its anchor and size, the consent form with its choices, the full-screen
// ad on screen as a full-window panel (its kind, who served it, the reward of a rewarded one)
// with a close control once it may be closed, and a message naming each link the game asked to
// open. Presses on the form or the ad go to them (the SDKs' own user actions), never to the game.
// Coordinates are the engine's screen pixels with the origin at the top left.
class OutsideWorld {
public:
    // The rectangle of a full-screen ad's close control, in ImGui pixels (origin top left).
    struct Box {
        glm::vec2 min{0}, max{0};
        bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
    };

    // Reads the state of the runtime's services (nothing when it has none or they are not the
    // simulated ones). Call once per drawn frame before Paint and Press.
    void Refresh(Runtime& runtime, double wallSeconds);
    void Paint(ImDrawList& list, glm::vec2 screen, UiPainter& painter);
    // A press at a point (origin top left). True when the outside world took it: the close
    // control closes the ad, elsewhere on its panel is a tap on the ad; a choice of the consent
    // form answers it, elsewhere on the form nothing happens.
    bool Press(glm::vec2 point, glm::vec2 screen);
    // A full-screen ad or the consent form covers the game.
    bool Covering() const { return ad.has_value() || formUp; }
    std::size_t BannersShown() const { return banners.size(); }
    // A person plays at this window: the consent form waits for their answer.
    void PersonPlays(bool on) { personPlays = on; }

    // The close control of an ad on a screen of that size (for drawing, presses and tests).
    static Box CloseControl(glm::vec2 screen);
    // Where a banner of that size in pixels sits at an anchor (an AdPosition value).
    static Box BannerPlace(int position, glm::vec2 size, glm::vec2 screen);
    // The consent form's panel and its choices' buttons: consent, then do not consent.
    static Box FormPanel(glm::vec2 screen);
    static Box FormChoice(int index, glm::vec2 screen);
    // Seconds an ad of this kind stays on screen before a close control shows.
    static double MinimumSeconds(const ads::SimulatedAdsSdk& sdk, int format);

private:
    struct ShownAd {
        int format = 0;
        std::string adUnitId, adapter;
        double seconds = 0;      // on screen so far
        double closableAfter = 0;
        double rewardAmount = 0;
        std::string rewardType;
        double rewardAfter = -1;  // below 0: no reward
    };
    struct Message {
        std::string text;
        double until = 0;  // wall seconds
    };
    struct ShownBanner {
        int position = 0;
        glm::vec2 size{0};
        std::string label, adapter;
    };
    void PaintBanner(ImDrawList& list, const ShownBanner& banner, glm::vec2 screen, UiPainter& painter) const;
    void PaintForm(ImDrawList& list, glm::vec2 screen, UiPainter& painter) const;
    void PaintAd(ImDrawList& list, glm::vec2 screen, UiPainter& painter) const;

    ads::SimulatedAdsSdk* sdk = nullptr;
    consent::SimulatedConsentSdk* consentSdk = nullptr;
    std::optional<ShownAd> ad;
    std::vector<ShownBanner> banners;
    bool formUp = false;
    bool personPlays = false;
    glm::ivec2 sdkScreen{0};  // the screen last given to the ads SDK
    const ads::SimulatedAdsSdk* screenGivenTo = nullptr;
    std::vector<Message> messages;
    std::size_t linksSeen = 0;
    double now = 0;
};

}  // namespace engine
