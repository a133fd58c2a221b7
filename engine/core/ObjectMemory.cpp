#include "engine/core/ObjectMemory.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace engine {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCarve = false;
#else
constexpr bool kCarve = true;
#endif

using Home = LifeToken::Home;

constexpr std::size_t kAlign = alignof(std::max_align_t);  // every object starts on it
constexpr std::size_t kToken = sizeof(LifeToken);
static_assert(kAlign % kToken == 0);
constexpr std::size_t kBlockSize = std::size_t{2} << 20;  // one large page
// The block's own bookkeeping comes first; the first slot starts one token before an aligned
// address, and every slot's size is a multiple of the alignment, so each object lands on one.
constexpr std::size_t kFirst = 64 + kAlign - kToken;
// The carving thread holds its current block with this many references at once and gives back
// what it did not carve when it moves on, so carving itself needs no atomic operation.
constexpr std::int64_t kCarverHold = std::int64_t{1} << 40;

struct Block {
    std::atomic<std::int64_t> refs{kCarverHold};
    std::size_t used = kFirst;
    std::int64_t carved = 0;
};
static_assert(sizeof(Block) <= 64);

// Blocks are aligned to their size, so a slot's block is found from its address.
Block* BlockOf(const void* slot) {
    return reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(slot) & ~(kBlockSize - 1));
}

std::atomic<long> blocksInUse{0};

// A fresh block, aligned to its size so that the system can back it with one large page.
void* MapBlock() {
    void* area = mmap(nullptr, 2 * kBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(area);
    const std::uintptr_t aligned = (start + kBlockSize - 1) & ~(kBlockSize - 1);
    if (aligned > start) munmap(area, aligned - start);
    if (const std::uintptr_t end = start + 2 * kBlockSize; end > aligned + kBlockSize)
        munmap(reinterpret_cast<void*>(aligned + kBlockSize), end - (aligned + kBlockSize));
    void* block = reinterpret_cast<void*>(aligned);
    madvise(block, kBlockSize, MADV_HUGEPAGE);  // a hint: without large pages it is plain memory
    return block;
}

// Blocks that were given back, kept for the next copies: the system may take their pages
// whenever it needs them, and until it does they are used again without a page fault. A scene
// that copies a long list once more (the same screen built again) then finds its memory ready.
constexpr std::size_t kKeptBlocks = 64;

struct KeptBlocks {
    std::mutex mutex;
    std::vector<void*> blocks;
};

KeptBlocks& Kept() {
    // Never destroyed: blocks may come back during exit. Room for every kept block is made at
    // once, so that giving one back never allocates.
    static KeptBlocks* kept = [] {
        auto* k = new KeptBlocks();
        k->blocks.reserve(kKeptBlocks);
        return k;
    }();
    return *kept;
}

void* TakeBlock() {
    {
        KeptBlocks& kept = Kept();
        std::lock_guard lock(kept.mutex);
        if (!kept.blocks.empty()) {
            void* block = kept.blocks.back();
            kept.blocks.pop_back();
            return block;
        }
    }
    return MapBlock();
}

void Release(Block* b, std::int64_t count) noexcept {
    if (b->refs.fetch_sub(count, std::memory_order_acq_rel) != count) return;
    b->~Block();
    blocksInUse.fetch_sub(1, std::memory_order_relaxed);
    KeptBlocks& kept = Kept();
    {
        std::lock_guard lock(kept.mutex);
        if (kept.blocks.size() < kKeptBlocks && kept.blocks.capacity() > kept.blocks.size()) {
            madvise(b, kBlockSize, MADV_FREE);
            kept.blocks.push_back(b);
            return;
        }
    }
    munmap(b, kBlockSize);
}

struct Carver {
    Block* current = nullptr;
    int scopes = 0;
    ~Carver() { Retire(); }
    void Retire() noexcept {
        if (!current) return;
        Block* b = current;
        current = nullptr;
        Release(b, kCarverHold - b->carved);
    }
    void* Carve(std::size_t bytes) {
        if (!current || current->used + bytes > kBlockSize) {
            Retire();
            void* memory = TakeBlock();
            if (!memory) return nullptr;  // the heap serves instead
            current = new (memory) Block();
            blocksInUse.fetch_add(1, std::memory_order_relaxed);
        }
        char* at = reinterpret_cast<char*>(current) + current->used;
        current->used += bytes;
        ++current->carved;
        return at;
    }
};

thread_local Carver carver;

}  // namespace

void* ObjectMemory::Allocate(std::size_t size) {
    char* object = nullptr;
    Home home = LifeToken::kCarvedSlot;
    if (kCarve && carver.scopes > 0 && size <= kBlockSize) {
        const std::size_t bytes = (size + kToken + kAlign - 1) / kAlign * kAlign;
        if (bytes <= kBlockSize - kFirst)
            if (char* slot = static_cast<char*>(carver.Carve(bytes))) object = slot + kToken;
    }
    if (!object) {
        // The heap's blocks are aligned already: the token takes the end of a first aligned unit.
        auto* raw = static_cast<char*>(std::malloc((size + kAlign + kAlign - 1) / kAlign * kAlign));
        if (!raw) throw std::bad_alloc();
        object = raw + kAlign;
        home = LifeToken::kHeapSlot;
    }
    new (TokenOf(object)) LifeToken{{1}, {true}, home};
    return object;
}

void ObjectMemory::Free(void* p, [[maybe_unused]] std::size_t size) noexcept {
    if (!p) return;
    LifeToken* t = TokenOf(p);
    // With no handle left nobody else can take a hold: the slot goes without an atomic step.
    if (t->holds.load(std::memory_order_acquire) == 1) {
        GiveBack(t);
        return;
    }
#if defined(__SANITIZE_ADDRESS__)
    // Handles keep the slot for their token; the object itself is gone.
    ASAN_POISON_MEMORY_REGION(p, size);
#endif
    Drop(t);
}

LifeToken* ObjectMemory::NewToken() {
    void* raw = std::malloc(kToken);
    if (!raw) throw std::bad_alloc();
    return new (raw) LifeToken{{1}, {true}, LifeToken::kAlone};
}

void ObjectMemory::GiveBack(LifeToken* t) noexcept {
    const Home home = t->home;
    t->~LifeToken();
    switch (home) {
        case LifeToken::kCarvedSlot: Release(BlockOf(t), 1); break;
        case LifeToken::kHeapSlot: std::free(reinterpret_cast<char*>(t) + kToken - kAlign); break;
        case LifeToken::kAlone: std::free(t); break;
    }
}

ObjectMemory::CarveScope::CarveScope() { ++carver.scopes; }
ObjectMemory::CarveScope::~CarveScope() { --carver.scopes; }

bool ObjectMemory::Carving() { return kCarve && carver.scopes > 0; }

long ObjectMemory::BlocksInUse() { return blocksInUse.load(std::memory_order_relaxed); }

long ObjectMemory::BlocksKept() {
    KeptBlocks& kept = Kept();
    std::lock_guard lock(kept.mutex);
    return static_cast<long>(kept.blocks.size());
}

}  // namespace engine
