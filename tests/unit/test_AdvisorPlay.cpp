// Whole games played with the solver's policy on the rules' own dice: the
// mean final score and the verdict rates agree with what the solver predicts
// from the start of a game, and the advice follows the same values.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "advisor/Advice.h"
#include "advisor/Parallel.h"
#include "advisor/Solver.h"
#include "advisor/ThrowModel.h"
#include "core/Rules.h"
#include "core/Scoring.h"

namespace rb::advisor {
namespace {

const Solution& solution() {
    static const std::shared_ptr<const Solution> s = Solution::solve();
    return *s;
}

const Solution& averageOnly() {
    static const std::shared_ptr<const Solution> s = [] {
        SolveOptions o;
        o.verdicts = {};
        return Solution::solve(o);
    }();
    return *s;
}

Faces roll(int dice, std::mt19937_64& rng) {
    std::uniform_int_distribution<int> face(1, 6);
    Faces out;
    for (int i = 0; i < dice; ++i) {
        ++out.counts[static_cast<size_t>(face(rng))];
    }
    return out;
}

// How a player chooses after a scoring throw: the round total and the dice to
// throw next, and whether to bank now.
struct Choice {
    int total;
    int dice;
    bool bank;
};
using Chooser = std::function<Choice(const GameSituation&, int total, const Faces& thrown)>;

// One game on the rules' own dice.
int playGame(const Chooser& choose, std::mt19937_64& rng) {
    GameSituation game;
    for (; game.round < kRounds; ++game.round) {
        int total = 0;
        int dice = kDiceCount;
        for (;;) {
            const Faces thrown = roll(dice, rng);
            if (!holdsScoringDie(thrown)) {
                if (dice == kDiceCount) {
                    game.score += total + kSixDiceBonus;
                    game.farkles = 0;
                } else if (++game.farkles == kFarklesPerPenalty) {
                    game.score -= kFarklePenalty;
                    game.farkles = 0;
                }
                break;
            }
            const Choice c = choose(game, total, thrown);
            total = c.total;
            dice = c.dice;
            if (c.bank) {
                game.score += total;
                game.farkles = 0;
                break;
            }
        }
    }
    return game.score;
}

// The best choices for `goal`, taken from the values of the round.
Chooser bestFor(Goal goal) {
    const Solution& sol = goal == Goal::BestAverage ? averageOnly() : solution();
    return [&sol, goal](const GameSituation& game, int total, const Faces& thrown) {
        const RoundValues values = sol.round(goal, game);
        double best = -1;
        Choice c{0, 0, false};
        for (const PlayableRow& row : playableRows(thrown)) {
            const int next = diceToThrowAfter(row.diceLeft);
            const double v = values.standing(total + row.value, next);
            if (v > best) {
                best = v;
                c = {total + row.value, next, false};
            }
        }
        c.bank = c.total >= kBankMinimum && values.bank(c.total) >= values.throwOn(c.total, c.dice);
        return c;
    };
}

// The largest row of every throw; bank when `bankNow` says so.
Chooser ruleOfThumb(std::function<bool(int total, int diceLeft)> bankNow) {
    return [bankNow](const GameSituation&, int total, const Faces& thrown) {
        const PlayableRow row = playableRows(thrown).front();
        const int after = total + row.value;
        return Choice{after, diceToThrowAfter(row.diceLeft),
                      after >= kBankMinimum && bankNow(after, row.diceLeft)};
    };
}

std::vector<int> playMany(const Chooser& choose, int games, uint64_t seed) {
    std::vector<int> scores(static_cast<size_t>(games));
    parallelFor(scores.size(), 0, [&](size_t i, unsigned) {
        std::mt19937_64 rng(seed + i);
        scores[i] = playGame(choose, rng);
    });
    return scores;
}

std::vector<int> playMany(Goal goal, int games, uint64_t seed) {
    return playMany(bestFor(goal), games, seed);
}

struct Moments {
    double mean = 0;
    double se = 0;
};

Moments moments(const std::vector<int>& scores) {
    const double n = static_cast<double>(scores.size());
    Moments m;
    for (int s : scores) {
        m.mean += s / n;
    }
    double var = 0;
    for (int s : scores) {
        var += (s - m.mean) * (s - m.mean) / (n - 1);
    }
    m.se = std::sqrt(var / n);
    return m;
}

double rate(const std::vector<int>& scores, int target) {
    double hits = 0;
    for (int s : scores) {
        hits += s >= target ? 1 : 0;
    }
    return hits / static_cast<double>(scores.size());
}

// Four standard errors: a correct solver fails one comparison about once in
// 16000 seeds; the seeds are fixed, so a run is repeatable.
TEST(AdvisorPlay, MeanFinalScoreMatchesTheExpectation) {
    const Moments m = moments(playMany(Goal::BestAverage, 20000, 1000));
    const double predicted = averageOnly().roundStart(Goal::BestAverage, {});
    EXPECT_NEAR(m.mean, predicted, 4 * m.se) << "predicted " << predicted;
}

// Banking at the first 300, or throwing on while three or more dice are left,
// falls well short of the best average.
TEST(AdvisorPlay, RulesOfThumbFallShortOfTheBestAverage) {
    const double predicted = averageOnly().roundStart(Goal::BestAverage, {});
    const Moments first300 =
        moments(playMany(ruleOfThumb([](int, int) { return true; }), 20000, 9));
    const Moments threeDice = moments(playMany(
        ruleOfThumb([](int, int diceLeft) { return diceLeft > 0 && diceLeft < 3; }), 20000, 9));
    EXPECT_LT(first300.mean + 4 * first300.se, predicted - 1000);
    EXPECT_LT(threeDice.mean + 4 * threeDice.se, predicted - 500);
}

TEST(AdvisorPlay, VerdictRatesMatchTheirChances) {
    const int games = 3000;
    const std::vector<int> byAverage = playMany(Goal::BestAverage, games, 5000);
    for (Goal goal : kVerdictGoals) {
        const double p = solution().roundStart(goal, {});
        const double se = std::sqrt(p * (1 - p) / games);
        EXPECT_NEAR(rate(playMany(goal, games, 5000), goalScore(goal)), p, 4 * se)
            << goalName(goal);
        // Aiming at the best average reaches the verdict no more often.
        EXPECT_LE(rate(byAverage, goalScore(goal)), p + 4 * se) << goalName(goal);
    }
}

// The advice ranks the same way as the values it is made of, and its best
// choice for each goal is the one the games above played.
TEST(AdvisorPlay, AdviceNamesTheHighestValuedAlternative) {
    std::mt19937_64 rng(77);
    for (int i = 0; i < 300; ++i) {
        Situation s;
        s.game.round = static_cast<int>(rng() % kRounds);
        s.game.score = static_cast<int>(rng() % 200) * kPointStep - 1500;
        s.game.farkles = static_cast<int>(rng() % kFarklesPerPenalty);
        s.total = static_cast<int>(rng() % 40) * kPointStep;
        const int dice = s.total == 0 ? kDiceCount : 1 + static_cast<int>(rng() % kDiceCount);
        const Faces thrown = roll(dice, rng);
        const ThrowAdvice advice = adviseThrow(solution(), s, thrown);
        if (!holdsScoringDie(thrown)) {
            EXPECT_NE(advice.result, ThrowResult::Scoring);
            EXPECT_TRUE(advice.alternatives.empty());
            continue;
        }
        ASSERT_EQ(advice.result, ThrowResult::Scoring);
        for (Goal g : kGoals) {
            const size_t best = *advice.best[goalIndex(g)];
            for (const Alternative& a : advice.alternatives) {
                // Within rounding: equal values go to the better average.
                EXPECT_LE(*a.values[goalIndex(g)],
                          *advice.alternatives[best].values[goalIndex(g)] + 1e-9);
                // Banking the earlier rows alone is never strictly better
                // than banking them with some row.
                if (a.move == Move::BankEarlierRows) {
                    EXPECT_LT(*a.values[goalIndex(g)],
                              *advice.alternatives[best].values[goalIndex(g)] + 1e-12);
                }
            }
            const auto h = hint(solution(), g, s, thrown);
            ASSERT_TRUE(h);
            EXPECT_EQ(h->setAside, advice.alternatives[best].row);
            if (h->throwValue && h->bankValue) {
                const bool throws = advice.alternatives[best].move == Move::SetAsideAndThrow;
                EXPECT_GE(throws ? *h->throwValue : *h->bankValue,
                          (throws ? *h->bankValue : *h->throwValue) - 1e-9)
                    << thrown.text();
            }
        }
    }
}

// A moment no game has is named by throwError, in the words checkThrow raises,
// and a moment a game can have is not: the hint and the review ask throwError
// instead of catching (the browser's build has no exceptions).
TEST(AdvisorPlay, ThrowErrorNamesWhatCheckThrowRaises) {
    struct Case {
        Situation situation;
        std::vector<int> faces;
        const char* error;  // nullptr: the advisor knows the moment
    };
    const Case cases[] = {
        {{{0, 0, 0}, 0}, {1, 2, 3, 4, 5, 6}, nullptr},
        {{{9, -1500, 2}, 250}, {5}, nullptr},
        {{{10, 0, 0}, 0}, {1, 2, 3, 4, 5, 6}, "rounds banked so far are 0 to 9, not 10"},
        {{{0, 0, 3}, 300}, {1}, "the farkle count is 0 to 2, not 3"},
        {{{0, 25, 0}, 300}, {1}, "a game score is a multiple of 50 from -1500 up, not 25"},
        {{{0, 0, 0}, 120}, {1}, "a round total is a multiple of 50 from 0 up, not 120"},
        {{{0, 0, 0}, 300}, {}, "a throw is of 1 to 6 dice, not 0"},
        {{{0, 0, 0}, 300}, {1, 1, 1, 1, 1, 1, 1}, "a throw is of 1 to 6 dice, not 7"},
        {{{0, 0, 0}, 0},
         {1, 5, 5, 2},
         "with a round total of 0 the throw is the round's first, of six dice"},
    };
    for (const Case& c : cases) {
        const Faces thrown = Faces::of(c.faces);
        const auto error = throwError(c.situation, thrown);
        if (c.error == nullptr) {
            EXPECT_FALSE(error) << *error;
            EXPECT_NO_THROW(checkThrow(c.situation, thrown));
            continue;
        }
        EXPECT_EQ(error.value_or("nothing"), c.error);
        try {
            checkThrow(c.situation, thrown);
            ADD_FAILURE() << "checkThrow accepted: " << c.error;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

}  // namespace
}  // namespace rb::advisor
