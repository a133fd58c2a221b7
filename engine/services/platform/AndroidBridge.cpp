/*
 * Turns a static field's value into an object reference: an empty value becomes nullptr, a JavaRef
 * is handed back, and a boolean, int or text raises a JavaException naming the class and field.
 */
#include "engine/services/platform/AndroidBridge.h"

#include "engine/services/platform/JavaException.h"

namespace engine {

JavaRef AndroidBridge::GetStaticObject(std::string_view className, std::string_view field) {
    JavaValue value = GetStatic(className, field);
    if (std::holds_alternative<std::monostate>(value)) return nullptr;
    if (auto* object = std::get_if<JavaRef>(&value)) return *object;
    throw JavaException("java.lang.ClassCastException: " + std::string(className) + "." + std::string(field) +
                        " is not an object");
}

}  // namespace engine
