// Judging dice by their faces: farkles, three pairs and its marker die, rows
// holding a die that does not count, and the list-difference diagnostic.
#include <gtest/gtest.h>

#include "unit/FacesText.h"

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "rules/DiceGo.h"
#include "rules/ThrowJudgement.h"

namespace rb {
namespace {

using test::facesName;
using test::facesText;

// GoogleTest needs parameter names that are unique within a suite, so two rows of one suite must
// not hold the same faces in the same order. Works for any case type with a faces member.
template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& info) {
    return facesName(info.param.faces);
}

// Owns the engine in which the dice live. The lists from make hold plain pointers to those
// objects, so a Dice must outlive each list it made.
class Dice {
  public:
    DiceList make(const std::vector<int>& faces) {
        DiceList dice;
        for (int f : faces) {
            auto& die = engine.createObject("die");
            // The face is set before setDiceScores runs, so that call already sees the value of
            // this die.
            die.addComponent<DiceGo>().mValue = f;
            setDiceScores(die);
            dice.push_back(&die);
        }
        return dice;
    }
    Engine engine;
};

struct FacesCase {
    std::vector<int> faces;
    bool expected;
};

// GoogleTest finds this overload through the argument's namespace and uses it to show the faces in
// failure messages instead of raw bytes.
void PrintTo(const FacesCase& c, std::ostream* os) {
    *os << facesText(c.faces);
}

// ---- Farkle ----------------------------------------------------------------

class IsFarkle : public testing::TestWithParam<FacesCase> {};

TEST_P(IsFarkle, JudgesTheThrow) {
    Dice d;
    EXPECT_EQ(isFarkle(d.make(GetParam().faces)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Throws, IsFarkle,
    testing::Values(
        // A single 1 or 5 among any other dice scores.
        FacesCase{{1}, false}, FacesCase{{5}, false}, FacesCase{{2, 3, 1, 4, 6, 6}, false},
        FacesCase{{6, 4, 2, 5}, false}, FacesCase{{2, 2, 3, 3, 4, 1}, false},
        // Three or more of a face score, also inside four of a kind with a pair.
        FacesCase{{4, 4, 4}, false}, FacesCase{{2, 2, 2, 2, 3, 3}, false},
        FacesCase{{6, 3, 6, 2, 6}, false}, FacesCase{{3, 3, 3, 3, 3, 3}, false},
        // Three pairs score on six dice only.
        FacesCase{{2, 2, 3, 3, 6, 6}, false}, FacesCase{{6, 2, 3, 6, 2, 3}, false},
        FacesCase{{2, 2, 3, 3}, true}, FacesCase{{2, 2, 3, 3, 4, 6}, true},
        // Nothing scores.
        FacesCase{{2, 3, 4, 6}, true}, FacesCase{{2, 2, 3, 3, 4}, true}, FacesCase{{6}, true},
        FacesCase{{4, 4, 6, 6, 2}, true}, FacesCase{{}, true}),
    caseName<FacesCase>);

// The game's scoring combinations, as a predicate on how many dice of each
// face a set-aside group holds (counts[f] for f = 1..6).
bool isScoringCombination(const std::array<int, 7>& counts) {
    // facesShown counts the different faces present. The other three count faces held exactly
    // once, twice or three times, so four of a kind adds to none of them.
    int total = 0, facesShown = 0, singles = 0, pairs = 0, triples = 0;
    // Index 0 is never used, which lets a face serve directly as its own index.
    for (int f = 1; f <= 6; ++f) {
        total += counts[f];
        facesShown += counts[f] > 0;
        singles += counts[f] == 1;
        pairs += counts[f] == 2;
        triples += counts[f] == 3;
    }
    const bool singleOneOrFive = total == 1 && (counts[1] == 1 || counts[5] == 1);
    const bool threeToSixOfAKind = facesShown == 1 && total >= 3;
    // The total of five matters: 2, 2, 2, 3, 3 passes, while 2, 2, 2, 3, 3, 6 as one group does
    // not, because the 6 would be left unused.
    const bool fullHouse = total == 5 && triples == 1 && pairs == 1;
    const bool threePairs = total == 6 && pairs == 3;
    const bool straight = total == 6 && singles == 6;
    // An empty group gives false, since each rule needs at least one die. The search can therefore
    // include the empty pick without special handling.
    return singleOneOrFive || threeToSixOfAKind || fullHouse || threePairs || straight;
}

// Whether any group of the thrown dice is a scoring combination: tries every
// non-empty sub-multiset of the throw.
bool anyScoringGroup(const std::array<int, 7>& thrown) {
    std::array<int, 7> pick{};
    // The lambda receives itself as an argument because a lambda stored in an auto variable cannot
    // name itself in its own initialiser.
    auto search = [&](auto&& self, int face) -> bool {
        if (face > 6) {
            return isScoringCombination(pick);
        }
        // Tries each count from none up to all thrown dice of this face, then moves on to the next
        // face. A throw of 2, 2, 3 gives 3 x 2 = 6 picks. The loop can leave pick[face] one too
        // high, but it is set back to 0 before a deeper call reads it again.
        for (pick[face] = 0; pick[face] <= thrown[face]; ++pick[face]) {
            if (self(self, face + 1)) {
                return true;
            }
        }
        return false;
    };
    return search(search, 1);
}

TEST(IsFarkleProperty, FarkleExactlyWhenNoGroupOfTheThrowScores) {
    Dice d;
    // Six dice are made once and given new faces for each throw, which avoids creating objects for
    // all 55986 throws.
    const DiceList six = d.make({1, 1, 1, 1, 1, 1});
    std::array<DiceGo*, 6> records{};
    for (size_t i = 0; i < six.size(); ++i) {
        records[i] = &diceOf(*six[i]);
    }
    // Every ordered throw of 1 to 6 dice, so every multiset of faces in every order.
    for (size_t n = 1; n <= 6; ++n) {
        // Copies pointers to the first n dice, so writing through records also changes the dice in
        // this list.
        const DiceList thrown(six.begin(), six.begin() + static_cast<std::ptrdiff_t>(n));
        std::vector<int> faces(n, 1);
        int farkles = 0;
        while (true) {
            std::array<int, 7> counts{};
            for (size_t i = 0; i < n; ++i) {
                // Only mValue is rewritten and setDiceScores is not called again, so the
                // comparison relies on isFarkle judging by mValue.
                records[i]->mValue = faces[i];
                ++counts[faces[i]];
            }
            const bool farkle = isFarkle(thrown);
            ASSERT_EQ(farkle, !anyScoringGroup(counts)) << facesText(faces);
            farkles += farkle;
            size_t i = 0;  // next throw: count up in base 6
            // Position 0 is the fastest digit. Each leading 6 goes back to 1 and carries on, so 6,
            // 6, 3 is followed by 1, 1, 4.
            while (i < n && faces[i] == 6) {
                faces[i++] = 1;
            }
            // The carry ran past the last die, so the throw was all sixes and each throw of this
            // size has been seen.
            if (i == n) {
                break;
            }
            ++faces[i];
        }
        // Guards the oracle against calling every throw a scoring one.
        EXPECT_GT(farkles, 0) << n << " dice";
    }
}

// ---- Three pairs -----------------------------------------------------------

class CheckFor3Pairs : public testing::TestWithParam<FacesCase> {};

TEST_P(CheckFor3Pairs, RecognisesThreeDifferentPairs) {
    Dice d;
    // The same row goes through both calls, so the only difference between them is the updateDice
    // argument.
    const DiceList row = d.make(GetParam().faces);
    int marks = 0;
    const ThreePairsMarking mark = [&](GameObject&) { ++marks; };
    EXPECT_EQ(checkFor3Pairs(row, false, mark), GetParam().expected);
    EXPECT_EQ(marks, 0) << "never marks without updateDice";
    EXPECT_EQ(checkFor3Pairs(row, true, mark), GetParam().expected);
    // One mark for the whole row, not one for each pair, and none when the row is refused.
    EXPECT_EQ(marks, GetParam().expected ? 1 : 0);
}

// The refused rows include near misses: four of a kind with a pair, two triples, and two pairs
// with two odd dice.
INSTANTIATE_TEST_SUITE_P(
    Rows, CheckFor3Pairs,
    testing::Values(FacesCase{{1, 1, 5, 5, 2, 2}, true}, FacesCase{{2, 2, 3, 3, 4, 4}, true},
                    FacesCase{{6, 3, 2, 6, 3, 2}, true}, FacesCase{{6, 6, 6, 6, 3, 3}, false},
                    FacesCase{{2, 2, 2, 4, 4, 4}, false}, FacesCase{{2, 2, 3, 3, 4, 6}, false},
                    FacesCase{{1, 2, 3, 4, 5, 6}, false}, FacesCase{{5, 5, 5, 5, 5, 5}, false},
                    FacesCase{{2, 2, 3, 3}, false}, FacesCase{{2, 2, 3, 3, 4}, false},
                    FacesCase{{}, false}),
    caseName<FacesCase>);

struct MarkerCase {
    std::vector<int> faces;
    size_t markerIndex;  // the first die, in row order, of the lowest paired face
};

void PrintTo(const MarkerCase& c, std::ostream* os) {
    *os << facesText(c.faces);
}

class ThreePairsMarker : public testing::TestWithParam<MarkerCase> {};

TEST_P(ThreePairsMarker, GoesOnTheFirstDieOfTheLowestPair) {
    Dice d;
    const DiceList row = d.make(GetParam().faces);
    std::vector<GameObject*> marked;
    // Stops here on failure, as does the size check below, so that marked[0] is read only when it
    // exists.
    ASSERT_TRUE(checkFor3Pairs(row, true, [&](GameObject& die) { marked.push_back(&die); }));
    ASSERT_EQ(marked.size(), 1u);
    // Compares object addresses, because the two dice of a pair show the same face. In 6, 4, 6, 3,
    // 4, 3 the lowest pair is the 3s, whose first die is at index 3.
    EXPECT_EQ(marked[0], row[GetParam().markerIndex]);
}

INSTANTIATE_TEST_SUITE_P(Rows, ThreePairsMarker,
                         testing::Values(MarkerCase{{1, 1, 5, 5, 2, 2}, 0},
                                         MarkerCase{{5, 2, 1, 5, 1, 2}, 2},
                                         MarkerCase{{6, 4, 6, 3, 4, 3}, 3},
                                         MarkerCase{{2, 6, 6, 4, 4, 2}, 0}),
                         caseName<MarkerCase>);

TEST(CheckFor3PairsHook, MarkingWithoutAHookStillAnswers) {
    Dice d;
    EXPECT_TRUE(checkFor3Pairs(d.make({3, 4, 3, 4, 6, 6}), true));
}

// ---- Dice that do not count ------------------------------------------------

struct StatesCase {
    std::vector<bool> states;
    bool expected;
};

// The suite below gives no name function, so its tests are only numbered. This text of T and F
// tells which row failed.
void PrintTo(const StatesCase& c, std::ostream* os) {
    for (bool b : c.states) {
        *os << (b ? 'T' : 'F');
    }
}

class HasNoScoringDice : public testing::TestWithParam<StatesCase> {};

TEST_P(HasNoScoringDice, TrueWhenAnyDieDoesNotCount) {
    Dice d;
    // All dice show 2, so the rows differ only in length and in mState.
    DiceList row = d.make(std::vector<int>(GetParam().states.size(), 2));
    for (size_t i = 0; i < row.size(); ++i) {
        // Set after make, so the state under test is the last thing written to the die. One false
        // state is enough for a true answer.
        diceOf(*row[i]).mState = GetParam().states[i];
    }
    EXPECT_EQ(hasNoScoringDice(&row), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, HasNoScoringDice,
                         testing::Values(StatesCase{{}, false}, StatesCase{{true}, false},
                                         StatesCase{{true, true, true, true, true, true}, false},
                                         StatesCase{{false}, true},
                                         StatesCase{{true, true, false}, true},
                                         StatesCase{{false, true, true, true, true, true}, true},
                                         StatesCase{{false, false}, true}));

TEST(HasNoScoringDiceNoRow, AbsentRowGivesFalse) {
    EXPECT_FALSE(hasNoScoringDice(nullptr));
}

// ---- List difference diagnostic --------------------------------------------

TEST(HasSameDice, LogsTheDistinctDiceMissingFromTheSecondListAndIsFalse) {
    // Dice are told apart by object, not by face. The answer is false even for two identical
    // lists, so the result carries no comparison; only the logged count does.
    Dice d;
    const DiceList dice = d.make({1, 2, 3, 4});
    const DiceList& all = dice;
    const struct {
        DiceList first, second;
        std::string line;
    } cases[] = {
        {all, all, "firstNotSecond: 0"},
        {{dice[0], dice[1]}, {dice[1], dice[0]}, "firstNotSecond: 0"},
        {{}, all, "firstNotSecond: 0"},
        {all, {}, "firstNotSecond: 4"},
        {{dice[0], dice[2], dice[2], dice[3]}, {dice[3]}, "firstNotSecond: 2"},
        {{dice[0]}, {dice[1], dice[2], dice[3]}, "firstNotSecond: 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh capture for each case keeps the lines of earlier calls out of the exact
        // comparison below. With dice 0, 2, 2, 3 against die 3, the repeated die counts once,
        // giving 2.
        LogCapture log;
        EXPECT_FALSE(hasSameDice(c.first, c.second));
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
    }
}

}  // namespace
}  // namespace rb
