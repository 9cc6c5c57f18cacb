// The hint: what the strategy advisor would do with the dice in play, for the
// policy the player picked, shown by glowing the dice to set aside and a line
// of figures under the grid.
#include <cstdio>
#include <numeric>
#include <string>

#include "advisor/Advice.h"
#include "advisor/Solver.h"
#include "rules/DiceGo.h"
#include "table/GameScene.h"

namespace rb {
namespace {

// The advisor's solution for a goal, solved once per process the first time
// a hint wants it. Without threads (the browser build) it is solved on this
// thread, the best average alone first (milliseconds) and the verdict goals
// only when the player first aims for one.
const advisor::Solution& solution(advisor::Goal goal) {
#ifdef __EMSCRIPTEN__
    if (goal == advisor::Goal::BestAverage) {
        static const auto average = advisor::Solution::solve({1, {}});
        return *average;
    }
    static const auto all = advisor::Solution::solve({1});
    return *all;
#else
    (void)goal;
    static const std::shared_ptr<const advisor::Solution> shared = advisor::Solution::shared();
    return *shared;
#endif
}

std::string percent(double p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f%%", p * 100);
    return buf;
}

std::string figure(advisor::Goal goal, double v) {
    if (goal != advisor::Goal::BestAverage) {
        return percent(v);
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

constexpr const char* kGoalCaptions[] = {"AVG", ">3000", ">6000", "10000+"};

}  // namespace

void GameScene::onHintTap() {
    mHintOn = !mHintOn;
    refreshHint();
}

void GameScene::onHintGoalTap() {
    mHintGoal = (mHintGoal + 1) % static_cast<int>(advisor::kGoals.size());
    refreshHint();
}

std::optional<HintView> GameScene::currentHint() const {
    // A choice is open while the dice of a throw are on the table and
    // nothing is moving or pending.
    if (!mHintOn || mFarkle == nullptr || mFarkleRowIndex < 1 || mRound >= 10 || mThrowInProgress ||
        mBankPending || !mDiceInFlight.empty() || mIsShowingEndDlg) {
        return std::nullopt;
    }
    const DiceList* row = currentRow();
    std::vector<int> faces;
    for (const GameObject* die : mDiceOnBoard) {
        faces.push_back(diceOf(*die).mValue);
    }
    for (const GameObject* die : *row) {
        faces.push_back(diceOf(*die).mValue);
    }
    if (faces.empty() || faces.size() > 6) {
        return std::nullopt;
    }
    const int earlier =
        std::accumulate(mRowScores.begin(),
                        mRowScores.begin() + std::min<std::ptrdiff_t>(std::max(0, mSubRound - 1),
                                                                      std::ssize(mRowScores)),
                        0);
    const advisor::Goal goal = advisor::kGoals[static_cast<size_t>(mHintGoal)];
    const advisor::Situation situation{{mRound, mGameScore, mFarkleCount}, earlier};
    std::optional<advisor::Hint> h;
    try {
        h = advisor::hint(solution(goal), goal, situation, advisor::Faces::of(faces));
    } catch (const std::invalid_argument&) {
        return std::nullopt;  // not a position the advisor knows (cannot happen in play)
    }
    if (!h) {
        return std::nullopt;
    }
    HintView view;
    view.goal = std::string(advisor::goalName(goal));
    switch (h->move) {
        case advisor::Move::SetAsideAndThrow:
            view.move = "throw";
            break;
        case advisor::Move::SetAsideAndBank:
            view.move = "bank";
            break;
        case advisor::Move::BankEarlierRows:
            view.move = "bankEarlier";
            break;
    }
    view.setAside = h->setAside.list();
    view.diceLeft = h->nextDice;
    view.farkleChance = h->farkleChance;
    view.throwValue = h->throwValue;
    view.bankValue = h->bankValue;
    return view;
}

void GameScene::refreshHint() {
    if (mHintGoalBtn != nullptr) {
        setShown(mHintGoalBtn, mHintOn);
        if (GameObject* caption = mHintGoalBtn->findChild("caption")) {
            if (auto* label = caption->getComponent<Label>()) {
                label->text = kGoalCaptions[mHintGoal];
            }
        }
    }
    // Glow exactly the dice the best choice sets aside: those already in the
    // row first, then dice from the board.
    DiceList all = mDiceOnBoard;
    if (const DiceList* row = currentRow()) {
        all.insert(all.end(), row->begin(), row->end());
    }
    enableDiceGlows(all, false);
    const auto view = currentHint();
    if (mHintLabel != nullptr) {
        mHintLabel->text.clear();
    }
    if (!view) {
        return;
    }
    std::array<int, 7> wanted{};
    for (int f : view->setAside) {
        ++wanted[static_cast<size_t>(f)];
    }
    DiceList marked;
    DiceList order;
    if (const DiceList* row = currentRow()) {
        order = *row;
    }
    order.insert(order.end(), mDiceOnBoard.begin(), mDiceOnBoard.end());
    for (GameObject* die : order) {
        int& left = wanted[static_cast<size_t>(diceOf(*die).mValue)];
        if (left > 0) {
            --left;
            marked.push_back(die);
        }
    }
    enableDiceGlows(marked, true);
    if (mHintLabel == nullptr) {
        return;
    }
    const advisor::Goal goal = advisor::kGoals[static_cast<size_t>(mHintGoal)];
    std::string text;
    if (view->move == "bankEarlier") {
        text = "Bank now";
    } else {
        text = view->move == "bank" ? "Set the glowing dice aside and bank"
                                    : "Glowing dice, then throw " + std::to_string(view->diceLeft) +
                                          " · farkle " + percent(view->farkleChance);
        if (view->move == "throw" && view->throwValue) {
            text += " · throw " + figure(goal, *view->throwValue);
        }
    }
    if (view->bankValue) {
        text += (view->move == "throw" ? " vs bank " : " · bank ") + figure(goal, *view->bankValue);
    }
    mHintLabel->text = text;
}

}  // namespace rb
