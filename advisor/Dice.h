#pragma once
// Dice as the advisor enumerates them: reading faces from text, every outcome
// of a throw with its chance, every part of a set of dice. A set of dice is
// the rules' multiset of faces.
#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Faces.h"
#include "core/Rules.h"
#include "core/Scoring.h"

namespace rb::advisor {

// The rules' names the advisor speaks in.
using core::Faces;
using core::kBankMinimum;
using core::kDiceCount;
using core::kFarklePenalty;
using core::kFarklesPerPenalty;
using core::kPointStep;
using core::kRounds;
using core::kSixDiceBonus;
using core::RowOutcome;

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
