/*
 * Picks the entry a cross-promotion rotation shows, asking the caller's test about one candidate
 * after another until one passes. It keeps no position of its own: the caller passes in where it
 * landed and stores the result.
 */
#include "kit/CrossPromoRotation.h"

#include "engine/core/Log.h"
#include "engine/services/platform/JavaException.h"
#include "kit/AdConstants.h"

namespace kit {

using engine::Log;

int CrossPromoRotation::Next(int index, int count) { return index >= count - 1 ? 0 : index + 1; }

std::optional<int> CrossPromoRotation::Choose(int landed, int count, const std::function<std::string(int)>& whyNot,
                                              const std::string& who, Scan scan) {
    // Also covers an empty list, since no index is below a count of 0.
    if (landed < 0 || landed >= count) return std::nullopt;
    const std::string problem = whyNot(landed);
    if (problem.empty()) return landed;
    Log::Info(who + ": entry " + std::to_string(landed) + " passed over: " + problem);
    // With 4 entries and landed 2, OnFromLanded tries 3, 0, 1 and FromListStart tries 0, 1, 3.
    const int first = scan == Scan::FromListStart ? 0 : landed + 1;
    for (int k = 0; k < count; ++k) {
        const int i = (first + k) % count;
        if (i == landed) continue;
        const std::string why = whyNot(i);
        if (why.empty()) return i;
        Log::Info(who + ": entry " + std::to_string(i) + " passed over: " + why);
    }
    return std::nullopt;
}

std::string CrossPromoRotation::AppProblem(const std::string& bundleId) {
    if (bundleId.empty()) return "it has no package identifier";
    try {
        if (AdConstants::IsCurrentPackageAvailable(bundleId)) return bundleId + " is installed";
    } catch (const engine::JavaException& e) {
        // Falls through to the empty answer, so a failing check never blocks a promotion.
        Log::Warning("Cross-promotion: the installed-app check for " + bundleId + " failed (" + e.what() +
                     "); taken as not installed");
    }
    return "";
}

}  // namespace kit
