/*
 * Gives the consent states fixed numbers and turns a state into its name, also in constant
 * expressions.
 */
#pragma once
#include <string_view>

namespace engine::consent {

// The consent SDK's status for this user.
enum class ConsentState {
    Unknown = 0,
    NotRequired = 1,
    Required = 2,
    Obtained = 3,
};

constexpr std::string_view ConsentStateName(ConsentState state) {
    switch (state) {
        case ConsentState::Unknown: return "Unknown";
        case ConsentState::NotRequired: return "NotRequired";
        case ConsentState::Required: return "Required";
        case ConsentState::Obtained: return "Obtained";
    }
    // Reached only by a number cast to the enum that matches no enumerator.
    return "Unknown";
}

}  // namespace engine::consent
