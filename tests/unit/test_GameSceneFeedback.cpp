// What the table tells the player: whether a throw, a bank or a pick is
// allowed now and why not, the cup's look and the sign after a refused tap,
// the farkle streak and the hint in words.
#include "TableFixture.h"
#include "automation/Automation.h"

namespace rb::table_test {
namespace {

using GameSceneFeedback = TableTest;

std::string names(const GameScene& g) {
    return std::string(refusalName(g.canThrow())) + " " + std::string(refusalName(g.canBank())) +
           " " + std::string(refusalName(g.canPick()));
}

// Steps of one game, each a few automation lines, with the answers the table
// must give after them: throw, bank, pick.
struct Step {
    const char* what;
    std::vector<std::string> lines;
    const char* answers;
};

TEST_F(GameSceneFeedback, EveryMomentOfARoundAnswersWhyNot) {
    const Step steps[] = {
        {"a new game", {}, "none noThrowYet noThrowYet"},
        {"the cup shakes",
         {"throw 1 5 2 2 3 4", "tap cup"},
         "throwUnderWay throwUnderWay throwUnderWay"},
        {"the dice landed", {"wait 1.2"}, "nothingSetAside belowBankMinimum none"},
        {"a die flies to the grid", {"tap board 0"}, "diceMoving diceMoving diceMoving"},
        {"a 1 set aside", {"wait 0.5"}, "none belowBankMinimum none"},
        {"a 2 beside it", {"tap board 1", "wait 0.5"}, "diceDontCount belowBankMinimum none"},
        {"the quit question", {"back"}, "dialog dialog dialog"},
        {"the question answered", {"tap quit-no"}, "diceDontCount belowBankMinimum none"},
        {"the 2 given back", {"tap row 1 1", "wait 0.5"}, "none belowBankMinimum none"},
        {"a farkle",
         {"throw 2 2 3 4 6", "tap cup", "wait 1.2"},
         "bankPending bankPending bankPending"},
        {"the farkle banked", {"wait 4"}, "none noThrowYet noThrowYet"},
        {"three 1s",
         {"throw 1 1 1 2 3 4", "tap cup", "wait 1.2", "tap board 0", "wait 0.5", "tap board 0",
          "wait 0.5", "tap board 0", "wait 0.5"},
         "none none none"},
    };
    startGame();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (const std::string& line : step.lines) {
            run(line);
        }
        EXPECT_EQ(names(game()), step.answers);
        // The cup looks ready exactly while it takes taps.
        const auto* sprite = game().mCup->getComponent<Sprite>();
        EXPECT_EQ(sprite->color == ColorF{}, cupTappable());
    }
}

TEST_F(GameSceneFeedback, BankAndThrowRefusedOnceTheGameIsOver) {
    startGame();
    for (int round = 0; round < 10; ++round) {
        throwDice({1, 1, 1, 2, 3, 4});
        setAsideFirst(3);
        collect();
    }
    ASSERT_TRUE(endDialogShown());
    EXPECT_EQ(names(game()), "gameOver gameOver gameOver");
}

// Fault: a tap on the cup before a scoring die was set aside did nothing at
// all, and nothing showed that the cup was not ready.
TEST_F(GameSceneFeedback, FaultRefusedCupTapSaidNothing) {
    startGame();
    throwDice({2, 2, 3, 4, 6, 5});
    ASSERT_FALSE(cupTappable());
    const std::string before = stateJson(engine());
    tapCup();
    EXPECT_EQ(game().prompt(), "Set aside a scoring die first");
    EXPECT_TRUE(TweenAnimation::find(*game().mCup, "refuseShake")->playing());
    EXPECT_EQ(stateJson(engine()), before) << "the sign changes nothing of the game";
    wait(3);
    EXPECT_EQ(game().prompt(), "") << "the prompt goes away by itself";
    EXPECT_FALSE(TweenAnimation::find(*game().mCup, "refuseShake")->playing());
    EXPECT_EQ(game().mCup->localPosition(), game().mDiceInitPos->localPosition())
        << "the cup is back in place";

    // With a 2 beside the 5, the pop-up answers first; a later tap reminds.
    setAside(5);
    setAside(0);
    tapCup();
    EXPECT_TRUE(popupShown());
    run("tap popup");
    tapCup();
    EXPECT_EQ(game().prompt(), "Give back the dice marked ? first");
    // Put right, the prompt goes and the throw starts at once.
    const DiceList& aside = row(1);
    const auto two = std::find_if(aside.begin(), aside.end(),
                                  [](const GameObject* d) { return diceOf(*d).mValue == 2; });
    takeBack(1, static_cast<int>(two - aside.begin()));
    EXPECT_EQ(game().prompt(), "");
    tapCup();
    EXPECT_EQ(names(game()), "throwUnderWay throwUnderWay throwUnderWay");
}

TEST_F(GameSceneFeedback, NoSignForTapsThatWaitForTheGame) {
    startGame();
    queue({1, 2, 3, 4, 6, 6});
    tapCup();
    tapCup();  // during the shake
    EXPECT_EQ(game().prompt(), "");
    EXPECT_FALSE(TweenAnimation::find(*game().mCup, "refuseShake")->playing());
    wait(1.2);
    EXPECT_EQ(game().subRound(), 1) << "one throw";
}

TEST_F(GameSceneFeedback, FarkleStreakShownBesideTheScore) {
    startGame();
    const Label& streak = *game().mStreakLabel;
    const auto farkle = [&] {
        throwDice({5, 2, 3, 4, 6, 6});
        setAside(0);
        throwDice({2, 3, 4, 6, 6});
    };
    EXPECT_EQ(streak.text, "");
    farkle();
    EXPECT_EQ(streak.text, "farkles: 1 of 3");
    wait(4.2);
    farkle();
    EXPECT_EQ(streak.text, "farkles: 2 of 3");
    wait(4.2);
    farkle();
    EXPECT_EQ(streak.text, "3rd farkle: -500");
    wait(4.2);
    EXPECT_EQ(game().gameScore(), -500);
    EXPECT_EQ(streak.text, "") << "the penalty starts a new count";
    farkle();
    wait(4.2);
    throwDice({1, 1, 1, 2, 3, 4});
    setAsideFirst(3);
    collect();
    EXPECT_EQ(streak.text, "") << "a bank ends the streak";
}

TEST_F(GameSceneFeedback, HintInPlainWordsAndTheGoalExplained) {
    startGame();
    run("tap hint");
    throwDice({1, 1, 1, 2, 3, 4});
    const std::string text = game().hintText();
    EXPECT_EQ(text, game().mHintLabel->text);
    const bool throwOn = text.starts_with("Keep the glowing dice and throw ");
    EXPECT_TRUE(throwOn || text.starts_with("Set the glowing dice aside and bank")) << text;
    if (throwOn) {
        EXPECT_NE(text.find(" farkles"), std::string::npos) << text;
    }
    EXPECT_NE(text.find(" more points than "), std::string::npos) << text;
    EXPECT_EQ(text.find('%'), std::string::npos) << "no figures in the best-average hint";
    const char* goals[] = {"aiming for\nmore than 3000", "aiming for\nmore than 6000",
                           "aiming for\n10000 or more", "aiming for\nbest average"};
    for (const char* caption : goals) {
        run("tap hint-goal");
        EXPECT_EQ(game().hintGoalCaption(), caption);
        EXPECT_EQ(game().mHintGoalBtn->findChild("caption")->getComponent<Label>()->text, caption);
    }
}

}  // namespace
}  // namespace rb::table_test
