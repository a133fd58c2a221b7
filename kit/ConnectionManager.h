#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "kit/ConnectionResult.h"

namespace kit::CorvelindInternetAvailability {

// Runs internet checks: one probe per page of "WebsiteSettingsData", all at once, as timed
// routines on the main thread. The first page that answers without error decides that the
// internet works; only when every page failed is the verdict that it cannot be reached. The
// verdict is kept in AdConstants (isInternetAvaialble, isInternetBeingChecked).
class ConnectionManager : public engine::Component {
public:
    using Callback = std::function<void(ConnectionResult)>;

    static constexpr const char* ObjectName = "ConnectionManager";
    static constexpr int RequestTimeoutSeconds = 7;
    static constexpr float AnswerDelaySeconds = 2.0f;  // real seconds after a request finished

    // The manager in use; creates an object "ConnectionManager" with one when there is none.
    static ConnectionManager* Instance();

    int availableServers = 0;          // probes of the open check that have not failed yet
    bool isInternetAvailable = false;  // the current check has given its answer

    // Opens a check; completeMethod (may be empty) gets its one answer.
    void CheckConnection(Callback completeMethod);

    void Awake() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<ConnectionManager>& t) {
        t.Field("availableServers", &ConnectionManager::availableServers)
            .Field("isInternetAvailable", &ConnectionManager::isInternetAvailable);
    }

private:
    engine::Routine TestURL(std::string url, Callback completeMethod);
    void ConnectionFailed(const Callback& completeMethod);
    // Closes the check with a failing answer.
    void AnswerUnreachable(const Callback& completeMethod);

    static inline engine::Ref<ConnectionManager> instance;
};

}  // namespace kit::CorvelindInternetAvailability
