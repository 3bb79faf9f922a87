#pragma once
// The path finder's open list, shared with its tests. Replays rely on which of several equal
// keys comes out first, and standard libraries break those ties differently, so the heap is
// written out here the way libstdc++ orders it: a pop moves the hole down to the bottom, taking
// the right child unless its key is larger than the left's, then sifts the last entry up from
// there; a push sifts up past every strictly larger key.
#include <bit>
#include <cstddef>
#include <cstdint>

struct OpenEntry {
    int32_t key = INT32_MAX;  // cost plus estimate when the entry was made; an unused slot's is the largest
    int32_t node = -1;        // the square's index
};

// A heap in storage the caller provides: unused slots (as OpenEntry{} makes them) from the end of
// the heap on, at least twice as many as the heap will ever hold entries, plus one. A pop reads
// the children of the last full level whether they are there or not, and finds unused slots
// where they are not.
struct OpenList {
    OpenEntry* entries;
    std::size_t size;
};

inline void siftUp(OpenEntry* heap, std::size_t hole, OpenEntry value) {
    while (hole > 0) {
        const std::size_t parent = (hole - 1) / 2;
        if (heap[parent].key <= value.key) break;
        heap[hole] = heap[parent];
        hole = parent;
    }
    heap[hole] = value;
}

inline void pushOpen(OpenList& list, OpenEntry entry) {
    siftUp(list.entries, list.size, entry);
    ++list.size;
}

// Takes the entry with the smallest key off a non-empty heap. The hole goes down as many levels
// as the heap has full levels, the same number pop after pop. Near the top, a search toward a
// target takes the same child pop after pop, so there the choice is a branch: predicted, it lets
// the reads of the levels below start before the keys above are compared. Further down which
// child is smaller is anybody's guess, and the hole goes two levels at a time: the four
// grandchildren are read along with the two children, so that the second choice need not wait
// for the first. From the last full level it goes one more down if there is a child there.
inline OpenEntry popOpen(OpenList& list) {
    OpenEntry* const h = list.entries;
    const OpenEntry top = h[0];
    const std::size_t length = --list.size;
    const OpenEntry last = h[length];
    h[length] = OpenEntry{};
    if (length == 0) return top;
    std::size_t hole = 0;
    int steps = int(std::bit_width(length + 1)) - 2;  // to the last full level
    // Five levels measured best: more speed up searches toward a target and slow down floods.
    for (int level = 0; level < 5 && steps > 0; ++level, --steps) {
        std::size_t child = 2 * hole + 2;
        if (h[child].key > h[child - 1].key) --child;
        h[hole] = h[child];
        hole = child;
    }
    for (; steps >= 2; steps -= 2) {
        const std::size_t right = 2 * hole + 2;
        const std::size_t child = right - std::size_t(h[right].key > h[right - 1].key);
        const std::size_t leftsRight = 2 * right, rightsRight = 2 * right + 2;
        const std::size_t underLeft = leftsRight - std::size_t(h[leftsRight].key > h[leftsRight - 1].key);
        const std::size_t underRight = rightsRight - std::size_t(h[rightsRight].key > h[rightsRight - 1].key);
        const std::size_t grandchild = child == right ? underRight : underLeft;
        h[hole] = h[child];
        h[child] = h[grandchild];
        hole = grandchild;
    }
    if (steps == 1) {
        const std::size_t right = 2 * hole + 2;
        const std::size_t child = right - std::size_t(h[right].key > h[right - 1].key);
        h[hole] = h[child];
        hole = child;
    }
    // A missing right child is an unused slot, whose key is larger than any left child's.
    const std::size_t right = 2 * hole + 2;
    const std::size_t child =
        right - 1 < length ? right - std::size_t(h[right].key > h[right - 1].key) : hole;
    h[hole] = h[child];
    siftUp(h, child, last);
    return top;
}
