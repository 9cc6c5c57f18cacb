#pragma once
// Dice as the rules see them: a throw or a row is a multiset of faces, kept as
// the number of dice showing each face. The order of dice never matters to
// what a row is worth or to what a throw allows.
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

namespace rb::core {

struct Faces {
    // counts[f]: dice showing face f, for f = 1..6; counts[0] stays 0.
    std::array<int, 7> counts{};

    // Faces outside 1..6 are left out.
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

}  // namespace rb::core
