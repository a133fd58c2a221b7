#pragma once
#include <string>

namespace engine::consent {

// Why a consent request, form load or form show failed.
struct FormError {
    static constexpr const char* TypeName = "engine.consent.FormError";
    static constexpr int InternalError = 1;
    static constexpr int InvalidOperation = 2;  // e.g. no form to load, a form shown twice
    static constexpr int Timeout = 3;

    int errorCode = InternalError;
    std::string message;

    std::string ToString() const { return "FormError " + std::to_string(errorCode) + ": " + message; }
};

}  // namespace engine::consent
