// The one sort every layer shares: it must give what the standard sort gives
// the same things, ties included, since the draw order, the dice's lines and
// the grid's rows were set by the standard sort before.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "base/Sort.h"

namespace rb {
namespace {

// A key that many things share, and which thing it is.
struct Keyed {
    int key;
    int which;
    bool operator==(const Keyed&) const = default;
};

bool byKey(const Keyed& a, const Keyed& b) {
    return a.key < b.key;
}

struct TieCase {
    const char* name;
    int count;
    int keys;  // keys drawn from 0..keys-1: few keys, many ties
    bool presorted;
};

void PrintTo(const TieCase& c, std::ostream* os) {
    *os << c.name;
}

class SortTies : public ::testing::TestWithParam<TieCase> {};

TEST_P(SortTies, GivesTheStandardSortsOrderTiesIncluded) {
    const TieCase& c = GetParam();
    std::mt19937 random(24);
    std::vector<Keyed> items;
    for (int i = 0; i < c.count; ++i) {
        items.push_back({static_cast<int>(random() % static_cast<unsigned>(c.keys)), i});
    }
    if (c.presorted) {
        std::sort(items.begin(), items.end(), byKey);
        std::reverse(items.begin(), items.end());
    }
    std::vector<Keyed> expected = items;
    std::sort(expected.begin(), expected.end(), byKey);
    sortBy(items, byKey);
    EXPECT_EQ(items, expected);
}

// Lengths around the standard sort's own small cases and its switch to
// insertion sort, and long lists with few keys.
INSTANTIATE_TEST_SUITE_P(
    Lengths, SortTies,
    ::testing::Values(TieCase{"empty", 0, 1, false}, TieCase{"one", 1, 1, false},
                      TieCase{"two", 2, 1, false}, TieCase{"sixDice", 6, 3, false},
                      TieCase{"fiveEqual", 5, 1, false}, TieCase{"thirty", 30, 4, false},
                      TieCase{"thirtyOne", 31, 4, false}, TieCase{"drawnObjects", 300, 7, false},
                      TieCase{"reversed", 300, 7, true}, TieCase{"allEqual", 300, 1, false},
                      TieCase{"distinct", 1000, 1 << 30, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Sort, SortsOnlyThePartGiven) {
    std::vector<int> items{9, 5, 4, 3, 2, 1, 0};
    sortBy(std::span(items).subspan(1, 4), [](int a, int b) { return a < b; });
    EXPECT_EQ(items, (std::vector<int>{9, 2, 3, 4, 5, 1, 0}));
}

TEST(Sort, MovesThingsThatOwnMemory) {
    std::vector<std::string> items{"pear", "fig", "apple", "banana", "cherry", "date", "kiwi"};
    std::vector<std::string> expected = items;
    std::sort(expected.begin(), expected.end());
    sortBy(items, [](const std::string& a, const std::string& b) { return a < b; });
    EXPECT_EQ(items, expected);
}

}  // namespace
}  // namespace rb
