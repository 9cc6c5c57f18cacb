// The journal as text in a key-value storage (the browser's back end): it keeps what the
// memory journal keeps across a reload and continues the game from it; a damaged stored
// journal is kept aside byte for byte and a fresh one starts; a storage that refuses a write
// leaves what it had, and the session plays on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "journal/TextJournalStore.h"
#include "unit/JournalFixture.h"

namespace rb {
namespace {

using journal::GameRecord;
using journal::MemoryJournalStore;
using journal::Status;

// localStorage as the game sees it: values by key, and a quota that can be full.
class MapStorage final : public journal::TextStorage {
  public:
    std::optional<std::string> read(const std::string& key) const override {
        const auto it = values.find(key);
        return it != values.end() ? std::optional(it->second) : std::nullopt;
    }
    bool write(const std::string& key, const std::string& value) override {
        ++writes;
        if (full) {
            return false;
        }
        values[key] = value;
        return true;
    }
    std::map<std::string, std::string> values;
    bool full = false;
    int writes = 0;
};

constexpr const char* kKey = "rollbank-journal";

// Round 1 banked (1 and three 3s), a die of round 2 set aside.
constexpr const char* kOneBanked =
    "tap play\nthrow 1 3 3 3 2 6\ntap cup\nwait 1.2\ntap board 0\nwait 0.5\ntap board 0\n"
    "wait 0.5\ntap board 0\nwait 0.5\ntap board 0\nwait 0.5\ntap collect\nwait 0.5\n"
    "throw 5 2 3 4 6 6\ntap cup\nwait 1.2\ntap board 0\nwait 0.5\n";

TEST(TextJournal, KeepsWhatTheMemoryJournalKeepsAndContinuesAfterAReload) {
    MapStorage storage;
    MemoryJournalStore memory;
    MemoryPreferenceStore prefs;
    std::string atRest;
    std::string startedAt;  // when the text journal's game began, as it wrote it
    {
        LogCapture log;
        auto store = journal::openTextJournal(storage, kKey);
        {
            JournalSession s(5, *store, prefs);
            s.run(kOneBanked);
            s.run("wait 10");
            atRest = tableOf(s.state());
            // A game played to its end and one abandoned, beside the unfinished one.
            s.run("back\nwait 0.3\ntap quit-yes\nwait 2\n");
            s.closeAd();
            s.run("tap continue\nwait 1");
        }
        ASSERT_TRUE(store->game(1));
        startedAt = store->game(1)->startedAt;
        JournalSession m(5, memory, prefs);
        m.run(kOneBanked);
        m.run("wait 10\nback\nwait 0.3\ntap quit-yes\nwait 2\n");
        m.closeAd();
        m.run("tap continue\nwait 1");
        EXPECT_EQ(log.count("Journal:", true), 0) << joined(log);
    }
    auto reloaded = journal::openTextJournal(storage, kKey);
    const auto stored = reloaded->game(1);
    const auto kept = memory.game(1);
    ASSERT_TRUE(stored && kept);
    EXPECT_EQ(stored->inputs, kept->inputs);
    EXPECT_EQ(stored->facts, kept->facts);
    EXPECT_EQ(stored->seed, kept->seed);
    EXPECT_EQ(stored->draws, kept->draws);
    // The two games began at different moments (a second may have passed
    // between them): the text keeps the moment its own game began.
    EXPECT_EQ(stored->startedAt, startedAt);
    EXPECT_EQ(stored->startedAt.size(), kept->startedAt.size());
    EXPECT_EQ(stored->version, "test");
    EXPECT_EQ(reloaded->unfinished(), 1);

    JournalSession later(99, *reloaded, prefs);
    EXPECT_THAT(later.state(), ::testing::HasSubstr("\"canContinue\":true"));
    later.run("tap continue");
    EXPECT_EQ(tableOf(later.state()), atRest);
}

TEST(TextJournal, AFinishedAndAnAbandonedGameReadBackClosedWithTheirEnd) {
    MapStorage storage;
    MemoryPreferenceStore prefs;
    {
        auto store = journal::openTextJournal(storage, kKey);
        JournalSession s(3, *store, prefs);
        s.run(kOneBanked);
        s.run("back\nwait 0.3\ntap quit-yes\nwait 2\n");
        s.closeAd();
        s.run("tap play\nwait 0.5\n");  // abandons the first
        for (int i = 0; i < 40 && s.state().find("\"endDialog\":true") == std::string::npos; ++i) {
            s.run("throw 2 3 4 6 6 3\ntap cup\nwait 6\n");  // farkles to the end
        }
    }
    const auto games = journal::openTextJournal(storage, kKey)->games(true);
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].status, Status::Abandoned);
    EXPECT_EQ(games[1].status, Status::Finished);
    ASSERT_TRUE(games[1].score.has_value());
    EXPECT_FALSE(games[1].verdict.empty());
    EXPECT_EQ(games[1].facts.back().kind, journal::Fact::Kind::End);
    // Closed games are written once, when they close; the game under way has its own key.
    EXPECT_EQ(journal::journalFromText(storage.values[std::string(kKey) + ".open"])->size(), 0u);
}

// A game keeps the layout it was played in; a portrait game's text is as it was before games
// kept one, and a layout the game does not know makes the text unreadable, not portrait.
TEST(TextJournal, KeepsEachGamesLayout) {
    GameRecord tall;
    tall.id = 1;
    tall.startedAt = "2026-12-24T01:02:03Z";
    tall.layout = ScreenShape::Tall;
    GameRecord portrait = tall;
    portrait.id = 2;
    portrait.layout = ScreenShape::Portrait;
    const std::string text = journal::journalText({&tall, &portrait});
    EXPECT_EQ(text.find("layout portrait"), std::string::npos);
    const auto games = journal::journalFromText(text);
    ASSERT_TRUE(games && games->size() == 2);
    EXPECT_EQ((*games)[0].layout, ScreenShape::Tall);
    EXPECT_EQ((*games)[1].layout, ScreenShape::Portrait);

    std::string unknown = text;
    unknown.replace(unknown.find("layout tall"), 11, "layout wide");
    EXPECT_FALSE(journal::journalFromText(unknown));
}

// The page went away between the two writes of closing a game: it is in both texts.
TEST(TextJournal, AGameInBothTextsIsTheClosedOne) {
    GameRecord open;
    open.id = 1;
    open.startedAt = "2026-12-24T01:02:03Z";
    open.inputs = {{4, journal::Input::Kind::Tap, 0.5f, -312.25f, 0}};
    GameRecord closed = open;
    closed.status = Status::Finished;
    closed.score = 4200;
    closed.verdict = "Well played";
    MapStorage storage;
    storage.values[kKey] = journal::journalText({&closed});
    storage.values[std::string(kKey) + ".open"] = journal::journalText({&open});
    const auto store = journal::openTextJournal(storage, kKey);
    const auto games = store->games(false);
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].status, Status::Finished);
    EXPECT_EQ(store->unfinished(), std::nullopt);
}

struct TextDamage {
    const char* name;
    const char* key;  // which of the two texts is damaged
    std::string text;
};

const TextDamage kTextDamages[] = {
    {"notAJournal", kKey, "{\"games\":[]}"},
    {"unknownLayout", kKey, "rollbank journal 2\n"},
    {"cutShort", ".open",
     "rollbank journal 1\ngame 1 playing 5 0 1 - - 2026-12-24T01:02:03Z\ni 3 tap"},
    {"inputOfAnUnknownKind", ".open",
     "rollbank journal 1\ngame 1 playing 5 0 1 - - 2026-12-24T01:02:03Z\ni 3 kick 0 0 0\n"},
    {"aDieThatIsNoFace", kKey,
     "rollbank journal 1\ngame 1 finished 5 0 1 300 - 2026-12-24T01:02:03Z\nf 1 throw 0 0 7\n"},
    {"gamesOutOfOrder", kKey,
     "rollbank journal 1\ngame 2 finished 5 0 1 - - x\ngame 1 finished 5 0 1 - - x\n"},
    {"inputBeforeAnyGame", ".open", "rollbank journal 1\ni 3 tap 0 0 0\n"},
};

class DamagedTextJournal : public ::testing::TestWithParam<TextDamage> {};

TEST_P(DamagedTextJournal, IsKeptAsideByteForByteAndAFreshOneStarts) {
    const TextDamage& c = GetParam();
    const std::string key = c.key[0] == '.' ? std::string(kKey) + c.key : kKey;
    GameRecord good;
    good.id = 1;
    good.status = Status::Finished;
    good.startedAt = "2026-12-24T01:02:03Z";
    MapStorage storage;
    storage.values[kKey] = journal::journalText({&good});
    storage.values[key] = c.text;
    const auto before = storage.values;

    LogCapture log;
    auto store = journal::openTextJournal(storage, kKey);
    ASSERT_EQ(log.lines().size(), 1u) << joined(log);
    EXPECT_THAT(log.lines()[0], ::testing::HasSubstr("started a fresh journal"));
    EXPECT_TRUE(store->games(false).empty());
    // Each stored text is kept aside as it was.
    for (const auto& [k, v] : before) {
        std::string aside;
        for (const auto& [name, value] : storage.values) {
            if (name.starts_with(k + ".damaged-")) {
                aside = value;
            }
        }
        EXPECT_EQ(aside, v) << k;
    }
    // The fresh journal works and reads back.
    MemoryPreferenceStore prefs;
    {
        JournalSession s(5, *store, prefs);
        s.run(kOneBanked);
    }
    EXPECT_EQ(journal::openTextJournal(storage, kKey)->games(false).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Texts, DamagedTextJournal, ::testing::ValuesIn(kTextDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextJournal, AFullStorageKeepsWhatItHadAndTheSessionPlaysOn) {
    MapStorage storage;
    MemoryPreferenceStore prefs;
    {
        auto store = journal::openTextJournal(storage, kKey);
        JournalSession s(5, *store, prefs);
        s.run("tap play\nthrow 1 3 3 3 2 6\ntap cup\nwait 1.2\ntap board 0\nwait 0.5\n");
    }
    const auto stored = storage.values;
    const size_t inputs = journal::openTextJournal(storage, kKey)->game(1)->inputs.size();
    storage.full = true;
    auto store = journal::openTextJournal(storage, kKey);
    {
        LogCapture log;
        store->setResumeFrom(1, std::nullopt);  // the first write the storage refuses
        ASSERT_EQ(log.lines().size(), 1u) << joined(log);
        EXPECT_THAT(log.lines()[0], ::testing::HasSubstr("lives in memory for this session"));
    }
    const int writes = storage.writes;
    {
        JournalSession s(5, *store, prefs);
        s.run("tap continue\ntap board 0\nwait 0.5\ntap board 0\nwait 0.5\n");
        EXPECT_EQ(store->game(1)->inputs.size(), inputs + 2) << "the session keeps its inputs";
    }
    EXPECT_EQ(storage.writes, writes) << "the storage is not asked again";
    EXPECT_EQ(storage.values, stored);
}

}  // namespace
}  // namespace rb
