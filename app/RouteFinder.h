#pragma once
#include <glm/glm.hpp>
#include <vector>

namespace app {

// Finds a walking route for an upright capsule on flat floors: an A* search over a grid of
// standing places, each tested with the physics world the moment the search first needs it.
// Used by drivers that walk through doors and round furniture instead of straight into a wall.
class RouteFinder {
public:
    struct Options {
        float cell = 0.4f;        // metres between grid points
        float radius = 0.32f;     // metres of clearance the walker needs
        float step = 0.35f;       // metres of floor rise that still counts as standing room
        float margin = 12.0f;     // metres searched beyond the box round start and goal
        int maxCellsPerSide = 260;
        int maxExpanded = 40000;  // grid points the search may close before it gives up
    };

    explicit RouteFinder(int layerMask);
    RouteFinder(int layerMask, Options options);

    // Waypoints from `from` to `to` at the height of `from`, the last one `to` itself; empty
    // when no route was found. Turns only where the grid turns.
    std::vector<glm::vec3> Find(const glm::vec3& from, const glm::vec3& to) const;
    // Nothing taller than a step stands where the walker's capsule would be, and there is ground.
    bool StandsFree(const glm::vec3& feet) const;
    // The walker's capsule (above step height) can move straight from one place to the other.
    bool Clear(const glm::vec3& from, const glm::vec3& to) const;

private:
    int mask;
    Options options;
};

}  // namespace app
