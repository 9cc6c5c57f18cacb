#pragma once
// Judging dice by their faces: whether a throw holds no scoring die, whether
// a row holds a die that does not count, and whether six dice are three pairs.
#include <functional>

#include "rules/FarkleGrid.h"

namespace rb {

// True when the dice hold no scoring die: no 1, no 5, no three of a face, and
// (on exactly six dice) no three pairs.
bool isFarkle(const DiceList& diceOnBoard);

// True when `row` holds at least one die that does not count (mState false).
// An empty or absent row gives false.
bool hasNoScoringDice(const DiceList* row);

// Marks a row as three pairs; gets the die that carries the marker (the first,
// in row order, of the lowest face that forms a pair).
using ThreePairsMarking = std::function<void(GameObject& markerDie)>;

// True when `row` is three different faces shown exactly twice each. When
// `updateDice` is true and the answer is yes, runs `mark`.
bool checkFor3Pairs(const DiceList& row, bool updateDice, const ThreePairsMarking& mark = {});

// Diagnostic: logs "firstNotSecond: " and the number of distinct dice of
// `list1` missing from `list2`; always false.
bool hasSameDice(const DiceList& list1, const DiceList& list2);

}  // namespace rb
