#include "engine/sqlite/SqlitePreferenceStore.h"

#include <fcntl.h>
#include <grp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "reliability/ReliabilityKit.h"

namespace rb {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using ::testing::HasSubstr;
using ::testing::SizeIs;

constexpr std::chrono::milliseconds kShortWait{50};

using TempDir = reliability::ScratchDir;
using reliability::inMemory;
using reliability::readBytes;
using reliability::writeBytes;

// The files moved aside from `file`, without their journals.
std::vector<fs::path> keptAside(const fs::path& file) {
    std::vector<fs::path> found;
    const std::string prefix = file.filename().string() + ".damaged-";
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && !name.ends_with("-journal")) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// Runs SQL on the file through a connection of its own, as another program would.
class OtherConnection {
  public:
    explicit OtherConnection(const fs::path& path) {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        mDb.reset(raw);
    }
    void exec(const std::string& sql) {
        char* error = nullptr;
        const int rc = sqlite3_exec(mDb.get(), sql.c_str(), nullptr, nullptr, &error);
        const std::string message = error != nullptr ? error : "";
        sqlite3_free(error);
        ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << message;
    }
    std::optional<std::string> text(const std::string& sql) {
        sqlite3_stmt* raw = nullptr;
        sqlite3_prepare_v2(mDb.get(), sql.c_str(), -1, &raw, nullptr);
        SqlitePreferenceStore::Statement statement(raw);
        if (sqlite3_step(raw) != SQLITE_ROW) {
            return std::nullopt;
        }
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
    }

  private:
    SqlitePreferenceStore::Database mDb;
};

// ---- What every store does, in memory and on SQLite ----

using Value = std::variant<int32_t, float, std::string>;

struct StoreKind {
    const char* name;
    std::function<std::unique_ptr<PreferenceStore>(const fs::path& dir)> make;
};

class StoreContract : public ::testing::TestWithParam<StoreKind> {
  protected:
    void SetUp() override {
        mStore = GetParam().make(mDir.path());
        ASSERT_TRUE(mStore);
    }

    void put(std::string_view key, const Value& value) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int32_t>) {
                    mStore->setInt(key, v);
                } else if constexpr (std::is_same_v<T, float>) {
                    mStore->setFloat(key, v);
                } else {
                    mStore->setText(key, v);
                }
            },
            value);
    }

    TempDir mDir;
    LogCapture mLog;
    std::unique_ptr<PreferenceStore> mStore;
};

// Floats compare by their bits, so -0.0 and 0.0 differ and NaN equals itself.
uint32_t bitsOf(float value) {
    if (std::isnan(value)) {
        return 0x7fc00000u;
    }
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST_P(StoreContract, EachKindReadsBackOnlyAsItself) {
    const std::vector<Value> values = {
        int32_t{0},
        int32_t{1},
        int32_t{-1},
        std::numeric_limits<int32_t>::min(),
        std::numeric_limits<int32_t>::max(),
        0.0f,
        -0.0f,
        0.75f,
        std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::max(),
        -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(),
        ""s,
        "GUEST"s,
        "1000"s,
        "nul\0inside"s,
        "\xc3\xbc\xe2\x82\xac"s,
        std::string(100000, 'x'),
    };
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string key = "key" + std::to_string(i);
        SCOPED_TRACE(key);
        put(key, values[i]);
        EXPECT_TRUE(mStore->hasKey(key));
        const auto asInt = mStore->getInt(key);
        const auto asFloat = mStore->getFloat(key);
        const auto asText = mStore->getText(key);
        EXPECT_EQ(asInt.has_value(), std::holds_alternative<int32_t>(values[i]));
        EXPECT_EQ(asFloat.has_value(), std::holds_alternative<float>(values[i]));
        EXPECT_EQ(asText.has_value(), std::holds_alternative<std::string>(values[i]));
        if (const auto* i32 = std::get_if<int32_t>(&values[i])) {
            EXPECT_EQ(asInt, *i32);
        } else if (const auto* f = std::get_if<float>(&values[i]); f && asFloat) {
            EXPECT_EQ(bitsOf(*asFloat), bitsOf(*f));
        } else if (const auto* text = std::get_if<std::string>(&values[i])) {
            EXPECT_EQ(asText, *text);
        }
    }
    EXPECT_THAT(mLog.lines(), SizeIs(0));
}

TEST_P(StoreContract, WritingAnotherKindReplacesTheValue) {
    mStore->setInt("k", 5);
    mStore->setText("k", "five");
    EXPECT_EQ(mStore->getInt("k"), std::nullopt);
    EXPECT_EQ(mStore->getText("k"), "five");
    mStore->setFloat("k", 5.5f);
    EXPECT_EQ(mStore->getText("k"), std::nullopt);
    EXPECT_EQ(mStore->getFloat("k"), 5.5f);
}

TEST_P(StoreContract, MissingKeysAndDeleteAll) {
    EXPECT_FALSE(mStore->hasKey("a"));
    EXPECT_EQ(mStore->getInt("a"), std::nullopt);
    EXPECT_EQ(mStore->getFloat("a"), std::nullopt);
    EXPECT_EQ(mStore->getText("a"), std::nullopt);

    mStore->setInt("a", 1);
    mStore->setFloat("b", 2.0f);
    mStore->setText("c", "3");
    mStore->deleteAll();
    mStore->flush();
    for (const char* key : {"a", "b", "c"}) {
        EXPECT_FALSE(mStore->hasKey(key)) << key;
    }
    mStore->setInt("a", 4);
    EXPECT_EQ(mStore->getInt("a"), 4);
}

TEST_P(StoreContract, KeysAreStoredLiterally) {
    const std::vector<std::string> keys = {
        "",
        "'",
        "\"",
        "'; DROP TABLE preferences; --",
        "\" OR 1=1 --",
        "%",
        "_",
        "?1",
        "a",
        "A",
        "a ",
        "a\0"s,
        "a\0b"s,
        "line\nbreak",
        "\xff\xfe not UTF-8",
    };
    for (const auto& key : keys) {
        EXPECT_FALSE(mStore->hasKey(key)) << key;
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        mStore->setText(keys[i], "value " + std::to_string(i));
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(mStore->getText(keys[i]), "value " + std::to_string(i)) << keys[i];
    }
    EXPECT_FALSE(mStore->hasKey("b"));
    EXPECT_THAT(mLog.lines(), SizeIs(0));
}

TEST_P(StoreContract, EmptyViewsStoreEmptyText) {
    mStore->setText(std::string_view{}, std::string_view{});
    EXPECT_EQ(mStore->getText(""), "");
}

INSTANTIATE_TEST_SUITE_P(
    Stores, StoreContract,
    ::testing::Values(StoreKind{"Memory",
                                [](const fs::path&) -> std::unique_ptr<PreferenceStore> {
                                    return std::make_unique<MemoryPreferenceStore>();
                                }},
                      StoreKind{"Sqlite",
                                [](const fs::path& dir) {
                                    return SqlitePreferenceStore::open(dir / "prefs.sqlite3");
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The SQLite file ----

class SqliteStoreTest : public ::testing::Test {
  protected:
    fs::path file() const { return mDir.path() / "prefs.sqlite3"; }

    TempDir mDir;
    LogCapture mLog;
};

TEST_F(SqliteStoreTest, ValuesSurviveReopening) {
    {
        auto store = SqlitePreferenceStore::open(file());
        ASSERT_FALSE(inMemory(store));
        store->setInt("isSoundEnabled", 1);
        store->setFloat("audioVolume", 0.75f);
        store->setText("coins", "1000");
        store->setText("gone", "x");
        store->setInt("gone", 2);
    }
    auto store = SqlitePreferenceStore::open(file());
    ASSERT_FALSE(inMemory(store));
    EXPECT_EQ(store->getInt("isSoundEnabled"), 1);
    EXPECT_EQ(store->getFloat("audioVolume"), 0.75f);
    EXPECT_EQ(store->getText("coins"), "1000");
    EXPECT_EQ(store->getText("gone"), std::nullopt);
    EXPECT_EQ(store->getInt("gone"), 2);
    EXPECT_THAT(mLog.lines(), SizeIs(0));
}

TEST_F(SqliteStoreTest, EveryWriteIsCommittedBeforeItReturns) {
    auto store = SqlitePreferenceStore::open(file());
    store->setText("coins", "1000");
    OtherConnection other(file());
    EXPECT_EQ(other.text("SELECT value FROM preferences WHERE key = 'coins'"), "1000");
    store->deleteAll();
    EXPECT_EQ(other.text("SELECT count(*) FROM preferences"), "0");
}

TEST_F(SqliteStoreTest, NewFileIsOwnerOnlyAndNewDirectoriesToo) {
    const fs::path nested = mDir.path() / "data" / "rollbank" / "prefs.sqlite3";
    const mode_t oldMask = ::umask(0);  // the most permissive umask there is
    auto store = SqlitePreferenceStore::open(nested);
    store->setInt("x", 1);  // makes SQLite create its journal too
    ::umask(oldMask);
    ASSERT_FALSE(inMemory(store));

    const auto modeOf = [](const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    };
    EXPECT_EQ(modeOf(nested), 0600u);
    EXPECT_EQ(modeOf(nested.parent_path()), 0700u);
    EXPECT_EQ(modeOf(nested.parent_path().parent_path()), 0700u);
    const fs::path journal = nested.string() + "-journal";
    if (fs::exists(journal)) {
        EXPECT_EQ(modeOf(journal), 0600u);
    }
}

TEST_F(SqliteStoreTest, ZeroLengthFileIsTakenAsAFreshStore) {
    writeBytes(file(), "");
    auto store = SqlitePreferenceStore::open(file());
    ASSERT_FALSE(inMemory(store));
    store->setInt("a", 1);
    EXPECT_EQ(store->getInt("a"), 1);
    EXPECT_THAT(keptAside(file()), SizeIs(0));
    EXPECT_THAT(mLog.lines(), SizeIs(0));
}

// A store file holding enough to span many pages.
std::string bytesOfAFullStore(const fs::path& path) {
    {
        auto store = SqlitePreferenceStore::open(path);
        for (int i = 0; i < 200; ++i) {
            store->setText("key" + std::to_string(i), std::string(500, 'a' + i % 26));
        }
    }
    std::string bytes = readBytes(path);
    fs::remove(path);
    fs::remove(path.string() + "-journal");
    return bytes;
}

struct Damage {
    const char* name;
    std::function<void(const fs::path&)> make;  // leaves a damaged file at the path
};

class DamagedFileTest : public SqliteStoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedFileTest, IsKeptAsideUnderANewNameAndAFreshStoreStarts) {
    const fs::path scratch = mDir.path() / "scratch.sqlite3";
    GetParam().make(file());
    const std::string damaged = readBytes(file());
    mLog.clear();

    auto store = SqlitePreferenceStore::open(file(), kShortWait);
    ASSERT_FALSE(inMemory(store));
    EXPECT_FALSE(store->hasKey("key0"));
    store->setText("after", "yes");

    const auto aside = keptAside(file());
    ASSERT_THAT(aside, SizeIs(1));
    EXPECT_EQ(readBytes(aside[0]), damaged);
    ASSERT_THAT(mLog.lines(), SizeIs(1));
    EXPECT_THAT(mLog.lines()[0], HasSubstr(file().string() + " is damaged"));
    EXPECT_THAT(mLog.lines()[0], HasSubstr(aside[0].string()));

    store.reset();
    mLog.clear();
    auto reopened = SqlitePreferenceStore::open(file(), kShortWait);
    EXPECT_EQ(reopened->getText("after"), "yes");
    EXPECT_THAT(mLog.lines(), SizeIs(0));
    EXPECT_THAT(keptAside(file()), SizeIs(1));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFileTest,
    ::testing::Values(Damage{"Garbage",
                             [](const fs::path& path) {
                                 std::string bytes(8192, '\0');
                                 for (size_t i = 0; i < bytes.size(); ++i) {
                                     bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
                                 }
                                 writeBytes(path, bytes);
                             }},
                      Damage{"ShortText", [](const fs::path& path) { writeBytes(path, "hello"); }},
                      Damage{"HeaderOnly",
                             [](const fs::path& path) {
                                 writeBytes(path, bytesOfAFullStore(path).substr(0, 100));
                             }},
                      Damage{"TruncatedToHalf",
                             [](const fs::path& path) {
                                 const std::string bytes = bytesOfAFullStore(path);
                                 writeBytes(path, bytes.substr(0, bytes.size() / 2));
                             }},
                      Damage{"TruncatedToFirstPage",
                             [](const fs::path& path) {
                                 writeBytes(path, bytesOfAFullStore(path).substr(0, 4096));
                             }},
                      Damage{"OverwrittenPages",
                             [](const fs::path& path) {
                                 std::string bytes = bytesOfAFullStore(path);
                                 for (size_t i = 4096; i < bytes.size(); i += 4096) {
                                     bytes.replace(i, 64, std::string(64, '\xee'));
                                 }
                                 writeBytes(path, bytes);
                             }},
                      Damage{"AnotherProgramsDatabase",
                             [](const fs::path& path) {
                                 OtherConnection other(path);
                                 other.exec("CREATE TABLE scores (name TEXT, points INTEGER)");
                             }},
                      Damage{"TableOfTheSameNameButAnotherLayout",
                             [](const fs::path& path) {
                                 OtherConnection other(path);
                                 other.exec(
                                     "CREATE TABLE preferences (key TEXT PRIMARY KEY, value)");
                             }},
                      Damage{"ExtraTableInOurFile",
                             [](const fs::path& path) {
                                 SqlitePreferenceStore::open(path);
                                 OtherConnection other(path);
                                 other.exec("CREATE TABLE extra (x)");
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteStoreTest, DamagedFileAndItsJournalAreBothKeptAside) {
    writeBytes(file(), "not a database at all, and long enough to be read as one");
    const fs::path journal = file().string() + "-journal";
    writeBytes(journal, "a journal of some other database");

    auto store = SqlitePreferenceStore::open(file(), kShortWait);
    ASSERT_FALSE(inMemory(store));
    store->setInt("a", 1);

    const auto aside = keptAside(file());
    ASSERT_THAT(aside, SizeIs(1));
    EXPECT_EQ(readBytes(aside[0].string() + "-journal"), "a journal of some other database");
    EXPECT_NE(readBytes(journal), "a journal of some other database");
    EXPECT_THAT(mLog.lines(), SizeIs(1));
}

TEST_F(SqliteStoreTest, EachDamagedFileGetsANameOfItsOwn) {
    for (const char* junk : {"first junk", "second junk", "third junk"}) {
        writeBytes(file(), junk);
        auto store = SqlitePreferenceStore::open(file(), kShortWait);
        EXPECT_FALSE(inMemory(store));
    }
    std::vector<std::string> contents;
    for (const auto& path : keptAside(file())) {
        contents.push_back(readBytes(path));
    }
    EXPECT_THAT(contents,
                ::testing::UnorderedElementsAre("first junk", "second junk", "third junk"));
    EXPECT_THAT(mLog.lines(), SizeIs(3));
}

TEST_F(SqliteStoreTest, LockedFileIsLeftAloneAndPreferencesLiveInMemory) {
    for (const char* lock : {"BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"}) {
        SCOPED_TRACE(lock);
        SqlitePreferenceStore::open(file())->setText("coins", "1000");
        const std::string before = readBytes(file());
        mLog.clear();

        OtherConnection other(file());
        other.exec(lock);
        other.exec("INSERT INTO preferences VALUES ('pending', 'int', 1)");
        auto store = SqlitePreferenceStore::open(file(), kShortWait);

        EXPECT_TRUE(inMemory(store));
        ASSERT_THAT(mLog.lines(), SizeIs(1));
        EXPECT_THAT(mLog.lines()[0], HasSubstr(file().string() + " is locked"));
        EXPECT_EQ(readBytes(file()), before);
        EXPECT_THAT(keptAside(file()), SizeIs(0));
        other.exec("ROLLBACK");
    }
}

// ---- Where file permissions apply ----

// Root passes every permission check, so for root the scenario runs in a child process as the
// user "nobody"; anyone else runs it in this process. The scenario gives "" when it went well.
constexpr uid_t kNobody = 65534;
bool runsAsRoot() {
    return ::geteuid() == 0;
}

void expectUnprivileged(const std::function<std::string()>& scenario) {
    if (!runsAsRoot()) {
        EXPECT_EQ(scenario(), "");
        return;
    }
    EXPECT_EXIT(
        {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
                std::fputs("could not become nobody\n", stderr);
                std::_Exit(2);
            }
            const std::string problem = scenario();
            std::fputs(problem.c_str(), stderr);
            std::_Exit(problem.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Hands a path to the user the scenario runs as.
void giveToScenarioUser(const fs::path& path) {
    if (runsAsRoot()) {
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0) << path;
    }
}

class PermissionTest : public SqliteStoreTest {
  protected:
    void SetUp() override { ::chmod(mDir.path().c_str(), 0755); }
};

TEST_F(PermissionTest, ReadOnlyDirectoryFallsBackToMemory) {
    struct Case {
        const char* name;
        fs::path dir;
        fs::path file;
        bool existing;  // a good store file is there already
    };
    const fs::path ro = mDir.path() / "ro";
    const Case cases[] = {
        {"no file yet", ro / "a", ro / "a" / "prefs.sqlite3", false},
        {"good file there", ro / "b", ro / "b" / "prefs.sqlite3", true},
        {"directories to make", ro / "c", ro / "c" / "rollbank" / "prefs.sqlite3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(c.dir);
        std::string before;
        if (c.existing) {
            SqlitePreferenceStore::open(c.file)->setText("coins", "1000");
            fs::remove(c.file.string() + "-journal");
            giveToScenarioUser(c.file);
            before = readBytes(c.file);
        }
        giveToScenarioUser(c.dir);
        ASSERT_EQ(::chmod(c.dir.c_str(), 0555), 0);

        expectUnprivileged([&]() -> std::string {
            LogCapture log;
            auto store = SqlitePreferenceStore::open(c.file, kShortWait);
            store->setInt("works", 1);
            if (!inMemory(store) || store->getInt("works") != 1) {
                return "expected a working store in memory";
            }
            if (log.lines().size() != 1 ||
                log.lines()[0].find(c.file.string()) == std::string::npos) {
                return "expected one log line about the file, got " +
                       std::to_string(log.lines().size());
            }
            return "";
        });
        EXPECT_EQ(fs::exists(c.file), c.existing);
        if (c.existing) {
            EXPECT_EQ(readBytes(c.file), before);
            EXPECT_THAT(keptAside(c.file), SizeIs(0));
        }
    }
}

TEST_F(PermissionTest, FileThatCannotBeWrittenIsKeptAsideAndReplaced) {
    const fs::path dir = mDir.path() / "own";
    const fs::path path = dir / "prefs.sqlite3";
    fs::create_directories(dir);
    SqlitePreferenceStore::open(path)->setText("coins", "1000");
    fs::remove(path.string() + "-journal");
    const std::string before = readBytes(path);
    giveToScenarioUser(dir);
    giveToScenarioUser(path);
    ASSERT_EQ(::chmod(path.c_str(), 0400), 0);

    expectUnprivileged([&]() -> std::string {
        LogCapture log;
        auto store = SqlitePreferenceStore::open(path, kShortWait);
        if (inMemory(store) || store->hasKey("coins")) {
            return "expected a fresh store on file";
        }
        store->setInt("works", 1);
        if (log.lines().size() != 1 ||
            log.lines()[0].find("cannot be opened for writing") == std::string::npos) {
            return "expected one log line saying the file cannot be written";
        }
        return "";
    });
    const auto aside = keptAside(path);
    ASSERT_THAT(aside, SizeIs(1));
    EXPECT_EQ(readBytes(aside[0]), before);
}

// ---- Where the file lives by default ----

// Sets or clears an environment variable for one scope.
class EnvScope {
  public:
    EnvScope(const char* name, const char* value) : mName(name) {
        if (const char* old = std::getenv(name)) {
            mOld = old;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvScope() {
        if (mOld) {
            ::setenv(mName, mOld->c_str(), 1);
        } else {
            ::unsetenv(mName);
        }
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

  private:
    const char* mName;
    std::optional<std::string> mOld;
};

TEST(DefaultPreferencePath, FollowsTheDataHomeThenHome) {
    struct Case {
        const char* dataHome;  // nullptr: unset
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data", "/home/ann", "/data/rollbank/prefs.sqlite3"},
        {"/data", nullptr, "/data/rollbank/prefs.sqlite3"},
        {nullptr, "/home/ann", "/home/ann/.local/share/rollbank/prefs.sqlite3"},
        {"", "/home/ann", "/home/ann/.local/share/rollbank/prefs.sqlite3"},
        {"relative/data", "/home/ann", "/home/ann/.local/share/rollbank/prefs.sqlite3"},
        {nullptr, nullptr, "prefs.sqlite3"},
        {"", "", "prefs.sqlite3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dataHome ? c.dataHome : "(unset)") + " " +
                     (c.home ? c.home : "(unset)"));
        EnvScope dataHome("XDG_DATA_HOME", c.dataHome);
        EnvScope home("HOME", c.home);
        EXPECT_EQ(defaultPreferencePath(), fs::path(c.expected));
    }
}

}  // namespace
}  // namespace rb
