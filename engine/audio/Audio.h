#pragma once
#include <string>

namespace engine {

// The app's choice of sound output for the current runtime (silent unless told otherwise).
struct Audio {
    // Real output through SDL; false, with a log line, when no device opens (sounds stay silent).
    static bool UseSdlOutput();
    static void UseNullOutput();
    static std::string OutputName();  // "null" or "SDL"
};

}  // namespace engine
