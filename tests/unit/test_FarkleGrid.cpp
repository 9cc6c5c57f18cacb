// The six rows of set-aside dice: the value of a row, stamping and ordering
// dice as they are set aside and taken back, their layout on the grid cells,
// the notification after each re-layout, and clearing the rows.
#include <gtest/gtest.h>

#include "unit/FacesText.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Widgets.h"
#include "rules/DiceGo.h"
#include "rules/FarkleGrid.h"

namespace rb {
namespace {

constexpr float kCellSize = 80;
// Long enough for the 0.2 s glide onto a cell to end.
constexpr double kGlideDone = 0.3;
// Where new dice wait, away from every cell.
constexpr Vec3 kOffGrid{1000, 1000, 0};

// Stands in for the game-table controller: counts the re-layout messages and
// lets a test look at (or act on) the grid while a message is delivered.
class RelayoutListener : public Cloneable<RelayoutListener> {
  public:
    int messages = 0;
    std::function<void()> onMessage;
    void onDiceRepostionComplete() {
        ++messages;
        if (onMessage) {
            onMessage();
        }
    }
    const HandlerTable& handlers() const override {
        static const HandlerTable table(
            "RelayoutListener",
            {handler("onDiceRepostionComplete", &RelayoutListener::onDiceRepostionComplete)});
        return table;
    }
};

using test::facesName;
using test::facesText;

class FarkleGridTest : public testing::Test {
  protected:
    FarkleGridTest() {
        auto& gridObj = engine.createObject("grid");
        layout = &gridObj.addComponent<LayoutGrid>();
        layout->columns = 6;
        layout->cellWidth = layout->cellHeight = kCellSize;
        for (int i = 0; i < 36; ++i) {
            gridObj.createChild("cell" + std::to_string(i));
        }
        layout->reposition();
        listener = &engine.createObject("controller").addComponent<RelayoutListener>();
        grid = std::make_unique<FarkleGrid>(*layout, listener->gameObject());
    }

    GameObject& makeDie(int face) {
        auto& die = engine.createObject("die");
        die.addComponent<DiceGo>().mValue = face;
        setDiceScores(die);
        die.setWorldPosition(kOffGrid);
        return die;
    }

    // Dice placed straight into a row list, without stamps or layout.
    void fillRow(int row, const std::vector<int>& faces) {
        DiceList& list = *grid->getRow(row);
        list.clear();
        for (int f : faces) {
            list.push_back(&makeDie(f));
        }
    }

    Vec3 cellPosition(int cell) const { return layout->cells().at(cell)->worldPosition(); }

    // After the glide: each die rests on its cell, first cell first.
    void expectOnCells(const DiceList& dice, int firstCell) const {
        for (size_t i = 0; i < dice.size(); ++i) {
            SCOPED_TRACE("die " + std::to_string(i));
            const Vec3 want = cellPosition(firstCell + static_cast<int>(i));
            const Vec3 got = dice[i]->worldPosition();
            EXPECT_NEAR(got.x, want.x, 1e-3);
            EXPECT_NEAR(got.y, want.y, 1e-3);
        }
    }

    static std::vector<int> faces(const DiceList& dice) {
        std::vector<int> f;
        for (const auto* d : dice) {
            f.push_back(diceOf(*d).mValue);
        }
        return f;
    }

    static int stamp(const GameObject& die) { return diceOf(die).mPosition; }

    Engine engine;
    LayoutGrid* layout = nullptr;
    RelayoutListener* listener = nullptr;
    std::unique_ptr<FarkleGrid> grid;
};

// ---- Row value -------------------------------------------------------------

struct RowCase {
    std::vector<int> faces;
    int points;
    int pairCount;  // logged for rows of six dice; unused otherwise
};

void PrintTo(const RowCase& c, std::ostream* os) {
    *os << facesText(c.faces);
}

class RowPoints : public FarkleGridTest, public testing::WithParamInterface<RowCase> {};

// The value depends only on the faces: the same row gives the same points in
// every row number and in any order, the other rows stay at 0, and a row of
// six dice writes exactly one "3 pair: " line with its pair count.
TEST_P(RowPoints, ValuesTheRowInEveryRowNumberAndOrder) {
    const RowCase& c = GetParam();
    std::vector<int> reversed(c.faces.rbegin(), c.faces.rend());
    std::vector<int> rotated = c.faces;
    std::rotate(rotated.begin(), rotated.begin() + (rotated.size() / 2), rotated.end());
    for (int row = 1; row <= 6; ++row) {
        for (const auto& order : {c.faces, reversed, rotated}) {
            SCOPED_TRACE("row " + std::to_string(row) + " order " + facesText(order));
            fillRow(row, order);
            LogCapture log;
            EXPECT_EQ(grid->getRowPoints(row), c.points);
            if (c.faces.size() == 6) {
                EXPECT_EQ(log.count("3 pair: ", true), 1);
                EXPECT_EQ(log.count("3 pair: " + std::to_string(c.pairCount)), 1);
            } else {
                EXPECT_TRUE(log.lines().empty());
            }
            for (int other = 1; other <= 6; ++other) {
                if (other != row) {
                    EXPECT_EQ(grid->getRowPoints(other), 0) << "row " << other;
                }
            }
            grid->getRow(row)->clear();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, RowPoints,
    testing::Values(
        // Rows of fewer than six dice: singles and complete threes only.
        RowCase{{}, 0, 0}, RowCase{{1}, 100, 0}, RowCase{{5}, 50, 0}, RowCase{{1, 5}, 150, 0},
        RowCase{{2, 3, 4, 6}, 0, 0}, RowCase{{1, 1}, 200, 0}, RowCase{{5, 5}, 100, 0},
        RowCase{{1, 1, 1}, 1000, 0}, RowCase{{4, 4, 4}, 400, 0}, RowCase{{1, 1, 1, 1}, 1100, 0},
        RowCase{{1, 1, 1, 1, 1}, 1200, 0}, RowCase{{5, 5, 5, 5}, 550, 0},
        RowCase{{5, 5, 5, 5, 5}, 600, 0}, RowCase{{2, 2, 2, 2}, 200, 0},
        RowCase{{1, 1, 5, 5, 5}, 700, 0}, RowCase{{6, 6, 6, 2, 3}, 600, 0},
        // Rows of six: the basic value unless a six-dice combination replaces it.
        RowCase{{1, 1, 1, 5, 5, 5}, 1500, 0}, RowCase{{2, 2, 2, 3, 3, 3}, 500, 0},
        RowCase{{1, 1, 1, 2, 2, 3}, 1000, 1}, RowCase{{1, 5, 2, 2, 3, 3}, 150, 2},
        RowCase{{1, 1, 1, 1, 2, 2}, 1100, 2}, RowCase{{2, 2, 2, 2, 3, 3}, 200, 2},
        RowCase{{2, 2, 3, 3, 4, 6}, 0, 2}, RowCase{{1, 2, 3, 4, 5, 5}, 200, 1},
        RowCase{{1, 1, 1, 1, 1, 5}, 1250, 0},
        // Three pairs, straights and six of a kind.
        RowCase{{2, 2, 3, 3, 4, 4}, 500, 3}, RowCase{{1, 1, 5, 5, 2, 2}, 500, 3},
        RowCase{{1, 1, 2, 2, 3, 3}, 500, 3}, RowCase{{1, 2, 3, 4, 5, 6}, 1000, 0},
        RowCase{{6, 6, 6, 6, 6, 6}, 6000, 0}, RowCase{{1, 1, 1, 1, 1, 1}, 6000, 0},
        RowCase{{5, 5, 5, 5, 5, 5}, 6000, 0}, RowCase{{3, 3, 3, 3, 3, 3}, 6000, 0}),
    [](const testing::TestParamInfo<RowCase>& info) { return facesName(info.param.faces); });

// ---- Setting dice aside and taking them back -------------------------------

class RowLayout : public FarkleGridTest, public testing::WithParamInterface<int> {
  protected:
    int firstCell() const { return (6 - GetParam()) * 6; }
};

// A 5, a 1 and another 5: the row reads 1, 5 (first), 5 (second), one
// message per addition, and the dice glide onto the row's first three cells.
TEST_P(RowLayout, AddingStampsSortsAndLaysOutTheRow) {
    const int row = GetParam();
    auto& fiveA = makeDie(5);
    auto& one = makeDie(1);
    auto& fiveB = makeDie(5);

    grid->addDice(fiveA, row);
    EXPECT_EQ(listener->messages, 1);
    grid->addDice(one, row);
    EXPECT_EQ(listener->messages, 2);
    grid->addDice(fiveB, row);
    EXPECT_EQ(listener->messages, 3);

    EXPECT_EQ(stamp(fiveA), 1);
    EXPECT_EQ(stamp(one), 2);
    EXPECT_EQ(stamp(fiveB), 3);
    EXPECT_EQ(grid->entryCounter(), 3);
    const DiceList& list = *grid->getRow(row);
    EXPECT_EQ(list, (DiceList{&one, &fiveA, &fiveB}));
    for (int other = 1; other <= 6; ++other) {
        if (other != row) {
            EXPECT_TRUE(grid->getRow(other)->empty()) << "row " << other;
        }
    }
    engine.runFor(kGlideDone);
    expectOnCells(list, firstCell());
}

// Taking back the middle die closes the gap with one message; taking back the
// only die left sends none.
TEST_P(RowLayout, RemovingClosesTheGapAndAnEmptyRowSendsNothing) {
    const int row = GetParam();
    auto& one = makeDie(1);
    auto& three = makeDie(3);
    auto& five = makeDie(5);
    for (auto* d : {&five, &three, &one}) {
        grid->addDice(*d, row);
    }
    engine.runFor(kGlideDone);
    const int before = listener->messages;

    grid->removeDice(three, row);
    EXPECT_EQ(listener->messages, before + 1);
    const DiceList& list = *grid->getRow(row);
    EXPECT_EQ(list, (DiceList{&one, &five}));
    engine.runFor(kGlideDone);
    expectOnCells(list, firstCell());

    grid->removeDice(one, row);
    grid->removeDice(five, row);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(listener->messages, before + 2);
}

INSTANTIATE_TEST_SUITE_P(EveryRow, RowLayout, testing::Range(1, 7),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Row" + std::to_string(info.param);
                         });

TEST_F(FarkleGridTest, DieSetAsideAgainGoesBehindDiceOfTheSameFace) {
    auto& one = makeDie(1);
    auto& fiveA = makeDie(5);
    auto& fiveB = makeDie(5);
    auto& fiveC = makeDie(5);
    for (auto* d : {&fiveA, &one, &fiveB, &fiveC}) {
        grid->addDice(*d, 2);
    }
    ASSERT_EQ(*grid->getRow(2), (DiceList{&one, &fiveA, &fiveB, &fiveC}));

    grid->removeDice(fiveA, 2);
    EXPECT_EQ(stamp(fiveA), 1) << "taking back keeps the old stamp";
    grid->addDice(fiveA, 2);
    EXPECT_EQ(stamp(fiveA), 5);
    EXPECT_EQ(*grid->getRow(2), (DiceList{&one, &fiveB, &fiveC, &fiveA}));
    engine.runFor(kGlideDone);
    expectOnCells(*grid->getRow(2), 24);
}

// Equal faces follow the order they were set aside in, however they arrive.
TEST_F(FarkleGridTest, FullRowKeepsEqualFacesInEntryOrder) {
    const std::vector<int> arrivals = {4, 2, 4, 2, 4, 2};
    DiceList dice;
    for (int f : arrivals) {
        dice.push_back(&makeDie(f));
        grid->addDice(*dice.back(), 5);
    }
    const DiceList laidOut = {dice[1], dice[3], dice[5], dice[0], dice[2], dice[4]};
    EXPECT_EQ(*grid->getRow(5), laidOut);

    // The order comes from the stamps, not from where the dice stand in the
    // list: a shuffled list is laid out the same way again.
    DiceList& list = *grid->getRow(5);
    std::reverse(list.begin(), list.end());
    grid->removeDice(makeDie(3), 5);
    EXPECT_EQ(list, laidOut);
}

TEST_F(FarkleGridTest, RemovingADieNotInTheRowStillLaysTheRowOut) {
    auto& two = makeDie(2);
    auto& six = makeDie(6);
    auto& stranger = makeDie(1);
    grid->addDice(six, 1);
    grid->addDice(two, 1);
    const int before = listener->messages;
    grid->removeDice(stranger, 1);
    EXPECT_EQ(*grid->getRow(1), (DiceList{&two, &six}));
    EXPECT_EQ(listener->messages, before + 1);
    grid->removeDice(stranger, 3);  // an empty row: nothing to lay out
    EXPECT_EQ(listener->messages, before + 1);
}

// When the message arrives the row is already in its new order and every die
// is on its way, so the receiver can value the row and move dice itself.
TEST_F(FarkleGridTest, MessageArrivesAfterTheRowIsSortedAndItsMovesStarted) {
    auto& three = makeDie(3);
    auto& one = makeDie(1);
    grid->addDice(three, 4);
    engine.runFor(kGlideDone);
    bool checked = false;
    listener->onMessage = [&] {
        checked = true;
        EXPECT_EQ(*grid->getRow(4), (DiceList{&one, &three}));
        EXPECT_TRUE(engine.tweens().isTweening(one.id()));
        EXPECT_TRUE(engine.tweens().isTweening(three.id()));
        EXPECT_EQ(grid->getRowPoints(4), 100);
    };
    grid->addDice(one, 4);
    EXPECT_TRUE(checked);
}

// A receiver that rearranges the row while the message is delivered decides
// where the dice come to rest: its moves start after the grid's own.
TEST_F(FarkleGridTest, RearrangingFromTheMessageDecidesWhereDiceRest) {
    auto& one = makeDie(1);
    auto& two = makeDie(2);
    auto& five = makeDie(5);
    grid->addDice(one, 1);
    grid->addDice(two, 1);
    listener->onMessage = [&] {
        DiceList shown = *grid->getRow(1);
        std::reverse(shown.begin(), shown.end());
        grid->reposition(shown, 1);
    };
    grid->addDice(five, 1);
    ASSERT_EQ(*grid->getRow(1), (DiceList{&one, &two, &five}));
    engine.runFor(kGlideDone);
    expectOnCells(DiceList{&five, &two, &one}, 30);
}

TEST_F(FarkleGridTest, RowNumbersOutsideOneToSixOnlyAdvanceTheStamps) {
    auto& die = makeDie(1);
    int expectedStamp = 0;
    for (int row : {0, 7, -1}) {
        SCOPED_TRACE(row);
        grid->addDice(die, row);
        EXPECT_EQ(stamp(die), ++expectedStamp);
        EXPECT_EQ(grid->entryCounter(), expectedStamp);
        grid->removeDice(die, row);
        EXPECT_EQ(stamp(die), expectedStamp);
    }
    for (int r = 1; r <= 6; ++r) {
        EXPECT_TRUE(grid->getRow(r)->empty());
    }
    EXPECT_EQ(listener->messages, 0);
    EXPECT_FALSE(engine.tweens().isTweening(die.id()));
    EXPECT_EQ(die.worldPosition(), kOffGrid);
}

// ---- Showing dice in a given order -----------------------------------------

struct RepositionCase {
    int rowID;
    int firstCell;
};

void PrintTo(const RepositionCase& c, std::ostream* os) {
    *os << "row " << c.rowID;
}

class Reposition : public FarkleGridTest, public testing::WithParamInterface<RepositionCase> {};

// The given order is shown as it is on the row's cells; rows, stamps and the
// notification are left alone.
TEST_P(Reposition, MovesDiceInTheGivenOrderWithoutTouchingTheRows) {
    const RepositionCase c = GetParam();
    const DiceList dice = {&makeDie(6), &makeDie(1), &makeDie(4), &makeDie(1)};
    LogCapture log;
    grid->reposition(dice, c.rowID);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Grid : 36"});
    engine.runFor(kGlideDone);
    expectOnCells(dice, c.firstCell);
    for (int r = 1; r <= 6; ++r) {
        EXPECT_TRUE(grid->getRow(r)->empty());
    }
    EXPECT_EQ(listener->messages, 0);
    EXPECT_EQ(grid->entryCounter(), 0);
}

// Row 6 and numbers that name no row start at the first cell.
INSTANTIATE_TEST_SUITE_P(RowNumbers, Reposition,
                         testing::Values(RepositionCase{3, 18}, RepositionCase{1, 30},
                                         RepositionCase{5, 6}, RepositionCase{6, 0},
                                         RepositionCase{0, 0}, RepositionCase{7, 0}),
                         [](const testing::TestParamInfo<RepositionCase>& info) {
                             return "Row" + std::to_string(info.param.rowID);
                         });

// On a grid with too few cells, dice beyond the last cell stay where they are.
TEST(FarkleGridShortGrid, DiceBeyondTheLastCellStayPut) {
    Engine engine;
    auto& gridObj = engine.createObject("grid");
    auto& layout = gridObj.addComponent<LayoutGrid>();
    layout.columns = 6;
    layout.cellWidth = layout.cellHeight = kCellSize;
    for (int i = 0; i < 8; ++i) {
        gridObj.createChild("cell");
    }
    layout.reposition();
    auto& controller = engine.createObject("controller");
    controller.addComponent<RelayoutListener>();
    FarkleGrid grid(layout, controller);

    DiceList dice;
    for (int i = 0; i < 4; ++i) {
        auto& die = engine.createObject("die");
        die.addComponent<DiceGo>().mValue = 2;
        die.setWorldPosition(kOffGrid);
        dice.push_back(&die);
    }
    LogCapture log;
    grid.reposition(dice, 6);  // cells 0..3 exist
    grid.reposition(dice, 1);  // cells 30.. do not
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Grid : 8", "Grid : 8"}));
    engine.runFor(kGlideDone);
    for (int i = 0; i < 4; ++i) {
        const Vec3 want = layout.cells()[i]->worldPosition();
        EXPECT_NEAR(dice[i]->worldPosition().x, want.x, 1e-3);
        EXPECT_NEAR(dice[i]->worldPosition().y, want.y, 1e-3);
    }
}

// ---- Rows and clearing -----------------------------------------------------

TEST_F(FarkleGridTest, GetRowNamesTheSixRowListsAndNothingElse) {
    DiceList* const rows[] = {&grid->mRow1, &grid->mRow2, &grid->mRow3,
                              &grid->mRow4, &grid->mRow5, &grid->mRow6};
    const FarkleGrid& constGrid = *grid;
    for (int r = 1; r <= 6; ++r) {
        EXPECT_EQ(grid->getRow(r), rows[r - 1]);
        EXPECT_EQ(constGrid.getRow(r), rows[r - 1]);
    }
    for (int r : {0, 7, -1, 100}) {
        EXPECT_EQ(grid->getRow(r), nullptr) << r;
        EXPECT_EQ(constGrid.getRow(r), nullptr) << r;
    }
}

TEST_F(FarkleGridTest, ResetDestroysSetAsideDiceAndStampsCarryOn) {
    grid->reset();  // empty rows: nothing happens
    EXPECT_EQ(grid->entryCounter(), 0);

    std::vector<ObjectId> ids;
    for (int row : {1, 1, 2, 6}) {
        auto& die = makeDie(row);
        ids.push_back(die.id());
        grid->addDice(die, row);
    }
    auto& onBoard = makeDie(5);
    const DiceList* rowOne = grid->getRow(1);
    const int messages = listener->messages;

    grid->reset();
    for (ObjectId id : ids) {
        EXPECT_FALSE(engine.isAlive(id));
    }
    EXPECT_TRUE(engine.isAlive(onBoard.id()));
    for (int r = 1; r <= 6; ++r) {
        EXPECT_TRUE(grid->getRow(r)->empty());
    }
    EXPECT_EQ(grid->getRow(1), rowOne) << "the row lists themselves stay";
    EXPECT_EQ(listener->messages, messages);
    EXPECT_EQ(grid->entryCounter(), 4);

    grid->addDice(onBoard, 1);
    EXPECT_EQ(stamp(onBoard), 5);
    EXPECT_EQ(*grid->getRow(1), DiceList{&onBoard});
    engine.runFor(kGlideDone);  // tweens of destroyed dice are dropped quietly
    expectOnCells(*grid->getRow(1), 30);
}

}  // namespace
}  // namespace rb
