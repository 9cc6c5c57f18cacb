// The hint: what the strategy advisor would do with the dice in play, for the
// policy the player picked, shown by glowing the dice to set aside and two
// lines in plain words under the grid: what to do and the risk, then why.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "advisor/Advice.h"
#include "advisor/HintSource.h"
#include "advisor/Solver.h"
#include "base/NumberText.h"
#include "engine/Engine.h"
#include "rules/DiceGo.h"
#include "table/GameScene.h"

namespace rb {
namespace {

// Whether this engine's hints wait for the advisor's tables.
struct HintPolicy {
    bool waitsForTables = true;
};

bool waitsForTables(Engine& engine) {
    return engine.local<HintPolicy>().waitsForTables;
}

// The advisor's tables for a goal, solved once per process the first time a
// hint wants them; null while they are being solved and hints do not wait.
std::shared_ptr<const advisor::Solution> tablesFor(advisor::Goal goal, bool wait) {
    if (wait) {
        return advisor::Solution::waitFor(goal);
    }
    advisor::Solution::prepareFor(goal);
    return advisor::Solution::readyFor(goal);
}

// The advisor's answer for one moment: from the installed hint source (the
// browser build's web worker) or from the goal's tables here; not known while
// the source's answer or the tables are still being worked out.
advisor::HintSource::Answer askAdvisor(advisor::Goal goal, const advisor::Situation& situation,
                                       const advisor::Faces& thrown, bool wait) {
    if (advisor::HintSource* source = advisor::HintSource::installed()) {
        return source->answer(goal, situation, thrown);
    }
    const auto tables = tablesFor(goal, wait);
    if (tables == nullptr) {
        return {};
    }
    return {true, advisor::hint(*tables, goal, situation, thrown)};
}

// Whether the answer for that moment can be had now, without waiting.
bool answerAtHand(advisor::Goal goal, const advisor::Situation& situation,
                  const advisor::Faces& thrown, bool wait) {
    if (advisor::HintSource* source = advisor::HintSource::installed()) {
        return source->answer(goal, situation, thrown).known;
    }
    return wait || advisor::Solution::readyFor(goal) != nullptr;
}

std::string percent(double p) {
    return fixedText(p * 100, 1) + "%";
}

// What each goal aims for, in the order of the advisor's goals.
static_assert(std::size(advisor::kGoals) == 4, "one phrase per goal");
constexpr const char* kGoalWords[] = {"best average", "more than 3000", "more than 6000",
                                      "10000 or more"};

// "1 throw in 3 farkles": the chance of a farkle as plain odds.
std::string farkleOdds(double p) {
    if (p <= 0.0005) {
        return "no farkle possible";
    }
    if (p <= 0.5) {
        return "1 throw in " + std::to_string(std::lround(1 / p)) + " farkles";
    }
    return std::to_string(std::lround(p * 10)) + " throws in 10 farkle";
}

// Why the move is best: how much more throwing on is worth than banking now
// (or the other way round), in points or in chances of the goal.
std::string reason(advisor::Goal goal, const HintView& view) {
    if (!view.throwValue || !view.bankValue) {
        return "";
    }
    const double diff = *view.throwValue - *view.bankValue;
    const bool throwing = diff >= 0;
    const std::string better = throwing ? "throwing on" : "banking now";
    const std::string worse = throwing ? "banking now" : "throwing on";
    if (goal == advisor::Goal::BestAverage) {
        const long points = std::lround(std::fabs(diff));
        if (points == 0) {
            return "throwing on and banking now are worth the same";
        }
        return better + " is worth about " + std::to_string(points) + " more points than " + worse;
    }
    return better + ": " + percent(std::max(*view.throwValue, *view.bankValue)) + " chance, " +
           worse + ": " + percent(std::min(*view.throwValue, *view.bankValue));
}

std::string hintWords(advisor::Goal goal, const HintView& view) {
    std::string what;
    if (view.move == "bankEarlier") {
        what = "Bank now";
    } else if (view.move == "bank") {
        what = "Set the glowing dice aside and bank";
    } else {
        what = "Keep the glowing dice and throw " + std::to_string(view.diceLeft) + " \xC2\xB7 " +
               farkleOdds(view.farkleChance);
    }
    const std::string why = reason(goal, view);
    return why.empty() ? what : what + "\n" + why;
}

}  // namespace

void GameScene::startHint() {
    mHintGoal = std::clamp(mHintGoalAtStart, 0, static_cast<int>(advisor::kGoals.size()) - 1);
    if (mHintShownAtStart) {
        onHintTap();
    }
}

void GameScene::onHintTap() {
    mHintOn = !mHintOn;
    refreshHint();
}

void GameScene::onHintGoalTap() {
    mHintGoal = (mHintGoal + 1) % static_cast<int>(advisor::kGoals.size());
    refreshHint();
}

void GameScene::setHintWaitsForTables(Engine& engine, bool wait) {
    engine.local<HintPolicy>().waitsForTables = wait;
}

GameScene::HintInputs GameScene::hintInputs() const {
    HintInputs in;
    const DiceList* row = mFarkle != nullptr ? currentRow() : nullptr;
    if (row != nullptr) {
        for (const GameObject* die : *row) {
            in.dice.emplace_back(die->id(), diceOf(*die).mValue);
        }
    }
    for (const GameObject* die : mDiceOnBoard) {
        in.dice.emplace_back(die->id(), diceOf(*die).mValue);
    }
    // A choice is open while the dice of a throw are on the table and
    // nothing is moving or pending.
    in.open = mHintOn && mFarkle != nullptr && canPick() == Refusal::None && row != nullptr &&
              !in.dice.empty() && in.dice.size() <= 6;
    in.goal = mHintGoal;
    in.info = mInfoMsg != nullptr && !mInfoMsg->text.empty();
    if (!in.open) {
        return in;
    }
    in.round = mRound;
    in.score = mGameScore;
    in.farkles = mFarkleCount;
    in.earlier =
        std::accumulate(mRowScores.begin(),
                        mRowScores.begin() + std::min<std::ptrdiff_t>(std::max(0, mSubRound - 1),
                                                                      std::ssize(mRowScores)),
                        0);
    std::vector<int> faces;
    for (const auto& die : in.dice) {
        faces.push_back(die.second);
    }
    in.tables = answerAtHand(advisor::kGoals[static_cast<size_t>(mHintGoal)],
                             {{in.round, in.score, in.farkles}, in.earlier},
                             advisor::Faces::of(faces), waitsForTables(engine()));
    return in;
}

std::optional<HintView> GameScene::currentHint() const {
    const HintInputs in = hintInputs();
    if (!in.open) {
        return std::nullopt;
    }
    // The advisor takes the board's dice first, then the row's.
    std::vector<int> faces;
    const size_t inRow = currentRow()->size();
    for (size_t i = inRow; i < in.dice.size(); ++i) {
        faces.push_back(in.dice[i].second);
    }
    for (size_t i = 0; i < inRow; ++i) {
        faces.push_back(in.dice[i].second);
    }
    const advisor::Goal goal = advisor::kGoals[static_cast<size_t>(in.goal)];
    const advisor::Situation situation{{in.round, in.score, in.farkles}, in.earlier};
    const advisor::Faces thrown = advisor::Faces::of(faces);
    if (advisor::throwError(situation, thrown)) {
        return std::nullopt;  // not a position the advisor knows (cannot happen in play)
    }
    const advisor::HintSource::Answer answer =
        askAdvisor(goal, situation, thrown, waitsForTables(engine()));
    // Nothing until the answer is in (it shows then); nothing for a farkle.
    const std::optional<advisor::Hint>& h = answer.hint;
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

int GameScene::goalCount() {
    return static_cast<int>(std::size(kGoalWords));
}

std::string_view GameScene::goalWords(int goal) {
    return kGoalWords[std::clamp(goal, 0, goalCount() - 1)];
}

std::string GameScene::hintGoalCaption() const {
    return std::string("aiming for\n") + kGoalWords[mHintGoal];
}

std::string GameScene::hintText() const {
    const auto view = currentHint();
    return view ? hintWords(advisor::kGoals[static_cast<size_t>(mHintGoal)], *view) : "";
}

void GameScene::refreshHint() {
    mHintShownFor = hintInputs();
    if (mHintGoalBtn != nullptr) {
        setShown(mHintGoalBtn, mHintOn);
        if (GameObject* caption = mHintGoalBtn->findChild("caption")) {
            if (auto* label = caption->getComponent<Label>()) {
                label->text = hintGoalCaption();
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
    // The table's own message (a new round, the bonus) has the line to itself.
    if (mHintLabel != nullptr && (mInfoMsg == nullptr || mInfoMsg->text.empty())) {
        mHintLabel->text = hintWords(advisor::kGoals[static_cast<size_t>(mHintGoal)], *view);
    }
}

}  // namespace rb
