#pragma once
// References from one list into another kept as numbers: a checkpoint stores them so, and the
// state digest reads them so, since the addresses change with every copy.
#include <cstddef>
#include <cstdint>

// Where item stands in list (a vector or a deque); -1 for none, or one in no place of it.
template <typename T, typename List>
int32_t indexIn(const T* item, const List& list) {
    if (!item) return -1;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (&list[i] == item) return int32_t(i);
    return -1;
}

// The item at index, or null for -1 or a number past the list's end.
template <typename List>
auto* itemAt(List& list, int32_t index) {
    return index >= 0 && std::size_t(index) < list.size() ? &list[std::size_t(index)] : nullptr;
}
