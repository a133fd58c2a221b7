/*
 * Drives an engine instance frame by frame and owns what lives in it: two scenes, tweens, systems
 * and outside services. Frame sets the order of control: clocks and input, the start phase,
 * updates, routines and delayed calls, then deferred destruction, scene loads and list compaction.
 * Components reach the phases through index-linked lists and the pendingStart queue, filled when
 * objects attach or wake. Flags on each component (awoken, enabledCalled, started) pair its
 * callbacks and are set before the callback runs, because a callback may re-enter this code.
 * Destroy only queues; memory goes late in the frame.
 */
#include "engine/core/Runtime.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Reflection.h"
#include "engine/core/RuntimeGuard.h"
#include "engine/core/Tween.h"

namespace engine {
namespace {
Runtime* current = nullptr;
std::unique_ptr<RuntimeServices> (*defaultServices)() = nullptr;

// Only differences between two readings mean anything, since the steady clock's epoch is
// arbitrary. It does not jump when the system time is changed.
double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

namespace detail {
// Rethrowing is the way to get at the type behind an exception_ptr. The pointer must not be null,
// as std::rethrow_exception requires.
std::string Describe(std::exception_ptr err) {
    try {
        std::rethrow_exception(err);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

void LogMomentError(const Component& c, const char* moment, std::exception_ptr err) {
    Log::Error("Exception in " + c.TypeName() + "." + moment + " on '" + c.Name() + "': " + Describe(err));
}
}  // namespace detail

// Runtimes nest: the one that was current is remembered here and becomes current again in the
// destructor, so they have to be destroyed in reverse order of creation. The active scene takes
// handle 1 and the persistent one handle 2.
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
    // Teardown runs component callbacks, and the static helpers they use must reach this runtime
    // even if another one is current.
    current = this;
    // Teardown runs the callbacks and marks objects dead but leaves ownership with the scenes. The
    // memory is freed by the resets further down, after the routine chains are gone.
    for (auto* scene : {activeScene.get(), persistentScene.get()})
        for (auto& root : scene->roots) Teardown(*root);
    for (auto& r : routines)
        if (r.root) DestroyRoutineChain(r.root);
    routines.clear();
    activeScene.reset();
    persistentScene.reset();
    // Scenes that were built but not activated are freed here, while the systems and services
    // still exist.
    for (auto& l : loads) l.built.reset();
    tweens.reset();
    systemsBySlot.clear();
    systems.clear();
    services.reset();  // after the scenes: components may still call a service while torn down
    current = previous;
}

// Slot numbers are shared by the whole process, not counted per runtime. A runtime that uses only
// the type with slot 5 gets a table of six entries, the first five null.
size_t Runtime::NextSystemSlot() {
    static std::atomic<size_t> next{0};
    return next.fetch_add(1);
}

Runtime& Runtime::Current() {
    assert(current && "no engine runtime exists");
    return *current;
}

bool Runtime::HasCurrent() { return current != nullptr; }

// The default set is made only on the first ask, so a run that installs its own set beforehand
// does not construct the default one.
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
    // Attach comes after the member is assigned, so a call to Services() from inside it finds this
    // set and does not start making another.
    if (services) services->Attach(*this);
}

void Runtime::SetDefaultServicesFactory(std::unique_ptr<RuntimeServices> (*factory)()) { defaultServices = factory; }

void Runtime::AdvanceClocks() {
    double real;
    if (options.virtualClock) {
        real = options.fixedStep;
    } else {
        double now = WallSeconds();
        // A long stall is cut to a quarter second. After a 3 s pause the frame advances 0.25 s and
        // the other 2.75 s are dropped, because lastWall still moves to now.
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
    // The member is tested directly, not through Services(), so that running a frame does not
    // create the default set.
    if (services) services->OnFrame(*this);
    MainThreadQueue::Drain();
    // Runs ahead of the update phase, so a component started here gets its first Update in the
    // same frame, after its Start.
    RunStartPhase();
    // The size is read again on each pass, so a system created by a hook is appended and gets its
    // own BeforeUpdate in this same loop.
    for (size_t i = 0; i < systemOrder.size(); ++i) systemOrder[i]->BeforeUpdate();  // hooks may create systems
    RunUpdatePhase();
    RunRoutines();
    RunInvokes();
    tweens->Update(deltaTime);
    for (size_t i = 0; i < systemOrder.size(); ++i) systemOrder[i]->AfterUpdate();
    ProcessDestroyQueue();
    ProcessLoads();
    // Destroys queued while loads were processed are carried out in this frame, not left for the
    // next one.
    ProcessDestroyQueue();
    // Compaction changes list indices, so it must stay outside the phases that walk those lists.
    CloseHoles();
    for (size_t i = 0; i < systemOrder.size(); ++i) systemOrder[i]->EndOfFrame();
    inFrame = false;
}

void Runtime::Step(double seconds) {
    // The small tolerance absorbs rounding in the summed clock. With a step of 1/60, Step(1.0)
    // should take 60 frames; a sum that lands a hair under 1.0 would otherwise cost a 61st.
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
    // Components queued by a Start go into the now empty pendingStart and wait for the next frame,
    // so the batch cannot grow while it is walked.
    batch.swap(pendingStart);
    for (auto& ref : batch) {
        Component* c = ref.Get();
        // A component can be queued twice, for example when it is switched off and on before its
        // Start. The first entry sets started and the second is skipped here.
        if (!c || c->started || c->IsDestroyPending()) continue;
        // Switched off before its Start: enabling it or waking its object queues it again.
        if (!c->IsActiveAndEnabled()) continue;
        // Must be set before RefreshUpdate, which reads it to decide whether the slot gets a call.
        // If Start then disables the component, OnEnabledChanged clears the slot again.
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
        // Checks the rule the phase rests on: a slot holds a call exactly when its component is
        // due one. Holes are exempt, having no component to ask.
        assert(!updates.items[i].component || (call != nullptr) == DueUpdate(*updates.items[i].component));
        if (!call) continue;
        Component* c = updates.items[i].component;
        SafeCall(*c, "Update", [call, c] { call(*c); });
    }
}

bool Runtime::DueUpdate(const Component& c) {
    return c.started && c.enabled && !c.IsDestroyPending() && c.owner->activeInHierarchy;
}

// Does nothing for a component without an update slot (index -1). The identity check keeps an
// index that does not match from overwriting another component's call.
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

// Bit l of the moments mask belongs to listIndex[l], and for l of 1 or more to events[l - 1]. An
// index of 0 or more means already listed, so a second call adds nothing.
void Runtime::List(Component& c) {
    std::uint8_t moments = detail::MomentsOf(c.kind);
    if ((moments & kMomentUpdate) && c.listIndex[0] < 0) {
        c.listIndex[0] = static_cast<int>(updates.items.size());
        // The slot starts with no call; RefreshUpdate fills it if the component is already due. It
        // finds the slot through listIndex, which therefore has to be set first.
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

// Entries are nulled, not erased, so a phase in the middle of its walk keeps valid indices.
// Resetting the index to -1 makes a repeated call harmless to the hole count.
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
        // With 80 slots, 9 holes give 72 and the list is left alone; 10 holes give 80 and it is
        // closed.
        if (list.holes == 0 || list.holes * 8 < list.items.size()) return;
        // Only the components behind the first hole move, so only they are renumbered.
        auto& items = list.items;
        auto empty = [&](const auto& slot) { return componentOf(slot) == nullptr; };
        auto first = std::find_if(items.begin(), items.end(), empty);
        // Order is kept. For A, hole, B, C the first hole is at 1, so B moves to 1 and C to 2,
        // while A keeps index 0.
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
    // The scene pointer and the entry in roots are both in place before Attach, so an Awake
    // already finds the object in its scene.
    raw->scene = scene;
    scene->roots.push_back(std::move(object));
    Attach(*raw);
    return raw;
}

void Runtime::Attach(GameObject& o, bool placed) {
    // Registers the subtree in one walk, then wakes whatever is active: every component is listed
    // before the first Awake, so one that an Awake adds is listed after the whole tree.
    o.VisitDown(true, [&](const GameObject& g) {
        auto& m = const_cast<GameObject&>(g);
        if (placed) m.transform->MarkMoved();
        // An object that is already live, such as one moved to a new parent, is not listed again.
        // Its transform is still marked when placed is set.
        if (!m.live) {
            m.live = true;
            for (auto& c : m.components)
                if (detail::MomentsOf(c->kind) & kMomentsListed) List(*c);
        }
        return true;
    });
    // Safe to reach for a tree that is partly awake: Wake skips each callback whose flag is
    // already set.
    if (o.ActiveInHierarchy()) Wake(o);
}

void Runtime::QueueStart(Component& c) {
    // A type that declares neither Start nor Update has nothing to run in the start phase, and
    // `started` is read only for the update slot it has no use for: it is not queued (a copied
    // interface tree of thousands of entries queues none of them).
    if (!c.started && (detail::MomentsOf(c.kind) & (kMomentStart | kMomentUpdate))) pendingStart.emplace_back(&c);
}

void Runtime::OnComponentAdded(Component& c) {
    GameObject& o = c.GetGameObject();
    // Components of an object that is not live yet are listed and woken later, by Attach. On a
    // live but inactive object the component is listed now and woken by Wake.
    if (!o.live) return;
    List(c);
    if (!o.ActiveInHierarchy()) return;
    if (!c.awoken) {
        c.awoken = true;
        SafeCall(c, "Awake", [&] { c.Awake(); });
    }
    // Awake may have destroyed or disabled the component or switched its object off, so everything
    // is checked again. If Awake toggled enabled, OnEnabledChanged may already have called
    // OnEnable, which enabledCalled shows.
    if (IsAlive(&c) && c.enabled && !c.enabledCalled && o.ActiveInHierarchy()) {
        c.enabledCalled = true;
        SafeCall(c, "OnEnable", [&] { c.OnEnable(); });
    }
    QueueStart(c);
}

// An object's own components wake before its children. The loops go by index because callbacks may
// add components or children and move the vectors.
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
        QueueStart(*c);
    }
    for (size_t i = 0; i < o.childObjects.size(); ++i) {
        // This object is active in the hierarchy, so the child's own switch alone decides whether
        // the child is too.
        GameObject* child = o.childObjects[i].get();
        if (child->activeSelf) Wake(*child);
    }
}

// Counterpart of Wake, called when the tree has already been switched off, so it goes by
// enabledCalled and activeSelf. The awoken and started flags stay set: waking again brings
// OnEnable but no second Awake or Start.
void Runtime::Sleep(GameObject& o) {
    for (size_t i = 0; i < o.components.size(); ++i) {
        Component* c = o.components[i].get();
        if (c->enabledCalled) {
            c->enabledCalled = false;
            SafeCall(*c, "OnDisable", [&] { c->OnDisable(); });
        }
        // Applies to disabled components as well. Disabling a component through OnEnabledChanged,
        // by contrast, leaves its routines running.
        StopRoutines(*c);
    }
    for (size_t i = 0; i < o.childObjects.size(); ++i) {
        GameObject* child = o.childObjects[i].get();
        if (child->activeSelf) Sleep(*child);
    }
}

// Takes the state from before the change and acts only on a real flip. Switching an object under
// an inactive parent changes nothing here.
void Runtime::OnActiveChanged(GameObject& o, bool wasActive) {
    if (!o.live) return;
    bool now = o.ActiveInHierarchy();
    if (wasActive && !now) Sleep(o);
    if (!wasActive && now) Wake(o);
}

void Runtime::OnEnabledChanged(Component& c) {
    // Comes before the early return, so the update slot follows the enabled flag even when no
    // callback is due.
    RefreshUpdate(c);
    GameObject& o = c.GetGameObject();
    if (!o.live || !o.ActiveInHierarchy() || c.IsDestroyPending()) return;
    if (c.enabled && !c.enabledCalled) {
        // Happens when an earlier component's Awake enables a sibling that Wake has not reached
        // yet. Wake then finds awoken set and does not repeat the call.
        if (!c.awoken) {
            c.awoken = true;
            SafeCall(c, "Awake", [&] { c.Awake(); });
        }
        c.enabledCalled = true;
        SafeCall(c, "OnEnable", [&] { c.OnEnable(); });
        QueueStart(c);
    } else if (!c.enabled && c.enabledCalled) {
        c.enabledCalled = false;
        SafeCall(c, "OnDisable", [&] { c.OnDisable(); });
    }
}

void Runtime::Destroy(Object* target, float delaySeconds) {
    if (!target || !IsAlive(target)) return;
    if (delaySeconds > 0) {
        // Due in game time and held by handle, so the target may be destroyed earlier by other
        // means without leaving a dangling pointer.
        delayedDestroys.push_back({Ref<Object>(target), gameTime + delaySeconds});
        return;
    }
    if (dynamic_cast<Transform*>(target)) {
        Log::Error("Destroying a transform is not allowed; destroy its object instead.");
        return;
    }
    // Repeated requests queue the object once.
    if (target->destroyPending) return;
    // Set before RefreshUpdate, which reads it: a component loses its Update at once, though it
    // stays in memory until the queue is processed.
    target->destroyPending = true;
    if (auto* c = dynamic_cast<Component*>(target)) RefreshUpdate(*c);
    destroyQueue.push_back(target);
}

// Moves the whole tree that holds the object, since scenes own roots only. Just ownership changes
// hands; no component is put to sleep or woken. A root that no scene holds is left as it is.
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

// Searches scene by scene and root by root, so the cost grows with the number of objects. Objects
// already waiting for destruction are passed over.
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
    // Due entries go through Destroy into destroyQueue and are handled by the loop below in the
    // same call. Erasing slides the next entry into place i, so i advances only past entries that
    // stay.
    for (size_t i = 0; i < delayedDestroys.size();) {
        if (!delayedDestroys[i].target) {
            delayedDestroys.erase(delayedDestroys.begin() + static_cast<long>(i));
        } else if (gameTime + 1e-9 >= delayedDestroys[i].due) {
            Object* t = delayedDestroys[i].target.Get();
            delayedDestroys.erase(delayedDestroys.begin() + static_cast<long>(i));
            Destroy(t, 0);
        } else {
            ++i;
        }
    }
    // An OnDestroy may queue further objects; these form a new batch, and rounds go on until none
    // are left.
    while (!destroyQueue.empty()) {
        std::vector<Object*> batch;
        batch.swap(destroyQueue);
        // Handles tell whether an entry was already taken down with an earlier one.
        std::vector<Ref<Object>> entries(batch.begin(), batch.end());
        for (auto& entry : entries) {
            Object* o = entry.Get();
            if (!o) continue;
            if (auto* g = dynamic_cast<GameObject*>(o))
                DestroyNow(*g);
            else if (auto* c = dynamic_cast<Component*>(o))
                DestroyComponentNow(*c);
        }
    }
}

// Shared by the destructor and DestroyNow. It frees nothing itself, so the caller still has to
// drop the owning pointer.
void Runtime::Teardown(GameObject& o) {
    // OnDisable for the active part, then OnDestroy for everything that woke, then release.
    if (o.live && o.ActiveInHierarchy()) Sleep(o);
    o.VisitDown(true, [&](const GameObject& g) {
        for (auto& c : g.components)
            if (c->awoken && c->Alive()) {
                // Cleared before the call, so each Awake is matched by at most one OnDestroy; a
                // component that never woke gets none.
                c->awoken = false;
                SafeCall(*c, "OnDestroy", [&] { c->OnDestroy(); });
            }
        return true;
    });
    // Comes after the whole walk, so that no component of the tree is marked dead while others are
    // still running OnDestroy.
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

// Hands ownership to the caller: from the parent's childObjects for a child, from the scene's
// roots for a root. Returns null for a root that no scene holds.
std::unique_ptr<GameObject> Runtime::Detach(GameObject& o) {
    Transform& t = o.GetTransform();
    if (Transform* p = t.Parent()) {
        GameObject& parent = p->GetGameObject();
        // The transform links are cut on both sides first, so the parent keeps no pointer to a
        // child that is about to be freed.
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
    // Runs before Detach so that callbacks still see the object in its place in the hierarchy.
    Teardown(o);
    std::unique_ptr<GameObject> owned = Detach(o);
    // owned goes out of scope here, freeing the subtree
}

void Runtime::DestroyComponentNow(Component& c) {
    if (c.enabledCalled) {
        c.enabledCalled = false;
        SafeCall(c, "OnDisable", [&] { c.OnDisable(); });
    }
    // Stopped before OnDestroy and before the memory goes, since a routine must not resume on a
    // component that no longer exists.
    StopRoutines(c);
    if (c.awoken) {
        c.awoken = false;
        SafeCall(c, "OnDestroy", [&] { c.OnDestroy(); });
    }
    Unlist(c);
    c.MarkDead();
    GameObject& o = c.GetGameObject();
    // This frees the component, so c must not be touched afterwards. The owner was fetched
    // beforehand for that reason.
    std::erase_if(o.components, [&](auto& p) { return p.get() == &c; });
}

// ---- application moments ----

void Runtime::SendFocus(bool focused) {
    auto& items = events[0].items;
    // The count is fixed up front, so components that join during the calls are not told. Those
    // that leave become null entries and are skipped.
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
    // Only sets flags: a frame under way runs to its end, and Step and RunFrames stop before
    // starting another.
    quitRequested = true;
    exitCode = code;
}

}  // namespace engine
