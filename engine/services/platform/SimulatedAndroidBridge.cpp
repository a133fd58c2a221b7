/*
 * Simulates a chain of Android objects over a DeviceInfo. GetStatic hands out the activity, whose
 * Call leads to a package manager, then a list, then single package records, each made on demand.
 * All of them write to one shared CallLog, and they do so before checking the request, so failed
 * calls appear in it as well. A method matches only when its name, argument count and argument
 * kinds agree; everything else ends in a JavaException.
 */
#include "engine/services/platform/SimulatedAndroidBridge.h"

#include "engine/services/platform/JavaException.h"

namespace engine {
namespace {

// Texts are quoted so that the text "5" and the int 5 stay distinct in the log and in error
// messages.
std::string ArgText(const JavaValue& value) {
    if (auto* number = std::get_if<int>(&value)) return std::to_string(*number);
    if (auto* text = std::get_if<std::string>(&value)) return "\"" + *text + "\"";
    if (auto* flag = std::get_if<bool>(&value)) return *flag ? "true" : "false";
    if (std::holds_alternative<JavaRef>(value)) return "object";
    return "null";
}

std::vector<std::string> ArgTexts(const std::vector<JavaValue>& args) {
    std::vector<std::string> texts;
    for (const auto& arg : args) texts.push_back(ArgText(arg));
    return texts;
}

// Builds the message from the actual arguments: getPackageName called on the activity with the int
// 1 reads "android.app.Activity.getPackageName(1)".
[[noreturn]] void NoSuchMethod(const std::string& className, std::string_view method, const std::vector<JavaValue>& args) {
    std::string signature = className + "." + std::string(method) + "(";
    for (std::size_t i = 0; i < args.size(); ++i) signature += (i ? ", " : "") + ArgText(args[i]);
    throw JavaException("java.lang.NoSuchMethodError: " + signature + ")");
}

[[noreturn]] void NoSuchField(const std::string& className, std::string_view field) {
    throw JavaException("java.lang.NoSuchFieldError: " + className + "." + std::string(field));
}

// The shared parts of the simulated runtime objects.
class SimObject : public JavaObject {
public:
    // className is the full Java name used in exceptions, shortName the brief one used in log
    // entries. The log is held by shared_ptr, so it lives as long as any object that records to
    // it.
    SimObject(std::string className, std::string shortName, std::shared_ptr<CallLog> calls)
        : className(std::move(className)), shortName(std::move(shortName)), calls(std::move(calls)) {}
    std::string ClassName() const override { return className; }
    // Recording comes before the lookup, so a read of an unknown field is logged and then throws.
    JavaValue Get(std::string_view field) const override {
        calls->Record(shortName + "." + std::string(field));
        return Field(field);
    }

protected:
    // By default an object has no fields; a subclass overrides this to offer some.
    virtual JavaValue Field(std::string_view field) const { NoSuchField(className, field); }
    void Record(std::string_view method, const std::vector<JavaValue>& args) const {
        calls->Record(shortName + "." + std::string(method), ArgTexts(args));
    }
    std::string className;
    std::string shortName;
    std::shared_ptr<CallLog> calls;
};

// End of the chain: it offers two fields and no methods, so Call records the attempt and throws.
class PackageInfo : public SimObject {
public:
    PackageInfo(std::string packageName, std::shared_ptr<CallLog> calls)
        : SimObject("android.content.pm.PackageInfo", "PackageInfo", std::move(calls)), packageName(std::move(packageName)) {}
    JavaValue Call(std::string_view method, const std::vector<JavaValue>& args) override {
        Record(method, args);
        NoSuchMethod(className, method, args);
    }

protected:
    JavaValue Field(std::string_view field) const override {
        if (field == "packageName") return packageName;
        if (field == "versionName") return std::string("1.0");
        NoSuchField(className, field);
    }

private:
    std::string packageName;
};

// Owns its copy of the names, so packages that change on the device later do not alter a list
// already handed out.
class PackageList : public SimObject {
public:
    PackageList(std::vector<std::string> names, std::shared_ptr<CallLog> calls)
        : SimObject("java.util.ArrayList", "List", std::move(calls)), names(std::move(names)) {}
    JavaValue Call(std::string_view method, const std::vector<JavaValue>& args) override {
        Record(method, args);
        if (method == "size" && args.empty()) return static_cast<int>(names.size());
        if (method == "get" && args.size() == 1 && std::holds_alternative<int>(args[0])) {
            const int index = std::get<int>(args[0]);
            // Checked while the index is still signed, before the cast to size_t. With three names
            // 0 to 2 pass, while 3 throws "Index: 3, Size: 3".
            if (index < 0 || index >= static_cast<int>(names.size()))
                throw JavaException("java.lang.IndexOutOfBoundsException: Index: " + std::to_string(index) +
                                    ", Size: " + std::to_string(names.size()));
            // A new record is made on each get, so asking twice for one index gives two distinct
            // objects.
            return JavaRef(std::make_shared<PackageInfo>(names[static_cast<std::size_t>(index)], calls));
        }
        NoSuchMethod(className, method, args);
    }

private:
    std::vector<std::string> names;
};

class PackageManager : public SimObject {
public:
    PackageManager(const DeviceInfo& device, std::shared_ptr<CallLog> calls)
        : SimObject("android.content.pm.PackageManager", "PackageManager", std::move(calls)), device(device) {}
    JavaValue Call(std::string_view method, const std::vector<JavaValue>& args) override {
        Record(method, args);
        // Any int is accepted as the flags; it is recorded but has no effect on the list.
        if (method == "getInstalledPackages" && args.size() == 1 && std::holds_alternative<int>(args[0]))
            return JavaRef(std::make_shared<PackageList>(device.InstalledPackages(), calls));
        NoSuchMethod(className, method, args);
    }

private:
    const DeviceInfo& device;
};

// Keeps only a reference to the device and passes it on to the package managers it makes, so the
// identifier is read at the time of the call.
class Activity : public SimObject {
public:
    Activity(const DeviceInfo& device, std::shared_ptr<CallLog> calls)
        : SimObject("android.app.Activity", "Activity", std::move(calls)), device(device) {}
    JavaValue Call(std::string_view method, const std::vector<JavaValue>& args) override {
        Record(method, args);
        if (method == "getPackageManager" && args.empty())
            return JavaRef(std::make_shared<PackageManager>(device, calls));
        if (method == "getPackageName" && args.empty()) return device.Application().identifier;
        NoSuchMethod(className, method, args);
    }

private:
    const DeviceInfo& device;
};

}  // namespace

// The activity is built from the calls member, which must therefore stay declared before it in the
// class: members are initialized in declaration order.
SimulatedAndroidBridge::SimulatedAndroidBridge(const DeviceInfo& device)
    : device(device), calls(std::make_shared<CallLog>()), activity(std::make_shared<Activity>(device, calls)) {}

JavaValue SimulatedAndroidBridge::GetStatic(std::string_view className, std::string_view field) {
    calls->Record("GetStatic", {std::string(className), std::string(field)});
    // The class is checked first, so a wrong class with a wrong field reports the class.
    if (className != PlayerClass) throw JavaException("java.lang.ClassNotFoundException: " + std::string(className));
    if (field != CurrentActivityField) NoSuchField(std::string(className), field);
    // The same activity is returned on every call, unlike the objects further down the chain.
    return activity;
}

}  // namespace engine
