/*
 * Builds the simulated ads SDK's settings by laying a JSON document over built-in defaults. Load
 * and Parse both start from Default, hand a readable document to Read, and then log the problems
 * that the ConfigReader gathered on the way. Read takes the adapters first, because the mediation
 * names and the formats' adapter lists are checked against them, and passes each format object to
 * ReadFormat. A bad value is reported and reading goes on, so one mistake does not discard the
 * rest of the document.
 */
#include "engine/services/ads/AdsSdkConfig.h"

#include <algorithm>
#include <limits>

#include "engine/services/ConfigReader.h"

namespace engine::ads {
namespace {
// A finite upper bound for values with no natural limit: times in seconds (about 31 years),
// weights and reward amounts.
constexpr double Forever = 1e9;
constexpr long long MaxMicros = std::numeric_limits<std::int64_t>::max();

// Overlays one format's JSON object on f, which already holds the defaults. Each field is passed
// as its own fallback, so an absent member leaves it as it was. where is the path put in front of
// member names in problem messages, such as "formats.banner".
void ReadFormat(ConfigReader& r, const nlohmann::json& json, AdsSdkConfig::Format& f, const std::string& where) {
    f.fillRate = r.Number(json, "fillRate", f.fillRate, 0, 1, where);
    f.loadLatencySeconds = r.Number(json, "loadLatencySeconds", f.loadLatencySeconds, 0, Forever, where);
    if (const auto* errors = r.Array(json, "loadErrors", where)) {
        std::vector<AdsSdkConfig::LoadError> list;
        for (std::size_t i = 0; i < errors->size(); ++i) {
            const std::string at = where + ".loadErrors[" + std::to_string(i) + "]";
            const auto& item = (*errors)[i];
            if (!item.is_object()) {
                // A bad entry is skipped and the others still count.
                r.Problem(at + " must be an object");
                continue;
            }
            AdsSdkConfig::LoadError e;
            e.code = static_cast<int>(r.Integer(item, "code", e.code, 0, 1000, at));
            e.message = r.Text(item, "message", e.message, at);
            e.weight = r.Number(item, "weight", e.weight, 0, Forever, at);
            list.push_back(e);
        }
        // The given list replaces the default instead of adding to it. If no entry was usable the
        // default stays, so DecideLoad still has an error to pick for an unfilled load.
        if (!list.empty()) f.loadErrors = list;
    }
    f.emptyResultRate = r.Number(json, "emptyResultRate", f.emptyResultRate, 0, 1, where);
    f.adWithErrorRate = r.Number(json, "adWithErrorRate", f.adWithErrorRate, 0, 1, where);
    f.noResponseInfoRate = r.Number(json, "noResponseInfoRate", f.noResponseInfoRate, 0, 1, where);
    f.showLatencySeconds = r.Number(json, "showLatencySeconds", f.showLatencySeconds, 0, Forever, where);
    f.showFailureRate = r.Number(json, "showFailureRate", f.showFailureRate, 0, 1, where);
    if (const auto* error = r.Object(json, "showError", where)) {
        f.showErrorCode = static_cast<int>(r.Integer(*error, "code", f.showErrorCode, 0, 1000, where + ".showError"));
        f.showErrorMessage = r.Text(*error, "message", f.showErrorMessage, where + ".showError");
    }
    // The lower bound is -1 because a negative value has a meaning: Open then schedules no close
    // and the ad stays until CloseAdOnScreen or Destroy.
    f.displaySeconds = r.Number(json, "displaySeconds", f.displaySeconds, -1, Forever, where);
    f.expirySeconds = r.Number(json, "expirySeconds", f.expirySeconds, 0, Forever, where);
    f.clickRate = r.Number(json, "clickRate", f.clickRate, 0, 1, where);
    f.clickAfterSeconds = r.Number(json, "clickAfterSeconds", f.clickAfterSeconds, 0, Forever, where);
    if (const auto* paid = r.Object(json, "paid", where)) {
        const std::string at = where + ".paid";
        // valueMicros fixes both ends of the range and takes precedence: with it present,
        // minMicros and maxMicros are not read. A value of 2500 gives the range 2500..2500.
        if (paid->contains("valueMicros")) {
            f.paid.minMicros = f.paid.maxMicros = r.Integer(*paid, "valueMicros", f.paid.minMicros, 0, MaxMicros, at);
        } else {
            const auto min = r.Integer(*paid, "minMicros", f.paid.minMicros, 0, MaxMicros, at);
            // The fallback for the maximum is raised to the minimum, so minMicros may be given
            // alone: 5000 over the default maximum of 1000 gives 5000..5000, not an inverted
            // range.
            const auto max = r.Integer(*paid, "maxMicros", std::max<long long>(f.paid.maxMicros, min), 0, MaxMicros, at);
            // The two ends are stored together or not at all. A minimum of 5000 with a maximum of
            // 3000 is reported and the earlier range stays, which keeps the min <= max that
            // DrawPaid relies on.
            if (max < min) {
                r.Problem(at + ".maxMicros must not be below minMicros");
            } else {
                f.paid.minMicros = min;
                f.paid.maxMicros = max;
            }
        }
        f.paid.currencyCode = r.Text(*paid, "currency", f.paid.currencyCode, at);
        // The result is cast straight to PaidPrecision, so the names must stay in the order of the
        // enum's values.
        f.paid.precision = static_cast<PaidPrecision>(r.Choice(
            *paid, "precision", {"Unknown", "Estimated", "PublisherProvided", "Precise"},
            static_cast<int>(f.paid.precision), at));
    }
    f.adapters = r.Texts(json, "adapters", f.adapters, where);
    if (const auto* reward = r.Object(json, "reward", where)) {
        const std::string at = where + ".reward";
        f.reward.type = r.Text(*reward, "type", f.reward.type, at);
        f.reward.amount = r.Number(*reward, "amount", f.reward.amount, 0, Forever, at);
        f.reward.afterSeconds = r.Number(*reward, "afterSeconds", f.reward.afterSeconds, 0, Forever, at);
        f.reward.rate = r.Number(*reward, "rate", f.reward.rate, 0, 1, at);
    }
    f.refreshSeconds = r.Number(json, "refreshSeconds", f.refreshSeconds, 0, Forever, where);
    // A tiny positive interval would reload a banner almost without pause. It turns refreshing off
    // instead of being rounded up: 0.005 becomes 0, while 0.01 is accepted.
    if (f.refreshSeconds > 0 && f.refreshSeconds < 0.01) {
        r.Problem(where + ".refreshSeconds must be 0 (never) or at least 0.01");
        f.refreshSeconds = 0;
    }
}

// Returns a full config: the defaults with the document's members over them. The order of the
// steps matters, since the adapter list must be final before any name is looked up in it.
AdsSdkConfig Read(ConfigReader& r, const nlohmann::json& json) {
    AdsSdkConfig c = AdsSdkConfig::Default();
    // The seed is read as a signed 64-bit integer, so a document can give 0 up to 2^63 - 1, not
    // the full unsigned range.
    c.seed = static_cast<std::uint64_t>(r.Integer(json, "seed", static_cast<long long>(c.seed), 0,
                                                  std::numeric_limits<long long>::max()));
    c.initializeLatencySeconds = r.Number(json, "initializeLatencySeconds", c.initializeLatencySeconds, 0, Forever);
    if (const auto* adapters = r.Array(json, "adapters")) {
        std::vector<AdsSdkConfig::Adapter> list;
        for (std::size_t i = 0; i < adapters->size(); ++i) {
            const std::string at = "adapters[" + std::to_string(i) + "]";
            const auto& item = (*adapters)[i];
            AdsSdkConfig::Adapter a;
            // An entry that is no object and one without a className both end up with an empty
            // name, so a single check rejects them.
            a.className = item.is_object() ? r.Text(item, "className", "", at) : "";
            if (a.className.empty()) {
                r.Problem(at + " must be an object with a className");
                continue;
            }
            a.ready = r.Bool(item, "ready", a.ready, at);
            // The default text depends on ready, so ready has to be read first.
            a.description = r.Text(item, "description", a.ready ? "Ready." : "Not ready.", at);
            a.latencyMillis = static_cast<int>(r.Integer(item, "latencyMillis", 0, 0, 600000, at));
            list.push_back(a);
        }
        // One usable entry is enough to replace the whole default set; with none, the defaults
        // stay.
        if (!list.empty()) c.adapters = list;
    }
    // Looks in c.adapters by reference, so it sees the list as replaced above.
    auto known = [&c](const std::string& name) {
        return std::any_of(c.adapters.begin(), c.adapters.end(), [&](const auto& a) { return a.className == name; });
    };
    if (json.contains("mediationAdapters")) {
        const auto names = r.Texts(json, "mediationAdapters", {});
        // There is one name per network slot, so a list of another length is refused as a whole
        // and the default names stay.
        if (names.size() != c.mediationAdapters.size()) {
            r.Problem("mediationAdapters must name exactly 8 adapters");
        } else {
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (!known(names[i])) r.Problem("mediationAdapters[" + std::to_string(i) + "] " + names[i] + " is not in adapters");
                c.mediationAdapters[i] = names[i];
            }
        }
    }
    // Catches a document that replaces the adapters but not the mediation names. The default names
    // then point at adapters that are gone, and each missing one gets its own message.
    for (std::size_t i = 0; i < c.mediationAdapters.size(); ++i)
        if (!json.contains("mediationAdapters") && !known(c.mediationAdapters[i]))
            r.Problem("mediationAdapters must be given with the adapters: the default " + c.mediationAdapters[i] +
                      " is not in adapters");
    if (const auto* offline = r.Object(json, "offlineError")) {
        c.offlineErrorCode = static_cast<int>(r.Integer(*offline, "code", c.offlineErrorCode, 0, 1000, "offlineError"));
        c.offlineErrorMessage = r.Text(*offline, "message", c.offlineErrorMessage, "offlineError");
    }
    if (const auto* screen = r.Object(json, "screen")) {
        c.screen.widthPixels = static_cast<int>(r.Integer(*screen, "widthPixels", c.screen.widthPixels, 1, 100000, "screen"));
        c.screen.heightPixels = static_cast<int>(r.Integer(*screen, "heightPixels", c.screen.heightPixels, 1, 100000, "screen"));
        c.screen.dpi = static_cast<float>(r.Number(*screen, "dpi", c.screen.dpi, 1, 10000, "screen"));
    }
    // May be null when the document has no formats; the loop then leaves each format at its
    // defaults.
    const auto* formats = r.Object(json, "formats");
    for (int i = 0; i < AdFormatCount; ++i) {
        const auto format = static_cast<AdFormat>(i);
        const std::string key(AdFormatKey(format));
        if (formats && formats->contains(key)) {
            const auto& node = (*formats)[key];
            if (node.is_object()) ReadFormat(r, node, c.Of(format), "formats." + key);
            else r.Problem("formats." + key + " must be an object");
        }
        // An empty list passes, because NewResponse then falls back to the first adapter.
        for (const auto& name : c.Of(format).adapters)
            if (!known(name)) r.Problem("formats." + key + ".adapters names " + name + ", which is not in adapters");
    }
    if (formats)
        for (const auto& [key, value] : formats->items()) {
            // The loop above only looks up known keys, so a misspelt one would go unnoticed
            // without this pass. The comparison is exact: "Banner" is reported, "banner" is not.
            bool isFormat = false;
            for (int i = 0; i < AdFormatCount; ++i) isFormat |= key == AdFormatKey(static_cast<AdFormat>(i));
            if (!isFormat) r.Problem("formats." + key + " is not an ad format");
        }
    return c;
}
}  // namespace

AdsSdkConfig AdsSdkConfig::Default() {
    AdsSdkConfig c;
    // Kept at the front because NewResponse uses the first adapter for formats that name none.
    c.adapters.push_back(Adapter{"engine.ads.SimulatedNetworkAdapter", true, "Ready.", 12});
    for (int i = 1; i <= 8; ++i) {
        const std::string name = "engine.ads.mediation.Network" + std::to_string(i) + "Adapter";
        // Network 1 gets 25 ms and network 8 gets 60 ms, so the latencies differ. Network i goes
        // to slot i - 1.
        c.adapters.push_back(Adapter{name, true, "Ready.", 20 + 5 * i});
        c.mediationAdapters[static_cast<std::size_t>(i - 1)] = name;
    }
    return c;
}

// The defaults are in place before the file is read, so a failed read simply leaves them. Problems
// are logged last, once Read has added its own.
AdsSdkConfig AdsSdkConfig::Load(const std::filesystem::path& file) {
    ConfigReader reader(file.string());
    AdsSdkConfig config = Default();
    if (auto document = reader.Load(file)) config = Read(reader, *document);
    reader.LogProblems("ads SDK configuration");
    return config;
}

AdsSdkConfig AdsSdkConfig::Parse(std::string_view text, std::string_view source) {
    // The braces matter: with parentheses this line would declare a function named reader instead
    // of an object.
    ConfigReader reader{std::string(source)};
    AdsSdkConfig config = Default();
    if (auto document = reader.Parse(text)) {
        // Valid JSON that is not an object, such as [1], is reported and the defaults are
        // returned.
        if (document->is_object()) config = Read(reader, *document);
        else reader.Problem("must hold one JSON object");
    }
    reader.LogProblems("ads SDK configuration");
    return config;
}

}  // namespace engine::ads
