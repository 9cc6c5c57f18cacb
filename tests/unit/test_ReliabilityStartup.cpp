// The real game binary started headless on every kind of bad preference file a player's disk
// can hold: it must start, play, say in one log line what it did with the file, keep a damaged
// file aside with its bytes unchanged, never move a good one, and keep the player's settings
// from then on whenever it could put a fresh file in place.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/sqlite/SqlitePreferenceStore.h"
#include "reliability/ReliabilityKit.h"

namespace rb {
namespace {

namespace fs = std::filesystem;
using reliability::GameRun;
using reliability::keptAside;
using reliability::readBytes;
using reliability::writeBytes;
using ::testing::HasSubstr;
using ::testing::SizeIs;

// Root passes every permission check, so a read-only file is only read-only to another user.
constexpr uid_t kNobody = 65534;
bool runsAsRoot() {
    return ::geteuid() == 0;
}

// A script that plays a little and turns the sound on.
constexpr const char* kScript = "tap play\nstate\ntap sound\nstate\n";

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The store's lines in the game's standard error.
std::vector<std::string> preferenceLines(const GameRun& run) {
    std::vector<std::string> found;
    for (const auto& line : linesOf(run.err)) {
        if (line.starts_with("Preferences: ")) {
            found.push_back(line);
        }
    }
    return found;
}

// A good store holding the sound switch off and some coins, made by the store itself.
std::string goodStoreBytes(const fs::path& scratch) {
    {
        auto store = SqlitePreferenceStore::open(scratch);
        store->setInt("isSoundEnabled", 0);
        store->setText("coins", "1000");
        for (int i = 0; i < 40; ++i) {
            store->setText("filler" + std::to_string(i), std::string(300, 'f'));
        }
    }
    std::string bytes = readBytes(scratch);
    fs::remove(scratch);
    fs::remove(scratch.string() + "-journal");
    return bytes;
}

// Holds a lock on a store file the way another program would.
class LockHolder {
  public:
    explicit LockHolder(const fs::path& path) {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        mDb.reset(raw);
        mLocked = sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~LockHolder() {
        if (mLocked) {
            sqlite3_exec(mDb.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool locked() const { return mLocked; }

  private:
    SqlitePreferenceStore::Database mDb;
    bool mLocked = false;
};

enum class Outcome {
    FileUsed,    // the file is taken as it is (no log line)
    KeptAside,   // the file is moved aside and a fresh one started
    MemoryOnly,  // the file is left alone and the preferences live in memory
    ReadOnly,    // the file is read and left alone, and changes live in memory
};

struct BadFile {
    const char* name;
    // Leaves the file at `file`; `good` is the bytes of a good store.
    std::function<void(const fs::path& file, const std::string& good)> make;
    Outcome outcome;
    const char* says;        // what the log line says about the file
    bool otherUser = false;  // the game runs as another user than the file's owner
    bool holdLock = false;   // another program holds the file's lock while the game starts
};

const BadFile kBadFiles[] = {
    {"Damaged",
     [](const fs::path& file, const std::string& good) {
         std::string bytes = good;
         for (size_t i = 4096; i < bytes.size(); i += 4096) {
             bytes.replace(i, 200, std::string(200, '\x5a'));
         }
         writeBytes(file, bytes);
     },
     Outcome::KeptAside, "is damaged"},
    {"NotADatabase",
     [](const fs::path& file, const std::string&) {
         writeBytes(file, "these are my notes, not a preference file\n");
     },
     Outcome::KeptAside, "is damaged"},
    {"TruncatedToHalf",
     [](const fs::path& file, const std::string& good) {
         writeBytes(file, good.substr(0, good.size() / 2));
     },
     Outcome::KeptAside, "is damaged"},
    {"TruncatedInsideTheHeader",
     [](const fs::path& file, const std::string& good) { writeBytes(file, good.substr(0, 60)); },
     Outcome::KeptAside, "is damaged"},
    {"ZeroLength", [](const fs::path& file, const std::string&) { writeBytes(file, ""); },
     Outcome::FileUsed, ""},
    // The sound was on when the file was made read-only.
    {"ReadOnly",
     [](const fs::path& file, const std::string& good) {
         writeBytes(file, good);
         SqlitePreferenceStore::open(file)->setInt("isSoundEnabled", 1);
         fs::remove(file.string() + "-journal");
         ::chmod(file.c_str(), 0400);
     },
     Outcome::ReadOnly, "cannot be written", true},
    {"Locked", [](const fs::path& file, const std::string& good) { writeBytes(file, good); },
     Outcome::MemoryOnly, "is locked by another program", false, true},
};

void PrintTo(const BadFile& bad, std::ostream* os) {
    *os << bad.name;
}

class StartsOnABadFile : public ::testing::TestWithParam<BadFile> {
  protected:
    void SetUp() override {
        // The game may run as another user: it must reach the binary, the script and the
        // directory of the store.
        ::chmod(mDir.path().c_str(), 0755);
        mGame = mDir.path() / "game";
        fs::create_directories(mGame);
        mScript = mDir.path() / "play.script";
        writeBytes(mScript, kScript);
        ::chmod(mScript.c_str(), 0644);
    }

    GameRun start(bool otherUser) {
        std::optional<uid_t> user;
        if (otherUser && runsAsRoot()) {
            user = kNobody;
        }
        return reliability::runGame(
            {"--headless", "--prefs", file().string(), "--script", mScript.string()}, user);
    }

    // Hands the store's directory and file to the user the game runs as.
    void giveToGameUser(bool otherUser) {
        if (!otherUser || !runsAsRoot()) {
            return;
        }
        ASSERT_EQ(::chown(mGame.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chmod(mGame.c_str(), 0700), 0);
        ASSERT_EQ(::chown(file().c_str(), kNobody, kNobody), 0);
    }

    fs::path file() const { return mGame / "prefs.sqlite3"; }

    reliability::ScratchDir mDir;
    fs::path mGame;
    fs::path mScript;
};

TEST_P(StartsOnABadFile, PlaysSaysWhatItDidAndKeepsTheFileAside) {
    const BadFile& bad = GetParam();
    const std::string good = goodStoreBytes(mDir.path() / "good.sqlite3");
    bad.make(file(), good);
    giveToGameUser(bad.otherUser);
    const std::string before = readBytes(file());

    GameRun first;
    {
        std::optional<LockHolder> lock;
        if (bad.holdLock) {
            lock.emplace(file());
            ASSERT_TRUE(lock->locked());
        }
        first = start(bad.otherUser);
    }

    // It started and played, with the sound off unless a file it read had it on.
    constexpr const char* kSoundOn = "\"soundSprite\":\"Ui/Sound\"";
    constexpr const char* kSoundOff = "\"soundSprite\":\"Ui/Sound_Off\"";
    const bool readOnly = bad.outcome == Outcome::ReadOnly;
    ASSERT_EQ(first.status, 0) << first.err;
    const auto out = linesOf(first.out);
    ASSERT_THAT(out, SizeIs(2)) << first.out;
    EXPECT_THAT(out[0], HasSubstr("\"scene\":\"GameScene\""));
    EXPECT_THAT(out[0], HasSubstr(readOnly ? kSoundOn : kSoundOff));
    EXPECT_THAT(out[1], HasSubstr(readOnly ? kSoundOff : kSoundOn));

    // It said what it did, in one line naming the file.
    const auto said = preferenceLines(first);
    const auto aside = keptAside(file());
    switch (bad.outcome) {
        case Outcome::FileUsed:
            EXPECT_THAT(said, SizeIs(0)) << first.err;
            EXPECT_THAT(aside, SizeIs(0));
            break;
        case Outcome::KeptAside:
            ASSERT_THAT(said, SizeIs(1)) << first.err;
            EXPECT_THAT(said[0], HasSubstr(file().string() + " " + bad.says));
            ASSERT_THAT(aside, SizeIs(1));
            EXPECT_THAT(said[0], HasSubstr("kept it as " + aside[0].string()));
            EXPECT_THAT(said[0], HasSubstr("started with fresh preferences"));
            EXPECT_EQ(readBytes(aside[0]), before) << "the kept file is not the file as it was";
            break;
        case Outcome::MemoryOnly:
        case Outcome::ReadOnly:
            ASSERT_THAT(said, SizeIs(1)) << first.err;
            EXPECT_THAT(said[0], HasSubstr(file().string() + " " + bad.says));
            EXPECT_THAT(said[0], HasSubstr("in memory"));
            EXPECT_THAT(aside, SizeIs(0));
            EXPECT_EQ(readBytes(file()), before) << "a file that was left alone changed";
            break;
    }

    // The next start finds the file good and the sound as the player left it, unless the
    // preferences could only live in memory; a read-only file reads as it was and says so again.
    const GameRun second = start(bad.otherUser);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_THAT(preferenceLines(second), SizeIs(readOnly ? 1 : 0)) << second.err;
    EXPECT_THAT(keptAside(file()), SizeIs(aside.size()));
    const auto again = linesOf(second.out);
    ASSERT_THAT(again, SizeIs(2));
    const bool soundOn = bad.outcome != Outcome::MemoryOnly;
    EXPECT_THAT(again[0], HasSubstr(soundOn ? kSoundOn : kSoundOff));
}

INSTANTIATE_TEST_SUITE_P(Files, StartsOnABadFile, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StartsWithoutAFile, UnwritableDirectoryPlaysOnPreferencesInMemory) {
    reliability::ScratchDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const fs::path locked = dir.path() / "ro";
    fs::create_directories(locked);
    const fs::path script = dir.path() / "play.script";
    writeBytes(script, kScript);
    ::chmod(script.c_str(), 0644);
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    const fs::path file = locked / "rollbank" / "prefs.sqlite3";

    const GameRun run =
        reliability::runGame({"--headless", "--prefs", file.string(), "--script", script.string()},
                             runsAsRoot() ? std::optional<uid_t>(kNobody) : std::nullopt);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(linesOf(run.out), SizeIs(2));
    const auto said = preferenceLines(run);
    ASSERT_THAT(said, SizeIs(1)) << run.err;
    EXPECT_THAT(said[0], HasSubstr(file.string()));
    EXPECT_THAT(said[0], HasSubstr("in memory"));
    EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace rb
