#pragma once
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace engine {

class Component;
class Collider;
class GameObject;
struct TypeInfo;

// The per-frame moments a component type may take; only types that declare one are listed for it.
// Start has no list: a type that declares neither Start nor Update is never queued for the start
// phase, since its Start would do nothing and nothing else reads whether it ran.
enum Moment : std::uint8_t {
    kMomentUpdate = 1,
    kMomentFocus = 2,
    kMomentLowMemory = 4,
    kMomentStart = 8,
    kMomentsAll = 15,
    kMomentsListed = kMomentUpdate | kMomentFocus | kMomentLowMemory,
};
constexpr int kMomentListCount = 3;

namespace detail {

// Concrete component types are numbered from 1 on first use; a number indexes the tables below,
// so that asking "is this component a T" is a load instead of a cast.
constexpr int kMaxKinds = 1024;

// Runs one component's Update. Per concrete type the call names the type's own Update, so the
// update phase need not read the component's virtual table first.
using UpdateCall = void (*)(Component&);
void VirtualUpdate(Component& c);  // through the virtual table: for a type known only by its base

// The number of a concrete type. `moments` is what it declares; `exact` says whether that was
// read from the type itself (a type first met only through a base pointer is taken to declare all).
int KindFor(const std::type_info& type, std::uint8_t moments, bool exact, UpdateCall update = VirtualUpdate);
UpdateCall UpdateCallOf(int kind);
const TypeInfo* InfoOfKind(int kind);
void AttachInfo(int kind, const TypeInfo* info);

// Whether T declares its own version of a moment of the base, at compile time. A declaration the
// check cannot see (private, overloaded) counts as one.
template <class T>
constexpr bool DeclaresUpdate() {
    if constexpr (requires { &T::Update; }) return !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    else return true;
}
template <class T>
constexpr bool DeclaresStart() {
    if constexpr (requires { &T::Start; }) return !std::is_same_v<decltype(&T::Start), void (Component::*)()>;
    else return true;
}
template <class T>
constexpr bool DeclaresFocus() {
    if constexpr (requires { &T::OnApplicationFocus; })
        return !std::is_same_v<decltype(&T::OnApplicationFocus), void (Component::*)(bool)>;
    else return true;
}
template <class T>
constexpr bool DeclaresLowMemory() {
    if constexpr (requires { &T::OnLowMemory; })
        return !std::is_same_v<decltype(&T::OnLowMemory), void (Component::*)()>;
    else return true;
}
template <class T>
constexpr std::uint8_t DeclaredMoments() {
    return static_cast<std::uint8_t>((DeclaresUpdate<T>() ? kMomentUpdate : 0) | (DeclaresFocus<T>() ? kMomentFocus : 0) |
                                     (DeclaresLowMemory<T>() ? kMomentLowMemory : 0) |
                                     (DeclaresStart<T>() ? kMomentStart : 0));
}

// The moments each kind does not declare, read for every component a tree attaches, so kept
// apart from the rest of the table: one load. Zero (declares all) until the kind is numbered.
extern std::atomic<std::uint8_t> undeclaredMoments[kMaxKinds];
inline std::uint8_t MomentsOf(int kind) {
    if (kind <= 0 || kind >= kMaxKinds) return kMomentsAll;
    return static_cast<std::uint8_t>(kMomentsAll & ~undeclaredMoments[kind].load(std::memory_order_relaxed));
}

// A kind number stands for exactly one dynamic type, so T's Update can be named outright (the
// final overrider of an object whose type is T). An Update the call cannot reach (private)
// goes through the virtual table.
template <class T>
void UpdateOf(Component& c) {
    if constexpr (requires(T& t) { t.T::Update(); }) static_cast<T&>(c).T::Update();
    else VirtualUpdate(c);
}

template <class T>
int KindNumberOf() {
    static const int kind = KindFor(typeid(T), DeclaredMoments<T>(), true, &UpdateOf<T>);
    return kind;
}

// Per target type T: for each kind, 0 not yet asked, 1 not a T, else 2 + the byte offset of the T
// inside the component. Filled by one dynamic_cast per kind.
template <class T>
struct CastCache {
    static inline std::atomic<std::int32_t> slots[kMaxKinds];
};

}  // namespace detail
}  // namespace engine
