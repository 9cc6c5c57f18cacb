#include "rules/ThrowJudgement.h"

#include <algorithm>
#include <set>
#include <string>

#include "core/Scoring.h"
#include "engine/Log.h"
#include "rules/DiceGo.h"

namespace rb {

bool isFarkle(const DiceList& diceOnBoard) {
    return !core::holdsScoringDie(facesOf(diceOnBoard));
}

bool hasNoScoringDice(const DiceList* row) {
    if (row == nullptr) {
        return false;
    }
    return std::any_of(row->begin(), row->end(),
                       [](const GameObject* d) { return !diceOf(*d).mState; });
}

bool checkFor3Pairs(const DiceList& row, bool updateDice, const ThreePairsMarking& mark) {
    const core::RowCombination combination = core::rowCombination(facesOf(row));
    const bool result = combination.kind == core::Combination::ThreePairs;
    if (result && updateDice && mark) {
        // The marker goes on the first die of the lowest pair.
        const auto first = std::min_element(
            row.begin(), row.end(),
            [](const auto* a, const auto* b) { return diceOf(*a).mValue < diceOf(*b).mValue; });
        mark(**first);
    }
    return result;
}

bool hasSameDice(const DiceList& list1, const DiceList& list2) {
    std::set<const GameObject*> missing;
    for (const auto* d : list1) {
        if (std::find(list2.begin(), list2.end(), d) == list2.end()) {
            missing.insert(d);
        }
    }
    Log::info("firstNotSecond: " + std::to_string(missing.size()));
    return false;
}

}  // namespace rb
