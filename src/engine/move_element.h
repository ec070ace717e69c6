#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace korvane {

// Moves one element to another position, shifting those in between; both must be in range.
template <class T>
void MoveElement(std::vector<T>& items, size_t from, size_t to) {
  auto first = items.begin();
  if (from < to) {
    std::rotate(first + from, first + from + 1, first + to + 1);
  } else if (to < from) {
    std::rotate(first + to, first + from, first + from + 1);
  }
}

}  // namespace korvane
