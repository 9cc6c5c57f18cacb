#pragma once
// What happens at the game table, told as it happens to whoever keeps a
// record of games (the journal). The table works the same with no listener.
#include <string>
#include <vector>

namespace rb {

class Engine;

class TableListener {
  public:
    virtual ~TableListener() = default;
    // A die made by a throw took a face queued by automation.
    virtual void queuedFaceTaken(int /*face*/) {}
    // Dice landed on the board from the cup, in board order.
    virtual void thrown(int /*round*/, const std::vector<int>& /*faces*/) {}
    // A die reached its cell in the Farkle grid / went back to the board.
    virtual void setAside(int /*round*/, int /*face*/) {}
    virtual void givenBack(int /*round*/, int /*face*/) {}
    // A throw of fewer than six dice without a scoring die; `farkles` is the
    // count in a row, this one included.
    virtual void farkled(int /*round*/, int /*farkles*/) {}
    // Six thrown dice without a scoring die: the 500-point bonus.
    virtual void bonus(int /*round*/) {}
    // Every die set aside and all of them count: six fresh dice.
    virtual void continued(int /*round*/) {}
    // A round banked (by hand or scheduled): what it added and the new score.
    virtual void banked(int /*round*/, int /*roundTotal*/, int /*gameScore*/) {}
    // The quit dialog opened / the player confirmed leaving the game.
    virtual void quitAsked() {}
    virtual void quitConfirmed() {}
    // The tenth round is banked: the final score and the end dialog's title.
    virtual void ended(int /*score*/, const std::string& /*verdict*/) {}
};

// The engine's listener, or nullptr: each engine has its own. Not owned.
void setTableListener(Engine& engine, TableListener* listener);
TableListener* tableListener(Engine& engine);

}  // namespace rb
