#pragma once
// Dice as the advisor sees them: a throw or a row is a multiset of faces, kept
// as the number of dice showing each face. The order of dice never matters to
// what a row is worth or to what a throw allows.
#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rb::advisor {

// Dice on the table in one sub-round; a throw uses at most this many.
inline constexpr int kDiceCount = 6;

struct Faces {
    // counts[f]: dice showing face f, for f = 1..6; counts[0] stays 0.
    std::array<int, 7> counts{};

    static Faces of(std::initializer_list<int> faces);
    static Faces of(const std::vector<int>& faces);

    int size() const;
    int operator[](int face) const { return counts[static_cast<size_t>(face)]; }
    bool empty() const { return size() == 0; }
    // Every die of `part` is one of these dice.
    bool contains(const Faces& part) const;
    Faces plus(const Faces& other) const;
    // These dice without `part`; `part` must be contained.
    Faces minus(const Faces& part) const;
    // The faces lowest first, one per die.
    std::vector<int> list() const;
    // "1 5 5" (lowest face first), "" when empty.
    std::string text() const;

    friend bool operator==(const Faces&, const Faces&) = default;
    friend auto operator<=>(const Faces&, const Faces&) = default;
};

// Faces written as digits 1..6, separated by spaces, commas or nothing:
// "1 5 5", "1,5,5" and "155" are the same three dice. Empty text is no dice.
// Anything else, or more than six dice, gives nothing.
std::optional<Faces> parseFaces(std::string_view text);

// One distinct outcome of throwing some dice: the faces and their chance.
struct WeightedThrow {
    Faces faces;
    double probability;
};

// Every distinct outcome of throwing `n` fair dice (0 <= n <= 6), lowest faces
// first, with probability n! / (c1! ... c6!) / 6^n.
std::vector<WeightedThrow> allThrows(int n);

// Every part of `dice` (as a multiset), from no dice to all of them.
std::vector<Faces> allParts(const Faces& dice);

}  // namespace rb::advisor
