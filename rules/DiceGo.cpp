#include "rules/DiceGo.h"

#include "rules/Constants.h"

namespace rb {

const std::map<int, std::string> Constants::DICE_TO_SPRITE_MAP = {
    {1, "Dice_1"}, {2, "Dice_2"}, {3, "Dice_3"}, {4, "Dice_4"}, {5, "Dice_5"}, {6, "Dice_6"}};

const std::map<int, int> Constants::DICE_TO_3SCORE_MAP = {{1, 1000}, {2, 200}, {3, 300},
                                                          {4, 400},  {5, 500}, {6, 600}};

void setDiceScores(GameObject& dice) {
    DiceGo& d = diceOf(dice);
    switch (d.mValue) {
        case 1:
            d.mScore = 100;
            d.mScoreForThrees = 1000;
            break;
        case 2:
            d.mScoreForThrees = 200;
            break;
        case 3:
            d.mScoreForThrees = 300;
            break;
        case 4:
            d.mScoreForThrees = 400;
            break;
        case 5:
            d.mScore = 50;
            d.mScoreForThrees = 500;
            break;
        case 6:
            d.mScoreForThrees = 600;
            break;
        default:
            break;
    }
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
