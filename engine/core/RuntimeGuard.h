#pragma once
// What the runtime's source files share for calling into components: a thrown exception is
// logged with the component and the moment, and the loop goes on.
#include <exception>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"

namespace engine {
namespace detail {
std::string Describe(std::exception_ptr err);
// Kept out of line so that the guarded call itself stays small enough to inline into the loops.
[[gnu::cold, gnu::noinline]] void LogMomentError(const Component& c, const char* moment, std::exception_ptr err);
}  // namespace detail

template <class F>
void Runtime::SafeCall(Component& c, const char* moment, F&& f) {
    try {
        f();
    } catch (...) {
        detail::LogMomentError(c, moment, std::current_exception());
    }
}

}  // namespace engine
