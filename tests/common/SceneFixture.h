#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "tests/common/ServicesFixture.h"
#include "tests/common/TempFolder.h"

namespace testing_support {

// A fresh engine runtime on the virtual clocks, with the log captured and kept off stderr, and a
// test set of services (synchronous delivery, analytics in a temporary folder) installed.
class SceneFixture : public ::testing::Test {
protected:
    SceneFixture();
    ~SceneFixture() override;

    // Runs frames until `seconds` of real time have passed.
    void Step(double seconds) { runtime->Step(seconds); }
    void Frames(int n) { runtime->RunFrames(n); }
    // Builds a scene from JSON text and makes it the active one (through a build entry).
    engine::Scene& LoadSceneText(const std::string& json, const std::string& name = "Test");
    // The folder scene texts are written to, first among the resource roots; one per test
    // process, removed when it ends.
    static const std::filesystem::path& SceneFolder();
    // The first object of that name in the loaded scenes, switched off or not.
    engine::GameObject* Obj(const std::string& name) const;
    // The first component T on that object.
    template <class T>
    T* Get(const std::string& name) const {
        engine::GameObject* o = Obj(name);
        return o ? o->GetComponent<T>() : nullptr;
    }

    test::TempFolder servicesFolder;
    std::unique_ptr<engine::LogCapture> log;
    std::unique_ptr<engine::Runtime> runtime;
    TestServices services;  // the installed set's parts; InstallTestServices again to change them
};

}  // namespace testing_support
