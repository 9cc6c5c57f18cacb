// What the rules make of dice: the value of a row as the table finally
// shows it, which rows let the player go on, what a throw allows, and the
// chances of the throws themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "advisor/Dice.h"
#include "advisor/ThrowModel.h"
#include "core/Scoring.h"

namespace rb::core {

void PrintTo(const RowOutcome& o, std::ostream* os) {
    *os << "{" << o.value << (o.allCount ? ", all count}" : ", not all count}");
}

void PrintTo(const RowCombination& c, std::ostream* os) {
    *os << "{kind " << static_cast<int>(c.kind) << ", face " << c.face << ", pair " << c.pairFace
        << "}";
}

}  // namespace rb::core

namespace rb::advisor {

namespace {

std::string name(const std::vector<int>& faces) {
    std::string s = faces.empty() ? "empty" : "";
    for (int f : faces) {
        s += std::to_string(f);
    }
    return s;
}

struct ValueCase {
    std::vector<int> faces;
    int value;
};

// The count-based value (before combinations are marked), with its six-dice
// combinations.
TEST(AdvisorScoring, RowScoringValueByCounts) {
    const std::vector<ValueCase> cases = {
        {{}, 0},
        {{1}, 100},
        {{5}, 50},
        {{1, 5}, 150},
        {{2, 3, 4, 6}, 0},
        {{1, 1}, 200},
        {{5, 5}, 100},
        {{1, 1, 1}, 1000},
        {{4, 4, 4}, 400},
        {{1, 1, 1, 1}, 1100},
        {{1, 1, 1, 1, 1}, 1200},
        {{5, 5, 5, 5}, 550},
        {{5, 5, 5, 5, 5}, 600},
        {{2, 2, 2, 2}, 200},
        {{1, 1, 1, 5, 5, 5}, 1500},
        {{2, 2, 2, 3, 3, 3}, 500},
        {{1, 1, 1, 2, 2, 3}, 1000},
        {{1, 5, 2, 2, 3, 3}, 150},
        {{1, 1, 1, 1, 2, 2}, 1100},
        {{2, 2, 3, 3, 4, 4}, 500},
        {{1, 1, 5, 5, 2, 2}, 500},
        {{1, 2, 3, 4, 5, 6}, 1000},
        {{6, 6, 6, 6, 6, 6}, 6000},
        {{1, 1, 1, 1, 1, 1}, 6000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rowScoringValue(Faces::of(c.faces)), c.value) << name(c.faces);
    }
}

struct OutcomeCase {
    std::vector<int> faces;
    int value;
    bool allCount;
};

// The row sum as the table finally shows it, and whether every die counts:
// the marking's values for four, five and six of a kind and the full house
// replace the count-based value; a lone 2, 3, 4 or 6 does not count.
TEST(AdvisorScoring, RowOutcomeAsTheTableMarksIt) {
    const std::vector<OutcomeCase> cases = {
        {{}, 0, true},
        {{3}, 0, false},
        {{2}, 0, false},
        {{1, 5}, 150, true},
        {{1, 3}, 100, false},
        {{2, 2}, 0, false},
        {{2, 2, 2}, 200, true},
        {{1, 1, 1, 1}, 2000, true},
        {{2, 2, 2, 2}, 2000, true},
        {{5, 5, 5, 5}, 2000, true},
        {{2, 2, 2, 2, 3}, 2000, false},
        {{2, 2, 2, 2, 1}, 2100, true},
        {{2, 2, 2, 2, 5}, 2050, true},
        {{5, 5, 5, 5, 5}, 4000, true},
        {{1, 1, 1, 1, 1}, 4000, true},
        {{5, 5, 5, 5, 5, 1}, 4100, true},
        {{6, 6, 6, 6, 6, 2}, 4000, false},
        {{1, 5, 6, 6, 6, 6}, 2150, true},
        {{4, 4, 4, 4, 2, 2}, 2000, false},
        {{2, 2, 2, 2, 1, 1}, 2200, true},
        {{2, 2, 2, 2, 3, 3}, 2000, false},
        {{1, 1, 1, 1, 5, 5}, 2100, true},
        {{2, 2, 2, 3, 3}, 450, true},
        {{1, 1, 1, 5, 5}, 1250, true},
        {{5, 5, 5, 1, 1}, 750, true},
        {{3, 3, 3, 6, 6}, 550, true},
        {{4, 4, 4, 2, 2}, 650, true},
        {{6, 6, 6, 2, 2}, 850, true},
        {{3, 3, 3, 1, 1, 5}, 600, true},
        {{2, 2, 2, 3, 3, 1}, 550, true},
        {{2, 2, 2, 3, 3, 4}, 450, false},
        {{1, 1, 1, 5, 5, 5}, 1500, true},
        {{2, 2, 2, 3, 3, 3}, 500, true},
        {{2, 2, 3, 3, 4, 4}, 500, true},
        {{1, 1, 5, 5, 6, 6}, 500, true},
        {{1, 2, 3, 4, 5, 6}, 1000, true},
        {{4, 4, 4, 4, 4, 4}, 6000, true},
        {{1, 1, 1, 2, 3, 4}, 1000, false},
        {{1, 1, 1, 2, 2, 3}, 1250, false},
        {{5, 5, 5, 6, 6, 6}, 1100, true},
        {{2, 3, 4, 5, 6}, 50, false},
        {{1, 1, 1, 1, 1, 1}, 6000, true},
        {{3, 3, 3, 3, 3, 3}, 6000, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rowOutcome(Faces::of(c.faces)), (RowOutcome{c.value, c.allCount}))
            << name(c.faces);
    }
}

struct CombinationCase {
    std::vector<int> faces;
    core::RowCombination combination;
};

// The marking shows what this names, so rows that look like two combinations
// at once must come out as the one the table marks.
TEST(AdvisorScoring, TheCombinationOfARow) {
    using enum core::Combination;
    const std::vector<CombinationCase> cases = {
        {{2, 2, 2, 2, 3, 3}, {FourOfAKind, 2, 0}},  // not three pairs
        {{2, 2, 2, 3, 3, 3}, {None, 0, 0}},         // two threes: no full house
        {{4, 4, 4, 2, 2}, {FullHouse, 4, 2}},       // on five dice
        {{6, 6, 2, 2, 2, 1}, {FullHouse, 2, 6}},    // and beside a sixth die
        {{1, 1, 1, 1, 1, 5}, {FiveOfAKind, 1, 0}},  //
        {{3, 3, 3, 3, 3, 3}, {SixOfAKind, 3, 0}},   //
        {{1, 1, 5, 5, 6, 6}, {ThreePairs, 0, 0}},   //
        {{6, 5, 4, 3, 2, 1}, {Straight, 0, 0}},     //
        {{2, 2, 3, 3}, {None, 0, 0}},               // pairs need six dice
        {{1, 2, 3, 4, 5}, {None, 0, 0}},            // a straight needs six
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::rowCombination(Faces::of(c.faces)), c.combination) << name(c.faces);
    }
}

// The model lets a row whose dice all count throw again; the cup itself asks
// for a count-based value above 0. They must agree on every possible row.
TEST(AdvisorScoring, EveryRowWhoseDiceAllCountOpensTheCup) {
    for (int n = 1; n <= kDiceCount; ++n) {
        for (const WeightedThrow& t : allThrows(n)) {
            if (rowOutcome(t.faces).allCount) {
                EXPECT_GT(rowScoringValue(t.faces), 0) << t.faces.text();
            }
        }
    }
}

struct JudgeCase {
    std::vector<int> faces;
    bool scoring;
};

TEST(AdvisorScoring, ThrowJudgement) {
    const std::vector<JudgeCase> cases = {
        {{1, 2, 3, 4}, true},       {{5, 2, 2, 3, 3, 4}, true},
        {{2, 3, 4, 6}, false},      {{2, 2, 3, 3, 4}, false},
        {{4, 4, 4}, true},          {{2, 2, 2, 2, 3, 3}, true},
        {{2, 2, 3, 3, 6, 6}, true}, {{2, 2, 3, 3, 4, 6}, false},
        {{2, 2, 3, 3}, false},      {{6}, false},
        {{2, 2, 2, 3, 3, 3}, true}, {{3, 3, 4, 4, 6, 6}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(holdsScoringDie(Faces::of(c.faces)), c.scoring) << name(c.faces);
    }
}

// A scoring throw always offers a row to go on with, and a row never leaves
// a die of the throw unaccounted for.
TEST(AdvisorScoring, PlayableRowsOfEveryThrow) {
    for (int n = 1; n <= kDiceCount; ++n) {
        for (const WeightedThrow& t : allThrows(n)) {
            const auto rows = playableRows(t.faces);
            EXPECT_EQ(rows.empty(), !holdsScoringDie(t.faces)) << t.faces.text();
            for (const PlayableRow& r : rows) {
                EXPECT_TRUE(t.faces.contains(r.row));
                EXPECT_EQ(r.diceLeft, n - r.row.size());
                EXPECT_TRUE(rowOutcome(r.row).allCount);
                EXPECT_GT(r.value, 0);
            }
        }
    }
    // 1 1 5 2 3 6: 1, 5, 1 1, 1 5 and 1 1 5; never the 2, 3 or 6.
    const auto rows = playableRows(Faces::of({1, 1, 5, 2, 3, 6}));
    std::vector<std::string> seen;
    for (const auto& r : rows) {
        seen.push_back(r.row.text() + "=" + std::to_string(r.value));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1 1 5=250", "1 1=200", "1 5=150", "1=100", "5=50"}));
}

struct ChanceCase {
    int dice;
    double farkle;
    double bonus;
};

// Counted by hand: 4^n throws without a 1 or a 5, less those holding a three;
// on six dice the rest earn the bonus unless they are three pairs.
TEST(AdvisorScoring, ChancesOfFarkleAndBonus) {
    const std::vector<ChanceCase> cases = {
        {1, 4.0 / 6, 0},      {2, 16.0 / 36, 0},    {3, 60.0 / 216, 0},
        {4, 204.0 / 1296, 0}, {5, 600.0 / 7776, 0}, {6, 0, 1080.0 / 46656},
    };
    const ThrowModel& model = ThrowModel::get();
    for (const auto& c : cases) {
        const auto& forDice = model.byDice[static_cast<size_t>(c.dice)];
        EXPECT_NEAR(forDice.farkle, c.farkle, 1e-15) << c.dice;
        EXPECT_NEAR(forDice.bonus, c.bonus, 1e-15) << c.dice;
        double sum = forDice.farkle + forDice.bonus;
        for (const auto& k : forDice.kinds) {
            sum += k.probability;
        }
        EXPECT_NEAR(sum, 1.0, 1e-12) << c.dice;
    }
}

TEST(AdvisorScoring, AllThrowsAreEveryMultisetWithItsChance) {
    const int multisets[] = {1, 6, 21, 56, 126, 252, 462};
    for (int n = 0; n <= kDiceCount; ++n) {
        const auto throws = allThrows(n);
        EXPECT_EQ(static_cast<int>(throws.size()), multisets[n]) << n;
        double sum = 0;
        for (const auto& t : throws) {
            EXPECT_EQ(t.faces.size(), n);
            sum += t.probability;
        }
        EXPECT_NEAR(sum, 1.0, 1e-12) << n;
    }
    // Six different faces: 6! of 6^6 ordered throws.
    for (const auto& t : allThrows(6)) {
        if (t.faces == Faces::of({1, 2, 3, 4, 5, 6})) {
            EXPECT_NEAR(t.probability, 720.0 / 46656, 1e-15);
        }
    }
}

TEST(AdvisorScoring, ParseFaces) {
    EXPECT_EQ(parseFaces("1 5 5"), Faces::of({1, 5, 5}));
    EXPECT_EQ(parseFaces("155"), Faces::of({1, 5, 5}));
    EXPECT_EQ(parseFaces("5,1,5"), Faces::of({1, 5, 5}));
    EXPECT_EQ(parseFaces(""), Faces{});
    EXPECT_FALSE(parseFaces("1 7"));
    EXPECT_FALSE(parseFaces("0"));
    EXPECT_FALSE(parseFaces("1 2 3 4 5 6 1"));
    EXPECT_FALSE(parseFaces("-1"));
    EXPECT_EQ(Faces::of({5, 1, 5}).text(), "1 5 5");
}

}  // namespace
}  // namespace rb::advisor
