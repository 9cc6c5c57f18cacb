#include "rules/DiceGo.h"

#include "core/Rules.h"
#include "rules/Constants.h"

namespace rb {

const std::map<int, std::string> Constants::DICE_TO_SPRITE_MAP = {
    {1, "Dice_1"}, {2, "Dice_2"}, {3, "Dice_3"}, {4, "Dice_4"}, {5, "Dice_5"}, {6, "Dice_6"}};

const std::map<int, int> Constants::DICE_TO_3SCORE_MAP = [] {
    std::map<int, int> scores;
    for (int face = 1; face <= 6; ++face) {
        scores[face] = core::threeOfAKindValue(face);
    }
    return scores;
}();

void setDiceScores(GameObject& dice) {
    DiceGo& d = diceOf(dice);
    if (d.mValue < 1 || d.mValue > 6) {
        return;
    }
    // Only a 1 and a 5 score alone; other faces keep their score unset.
    if (const int single = core::singleValue(d.mValue); single > 0) {
        d.mScore = single;
    }
    d.mScoreForThrees = core::threeOfAKindValue(d.mValue);
}

namespace {
int compare(int a, int b) {
    return a > b ? 1 : (a < b ? -1 : 0);
}
}  // namespace

int DiceSort::Compare(const GameObject& lhs, const GameObject& rhs) {
    return compare(diceOf(lhs).mValue, diceOf(rhs).mValue);
}

int DicePosSort::Compare(const GameObject& lhs, const GameObject& rhs) {
    return compare(diceOf(lhs).mPosition, diceOf(rhs).mPosition);
}

}  // namespace rb
