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
    DiceList pairList;
    for (int k = 1; k <= 6; ++k) {
        DiceList ofFace;
        std::copy_if(row.begin(), row.end(), std::back_inserter(ofFace),
                     [k](const GameObject* d) { return diceOf(*d).mValue == k; });
        if (ofFace.size() == 2) {
            pairList.insert(pairList.end(), ofFace.begin(), ofFace.end());
        }
    }
    const bool result = pairList.size() == 6;
    if (result && updateDice && mark) {
        mark(*pairList.front());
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
