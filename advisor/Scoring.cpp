#include "advisor/Scoring.h"

namespace rb::advisor {
namespace {

int threeOfAKindValue(int face) {
    return face == 1 ? 1000 : 100 * face;
}

// 100 for a 1, 50 for a 5, nothing for any other face.
int singleValue(int face) {
    return face == 1 ? 100 : (face == 5 ? 50 : 0);
}

bool isSingleScorer(int face) {
    return face == 1 || face == 5;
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

bool isSixOfAKind(const Faces& row) {
    return firstFaceShown(row, 6) != 0;
}

bool isThreePairs(const Faces& row) {
    return row.size() == 6 && facesShownExactly(row, 2) == 3;
}

bool isStraight(const Faces& row) {
    return row.size() == 6 && facesShownExactly(row, 1) == 6;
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

int rowScoringValue(const Faces& row) {
    if (row.size() == 6) {
        if (isSixOfAKind(row)) {
            return 6000;
        }
        if (isThreePairs(row)) {
            return 500;
        }
        if (isStraight(row)) {
            return 1000;
        }
    }
    int value = 0;
    for (int f = 1; f <= 6; ++f) {
        value += (row[f] / 3) * threeOfAKindValue(f) + (row[f] % 3) * singleValue(f);
    }
    return value;
}

RowOutcome rowOutcome(const Faces& row) {
    const int n = row.size();

    // Six dice that are six of a kind, three pairs or a straight: every die
    // counts and the count-based value (with its six-dice combinations) stands.
    if (n == 6 && (isSixOfAKind(row) || isThreePairs(row) || isStraight(row))) {
        return {rowScoringValue(row), true};
    }

    // Four or five of a kind: a fixed value plus the other dice as singles.
    // Those others are at most two dice, so none of them is part of a three.
    for (const auto& [times, base] : {std::pair{4, 2000}, std::pair{5, 4000}}) {
        if (const int face = firstFaceShown(row, times); face != 0) {
            Faces others = row;
            others.counts[static_cast<size_t>(face)] = 0;
            return {base + singlesBonus(others), allSingleScorers(others)};
        }
    }

    // Full house: exactly three of one face and exactly two of another, on
    // five or six dice; the one die beside it on six dice counts as a single.
    if (n >= 5) {
        const int three = firstFaceShown(row, 3);
        const int two = firstFaceShown(row, 2);
        if (three != 0 && two != 0) {
            Faces others = row;
            others.counts[static_cast<size_t>(three)] = 0;
            others.counts[static_cast<size_t>(two)] = 0;
            return {threeOfAKindValue(three) + 250 + singlesBonus(others),
                    allSingleScorers(others)};
        }
    }

    // Otherwise the count-based value stands. Complete threes count, and so
    // does every 1 and 5; a 2, 3, 4 or 6 left over after its threes does not.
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

}  // namespace rb::advisor
