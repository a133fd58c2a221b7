#pragma once
#include <stdexcept>
#include <string>

namespace engine {

// A failure inside the Android runtime bridge: no such class, field or method, arguments of the
// wrong kind, an index out of range. what() reads like the Java exception ("java.lang.NoSuchMethodError: ...").
class JavaException : public std::runtime_error {
public:
    explicit JavaException(const std::string& description) : std::runtime_error(description) {}
};

}  // namespace engine
