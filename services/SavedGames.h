#pragma once
// What the title scene needs of the record of games: whether an unfinished
// game can be continued, a way to continue it, and the statistics screen's
// way in. The journal provides it; without one the title has no CONTINUE.
namespace rb {

class Engine;

class SavedGames {
  public:
    virtual ~SavedGames() = default;
    // True while an unfinished game is kept.
    virtual bool canContinue() const = 0;
    // Makes the next game scene load bring the unfinished game back instead
    // of starting a new one.
    virtual void continueNextGame() = 0;

    // The engine's provider, or nullptr: each engine has its own. Not owned.
    static SavedGames* current(Engine& engine);
    static void setCurrent(Engine& engine, SavedGames* provider);
};

}  // namespace rb
