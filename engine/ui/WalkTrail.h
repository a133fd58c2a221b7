#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class GameObject;
class Transform;

// The memory a walk over many objects reads, object by object in the order it met them, so that
// a later walk over the same objects can fetch each one's memory a few objects before it gets
// there. The objects of a long interface list lie all over the heap, and a walk that waits for
// each of them in turn spends most of its time waiting. A trail is only a hint: its addresses
// are prefetched, never read, so a trail gone stale (objects moved, freed or added since it was
// taken) costs time and nothing else.
class WalkTrail {
public:
    // Notes an object and the memory a walk of the interface reads for it: the object, its
    // component list and components (its transform among them), its list of children.
    void Record(const GameObject& object, const Transform& transform);
    // Notes an object the walk stops at (switched off), without what lies behind it.
    void RecordKeyOnly(const GameObject& object);
    void Clear();
    std::size_t Size() const { return nodes.Size(); }
    // Becomes the first `count` objects of another trail, with their memory.
    void CopyPrefix(const WalkTrail& from, std::size_t count);

    // Follows a trail during a walk: told where the walk is, it fetches the memory of the
    // objects the trail met a few steps further on. Objects the trail does not know (new ones)
    // and objects it knows but the walk skips (removed ones) are stepped over.
    class Follower {
    public:
        explicit Follower(const WalkTrail& trail) : trail(&trail) {}
        // `full`: the walk goes into the object (it is not switched off).
        void At(const GameObject& object, bool full);
        // Every object the walk met so far is the trail's next, in the same state.
        bool Exact() const { return exact; }
        // How many objects at the trail's start the walk met so, one after the other.
        std::size_t ExactCount() const { return exactCount; }

    private:
        const WalkTrail* trail;
        std::size_t next = 0;     // the trail's object the walk is expected to meet next
        std::size_t fetched = 0;  // the trail's objects before this one are fetched already
        std::size_t exactCount = 0;
        bool exact = true;
        bool inStep = true;  // the walk's last object was on the trail
    };

private:
    // A list that grows a block at a time and keeps its blocks when cleared: a trail of a long
    // list is taken every frame, and growing one array would copy it and fault in fresh pages
    // again and again the first time.
    template <class T>
    class Blocks {
    public:
        void PushBack(const T& value) {
            if ((count >> kShift) == blocks.size()) blocks.push_back(std::make_unique_for_overwrite<T[]>(kSize));
            blocks[count >> kShift][count & (kSize - 1)] = value;
            ++count;
        }
        const T& operator[](std::size_t i) const { return blocks[i >> kShift][i & (kSize - 1)]; }
        std::size_t Size() const { return count; }
        void Clear() { count = 0; }

    private:
        static constexpr unsigned kShift = 14;
        static constexpr std::size_t kSize = std::size_t{1} << kShift;
        std::vector<std::unique_ptr<T[]>> blocks;
        std::size_t count = 0;
    };

    struct Node {
        const void* key;      // the object, whose first line is fetched
        std::uint32_t first;  // its other memory in `spans`, up to the next node's first
        bool full;            // recorded with what lies behind it
    };
    // A run of cache lines: the address of the first, and in the low bits (objects are aligned
    // to 8 bytes or more) how many follow it.
    using Span = std::uintptr_t;
    void Begin(const void* key, bool full);
    void Add(const void* address, unsigned moreLines = 0) { spans.PushBack(reinterpret_cast<Span>(address) | moreLines); }

    Blocks<Node> nodes;
    Blocks<Span> spans;
};

}  // namespace engine
