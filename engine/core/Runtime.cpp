#include "engine/core/Runtime.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Tween.h"

namespace engine {
namespace {
Runtime* current = nullptr;
std::unique_ptr<RuntimeServices> (*defaultServices)() = nullptr;

double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string Describe(std::exception_ptr err) {
    try {
        std::rethrow_exception(err);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}
}  // namespace

namespace {
// Kept out of line so that the guarded call itself stays small enough to inline into the loops.
[[gnu::cold, gnu::noinline]] void LogMomentError(const Component& c, const char* moment, std::exception_ptr err) {
    Log::Error("Exception in " + c.TypeName() + "." + moment + " on '" + c.Name() + "': " + Describe(err));
}
}  // namespace

template <class F>
void Runtime::SafeCall(Component& c, const char* moment, F&& f) {
    try {
        f();
    } catch (...) {
        LogMomentError(c, moment, std::current_exception());
    }
}

Runtime::Runtime(RuntimeOptions opts) : options(opts), previous(current) {
    activeScene = std::make_unique<Scene>();
    activeScene->name = "Untitled";
    activeScene->handle = nextSceneHandle++;
    persistentScene = std::make_unique<Scene>();
    persistentScene->name = "DontDestroyOnLoad";
    persistentScene->handle = nextSceneHandle++;
    tweens = std::make_unique<Tweens>();
    wallStart = lastWall = WallSeconds();
    Input::Reset();
    current = this;
}

Runtime::~Runtime() {
    current = this;
    for (auto* scene : {activeScene.get(), persistentScene.get()})
        for (auto& root : scene->roots) Teardown(*root);
    for (auto& r : routines)
        if (r.root) DestroyRoutineChain(r.root);
    routines.clear();
    activeScene.reset();
    persistentScene.reset();
    for (auto& l : loads) l.built.reset();
    tweens.reset();
    systemsBySlot.clear();
    systems.clear();
    services.reset();  // after the scenes: components may still call a service while torn down
    current = previous;
}

size_t Runtime::NextSystemSlot() {
    static std::atomic<size_t> next{0};
    return next.fetch_add(1);
}

Runtime& Runtime::Current() {
    assert(current && "no engine runtime exists");
    return *current;
}

bool Runtime::HasCurrent() { return current != nullptr; }

RuntimeServices& Runtime::Services() {
    if (!services) {
        assert(defaultServices && "no services are installed and no default set is registered");
        SetServices(defaultServices());
    }
    return *services;
}

void Runtime::SetServices(std::unique_ptr<RuntimeServices> set) {
    services.reset();
    services = std::move(set);
    if (services) services->Attach(*this);
}

void Runtime::SetDefaultServicesFactory(std::unique_ptr<RuntimeServices> (*factory)()) { defaultServices = factory; }

void Runtime::AdvanceClocks() {
    double real;
    if (options.virtualClock) {
        real = options.fixedStep;
    } else {
        double now = WallSeconds();
        real = std::clamp(now - lastWall, 0.0, 0.25);
        lastWall = now;
    }
    ++frameCount;
    unscaledDeltaTime = static_cast<float>(real);
    deltaTime = static_cast<float>(real * timeScale);
    realTime += real;
    gameTime += real * timeScale;
}

void Runtime::Frame() {
    current = this;
    inFrame = true;
    AdvanceClocks();
    Input::BeginFrame();
    if (services) services->OnFrame(*this);
    MainThreadQueue::Drain();
    RunStartPhase();
    for (size_t i = 0; i < systemOrder.size(); ++i) systemOrder[i]->BeforeUpdate();  // hooks may create systems
    RunUpdatePhase();
    RunRoutines();
    RunInvokes();
    tweens->Update(deltaTime);
    for (size_t i = 0; i < systemOrder.size(); ++i) systemOrder[i]->AfterUpdate();
    ProcessDestroyQueue();
    ProcessLoads();
    ProcessDestroyQueue();
    CloseHoles();
    for (size_t i = 0; i < systemOrder.size(); ++i) systemOrder[i]->EndOfFrame();
    inFrame = false;
}

void Runtime::Step(double seconds) {
    double end = realTime + seconds - 1e-9;
    while (realTime < end && !quitRequested) Frame();
}

void Runtime::RunFrames(int count) {
    for (int i = 0; i < count && !quitRequested; ++i) Frame();
}

void Runtime::RunStartPhase() {
    // Two buffers trade places, so that components waiting to be enabled cost no allocation.
    std::vector<Ref<Component>>& batch = startBatch;
    batch.clear();
    batch.swap(pendingStart);
    for (auto& ref : batch) {
        Component* c = ref.Get();
        if (!c || c->started || c->IsDestroyPending()) continue;
        // Switched off before its Start: enabling it or waking its object queues it again.
        if (!c->IsActiveAndEnabled()) continue;
        c->started = true;
        RefreshUpdate(*c);
        SafeCall(*c, "Start", [&] { c->Start(); });
    }
    batch.clear();
}

void Runtime::RunUpdatePhase() {
    // Components that join during the phase wait for the next frame; those leaving leave holes.
    // A component switched off, destroyed or deactivated by an earlier Update has had its call
    // cleared already, so it is skipped without being read.
    size_t count = updates.items.size();
    for (size_t i = 0; i < count; ++i) {
        // Read afresh each time: an Update may add components and move the list.
        detail::UpdateCall call = updates.items[i].call;
        assert(!updates.items[i].component || (call != nullptr) == DueUpdate(*updates.items[i].component));
        if (!call) continue;
        Component* c = updates.items[i].component;
        SafeCall(*c, "Update", [call, c] { call(*c); });
    }
}

bool Runtime::DueUpdate(const Component& c) {
    return c.started && c.enabled && !c.IsDestroyPending() && c.owner->activeInHierarchy;
}

void Runtime::RefreshUpdate(Component& c) {
    int at = c.listIndex[0];
    if (at < 0) return;
    UpdateSlot& slot = updates.items[static_cast<size_t>(at)];
    if (slot.component != &c) return;
    slot.call = DueUpdate(c) ? detail::UpdateCallOf(c.kind) : nullptr;
}

void Runtime::OnActiveInHierarchyFlipped(GameObject& o) {
    for (auto& c : o.components) RefreshUpdate(*c);
}

void Runtime::List(Component& c) {
    std::uint8_t moments = detail::MomentsOf(c.kind);
    if ((moments & kMomentUpdate) && c.listIndex[0] < 0) {
        c.listIndex[0] = static_cast<int>(updates.items.size());
        updates.items.push_back({&c, nullptr});
        RefreshUpdate(c);
    }
    for (int l = 1; l < kMomentListCount; ++l)
        if ((moments >> l) & 1 && c.listIndex[l] < 0) {
            auto& items = events[l - 1].items;
            c.listIndex[l] = static_cast<int>(items.size());
            items.push_back(&c);
        }
}

void Runtime::Unlist(Component& c) {
    if (int at = c.listIndex[0]; at >= 0 && static_cast<size_t>(at) < updates.items.size()) {
        UpdateSlot& slot = updates.items[static_cast<size_t>(at)];
        if (slot.component == &c) {
            slot = {nullptr, nullptr};
            ++updates.holes;
        }
    }
    c.listIndex[0] = -1;
    for (int l = 1; l < kMomentListCount; ++l) {
        int at = c.listIndex[l];
        auto& list = events[l - 1];
        if (at >= 0 && static_cast<size_t>(at) < list.items.size() && list.items[static_cast<size_t>(at)] == &c) {
            list.items[static_cast<size_t>(at)] = nullptr;
            ++list.holes;
        }
        c.listIndex[l] = -1;
    }
}

void Runtime::CloseHoles() {
    auto close = [](auto& list, int index, auto componentOf) {
        if (list.holes == 0 || list.holes * 8 < list.items.size()) return;
        // Only the components behind the first hole move, so only they are renumbered.
        auto& items = list.items;
        auto empty = [&](const auto& slot) { return componentOf(slot) == nullptr; };
        auto first = std::find_if(items.begin(), items.end(), empty);
        items.erase(std::remove_if(first, items.end(), empty), items.end());
        for (auto it = first; it != items.end(); ++it)
            componentOf(*it)->listIndex[index] = static_cast<int>(it - items.begin());
        list.holes = 0;
    };
    close(updates, 0, [](const UpdateSlot& s) { return s.component; });
    for (int l = 1; l < kMomentListCount; ++l) close(events[l - 1], l, [](Component* c) { return c; });
}

// ---- objects ----

GameObject* Runtime::AddRoot(std::unique_ptr<GameObject> object, Scene* scene) {
    if (!scene) scene = activeScene.get();
    GameObject* raw = object.get();
    raw->scene = scene;
    scene->roots.push_back(std::move(object));
    Attach(*raw);
    return raw;
}

void Runtime::Attach(GameObject& o) {
    // Registers the subtree, then wakes whatever is active.
    std::vector<GameObject*> fresh;
    o.VisitDown(true, [&](const GameObject& g) {
        auto& m = const_cast<GameObject&>(g);
        if (!m.live) {
            m.live = true;
            fresh.push_back(&m);
        }
        return true;
    });
    for (GameObject* g : fresh)
        for (auto& c : g->components) List(*c);
    if (o.ActiveInHierarchy()) Wake(o);
}

void Runtime::OnComponentAdded(Component& c) {
    GameObject& o = c.GetGameObject();
    if (!o.live) return;
    List(c);
    if (!o.ActiveInHierarchy()) return;
    if (!c.awoken) {
        c.awoken = true;
        SafeCall(c, "Awake", [&] { c.Awake(); });
    }
    if (IsAlive(&c) && c.enabled && !c.enabledCalled && o.ActiveInHierarchy()) {
        c.enabledCalled = true;
        SafeCall(c, "OnEnable", [&] { c.OnEnable(); });
    }
    if (!c.started) pendingStart.emplace_back(&c);
}

void Runtime::Wake(GameObject& o) {
    if (!o.live || o.IsDestroyPending()) return;
    for (size_t i = 0; i < o.components.size(); ++i) {
        Component* c = o.components[i].get();
        if (c->IsDestroyPending()) continue;
        if (!c->awoken) {
            c->awoken = true;
            SafeCall(*c, "Awake", [&] { c->Awake(); });
        }
        if (!o.ActiveInHierarchy()) return;  // Awake switched it off
        if (c->enabled && !c->enabledCalled) {
            c->enabledCalled = true;
            SafeCall(*c, "OnEnable", [&] { c->OnEnable(); });
        }
        if (!c->started) pendingStart.emplace_back(c);
    }
    for (size_t i = 0; i < o.childObjects.size(); ++i) {
        GameObject* child = o.childObjects[i].get();
        if (child->activeSelf) Wake(*child);
    }
}

void Runtime::Sleep(GameObject& o) {
    for (size_t i = 0; i < o.components.size(); ++i) {
        Component* c = o.components[i].get();
        if (c->enabledCalled) {
            c->enabledCalled = false;
            SafeCall(*c, "OnDisable", [&] { c->OnDisable(); });
        }
        StopRoutines(*c);
    }
    for (size_t i = 0; i < o.childObjects.size(); ++i) {
        GameObject* child = o.childObjects[i].get();
        if (child->activeSelf) Sleep(*child);
    }
}

void Runtime::OnActiveChanged(GameObject& o, bool wasActive) {
    if (!o.live) return;
    bool now = o.ActiveInHierarchy();
    if (wasActive && !now) Sleep(o);
    if (!wasActive && now) Wake(o);
}

void Runtime::OnEnabledChanged(Component& c) {
    RefreshUpdate(c);
    GameObject& o = c.GetGameObject();
    if (!o.live || !o.ActiveInHierarchy() || c.IsDestroyPending()) return;
    if (c.enabled && !c.enabledCalled) {
        if (!c.awoken) {
            c.awoken = true;
            SafeCall(c, "Awake", [&] { c.Awake(); });
        }
        c.enabledCalled = true;
        SafeCall(c, "OnEnable", [&] { c.OnEnable(); });
        if (!c.started) pendingStart.emplace_back(&c);
    } else if (!c.enabled && c.enabledCalled) {
        c.enabledCalled = false;
        SafeCall(c, "OnDisable", [&] { c.OnDisable(); });
    }
}

void Runtime::Destroy(Object* target, float delaySeconds) {
    if (!target || !IsAlive(target)) return;
    if (delaySeconds > 0) {
        delayedDestroys.push_back({target->Token(), gameTime + delaySeconds});
        return;
    }
    if (dynamic_cast<Transform*>(target)) {
        Log::Error("Destroying a transform is not allowed; destroy its object instead.");
        return;
    }
    if (target->destroyPending) return;
    target->destroyPending = true;
    if (auto* c = dynamic_cast<Component*>(target)) RefreshUpdate(*c);
    destroyQueue.push_back(target);
}

void Runtime::DontDestroyOnLoad(GameObject& o) {
    GameObject* root = &o.GetTransform().Root()->GetGameObject();
    if (root->scene == persistentScene.get()) return;
    Scene* from = root->scene;
    if (!from) return;
    auto it = std::find_if(from->roots.begin(), from->roots.end(), [&](auto& p) { return p.get() == root; });
    if (it == from->roots.end()) return;
    persistentScene->roots.push_back(std::move(*it));
    from->roots.erase(it);
    root->scene = persistentScene.get();
}

GameObject* Runtime::Find(std::string_view name) {
    for (Scene* s : LoadedScenes())
        for (auto& root : s->roots) {
            GameObject* found = nullptr;
            root->VisitDown(false, [&](const GameObject& g) {
                if (g.Name() == name && !g.IsDestroyPending()) found = const_cast<GameObject*>(&g);
                return found == nullptr;
            });
            if (found) return found;
        }
    return nullptr;
}

void Runtime::ProcessDestroyQueue() {
    for (size_t i = 0; i < delayedDestroys.size();) {
        if (!delayedDestroys[i].token->target) {
            delayedDestroys.erase(delayedDestroys.begin() + static_cast<long>(i));
        } else if (gameTime + 1e-9 >= delayedDestroys[i].due) {
            Object* t = delayedDestroys[i].token->target;
            delayedDestroys.erase(delayedDestroys.begin() + static_cast<long>(i));
            Destroy(t, 0);
        } else {
            ++i;
        }
    }
    while (!destroyQueue.empty()) {
        std::vector<Object*> batch;
        batch.swap(destroyQueue);
        // Tokens tell whether an entry was already taken down with an earlier one.
        std::vector<std::shared_ptr<LifeToken>> tokens;
        for (Object* o : batch) tokens.push_back(o->Token());
        for (auto& t : tokens) {
            Object* o = t->target;
            if (!o) continue;
            if (auto* g = dynamic_cast<GameObject*>(o))
                DestroyNow(*g);
            else if (auto* c = dynamic_cast<Component*>(o))
                DestroyComponentNow(*c);
        }
    }
}

void Runtime::Teardown(GameObject& o) {
    // OnDisable for the active part, then OnDestroy for everything that woke, then release.
    if (o.live && o.ActiveInHierarchy()) Sleep(o);
    o.VisitDown(true, [&](const GameObject& g) {
        for (auto& c : g.components)
            if (c->awoken && c->Token()->target) {
                c->awoken = false;
                SafeCall(*c, "OnDestroy", [&] { c->OnDestroy(); });
            }
        return true;
    });
    Release(o);
}

void Runtime::Release(GameObject& o) {
    o.VisitDown(true, [&](const GameObject& g) {
        auto& m = const_cast<GameObject&>(g);
        for (auto& c : m.components) {
            Unlist(*c);
            c->MarkDead();
        }
        m.MarkDead();
        m.live = false;
        return true;
    });
}

std::unique_ptr<GameObject> Runtime::Detach(GameObject& o) {
    Transform& t = o.GetTransform();
    if (Transform* p = t.Parent()) {
        GameObject& parent = p->GetGameObject();
        p->DetachChild(&t);
        t.parent = nullptr;
        auto it = std::find_if(parent.childObjects.begin(), parent.childObjects.end(),
                               [&](auto& c) { return c.get() == &o; });
        std::unique_ptr<GameObject> owned = std::move(*it);
        parent.childObjects.erase(it);
        return owned;
    }
    Scene* s = o.scene;
    if (!s) return nullptr;
    auto it = std::find_if(s->roots.begin(), s->roots.end(), [&](auto& c) { return c.get() == &o; });
    if (it == s->roots.end()) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(*it);
    s->roots.erase(it);
    o.scene = nullptr;
    return owned;
}

void Runtime::DestroyNow(GameObject& o) {
    Teardown(o);
    std::unique_ptr<GameObject> owned = Detach(o);
    // owned goes out of scope here, freeing the subtree
}

void Runtime::DestroyComponentNow(Component& c) {
    if (c.enabledCalled) {
        c.enabledCalled = false;
        SafeCall(c, "OnDisable", [&] { c.OnDisable(); });
    }
    StopRoutines(c);
    if (c.awoken) {
        c.awoken = false;
        SafeCall(c, "OnDestroy", [&] { c.OnDestroy(); });
    }
    Unlist(c);
    c.MarkDead();
    GameObject& o = c.GetGameObject();
    std::erase_if(o.components, [&](auto& p) { return p.get() == &c; });
}

// ---- scenes ----

std::vector<Scene*> Runtime::LoadedScenes() { return {activeScene.get(), persistentScene.get()}; }

int Runtime::BuildIndexOf(const std::string& name) const {
    for (size_t i = 0; i < build.size(); ++i)
        if (build[i].name == name) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<AsyncOperation> Runtime::LoadSceneAsync(const std::string& name) {
    int index = BuildIndexOf(name);
    if (index < 0) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it is not in the build list.");
        auto op = std::make_shared<AsyncOperation>();
        op->isDone = true;
        return op;
    }
    return LoadSceneAsync(index);
}

std::shared_ptr<AsyncOperation> Runtime::LoadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    if (buildIndex < 0 || buildIndex >= SceneCountInBuild()) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded because it is not in the build list.");
        op->isDone = true;
        return op;
    }
    auto& entry = build[static_cast<size_t>(buildIndex)];
    PendingLoad load;
    load.name = entry.name;
    load.path = entry.path;
    load.buildIndex = buildIndex;
    load.op = op;
    loads.push_back(std::move(load));
    return op;
}

void Runtime::ProcessLoads() {
    while (!loads.empty()) {
        PendingLoad& load = loads.front();
        if (!load.built && !load.failed) {
            std::string error;
            load.built = SceneLoader::BuildScene(load.path, error);
            if (!load.built) {
                load.failed = true;
                Log::Error("Scene '" + load.name + "' couldn't be loaded: " + error);
                if (onSceneRefused) onSceneRefused(load.name, error);
            } else {
                load.built->name = load.name;
                load.built->buildIndex = load.buildIndex;
                load.built->path = load.path;
                load.built->handle = nextSceneHandle++;
                load.op->progress = 0.9f;
            }
        }
        if (load.failed) {
            load.op->isDone = true;
            loads.erase(loads.begin());
            continue;
        }
        if (!load.op->allowSceneActivation) return;
        PendingLoad taken = std::move(load);
        loads.erase(loads.begin());
        ActivateLoadedScene(taken);
        return;  // one activation per frame
    }
}

void Runtime::ActivateLoadedScene(PendingLoad& load) {
    std::unique_ptr<Scene> old = std::move(activeScene);
    for (auto& root : old->roots) Teardown(*root);
    old.reset();
    activeScene = std::move(load.built);
    for (auto& root : activeScene->roots) root->scene = activeScene.get();
    std::vector<GameObject*> roots;
    for (auto& root : activeScene->roots) roots.push_back(root.get());
    for (GameObject* root : roots)
        if (IsAlive(root)) Attach(*root);
    load.op->progress = 1.0f;
    load.op->isDone = true;
    if (onSceneActivated) onSceneActivated(*activeScene);
}

// ---- application moments ----

void Runtime::SendFocus(bool focused) {
    auto& items = events[0].items;
    size_t count = items.size();
    for (size_t i = 0; i < count; ++i)
        if (Component* c = items[i]; c && c->IsActiveAndEnabled())
            SafeCall(*c, "OnApplicationFocus", [&] { c->OnApplicationFocus(focused); });
}

void Runtime::SendLowMemory() {
    auto& items = events[1].items;
    size_t count = items.size();
    for (size_t i = 0; i < count; ++i)
        if (Component* c = items[i]; c && c->IsActiveAndEnabled())
            SafeCall(*c, "OnLowMemory", [&] { c->OnLowMemory(); });
}

void Runtime::Quit(int code) {
    quitRequested = true;
    exitCode = code;
}

// ---- timed routines ----

RoutineHandle Runtime::StartRoutine(Component& owner, Routine routine) {
    if (!routine.Valid()) return {};
    if (!owner.GetGameObject().ActiveInHierarchy() || owner.IsDestroyPending() || !IsAlive(&owner)) {
        Log::Error("Coroutine couldn't be started because the game object '" + owner.Name() + "' is inactive!");
        return {};
    }
    RoutineEntry entry{nextRoutineId++, Ref<Component>(&owner), routine.Release()};
    std::uint64_t id = entry.id;
    routines.push_back(entry);
    if (!StepRoutine(entry.root, entry)) {
        auto it = std::find_if(routines.begin(), routines.end(), [&](auto& r) { return r.id == id; });
        if (it != routines.end()) {
            if (it->root) DestroyRoutineChainLater(*it);
            if (resumeDepth == 0) routines.erase(it);
        }
    }
    FlushGraveyard();
    return RoutineHandle{id};
}

void Runtime::ArmWait(Routine::WaitState& w) {
    w.armedFrame = frameCount;
    if (w.kind == Routine::WaitState::Kind::GameTime) w.deadline = gameTime + w.seconds;
    if (w.kind == Routine::WaitState::Kind::RealTime) w.deadline = realTime + w.seconds;
}

bool Runtime::WaitSatisfied(Routine::WaitState& w) {
    using K = Routine::WaitState::Kind;
    if (w.kind == K::None) return true;
    if (frameCount <= w.armedFrame) return false;
    switch (w.kind) {
        case K::NextFrame: return true;
        case K::GameTime: return gameTime + 1e-6 >= w.deadline;
        case K::RealTime: return realTime + 1e-6 >= w.deadline;
        case K::Until: return !w.until || w.until();
        default: return false;
    }
}

// Resumes h (the innermost running routine of the entry) and follows children and parents until
// the chain waits again. Returns false when the whole chain has ended or failed.
bool Runtime::StepRoutine(Routine::Handle h, const RoutineEntry& entry) {
    std::uint64_t id = entry.id;
    Ref<Component> owner = entry.owner;
    Routine::Handle root = entry.root;
    while (true) {
        h.promise().wait = Routine::WaitState{};
        ++resumeDepth;
        h.resume();
        --resumeDepth;
        auto& p = h.promise();
        if (p.error) {
            RoutineEntry info{id, owner, root};
            LogRoutineError(info, p.error);
            return false;
        }
        // Stopped from inside its own step.
        auto it = std::find_if(routines.begin(), routines.end(), [&](auto& r) { return r.id == id; });
        if (it == routines.end() || !it->root) return false;
        if (h.done()) {
            if (h == root) return false;
            Routine::Handle parent = p.parent;
            h.destroy();
            parent.promise().wait = Routine::WaitState{};
            h = parent;
            continue;
        }
        if (p.wait.kind == Routine::WaitState::Kind::Child) {
            Routine::Handle child = p.wait.child;
            if (!child) {
                p.wait = Routine::WaitState{};
                continue;
            }
            child.promise().parent = h;
            h = child;
            continue;
        }
        ArmWait(p.wait);
        return true;
    }
}

void Runtime::RunRoutines() {
    size_t count = routines.size();
    for (size_t i = 0; i < count && i < routines.size(); ++i) {
        if (!routines[i].root) continue;
        Component* owner = routines[i].owner.Get();
        if (!owner || !owner->GetGameObject().ActiveInHierarchy()) {
            DestroyRoutineChain(routines[i].root);
            routines[i].root = {};
            continue;
        }
        Routine::Handle h = routines[i].root;
        while (h.promise().wait.kind == Routine::WaitState::Kind::Child && h.promise().wait.child)
            h = h.promise().wait.child;
        bool ok;
        try {
            if (!WaitSatisfied(h.promise().wait)) continue;
        } catch (...) {
            LogRoutineError(routines[i], std::current_exception());
            DestroyRoutineChain(routines[i].root);
            routines[i].root = {};
            continue;
        }
        RoutineEntry entry = routines[i];
        ok = StepRoutine(h, entry);
        if (!ok) {
            auto it = std::find_if(routines.begin(), routines.end(), [&](auto& r) { return r.id == entry.id; });
            if (it != routines.end() && it->root) {
                DestroyRoutineChain(it->root);
                it->root = {};
            }
        }
    }
    std::erase_if(routines, [](auto& r) { return !r.root; });
    FlushGraveyard();
}

void Runtime::DestroyRoutineChain(Routine::Handle h) {
    // Children first: the innermost frame is destroyed before the one awaiting it.
    std::vector<Routine::Handle> chain;
    while (h) {
        chain.push_back(h);
        auto& w = h.promise().wait;
        h = (w.kind == Routine::WaitState::Kind::Child && !h.done()) ? w.child : Routine::Handle{};
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) it->destroy();
}

void Runtime::LogRoutineError(const RoutineEntry& e, std::exception_ptr err) {
    Component* c = e.owner.Get();
    std::string who = c ? c->TypeName() + " on '" + c->Name() + "'" : std::string("a destroyed component");
    Log::Error("Exception in a routine of " + who + ": " + Describe(err));
}

void Runtime::DestroyRoutineChainLater(RoutineEntry& entry) {
    graveyard.push_back(entry.root);
    entry.root = {};
    FlushGraveyard();
}

void Runtime::FlushGraveyard() {
    if (resumeDepth > 0) return;
    std::vector<Routine::Handle> dead;
    dead.swap(graveyard);
    for (auto h : dead) DestroyRoutineChain(h);
}

void Runtime::StopRoutine(std::uint64_t id) {
    for (auto& r : routines)
        if (r.id == id && r.root) DestroyRoutineChainLater(r);
}

void Runtime::StopRoutines(const Component& owner) {
    for (auto& r : routines)
        if (r.root && r.owner.Get() == &owner) DestroyRoutineChainLater(r);
}

// ---- delayed calls ----

void Runtime::ScheduleInvoke(Component& owner, const std::string& op, float seconds) {
    const TypeInfo* type = owner.Type();
    if (!type || !type->FindOperation(op)) {
        Log::Error("Trying to Invoke method: " + owner.TypeName() + "." + op + " couldn't be called.");
        return;
    }
    invokes.push_back({Ref<Component>(&owner), op, gameTime + std::max(0.0f, seconds), nextInvokeSeq++});
}

void Runtime::CancelInvokes(const Component& owner, const std::string* op) {
    std::erase_if(invokes, [&](const InvokeEntry& e) {
        return e.owner.Get() == &owner && (!op || e.op == *op);
    });
}

bool Runtime::IsInvoking(const Component& owner, const std::string& op) const {
    return std::any_of(invokes.begin(), invokes.end(),
                       [&](const InvokeEntry& e) { return e.owner.Get() == &owner && e.op == op; });
}

void Runtime::RunInvokes() {
    std::erase_if(invokes, [](const InvokeEntry& e) { return !e.owner; });
    std::vector<InvokeEntry> due;
    for (auto& e : invokes)
        if (gameTime + 1e-6 >= e.due) due.push_back(e);
    if (due.empty()) return;
    std::sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    for (auto& e : due) {
        // Cancelled by an earlier call of this batch?
        auto it = std::find_if(invokes.begin(), invokes.end(), [&](auto& x) { return x.seq == e.seq; });
        if (it == invokes.end()) continue;
        invokes.erase(it);
        Component* c = e.owner.Get();
        if (!c) continue;
        const Operation* op = c->Type() ? c->Type()->FindOperation(e.op) : nullptr;
        if (!op) continue;
        SafeCall(*c, e.op.c_str(), [&] { op->Call(*c, OperationArg{}); });
    }
}

}  // namespace engine
