#pragma once
// Sorting through one instantiation of the standard sort for the whole
// program: whatever a caller sorts, the standard sort orders the places
// 0..n-1 of its list under one comparator type, and the caller's things then
// move to their places. Each caller adds only a small call of its own
// comparison instead of the sort's whole code for its type.
//
// The order is the one the standard sort gives to a list of places compared
// by the caller's things: for things that are copied as plain bytes (numbers,
// pointers, plain structs) it is exactly the order sorting the things
// themselves gives, ties included; where the order of ties matters, break
// them in the comparison.
#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "base/FunctionRef.h"

namespace rb {

// Answers whether the thing at place a goes before the one at place b.
using PlaceBefore = FunctionRef<bool(std::size_t a, std::size_t b)>;

// The places 0..count-1 in the order `before` gives them.
std::vector<std::size_t> sortedPlaces(std::size_t count, PlaceBefore before);

// Sorts `items` by `before`, a strict weak order of the things.
template <class T, class Before>
void sortBy(std::span<T> items, const Before& before) {
    const auto compare = [&](std::size_t a, std::size_t b) {
        return before(std::as_const(items[a]), std::as_const(items[b]));
    };
    const std::vector<std::size_t> places = sortedPlaces(items.size(), compare);
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (std::size_t p : places) {
        sorted.push_back(std::move(items[p]));
    }
    std::move(sorted.begin(), sorted.end(), items.begin());
}

template <class T, class Before>
void sortBy(std::vector<T>& items, const Before& before) {
    sortBy(std::span<T>(items), before);
}

}  // namespace rb
