/*
 * Plans walking routes with an eight-way A* search over a grid laid out from the start point. Find
 * asks StandsFree about a grid point only when the search reaches it, keeps the answer for the
 * rest of that call, then follows the parent links back from the goal and reduces the path to its
 * turns. Clear is a separate straight-line test that Find does not use. Nothing is kept between
 * calls, so every search asks the physics world anew.
 */
#include "app/RouteFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <queue>

#include "engine/world/Physics.h"

namespace app {

namespace {

struct Open {
    float f;
    int index;
    // std::greater uses this operator to turn the priority queue into a min-heap, so the lowest f
    // comes out first.
    bool operator>(const Open& o) const { return f > o.f; }
};

}  // namespace

RouteFinder::RouteFinder(int layerMask) : RouteFinder(layerMask, Options{}) {}

RouteFinder::RouteFinder(int layerMask, Options opts) : mask(layerMask), options(opts) {}

// Drops an upright capsule from above and judges the first thing it meets. With feet at height 0
// and a step of 0.35, a hit at 0.1 is standing room and a table top at 0.8 is not; no hit within
// the 5 m sweep means there is no ground.
bool RouteFinder::StandsFree(const glm::vec3& feet) const {
    engine::RaycastHit hit;
    glm::vec3 top = feet + glm::vec3(0, 3.6f, 0);
    if (!engine::Physics::CapsuleCast(top, top + glm::vec3(0, 0.6f, 0), options.radius, glm::vec3(0, -1, 0), hit, 5.0f,
                                      mask, engine::QueryTriggerInteraction::Ignore))
        return false;
    return hit.point.y <= feet.y + options.step;
}

bool RouteFinder::Clear(const glm::vec3& from, const glm::vec3& to) const {
    glm::vec3 d = to - from;
    d.y = 0;
    float length = glm::length(d);
    // A length near zero gives no usable direction to divide by, and so short a move counts as
    // clear.
    if (length < 1e-3f) return true;
    engine::RaycastHit hit;
    // With a radius of 0.32 the capsule's lowest point is 0.33 m above `from`, so things lower
    // than that do not block the sweep.
    return !engine::Physics::CapsuleCast(from + glm::vec3(0, 0.65f, 0), from + glm::vec3(0, 1.5f, 0), options.radius,
                                         d / length, hit, length, mask, engine::QueryTriggerInteraction::Ignore);
}

std::vector<glm::vec3> RouteFinder::Find(const glm::vec3& from, const glm::vec3& to) const {
    const float cell = options.cell;
    // The grid is laid so that the start is a grid point.
    glm::vec2 lo(std::min(from.x, to.x) - options.margin, std::min(from.z, to.z) - options.margin);
    glm::vec2 hi(std::max(from.x, to.x) + options.margin, std::max(from.z, to.z) + options.margin);
    // Rounding up on both sides keeps the margin covered with the start on a grid point. From x 0
    // to 4 with margin 12 and cell 0.4, left is 30, 40 cells follow on the right, and width is 71.
    int left = static_cast<int>(std::ceil((from.x - lo.x) / cell));
    int below = static_cast<int>(std::ceil((from.z - lo.y) / cell));
    int width = left + static_cast<int>(std::ceil((hi.x - from.x) / cell)) + 1;
    int depth = below + static_cast<int>(std::ceil((hi.y - from.z) / cell)) + 1;
    // Checked before the arrays are sized. With the default options, a start and goal more than
    // about 80 m apart along x or z give an empty route.
    if (width > options.maxCellsPerSide || depth > options.maxCellsPerSide) return {};
    auto point = [&](int ix, int iz) {
        return glm::vec3(from.x + static_cast<float>(ix - left) * cell, from.y, from.z + static_cast<float>(iz - below) * cell);
    };
    const int start = below * width + left;
    const int gx = std::clamp(left + static_cast<int>(std::lround((to.x - from.x) / cell)), 0, width - 1);
    const int gz = std::clamp(below + static_cast<int>(std::lround((to.z - from.z) / cell)), 0, depth - 1);
    const int goal = gz * width + gx;

    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(depth);
    std::vector<std::int8_t> free(n, -1);  // -1 not tested yet
    std::vector<float> cost(n, std::numeric_limits<float>::infinity());
    std::vector<int> came(n, -1);
    std::vector<bool> closed(n, false);
    auto isFree = [&](int index) {
        // Start and goal skip the physics test, so a start beside furniture or a goal right at an
        // object does not rule out a route.
        if (index == start || index == goal) return true;
        auto& f = free[static_cast<size_t>(index)];
        if (f < 0) f = StandsFree(point(index % width, index / width)) ? 1 : 0;
        return f == 1;
    };
    auto heuristic = [&](int index) {
        float dx = std::fabs(static_cast<float>(index % width - gx)), dz = std::fabs(static_cast<float>(index / width - gz));
        // The cheapest cost on an open grid: 3 columns and 1 row away is one diagonal and two
        // straight steps, 0.4 * (3 + 0.414) = 1.37. It never overestimates, so the goal's cost is
        // final when it is popped.
        return cell * (std::max(dx, dz) + (std::sqrt(2.0f) - 1.0f) * std::min(dx, dz));
    };

    std::priority_queue<Open, std::vector<Open>, std::greater<Open>> open;
    cost[static_cast<size_t>(start)] = 0;
    open.push({heuristic(start), start});
    int expanded = 0;
    bool found = false;
    while (!open.empty()) {
        int at = open.top().index;
        open.pop();
        // A point is pushed again each time a cheaper way to it is found; the older, dearer
        // entries stay in the heap and are dropped here.
        if (closed[static_cast<size_t>(at)]) continue;
        closed[static_cast<size_t>(at)] = true;
        if (at == goal) {
            found = true;
            break;
        }
        if (++expanded > options.maxExpanded) break;
        int ax = at % width, az = at / width;
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dz == 0) continue;
                int nx = ax + dx, nz = az + dz;
                if (nx < 0 || nz < 0 || nx >= width || nz >= depth) continue;
                int next = nz * width + nx;
                if (closed[static_cast<size_t>(next)] || !isFree(next)) continue;
                // A diagonal step may not cut the corner of something in the way.
                if (dx != 0 && dz != 0 && (!isFree(az * width + nx) || !isFree(nz * width + ax))) continue;
                float g = cost[static_cast<size_t>(at)] + cell * (dx != 0 && dz != 0 ? std::sqrt(2.0f) : 1.0f);
                if (g >= cost[static_cast<size_t>(next)]) continue;
                cost[static_cast<size_t>(next)] = g;
                came[static_cast<size_t>(next)] = at;
                open.push({g + heuristic(next), next});
            }
    }
    if (!found) return {};

    std::vector<int> cells;
    // The start has no parent, so the walk back must stop at it. When start and goal share a grid
    // point, cells stays empty and the route is just the final waypoint.
    for (int at = goal; at != start; at = came[static_cast<size_t>(at)]) cells.push_back(at);
    std::reverse(cells.begin(), cells.end());
    // Keep the grid points where the direction changes, then the goal itself.
    std::vector<glm::vec3> route;
    int prev = start;
    for (size_t i = 0; i + 1 < cells.size(); ++i) {
        int a = cells[i], b = cells[i + 1];
        // Compares the step into a with the step out of it. For (0,0), (1,0), (2,0), (2,1) only
        // (2,0) is kept.
        bool turns = (a % width - prev % width) != (b % width - a % width) || (a / width - prev / width) != (b / width - a / width);
        if (turns) route.push_back(point(a % width, a / width));
        prev = a;
    }
    route.push_back(glm::vec3(to.x, from.y, to.z));
    return route;
}

}  // namespace app
