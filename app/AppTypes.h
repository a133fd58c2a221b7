#pragma once
#include <memory>
#include <string>

namespace engine {
class Runtime;
}

namespace app {

// Registers the game's components and the application's own (the demo narrator).
void RegisterAppTypes();

// Plays the game through the input layer; the app asks it before and after each frame.
class Driver {
public:
    virtual ~Driver() = default;
    virtual void BeforeFrame() = 0;
    virtual bool Finished() const = 0;
    virtual int ExitCode() const = 0;
    // A scene the play needs was refused; nothing the driver does can get past it.
    virtual void Refused(const std::string& why) = 0;
};

// The autoplay driver (AutoplayDriver), writing its steps to stdout.
std::unique_ptr<Driver> MakeAutoplayDriver(engine::Runtime& runtime);

}  // namespace app
