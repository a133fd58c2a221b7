#include "engine/core/ObjectMemory.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace engine {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCarve = false;
#else
constexpr bool kCarve = true;
#endif

constexpr std::size_t kBlockSize = std::size_t{2} << 20;  // one large page
constexpr std::size_t kHeader = 16;                       // before every object; keeps its alignment
constexpr std::size_t kFirst = 64;                        // the block's own bookkeeping comes first
// The carving thread holds its current block with this many references at once and gives back
// what it did not carve when it moves on, so carving itself needs no atomic operation.
constexpr std::int64_t kCarverHold = std::int64_t{1} << 40;

struct Block {
    std::atomic<std::int64_t> refs{kCarverHold};
    std::size_t used = kFirst;
    std::int64_t carved = 0;
};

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
    const std::size_t bytes = (size + kHeader + 15) / 16 * 16;
    void* raw = nullptr;
    Block* owner = nullptr;
    if (kCarve && carver.scopes > 0 && bytes <= kBlockSize - kFirst) {
        raw = carver.Carve(bytes);
        owner = carver.current;
    }
    if (!raw) {
        raw = std::malloc(bytes);
        owner = nullptr;
        if (!raw) throw std::bad_alloc();
    }
    *static_cast<Block**>(raw) = owner;
    return static_cast<char*>(raw) + kHeader;
}

void ObjectMemory::Free(void* p) noexcept {
    if (!p) return;
    void* raw = static_cast<char*>(p) - kHeader;
    if (Block* owner = *static_cast<Block**>(raw)) Release(owner, 1);
    else std::free(raw);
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
