#pragma once
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace kit {

// The plugin demo's callbacks: turns an object about the world axes every frame, up or down as
// the native side last asked, and answers the native callback with an alert.
class iOSPluginCallBacks : public engine::Component {
public:
    engine::Ref<engine::GameObject> rotatorObject;  // editor
    glm::vec3 rotationSpeed{100, 0, 0};             // degrees per game second
    bool rotateUp = true;                           // false turns x the other way

    void Update() override;
    void CallBack();
    void RotateUpCallBack() { rotateUp = true; }
    void RotateDownCallBack() { rotateUp = false; }

    static void Reflect(engine::TypeBuilder<iOSPluginCallBacks>& t) {
        t.Field("rotatorObject", &iOSPluginCallBacks::rotatorObject)
            .Field("rotationSpeed", &iOSPluginCallBacks::rotationSpeed)
            .Field("rotateUp", &iOSPluginCallBacks::rotateUp)
            .Op("CallBack", &iOSPluginCallBacks::CallBack)
            .Op("RotateUpCallBack", &iOSPluginCallBacks::RotateUpCallBack)
            .Op("RotateDownCallBack", &iOSPluginCallBacks::RotateDownCallBack);
    }
};

}  // namespace kit
