// Marks the current row of set-aside dice: what each die scores, the
// combination it belongs to, which dice count, and for four, five and six of a
// kind and the full house the row's own sum with the combination shown first.
#include <algorithm>
#include <array>
#include <string>

#include "core/Rules.h"
#include "rules/DiceGo.h"
#include "rules/ThrowJudgement.h"
#include "table/GameScene.h"

namespace rb {
namespace {
using ByFace = std::array<DiceList, 7>;

ByFace splitByFace(const DiceList& row) {
    ByFace out;
    for (GameObject* die : row) {
        const int v = diceOf(*die).mValue;
        if (v >= 1 && v <= 6) {
            out[static_cast<size_t>(v)].push_back(die);
        }
    }
    return out;
}

void show(GameObject& die, const char* marker, bool shown) {
    if (GameObject* child = die.findChild(marker)) {
        child->setActive(shown);
    }
}

void setMarkerLabel(GameObject& die, const char* marker, const std::string& text) {
    if (GameObject* child = die.findChild(marker)) {
        if (GameObject* label = child->findChild("label")) {
            if (auto* l = label->getComponent<Label>()) {
                l->text = text;
            }
        }
    }
}

int bonusOf(const DiceList& rest) {
    int bonus = 0;
    for (GameObject* die : rest) {
        bonus += core::singleValue(diceOf(*die).mValue);
    }
    return bonus;
}
}  // namespace

void GameScene::showDiceValueOnBoard() {
    DiceList* row = currentRow();
    if (row == nullptr) {
        return;
    }
    const ByFace faces = splitByFace(*row);
    const size_t n = row->size();
    hideRowDiceValues(mFarkleRowIndex);
    for (int f = 1; f <= 6; ++f) {
        updateDiceValuesonGrid(faces[static_cast<size_t>(f)]);
    }
    if (n < 4) {
        return;
    }
    checkForSimilarOfAKind(4);
    if (n == 4) {
        return;
    }
    checkForSimilarOfAKind(5);
    checkForFullHouse();
    if (n != 6) {
        return;
    }
    checkForSimilarOfAKind(6);
    checkFor3Pairs(*currentRow(), true, [this](GameObject& die) { markThreePairs(die); });
    checkForStraight();
}

void GameScene::updateDiceValuesonGrid(const DiceList& numsList) {
    const size_t s = numsList.size();
    size_t firstSingle = 0;
    if (s >= 3) {
        for (GameObject* die : numsList) {
            show(*die, "value", false);
            show(*die, "value_three", false);
        }
        const size_t sets = s / 3;
        for (size_t g = 0; g < sets; ++g) {
            GameObject& first = *numsList[3 * g];
            show(first, "value_three", true);
            const DiceGo& record = diceOf(first);
            if (record.mScoreForThrees > 0) {
                setMarkerLabel(first, "value_three", std::to_string(record.mScoreForThrees));
                for (size_t k = 0; k < 3; ++k) {
                    tint(*numsList[3 * g + k], mDiceEnabledColor);
                    diceOf(*numsList[3 * g + k]).mState = true;
                }
            }
        }
        firstSingle = 3 * sets;
    }
    for (size_t i = firstSingle; i < s; ++i) {
        GameObject& die = *numsList[i];
        DiceGo& record = diceOf(die);
        if (record.mScore > 0) {
            setMarkerLabel(die, "value", std::to_string(record.mScore));
            tint(die, mDiceEnabledColor);
            record.mState = true;
        } else {
            setMarkerLabel(die, "value", "?");
            tint(die, mDiceDisabledColor);
            record.mState = false;
        }
        show(die, "value", true);
    }
}

void GameScene::checkForSimilarOfAKind(int count) {
    const DiceList& row = *currentRow();
    if (row.size() < static_cast<size_t>(count)) {
        return;
    }
    const ByFace faces = splitByFace(row);
    int face = 0;
    for (int f = 1; f <= 6 && face == 0; ++f) {
        if (faces[static_cast<size_t>(f)].size() == static_cast<size_t>(count)) {
            face = f;
        }
    }
    if (face == 0) {
        return;
    }
    const DiceList group = faces[static_cast<size_t>(face)];
    hideRowDiceValues(mFarkleRowIndex);
    enableRowDice(mFarkleRowIndex);
    DiceList rest;
    std::copy_if(row.begin(), row.end(), std::back_inserter(rest),
                 [face](GameObject* d) { return diceOf(*d).mValue != face; });
    switch (count) {
        case 4:
            show(*group.front(), "value_4kind", true);
            break;
        case 5:
            show(*group.front(), "value_5kind", true);
            break;
        default:
            show(*group.front(), "value_6kind", true);
            break;
    }
    reArrangeDice(group, rest, core::ofAKindValue(count) + bonusOf(rest));
}

void GameScene::checkForFullHouse() {
    const DiceList& row = *currentRow();
    const ByFace faces = splitByFace(row);
    if (row.size() < 5) {
        return;
    }
    int three = 0, two = 0;
    for (int f = 1; f <= 6 && three == 0; ++f) {
        if (faces[static_cast<size_t>(f)].size() == 3) {
            three = f;
        }
    }
    if (three == 0) {
        return;
    }
    for (int f = 1; f <= 6 && two == 0; ++f) {
        if (faces[static_cast<size_t>(f)].size() == 2) {
            two = f;
        }
    }
    if (two == 0) {
        return;
    }
    const DiceList& threes = faces[static_cast<size_t>(three)];
    const DiceList& twos = faces[static_cast<size_t>(two)];
    for (GameObject* die : threes) {
        show(*die, "value", false);
        show(*die, "value_three", false);
    }
    for (GameObject* die : twos) {
        show(*die, "value", false);
        show(*die, "value_three", false);
        tint(*die, mDiceEnabledColor);
        diceOf(*die).mState = true;
    }
    show(*threes.front(), "value_fullhouse", true);
    DiceList group = threes;
    group.insert(group.end(), twos.begin(), twos.end());
    DiceList rest;
    std::copy_if(row.begin(), row.end(), std::back_inserter(rest), [&](GameObject* d) {
        const int v = diceOf(*d).mValue;
        return v != three && v != two;
    });
    reArrangeDice(group, rest,
                  core::threeOfAKindValue(three) + core::kFullHouseBonus + bonusOf(rest));
}

void GameScene::checkForStraight() {
    const DiceList& row = *currentRow();
    const ByFace faces = splitByFace(row);
    for (int f = 1; f <= 6; ++f) {
        if (faces[static_cast<size_t>(f)].size() != 1) {
            return;
        }
    }
    hideRowDiceValues(mFarkleRowIndex);
    enableRowDice(mFarkleRowIndex);
    show(*row.front(), "value_straight", true);
}

void GameScene::markThreePairs(GameObject& markerDie) {
    hideRowDiceValues(mFarkleRowIndex);
    enableRowDice(mFarkleRowIndex);
    show(markerDie, "value_3pair", true);
}

void GameScene::reArrangeDice(const DiceList& groupedDice, const DiceList& remDice, int sum) {
    updateRowSum(sum);
    DiceList list = groupedDice;
    list.insert(list.end(), remDice.begin(), remDice.end());
    mFarkle->reposition(list, mFarkleRowIndex);
    if (remDice.empty()) {
        return;
    }
    const ByFace faces = splitByFace(remDice);
    for (int f = 1; f <= 6; ++f) {
        updateDiceValuesonGrid(faces[static_cast<size_t>(f)]);
    }
}

}  // namespace rb
