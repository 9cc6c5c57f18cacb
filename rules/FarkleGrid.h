#pragma once
// The six rows of dice set aside during a sub-round, numbered 1 to 6 in the
// order a sub-round fills them, laid out on the 36 cells of a layout grid:
// row r stands on cells (6 - r) * 6 to (6 - r) * 6 + 5. Each row is kept in
// face order, equal faces in the order they were set aside, and every re-layout
// tells the notification object "onDiceRepostionComplete" at once (re-entrant).
// Row numbers outside 1..6 are ignored.
#include <cstdint>
#include <vector>

#include "core/Faces.h"
#include "engine/GameObject.h"
#include "engine/Widgets.h"

namespace rb {

using DiceList = std::vector<GameObject*>;

class FarkleGrid {
  public:
    FarkleGrid(LayoutGrid& grid, GameObject& notifyObj);

    LayoutGrid* mGrid;
    // The list objects live as long as the grid; only their contents change.
    DiceList mRow1, mRow2, mRow3, mRow4, mRow5, mRow6;

    void addDice(GameObject& go, int row);
    void removeDice(GameObject& go, int row);
    // Moves `dice`, in the given order, onto the cells of row `rowID` from its
    // first cell on. No sorting, no notification.
    void reposition(const DiceList& dice, int rowID);
    DiceList* getRow(int id);
    const DiceList* getRow(int id) const;
    int getRowPoints(int rowID) const;
    // Destroys every set-aside die object and empties the rows.
    void reset();

    int32_t entryCounter() const { return mPosition; }

  private:
    void repositionDice(DiceList& row, int rowID);
    // The six-dice combinations, each replacing `inSum` when the row is one.
    static int lookFor6OfAKind(const core::Faces& row, int inSum);
    static int lookFor3Pair(const core::Faces& row, int inSum);
    static int lookForStraightRun(const core::Faces& row, int inSum);

    int32_t mPosition = 0;
    std::vector<GameObject*> children;
    ObjectId mNotificatinObj;
};

// The faces of the dice, counted by value (faces outside 1..6 left out).
core::Faces facesOf(const DiceList& dice);

}  // namespace rb
