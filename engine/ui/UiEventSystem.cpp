/*
 * Lays out the active root canvases and routes presses, drags and releases to the objects under
 * them. Pass orders the roots and Walk goes through each tree, parents before children, placing
 * rectangles and, as PassWork asks, refreshing tints, listing graphics or finding the topmost one
 * under a point. BeforeUpdate hit tests through Pass on a press or release and sends events to the
 * objects remembered from the press; EndOfFrame runs a pass for layout and tints. The working
 * lists and the trail are members shared by all passes, so one pass must not start inside another.
 */
#include "engine/ui/UiEventSystem.h"

#include <algorithm>
#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {
namespace {
// Gives null for a component that is disabled, inactive or about to be destroyed, so callers pass
// over it and keep searching. kinds is a bit mask, and one shared bit is enough.
PointerHandler* HandlerOf(Component& c, int kinds) {
    if (c.IsDestroyPending() || !c.IsActiveAndEnabled()) return nullptr;
    auto* h = ComponentAs<PointerHandler>(&c);
    return h && (h->PointerEvents() & kinds) ? h : nullptr;
}

const char* MomentName(int kind) {
    switch (kind) {
        case PointerHandler::Down: return "OnPointerDown";
        case PointerHandler::Up: return "OnPointerUp";
        case PointerHandler::Click: return "OnPointerClick";
        default: return "OnDrag";
    }
}
}  // namespace

void UiEventSystem::AddCanvas(Canvas& canvas) {
    // Dropping the old entry first keeps one entry per canvas and moves a canvas that is added
    // again to the end, which puts it on top among equal sorting orders.
    std::erase_if(canvases, [&](const CanvasEntry& e) { return e.canvas.Get() == &canvas || !e.canvas; });
    canvases.push_back({Ref<Canvas>(&canvas), nextSequence++});
}

void UiEventSystem::RemoveCanvas(Canvas& canvas) {
    std::erase_if(canvases, [&](const CanvasEntry& e) { return e.canvas.Get() == &canvas || !e.canvas; });
}

void UiEventSystem::Pass(PassWork& work) {
    std::erase_if(canvases, [](const CanvasEntry& e) { return !e.canvas; });
    roots.clear();
    for (auto& e : canvases) {
        Canvas* c = e.canvas.Get();
        // Inner canvases are left out here because Walk meets them inside their root's tree.
        if (c->IsActiveAndEnabled() && !c->IsDestroyPending() && c->IsRootCanvas()) roots.push_back(c);
    }
    // Entries are kept in enabling order, so a stable sort leaves later canvases on top at equal
    // orders. Insertion sort: stable, in place, and there are a handful of canvases.
    for (size_t i = 1; i < roots.size(); ++i)
        for (size_t j = i; j > 0 && roots[j]->sortingOrder < roots[j - 1]->sortingOrder; --j) std::swap(roots[j], roots[j - 1]);
    glm::vec2 screen = Input::ScreenSize();
    constexpr int kMostPassesOnOneTrail = 16;
    // A trail is followed for at most sixteen passes; the next one records a new trail from the
    // start even if nothing differs.
    takingTrail = passesOnLastTrail >= kMostPassesOnOneTrail;
    if (takingTrail) trail.Clear();
    // One follower serves all the roots, so their trees are compared with the last trail as a
    // single sequence, and a change in canvas order counts as a difference too.
    WalkTrail::Follower last(lastTrail);
    for (size_t i = 0; i < roots.size(); ++i) {
        Canvas* root = roots[i];
        GameObject& o = root->GetGameObject();
        Transform* parent = o.GetTransform().Parent();
        // A root canvas may sit below other objects, whose canvas groups still apply to it.
        GroupState above = parent ? CanvasGroup::StateAt(parent->GetGameObject()) : GroupState{};
        Walk(*root, above, work, screen, last);
    }
    // The walk matched as far as it went but ended early, so only the part it matched is kept as
    // the new trail.
    if (!takingTrail && last.ExactCount() < lastTrail.Size()) {  // the last pass met more
        trail.CopyPrefix(lastTrail, last.ExactCount());
        takingTrail = true;
    }
    if (takingTrail) {
        std::swap(trail, lastTrail);
        passesOnLastTrail = 0;
    } else {
        ++passesOnLastTrail;
    }
}

void UiEventSystem::Walk(Canvas& root, GroupState above, PassWork& work, glm::vec2 screen, WalkTrail::Follower& last) {
    GameObject& rootObject = root.GetGameObject();
    const int transformKind = detail::KindNumberOf<Transform>();
    const int rectKind = detail::KindNumberOf<RectTransform>();
    const int canvasKind = detail::KindNumberOf<Canvas>();
    const int groupKind = detail::KindNumberOf<CanvasGroup>();
    const int layoutKind = detail::KindNumberOf<VerticalLayoutGroup>();
    const bool lists = work.elements || work.hitTest;
    toVisit.clear();
    stackings.clear();
    // The explicit stack replaces recursion. Each visit carries what its parent worked out: the
    // rectangle, the group state and an index into stackings, where -1 means no layout group
    // places the child.
    toVisit.push_back({&rootObject.GetTransform(), nullptr, above, -1});
    while (!toVisit.empty()) {
        const Visit v = toVisit.back();
        toVisit.pop_back();
        Transform& t = *v.object;
        GameObject& o = t.GetGameObject();
        const bool goesIn = o.ActiveSelf() && !o.IsDestroyPending();
        last.At(o, goesIn);
        if (!takingTrail && !last.Exact()) {  // from here on the walk leaves the last trail
            // The matching part is copied before this object is recorded, so the trail stays in
            // walk order.
            trail.CopyPrefix(lastTrail, last.ExactCount());
            takingTrail = true;
        }
        if (!goesIn) {
            if (takingTrail) trail.RecordKeyOnly(o);
            // The children are not pushed, so the whole branch goes without layout, tints and
            // hits.
            continue;
        }
        if (takingTrail) trail.Record(o, t);
        const bool isRoot = &o == &rootObject;

        // One look at the object's components finds its canvas, rectangle, groups and layout
        // group, and keeps the selectables and graphics for after the layout.
        Canvas* inner = nullptr;
        RectTransform* rt = nullptr;
        VerticalLayoutGroup* layout = nullptr;
        bool hasGroups = false;
        shown.clear();
        for (const auto& c : o.Components()) {
            Component* p = c.get();
            if (p->IsDestroyPending()) continue;
            const int kind = p->Kind();
            if (kind == transformKind) continue;
            if (kind == rectKind) {
                if (!rt) rt = static_cast<RectTransform*>(p);
            } else if (kind == canvasKind) {
                // Kept even when disabled, because the walk has to see the disabled canvas below
                // to skip its branch.
                if (!inner) inner = static_cast<Canvas*>(p);
            } else if (kind == groupKind) {
                hasGroups = true;
            } else if (kind == layoutKind) {
                if (!layout) layout = static_cast<VerticalLayoutGroup*>(p);
            } else if (p->IsEnabled() &&
                       ((work.visuals && ComponentAs<Selectable>(p)) || (lists && ComponentAs<Graphic>(p)))) {
                shown.push_back(p);
            }
        }

        // The parent's layout group places this child's fields just before it is laid out.
        if (v.stacking >= 0 && rt) {
            // The children of one list share this entry. It is reached by index because stackings
            // can grow and move its elements during the walk.
            GroupStacking& s = stackings[static_cast<size_t>(v.stacking)];
            s.group->Place(*rt, s.at);
        }
        // Tested after the list's placement, so a switched-off canvas with a rectangle still goes
        // through its parent's Place.
        if (!isRoot && inner && !inner->IsEnabled()) continue;  // a switched-off canvas hides its branch
        int stacking = -1;
        if (rt) {
            if (isRoot) rt->PlaceAsScreen(screen);
            else rt->PlaceIn(v.parentRect ? v.parentRect->rect : Rect{}, t);
            if (layout && layout->IsEnabled()) {
                VerticalLayoutGroup::Stacking at;
                if (layout->BeginStacking(rt->rect, at)) {
                    stacking = static_cast<int>(stackings.size());
                    stackings.push_back({layout, at});
                }
            }
        }
        // Applied before show runs, so a group affects the graphics on its own object as well as
        // those below.
        GroupState state = hasGroups ? CanvasGroup::Apply(v.state, o) : v.state;

        auto show = [&](Component* c) {
            if (work.visuals)
                if (auto* s = ComponentAs<Selectable>(c)) s->UpdateVisual(state.interactable);
            if (lists)
                if (auto* g = ComponentAs<Graphic>(c)) {
                    // Graphics under an inner canvas are listed with the root canvas too.
                    if (work.elements) work.elements->push_back({g, &root, state});
                    // Later graphics draw over earlier ones, so the last one under the point is on top.
                    glm::vec2 local;
                    if (work.hitTest && g->raycastTarget && state.blocksRaycasts && rt &&
                        rt->ScreenToLocal(work.point, local) && rt->rect.Contains(local))
                        work.top = g;
                }
        };
        // Must follow the placement above, since ScreenToLocal does not lay out first.
        for (Component* c : shown) show(c);

        const std::vector<Transform*>& children = t.Children();
        // Pushed last to first, so the first child is popped first and its whole branch is
        // finished before the next sibling. For A, B, C the walk order is A, B, C, which the
        // drawing order and the hit test rely on.
        for (size_t i = children.size(); i-- > 0;) toVisit.push_back({children[i], rt, state, stacking});
    }
}

std::vector<UiElement> UiEventSystem::Elements() {
    std::vector<UiElement> out;
    PassWork work;
    work.elements = &out;
    Pass(work);
    return out;
}

// Runs a full pass, so rectangles are laid out as they are tested, and each call costs a walk over
// all active root canvases.
Graphic* UiEventSystem::Raycast(glm::vec2 screenPoint) {
    PassWork work;
    work.hitTest = true;
    work.point = screenPoint;
    Pass(work);
    return work.top;
}

// Finds the nearest object, from the given one upwards, that handles one of the kinds. A hit on a
// label inside a button thus leads to the button.
GameObject* UiEventSystem::HandlerObject(GameObject* from, int kinds) {
    if (!from) return nullptr;
    for (Transform* t = &from->GetTransform(); t; t = t->Parent()) {
        GameObject& o = t->GetGameObject();
        for (auto& c : o.Components())
            if (HandlerOf(*c, kinds)) return &o;
    }
    return nullptr;
}

GameObject* UiEventSystem::PressTargetFor(Graphic* hit) {
    GameObject* from = hit ? &hit->GetGameObject() : nullptr;
    // A Down handler anywhere above is preferred to a nearer object that handles only Click.
    GameObject* target = HandlerObject(from, PointerHandler::Down);
    return target ? target : HandlerObject(from, PointerHandler::Click);
}

GameObject* UiEventSystem::PressTargetAt(glm::vec2 screenPoint) { return PressTargetFor(Raycast(screenPoint)); }

void UiEventSystem::Send(GameObject& target, int kind, const PointerEventData& e) {
    // Handlers may change the object's components, so they are gathered first and checked for
    // liveness before each call.
    std::vector<Ref<Component>> handlers;
    for (auto& c : target.Components())
        if (HandlerOf(*c, kind)) handlers.emplace_back(c.get());
    for (auto& ref : handlers) {
        Component* c = ref.Get();
        PointerHandler* h = c ? HandlerOf(*c, kind) : nullptr;
        if (!h) continue;
        // An exception is caught per handler, so the remaining handlers on the object still get
        // the event.
        try {
            switch (kind) {
                case PointerHandler::Down: h->OnPointerDown(e); break;
                case PointerHandler::Up: h->OnPointerUp(e); break;
                case PointerHandler::Click: h->OnPointerClick(e); break;
                default: h->OnDrag(e); break;
            }
        } catch (const std::exception& ex) {
            Log::Error("Exception in " + c->TypeName() + "." + MomentName(kind) + " on '" + c->Name() + "': " + ex.what());
        } catch (...) {
            Log::Error("Exception in " + c->TypeName() + "." + MomentName(kind) + " on '" + c->Name() +
                       "': unknown exception");
        }
    }
}

UiEventSystem::Pointer UiEventSystem::ReadPointer() const {
    Pointer p;
    auto fromTouch = [&p](const Touch& t) {
        p.present = true;
        p.source = Source::Touch;
        p.fingerId = t.fingerId;
        p.position = t.position;
        p.down = t.phase == TouchPhase::Began;
        // A cancelled touch also counts as up: the press ends and OnPointerUp is sent, but
        // cancelled holds back the click.
        p.up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        p.cancelled = t.phase == TouchPhase::Canceled;
    };
    auto fromMouse = [&p] {
        p.present = true;
        p.source = Source::Mouse;
        p.position = Input::MousePosition();
        p.down = Input::GetMouseButtonDown(0);
        p.up = Input::GetMouseButtonUp(0);
    };
    // During a press only the finger that began it is read, so a second touch can neither move nor
    // end it.
    if (pressing && pressSource == Source::Touch) {
        for (int i = 0; i < Input::TouchCount(); ++i)
            if (Touch t = Input::GetTouch(i); t.fingerId == pressFinger) {
                fromTouch(t);
                p.down = false;
                return p;
            }
        // The finger vanished without an end: the press is cancelled where it was last seen.
        p.source = Source::Touch;
        // present stays false, so BeforeUpdate does no hit test, yet up still ends the press.
        p.position = lastPosition;
        p.up = p.cancelled = true;
        return p;
    }
    if (pressing && pressSource == Source::Mouse) {
        fromMouse();
        p.down = false;
        return p;
    }
    // With no press under way, the first touch comes before the mouse, and on a mobile platform
    // the mouse is not read at all.
    if (Input::TouchCount() > 0) fromTouch(Input::GetTouch(0));
    else if (!Input::IsMobilePlatform()) fromMouse();
    return p;
}

void UiEventSystem::BeforeUpdate() {
    std::uint64_t frame = Runtime::Current().frameCount;
    Pointer p = ReadPointer();
    // Only a press and a release ask what is under the pointer; other frames leave the interface
    // alone until the end of the frame (and IsPointerOverUI looks when it is asked).
    Graphic* hit = nullptr;
    if (p.present && ((!pressing && p.down) || (pressing && p.up))) {
        hit = Raycast(p.position);
        // Stored with the frame number so that IsPointerOverUI can reuse this answer later in the
        // frame.
        overUI = hit != nullptr;
        processedFrame = frame;
    }

    PointerEventData e{p.position, pressPosition, p.position - lastPosition};
    if (!pressing && p.down) {
        pressing = true;
        pressSource = p.source;
        pressFinger = p.fingerId;
        pressPosition = p.position;
        pressOverUI = hit != nullptr;
        GameObject* target = PressTargetFor(hit);
        pressObject = target;
        // Looked up separately from the press target, because the nearest Drag handler may be
        // another object. It stays fixed until the release, wherever the pointer goes.
        dragObject = HandlerObject(hit ? &hit->GetGameObject() : nullptr, PointerHandler::Drag);
        // A press anywhere but on the focused field ends its typing, before the new target hears
        // of the press.
        if (InputField* f = focused.Get(); f && (!target || target->GetComponent<InputField>() != f))
            f->DeactivateInputField();
        e.pressPosition = p.position;
        // The pointer may have jumped here: a touch at (300, 200) after a last position of (10,
        // 10) would otherwise report a movement of (290, 190).
        e.delta = {0, 0};
        if (target) Send(*target, PointerHandler::Down, e);
    } else if (pressing) {
        // Sent before the release, so movement in the final frame still reaches the drag object.
        if (GameObject* drag = dragObject.Get(); drag && p.position != lastPosition) Send(*drag, PointerHandler::Drag, e);
        if (p.up) {
            GameObject* pressed = pressObject.Get();
            if (pressed) Send(*pressed, PointerHandler::Up, e);
            // The release is tested against what was under the pointer at the frame's start.
            if (pressed && !p.cancelled && IsAlive(pressed) &&
                HandlerObject(hit ? &hit->GetGameObject() : nullptr, PointerHandler::Click) == pressed)
                Send(*pressed, PointerHandler::Click, e);
            pressing = false;
            pressObject.Reset();
            dragObject.Reset();
            pressEndedFrame = frame;
        }
    }
    // Updated after the events, which compare against the previous frame's position.
    lastPosition = p.position;
    // Read again, since the handlers above may have moved the focus.
    if (InputField* f = focused.Get()) f->ProcessTyping();
}

void UiEventSystem::EndOfFrame() {
    PassWork work;
    work.visuals = true;
    Pass(work);
}

void UiEventSystem::SetFocus(InputField* field) {
    InputField* old = focused.Get();
    // Set before the old field is deactivated, so that call already finds the new owner in place.
    // A null field just ends the current focus.
    focused = field;
    if (old && old != field) old->DeactivateInputField();
}

bool UiEventSystem::IsPointerOverUI() {
    if (!Runtime::HasCurrent()) return false;
    Runtime& runtime = Runtime::Current();
    auto* system = runtime.FindSystem<UiEventSystem>();
    if (!system) return false;
    // The first question in a frame may cost a pass; later ones get the same answer, even if the
    // interface has changed since.
    if (system->processedFrame == runtime.frameCount) return system->overUI;
    Pointer p = system->ReadPointer();
    system->overUI = p.present && system->Raycast(p.position) != nullptr;
    system->processedFrame = runtime.frameCount;
    return system->overUI;
}

bool UiEventSystem::IsPointerOverUI(glm::vec2 screenPoint) {
    if (!Runtime::HasCurrent()) return false;
    auto* system = Runtime::Current().FindSystem<UiEventSystem>();
    return system && system->Raycast(screenPoint) != nullptr;
}

bool UiEventSystem::IsPressOverUI() {
    if (!Runtime::HasCurrent()) return false;
    Runtime& runtime = Runtime::Current();
    auto* system = runtime.FindSystem<UiEventSystem>();
    // Tells where the press began, not where the pointer is now, and stays valid through the frame
    // of the release.
    return system && (system->pressing || system->pressEndedFrame == runtime.frameCount) && system->pressOverUI;
}

}  // namespace engine
