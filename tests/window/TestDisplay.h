#pragma once
#include <string>

namespace window_test {

// A display for the window tests: the desktop's when DISPLAY is set, else a private Xvfb server
// started for this test program (and stopped at its end). Empty when neither is there, with the
// reason in `why`.
bool EnsureDisplay(std::string& why);

}  // namespace window_test

// Skips the current test when no display can be had.
#define REQUIRE_DISPLAY()                                              \
    do {                                                               \
        std::string why_;                                              \
        if (!window_test::EnsureDisplay(why_)) GTEST_SKIP() << why_;   \
    } while (0)
