// Which moments a game comes to: the start of a round with its game score and
// farkle count, and the round total held with the dice to throw next.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "advisor/Reachable.h"

namespace rb::advisor {
namespace {

// Feeds tables of moments to both forms of checkReachable, one taking a game situation at the
// start of a round and one taking a round total with the dice to throw next. A reachable moment
// must pass without an exception, an unreachable one must raise std::invalid_argument. The game
// table also pins the wording of the refusal, while the round table looks only at the exception's
// type. A last sweep over larger round totals expects no refusal at all.
struct GameMoment {
    GameSituation situation;  // rounds played, score, farkle count
    bool reachable;
    const char* how;  // how a game gets there, or what it shows instead
};

// A farkle adds nothing, the third in a count costs 500 and clears it, and a bank adds at least
// 300 and clears it too. So 9 rounds, -700 and a count of 2 fit one bank of 300 and then eight
// farkles: two penalties give 300 - 1000 = -700, and two farkles remain.
TEST(AdvisorReachable, GameStartsOnlyWhereEarlierRoundsLead) {
    const std::vector<GameMoment> cases = {
        {{0, 0, 0}, true, "the first round"},
        {{0, 5000, 0}, false, "the score there is 0"},
        {{0, 0, 2}, false, "no game has a farkle count of 2 at the start of round 1"},
        {{0, -1450, 2}, false, "no game has a farkle count of 2"},
        {{1, 0, 1}, true, "a farkle"},
        {{1, 300, 0}, true, "the smallest bank"},
        {{1, 5000, 0}, true, "a big bank"},
        {{1, 0, 0}, false, "the score there is from 300 up"},
        {{1, 250, 0}, false, "from 300 up"},
        {{1, 300, 2}, false, "no game has a farkle count of 2 at the start of round 2"},
        {{2, 0, 2}, true, "two farkles"},
        {{2, 0, 0}, false, "from 300 up"},
        {{2, 1200, 2}, false, "the score there is 0"},
        {{3, -500, 0}, true, "three farkles cost 500"},
        {{3, 300, 2}, true, "a bank, then two farkles"},
        {{3, 0, 2}, false, "from 300 up"},
        {{3, -1000, 0}, false, "-500 or from 300 up"},
        {{4, -200, 0}, true, "three farkles, then a bank of 300"},
        {{4, -500, 1}, true, "four farkles"},
        {{6, -1000, 0}, true, "six farkles"},
        {{6, -850, 0}, false, "-1000 or from -200 up"},
        {{8, -1000, 2}, true, "eight farkles"},
        {{9, -1500, 0}, true, "nine farkles"},
        {{9, -700, 2}, true, "a bank of 300, then eight farkles"},
        {{9, -1000, 2}, false, "from -700 up"},
    };
    for (const auto& c : cases) {
        const std::string moment = std::to_string(c.situation.round) + " rounds played, score " +
                                   std::to_string(c.situation.score) + ", farkles " +
                                   std::to_string(c.situation.farkles) + ": " + c.how;
        if (c.reachable) {
            EXPECT_NO_THROW(checkReachable(c.situation)) << moment;
            continue;
        }
        try {
            checkReachable(c.situation);
            ADD_FAILURE() << moment << " is accepted";
        } catch (const std::invalid_argument& e) {
            // For a refused moment `how` must occur word for word in the exception's text, so
            // rewording one side alone can break the case; for an accepted moment it is just a
            // label.
            EXPECT_NE(std::string(e.what()).find(c.how), std::string::npos) << moment << "\n"
                                                                            << e.what();
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
        }
    }
}

struct RoundMoment {
    int total;
    int dice;
    bool reachable;
    // Printed on failure only; unlike the game table's text it is not compared with the
    // exception's message.
    const char* how;
};

// Emptying the board brings back six dice, so a total can be a full board plus part of the next.
// 350 with 5 dice is six 5s (300) and one more 5, while 300 with 5 dice fits neither one die alone
// (50 or 100) nor a full board and one die (350 or more).
TEST(AdvisorReachable, RoundHoldsOnlyTotalsItsRowsAddUpTo) {
    const std::vector<RoundMoment> cases = {
        {0, 6, true, "the round's first throw"},
        {0, 5, false, "nothing set aside leaves six dice"},
        {50, 5, true, "a 5 set aside"},
        {100, 5, true, "a 1 set aside"},
        {150, 5, false, "one die is worth 100 at most"},
        {300, 5, false, "one die after nothing, or after at least 300 of a full board"},
        {350, 5, true, "six dice one by one, then a 5"},
        {100, 3, false, "three dice are worth 150 at least"},
        {150, 3, true, "three 5s in three throws"},
        {50, 1, false, "five dice are worth 250 at least"},
        {250, 1, true, "five 5s in five throws"},
        {550, 1, true, "a full board of 300, then five 5s"},
        {50, 6, false, "a full board is worth 300 at least"},
        {250, 6, false, "a full board is worth 300 at least"},
        {300, 6, true, "six 5s in six throws"},
        {500, 6, true, "three pairs"},
        {2500, 3, true, "beyond the table"},
    };
    for (const auto& c : cases) {
        const std::string moment =
            std::to_string(c.total) + " with " + std::to_string(c.dice) + " dice: " + c.how;
        if (c.reachable) {
            EXPECT_NO_THROW(checkReachable(c.total, c.dice)) << moment;
        } else {
            EXPECT_THROW(checkReachable(c.total, c.dice), std::invalid_argument) << moment;
        }
    }
}

// Totals beyond the table are taken as held with any dice; the table's own
// upper part must show the same.
TEST(AdvisorReachable, EveryTotalFrom600IsHeldWithAnyDice) {
    // 600 with 1 die, for example, is a full board of 300, then four 5s and a 1 for another 300.
    for (int total = 600; total <= 2000; total += 50) {
        for (int dice = 1; dice <= 6; ++dice) {
            EXPECT_NO_THROW(checkReachable(total, dice)) << total << " with " << dice;
        }
    }
}

}  // namespace
}  // namespace rb::advisor
