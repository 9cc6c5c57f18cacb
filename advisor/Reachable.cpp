#include "advisor/Reachable.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "advisor/ThrowModel.h"
#include "base/Raise.h"
#include "core/Rules.h"

namespace rb::advisor {
namespace {

// Round totals up to this are looked up in a table made by playing every
// row of every throw. From 600 on every total comes with any number of
// dice: sub-rounds whose six dice all counted add up to any multiple of 50
// from 300 on (six dice set aside one by one give 300 to 600), and the at
// most five dice set aside since add as little as 50 each.
constexpr int kTabulatedTotal = 2000;
constexpr int kTabulatedSteps = kTabulatedTotal / kPointStep;

using TotalsByDice = std::array<std::array<bool, kDiceCount + 1>, kTabulatedSteps + 1>;

TotalsByDice heldTotals() {
    // For each number of dice thrown: the distinct (points in steps, dice
    // thrown next) of every row that some throw of them lets the player set aside.
    std::array<std::set<std::pair<int, int>>, kDiceCount + 1> rowsOf;
    for (int n = 1; n <= kDiceCount; ++n) {
        for (const WeightedThrow& t : allThrows(n)) {
            for (const PlayableRow& row : playableRows(t.faces)) {
                rowsOf[static_cast<size_t>(n)].emplace(row.value / kPointStep,
                                                       diceToThrowAfter(row.diceLeft));
            }
        }
    }
    TotalsByDice held{};
    held[0][kDiceCount] = true;
    // Every row adds points, so a total is complete before any larger one is looked at.
    for (int t = 0; t <= kTabulatedSteps; ++t) {
        for (int d = 1; d <= kDiceCount; ++d) {
            if (!held[static_cast<size_t>(t)][static_cast<size_t>(d)]) {
                continue;
            }
            for (const auto& [points, next] : rowsOf[static_cast<size_t>(d)]) {
                if (t + points <= kTabulatedSteps) {
                    held[static_cast<size_t>(t + points)][static_cast<size_t>(next)] = true;
                }
            }
        }
    }
    return held;
}

}  // namespace

void checkReachable(const GameSituation& s) {
    // Every earlier round either farkled or banked a multiple of 50 from 300
    // up (a six-dice bonus banks 500 and more); a bank clears the farkle
    // count and every third farkle in a row costs 500 and clears it too.
    // Bit i of `banked` set: round i + 1 banked.
    std::optional<int> onlyFarkles, lowestWithBanks;
    for (unsigned banked = 0; banked < (1u << s.round); ++banked) {
        int banks = 0, penalties = 0, count = 0;
        for (int i = 0; i < s.round; ++i) {
            if ((banked >> i) & 1u) {
                ++banks;
                count = 0;
            } else if (++count == kFarklesPerPenalty) {
                ++penalties;
                count = 0;
            }
        }
        if (count != s.farkles) {
            continue;
        }
        const int lowest = banks * kBankMinimum - penalties * kFarklePenalty;
        if (banks == 0) {
            onlyFarkles = lowest;
        } else {
            lowestWithBanks = std::min(lowestWithBanks.value_or(lowest), lowest);
        }
    }
    const std::string where = " at the start of round " + std::to_string(s.round + 1);
    if (!onlyFarkles && !lowestWithBanks) {
        raiseError<std::invalid_argument>("no game has a farkle count of " +
                                          std::to_string(s.farkles) + where);
    }
    if (s.score == onlyFarkles || (lowestWithBanks && s.score >= *lowestWithBanks)) {
        return;
    }
    std::string possible;
    if (onlyFarkles) {
        possible = std::to_string(*onlyFarkles);
    }
    if (lowestWithBanks) {
        possible += (possible.empty() ? "" : " or ") + std::string("from ") +
                    std::to_string(*lowestWithBanks) + " up";
    }
    raiseError<std::invalid_argument>("no game has a game score of " + std::to_string(s.score) +
                                      " with a farkle count of " + std::to_string(s.farkles) +
                                      where + " (the score there is " + possible + ")");
}

void checkReachable(int total, int dice) {
    static const TotalsByDice held = heldTotals();
    if (total < 0 || total % kPointStep != 0 || dice < 1 || dice > kDiceCount) {
        raiseError<std::invalid_argument>(
            "a round total is a multiple of 50 from 0 up, and 1 to 6 dice");
    }
    if (total > kTabulatedTotal ||
        held[static_cast<size_t>(total / kPointStep)][static_cast<size_t>(dice)]) {
        return;
    }
    raiseError<std::invalid_argument>("no round holds a total of " + std::to_string(total) +
                                      " with " + std::to_string(dice) +
                                      (dice == 1 ? " die" : " dice") + " to throw");
}

}  // namespace rb::advisor
