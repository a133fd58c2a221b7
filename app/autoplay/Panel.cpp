/*
 * Finds a solar panel that still needs cleaning and queues three steps in a fixed order: walk in
 * front of it, turn the view onto it, then sweep the pointer over its screen rectangle. The later
 * steps rely on the earlier ones, since the sweep projects the panel's mesh through the camera as
 * it stands at that moment. The sweep position lives in a shared state that lasts from one update
 * to the next, and the step ends when the panel itself reports that it is clean.
 */
#include "app/autoplay/AutoplayDriver.h"

// The solar panel by the car park: walked up to, looked at, and scrubbed with the pointer (no
// press: the pointer resting on the panel is what scrubs) until it shows clean.

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/world/Camera.h"
#include "engine/world/FirstPersonController.h"
#include "game/CarEnterHandler.h"
#include "game/SolarPanel.h"
#include "game/TaskSystemHandler.h"
#include "game/TriggerEnterExit.h"
#include "app/autoplay/AutoplayHelpers.h"

namespace app {

using namespace autoplay;

namespace {

// A grimy panel that the pointer can reach: switched on, with its mask made, not yet clean.
game::SolarPanel* DirtyPanel() {
    // GetDirtAmount is a fraction and limit a percentage, hence the factor of 100. With a limit of
    // 20, a panel at 0.25 (25 %) is taken and one at 0.19 is passed over.
    for (game::SolarPanel* p : engine::Runtime::Current().FindObjectsOfType<game::SolarPanel>())
        if (p->IsActiveAndEnabled() && p->dirtMaskTexture && p->dirtBrush && !p->Cleaned() &&
            p->GetDirtAmount() * 100.0f >= p->limit)
            return p;
    return nullptr;
}

}  // namespace

// Applies only while the intro runs, the player is out of the car and no task system exists yet;
// it gives up after kMaxAttempts tries.
bool AutoplayDriver::PlanPanel() {
    game::CarEnterHandler* seat = Seat();
    if (!Intro() || !seat || seat->isInCar || game::TaskSystemHandler::Instance) return false;
    if (attempts.count("panel") && attempts["panel"] >= kMaxAttempts) return false;
    game::SolarPanel* panel = DirtyPanel();
    if (!panel) return false;
    planKey = "panel";
    engine::Ref<game::SolarPanel> ref(panel);
    const engine::Transform& t = panel->GetTransform();
    const glm::vec3 centre = t.Position();
    glm::vec3 facing = Flat(t.Up());
    // A panel lying flat has hardly any sideways facing, so the direction to the player is used
    // instead, and a fixed one if the player stands right at its centre.
    if (glm::length(facing) < 1e-3f) facing = Flat(view.walker->GetTransform().Position() - centre);
    facing = glm::length(facing) < 1e-3f ? glm::vec3(0, 0, -1) : glm::normalize(facing);
    glm::vec3 goal = centre + facing * 1.8f;
    // The goal takes the player's own height, as the panel's centre may lie above or below it.
    goal.y = view.walker->GetTransform().Position().y;
    Walk("walk to the solar panel", goal, 0.3f, centre);

    Action look;
    look.what = "look at the solar panel";
    look.timeout = 5;
    look.update = [this, ref, centre](Action& self) {
        engine::Camera* eye = Eye();
        if (!ref || !eye) return Status::Done;
        const glm::vec3 want = centre - eye->GetTransform().Position();
        // Rounding can push the dot product of two unit vectors just past 1, where acos returns
        // NaN and the angle test could not pass; the clamp prevents that.
        const float off = glm::degrees(std::acos(
            std::clamp(glm::dot(glm::normalize(eye->GetTransform().Forward()), glm::normalize(want)), -1.0f, 1.0f)));
        if (off < 2.0f) {
            ReleaseLook();
            return Status::Done;
        }
        self.note = "the view does not turn onto it";
        TurnToward(eye->GetTransform(), centre);
        return Status::Running;
    };
    Push(std::move(look));

    // Back and forth across the panel as it shows on the screen, a row lower at each turn.
    struct Sweep {
        float along = 0;  // pixels travelled on the current row
        int row = 0;
    };
    Action scrub;
    scrub.what = "scrub the solar panel with the pointer";
    scrub.timeout = 30;
    auto st = std::make_shared<Sweep>();
    scrub.update = [this, ref, st](Action& self) {
        engine::Camera* eye = Eye();
        if (!ref) return Status::Done;
        if (ref->Cleaned()) {
            pointer.reset();
            Say("enough dirt is off: the solar panel turns clean and flashes (" + std::to_string(static_cast<int>(std::lround(ref->GetDirtAmount() * 100))) +
                " % of its dirt left, under the " + std::to_string(static_cast<int>(std::lround(ref->limit))) + " % it must get below)");
            return Status::Done;
        }
        self.note = "its dirt stays at " + std::to_string(static_cast<int>(std::lround(ref->GetDirtAmount() * 100))) + " %";
        // Below the limit but not yet reported clean: the pointer stays where it is and the step
        // waits.
        if (!eye || ref->GetDirtAmount() * 100.0f < ref->limit) return Status::Running;  // the flash runs
        const engine::Transform& t = ref->GetTransform();
        auto* filter = ref->GetGameObject().GetComponent<engine::MeshFilter>();
        auto mesh = filter ? filter->GetMesh() : nullptr;
        if (!mesh) {
            self.note = "it has no mesh to aim the pointer at";
            return Status::Failed;
        }
        const glm::vec3 m0 = mesh->BoundsMin(), m1 = mesh->BoundsMax();
        // The bounds start inside out, so the first corner sets both of them.
        glm::vec2 lo(1e9f), hi(-1e9f);
        // The three bits of i pick the min or max on each axis: i = 5 gives max x, min y, max z.
        for (int i = 0; i < 8; ++i) {
            glm::vec3 corner(i & 1 ? m1.x : m0.x, i & 2 ? m1.y : m0.y, i & 4 ? m1.z : m0.z);
            glm::vec3 s = eye->WorldToScreenPoint(t.TransformPoint(corner));
            lo = glm::min(lo, glm::vec2(s));
            hi = glm::max(hi, glm::vec2(s));
        }
        const glm::vec2 screen = engine::Input::ScreenSize();
        // Pulls the edges inwards to keep the pointer on the panel. The second line uses the moved
        // lo: 100 to 300 becomes 130 to 274.5.
        lo = glm::clamp(lo + (hi - lo) * 0.15f, glm::vec2(0), screen);
        hi = glm::clamp(hi - (hi - lo) * 0.15f, glm::vec2(0), screen);
        const float width = std::max(1.0f, hi.x - lo.x);
        const int rows = 6;
        st->along += 24.0f;
        // At a width of 144.5 a row takes six moves of 24 pixels; the seventh would reach 168, so
        // it starts the next row.
        if (st->along > width) {
            st->along = 0;
            st->row = (st->row + 1) % rows;
        }
        // Even rows run from lo.x upwards and odd rows from hi.x downwards, so each row starts
        // near the side where the last one ended.
        const float x = st->row % 2 == 0 ? lo.x + st->along : hi.x - st->along;
        // Aims at the middle of each row, starting from hi.y: with a height of 60, row 0 lies 5
        // below hi.y and row 5 lies 55 below.
        const float y = hi.y - (hi.y - lo.y) * (static_cast<float>(st->row) + 0.5f) / rows;
        pointer = glm::vec2(x, y);
        return Status::Running;
    };
    Push(std::move(scrub));
    return true;
}

}  // namespace app
