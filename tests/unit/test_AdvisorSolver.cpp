// The solver against a plain evaluation of the same rules, against values
// counted by hand, and against what must hold of any optimal play.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "advisor/Dice.h"
#include "advisor/Solver.h"
#include "advisor/ThrowModel.h"
#include "core/Rules.h"
#include "core/Scoring.h"

namespace rb::advisor {
namespace {

// Checks the solved values against a slow recursive evaluation of single rounds, against chances
// worked out by hand, and against properties such as values rising with the score, independence
// from the table's cap and equal results on different thread counts. plainRound gives PlainRound
// the value of each way a round can end and takes later rounds from the solution under test, so a
// comparison checks one round at a time and the last round rests on the rules alone. The full
// solution is solved on first use and shared by the tests that call for it.
const Solution& solution() {
    static const std::shared_ptr<const Solution> s = Solution::solve();
    return *s;
}

// One round evaluated straight from the rules: every throw of every number
// of dice, every row of it whose dice all count, banking the earlier rows
// alone, banking with the row, throwing on; memoised on (total, dice).
// Totals from `cap` on bank whenever they may: the chance of getting there
// from the totals compared is far too small to show.
class PlainRound {
  public:
    // `bank` gives the value of ending the round with a total, `farkle` that of ending it with
    // nothing. The rows of a throw do not depend on the round total, so they are worked out once
    // here. A throw of 1, 5 and 2 yields the 1 (100, two dice left), the 5 (50, two left) and both
    // (150, one left).
    PlainRound(std::function<double(int)> bank, double farkle, int cap)
        : mBank(std::move(bank)), mFarkle(farkle), mCap(cap) {
        for (int n = 1; n <= kDiceCount; ++n) {
            for (const WeightedThrow& t : allThrows(n)) {
                Judged j{t.probability, holdsScoringDie(t.faces), {}};
                for (const Faces& row : allParts(t.faces)) {
                    const RowOutcome o = rowOutcome(row);
                    // A part with a die that does not count is dropped whole. The empty part must
                    // go too: setting nothing aside would keep total and dice unchanged, and the
                    // recursion would never end.
                    if (!row.empty() && o.allCount) {
                        const int left = n - row.size();
                        j.rows.emplace_back(o.value, left == 0 ? kDiceCount : left);
                    }
                }
                mThrows[static_cast<size_t>(n)].push_back(std::move(j));
            }
        }
    }

    // The recursion runs from throwOn through afterThrow and standing back to throwOn with a
    // larger total, so it ends at the cap. Memoised values depend on this instance's bank and
    // farkle values and hold for no other situation.
    double throwOn(int total, int dice) {
        const auto key = std::pair(total, dice);
        if (auto it = mThrowMemo.find(key); it != mThrowMemo.end()) {
            return it->second;
        }
        double v = 0;
        for (const Judged& t : mThrows[static_cast<size_t>(dice)]) {
            v += t.probability * afterThrow(total, dice, t);
        }
        mThrowMemo[key] = v;
        return v;
    }

    // Below the bank minimum throwing is the one option, even where banking would be worth more.
    // The cap branch does not check the minimum, so the cap must not lie below it.
    double standing(int total, int dice) {
        if (total >= mCap) {
            return mBank(total);
        }
        const double thr = throwOn(total, dice);
        return total >= kBankMinimum ? std::max(mBank(total), thr) : thr;
    }

  private:
    struct Judged {
        double probability;
        bool scoring;
        std::vector<std::pair<int, int>> rows;  // value, dice thrown next
    };

    // Six dice without a scoring die end the round as a bank of the total plus the bonus, so the
    // total is kept; with fewer dice the same result is a farkle.
    double afterThrow(int total, int dice, const Judged& t) {
        if (!t.scoring) {
            return dice == kDiceCount ? mBank(total + kSixDiceBonus) : mFarkle;
        }
        // The earlier total may be banked without taking any of the new dice. Otherwise the search
        // starts at -1e300, below even a negative average score, so that the first row replaces
        // it.
        double best = total >= kBankMinimum ? mBank(total) : -1e300;
        for (const auto& [value, next] : t.rows) {
            best = std::max(best, standing(total + value, next));
        }
        return best;
    }

    std::function<double(int)> mBank;
    double mFarkle;
    int mCap;
    std::array<std::vector<Judged>, kDiceCount + 1> mThrows;
    std::map<std::pair<int, int>, double> mThrowMemo;
};

// The plain round for `goal` in `situation`, taking the rounds after it from
// the solution's values at their start.
PlainRound plainRound(Goal goal, const GameSituation& s) {
    const Solution& sol = solution();
    const bool last = s.round + 1 == kRounds;
    // The value of the game once this round has ended with the given score and farkle count. The
    // captured reference stays valid in the returned PlainRound because the solution is held by a
    // static.
    auto next = [&sol, goal, last, round = s.round](int score, int farkles) {
        if (last) {
            return goal == Goal::BestAverage ? double(score)
                                             : (score >= goalScore(goal) ? 1.0 : 0.0);
        }
        return sol.roundStart(goal, {round + 1, score, farkles});
    };
    // With 6 rounds played, a score of 3000 and a count of 2, a farkle leads to 2500 and a count
    // of 0 in the next round; with a count of 1 the score would stay at 3000 and the count become
    // 2.
    const double farkle = s.farkles + 1 < kFarklesPerPenalty ? next(s.score, s.farkles + 1)
                                                             : next(s.score - kFarklePenalty, 0);
    return PlainRound([next, score = s.score](int total) { return next(score + total, 0); }, farkle,
                      20000);
}

struct RoundCase {
    Goal goal;
    GameSituation situation;
};

std::string describe(const RoundCase& c) {
    return std::string(goalName(c.goal)) + ", rounds banked " + std::to_string(c.situation.round) +
           ", score " + std::to_string(c.situation.score) + ", farkles " +
           std::to_string(c.situation.farkles);
}

TEST(AdvisorSolver, AgreesWithAPlainEvaluationOfTheRules) {
    const std::vector<RoundCase> cases = {
        {Goal::BestAverage, {9, 0, 0}},    {Goal::BestAverage, {9, 0, 2}},
        {Goal::BestAverage, {8, 1000, 2}}, {Goal::BestAverage, {4, -500, 1}},
        {Goal::Over3000, {9, 2500, 0}},    {Goal::Over6000, {9, 5000, 2}},
        {Goal::Over6000, {6, 3000, 2}},    {Goal::AtLeast10000, {8, 8000, 1}},
        {Goal::AtLeast10000, {0, 0, 0}},
    };
    // The points lie on both sides of the bank minimum: at 250 standing must equal throwing on,
    // from 300 banking competes with it.
    const std::vector<std::pair<int, int>> points = {{0, 6},   {50, 5},   {250, 2},  {300, 3},
                                                     {550, 1}, {1000, 5}, {1500, 4}, {2000, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c));
        PlainRound plain = plainRound(c.goal, c.situation);
        const RoundValues values = solution().round(c.goal, c.situation);
        // Averages are in points and run to thousands, so their rounding errors are far larger
        // than those of chances between 0 and 1.
        const double tolerance = c.goal == Goal::BestAverage ? 1e-6 : 1e-12;
        for (const auto& [total, dice] : points) {
            EXPECT_NEAR(values.throwOn(total, dice), plain.throwOn(total, dice), tolerance)
                << "throw " << dice << " at " << total;
            EXPECT_NEAR(values.standing(total, dice), plain.standing(total, dice), tolerance)
                << "stand " << dice << " at " << total;
        }
        EXPECT_NEAR(solution().roundStart(c.goal, c.situation), plain.throwOn(0, kDiceCount),
                    tolerance);
    }
}

struct ExactCase {
    const char* why;
    Goal goal;
    GameSituation situation;
    int total;
    int dice;
    double throwValue;
};

// Values that follow from a few lines of counting.
TEST(AdvisorSolver, ValuesCountedByHand) {
    // In the first case 9700 + 250 is 50 short, and two dice both miss 1 and 5 with 4/6 * 4/6 =
    // 16/36. In the second a 5 makes 9950 with six dice to throw. In the third a farkle only
    // raises the count to 2. In the fourth ten rounds from a count of 0 hold three penalties at
    // most, and 11500 - 1500 = 10000.
    const std::vector<ExactCase> cases = {
        {"any scoring die of two reaches 10000",
         Goal::AtLeast10000,
         {9, 9700, 0},
         250,
         2,
         1 - 16.0 / 36},
        {"a 1 banks 10000; a 5 empties the board and six dice never fail",
         Goal::AtLeast10000,
         {9, 9000, 0},
         900,
         1,
         2.0 / 6},
        {"the last round cannot lose points without a third farkle",
         Goal::Over6000,
         {9, 6050, 1},
         0,
         6,
         1},
        {"three penalties at most: certain from target + 1500",
         Goal::AtLeast10000,
         {0, 11500, 0},
         0,
         6,
         1},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(solution().round(c.goal, c.situation).throwOn(c.total, c.dice), c.throwValue,
                    1e-12)
            << c.why;
    }
}

const Solution& averageOnly() {
    static const std::shared_ptr<const Solution> s = [] {
        SolveOptions o;
        // With no verdicts the best average is the one goal solved; ImpossibleSituationsAreRefused
        // relies on this to have a goal missing.
        o.verdicts = {};
        return Solution::solve(o);
    }();
    return *s;
}

TEST(AdvisorSolver, BestAverageTableEndsWhereBankingAlwaysWins) {
    const Solution::AverageCheck check = averageOnly().averageCheck();
    EXPECT_TRUE(check.closedFormHolds);
    // The lower bound rules out a check that holds merely because no total is worth throwing from;
    // the upper one keeps a wide margin below the cap.
    EXPECT_GT(check.highestThrowingTotal, 1000);
    EXPECT_LT(check.highestThrowingTotal, SolveOptions{}.averageCap / 2);

    // A much lower cap (still above every total worth throwing from) gives
    // the same values.
    SolveOptions lower;
    lower.verdicts = {};
    lower.averageCap = 8000;
    const auto other = Solution::solve(lower);
    EXPECT_TRUE(other->averageCheck().closedFormHolds);
    for (int round = 0; round < kRounds; ++round) {
        for (int f = 0; f < kFarklesPerPenalty; ++f) {
            EXPECT_NEAR(other->roundStart(Goal::BestAverage, {round, 0, f}),
                        averageOnly().roundStart(Goal::BestAverage, {round, 0, f}), 1e-9);
            // 7950 is the last total below the lowered cap, the place nearest to any error from
            // ending the table early.
            for (int total : {300, 2000, 7000, 7950}) {
                EXPECT_NEAR(
                    other->round(Goal::BestAverage, {round, 0, f}).standing(total, 3),
                    averageOnly().round(Goal::BestAverage, {round, 0, f}).standing(total, 3), 1e-9);
            }
        }
    }
}

TEST(AdvisorSolver, SameResultOnOneThreadAsOnMany) {
    SolveOptions one, three;
    one.threads = 1;
    three.threads = 3;
    one.verdicts = three.verdicts = {Goal::Over3000};
    const auto a = Solution::solve(one);
    const auto b = Solution::solve(three);
    for (Goal g : {Goal::BestAverage, Goal::Over3000}) {
        for (int round : {0, 5, 9}) {
            for (int score = -1500; score <= 12000; score += 650) {
                for (int f = 0; f < kFarklesPerPenalty; ++f) {
                    // Compared exactly, with no tolerance: how the work is split among threads may
                    // not change even the rounding.
                    EXPECT_EQ(a->roundStart(g, {round, score, f}),
                              b->roundStart(g, {round, score, f}));
                }
            }
        }
    }
}

// More points never hurt, a lower farkle count never hurts, and a verdict
// is certain once three penalties cannot undo it.
TEST(AdvisorSolver, ValuesRiseWithScoreAndFallWithFarkles) {
    for (Goal g : kGoals) {
        for (int round = 0; round < kRounds; ++round) {
            for (int f = 0; f < kFarklesPerPenalty; ++f) {
                double previous = -1e300;
                for (int score = -1500; score <= 12000; score += kPointStep) {
                    const double v = solution().roundStart(g, {round, score, f});
                    ASSERT_GE(v, previous) << goalName(g) << " " << round << " " << score;
                    previous = v;
                    if (f > 0) {
                        ASSERT_LE(v, solution().roundStart(g, {round, score, f - 1}) + 1e-12);
                    }
                }
            }
            if (g != Goal::BestAverage) {
                EXPECT_EQ(solution().roundStart(g, {round, goalScore(g) + 1500, 2}), 1.0);
                // One step of 50 short, the goal still needs points from some round, and a run of
                // farkles can deny them.
                EXPECT_LT(solution().roundStart(g, {round, goalScore(g) - 50, 0}), 1.0);
            }
        }
    }
    // The expected score gained by a round is the same at every game score.
    EXPECT_NEAR(solution().roundStart(Goal::BestAverage, {3, 4000, 1}) -
                    solution().roundStart(Goal::BestAverage, {3, 0, 1}),
                4000, 1e-9);
}

TEST(AdvisorSolver, ImpossibleSituationsAreRefused) {
    const Solution& s = averageOnly();
    EXPECT_THROW(s.roundStart(Goal::BestAverage, {10, 0, 0}), std::invalid_argument);
    EXPECT_THROW(s.roundStart(Goal::BestAverage, {0, 0, 3}), std::invalid_argument);
    EXPECT_THROW(s.roundStart(Goal::BestAverage, {0, 25, 0}), std::invalid_argument);
    EXPECT_THROW(s.roundStart(Goal::BestAverage, {0, -2000, 0}), std::invalid_argument);
    EXPECT_FALSE(s.has(Goal::Over6000));
    // std::invalid_argument derives from std::logic_error, so this line alone would accept either;
    // the has() check above is what shows that the goal is missing.
    EXPECT_THROW(s.roundStart(Goal::Over6000, {0, 0, 0}), std::logic_error);
    const RoundValues v = s.round(Goal::BestAverage, {0, 0, 0});
    EXPECT_THROW(v.bank(250), std::invalid_argument);
    EXPECT_THROW(v.throwOn(300, 7), std::invalid_argument);
    EXPECT_THROW(v.throwOn(310, 2), std::invalid_argument);
}

}  // namespace
}  // namespace rb::advisor
