/*
 * Gives each concrete component type a number under one mutex and keeps, per number, its Update
 * call, its undeclared moments and its type info. KindFor and AttachInfo write the entries;
 * lookups read them through atomics without the lock. Numbers from kMaxKinds on are still handed
 * out but have no entry, so lookups answer with defaults.
 */
#include "engine/core/ComponentKind.h"

#include "engine/core/Component.h"

#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace engine::detail {
namespace {
struct KindEntry {
    std::atomic<const TypeInfo*> info{nullptr};
    std::atomic<UpdateCall> update{VirtualUpdate};
    bool exact = false;
};

struct KindTable {
    std::mutex mutex;
    std::unordered_map<std::type_index, int> numbers;
    KindEntry entries[kMaxKinds];
    int next = 1;
};

KindTable& Table() {
    static KindTable t;
    return t;
}
}  // namespace

std::atomic<std::uint8_t> undeclaredMoments[kMaxKinds];

void VirtualUpdate(Component& c) { c.Update(); }

int KindFor(const std::type_info& type, std::uint8_t moments, bool exact, UpdateCall update) {
    KindTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto [it, fresh] = t.numbers.try_emplace(std::type_index(type), 0);
    if (fresh) it->second = t.next++;
    int kind = it->second;
    if (kind < kMaxKinds) {
        KindEntry& e = t.entries[kind];
        // A type first met through a base pointer gets the cautious entry; the first exact call
        // replaces it, and later calls change nothing. Exact with Update and Start declared (1 + 8
        // = 9) stores 15 & ~9 = 6.
        if (fresh || (exact && !e.exact)) {
            undeclaredMoments[kind].store(exact ? static_cast<std::uint8_t>(kMomentsAll & ~moments) : 0,
                                          std::memory_order_relaxed);
            e.update.store(exact ? update : VirtualUpdate, std::memory_order_relaxed);
            e.exact = exact;
        }
    }
    return kind;
}

UpdateCall UpdateCallOf(int kind) {
    if (kind <= 0 || kind >= kMaxKinds) return VirtualUpdate;
    return Table().entries[kind].update.load(std::memory_order_relaxed);
}

const TypeInfo* InfoOfKind(int kind) {
    if (kind <= 0 || kind >= kMaxKinds) return nullptr;
    return Table().entries[kind].info.load(std::memory_order_acquire);
}

void AttachInfo(int kind, const TypeInfo* info) {
    if (kind <= 0 || kind >= kMaxKinds) return;
    Table().entries[kind].info.store(info, std::memory_order_release);
}

}  // namespace engine::detail
