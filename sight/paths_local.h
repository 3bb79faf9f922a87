#pragma once
// The path finder's open list, shared with its tests. Replays rely on which of several equal
// keys comes out first, and standard libraries break those ties differently, so the heap is
// written out here the way libstdc++ orders it: a pop moves the hole down to the bottom, taking
// the right child unless its key is larger than the left's, then sifts the last entry up from
// there; a push sifts up past every strictly larger key.
#include <cstddef>
#include <cstdint>

struct OpenEntry {
    int32_t key;   // cost plus estimate when the entry was made
    int32_t node;  // the square's index
};

// A heap in storage the caller provides, large enough for every entry it will ever hold.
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

// Takes the entry with the smallest key off a non-empty heap. The hole goes down two levels at
// a time: the four grandchildren are read along with the two children, so that the second choice
// need not wait for the first, and each choice is made with arithmetic, since which child is
// smaller is anybody's guess.
inline OpenEntry popOpen(OpenList& list) {
    OpenEntry* const h = list.entries;
    const OpenEntry top = h[0];
    const std::size_t length = --list.size;
    if (length == 0) return top;
    const OpenEntry last = h[length];
    const std::size_t limit = (length - 1) / 2;  // a hole below this has both children
    std::size_t hole = 0;
    while (hole < limit) {
        const std::size_t right = 2 * hole + 2;
        const std::size_t child = right - std::size_t(h[right].key > h[right - 1].key);
        if (child < limit) {
            const std::size_t leftsRight = 2 * right, rightsRight = 2 * right + 2;
            const std::size_t underLeft = leftsRight - std::size_t(h[leftsRight].key > h[leftsRight - 1].key);
            const std::size_t underRight =
                rightsRight - std::size_t(h[rightsRight].key > h[rightsRight - 1].key);
            const std::size_t grandchild = child == right ? underRight : underLeft;
            h[hole] = h[child];
            h[child] = h[grandchild];
            hole = grandchild;
        } else {
            h[hole] = h[child];
            hole = child;
        }
    }
    // With an even length the last parent has a left child only.
    const bool onlyLeft = ((length & 1) == 0) & (hole == (length - 2) / 2);
    const std::size_t next = onlyLeft ? 2 * hole + 1 : hole;
    h[hole] = h[next];
    siftUp(h, next, last);
    return top;
}
