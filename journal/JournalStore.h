#pragma once
// Where the journal keeps its games: SQLite on the desktop, the browser's own
// storage on the web, memory in tests. Each write is kept (on disk, where
// there is one) when it returns, or, while a JournalBatch is open, when the
// batch closes, all of its writes together or none of them; so a game killed
// at any moment loses at most the writes under way.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "journal/GameRecord.h"

namespace rb::journal {

class JournalStore {
  public:
    virtual ~JournalStore() = default;

    // Starts a game from the header fields of `game` (inputs and facts are
    // ignored); returns its id, 0 when it could not be stored.
    virtual int64_t beginGame(const GameRecord& game) = 0;
    // The input or fact number `index` of a game (counted from 0).
    virtual void addInput(int64_t game, size_t index, const Input& input) = 0;
    virtual void addFact(int64_t game, size_t index, const Fact& fact) = 0;
    // Drops the game's inputs from `count` on / all its facts.
    virtual void truncateInputs(int64_t game, size_t count) = 0;
    virtual void clearFacts(int64_t game) = 0;
    virtual void setResumeFrom(int64_t game, std::optional<size_t> count) = 0;
    virtual void close(int64_t game, Status status, std::optional<int> score,
                       const std::string& verdict) = 0;

    // Every game, oldest first, without inputs (facts included when asked).
    virtual std::vector<GameRecord> games(bool withFacts) const = 0;
    // One game whole, or nullopt.
    virtual std::optional<GameRecord> game(int64_t id) const = 0;
    // The newest game still being played, if any.
    virtual std::optional<int64_t> unfinished() const;

  private:
    friend class JournalBatch;
    virtual void beginBatch() {}
    virtual void commitBatch() {}
};

// The writes made while it lives are kept together, in one commit.
class JournalBatch {
  public:
    explicit JournalBatch(JournalStore& store) : mStore(store) { mStore.beginBatch(); }
    ~JournalBatch() { mStore.commitBatch(); }
    JournalBatch(const JournalBatch&) = delete;
    JournalBatch& operator=(const JournalBatch&) = delete;

  private:
    JournalStore& mStore;
};

// The journal in memory: for tests, and for a session whose file cannot be used.
class MemoryJournalStore final : public JournalStore {
  public:
    MemoryJournalStore() = default;
    // Holds `games` (ids ascending).
    explicit MemoryJournalStore(std::vector<GameRecord> games) : mGames(std::move(games)) {}
    int64_t beginGame(const GameRecord& game) override;
    void addInput(int64_t game, size_t index, const Input& input) override;
    void addFact(int64_t game, size_t index, const Fact& fact) override;
    void truncateInputs(int64_t game, size_t count) override;
    void clearFacts(int64_t game) override;
    void setResumeFrom(int64_t game, std::optional<size_t> count) override;
    void close(int64_t game, Status status, std::optional<int> score,
               const std::string& verdict) override;
    std::vector<GameRecord> games(bool withFacts) const override;
    std::optional<GameRecord> game(int64_t id) const override;
    // Every game whole, oldest first.
    const std::vector<GameRecord>& all() const { return mGames; }

  private:
    GameRecord* find(int64_t id);
    std::vector<GameRecord> mGames;
};

}  // namespace rb::journal
