#pragma once
#include <string>
#include <vector>

namespace engine::ads {

// The SDK-wide settings every ad request carries.
struct RequestConfiguration {
    enum class TagForChildDirectedTreatment { Unspecified = -1, False = 0, True = 1 };
    enum class TagForUnderAgeOfConsent { Unspecified = -1, False = 0, True = 1 };

    TagForChildDirectedTreatment tagForChildDirectedTreatment = TagForChildDirectedTreatment::Unspecified;
    TagForUnderAgeOfConsent tagForUnderAgeOfConsent = TagForUnderAgeOfConsent::Unspecified;
    std::string maxAdContentRating;          // "", "G", "PG", "T" or "MA"
    std::vector<std::string> testDeviceIds;  // devices that get test ads
};

}  // namespace engine::ads
