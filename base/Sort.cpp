#include "base/Sort.h"

#include <algorithm>
#include <numeric>

namespace rb {

std::vector<std::size_t> sortedPlaces(std::size_t count, PlaceBefore before) {
    std::vector<std::size_t> places(count);
    std::iota(places.begin(), places.end(), std::size_t{0});
    std::sort(places.begin(), places.end(), before);
    return places;
}

}  // namespace rb
