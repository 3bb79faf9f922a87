#pragma once
// What the searches, views and light casts keep from one call to the next, by square. Forgetting
// all of it makes the memory a step older in constant time; each square's slot lets go of what it
// kept in an older age the next time it is used.
#include <cstdint>
#include <vector>

template <typename T>
struct AgedSlot {
    uint32_t age = 0;
    std::vector<T> items;
};

// The slot's items, after letting go of those kept in an older age, each handed to `letGo` first.
template <typename T, typename LetGo>
std::vector<T>& itemsNow(AgedSlot<T>& slot, uint32_t age, LetGo letGo) {
    if (slot.age != age) {
        for (const T& item : slot.items) letGo(item);
        slot.items.clear();
        slot.age = age;
    }
    return slot.items;
}
