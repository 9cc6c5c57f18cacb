#include "core/Scoring.h"

#include "core/Rules.h"

namespace rb::core {
namespace {

bool isSingleScorer(int face) {
    return singleValue(face) > 0;
}

int facesShownExactly(const Faces& dice, int times) {
    int n = 0;
    for (int f = 1; f <= 6; ++f) {
        n += dice[f] == times ? 1 : 0;
    }
    return n;
}

// The lowest face shown by exactly `times` dice, or 0.
int firstFaceShown(const Faces& dice, int times) {
    for (int f = 1; f <= 6; ++f) {
        if (dice[f] == times) {
            return f;
        }
    }
    return 0;
}

// Every die of these faces counts as a single scorer.
bool allSingleScorers(const Faces& dice) {
    for (int f = 1; f <= 6; ++f) {
        if (dice[f] > 0 && !isSingleScorer(f)) {
            return false;
        }
    }
    return true;
}

int singlesBonus(const Faces& dice) {
    int bonus = 0;
    for (int f = 1; f <= 6; ++f) {
        bonus += dice[f] * singleValue(f);
    }
    return bonus;
}

}  // namespace

int countValue(const Faces& row) {
    int value = 0;
    for (int f = 1; f <= 6; ++f) {
        value += (row[f] / 3) * threeOfAKindValue(f) + (row[f] % 3) * singleValue(f);
    }
    return value;
}

bool isSixOfAKind(const Faces& row) {
    return firstFaceShown(row, kDiceCount) != 0;
}

int pairsBySplit(const Faces& row) {
    const int n = row.size();
    int pairs = 0;
    for (int f = 1; f <= 6; ++f) {
        pairs += (row[f] == 2 ? 1 : 0) + (n - row[f] == 2 ? 1 : 0);
    }
    return pairs;
}

bool isThreePairs(const Faces& row) {
    return row.size() == kDiceCount && facesShownExactly(row, 2) == 3;
}

bool isStraight(const Faces& row) {
    return row.size() == kDiceCount && facesShownExactly(row, 1) == kDiceCount;
}

int rowScoringValue(const Faces& row) {
    if (row.size() == kDiceCount) {
        if (isSixOfAKind(row)) {
            return kSixOfAKind;
        }
        if (isThreePairs(row)) {
            return kThreePairs;
        }
        if (isStraight(row)) {
            return kStraight;
        }
    }
    return countValue(row);
}

RowCombination rowCombination(const Faces& row) {
    const int n = row.size();
    if (n == kDiceCount) {
        if (const int face = firstFaceShown(row, kDiceCount); face != 0) {
            return {Combination::SixOfAKind, face, 0};
        }
        if (isThreePairs(row)) {
            return {Combination::ThreePairs, 0, 0};
        }
        if (isStraight(row)) {
            return {Combination::Straight, 0, 0};
        }
    }
    if (const int face = firstFaceShown(row, 4); face != 0) {
        return {Combination::FourOfAKind, face, 0};
    }
    if (const int face = firstFaceShown(row, 5); face != 0) {
        return {Combination::FiveOfAKind, face, 0};
    }
    if (n >= 5) {
        const int three = firstFaceShown(row, 3);
        const int two = firstFaceShown(row, 2);
        if (three != 0 && two != 0) {
            return {Combination::FullHouse, three, two};
        }
    }
    return {};
}

RowOutcome rowOutcome(const Faces& row) {
    const RowCombination combination = rowCombination(row);
    Faces others = row;
    switch (combination.kind) {
        // Every die counts and the count-based value, with its six-dice
        // combinations, stands.
        case Combination::SixOfAKind:
        case Combination::ThreePairs:
        case Combination::Straight:
            return {rowScoringValue(row), true};
        // A fixed value plus the other dice as singles. Those others are at
        // most two dice, so none of them is part of a three.
        case Combination::FourOfAKind:
        case Combination::FiveOfAKind: {
            const int times = row[combination.face];
            others.counts[static_cast<size_t>(combination.face)] = 0;
            return {ofAKindValue(times) + singlesBonus(others), allSingleScorers(others)};
        }
        // The one die beside a full house on six dice counts as a single.
        case Combination::FullHouse:
            others.counts[static_cast<size_t>(combination.face)] = 0;
            others.counts[static_cast<size_t>(combination.pairFace)] = 0;
            return {threeOfAKindValue(combination.face) + kFullHouseBonus + singlesBonus(others),
                    allSingleScorers(others)};
        case Combination::None:
            break;
    }
    // The count-based value stands. Complete threes count, and so does every
    // 1 and 5; a 2, 3, 4 or 6 left over after its threes does not.
    bool allCount = true;
    for (int f = 1; f <= 6; ++f) {
        if (!isSingleScorer(f) && row[f] % 3 != 0) {
            allCount = false;
        }
    }
    return {rowScoringValue(row), allCount};
}

bool holdsScoringDie(const Faces& thrown) {
    if (thrown[1] > 0 || thrown[5] > 0) {
        return true;
    }
    for (int f = 1; f <= 6; ++f) {
        if (thrown[f] >= 3) {
            return true;
        }
    }
    return isThreePairs(thrown);
}

}  // namespace rb::core
