#pragma once
#include <string_view>

#include "engine/services/platform/JavaObject.h"

namespace engine {

// The bridge to the Android runtime: static fields of classes, and from there objects reached by
// method and field name (JavaObject). Every call may throw JavaException.
class AndroidBridge {
public:
    // The engine's player class; its static field CurrentActivityField holds the activity.
    static constexpr const char* PlayerClass = "com.scrubline.engine.PlayerActivity";
    static constexpr const char* CurrentActivityField = "currentActivity";

    virtual ~AndroidBridge() = default;
    virtual JavaValue GetStatic(std::string_view className, std::string_view field) = 0;

    // GetStatic when the field holds an object (nullptr for null); JavaException otherwise.
    JavaRef GetStaticObject(std::string_view className, std::string_view field);
};

}  // namespace engine
