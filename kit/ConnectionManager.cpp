/*
 * Runs a reachability check by starting one probe routine per configured page and settling on a
 * single answer. The probes share two members: isInternetAvailable, which closes the check once an
 * answer is given, and availableServers, which counts the probes still able to succeed. A success
 * answers at once, while a failure lowers the count and answers only when it reaches zero. A
 * missing settings resource or an empty page list gives the failing answer without any request.
 */
#include "kit/ConnectionManager.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "kit/AdConstants.h"
#include "kit/KitServices.h"
#include "kit/WebsiteSettings.h"

namespace kit::CorvelindInternetAvailability {
namespace {

// A probe's request, released when the probe ends or is stopped mid-flight.
struct ProbeRequest {
    engine::HttpClient& client;
    std::shared_ptr<engine::HttpRequest> request;
    // Runs when the routine's frame goes away, so the request is released on every exit from
    // TestURL, including a routine destroyed while it waits.
    ~ProbeRequest() { client.Release(request); }
};

void LogSiteLine(const std::string& url) {
    if (url.find("google") != std::string::npos)
        engine::Log::Info("=============== Google is reachable ===============");
    else if (url.find("bing") != std::string::npos)
        engine::Log::Info("=============== Bing is reachable ===============");
}

}  // namespace

ConnectionManager* ConnectionManager::Instance() {
    if (!instance) {
        engine::GameObject* object = engine::GameObject::Create(ObjectName);
        instance = engine::Ref<ConnectionManager>(object->AddComponent<ConnectionManager>());
    }
    return instance.Get();
}

void ConnectionManager::Awake() {
    if (!instance) instance = engine::Ref<ConnectionManager>(this);
    // A check outlives the scene it was asked in, so that every check gives its answer.
    engine::DontDestroyOnLoad(GetGameObject());
}

void ConnectionManager::OnDestroy() {
    // A check cut short would otherwise refuse every later request for the rest of the process.
    if (!isInternetAvailable && availableServers > 0) AdConstants::isInternetBeingChecked = false;
}

void ConnectionManager::CheckConnection(Callback completeMethod) {
    // The previous answer left this flag true; unless it is cleared first, every new probe would
    // leave without answering.
    isInternetAvailable = false;
    std::optional<WebsiteSettings> settings = WebsiteSettings::Load();
    KitServices::EnsureMainThreadDispatcher();
    if (!settings) {
        AnswerUnreachable(completeMethod);
        return;
    }
    if (settings->websitesToPing.empty()) {
        engine::Log::Error(std::string("resource ") + WebsiteSettings::ResourceName +
                           " lists no web pages: the internet is taken as not reachable");
        AnswerUnreachable(completeMethod);
        return;
    }
    // The count must stand before any probe can fail, because ConnectionFailed answers only on the
    // step that lands exactly on 0.
    availableServers = static_cast<int>(settings->websitesToPing.size());
    for (const std::string& url : settings->websitesToPing) StartCoroutine(TestURL(url, completeMethod));
}

// The address and callback are taken by value because the routine keeps running after the caller's
// loop and arguments are gone.
engine::Routine ConnectionManager::TestURL(std::string url, Callback completeMethod) {
    AdConstants::isInternetBeingChecked = true;
    engine::Log::Info("=============== Checking Internet at " + url + " ===============");
    engine::HttpClient& client = KitServices::Http();
    client.ClearCookies();
    ProbeRequest probe{client, client.Get(url, RequestTimeoutSeconds)};
    engine::HttpRequest* request = probe.request.get();
    co_await engine::WaitUntil{[request] { return request->IsDone(); }};
    co_await engine::WaitForSecondsRealtime{AnswerDelaySeconds};
    // Another probe may have answered during the waits; later finishers leave here, so the
    // callback is not called twice for one check.
    if (isInternetAvailable) co_return;
    if (request->IsNetworkError() || request->IsHttpError() || !request->Error().empty()) {
        engine::Log::Info("=============== Failed Internet at " + url + " ===============");
        ConnectionFailed(completeMethod);
        co_return;
    }
    isInternetAvailable = true;
    AdConstants::isInternetBeingChecked = false;
    AdConstants::isInternetAvaialble = true;
    engine::Log::Info("=============== Working Internet at " + url + " ===============");
    LogSiteLine(url);
    if (completeMethod) completeMethod(ConnectionResult::Working);
}

// With three pages, two failures take the count from 3 to 1 and stay silent; a third failure
// reaches 0 and answers. If the third page works instead, the count stays at 1, which is why
// OnDestroy tests the flag as well.
void ConnectionManager::ConnectionFailed(const Callback& completeMethod) {
    if (--availableServers == 0) AnswerUnreachable(completeMethod);
}

void ConnectionManager::AnswerUnreachable(const Callback& completeMethod) {
    availableServers = 0;
    // True here means "answered", not "reachable": the verdict itself goes to AdConstants. All
    // state is settled before the callback, so code run from it already sees the result.
    isInternetAvailable = true;
    AdConstants::isInternetAvaialble = false;
    AdConstants::isInternetBeingChecked = false;
    if (completeMethod) completeMethod(ConnectionResult::CannotReachWebsite);
}

}  // namespace kit::CorvelindInternetAvailability
