#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/ObjectMemory.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

using namespace engine;

namespace {

template <std::size_t N>
struct Sized : Object {
    char bytes[N] = {};
};
using Plain = Sized<40>;

// An engine object whose Object part does not come first in it.
struct Interface {
    virtual ~Interface() = default;
    virtual int Answer() const = 0;
};
struct Mixed : Interface, Object {
    int Answer() const override { return 42; }
};

// An engine object inside something that is not one.
struct Outer {
    std::string before = "x";
    Plain inner;
};

// An engine object made while another is being made: in the argument of the other's base
// constructor, after the other's `new` and before its Object part is built.
struct HoldsOne : Object {
    explicit HoldsOne(Object* made) : held(made) {}
    std::unique_ptr<Object> held;
};
struct MakesOneFirst : HoldsOne {
    MakesOneFirst() : HoldsOne(new Plain()) {}
};

struct Throwing : Object {
    Throwing() { throw std::runtime_error("refused"); }
};

bool Carves() {
    ObjectMemory::CarveScope probe;
    return ObjectMemory::Carving();
}

// One object made on a thread of its own inside a CarveScope: once that thread is gone, the
// object's slot is the only hold on its block.
template <class T>
T* CarvedAlone() {
    T* made = nullptr;
    std::thread([&] {
        ObjectMemory::CarveScope carve;
        made = new T();
    }).join();
    return made;
}

// Every way an object comes to be, with the way it goes.
struct Kind {
    const char* name;
    std::function<std::pair<Object*, std::function<void()>>()> make;
};

std::vector<Kind> Kinds() {
    return {
        {"heap slot", [] {
             auto* o = new Plain();
             return std::pair<Object*, std::function<void()>>{o, [o] { delete o; }};
         }},
        {"carved slot", [] {
             ObjectMemory::CarveScope carve;
             auto* o = new Plain();
             return std::pair<Object*, std::function<void()>>{o, [o] { delete o; }};
         }},
        {"Object part not first", [] {
             auto* o = new Mixed();
             return std::pair<Object*, std::function<void()>>{o, [o] { delete o; }};
         }},
        {"made while another was being made", [] {
             auto* o = new MakesOneFirst();
             return std::pair<Object*, std::function<void()>>{o, [o] { delete o; }};
         }},
        {"the one made meanwhile", [] {
             auto owner = std::make_shared<std::unique_ptr<MakesOneFirst>>(std::make_unique<MakesOneFirst>());
             return std::pair<Object*, std::function<void()>>{(*owner)->held.get(), [owner] { owner->reset(); }};
         }},
        {"member of another type", [] {
             auto outer = std::make_shared<std::unique_ptr<Outer>>(std::make_unique<Outer>());
             return std::pair<Object*, std::function<void()>>{&(*outer)->inner, [outer] { outer->reset(); }};
         }},
    };
}

// A handle outlives its object whatever holds the token, and every handle operation after the
// object is gone reads empty; the slot goes with the last of them (AddressSanitizer and its leak
// checker see an early or a missing give-back).
TEST(ObjectMemory, HandlesOutliveTheirObjectAndAreCopiedMovedAndResetAfterIt) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        auto [object, destroy] = kind.make();
        Ref<Object> first(object);
        Ref<Object> second = first;
        ASSERT_EQ(first.Get(), object);
        ASSERT_TRUE(IsAlive(object));
        destroy();
        EXPECT_FALSE(first);
        EXPECT_EQ(second.Get(), nullptr);

        Ref<Object> copied(first);
        Ref<Object> assigned;
        assigned = second;
        Ref<Object> moved(std::move(second));
        EXPECT_FALSE(copied);
        EXPECT_FALSE(assigned);
        EXPECT_FALSE(moved);
        EXPECT_FALSE(second);
        EXPECT_TRUE(first == copied) << "two handles on gone objects are both empty";
        first.Reset();
        EXPECT_FALSE(first);
        const Ref<Object>& alias = copied;
        copied = alias;
        assigned = std::move(moved);
        moved = assigned;
        EXPECT_FALSE(assigned);
        EXPECT_FALSE(moved);
    }
}

// A stack object's handles too (its token is alone).
TEST(ObjectMemory, AHandleOnAStackObjectReadsEmptyOnceItGoes) {
    Ref<Object> handle;
    Ref<Sized<8>> typed;
    {
        Sized<8> local;
        handle = &local;
        typed = &local;
        EXPECT_EQ(handle.Get(), &local);
        EXPECT_TRUE(typed);
    }
    EXPECT_FALSE(handle);
    Ref<Object> fromTyped(typed);
    EXPECT_FALSE(fromTyped);
}

TEST(ObjectMemory, AnInterfaceHandleOnAnObjectWhoseObjectPartIsNotFirst) {
    auto* mixed = new Mixed();
    Ref<Interface> handle(static_cast<Interface*>(mixed));
    EXPECT_EQ(handle->Answer(), 42);
    delete mixed;
    EXPECT_FALSE(handle);
}

// A constructor that throws leaves no slot behind, and the next object takes its own token.
TEST(ObjectMemory, AnObjectWhoseConstructorThrowsGivesItsSlotBack) {
    EXPECT_THROW(delete new Throwing(), std::runtime_error);
    auto* next = new Plain();
    Ref<Object> handle(next);
    delete next;
    EXPECT_FALSE(handle);
}

// Every object starts on the strictest fundamental alignment, carved or not, whatever its size.
TEST(ObjectMemory, ObjectsAreAlignedForAnyTypeCarvedOrNot) {
    auto check = [](bool carve) {
        std::vector<std::unique_ptr<Object>> made;
        std::unique_ptr<ObjectMemory::CarveScope> scope;
        if (carve) scope = std::make_unique<ObjectMemory::CarveScope>();
        for (int round = 0; round < 3; ++round) {
            made.push_back(std::make_unique<Sized<1>>());
            made.push_back(std::make_unique<Sized<8>>());
            made.push_back(std::make_unique<Sized<24>>());
            made.push_back(std::make_unique<Sized<32>>());
            made.push_back(std::make_unique<Sized<100>>());
            made.push_back(std::make_unique<Sized<168>>());
        }
        for (auto& o : made) {
            const auto at = reinterpret_cast<std::uintptr_t>(o.get());
            EXPECT_EQ(at % alignof(std::max_align_t), 0u) << (carve ? "carved" : "heap");
            EXPECT_TRUE(o->Alive());
        }
    };
    check(false);
    check(true);
}

// A carved slot holds its block while any handle on its object is left, and only so long.
TEST(ObjectMemory, ACarvedBlockGoesBackWithTheLastHandleOnItsObject) {
    if (!Carves()) GTEST_SKIP() << "nothing is carved under AddressSanitizer";
    const long start = ObjectMemory::BlocksInUse();
    Plain* object = CarvedAlone<Plain>();
    ASSERT_EQ(ObjectMemory::BlocksInUse(), start + 1);
    Ref<Object> first(object);
    Ref<Plain> second(object);
    Ref<Object> third = first;
    delete object;
    EXPECT_EQ(ObjectMemory::BlocksInUse(), start + 1) << "handles hold the slot";
    first.Reset();
    Ref<Object> moved(std::move(third));
    EXPECT_EQ(ObjectMemory::BlocksInUse(), start + 1);
    second = nullptr;
    EXPECT_EQ(ObjectMemory::BlocksInUse(), start + 1);
    moved.Reset();
    EXPECT_EQ(ObjectMemory::BlocksInUse(), start) << "the last handle gave the block back";

    Plain* unwatched = CarvedAlone<Plain>();
    ASSERT_EQ(ObjectMemory::BlocksInUse(), start + 1);
    delete unwatched;
    EXPECT_EQ(ObjectMemory::BlocksInUse(), start) << "with no handle the slot goes with its object";
}

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer still sees a use of a destroyed object, also while a handle keeps its slot.
TEST(ObjectMemory, ADestroyedObjectsBytesArePoisonedUnderAddressSanitizer) {
    auto* kept = new Plain();
    auto* gone = new Plain();
    Ref<Object> handle(kept);
    const auto* keptBytes = reinterpret_cast<const char*>(kept);
    const auto* goneBytes = reinterpret_cast<const char*>(gone);
    delete kept;
    delete gone;
    for (std::size_t i = 0; i < sizeof(Plain); ++i) {
        EXPECT_TRUE(__asan_address_is_poisoned(keptBytes + i)) << "byte " << i << " of the handled object";
        EXPECT_TRUE(__asan_address_is_poisoned(goneBytes + i)) << "byte " << i;
    }
    EXPECT_FALSE(handle);
}
#endif

}  // namespace
