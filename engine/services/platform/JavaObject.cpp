/*
 * Narrows the loosely typed results of Call and Get to one expected kind. Each helper makes a
 * single bridge call, tests which alternative the variant holds, and either returns it or throws a
 * ClassCastException text naming the class, the member and the kind found.
 */
#include "engine/services/platform/JavaObject.h"

#include "engine/services/platform/JavaException.h"

namespace engine {
namespace {
// The cases follow the order of alternatives in JavaValue; reordering that variant without this
// switch would make the messages name the wrong kind.
std::string Kind(const JavaValue& value) {
    switch (value.index()) {
        case 0: return "nothing";
        case 1: return "a boolean";
        case 2: return "an int";
        case 3: return "a text";
        default: return "an object";
    }
}
}  // namespace

JavaRef JavaObject::CallObject(std::string_view method, const std::vector<JavaValue>& args) {
    JavaValue result = Call(method, args);
    if (std::holds_alternative<std::monostate>(result)) return nullptr;
    if (auto* object = std::get_if<JavaRef>(&result)) return *object;
    throw JavaException("java.lang.ClassCastException: " + ClassName() + "." + std::string(method) + " returned " +
                        Kind(result) + ", not an object");
}

// No conversion takes place: a boolean true is rejected, not read as 1, and a void result throws
// too.
int JavaObject::CallInt(std::string_view method, const std::vector<JavaValue>& args) {
    JavaValue result = Call(method, args);
    if (auto* number = std::get_if<int>(&result)) return *number;
    throw JavaException("java.lang.ClassCastException: " + ClassName() + "." + std::string(method) + " returned " +
                        Kind(result) + ", not an int");
}

std::string JavaObject::GetString(std::string_view field) const {
    JavaValue value = Get(field);
    if (auto* text = std::get_if<std::string>(&value)) return *text;
    throw JavaException("java.lang.ClassCastException: " + ClassName() + "." + std::string(field) + " is " +
                        Kind(value) + ", not a text");
}

}  // namespace engine
