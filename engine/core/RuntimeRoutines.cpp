// The runtime's timed routines and delayed calls (Invoke).
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Runtime.h"
#include "engine/core/RuntimeGuard.h"

namespace engine {

// Runs the first step at once, before the handle is returned. A routine that ends in that step
// still yields a handle, but its id matches no live entry, so stopping it does nothing.
RoutineHandle Runtime::StartRoutine(Component& owner, Routine routine) {
    if (!routine.Valid()) return {};
    if (!owner.GetGameObject().ActiveInHierarchy() || owner.IsDestroyPending() || !IsAlive(&owner)) {
        Log::Error("Coroutine couldn't be started because the game object '" + owner.Name() + "' is inactive!");
        return {};
    }
    RoutineEntry entry{nextRoutineId++, Ref<Component>(&owner), routine.Release()};
    std::uint64_t id = entry.id;
    // Listed before the first step so that StopRoutine and StopRoutines can find it while its own
    // body runs; StepRoutine also takes a missing entry as a stop.
    routines.push_back(entry);
    if (!StepRoutine(entry.root, entry)) {
        auto it = std::find_if(routines.begin(), routines.end(), [&](auto& r) { return r.id == id; });
        if (it != routines.end()) {
            if (it->root) DestroyRoutineChainLater(*it);
            // With resumeDepth above 0 this call comes from inside another routine, and
            // RunRoutines may be walking the list by index. The entry then stays with an empty
            // root until RunRoutines sweeps it out.
            if (resumeDepth == 0) routines.erase(it);
        }
    }
    FlushGraveyard();
    return RoutineHandle{id};
}

// Fixes the deadline when the wait begins: at gameTime 10, a GameTime wait of 1.5 seconds is due
// at 11.5. The other kinds go by the frame number or the predicate.
void Runtime::ArmWait(Routine::WaitState& w) {
    w.armedFrame = frameCount;
    if (w.kind == Routine::WaitState::Kind::GameTime) w.deadline = gameTime + w.seconds;
    if (w.kind == Routine::WaitState::Kind::RealTime) w.deadline = realTime + w.seconds;
}

bool Runtime::WaitSatisfied(Routine::WaitState& w) {
    using K = Routine::WaitState::Kind;
    if (w.kind == K::None) return true;
    // A wait ends in a later frame than the one that armed it, so a wait of 0 seconds still gives
    // up one frame.
    if (frameCount <= w.armedFrame) return false;
    switch (w.kind) {
        case K::NextFrame: return true;
        case K::GameTime: return gameTime + 1e-6 >= w.deadline;
        case K::RealTime: return realTime + 1e-6 >= w.deadline;
        // An empty predicate counts as fulfilled; otherwise the chain would wait forever.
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
        // Cleared before resuming, so that what stands here afterwards was set by this step and
        // not by the last one.
        h.promise().wait = Routine::WaitState{};
        // While the depth is above 0, FlushGraveyard destroys nothing. That keeps this frame alive
        // when the routine stops itself, so the promise can still be read after resume returns.
        ++resumeDepth;
        h.resume();
        --resumeDepth;
        auto& p = h.promise();
        if (p.error) {
            RoutineEntry info{id, owner, root};
            LogRoutineError(info, p.error);
            // An exception in a child is not passed on to the parent awaiting it: the caller
            // destroys the chain from the root.
            return false;
        }
        // Stopped from inside its own step.
        auto it = std::find_if(routines.begin(), routines.end(), [&](auto& r) { return r.id == id; });
        if (it == routines.end() || !it->root) return false;
        if (h.done()) {
            // The root frame is left for the caller to destroy; a finished child is destroyed
            // here.
            if (h == root) return false;
            // Read before destroy, because p lives inside the frame that goes away.
            Routine::Handle parent = p.parent;
            h.destroy();
            // Drops the link to the destroyed child, which RunRoutines and DestroyRoutineChain
            // would otherwise follow. The parent then resumes in the same frame.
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
    // Routines started during this pass land behind count and are first looked at in the next one.
    // Access is by index because a push_back may move the entries.
    size_t count = routines.size();
    for (size_t i = 0; i < count && i < routines.size(); ++i) {
        if (!routines[i].root) continue;
        Component* owner = routines[i].owner.Get();
        // An inactive object ends its routines rather than pausing them; activating it again does
        // not bring them back.
        if (!owner || !owner->GetGameObject().ActiveInHierarchy()) {
            DestroyRoutineChain(routines[i].root);
            routines[i].root = {};
            continue;
        }
        Routine::Handle h = routines[i].root;
        // The parents wait for their children, so the innermost frame holds the wait that decides.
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
        // A copy, since the step may start routines and reallocate the list; afterwards the entry
        // is looked up again by id.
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
    Log::Error("Exception in a routine of " + who + ": " + detail::Describe(err));
}

void Runtime::DestroyRoutineChainLater(RoutineEntry& entry) {
    graveyard.push_back(entry.root);
    entry.root = {};
    FlushGraveyard();
}

void Runtime::FlushGraveyard() {
    if (resumeDepth > 0) return;
    std::vector<Routine::Handle> dead;
    // Swapped out first: destroying a frame runs destructors, which may stop further routines and
    // add to graveyard during the loop.
    dead.swap(graveyard);
    for (auto h : dead) DestroyRoutineChain(h);
}

// Empties the entry without erasing it, so indexes held by a running RunRoutines stay valid.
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
    // A negative delay counts as 0, and even then the call waits for RunInvokes. The sequence
    // number orders calls due at the same time and identifies the entry later.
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
    // Works on copies, so an operation may schedule or cancel calls freely; what it schedules
    // waits for the next RunInvokes.
    std::vector<InvokeEntry> due;
    for (auto& e : invokes)
        if (gameTime + 1e-6 >= e.due) due.push_back(e);
    if (due.empty()) return;
    // Earliest first, then in order of scheduling: (due 1.0, seq 4), (1.0, seq 2), (0.5, seq 9)
    // run as 9, 2, 4.
    std::sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    for (auto& e : due) {
        // Cancelled by an earlier call of this batch?
        auto it = std::find_if(invokes.begin(), invokes.end(), [&](auto& x) { return x.seq == e.seq; });
        if (it == invokes.end()) continue;
        // Removed before the call, so that an operation can schedule itself again and IsInvoking
        // no longer counts this one.
        invokes.erase(it);
        Component* c = e.owner.Get();
        // An earlier call of the batch may have destroyed the owner.
        if (!c) continue;
        const Operation* op = c->Type() ? c->Type()->FindOperation(e.op) : nullptr;
        if (!op) continue;
        SafeCall(*c, e.op.c_str(), [&] { op->Call(*c, OperationArg{}); });
    }
}

}  // namespace engine
