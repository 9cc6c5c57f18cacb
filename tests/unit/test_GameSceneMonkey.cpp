// Random play of the whole app: seeded sequences of taps anywhere on the
// screen and on the table's controls and dice, back keys, queued throws and
// waits of random length, through both scenes and every dialog. After every
// step the table must still hold together: each die object is in exactly one
// place, the round never passes 10, the game score is what the banks added,
// the points table agrees with the round's row scores, and nothing throws.
//
// The ctest run is short: 10 runs in debug and sanitizer builds (a few
// seconds), 200 in optimised ones. For a long run give the number of actions
// in the environment, for example
//     ROLLBANK_MONKEY_ACTIONS=1000000 ./build/release/tests/test_GameSceneMonkey
// and start from another seed (to replay a failing run, which the failure
// names) with ROLLBANK_MONKEY_SEED=<seed>.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "TableFixture.h"

namespace rb::table_test {
namespace {

// Every fourth run is a player's run: mostly sensible and long enough for
// whole games. The others tap about far more.
constexpr int kActionsPerRun = 300;
constexpr int kActionsPerPlayerRun = 600;
constexpr int kAverageActionsPerRun = (kActionsPerPlayerRun + 3 * kActionsPerRun) / 4;
#ifdef NDEBUG
constexpr int kDefaultRuns = 200;
#else
constexpr int kDefaultRuns = 10;  // a frame costs far more under the sanitizers
#endif

long long envNumber(const char* name, long long fallback) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') {
        return fallback;
    }
    char* end = nullptr;
    const long long n = std::strtoll(v, &end, 10);
    return end != nullptr && *end == '\0' && n >= 0 ? n : fallback;
}

// Throws worth forcing now and then: they reach the bonus, continuations,
// three pairs, straights and farkles far more often than chance does.
const std::vector<std::vector<int>> kForcedThrows = {
    {2, 2, 3, 3, 4, 6}, {1, 1, 1, 1, 1, 1}, {2, 2, 3, 3, 6, 6}, {1, 2, 3, 4, 5, 6},
    {5, 5, 5, 2, 2, 2}, {2, 3, 4, 6, 6, 4}, {1, 5, 1, 5, 1, 5}, {6, 6, 6, 6, 2, 2},
};

class GameSceneMonkey : public TableTest {
  protected:
    // What one game (one controller) has banked so far.
    struct GameRecord {
        ObjectId controller = 0;
        int banks = 0;
        int score = 0;
        std::map<int, std::string> finishedLines;  // round -> what its line must keep
    };

    // How much of the table the runs reached, to tell a weak monkey.
    struct Reach {
        int gamesEnded = 0, newGames = 0, titleVisits = 0, bonuses = 0, farkles = 0,
            continuations = 0, refusedThrows = 0, quitDialogs = 0, maxRound = 0;
    };
    Reach mReach;
    bool mWasOver = false, mWasBonus = false, mWasContinue = false, mWasPopup = false,
         mWasQuit = false, mInTitle = false;
    std::set<ObjectId> mControllers;
    uint64_t mFrames = 0;

    std::mt19937_64 mRng;
    std::deque<std::string> mRecent;
    GameRecord mRecord;

    int below(int n) { return static_cast<int>(mRng() % static_cast<uint64_t>(n)); }
    double uniform(double lo, double hi) {
        return lo + (hi - lo) * static_cast<double>(mRng() >> 11) * 0x1.0p-53;
    }

    void note(std::string action) {
        mRecent.push_back(std::move(action));
        if (mRecent.size() > 30) {
            mRecent.pop_front();
        }
    }

    // Queues one of the forced throws for the next throw.
    void forceThrow() {
        std::string line = "throw";
        for (int f :
             kForcedThrows[static_cast<size_t>(below(static_cast<int>(kForcedThrows.size())))]) {
            line += " " + std::to_string(f);
        }
        note(line);
        mRunner->runLine(line);
    }

    // How often a run plays sensibly instead of tapping at random, in percent.
    int mSense = 50;

    // A sensible move: close what is in the way, bank when possible, take back
    // a die that does not count, set aside a scoring die, throw.
    std::string sensibleMove(const GameScene& g) {
        if (quitDialogShown()) {
            return "tap quit-no";
        }
        if (popupShown()) {
            return "tap popup";
        }
        if (g.isShowingEndDlg()) {
            return below(2) == 0 ? "tap play-again" : "back";
        }
        if (g.diceInFlight()) {
            return "wait 0.1";
        }
        if (collectVisible() && below(2) == 0) {
            return "tap collect";
        }
        // A die of the row that does not count: set aside its fellows from the
        // board when there are any, take it back otherwise.
        const int current = g.farkleRowIndex();
        const DiceList& board = g.diceOnBoard();
        if (const DiceList* rowList = g.farkleGrid().getRow(current)) {
            for (size_t i = 0; i < rowList->size(); ++i) {
                const GameObject& die = *(*rowList)[i];
                if (diceOf(die).mState || !tappable(&die)) {
                    continue;
                }
                for (size_t k = 0; k < board.size(); ++k) {
                    if (diceOf(*board[k]).mValue == diceOf(die).mValue && tappable(board[k])) {
                        return "tap board " + std::to_string(k);
                    }
                }
                return "tap row " + std::to_string(current) + " " + std::to_string(i);
            }
        }
        std::vector<int> scoring;
        for (size_t i = 0; i < board.size(); ++i) {
            const int face = diceOf(*board[i]).mValue;
            const auto same = std::count_if(board.begin(), board.end(), [face](GameObject* d) {
                return diceOf(*d).mValue == face;
            });
            if (tappable(board[i]) && (face == 1 || face == 5 || same >= 3)) {
                scoring.push_back(static_cast<int>(i));
            }
        }
        if (!scoring.empty() && below(4) != 0) {
            return "tap board " +
                   std::to_string(
                       scoring[static_cast<size_t>(below(static_cast<int>(scoring.size())))]);
        }
        if (cupTappable()) {
            if (below(8) == 0) {
                forceThrow();
            }
            return "tap cup";
        }
        return "wait 0.3";
    }

    // One random action; false when the app has quit.
    bool act() {
        GameScene* g = gameOrNull();
        const bool inGame = g != nullptr && g->hasStarted();
        const int roll = below(100);
        std::string line;
        if (inGame && below(100) < mSense) {
            line = sensibleMove(*g);
        } else if (!inGame) {
            line = roll < 60 ? "tap play" : roll < 62 ? "back" : "";
        } else if (roll < 22) {
            const size_t n = g->diceOnBoard().size();
            line = n > 0 ? "tap board " + std::to_string(below(static_cast<int>(n))) : "tap cup";
        } else if (roll < 32) {
            std::vector<int> filled;
            for (int r = 1; r <= 6; ++r) {
                if (!g->farkleGrid().getRow(r)->empty()) {
                    filled.push_back(r);
                }
            }
            if (!filled.empty()) {
                const int r = filled[static_cast<size_t>(below(static_cast<int>(filled.size())))];
                const int k = below(static_cast<int>(g->farkleGrid().getRow(r)->size()));
                line = "tap row " + std::to_string(r) + " " + std::to_string(k);
            } else {
                line = "tap collect";
            }
        } else if (roll < 44) {
            line = "tap cup";
        } else if (roll < 51) {
            line = "tap collect";
        } else if (roll < 56) {
            static const char* const kButtons[] = {"tap popup", "tap quit-no", "tap play-again",
                                                   "tap sound", "tap popup",   "tap quit-no"};
            line = kButtons[below(6)];
        } else if (roll < 57) {
            line = below(2) == 0 ? "tap quit-yes" : "tap play-again";
        } else if (roll < 60) {
            line = "back";
        } else if (roll < 63) {
            forceThrow();
            return true;
        }
        if (line.empty() && roll < 75) {
            // A tap anywhere in the design space (centred, y up).
            const float x = static_cast<float>(uniform(-kDesignWidth / 2, kDesignWidth / 2));
            const float y = static_cast<float>(uniform(-kDesignHeight / 2, kDesignHeight / 2));
            note("tap at " + std::to_string(x) + " " + std::to_string(y));
            engine().input().queueTap({x, y});
            engine().tick();
            return !engine().quitRequested();
        }
        if (line.empty()) {
            const int kind = below(100);
            const double seconds = kind < 40   ? 0
                                   : kind < 75 ? uniform(0.05, 0.5)
                                   : kind < 95 ? uniform(0.5, 1.5)
                                               : uniform(1.5, 5);
            if (seconds == 0) {
                note("tick");
                engine().tick();
            } else {
                note("wait " + std::to_string(seconds));
                engine().runFor(seconds);
            }
            return !engine().quitRequested();
        }
        note(line);
        const auto outcome = mRunner->runLine(line);
        if (outcome == ScriptRunner::Outcome::Malformed) {
            ADD_FAILURE() << "the monkey wrote a bad command: " << line << ": " << mRunner->error();
        }
        return outcome == ScriptRunner::Outcome::Continue;
    }

    // Folds this step's bank lines into the record of the game on the table.
    void followBanks(const GameScene& g, std::ostringstream& fault) {
        if (g.gameObject().id() != mRecord.controller) {
            mRecord = GameRecord{};
            mRecord.controller = g.gameObject().id();
        }
        for (const std::string& l : mLog.lines()) {
            int sum = 0, count = 0;
            if (std::sscanf(l.c_str(), "Score: %d FarkleCount: %d", &sum, &count) != 2) {
                continue;
            }
            const int round = mRecord.banks;
            ++mRecord.banks;
            const int added = sum > 0 ? sum : (count == 3 ? -500 : 0);
            mRecord.score += added;
            if (sum > 0) {
                mRecord.finishedLines[round] = std::to_string(sum);
            } else {
                mRecord.finishedLines[round] = count == 3 ? "-500" : "FARKLE";
            }
        }
        mLog.clear();
        if (mRecord.banks > 10) {
            fault << "bank number " << mRecord.banks << " in one game; ";
        }
    }

    // Everything that must hold between two steps; empty when it all does.
    std::string check() {
        std::ostringstream fault;
        GameScene* gp = gameOrNull();
        if (gp == nullptr || !gp->hasStarted()) {
            mLog.clear();
            mRecord = GameRecord{};
            if (!mInTitle && engine().activeSceneName() == kTitleSceneName) {
                ++mReach.titleVisits;
            }
            mInTitle = engine().activeSceneName() == kTitleSceneName;
            return "";
        }
        mInTitle = false;
        const GameScene& g = *gp;
        for (const std::string& l : mLog.lines()) {
            mReach.farkles += l.starts_with("Score: 0 ") ? 1 : 0;
        }
        followBanks(g, fault);
        if (mControllers.insert(g.gameObject().id()).second && mControllers.size() > 1) {
            ++mReach.newGames;
        }
        auto rising = [](bool now, bool& before, int& counter) {
            counter += now && !before ? 1 : 0;
            before = now;
        };
        rising(g.isShowingEndDlg(), mWasOver, mReach.gamesEnded);
        mReach.maxRound = std::max(mReach.maxRound, g.round());
        rising(g.mInfoMsg->text == "No scoring dice!!", mWasBonus, mReach.bonuses);
        rising(g.isContinueRound(), mWasContinue, mReach.continuations);
        rising(popupShown(), mWasPopup, mReach.refusedThrows);
        rising(quitDialogShown(), mWasQuit, mReach.quitDialogs);

        // Every die object is in exactly one place.
        std::set<const GameObject*> alive;
        for (const GameObject* die : g.mDiceRoot->children()) {
            if (!die->pendingDestroy()) {
                alive.insert(die);
            }
        }
        std::set<const GameObject*> placed;
        size_t listed = 0;
        auto place = [&](const GameObject* die, const std::string& where) {
            ++listed;
            if (!placed.insert(die).second) {
                fault << "a die is listed twice (again in " << where << "); ";
            }
            if (alive.count(die) == 0) {
                fault << "a die in " << where << " is no live die object; ";
                return false;
            }
            const int face = diceOf(*die).mValue;
            if (face < 1 || face > 6) {
                fault << "a die in " << where << " shows " << face << "; ";
            }
            return true;
        };
        for (const GameObject* die : g.diceOnBoard()) {
            if (place(die, "the board")) {
                const auto* tap = die->getComponent<TapMessage>();
                if (tap->method() != "onDiceTap") {
                    fault << "a die on the board answers taps with " << tap->method() << "; ";
                }
            }
        }
        const int current = g.farkleRowIndex();
        for (int r = 1; r <= 6; ++r) {
            const DiceList& rowList = *g.farkleGrid().getRow(r);
            if (r > current && !rowList.empty()) {
                fault << "row " << r << " holds dice while row " << current << " is current; ";
            }
            for (const GameObject* die : rowList) {
                if (!place(die, "row " + std::to_string(r))) {
                    continue;
                }
                if (!die->activeSelf()) {
                    fault << "an invisible die in row " << r << "; ";
                }
                if (r < current && tappable(die)) {
                    fault << "a die of the locked row " << r << " takes taps; ";
                }
                if (die->getComponent<TapMessage>()->method() != "onFarkleDiceTap") {
                    fault << "a die of row " << r << " answers taps as a board die; ";
                }
            }
        }
        if (listed != alive.size()) {
            fault << alive.size() << " die objects but " << listed << " listed; ";
        }

        // Rounds, banks and the game score.
        const int round = g.round();
        if (round < 0 || round > 10) {
            fault << "round " << round << "; ";
        }
        if (round != mRecord.banks) {
            fault << "round " << round << " after " << mRecord.banks << " banks; ";
        }
        if (g.gameScore() != mRecord.score) {
            fault << "game score " << g.gameScore() << ", the banks add up to " << mRecord.score
                  << "; ";
        }
        if (g.mGameScoreLabel->text != std::to_string(g.gameScore())) {
            fault << "score label \"" << g.mGameScoreLabel->text << "\"; ";
        }
        if (g.farkleCount() < 0 || g.farkleCount() > 3) {
            fault << "farkle count " << g.farkleCount() << "; ";
        }
        if ((round == 10) != g.isShowingEndDlg() || g.isShowingEndDlg() != endDialogShown()) {
            fault << "end dialog " << endDialogShown() << " in round " << round << "; ";
        }
        if (g.isShowingQuitDlg() != quitDialogShown()) {
            fault << "quit dialog flag and dialog disagree; ";
        }

        // The points table.
        const auto lines = pointsLines();
        if (lines.size() != 10) {
            fault << lines.size() << " points lines; ";
        }
        for (const auto& [r, text] : mRecord.finishedLines) {
            if (static_cast<size_t>(r) < lines.size() && lines[static_cast<size_t>(r)] != text) {
                fault << "finished line " << r << " reads \"" << lines[static_cast<size_t>(r)]
                      << "\", banked " << text << "; ";
            }
        }
        const int total = roundTotal();
        const bool farklePause = g.bankPending() && g.rowScores().empty();
        if (round < 10 && !farklePause) {
            const std::string& text = lines.at(static_cast<size_t>(round));
            const bool ok = text.empty() ? g.rowScores().empty() : text == std::to_string(total);
            if (!ok) {
                fault << "line " << round << " reads \"" << text << "\" for a round total of "
                      << total << "; ";
            }
        }
        for (size_t r = static_cast<size_t>(round) + 1; r < lines.size(); ++r) {
            if (!lines[r].empty()) {
                fault << "line " << r << " of a round not yet played reads \"" << lines[r]
                      << "\"; ";
            }
        }
        if (round < 10 && currentLine() != round) {
            fault << "line " << currentLine() << " is current in round " << round << "; ";
        }

        // The grid's next cell and the current row's sum.
        const auto* shake = TweenAnimation::find(*g.mCup, "shakeEvent");
        if (current >= 1 && current <= 6 && !shake->playing()) {
            const int want = (6 - current) * 6 + static_cast<int>(rowSize(current));
            if (g.farkleGridIndex() != want) {
                fault << "next cell " << g.farkleGridIndex() << ", row " << current << " holds "
                      << rowSize(current) << " dice; ";
            }
        }
        if (current >= 1 && current <= 6 && round < 10 && !g.bankPending()) {
            const auto& scores = g.rowScores();
            const auto entry = static_cast<size_t>(g.subRound() - 1);
            const std::string want = scores.size() == entry + 1 && scores[entry] > 0
                                         ? std::to_string(scores[entry])
                                         : "";
            if (rowSums()[static_cast<size_t>(current) - 1] != want) {
                fault << "row sum " << current << " reads \""
                      << rowSums()[static_cast<size_t>(current) - 1] << "\"; ";
            }
        }

        // Buttons.
        if (collectVisible() && round < 10) {
            if (total < 300) {
                fault << "collect button shown for " << total << "; ";
            }
            for (const GameObject* die : g.farkleGrid().getRow(current) != nullptr
                                             ? *g.farkleGrid().getRow(current)
                                             : DiceList{}) {
                if (!diceOf(*die).mState) {
                    fault << "collect button shown with a non-counting die in the row; ";
                }
            }
        }
        if (round < 10 && cupTappable() && g.bankPending()) {
            fault << "the cup takes taps while a bank is due; ";
        }
        return fault.str();
    }

    // One run of the app; false when it found a fault.
    bool runOnce(uint64_t seed, bool player) {
        restart(seed);
        mControllers.clear();
        mRng.seed(seed);
        mRecent.clear();
        mRecord = GameRecord{};
        if (below(2) == 0) {
            PreferenceManager::setIsSoundEnabled(true);
        }
        // A player run plays mostly sensibly and long enough for whole games;
        // the others tap about much more.
        mSense = player ? 90 + below(9) : below(60);
        const int actions = player ? kActionsPerPlayerRun : kActionsPerRun;
        for (int step = 0; step < actions; ++step) {
            bool goOn = true;
            std::string fault;
            try {
                goOn = act();
                fault = check();
            } catch (const std::exception& e) {
                fault = std::string("exception: ") + e.what();
            }
            if (!fault.empty()) {
                std::ostringstream trail;
                for (const auto& a : mRecent) {
                    trail << "\n    " << a;
                }
                ADD_FAILURE() << "seed " << seed << ", step " << step << " at " << engine().time()
                              << " s: " << fault << "\n  last actions:" << trail.str();
                return false;
            }
            if (!goOn) {
                break;  // the app quit from its title scene
            }
        }
        mFrames += engine().frameCount();
        return true;
    }
};

TEST_F(GameSceneMonkey, RandomPlayKeepsTheTableConsistent) {
    const long long actions = envNumber("ROLLBANK_MONKEY_ACTIONS", 0);
    const long long runs =
        actions > 0 ? (actions + kAverageActionsPerRun - 1) / kAverageActionsPerRun : kDefaultRuns;
    const auto first = static_cast<uint64_t>(envNumber("ROLLBANK_MONKEY_SEED", 1));
    int failures = 0;
    for (long long i = 0; i < runs && failures < 5; ++i) {
        if (!runOnce(first + static_cast<uint64_t>(i), i % 4 == 0)) {
            ++failures;
        }
    }
    // The runs must have been through every part of the table.
    const Reach& r = mReach;
    std::cout << "reached: " << r.gamesEnded << " game ends, " << r.newGames << " new games, "
              << r.titleVisits << " title visits, " << r.bonuses << " bonuses, " << r.farkles
              << " farkle banks, " << r.continuations << " continuations, " << r.refusedThrows
              << " refused throws, " << r.quitDialogs << " quit dialogs, round " << r.maxRound
              << " at most, " << mFrames << " frames\n";
    if (failures == 0 && runs >= kDefaultRuns) {
        EXPECT_GT(r.gamesEnded, 0);
        EXPECT_GT(r.newGames, 0);
        EXPECT_GT(r.titleVisits, 0);
        EXPECT_GT(r.bonuses, 0);
        EXPECT_GT(r.farkles, 0);
        EXPECT_GT(r.continuations, 0);
        EXPECT_GT(r.refusedThrows, 0);
        EXPECT_GT(r.quitDialogs, 0);
    }
}

}  // namespace
}  // namespace rb::table_test
