#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class JavaObject;
using JavaRef = std::shared_ptr<JavaObject>;
// What crosses the bridge: nothing (void or null), a boolean, a 32-bit int, a text, an object.
using JavaValue = std::variant<std::monostate, bool, int, std::string, JavaRef>;

// An object of the Android runtime, reached by method and field name. Every call may throw
// JavaException.
class JavaObject {
public:
    virtual ~JavaObject() = default;

    virtual std::string ClassName() const = 0;
    virtual JavaValue Call(std::string_view method, const std::vector<JavaValue>& args) = 0;
    virtual JavaValue Get(std::string_view field) const = 0;

    // Typed forms; JavaException when the result is of another kind (a null object is nullptr).
    JavaRef CallObject(std::string_view method, const std::vector<JavaValue>& args = {});
    int CallInt(std::string_view method, const std::vector<JavaValue>& args = {});
    std::string GetString(std::string_view field) const;
};

}  // namespace engine
