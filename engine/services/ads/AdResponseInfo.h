#pragma once
#include <string>

namespace engine::ads {

// What the SDK says about the response that filled an ad.
struct AdResponseInfo {
    std::string responseId;
    std::string mediationAdapterClassName;  // the adapter that served the ad

    std::string GetMediationAdapterClassName() const { return mediationAdapterClassName; }
    std::string GetResponseId() const { return responseId; }
    // { "Response ID": "...", "Mediation Adapter Class Name": "..." }
    std::string ToString() const {
        return "{ \"Response ID\": \"" + responseId + "\", \"Mediation Adapter Class Name\": \"" +
               mediationAdapterClassName + "\" }";
    }
};

}  // namespace engine::ads
