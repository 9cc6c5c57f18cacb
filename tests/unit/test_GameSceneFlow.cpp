// The turn flow of the game table: throws, setting dice aside and taking them
// back, farkles and the farkle penalty, the six-dice bonus, continuations,
// refused throws, the collect button, banks, the tenth round, and the taps
// that must be ignored while dice are moving.
#include <algorithm>
#include <set>

#include "TableFixture.h"

namespace rb::table_test {
namespace {

using GameSceneFlow = TableTest;

// Whether a points-table line has the look of the current line (true) or of
// a past one (false); both looks are checked in full.
void expectLineLook(const GameScene& game, int round, bool current) {
    SCOPED_TRACE("points line " + std::to_string(round));
    // `round` counts from 0, and `at` throws for a line that the grid does not have.
    const GameObject& line = *game.mPointsGrid->cells().at(static_cast<size_t>(round));
    // Each line carries both looks as child objects. The selected set and the indicator must be
    // active on the current line only, and the unselected set below must be the reverse, so a
    // half-switched line fails.
    for (const char* name : {"index_s", "points_bg_s", "indicator"}) {
        EXPECT_EQ(line.findChild(name)->activeSelf(), current) << name;
    }
    for (const char* name : {"index_u", "points_bg_u"}) {
        EXPECT_EQ(line.findChild(name)->activeSelf(), !current) << name;
    }
    const ColorF tint =
        ColorF::from(current ? game.mPointsSelectedColor : game.mPointsUnSelectedColor);
    for (const char* name : {"number", "points"}) {
        EXPECT_EQ(line.findChild(name)->getComponent<Label>()->color, tint) << name;
    }
}

// Thrown faces that make a round end the way its name says.
const std::vector<int> kBonusThrow{2, 2, 3, 3, 4, 6};

// Plays whole rounds for the tests that look at what carries over from one round to the next: the
// game score, the farkle count and the round number.
class GameSceneRounds : public TableTest {
  protected:
    // A round lost to a farkle: a 5 set aside, then five dice without a
    // scoring die, and the four seconds until the bank.
    void farkleRound() {
        throwDice({5, 2, 3, 4, 6, 6});
        setAside(0);
        throwDice({2, 3, 4, 6, 6});
        wait(4.2);
    }
    // A round banked by hand: `faces` thrown, the first `aside` set aside.
    void bankedRound(const std::vector<int>& faces, int aside) {
        // The dice set aside must all count and bring the round to at least 300; otherwise the
        // collect button is hidden and the round stays open.
        throwDice(faces);
        setAsideFirst(aside);
        collect();
    }
    // Three 3s are worth 300, a total that can just be banked.
    void threeHundredRound() { bankedRound({3, 3, 3, 2, 4, 6}, 3); }
};

// One round from start to bank: 100 + 50 in row 1, three 3s for 300 in row 2, 450 banked, then a
// table reset for round 1. The state is checked after each step, so the first failure shows where
// the flow left its path.
TEST_F(GameSceneFlow, WalkThroughOfOneRound) {
    startGame();
    EXPECT_EQ(game().round(), 0);
    EXPECT_EQ(currentLine(), 0);
    expectLineLook(game(), 0, true);
    EXPECT_EQ(game().diceOnBoard().size(), 6u);
    EXPECT_TRUE(cupTappable());
    EXPECT_FALSE(collectVisible());
    EXPECT_FALSE(farkleBanner());
    EXPECT_EQ(info(), "");
    for (const GameObject* die : game().diceOnBoard()) {
        EXPECT_FALSE(tappable(die)) << "dice waiting at the cup take no taps";
    }

    throwDice({1, 4, 5, 5, 2, 6});
    EXPECT_EQ(game().farkleRowIndex(), 1);
    EXPECT_EQ(game().subRound(), 1);
    // Cells are numbered from the top in rows of six, while throws fill the rows from the bottom.
    // Row r therefore starts at cell (6 - r) * 6, which gives 30 for row 1.
    EXPECT_EQ(game().farkleGridIndex(), 30);
    for (const GameObject* die : game().diceOnBoard()) {
        EXPECT_TRUE(die->activeSelf());
        EXPECT_TRUE(tappable(die));
    }

    setAside(0);  // the 1
    ASSERT_EQ(rowSize(1), 1u);
    EXPECT_EQ(cellOf(*row(1)[0]), 30);
    EXPECT_EQ(game().farkleGridIndex(), 31);
    EXPECT_EQ(rowSums()[0], "100");
    EXPECT_EQ(game().rowScores(), (std::vector<int32_t>{100}));
    EXPECT_EQ(pointsLine(0), "100");
    EXPECT_TRUE(cupTappable());
    EXPECT_FALSE(collectVisible());
    EXPECT_EQ(info(), "");

    // The board closes up after a pick: without the 1 it holds 4, 5, 5, 2, 6, so index 1 is the
    // first 5.
    setAside(1);  // a 5
    EXPECT_EQ(game().rowScores(), (std::vector<int32_t>{150}));
    EXPECT_EQ(pointsLine(0), "150");
    EXPECT_EQ(rowSums()[0], "150");

    // Ids are kept instead of pointers because the next throw destroys these dice; an id can still
    // be asked about afterwards.
    std::set<ObjectId> leftOnBoard;
    for (const GameObject* die : game().diceOnBoard()) {
        leftOnBoard.insert(die->id());
    }
    // Two of the six dice are set aside, so four faces are needed for this throw.
    throwDice({3, 3, 3, 6});
    EXPECT_EQ(game().farkleRowIndex(), 2);
    EXPECT_EQ(game().subRound(), 2);
    EXPECT_EQ(game().farkleGridIndex(), 24);
    for (ObjectId id : leftOnBoard) {
        EXPECT_FALSE(engine().isAlive(id)) << "a die left on the board is thrown anew, not again";
    }
    for (const DieView& d : rowView(1)) {
        EXPECT_TRUE(d.markers.empty()) << "the previous row's markers are hidden";
    }
    for (const GameObject* die : row(1)) {
        EXPECT_FALSE(tappable(die)) << "the previous row is locked";
    }

    // A single 3 scores nothing. The row gets an entry of 0, its sum label stays empty and the die
    // is marked, and both cup and collect button wait until the row scores. Index 0 is picked
    // three times because the next 3 moves up each time.
    setAside(0);
    EXPECT_FALSE(cupTappable());
    EXPECT_EQ(rowSums()[1], "");
    EXPECT_EQ(game().rowScores(), (std::vector<int32_t>{150, 0}));
    EXPECT_EQ(pointsLine(0), "150");
    EXPECT_FALSE(collectVisible());
    ASSERT_EQ(rowSize(2), 1u);
    EXPECT_EQ(rowView(2)[0].label, "?");
    EXPECT_TRUE(rowView(2)[0].disabledTint);

    setAside(0);
    EXPECT_FALSE(cupTappable());
    EXPECT_FALSE(collectVisible());

    setAside(0);
    EXPECT_TRUE(cupTappable());
    EXPECT_EQ(rowSums()[1], "300");
    EXPECT_EQ(game().rowScores(), (std::vector<int32_t>{150, 300}));
    EXPECT_EQ(pointsLine(0), "450");
    // Row 1's 150 counts towards the minimum too: the button follows the round's 450, with no die
    // in the row that does not count.
    EXPECT_TRUE(collectVisible());
    EXPECT_EQ(info(), "") << "a die is still on the board: no continuation";
    for (const DieView& d : rowView(2)) {
        EXPECT_TRUE(d.counts);
    }

    collect();
    EXPECT_EQ(bankLog(), (std::vector<std::string>{"Score: 450 FarkleCount: 0"}));
    EXPECT_EQ(game().gameScore(), 450);
    EXPECT_EQ(gameScoreLabel(), "450");
    EXPECT_EQ(game().round(), 1);
    EXPECT_EQ(currentLine(), 1);
    expectLineLook(game(), 0, false);
    expectLineLook(game(), 1, true);
    EXPECT_EQ(pointsLine(0), "450") << "a finished line keeps its result";
    // The bank clears what belongs to the round (rows, sums, scores, row index and throw count)
    // and lays out six new dice, while the finished points line and the game score stay.
    EXPECT_EQ(rowSums(), std::vector<std::string>(6, ""));
    for (int r = 1; r <= 6; ++r) {
        EXPECT_TRUE(row(r).empty());
    }
    EXPECT_EQ(game().diceOnBoard().size(), 6u);
    EXPECT_TRUE(game().rowScores().empty());
    EXPECT_EQ(game().farkleRowIndex(), 0);
    EXPECT_EQ(game().subRound(), 0);
    EXPECT_TRUE(cupTappable());
    EXPECT_FALSE(collectVisible());
    EXPECT_FALSE(farkleBanner());
}

TEST_F(GameSceneFlow, FarkleShowsAfterPointEightSecondsAndBanksNothingAfterFour) {
    startGame();
    throwDice({5, 2, 3, 4, 6, 6});
    setAside(0);
    ASSERT_FALSE(collectVisible());
    // The faces are queued and the cup tapped by hand, so that the test can stop at the landing
    // and count the waits below from there.
    queue({2, 3, 4, 6, 6});
    tapCup();
    ASSERT_TRUE(stepUntil([&] { return game().bankPending(); }));  // the dice go onto the board
    EXPECT_EQ(game().farkleCount(), 1);
    EXPECT_TRUE(game().rowScores().empty()) << "a farkle loses the round's points";
    EXPECT_FALSE(collectVisible());
    EXPECT_FALSE(cupTappable());
    for (const GameObject* die : game().diceOnBoard()) {
        EXPECT_FALSE(tappable(die));
    }

    // The checks fall at 0.75 and 0.85 s after the landing, on either side of the 0.8 s at which
    // the farkle is shown. Until then the points line must not give it away.
    wait(0.75);
    EXPECT_NE(pointsLine(0), "FARKLE");
    EXPECT_FALSE(farkleBanner());
    wait(0.1);
    EXPECT_EQ(pointsLine(0), "FARKLE");
    EXPECT_TRUE(farkleBanner());

    wait(3.1);  // 3.95 s after the landing
    EXPECT_EQ(game().round(), 0);
    EXPECT_EQ(bankLines(), 0);
    // This last step takes the time to 4.05 s, just past the four seconds of the pause.
    wait(0.1);
    EXPECT_EQ(bankLog(), (std::vector<std::string>{"Score: 0 FarkleCount: 1"}));
    EXPECT_EQ(game().round(), 1);
    EXPECT_EQ(game().gameScore(), 0);
    EXPECT_EQ(gameScoreLabel(), "0");
    EXPECT_EQ(currentLine(), 1);
    EXPECT_EQ(pointsLine(0), "FARKLE");
    EXPECT_FALSE(farkleBanner());
    EXPECT_EQ(game().farkleCount(), 1) << "a bank of nothing keeps the farkle count";
}

TEST_F(GameSceneFlow, FarkleLosesTheRowsAlreadySetAsideInTheRound) {
    startGame();
    throwDice({1, 1, 1, 2, 3, 4});
    setAsideFirst(3);
    EXPECT_TRUE(collectVisible());
    // Three dice are left, and none of 2, 3, 4 scores: the 1000 points already set aside are gone,
    // although they could have been banked before this throw.
    throwDice({2, 3, 4});
    EXPECT_FALSE(collectVisible()) << "a farkle hides the collect button";
    wait(4);
    EXPECT_EQ(bankLog(), (std::vector<std::string>{"Score: 0 FarkleCount: 1"}));
    EXPECT_EQ(game().gameScore(), 0);
}

TEST_F(GameSceneRounds, ThirdFarkleInARowCostsFiveHundredAndStartsTheCountAgain) {
    startGame();
    farkleRound();
    farkleRound();
    EXPECT_EQ(game().farkleCount(), 2);
    EXPECT_EQ(game().gameScore(), 0);
    farkleRound();
    EXPECT_EQ(pointsLines()[0], "FARKLE");
    EXPECT_EQ(pointsLines()[1], "FARKLE");
    // The penalty takes the place of the word FARKLE on the line of the round that caused it.
    EXPECT_EQ(pointsLines()[2], "-500");
    EXPECT_EQ(game().gameScore(), -500);
    EXPECT_EQ(gameScoreLabel(), "-500");
    EXPECT_EQ(game().farkleCount(), 0);

    farkleRound();
    EXPECT_EQ(pointsLines()[3], "FARKLE");
    EXPECT_EQ(game().gameScore(), -500);
    EXPECT_EQ(game().farkleCount(), 1);
    // The third line still says 3, while the game's own count is back at 0: the log holds the
    // count as it was before the penalty cleared it, and its score leaves out the 500.
    EXPECT_EQ(bankLog(),
              (std::vector<std::string>{"Score: 0 FarkleCount: 1", "Score: 0 FarkleCount: 2",
                                        "Score: 0 FarkleCount: 3", "Score: 0 FarkleCount: 1"}));
}

TEST_F(GameSceneRounds, PositiveBankBetweenFarklesClearsTheCount) {
    startGame();
    farkleRound();
    // If this bank did not clear the count, the last farkle would be the third and cost 500,
    // leaving 500 points instead of 1000.
    bankedRound({1, 1, 1, 2, 3, 4}, 3);
    EXPECT_EQ(game().farkleCount(), 0);
    farkleRound();
    farkleRound();
    EXPECT_EQ(game().farkleCount(), 2);
    EXPECT_EQ(game().gameScore(), 1000);
    EXPECT_EQ(pointsLines()[3], "FARKLE") << "no penalty on the second farkle after a bank";
    // The log line is written with the count as it stood before the bank cleared it, hence the 1
    // although the count is 0 afterwards.
    EXPECT_EQ(bankLog()[1], "Score: 1000 FarkleCount: 1");
}

TEST_F(GameSceneRounds, SixDiceWithoutScoringDieEarnFiveHundredBankedTwoSecondsLater) {
    startGame();
    // A farkle comes first so that there is a count for the bonus to clear.
    farkleRound();
    ASSERT_EQ(game().farkleCount(), 1);
    queue(kBonusThrow);
    tapCup();
    ASSERT_TRUE(stepUntil([&] { return game().bankPending(); }));
    EXPECT_EQ(info(), "No scoring dice!!");
    // The bonus goes in as a row score at the landing, with no die set aside; only its bank waits
    // for the two seconds.
    EXPECT_EQ(pointsLine(1), "500");
    EXPECT_EQ(game().rowScores(), (std::vector<int32_t>{500}));
    EXPECT_EQ(game().farkleCount(), 0) << "the bonus clears the farkle count";
    EXPECT_FALSE(cupTappable());
    for (const GameObject* die : game().diceOnBoard()) {
        EXPECT_FALSE(tappable(die));
    }

    // The two waits end at 1.9 and 2.1 s, on either side of the scheduled bank.
    wait(1.9);
    EXPECT_EQ(game().round(), 1);
    EXPECT_EQ(info(), "No scoring dice!!");
    wait(0.2);
    EXPECT_EQ(game().round(), 2);
    EXPECT_EQ(info(), "");
    EXPECT_EQ(game().gameScore(), 500);
    // Unlike an ordinary bank after a farkle, this one logs 0, because the bonus had cleared the
    // count at the landing.
    EXPECT_EQ(bankLog().back(), "Score: 500 FarkleCount: 0");
    EXPECT_EQ(pointsLine(1), "500");
}

TEST_F(GameSceneFlow, SixDiceBonusAfterAContinuationBanksTheEarlierRowsWithIt) {
    startGame();
    throwDice({1, 1, 1, 5, 5, 5});
    // Three 1s and three 5s make 1000 + 500 and use up all six dice, so the next throw has six
    // fresh ones and can earn the bonus although it is not the round's first.
    setAsideFirst(6);
    ASSERT_EQ(info(), "New Round! Roll Again");
    throwDice(kBonusThrow);
    EXPECT_EQ(info(), "No scoring dice!!");
    EXPECT_EQ(pointsLine(0), "2000");
    // The bonus is an entry of its own beside the 1500, and the bank takes the sum of both.
    EXPECT_EQ(game().rowScores(), (std::vector<int32_t>{1500, 500}));
    wait(2);
    EXPECT_EQ(bankLog(), (std::vector<std::string>{"Score: 2000 FarkleCount: 0"}));
    EXPECT_EQ(game().gameScore(), 2000);
}

TEST_F(GameSceneFlow, ThreePairsOfSixDiceAreNoFarkle) {
    startGame();
    throwDice({2, 2, 3, 3, 6, 6});
    EXPECT_FALSE(game().bankPending());
    EXPECT_EQ(info(), "");
    for (const GameObject* die : game().diceOnBoard()) {
        EXPECT_TRUE(tappable(die));
    }
    // Longer than the bonus pause of two seconds and the farkle pause of four, so a bank scheduled
    // by mistake would show up in the log.
    wait(5);
    EXPECT_EQ(bankLines(), 0);
    setAsideFirst(6);
    // The three pairs score together, for 500; no single die in this throw scores alone.
    EXPECT_EQ(pointsLine(0), "500");
    EXPECT_EQ(info(), "New Round! Roll Again");
}

TEST_F(GameSceneFlow, ContinuationThrowsSixFreshDiceIntoRowOneAndTheRoundKeepsCounting) {
    startGame();
    throwDice({1, 5, 2, 3, 4, 6});
    setAsideFirst(2);
    EXPECT_EQ(info(), "");
    throwDice({1, 1, 1, 5});
    // All four remaining dice score 1050, which with the first row's 150 makes 1200. The empty
    // board is what offers the continuation; the collect button stays available beside it.
    setAsideFirst(4);
    EXPECT_TRUE(game().diceOnBoard().empty());
    EXPECT_EQ(info(), "New Round! Roll Again");
    EXPECT_TRUE(game().isContinueRound());
    EXPECT_TRUE(cupTappable());
    EXPECT_TRUE(collectVisible());
    EXPECT_EQ(pointsLine(0), "1200");

    throwDice({5, 2, 3, 4, 6, 6});
    EXPECT_EQ(info(), "");
    EXPECT_FALSE(game().isContinueRound());
    for (int r = 1; r <= 6; ++r) {
        EXPECT_TRUE(row(r).empty()) << "the grid is emptied, row " << r;
    }
    EXPECT_EQ(rowSums(), std::vector<std::string>(6, ""));
    // The grid starts over at row 1 while the throw count goes on to 3. The two part here, so
    // neither can stand in for the other.
    EXPECT_EQ(game().farkleRowIndex(), 1);
    EXPECT_EQ(game().farkleGridIndex(), 30);
    EXPECT_EQ(game().subRound(), 3);
    EXPECT_EQ(pointsLine(0), "1200");

    setAside(0);
    ASSERT_EQ(rowSize(1), 1u);
    EXPECT_EQ(cellOf(*row(1)[0]), 30);
    EXPECT_EQ(rowSums()[0], "50");
    // The scores of the cleared rows stay in the list, one entry for each throw: 150 + 1050 + 50 =
    // 1250.
    EXPECT_EQ(game().rowScores(), (std::vector<int32_t>{150, 1050, 50}));
    EXPECT_EQ(pointsLine(0), "1250");
    collect();
    EXPECT_EQ(game().gameScore(), 1250);
}

TEST_F(GameSceneFlow, SixThrowsFillTheSixRowsFromTheBottomUp) {
    startGame();
    std::vector<int> faces{1, 2, 3, 4, 6, 6};
    for (int r = 1; r <= 6; ++r) {
        SCOPED_TRACE("throw " + std::to_string(r));
        throwDice(faces);
        EXPECT_EQ(game().farkleRowIndex(), r);
        // The start cell goes from 30 for the first throw down to 0 for the sixth.
        EXPECT_EQ(game().farkleGridIndex(), (6 - r) * 6);
        setAside(0);
        ASSERT_EQ(rowSize(r), 1u);
        EXPECT_EQ(cellOf(*row(r)[0]), (6 - r) * 6);
        EXPECT_EQ(rowSums()[static_cast<size_t>(r) - 1], "100");
        // Each pick leaves one die fewer to throw, so the last face is dropped; the 1 stays in
        // front and the sixth throw is a 1 alone.
        faces.pop_back();
    }
    EXPECT_EQ(pointsLine(0), "600");
    // The sixth pick empties the board with the grid full. The next throw must clear the grid and
    // start at row 1 again, since there is no seventh row.
    EXPECT_EQ(info(), "New Round! Roll Again");
    throwDice({5, 2, 3, 4, 6, 6});
    EXPECT_EQ(game().farkleRowIndex(), 1);
    EXPECT_EQ(game().subRound(), 7);
    setAside(0);
    EXPECT_EQ(cellOf(*row(1)[0]), 30);
    EXPECT_EQ(pointsLine(0), "650");
}

TEST_F(GameSceneFlow, TakingADieBackWithdrawsTheContinuationAndSettingItAsideOffersItAgain) {
    startGame();
    throwDice({1, 1, 1, 5, 5, 5});
    setAsideFirst(6);
    ASSERT_TRUE(game().isContinueRound());

    // Position 5 is the last of the row's six dice. With one die back on the board there is no
    // longer an empty board to continue from.
    takeBack(1, 5);
    EXPECT_EQ(info(), "");
    EXPECT_FALSE(game().isContinueRound());
    EXPECT_EQ(game().diceOnBoard().size(), 1u);

    // The returned die is the only one on the board, hence index 0.
    setAside(0);
    EXPECT_EQ(info(), "New Round! Roll Again");
    EXPECT_TRUE(game().isContinueRound());

    // Withdrawn again, the cup throws the one die left, into row 2.
    takeBack(1, 0);
    throwDice({5});
    // A continuation that was still on would have thrown six fresh dice into row 1. Instead the
    // row's five dice stay where they are and the next row is filled.
    EXPECT_EQ(game().farkleRowIndex(), 2);
    EXPECT_EQ(rowSize(1), 5u);
}

TEST_F(GameSceneFlow, RefusedThrowShowsThePopUpAndTheCupWaitsUntilTheDieIsTakenBack) {
    startGame();
    throwDice({1, 2, 3, 4, 6, 6});
    setAsideFirst(2);  // 1 and a lone 2
    EXPECT_TRUE(cupTappable()) << "the row scores 100";
    EXPECT_FALSE(collectVisible());

    tapCup();
    EXPECT_TRUE(popupShown());
    EXPECT_FALSE(cupTappable());
    // A throw that had started would have landed by now, so an unchanged throw count and board
    // mean that none did.
    wait(1);
    EXPECT_EQ(game().subRound(), 1) << "a refused throw throws nothing";
    EXPECT_EQ(game().diceOnBoard().size(), 4u);
    for (const GameObject* die : game().diceOnBoard()) {
        EXPECT_TRUE(die->activeSelf());
    }

    run("tap popup");
    EXPECT_FALSE(popupShown());
    // Closing the pop-up does not make the cup ready. It becomes tappable only when a change to
    // the row values it again, which is what taking back the 2 does below.
    tapCup();
    wait(1);
    EXPECT_FALSE(popupShown()) << "the cup takes no taps until the row is valued again";
    EXPECT_EQ(game().subRound(), 1);

    // With the 2 back, five dice lie on the board, so the next throw needs five faces.
    takeBack(1, 1);  // the 2
    EXPECT_TRUE(cupTappable());
    throwDice({1, 2, 3, 4, 6});
    EXPECT_EQ(game().subRound(), 2);
    EXPECT_EQ(game().farkleRowIndex(), 2);
}

TEST_F(GameSceneFlow, TwoHundredFiftyCannotBeBanked) {
    startGame();
    throwDice({1, 1, 5, 2, 3, 4});
    setAsideFirst(3);
    EXPECT_EQ(pointsLine(0), "250");
    EXPECT_FALSE(collectVisible());
    // The button is hidden, so this tap must change neither the round nor the bank log.
    collect();
    EXPECT_EQ(game().round(), 0);
    EXPECT_EQ(bankLines(), 0);

    // The minimum holds for the round's total, not for one row: the 5 adds 50 to the 250 and makes
    // the 300 that can be banked.
    throwDice({5, 2, 3});
    setAside(0);
    EXPECT_EQ(pointsLine(0), "300");
    EXPECT_TRUE(collectVisible());
}

TEST_F(GameSceneFlow, NonCountingDieHidesTheCollectButtonUntilItIsTakenBack) {
    startGame();
    throwDice({1, 1, 1, 2, 3, 4});
    setAsideFirst(3);
    EXPECT_TRUE(collectVisible());
    setAside(0);  // the 2
    EXPECT_FALSE(collectVisible());
    // The 2 takes nothing from the points shown; it only bars the bank while it stands in the row.
    EXPECT_EQ(pointsLine(0), "1000");
    collect();
    EXPECT_EQ(bankLines(), 0);
    // The 2 joined the row after the three 1s, so it is at position 3.
    takeBack(1, 3);
    EXPECT_TRUE(collectVisible());
    collect();
    EXPECT_EQ(bankLog(), (std::vector<std::string>{"Score: 1000 FarkleCount: 0"}));
}

TEST_F(GameSceneFlow, CollectButtonKeepsItsStateAfterAThrowAndBanksTheEarlierRows) {
    startGame();
    throwDice({1, 1, 1, 2, 3, 4});
    setAsideFirst(3);
    // The 5 keeps this throw from being a farkle, so the 1000 points stay bankable without any
    // pick from the new dice.
    throwDice({2, 3, 5});
    EXPECT_TRUE(collectVisible());
    EXPECT_FALSE(cupTappable()) << "no row value yet for the new throw";
    collect();
    EXPECT_EQ(bankLog(), (std::vector<std::string>{"Score: 1000 FarkleCount: 0"}));
    EXPECT_EQ(game().round(), 1);
}

TEST_F(GameSceneFlow, TakingBackTheOnlyDieOfTheRowEmptiesItsSum) {
    startGame();
    throwDice({1, 2, 3, 4, 6, 6});
    setAside(1);  // a lone 2 scores nothing
    EXPECT_EQ(rowSums()[0], "") << "an empty label, not 0";
    EXPECT_EQ(pointsLine(0), "0");
    takeBack(1, 0);
    // The returned 2 went to the end of the board, so the 1 is still at index 0.
    setAside(0);  // the 1
    EXPECT_EQ(rowSums()[0], "100");
    takeBack(1, 0);
    EXPECT_TRUE(row(1).empty());
    EXPECT_EQ(rowSums()[0], "");
    EXPECT_EQ(game().rowScores(), (std::vector<int32_t>{0}))
        << "the throw's entry is rewritten, never added twice";
    EXPECT_EQ(pointsLine(0), "0");
    EXPECT_FALSE(cupTappable());
    // The next free cell moves back as well. Otherwise the next die would land one cell to the
    // right of the empty start cell.
    EXPECT_EQ(game().farkleGridIndex(), 30);
    EXPECT_EQ(game().diceOnBoard().size(), 6u);
}

TEST_F(GameSceneFlow, SetAsideDieShrinksAndTakenBackReturnsToItsBoardSpot) {
    startGame();
    throwDice({1, 2, 3, 4, 6, 6});
    // The reference is to the die itself, not to its place in the list, so it follows the same
    // object to the grid and back. Position, rotation and scale are noted before the pick because
    // the flight changes them.
    const GameObject& die = *game().diceOnBoard()[0];
    const Vec3 spot = die.worldPosition();
    const Vec3 turn = die.localEuler();
    const Vec3 size = die.localScale();
    setAside(0);
    EXPECT_EQ(die.localScale(), (Vec3{0.8f, 0.8f, 0.8f}));
    EXPECT_EQ(cellOf(die), 30);
    takeBack(1, 0);
    EXPECT_EQ(die.worldPosition(), spot);
    EXPECT_EQ(die.localEuler(), turn);
    EXPECT_EQ(die.localScale(), size);
    EXPECT_EQ(game().diceOnBoard().back(), &die) << "a taken-back die goes to the end of the board";
    EXPECT_TRUE(tappable(&die));
}

TEST_F(GameSceneFlow, SixThrownDiceLandOnSixDifferentBoardTargets) {
    startGame();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        throwDice({1, 1, 1, 2, 3, 4});
        // A set drops equal pairs, so two dice on one spot would leave fewer than six entries.
        std::set<std::pair<float, float>> spots;
        for (const GameObject* die : game().diceOnBoard()) {
            const Vec3 p = die->worldPosition();
            spots.insert({p.x, p.y});
            bool onATarget = false;
            for (const GameObject* t : game().mDiceTargets) {
                // Positions are compared exactly: a die must end on its target, not merely near
                // it.
                onATarget = onATarget || t->worldPosition() == p;
            }
            EXPECT_TRUE(onATarget);
        }
        EXPECT_EQ(spots.size(), 6u);
        // Banking the 1000 points brings six new dice, so each pass of the loop tests a full
        // throw.
        setAsideFirst(3);
        collect();
    }
}

TEST_F(GameSceneFlow, BoardDiceTakeNoTapsWhileADieFliesToTheGrid) {
    startGame();
    throwDice({1, 5, 2, 3, 4, 6});
    // The tap is sent directly, without the helper's wait for the arrival, so that the checks
    // below run while the die is in the air.
    run("tap board 0");
    EXPECT_TRUE(game().diceInFlight());
    for (const GameObject* die : game().diceOnBoard()) {
        EXPECT_FALSE(tappable(die));
    }
    run("tap board 1");  // the 5, while the 1 is still on its way
    wait(0.5);
    // Only the first die arrived: the tap on the 5 was dropped, not kept until the board took taps
    // again.
    EXPECT_EQ(rowSize(1), 1u);
    EXPECT_EQ(game().diceOnBoard().size(), 5u);
    for (const GameObject* die : game().diceOnBoard()) {
        EXPECT_TRUE(tappable(die)) << "the board takes taps again once the die has arrived";
    }
}

TEST_F(GameSceneFlow, EachThrowDrawsNewFacesForTheDiceLeftOnTheBoard) {
    startGame();
    throwDice({1, 1, 1, 1, 2, 3});
    setAsideFirst(4);
    // Two dice are left after the four 1s. The new faces differ from the 2 and 3 that lay there,
    // so a die that kept its old face would fail the check.
    throwDice({6, 6});
    EXPECT_EQ(boardFaces(), (std::vector<int>{6, 6}));
    EXPECT_TRUE(game().bankPending()) << "two 6s are a farkle";
}

// Taps that arrive while dice are moving must not break the turn.
TEST_F(GameSceneFlow, CupTapWhileADieFliesToTheGridIsIgnored) {
    startGame();
    throwDice({1, 5, 2, 3, 4, 6});
    setAside(0);
    ASSERT_TRUE(cupTappable());
    run("tap board 0");  // the 5 takes off
    tapCup();            // one frame later, while it flies
    // Time enough for a whole throw, so one started by the tap would show in the throw count and
    // would have locked or lost dice in the row.
    wait(1.5);
    EXPECT_EQ(game().subRound(), 1) << "no throw started";
    ASSERT_EQ(rowSize(1), 2u) << "the flying die is not lost";
    for (const GameObject* die : row(1)) {
        EXPECT_TRUE(die->activeSelf()) << "no invisible die in the row";
        EXPECT_TRUE(tappable(die)) << "the row is not locked";
    }
    EXPECT_EQ(game().diceOnBoard().size(), 4u);
    for (const GameObject* die : game().diceOnBoard()) {
        EXPECT_TRUE(die->activeSelf());
        EXPECT_TRUE(tappable(die));
    }
    EXPECT_TRUE(cupTappable());
    // Shows that the ignored tap left nothing behind that blocks the cup: the next tap throws the
    // four remaining dice.
    throwDice({1, 2, 3, 4});
    EXPECT_EQ(game().subRound(), 2);
}

// Two dice can be on their way at once: one taken back while another flies
// takes taps again and can be set aside at once. The first arrival must not
// make the second, still flying, die tappable a second time.
TEST_F(GameSceneFlow, DieTappedAgainWhileFlyingToTheGridIsNotSetAsideTwice) {
    startGame();
    throwDice({1, 5, 2, 3, 4, 6});
    setAside(0);  // the 1
    const GameObject* one = row(1)[0];
    run("tap board 0");  // the 5 takes off
    run("tap row 1 0");  // the 1 comes back while the 5 flies
    // A flying die stays in the board list until it arrives. The list is now 5, 2, 3, 4, 6, 1,
    // with the returned 1 at index 5, which the next tap uses.
    ASSERT_EQ(game().diceOnBoard().back(), one);
    run("tap board 5");                                       // and is set aside again at once
    // The row was empty after the 1 left it, so a size of 1 marks the arrival of the 5.
    ASSERT_TRUE(stepUntil([&] { return rowSize(1) == 1; }));  // the 5 has arrived
    ASSERT_TRUE(game().diceInFlight()) << "the 1 is still on its way";
    const auto& board = game().diceOnBoard();
    // The arrival removed the 5 from the front of the list and shifted the rest, so the index of
    // the 1 has to be looked up again before it is tapped.
    const auto at = std::find(board.begin(), board.end(), one);
    ASSERT_NE(at, board.end());
    EXPECT_FALSE(tappable(one)) << "a die on its way to the grid takes no taps";
    run("tap board " + std::to_string(at - board.begin()));  // tapped again in flight
    wait(0.6);
    ASSERT_EQ(rowSize(1), 2u);
    EXPECT_NE(row(1)[0], row(1)[1]) << "the same die stands twice in the row";
    // Two dice from cell 30 on put the next free cell at 32; a die counted twice would give 33 and
    // another score.
    EXPECT_EQ(game().farkleGridIndex(), 32);
    EXPECT_EQ(game().rowScores(), (std::vector<int32_t>{150}));
    EXPECT_EQ(game().diceOnBoard().size(), 4u);
}

TEST_F(GameSceneFlow, CollectTapWhileADieFliesToTheGridIsIgnored) {
    startGame();
    throwDice({1, 1, 1, 5, 2, 3});
    setAsideFirst(3);
    ASSERT_TRUE(collectVisible());
    run("tap board 0");  // the 5 takes off
    run("tap collect");
    wait(0.5);
    EXPECT_EQ(bankLines(), 0);
    EXPECT_EQ(game().round(), 0);
    EXPECT_EQ(rowSize(1), 4u);
    // After the landing the same tap banks, now with the 5 included: 1000 + 50.
    collect();
    EXPECT_EQ(bankLog(), (std::vector<std::string>{"Score: 1050 FarkleCount: 0"}));
}

TEST_F(GameSceneFlow, CollectTapBetweenTheCupTapAndTheLandingIsIgnored) {
    startGame();
    throwDice({1, 1, 1, 2, 3, 4});
    setAsideFirst(3);
    ASSERT_TRUE(collectVisible());
    queue({2, 3, 5});
    tapCup();
    run("tap collect");  // during the shake
    EXPECT_EQ(bankLines(), 0);
    // The row index changes when the shake ends, a little before the dice are sent off. The test
    // stops in that gap, and the assertion below makes sure it did not overshoot it.
    ASSERT_TRUE(stepUntil([&] { return game().farkleRowIndex() == 2; }));  // the shake ended
    ASSERT_FALSE(tappable(game().diceOnBoard().front())) << "the dice are not thrown yet";
    run("tap collect");  // before the dice are sent onto the board
    EXPECT_EQ(bankLines(), 0);
    // After both ignored taps the throw must finish as usual, with its three dice visible and
    // tappable.
    wait(0.5);
    EXPECT_EQ(game().round(), 0);
    EXPECT_EQ(boardFaces(), (std::vector<int>{2, 3, 5}));
    for (const GameObject* die : game().diceOnBoard()) {
        EXPECT_TRUE(die->activeSelf());
        EXPECT_TRUE(tappable(die));
    }
    collect();
    EXPECT_EQ(bankLog(), (std::vector<std::string>{"Score: 1000 FarkleCount: 0"}));
    // A second for anything left over from the throw to act. It must not fling or unlock the new
    // round's six dice.
    wait(1);
    ASSERT_EQ(game().diceOnBoard().size(), 6u);
    for (const GameObject* die : game().diceOnBoard()) {
        EXPECT_FALSE(tappable(die));
        EXPECT_EQ(die->worldPosition(), game().mDiceInitPos->worldPosition())
            << "the next round's dice wait at the cup";
    }
}

TEST_F(GameSceneFlow, CupTapDuringTheThrowDoesNotThrowTwice) {
    startGame();
    throwDice({1, 2, 3, 4, 6, 6});
    setAside(0);
    queue({1, 2, 3, 4, 6});
    tapCup();
    tapCup();
    // A direct call skips the check whether the cup is tappable, so the handler itself has to
    // refuse while a throw is under way. It is tried during the shake and again after it.
    game().onCupTap();  // even a tap that reaches the controller
    ASSERT_TRUE(stepUntil([&] { return game().farkleRowIndex() == 2; }));
    game().onCupTap();
    tapCup();
    wait(1);
    EXPECT_EQ(game().subRound(), 2);
    EXPECT_EQ(game().farkleRowIndex(), 2);
    // The queued faces lie on the board as given; a second throw would have replaced them.
    EXPECT_EQ(boardFaces(), (std::vector<int>{1, 2, 3, 4, 6}));
    EXPECT_FALSE(popupShown());
}

TEST_F(GameSceneFlow, ManualBankDuringBonusPauseDoesNotBankTwice) {
    startGame();
    queue(kBonusThrow);
    tapCup();
    ASSERT_TRUE(stepUntil([&] { return game().bankPending(); }));
    // The bonus of 500 is above the minimum, so the collect button is offered during the pause
    // while the scheduled bank is still to come.
    ASSERT_TRUE(collectVisible());
    collect();
    EXPECT_EQ(bankLog(), (std::vector<std::string>{"Score: 500 FarkleCount: 0"}));
    EXPECT_EQ(game().round(), 1);
    // Past the two seconds, when the scheduled bank would have come. Run a second time, it would
    // add a log line and move the game to round 2.
    wait(3);
    EXPECT_EQ(bankLines(), 1) << "the scheduled bank is dropped";
    EXPECT_EQ(game().round(), 1);
    EXPECT_EQ(game().gameScore(), 500);
    EXPECT_EQ(currentLine(), 1);
}

// The bank that the first bonus scheduled must not bank the next round's
// bonus before that one's own two seconds are up.
TEST_F(GameSceneFlow, ManualBankDuringBonusPauseDoesNotCutTheNextBonusPauseShort) {
    startGame();
    queue(kBonusThrow);
    tapCup();
    ASSERT_TRUE(stepUntil([&] { return game().bankPending(); }));
    // Both landing times are read from the engine's clock, because the waits below are reckoned
    // from them and not from the last step.
    const double firstBonus = engine().time();
    run("tap collect");
    ASSERT_EQ(game().round(), 1);

    queue(kBonusThrow);
    tapCup();
    ASSERT_TRUE(stepUntil([&] { return game().bankPending(); }));
    const double secondBonus = engine().time();
    // Without this overlap the first bonus's bank would have come due before the second bonus
    // existed, and the test would prove nothing.
    ASSERT_LT(secondBonus, firstBonus + 2) << "the second bonus lands within the first's pause";

    // Waits until 0.1 s after the first bonus's bank was due. The second bonus has not had its own
    // two seconds yet, so its round must still be open.
    wait(firstBonus + 2.1 - engine().time());
    EXPECT_EQ(game().round(), 1) << "banked " << engine().time() - secondBonus
                                 << " s after its landing";
    EXPECT_EQ(bankLines(), 1);
    EXPECT_EQ(info(), "No scoring dice!!");
    // Now the second bonus's own time is up: its bank, and no other, adds the second 500.
    wait(secondBonus + 2.1 - engine().time());
    EXPECT_EQ(game().round(), 2);
    EXPECT_EQ(bankLines(), 2);
    EXPECT_EQ(game().gameScore(), 1000);
}

TEST_F(GameSceneRounds, TenthBankShowsTheEndDialogAndNothingStartsAnEleventhRound) {
    startGame();
    for (int round = 0; round < 9; ++round) {
        threeHundredRound();
    }
    // The tenth round is the same 300 as the others but is written out, since its bank is the one
    // to look at: it shows the dialog instead of clearing the table.
    throwDice({3, 3, 3, 2, 4, 6});
    setAsideFirst(3);
    collect();
    EXPECT_EQ(game().round(), 10);
    EXPECT_TRUE(endDialogShown());
    EXPECT_TRUE(game().isShowingEndDlg());
    EXPECT_FALSE(collectVisible());
    EXPECT_EQ(rowSize(1), 3u) << "the tenth bank leaves the table as it is";
    EXPECT_EQ(game().diceOnBoard().size(), 3u);
    EXPECT_EQ(pointsLines(), std::vector<std::string>(10, "300"));

    // Faces and first die are noted before the calls that must do nothing, to be compared after
    // five seconds.
    const std::vector<int> board = boardFaces();
    const GameObject* firstOnBoard = game().diceOnBoard().front();
    game().onCupTap();  // even calls that reach the controller start nothing
    game().onCollectPoints();
    tapCup();
    collect();
    wait(5);
    EXPECT_EQ(game().subRound(), 1) << "no throw started";
    EXPECT_EQ(boardFaces(), board);
    EXPECT_EQ(game().diceOnBoard().front(), firstOnBoard);
    EXPECT_TRUE(firstOnBoard->activeSelf());
    EXPECT_EQ(game().round(), 10);
    EXPECT_EQ(bankLines(), 10);
    EXPECT_EQ(game().gameScore(), 3000);
    EXPECT_EQ(pointsLines().size(), 10u);
}

TEST_F(GameSceneRounds, ManualBankDuringBonusPauseOfTheTenthRoundEndsTheGameOnce) {
    startGame();
    for (int round = 0; round < 9; ++round) {
        threeHundredRound();
    }
    queue(kBonusThrow);
    tapCup();
    ASSERT_TRUE(stepUntil([&] { return game().bankPending(); }));
    collect();
    EXPECT_EQ(game().round(), 10);
    wait(3);
    EXPECT_EQ(game().round(), 10);
    EXPECT_EQ(bankLines(), 10);
    // Nine times 300 plus the bonus of 500. A second bank of the bonus would give 3700 and an
    // eleventh log line.
    EXPECT_EQ(game().gameScore(), 3200);
    EXPECT_EQ(endTitle(), "Good one!!");
}

TEST_F(GameSceneRounds, FarkleInTheTenthRoundEndsTheGameAtItsBank) {
    startGame();
    for (int round = 0; round < 9; ++round) {
        threeHundredRound();
    }
    farkleRound();
    EXPECT_EQ(game().round(), 10);
    EXPECT_EQ(pointsLine(9), "FARKLE");
    EXPECT_TRUE(endDialogShown());
    // Nine times 300. It is the first farkle of the game, so no penalty is taken off.
    EXPECT_EQ(game().gameScore(), 2700);
    // The table is not to schedule anything after the last bank, so five more seconds add no log
    // line.
    wait(5);
    EXPECT_EQ(bankLines(), 10);
}

TEST_F(GameSceneFlow, EffectsPlayAtTheirEvents) {
    PreferenceManager::setIsSoundEnabled(true);
    startGame();
    throwDice({1, 4, 5, 5, 2, 6});
    EXPECT_EQ(played(), (std::vector<std::string>{"cup_shake", "dice_land"}));
    mAudio.clear();
    setAside(0);  // a 1: tap, then its arrival
    EXPECT_EQ(played(), (std::vector<std::string>{"die_tap", "score_die"}));
    mAudio.clear();
    // Without the 1 the board is 4, 5, 5, 2, 6, which puts the 2 at index 3. A die that scores
    // nothing has only the sound of its tap.
    setAside(3);  // the 2 arrives without a sound
    EXPECT_EQ(played(), (std::vector<std::string>{"die_tap"}));
    mAudio.clear();
    // The 2 is second in the row, after the 1, and goes back to the end of the board, so both 5s
    // keep their places at indexes 1 and 2.
    takeBack(1, 1);
    EXPECT_EQ(played(), (std::vector<std::string>{"die_tap"}));
    mAudio.clear();
    // Index 1 twice: once the first 5 is gone, the second has moved into its place.
    setAside(1);
    setAside(1);  // both 5s; the second tap comes 0.5 s after the first
    EXPECT_EQ(played(), (std::vector<std::string>{"die_tap", "score_die", "die_tap", "score_die"}));
    mAudio.clear();
    // The farkle effect joins the usual two of a throw; 2, 3, 4 has no scoring die.
    throwDice({2, 3, 4});
    EXPECT_EQ(played(), (std::vector<std::string>{"cup_shake", "dice_land", "farkle"}));
    mAudio.clear();
    wait(4);
    EXPECT_TRUE(played().empty()) << "a bank of nothing plays no bank effect";

    throwDice({1, 1, 1, 2, 3, 4});
    setAsideFirst(3);
    // Clears the effects of the throw and the three picks, so that the bank's own effect stands
    // alone.
    mAudio.clear();
    collect();
    EXPECT_EQ(played(), (std::vector<std::string>{"bank"}));
}

// Runs a throw, a scoring pick and a farkle, each of which has an effect when sound is on. The
// setting is not touched here, as a fresh installation starts silent.
TEST_F(GameSceneFlow, NoEffectPlaysWhileSoundIsOff) {
    startGame();
    throwDice({1, 2, 3, 4, 6, 6});
    setAside(0);
    throwDice({2, 3, 4, 6, 6});
    wait(4);
    EXPECT_TRUE(played().empty());
}

}  // namespace
}  // namespace rb::table_test
