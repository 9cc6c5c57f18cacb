// Marks the current row of set-aside dice: what each die scores, the
// combination it belongs to, which dice count, and for four, five and six of a
// kind and the full house the row's own sum with the combination shown first.
// Which combination a row holds and what it is worth are the rules' answers;
// this file only shows them on the dice.
#include <algorithm>
#include <array>
#include <string>

#include "core/Scoring.h"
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

core::Combination ofAKind(int count) {
    switch (count) {
        case 4:
            return core::Combination::FourOfAKind;
        case 5:
            return core::Combination::FiveOfAKind;
        default:
            return core::Combination::SixOfAKind;
    }
}

const char* ofAKindMarker(int count) {
    switch (count) {
        case 4:
            return "value_4kind";
        case 5:
            return "value_5kind";
        default:
            return "value_6kind";
    }
}

// The dice of `row` that show none of `faces`.
DiceList diceWithout(const DiceList& row, std::initializer_list<int> faces) {
    DiceList rest;
    std::copy_if(row.begin(), row.end(), std::back_inserter(rest), [&](GameObject* d) {
        return std::find(faces.begin(), faces.end(), diceOf(*d).mValue) == faces.end();
    });
    return rest;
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
    const core::Faces faces = facesOf(row);
    const core::RowCombination combination = core::rowCombination(faces);
    if (combination.kind != ofAKind(count)) {
        return;
    }
    const DiceList group = splitByFace(row)[static_cast<size_t>(combination.face)];
    hideRowDiceValues(mFarkleRowIndex);
    enableRowDice(mFarkleRowIndex);
    show(*group.front(), ofAKindMarker(count), true);
    reArrangeDice(group, diceWithout(row, {combination.face}), core::rowOutcome(faces).value);
}

void GameScene::checkForFullHouse() {
    const DiceList& row = *currentRow();
    const core::Faces faces = facesOf(row);
    const core::RowCombination combination = core::rowCombination(faces);
    if (combination.kind != core::Combination::FullHouse) {
        return;
    }
    const ByFace byFace = splitByFace(row);
    const DiceList& threes = byFace[static_cast<size_t>(combination.face)];
    const DiceList& twos = byFace[static_cast<size_t>(combination.pairFace)];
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
    reArrangeDice(group, diceWithout(row, {combination.face, combination.pairFace}),
                  core::rowOutcome(faces).value);
}

void GameScene::checkForStraight() {
    const DiceList& row = *currentRow();
    if (core::rowCombination(facesOf(row)).kind != core::Combination::Straight) {
        return;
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
