/*
 * Fetches a JSON document of settings from a URL or a file and holds it as text values in two
 * stages. A fetch fills only the fetched map; activation copies that over the active map, which
 * the getters read, and saves it to Settings if it changed. Construction reloads the saved values,
 * so the last activated set is there before any fetch. Answers come later, from the HTTP client's
 * Poll or the main-thread queue, and hold the shared Core only weakly, so one that arrives after
 * destruction does nothing.
 */
#include "engine/remote/RemoteConfig.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/net/HttpClient.h"
#include "engine/storage/Settings.h"

namespace engine {
namespace {

using Values = std::map<std::string, std::string>;

// The values of a source document, or nothing with why set.
std::optional<Values> ParseValues(const std::string& text, std::string& why) {
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        why = e.what();
        return std::nullopt;
    }
    if (!document.is_object()) {
        why = std::string("the document is a JSON ") + document.type_name() + ", not an object";
        return std::nullopt;
    }
    Values values;
    // Only the top level is split into keys. Strings are taken without quotes, and other values
    // keep their compact JSON form: true becomes the text true, and a nested list [1, 2] becomes
    // [1,2].
    for (const auto& [key, value] : document.items()) {
        if (value.is_string())
            values[key] = value.get<std::string>();
        else if (value.is_null())
            values[key] = "";
        else
            values[key] = value.dump();
    }
    return values;
}

// "scheme://..." is fetched over HTTP (where only http and https pass); anything else is a file.
bool IsUrl(const std::string& source) {
    const auto mark = source.find("://");
    if (mark == std::string::npos || mark == 0) return false;
    // A slash or space before the mark makes it a file path. The unsigned char parameter matters,
    // as isalnum is undefined for negative values.
    return std::all_of(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(mark), [](unsigned char c) {
        return std::isalnum(c) || c == '+' || c == '-' || c == '.';
    });
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

// An entry in inFlight is the right to settle its task: whoever removes the entry completes,
// faults or cancels the task, so that happens once.
struct RemoteConfig::Core : std::enable_shared_from_this<Core> {
    struct Fetch {
        Task<> task;
        std::shared_ptr<HttpRequest> request;  // none for a file
    };

    RemoteConfigOptions options;
    HttpClient* http = nullptr;
    Values active;
    Values fetched;
    bool fetchedWaiting = false;  // fetched values not yet activated
    bool fetchedThisRun = false;
    FetchInfo info;
    std::deque<Clock::time_point> attempts;  // fetches that reached the source, oldest first
    std::vector<Fetch> inFlight;

    Clock::time_point Now() const { return options.clock ? options.clock() : Clock::now(); }

    // Restored values do not count as fetched in this run, so they never satisfy a cacheAge.
    // Without a stored text, active stays empty.
    void LoadStored() {
        const std::string& key = options.storageKey;
        if (!Settings::HasKey(key)) return;
        const std::string text = Settings::GetString(key);
        std::string why;
        if (auto values = ParseValues(text, why)) {
            active = std::move(*values);
            return;
        }
        // Kept under another key: the next activation overwrites this one.
        Settings::SetString(key + ".unreadable", text);
        Log::Error("remote configuration: stored values under " + Quoted(key) + " are unreadable (" + why +
                   "); starting without them, the text is kept under " + Quoted(key + ".unreadable"));
    }

    void Store() {
        nlohmann::json document = nlohmann::json::object();
        for (const auto& [key, value] : active) document[key] = value;
        // The replace handler substitutes invalid UTF-8, where the default one would throw.
        Settings::SetString(options.storageKey, document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }

    // False means that CancelAll has already settled the task, and the caller must leave it alone.
    bool TakeInFlight(const Task<>& task) {
        auto it = std::find_if(inFlight.begin(), inFlight.end(), [&](const Fetch& f) { return f.task.SameAs(task); });
        if (it == inFlight.end()) return false;
        inFlight.erase(it);
        return true;
    }

    // The status is written before the task is faulted, so whatever the task wakes reads the new
    // outcome.
    void Fail(Task<> task, FetchFailureReason reason, const std::string& why) {
        info.lastFetchStatus = LastFetchStatus::Failure;
        info.lastFetchFailureReason = reason;
        task.Fault(why);
    }

    void Succeed(Task<> task, const std::string& text, const std::string& where) {
        std::string why;
        auto values = ParseValues(text, why);
        // A bad document leaves the previously fetched values and fetchTime as they were.
        if (!values) {
            Log::Error("remote configuration: " + where + " is not a configuration document: " + why);
            Fail(task, FetchFailureReason::Error, where + " is not a configuration document: " + why);
            return;
        }
        fetched = std::move(*values);
        fetchedWaiting = true;
        fetchedThisRun = true;
        info.fetchTime = Now();
        info.lastFetchStatus = LastFetchStatus::Success;
        info.lastFetchFailureReason = FetchFailureReason::Invalid;
        task.Complete();
    }

    void ReadFile(Task<> task) {
        if (!TakeInFlight(task)) return;  // cancelled meanwhile
        const std::string& path = options.source;
        std::ifstream in(path, std::ios::binary);
        std::string text;
        if (in) text.assign(std::istreambuf_iterator<char>(in), {});
        // Catches a file that could not be opened. An empty file gets past this and fails in
        // Succeed, as empty text is not valid JSON.
        if (!in && !in.eof()) {
            const std::string why = "cannot read " + path + ": " + std::strerror(errno);
            Log::Error("remote configuration: " + why);
            Fail(task, FetchFailureReason::Error, why);
            return;
        }
        Succeed(task, text, path);
    }

    void Answered(Task<> task, const HttpRequest& request) {
        if (!TakeInFlight(task)) return;
        // A status of 400 or more fails the fetch even when a body came with it; that body is not
        // parsed.
        if (request.IsNetworkError() || request.IsHttpError()) {
            const std::string why = request.Url() + " cannot be fetched: " + request.Error();
            Log::Error("remote configuration: " + why);
            Fail(task, FetchFailureReason::Error, why);
            return;
        }
        Succeed(task, request.Text(), request.Url());
    }

    // The list is emptied first, so code woken by Cancel can start a new fetch without disturbing
    // the loop. A queued file read cannot be withdrawn; it later finds no entry and returns.
    void CancelAll() {
        auto cancelled = std::move(inFlight);
        inFlight.clear();
        for (auto& fetch : cancelled) {
            if (fetch.request) http->Release(fetch.request);
            info.lastFetchStatus = LastFetchStatus::Failure;
            info.lastFetchFailureReason = FetchFailureReason::Error;
            fetch.task.Cancel();
        }
    }
};

RemoteConfig::RemoteConfig(RemoteConfigOptions options) : core(std::make_shared<Core>()) {
    if (options.source.empty()) options.source = DefaultSourceFile().string();
    // Read before the options are moved away below. It stays a plain pointer that the destructor
    // may still use to release requests, so a client passed in must outlive this object.
    core->http = options.http ? options.http : &HttpClient::Shared();
    core->options = std::move(options);
    core->LoadStored();
}

// Pending tasks are cancelled here because their callbacks would find no Core and leave them
// unsettled for good.
RemoteConfig::~RemoteConfig() { core->CancelAll(); }

RemoteConfig& RemoteConfig::DefaultInstance() { return Runtime::Current().Services().RemoteConfiguration(); }

// The instance is taken over in either case; with no current runtime it is destroyed on return.
void RemoteConfig::SetDefaultInstance(std::unique_ptr<RemoteConfig> instance) {
    // Without a runtime there is no run whose client could be replaced.
    if (!Runtime::HasCurrent()) return;
    Runtime::Current().Services().ReplaceRemoteConfiguration(std::move(instance));
}

// Falls back to a path even when no such file was found, so the error of a later fetch names a
// place to look.
std::filesystem::path RemoteConfig::DefaultSourceFile() {
    if (auto found = Resources::Find("remote_config.json")) return *found;
    const auto& roots = Resources::Roots();
    return (roots.empty() ? std::filesystem::path("assets") : roots.front()) / "remote_config.json";
}

// Checks in order for a running throttle, a fresh enough earlier fetch and a full window, and only
// then contacts the source. Refused and cached calls settle their task before returning and use up
// none of the allowance.
Task<> RemoteConfig::FetchAsync(std::chrono::seconds cacheAge) {
    Core& c = *core;
    Task<> task;
    const auto now = c.Now();
    if (now < c.info.throttledEndTime) {
        c.Fail(task, FetchFailureReason::Throttled, "fetch throttled until " + FetchInfo::TimeText(c.info.throttledEndTime));
        return task;
    }
    // With a cacheAge of 60 seconds, a fetch made 45 seconds ago is good enough, while one made
    // exactly 60 seconds ago is not. A cacheAge of 0 skips the cache.
    if (c.fetchedThisRun && cacheAge.count() > 0 && now - c.info.fetchTime < cacheAge) {
        c.info.lastFetchStatus = LastFetchStatus::Success;  // the cached values are fresh enough
        c.info.lastFetchFailureReason = FetchFailureReason::Invalid;
        task.Complete();
        return task;
    }
    while (!c.attempts.empty() && c.attempts.front() + c.options.throttleWindow <= now) c.attempts.pop_front();
    // With a limit of 5 and a window of one hour, five fetches starting at 10:00 block a sixth
    // until 11:00, when the oldest drops out. A limit of 0 or less refuses every fetch, and as
    // there is no oldest attempt, the end time counts from now.
    if (static_cast<int>(c.attempts.size()) >= std::max(0, c.options.maxFetchesPerWindow)) {
        c.info.throttledEndTime = c.attempts.empty() ? now + c.options.throttleWindow
                                                     : c.attempts.front() + c.options.throttleWindow;
        c.Fail(task, FetchFailureReason::Throttled, "fetch throttled until " + FetchInfo::TimeText(c.info.throttledEndTime));
        return task;
    }
    // Counted before the outcome is known, so failed and cancelled fetches use up the allowance
    // too.
    c.attempts.push_back(now);
    std::weak_ptr<Core> weak = core;
    if (IsUrl(c.options.source)) {
        c.inFlight.push_back({task, nullptr});
        auto request = c.http->Get(c.options.source, c.options.fetchTimeoutSeconds, [weak, task](const HttpRequest& answer) {
            if (auto alive = weak.lock()) alive->Answered(task, answer);
        });
        // The callback comes from a later Poll, so the request is in place before it can run.
        for (auto& fetch : c.inFlight)
            if (fetch.task.SameAs(task)) fetch.request = request;
    } else {
        c.inFlight.push_back({task, nullptr});
        // Read on a later drain, as a service that works off the main thread would answer.
        MainThreadQueue::Post([weak, task] {
            if (auto alive = weak.lock()) alive->ReadFile(task);
        });
    }
    return task;
}

// Completes before returning, with true only if the active values changed. A fetched set can be
// activated once; a second call gives false until another fetch succeeds.
Task<bool> RemoteConfig::ActivateAsync() {
    Core& c = *core;
    Task<bool> task;
    if (!c.fetchedWaiting) {
        task.Complete(false);
        return task;
    }
    const bool changed = c.fetched != c.active;
    // Replaces the whole map, so keys missing from the new document disappear instead of keeping
    // their old values.
    c.active = c.fetched;
    c.fetchedWaiting = false;
    if (changed) c.Store();
    task.Complete(changed);
    return task;
}

void RemoteConfig::CancelFetches() { core->CancelAll(); }

FetchInfo RemoteConfig::Info() const {
    // Pending is set on the copy only; the stored status keeps the last settled outcome.
    FetchInfo info = core->info;
    if (!core->inFlight.empty()) info.lastFetchStatus = LastFetchStatus::Pending;
    return info;
}

std::map<std::string, RemoteValue> RemoteConfig::AllValues() const {
    std::map<std::string, RemoteValue> values;
    for (const auto& [key, text] : core->active) values.emplace(key, RemoteValue(key, text));
    return values;
}

RemoteValue RemoteConfig::GetValue(std::string_view key) const {
    const std::string name(key);
    if (auto it = core->active.find(name); it != core->active.end()) return RemoteValue(name, it->second);
    // The false sets a missing key apart from one that is present with empty text, as a JSON null
    // is.
    return RemoteValue(name, "", false);
}

const std::string& RemoteConfig::Source() const { return core->options.source; }

}  // namespace engine
