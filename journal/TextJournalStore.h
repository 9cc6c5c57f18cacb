#pragma once
// The journal as text in a key-value storage (the browser's localStorage):
// finished and abandoned games under one key, written when a game closes, and
// the games being played under a second, rewritten at each commit, so a
// commit costs the size of the game under way, not of every game kept.
#include <memory>
#include <optional>
#include <string>

#include "journal/JournalStore.h"

namespace rb::journal {

// One text value per key.
class TextStorage {
  public:
    virtual ~TextStorage() = default;
    virtual std::optional<std::string> read(const std::string& key) const = 0;
    // False when the storage would not keep the value (a full quota).
    virtual bool write(const std::string& key, const std::string& value) = 0;
};

// The journal under `key` (closed games) and `key + ".open"`. Never fails: a
// stored journal that does not read back is kept aside, byte for byte, under
// "<key>.damaged-<UTC time>" (and its open games under "<key>.open.damaged-
// <UTC time>") and a fresh one starts, in one log line. When the storage
// refuses a write, the journal lives on in memory for the session and what
// was stored stays as it was (one log line).
std::unique_ptr<JournalStore> openTextJournal(TextStorage& storage, std::string key);

// Games as the text journal keeps them, and back (nullopt for anything else).
std::string journalText(const std::vector<const GameRecord*>& games);
std::optional<std::vector<GameRecord>> journalFromText(const std::string& text);

}  // namespace rb::journal
