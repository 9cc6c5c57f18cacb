// Marking the set-aside dice of the current row: the value each die shows,
// the combination marker and on which die it sits, the tints, which dice
// count, the row sum (the marking's own for four, five and six of a kind and
// the full house) and where the dice come to rest on the row's cells.
#include <algorithm>
#include <ostream>

#include "TableFixture.h"

namespace rb::table_test {
namespace {

// One die of the row, in row order (by face, then by order of setting aside).
struct Marked {
    int face;
    // Compared as a complete list of markers, so a second marker on the same die fails the case as
    // well.
    const char* marker;  // the one marker shown, or nullptr for none
    // A marker can come without text: the combination markers such as "value_4kind" expect nullptr
    // here, while a die that scores nothing alone expects "?".
    const char* label;   // text of "value"/"value_three", or nullptr
    // The test also expects the disabled tint to be the exact opposite of this flag, so a case
    // needs no separate field for it.
    bool counts;
};

// One throw and what row 1 must look like afterwards. `dice` follows row order, not throw order,
// and needs one entry for each die set aside; a non-empty `standing` needs the same length.
struct MarkingCase {
    const char* name;
    std::vector<int> faces;  // six thrown faces; the first `aside` are set aside
    int aside;
    // An empty text means the row shows no sum; the test then expects a score of 0.
    const char* rowSum;
    std::vector<Marked> dice;
    std::vector<int> standing;  // faces on the row's cells 30, 31, ...; empty: row order
};

// GoogleTest picks up this operator to print the parameter, so a failure names the case instead of
// dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const MarkingCase& c) {
    return os << c.name;
}

// Sums add the combination and the loose dice: four 6s with a 1 and a 5 give 2000 + 100 + 50 =
// 2150. The full houses come to the three of a kind plus 250, so 2, 2, 2, 3, 3 gives 200 + 250 =
// 450. A die that does not count leaves the sum alone: four 2s and a 3 stay at 2000.
const MarkingCase kCases[] = {
    {"LoneThree", {3, 1, 2, 4, 6, 6}, 1, "", {{3, "value", "?", false}}, {}},
    {"OneAndFive",
     {1, 5, 2, 3, 4, 6},
     2,
     "150",
     {{1, "value", "100", true}, {5, "value", "50", true}},
     {}},
    {"ThreeTwos",
     {2, 2, 2, 3, 4, 6},
     3,
     "200",
     {{2, "value_three", "200", true}, {2, nullptr, nullptr, true}, {2, nullptr, nullptr, true}},
     {}},
    {"ThreeFoursAndAFive",
     {4, 5, 4, 4, 2, 3},
     4,
     "450",
     {{4, "value_three", "400", true},
      {4, nullptr, nullptr, true},
      {4, nullptr, nullptr, true},
      {5, "value", "50", true}},
     {}},
    {"FourOnes",
     {1, 1, 1, 1, 2, 3},
     4,
     "2000",
     {{1, "value_4kind", nullptr, true},
      {1, nullptr, nullptr, true},
      {1, nullptr, nullptr, true},
      {1, nullptr, nullptr, true}},
     {}},
    {"FourTwosAndAThree",
     {2, 2, 2, 2, 3, 1},
     5,
     "2000",
     {{2, "value_4kind", nullptr, true},
      {2, nullptr, nullptr, true},
      {2, nullptr, nullptr, true},
      {2, nullptr, nullptr, true},
      {3, "value", "?", false}},
     {2, 2, 2, 2, 3}},
    {"FiveFivesAndAOne",
     {5, 5, 5, 5, 5, 1},
     6,
     "4100",
     {{1, "value", "100", true},
      {5, "value_5kind", nullptr, true},
      {5, nullptr, nullptr, true},
      {5, nullptr, nullptr, true},
      {5, nullptr, nullptr, true},
      {5, nullptr, nullptr, true}},
     {5, 5, 5, 5, 5, 1}},
    {"FourSixesWithOneAndFive",
     {1, 5, 6, 6, 6, 6},
     6,
     "2150",
     {{1, "value", "100", true},
      {5, "value", "50", true},
      {6, "value_4kind", nullptr, true},
      {6, nullptr, nullptr, true},
      {6, nullptr, nullptr, true},
      {6, nullptr, nullptr, true}},
     {6, 6, 6, 6, 1, 5}},
    {"FullHouseOfTwosAndThrees",
     {2, 2, 2, 3, 3, 1},
     5,
     "450",
     {{2, "value_fullhouse", nullptr, true},
      {2, nullptr, nullptr, true},
      {2, nullptr, nullptr, true},
      {3, nullptr, nullptr, true},
      {3, nullptr, nullptr, true}},
     {2, 2, 2, 3, 3}},
    {"FullHouseOfThreesAndOnesWithAFive",
     {3, 3, 3, 1, 1, 5},
     6,
     "600",
     {{1, nullptr, nullptr, true},
      {1, nullptr, nullptr, true},
      {3, "value_fullhouse", nullptr, true},
      {3, nullptr, nullptr, true},
      {3, nullptr, nullptr, true},
      {5, "value", "50", true}},
     {3, 3, 3, 1, 1, 5}},
    {"FullHouseOfOnesAndTwos",
     {1, 1, 1, 2, 2, 4},
     5,
     "1250",
     {{1, "value_fullhouse", nullptr, true},
      {1, nullptr, nullptr, true},
      {1, nullptr, nullptr, true},
      {2, nullptr, nullptr, true},
      {2, nullptr, nullptr, true}},
     {}},
    {"ThreeOnesAndThreeFivesAreNoFullHouse",
     {1, 1, 1, 5, 5, 5},
     6,
     "1500",
     {{1, "value_three", "1000", true},
      {1, nullptr, nullptr, true},
      {1, nullptr, nullptr, true},
      {5, "value_three", "500", true},
      {5, nullptr, nullptr, true},
      {5, nullptr, nullptr, true}},
     {}},
    {"ThreePairs",
     {4, 3, 2, 4, 3, 2},
     6,
     "500",
     {{2, "value_3pair", nullptr, true},
      {2, nullptr, nullptr, true},
      {3, nullptr, nullptr, true},
      {3, nullptr, nullptr, true},
      {4, nullptr, nullptr, true},
      {4, nullptr, nullptr, true}},
     {}},
    {"ThreePairsWithOnesAndFives",
     {5, 2, 1, 5, 2, 1},
     6,
     "500",
     {{1, "value_3pair", nullptr, true},
      {1, nullptr, nullptr, true},
      {2, nullptr, nullptr, true},
      {2, nullptr, nullptr, true},
      {5, nullptr, nullptr, true},
      {5, nullptr, nullptr, true}},
     {}},
    {"TwoSetsOfThreeAreNoFullHouse",
     {3, 2, 3, 2, 3, 2},
     6,
     "500",
     {{2, "value_three", "200", true},
      {2, nullptr, nullptr, true},
      {2, nullptr, nullptr, true},
      {3, "value_three", "300", true},
      {3, nullptr, nullptr, true},
      {3, nullptr, nullptr, true}},
     {}},
    {"Straight",
     {3, 6, 1, 5, 2, 4},
     6,
     "1000",
     {{1, "value_straight", nullptr, true},
      {2, nullptr, nullptr, true},
      {3, nullptr, nullptr, true},
      {4, nullptr, nullptr, true},
      {5, nullptr, nullptr, true},
      {6, nullptr, nullptr, true}},
     {}},
    {"SixFours",
     {4, 4, 4, 4, 4, 4},
     6,
     "6000",
     {{4, "value_6kind", nullptr, true},
      {4, nullptr, nullptr, true},
      {4, nullptr, nullptr, true},
      {4, nullptr, nullptr, true},
      {4, nullptr, nullptr, true},
      {4, nullptr, nullptr, true}},
     {}},
    {"FourFoursAndTwoTwos",
     {4, 4, 4, 4, 2, 2},
     6,
     "2000",
     {{2, "value", "?", false},
      {2, "value", "?", false},
      {4, "value_4kind", nullptr, true},
      {4, nullptr, nullptr, true},
      {4, nullptr, nullptr, true},
      {4, nullptr, nullptr, true}},
     {4, 4, 4, 4, 2, 2}},
};

class GameSceneMarking : public TableTest, public ::testing::WithParamInterface<MarkingCase> {};

// Plays one throw through the table and compares the row's dice, the sums, the buttons and the
// cells with the case. The order matters, since the dice must be thrown before the first `aside`
// of them can be set aside.
TEST_P(GameSceneMarking, RowShowsItsValuesCombinationAndSum) {
    const MarkingCase& c = GetParam();
    startGame();
    throwDice(c.faces);
    setAsideFirst(c.aside);

    const auto dice = rowView(1);
    // Has to stop the test on a mismatch, because the loop below uses the same index for both
    // lists.
    ASSERT_EQ(dice.size(), c.dice.size());
    bool allCount = true;
    for (size_t i = 0; i < dice.size(); ++i) {
        SCOPED_TRACE("die " + std::to_string(i) + " of the row");
        const Marked& want = c.dice[i];
        const DieView& got = dice[i];
        EXPECT_EQ(got.face, want.face);
        EXPECT_EQ(got.markers, want.marker != nullptr ? std::vector<std::string>{want.marker}
                                                      : std::vector<std::string>{});
        EXPECT_EQ(got.label,
                  want.label != nullptr ? std::optional<std::string>(want.label) : std::nullopt);
        EXPECT_EQ(got.counts, want.counts);
        EXPECT_EQ(got.disabledTint, !want.counts);
        allCount = allCount && want.counts;
    }

    // Row numbers start at 1 in rowView, but this list starts at 0, so entry 0 belongs to row 1.
    EXPECT_EQ(rowSums()[0], c.rowSum);
    // std::stoi throws on an empty text, hence the separate branch for a row without a sum.
    const int sum = c.rowSum[0] != '\0' ? std::stoi(c.rowSum) : 0;
    // A row that scores nothing still has its entry: the lone 3 expects {0}, not an empty list,
    // and its points line reads "0".
    EXPECT_EQ(game().rowScores(), (std::vector<int32_t>{sum}));
    EXPECT_EQ(pointsLine(0), std::to_string(sum));
    // Both conditions matter. Three 2s all count but reach just 200, so the button stays hidden;
    // four 2s and a 3 reach 2000, yet the 3 does not count, so it stays hidden too.
    EXPECT_EQ(collectVisible(), allCount && sum >= 300);
    // Setting six dice aside is not enough: with four 4s and two 2s the 2s do not count, so the
    // round does not continue.
    EXPECT_EQ(game().isContinueRound(), allCount && c.aside == 6);

    // Where the dice stand: the combination's dice first when it was moved.
    std::vector<int> standing = c.standing;
    if (standing.empty()) {
        for (const Marked& m : c.dice) {
            standing.push_back(m.face);
        }
    }
    // 0 stands for a cell not yet filled, which no face from 1 to 6 can be mistaken for.
    std::vector<int> onCells(standing.size(), 0);
    for (const DieView& d : dice) {
        // This check and the next keep the index d.cell - 30 inside onCells, so they must end the
        // test rather than let it go on.
        ASSERT_GE(d.cell, 30) << "a die of row 1 stands off the row's cells";
        ASSERT_LT(d.cell, 30 + static_cast<int>(dice.size()));
        EXPECT_EQ(onCells[static_cast<size_t>(d.cell - 30)], 0) << "two dice on cell " << d.cell;
        onCells[static_cast<size_t>(d.cell - 30)] = d.face;
    }
    EXPECT_EQ(onCells, standing);
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Rows, GameSceneMarking, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MarkingCase>& info) {
                             return std::string(info.param.name);
                         });

using GameSceneRemarking = TableTest;

// Marking must be worked out again for the entire row when dice join it: the two 3s first show "?"
// and then count as the pair of the full house.
TEST_F(GameSceneRemarking, LoneThreesCountOnceTheyCompleteAFullHouse) {
    startGame();
    throwDice({3, 3, 2, 2, 2, 1});
    setAsideFirst(2);
    for (const DieView& d : rowView(1)) {
        EXPECT_EQ(d.label, "?");
        EXPECT_TRUE(d.disabledTint);
        EXPECT_FALSE(d.counts);
    }
    // Counts from the dice still on the board, now 2, 2, 2, 1, so this takes the three 2s.
    setAsideFirst(3);
    const auto dice = rowView(1);
    ASSERT_EQ(dice.size(), 5u);
    for (const DieView& d : dice) {
        EXPECT_TRUE(d.counts);
        EXPECT_FALSE(d.disabledTint);
    }
    EXPECT_EQ(rowSums()[0], "450");
    EXPECT_TRUE(collectVisible());
}

// Index 3 is the last of the four 1s. What remains must be marked afresh as three of a kind,
// falling from 2000 to 1000.
TEST_F(GameSceneRemarking, TakingBackTheFourthOfAKindLeavesThreeOfAKind) {
    startGame();
    throwDice({1, 1, 1, 1, 2, 3});
    setAsideFirst(4);
    ASSERT_EQ(rowSums()[0], "2000");
    takeBack(1, 3);
    const auto dice = rowView(1);
    ASSERT_EQ(dice.size(), 3u);
    EXPECT_EQ(dice[0].markers, std::vector<std::string>{"value_three"});
    EXPECT_EQ(dice[0].label, "1000");
    EXPECT_TRUE(dice[1].markers.empty());
    EXPECT_TRUE(dice[2].markers.empty());
    EXPECT_EQ(rowSums()[0], "1000");
    // The score of the row is replaced, not appended: there is still a single entry after the
    // change.
    EXPECT_EQ(game().rowScores(), (std::vector<int32_t>{1000}));
    EXPECT_EQ((std::vector<int>{dice[0].cell, dice[1].cell, dice[2].cell}),
              (std::vector<int>{30, 31, 32}));
}

// Row order and cells are separate things here. The 1 stays at index 0 of the row throughout,
// while its cell changes from 34 to 30 once the four of a kind is broken.
TEST_F(GameSceneRemarking, AFourthOfAKindRearrangesTheRowAndTakingItBackRestoresFaceOrder) {
    startGame();
    throwDice({1, 6, 6, 6, 6, 2});
    setAsideFirst(5);  // 1, 6, 6, 6, 6
    auto dice = rowView(1);
    ASSERT_EQ(dice.size(), 5u);
    EXPECT_EQ(dice[0].face, 1);
    EXPECT_EQ(dice[0].cell, 34) << "the four 6s stand first, the 1 after them";
    // 2000 for the four 6s and 100 for the 1; after one 6 goes back it is 600 + 100 = 700.
    EXPECT_EQ(rowSums()[0], "2100");

    takeBack(1, 4);  // a 6
    dice = rowView(1);
    ASSERT_EQ(dice.size(), 4u);
    EXPECT_EQ(dice[0].cell, 30) << "three 6s and a 1 stand in face order again";
    EXPECT_EQ(rowSums()[0], "700");
    // Index 0 is the 1, so index 1 is the first of the 6s, the die that carries the label of the
    // three.
    EXPECT_EQ(dice[1].label, "600");
}

TEST_F(GameSceneRemarking, DiceOfTheSameFaceStandInTheOrderTheyWereSetAside) {
    startGame();
    throwDice({5, 1, 5, 2, 3, 4});
    // Two dice of the same face can be told apart only by object, so the pointers are kept before
    // the dice leave the board. Positions 0 and 2 are the 5s of the throw.
    const GameObject* firstFive = game().diceOnBoard()[0];
    const GameObject* secondFive = game().diceOnBoard()[2];
    setAsideFirst(3);
    ASSERT_EQ(rowSize(1), 3u);
    EXPECT_EQ(row(1)[1], firstFive);
    EXPECT_EQ(row(1)[2], secondFive);
    // The row reads 1, 5, 5, so the first 5 stands at index 1, on cell 30 + 1.
    EXPECT_EQ(cellOf(*firstFive), 31);

    takeBack(1, 1);  // the first 5 goes back, and in again behind the other
    // The die taken back is last in the board's list, behind 2, 3 and 4, so its index is the size
    // less one.
    setAside(static_cast<int>(game().diceOnBoard().size()) - 1);
    EXPECT_EQ(row(1)[1], secondFive);
    EXPECT_EQ(row(1)[2], firstFive);
    EXPECT_EQ(cellOf(*firstFive), 32);
}

}  // namespace
}  // namespace rb::table_test
