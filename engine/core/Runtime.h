#pragma once
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Routine.h"
#include "engine/core/RuntimeServices.h"
#include "engine/core/Scene.h"

namespace engine {

class Tweens;

// A part of the engine that the frame loop drives (physics, the interface's event system, audio).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void BeforeUpdate() {}  // after the Start phase: physics step, input events
    virtual void AfterUpdate() {}   // after Update, routines and delayed calls
    virtual void EndOfFrame() {}    // after deferred destruction
};

struct BuildEntry {
    std::string name;
    std::string path;  // relative to an assets root
};

// The screen's sleep timeout's special values.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

struct RuntimeOptions {
    bool virtualClock = true;         // fixed step per frame; false follows the wall clock
    double fixedStep = 1.0 / 60.0;    // seconds per frame on the virtual clock
    glm::vec2 screenSize{1920, 1080}; // pixels
};

// The engine instance: scenes, the frame loop, the clocks, deferred destruction, timed routines
// and delayed calls. One is current at a time; the static helpers of the engine reach it.
class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static bool HasCurrent();

    // One frame of the loop.
    void Frame();
    // Frames until at least `seconds` of real time have passed.
    void Step(double seconds);
    void RunFrames(int count);

    const RuntimeOptions& Options() const { return options; }
    void SetScreenSize(glm::vec2 size) { options.screenSize = size; }

    // Seconds without input before the screen dims, or SleepTimeout::NeverSleep / SystemSetting.
    int sleepTimeout = SleepTimeout::SystemSetting;

    // Clocks.
    float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1;
    double gameTime = 0, realTime = 0;
    std::uint64_t frameCount = 0;

    // Objects.
    void Destroy(Object* target, float delaySeconds = 0);
    void DontDestroyOnLoad(GameObject& object);
    // Attaches a freshly built root object to a scene (the active one by default) and wakes it.
    GameObject* AddRoot(std::unique_ptr<GameObject> object, Scene* scene = nullptr);
    // Wakes an object that has just become part of the live hierarchy. `placed`: it was just put
    // under a new parent, and the walk also marks every transform of the tree as moved.
    void Attach(GameObject& object, bool placed = false);

    // Scenes.
    std::vector<BuildEntry>& Build() { return build; }
    int SceneCountInBuild() const { return static_cast<int>(build.size()); }
    int BuildIndexOf(const std::string& name) const;
    Scene& ActiveScene() { return *activeScene; }
    Scene& PersistentScene() { return *persistentScene; }
    std::vector<Scene*> LoadedScenes();
    // Loads replace the active scene at the end of a frame; a held load blocks later ones.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    void LoadScene(const std::string& name) { LoadSceneAsync(name); }
    void LoadScene(int buildIndex) { LoadSceneAsync(buildIndex); }
    std::function<void(Scene&)> onSceneActivated;
    // A scene whose file was refused (after the refusal is logged): its name and the reason.
    std::function<void(const std::string& scene, const std::string& error)> onSceneRefused;

    template <class T>
    T* FindObjectOfType(bool includeInactive = false) {
        for (Scene* s : LoadedScenes())
            for (auto& root : s->roots)
                if (!root->IsDestroyPending())
                    if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
        std::vector<T*> out;
        for (Scene* s : LoadedScenes())
            for (auto& root : s->roots)
                if (!root->IsDestroyPending())
                    for (T* t : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
        return out;
    }
    GameObject* Find(std::string_view name);  // an active object by name

    // Systems, created on first use and kept for the runtime's life. Looked up by a number per
    // system type, since queries (a ray per particle) ask for them all the time.
    template <class T>
    T& System() {
        if (T* found = FindSystem<T>()) return *found;
        auto sys = std::make_unique<T>();
        T* raw = sys.get();
        systemOrder.push_back(raw);
        systems.emplace(typeid(T), std::move(sys));
        size_t slot = SystemSlot<T>();
        if (systemsBySlot.size() <= slot) systemsBySlot.resize(slot + 1, nullptr);
        systemsBySlot[slot] = raw;
        return *raw;
    }
    template <class T>
    T* FindSystem() {
        size_t slot = SystemSlot<T>();
        if (slot < systemsBySlot.size()) return static_cast<T*>(systemsBySlot[slot]);
        auto it = systems.find(typeid(T));
        return it == systems.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    Tweens& GetTweens() { return *tweens; }

    // The run's outside services. The first ask without a set installed makes the platform's
    // default set (synchronous delivery on this runtime's clock).
    RuntimeServices& Services();
    bool HasServices() const { return services != nullptr; }
    // Replaces the whole set (the old one is destroyed first); nullptr drops it.
    void SetServices(std::unique_ptr<RuntimeServices> set);
    // How the default set is made; the services layer registers it with engine::RegisterTypes.
    static void SetDefaultServicesFactory(std::unique_ptr<RuntimeServices> (*factory)());

    // Application moments.
    void SendFocus(bool focused);
    void SendLowMemory();
    void Quit(int exitCode = 0);
    bool QuitRequested() const { return quitRequested; }
    int ExitCode() const { return exitCode; }

    // Used by components.
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutine(std::uint64_t id);
    void StopRoutines(const Component& owner);
    void ScheduleInvoke(Component& owner, const std::string& op, float seconds);
    void CancelInvokes(const Component& owner, const std::string* op);
    bool IsInvoking(const Component& owner, const std::string& op) const;
    void OnEnabledChanged(Component& c);
    void OnActiveChanged(GameObject& o, bool wasActiveInHierarchy);
    // The object's activeInHierarchy flag has just changed (called for each object it changes on).
    void OnActiveInHierarchyFlipped(GameObject& o);
    void OnComponentAdded(Component& c);
    template <class F>
    void SafeCall(Component& c, const char* moment, F&& f);

private:
    struct RoutineEntry {
        std::uint64_t id;
        Ref<Component> owner;
        Routine::Handle root;
    };
    struct InvokeEntry {
        Ref<Component> owner;
        std::string op;
        double due;
        std::uint64_t seq;
    };
    struct PendingLoad {
        std::string name;
        std::string path;
        int buildIndex;
        std::shared_ptr<AsyncOperation> op;
        std::unique_ptr<Scene> built;
        bool failed = false;
    };
    struct DelayedDestroy {
        Ref<Object> target;
        double due;
    };

    void AdvanceClocks();
    void RunStartPhase();
    void RunUpdatePhase();
    void RunRoutines();
    void RunInvokes();
    void ProcessDestroyQueue();
    void ProcessLoads();
    void ActivateLoadedScene(PendingLoad& load);
    void Wake(GameObject& o);
    void Sleep(GameObject& o);
    void DestroyNow(GameObject& o);
    void DestroyComponentNow(Component& c);
    void Teardown(GameObject& o);
    void Release(GameObject& o);
    bool StepRoutine(Routine::Handle h, const RoutineEntry& entry);
    bool WaitSatisfied(Routine::WaitState& w);
    void ArmWait(Routine::WaitState& w);
    void DestroyRoutineChain(Routine::Handle h);
    void DestroyRoutineChainLater(RoutineEntry& entry);
    void FlushGraveyard();
    void LogRoutineError(const RoutineEntry& e, std::exception_ptr err);
    std::unique_ptr<GameObject> Detach(GameObject& o);

    RuntimeOptions options;
    Runtime* previous = nullptr;
    std::unique_ptr<Scene> activeScene;
    std::unique_ptr<Scene> persistentScene;
    int nextSceneHandle = 1;
    std::vector<BuildEntry> build;
    // The components that take a per-frame moment, one list per moment, in the order they joined
    // the runtime. Leaving punches a hole (a null component); holes are closed at the end of a
    // frame once they are an eighth of the list, since closing renumbers every component after
    // the first hole.
    template <class Slot>
    struct MomentList {
        std::vector<Slot> items;
        size_t holes = 0;
    };
    // An update slot holds the call that runs the component's Update while it is due one
    // (started, enabled, not being destroyed, its object active in the hierarchy) and null
    // otherwise: the update phase reads this array alone for components that are not due, and
    // calls the others without reading them first. Kept in step by RefreshUpdate.
    struct UpdateSlot {
        Component* component;
        detail::UpdateCall call;
    };
    MomentList<UpdateSlot> updates;                       // listIndex[0]
    MomentList<Component*> events[kMomentListCount - 1];  // focus, low memory: listIndex[1..]
    void List(Component& c);
    void Unlist(Component& c);
    void CloseHoles();
    // Brings the component's update slot in step with its state: called whenever started,
    // enabled, a pending destroy or its object's activeInHierarchy changes.
    void RefreshUpdate(Component& c);
    static bool DueUpdate(const Component& c);
    void QueueStart(Component& c);  // for the next start phase, if it has not started
    std::vector<Ref<Component>> pendingStart;
    std::vector<Ref<Component>> startBatch;  // the start phase's working list
    std::vector<Object*> destroyQueue;
    std::vector<DelayedDestroy> delayedDestroys;
    std::vector<RoutineEntry> routines;
    std::uint64_t nextRoutineId = 1;
    std::vector<Routine::Handle> graveyard;  // stopped chains, freed once no routine is running
    int resumeDepth = 0;
    std::vector<InvokeEntry> invokes;
    std::uint64_t nextInvokeSeq = 1;
    std::vector<PendingLoad> loads;
    std::unordered_map<std::type_index, std::unique_ptr<EngineSystem>> systems;
    std::vector<EngineSystem*> systemOrder;
    std::vector<EngineSystem*> systemsBySlot;  // by SystemSlot<T>(); emptied before the systems go
    static size_t NextSystemSlot();
    template <class T>
    static size_t SystemSlot() {
        static const size_t slot = NextSystemSlot();
        return slot;
    }
    std::unique_ptr<Tweens> tweens;
    std::unique_ptr<RuntimeServices> services;
    double wallStart = 0;
    double lastWall = 0;
    bool quitRequested = false;
    int exitCode = 0;
    bool inFrame = false;
};

// Static helpers over the current runtime.
inline void Destroy(Object* target, float delaySeconds = 0) { Runtime::Current().Destroy(target, delaySeconds); }
inline void DontDestroyOnLoad(GameObject& o) { Runtime::Current().DontDestroyOnLoad(o); }
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return Runtime::Current().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Runtime::Current().FindObjectsOfType<T>(includeInactive);
}

// The screen of the current runtime.
struct Screen {
    static int GetSleepTimeout() { return Runtime::Current().sleepTimeout; }
    static void SetSleepTimeout(int value) { Runtime::Current().sleepTimeout = value; }
};

struct SceneManager {
    static Scene& GetActiveScene() { return Runtime::Current().ActiveScene(); }
    static void LoadScene(const std::string& name) { Runtime::Current().LoadScene(name); }
    static void LoadScene(int index) { Runtime::Current().LoadScene(index); }
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name) {
        return Runtime::Current().LoadSceneAsync(name);
    }
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int index) {
        return Runtime::Current().LoadSceneAsync(index);
    }
    static int SceneCountInBuildSettings() { return Runtime::Current().SceneCountInBuild(); }
};

}  // namespace engine
