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

// What the run's simulated outside services show a player over the game, drawn from their
// state: the full-screen ad on screen as a full-window panel (its kind, who served it, the
// reward of a rewarded one) with a close control once it may be closed, and a message naming
// each link the game asked to open. Presses on the ad go to the ad, never to the game.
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
    // A press at a point in window pixels (origin top left). True when the outside world took it:
    // the close control closes the ad, elsewhere on the panel is a tap on the ad.
    bool Press(glm::vec2 point, glm::vec2 screen);
    // A full-screen ad covers the game.
    bool Covering() const { return ad.has_value(); }

    // The close control of an ad on a screen of that size (for drawing, presses and tests).
    static Box CloseControl(glm::vec2 screen);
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
    ads::SimulatedAdsSdk* sdk = nullptr;
    std::optional<ShownAd> ad;
    std::vector<Message> messages;
    std::size_t linksSeen = 0;
    double now = 0;
};

}  // namespace engine
