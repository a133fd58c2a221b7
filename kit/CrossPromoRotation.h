#pragma once
#include <functional>
#include <optional>
#include <string>

namespace kit {

// The rule every cross-promotion rotation follows (the dialog's cards, the image widget's cards
// or own pictures, the video widget's clips): the rotation lands on an entry; one that cannot be
// promoted (its app is installed, it has no package identifier, ...) gives way to the first entry
// after it that can. The widgets look from the start of the list; the dialog looks on from where
// it landed, so that every promotable card takes its turn.
struct CrossPromoRotation {
    enum class Scan { FromListStart, OnFromLanded };

    // The position after `index` in a list of `count`: 0 when at or past the last.
    static int Next(int index, int count);

    // The entry to show once the rotation landed on `landed`, or nothing when no entry can be
    // promoted. `whyNot(i)` says why entry i cannot be promoted, empty when it can; `who` names
    // the rotation in the log line of an entry passed over.
    static std::optional<int> Choose(int landed, int count, const std::function<std::string(int)>& whyNot,
                                     const std::string& who, Scan scan);

    // Why an app cannot be promoted: "it has no package identifier", "<id> is installed", or
    // empty. An installed-app check that fails is logged and the app taken as not installed.
    static std::string AppProblem(const std::string& bundleId);
};

}  // namespace kit
