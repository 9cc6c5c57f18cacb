#include "engine/sqlite/SqlitePreferenceStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <limits>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"

namespace rb {
namespace fs = std::filesystem;

namespace {

// The one table. The value column has no declared type, so SQLite keeps each value exactly as
// it was bound (a text of digits stays a text). A NaN float is stored as NULL, SQLite's only
// way to hold it.
constexpr const char* kCreateTable =
    "CREATE TABLE preferences ("
    "key TEXT NOT NULL PRIMARY KEY, "
    "kind TEXT NOT NULL, "
    "value, "
    "CHECK ((kind = 'int' AND typeof(value) = 'integer' "
    "AND value BETWEEN -2147483648 AND 2147483647) "
    "OR (kind = 'float' AND (typeof(value) = 'real' OR value IS NULL)) "
    "OR (kind = 'text' AND typeof(value) = 'text'))"
    ") WITHOUT ROWID";

// Marks the file as this game's preferences ("RBKP") and the layout above as version 1.
constexpr int64_t kApplicationId = 0x52424B50;
constexpr int64_t kLayoutVersion = 1;

constexpr const char* kKindInt = "int";
constexpr const char* kKindFloat = "float";
constexpr const char* kKindText = "text";

// Why a file could not be used, which decides what happens to it.
enum class Problem {
    None,
    Locked,       // another program holds a lock: leave the file alone
    Damaged,      // not a database, fails its check, or an unknown layout: move it aside
    Unwritable,   // exists but cannot be opened for writing: move it aside
    Unavailable,  // cannot be created, disk full, I/O error: leave the file alone
};

// A checked connection with its statements, or why there is none.
struct Attempt {
    Problem problem = Problem::None;
    std::string reason;  // completes "<path> ...", e.g. "is locked by another program"
    SqlitePreferenceStore::Database db;
    SqlitePreferenceStore::Statement select;
    SqlitePreferenceStore::Statement upsert;
    SqlitePreferenceStore::Statement has;
    SqlitePreferenceStore::Statement deleteAll;
};

std::string errnoText(int error) {
    return std::system_category().message(error);
}

Attempt failed(Problem problem, std::string reason) {
    Attempt attempt;
    attempt.problem = problem;
    attempt.reason = std::move(reason);
    return attempt;
}

Attempt sqliteFailure(sqlite3* db, int rc) {
    const std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return failed(Problem::Locked, "is locked by another program");
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        // Only what the file holds makes our own statements fail with a plain error, such as a
        // schema format this SQLite cannot read ("unsupported file format").
        case SQLITE_ERROR:
            return failed(Problem::Damaged, "is damaged (" + message + ")");
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_AUTH:
            return failed(Problem::Unwritable, "cannot be opened for writing (" + message + ")");
        default:
            return failed(Problem::Unavailable, "cannot be used (" + message + ")");
    }
}

// Resets a statement and drops its bound parameters when the scope ends.
class StatementUse {
  public:
    explicit StatementUse(sqlite3_stmt* statement) : mStatement(statement) {}
    ~StatementUse() {
        sqlite3_reset(mStatement);
        sqlite3_clear_bindings(mStatement);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

  private:
    sqlite3_stmt* mStatement;
};

// Binds text by length, so embedded NULs are kept; an empty view binds an empty text, never
// NULL.
int bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    const char* data = text.data() != nullptr ? text.data() : "";
    return sqlite3_bind_text64(statement, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string columnText(sqlite3_stmt* statement, int index) {
    const auto* text = sqlite3_column_text(statement, index);
    const int size = sqlite3_column_bytes(statement, index);
    if (text == nullptr) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
}

SqlitePreferenceStore::Statement prepare(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    return SqlitePreferenceStore::Statement(raw);
}

// Runs a statement that yields at most one row and returns its first column.
int queryOne(sqlite3* db, const char* sql, std::optional<int64_t>* integer,
             std::optional<std::string>* text) {
    int rc = SQLITE_OK;
    auto statement = prepare(db, sql, rc);
    if (rc != SQLITE_OK) {
        return rc;
    }
    rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW) {
        if (integer != nullptr) {
            *integer = sqlite3_column_int64(statement.get(), 0);
        }
        if (text != nullptr) {
            *text = columnText(statement.get(), 0);
        }
        rc = SQLITE_DONE;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Makes the missing directories of `dir` with mode 0700.
bool makeDirectories(const fs::path& dir, std::string& error) {
    struct stat info {};
    if (dir.empty() || (::stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) {
        return true;
    }
    fs::path current;
    for (const auto& part : dir) {
        current /= part;
        if (::mkdir(current.c_str(), 0700) == 0) {
            ::chmod(current.c_str(), 0700);  // the umask may have taken the owner's bits
            continue;
        }
        const int mkdirError = errno;
        if (mkdirError == EEXIST && ::stat(current.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            continue;
        }
        error = "cannot make directory " + current.string() + ": " + errnoText(mkdirError);
        return false;
    }
    return true;
}

// Makes the entries of `dir` survive a power loss.
void syncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Creates an empty file only its owner may read and write, unless one is there already.
// SQLite takes an empty file as an empty database.
bool createFileIfMissing(const fs::path& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        if (errno == EEXIST) {
            return true;
        }
        error = errnoText(errno);
        return false;
    }
    ::fchmod(fd, 0600);  // the umask may have taken the owner's bits
    ::close(fd);
    syncDirectory(path.parent_path());
    return true;
}

// False when the file has bytes but not the header every SQLite database starts with. Checked
// before SQLite sees the file, since SQLite would play (and so consume) a journal lying beside
// a file that is not a database at all.
bool looksLikeDatabase(const fs::path& path) {
    constexpr char kHeader[] = "SQLite format 3";  // with its NUL, the first 16 bytes
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return true;  // SQLite will say why it cannot open it
    }
    char head[sizeof kHeader] = {};
    size_t got = 0;
    ssize_t n = 0;
    while (got < sizeof head && (n = ::read(fd, head + got, sizeof head - got)) > 0) {
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (n < 0) {
        return true;
    }
    return got == 0 || (got == sizeof head && std::memcmp(head, kHeader, sizeof head) == 0);
}

// Renames without ever replacing an existing file; gives 0 or an errno value.
int renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // The file system cannot refuse to replace; check first instead.
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0) {
        return EEXIST;
    }
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

struct MoveAside {
    std::optional<fs::path> movedTo;  // where the file went, if it moved
    std::string error;                // what failed, if anything
};

// Moves the file, and the journal files SQLite may keep beside it, to
// "<path>.damaged-<UTC time>[-<n>]". A journal left behind would be played into the fresh
// database, so failing to move one is a failure too.
MoveAside moveAside(const fs::path& path) {
    const std::string from = path.string();
    const std::string base = from + ".damaged-" + utcStamp();
    for (int n = 0; n < 1000; ++n) {
        const std::string to = n == 0 ? base : base + "-" + std::to_string(n);
        const int error = renameNoReplace(from, to);
        if (error == EEXIST) {
            continue;
        }
        if (error != 0) {
            return {std::nullopt, "could not rename it: " + errnoText(error)};
        }
        MoveAside result{fs::path(to), {}};
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            struct stat info {};
            if (::lstat((from + suffix).c_str(), &info) != 0) {
                continue;
            }
            const int sideError = renameNoReplace(from + suffix, to + suffix);
            if (sideError != 0) {
                result.error = "could not move " + from + suffix + ": " + errnoText(sideError);
                return result;
            }
        }
        return result;
    }
    return {std::nullopt, "every new name for it is taken"};
}

// Opens or creates the database at `path` and checks it; on success the file holds this
// game's layout and can be written.
Attempt tryOpen(const fs::path& path, std::chrono::milliseconds busyTimeout) {
    std::string error;
    if (!makeDirectories(path.parent_path(), error) || !createFileIfMissing(path, error)) {
        return failed(Problem::Unavailable, "cannot be created (" + error + ")");
    }

    if (!looksLikeDatabase(path)) {
        return failed(Problem::Damaged, "is damaged (file is not a database)");
    }

    // SQLite reads a name starting with "file:" as a URI; "./" keeps a relative path a path.
    const std::string name = path.is_relative() ? "./" + path.string() : path.string();
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    SqlitePreferenceStore::Database db(raw);
    if (rc != SQLITE_OK) {
        return sqliteFailure(db.get(), rc);
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), static_cast<int>(busyTimeout.count()));
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
        return failed(Problem::Unwritable, "cannot be opened for writing (read-only file)");
    }

    // A truncated journal commits with a synced write, without relying on the directory entry
    // of a deleted journal; FULL syncs every commit. BEGIN IMMEDIATE takes the write lock, so a
    // program that holds it is found here, after the busy timeout.
    for (const char* sql :
         {"PRAGMA journal_mode = TRUNCATE", "PRAGMA synchronous = FULL", "BEGIN IMMEDIATE"}) {
        rc = sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            return sqliteFailure(db.get(), rc);
        }
    }

    {
        auto check = prepare(db.get(), "PRAGMA quick_check", rc);
        if (rc != SQLITE_OK) {
            return sqliteFailure(db.get(), rc);
        }
        std::string firstLine;
        int lines = 0;
        while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
            if (lines++ == 0) {
                firstLine = columnText(check.get(), 0);
            }
        }
        if (rc != SQLITE_DONE) {
            return sqliteFailure(db.get(), rc);
        }
        if (lines != 1 || firstLine != "ok") {
            return failed(Problem::Damaged, "is damaged (integrity check: " + firstLine + ")");
        }
    }

    std::optional<int64_t> applicationId;
    std::optional<int64_t> layoutVersion;
    std::optional<int64_t> objects;
    std::optional<std::string> tableSql;
    if ((rc = queryOne(db.get(), "PRAGMA application_id", &applicationId, nullptr)) != SQLITE_OK ||
        (rc = queryOne(db.get(), "PRAGMA user_version", &layoutVersion, nullptr)) != SQLITE_OK ||
        (rc = queryOne(db.get(), "SELECT count(*) FROM sqlite_schema", &objects, nullptr)) !=
            SQLITE_OK ||
        (rc =
             queryOne(db.get(),
                      "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'preferences'",
                      nullptr, &tableSql)) != SQLITE_OK) {
        return sqliteFailure(db.get(), rc);
    }

    const bool blank = objects == 0 && applicationId == 0 && layoutVersion == 0;
    const bool ours = objects == 1 && applicationId == kApplicationId &&
                      layoutVersion == kLayoutVersion && tableSql == kCreateTable;
    if (!blank && !ours) {
        return failed(Problem::Damaged, "is damaged (not a preference file of this game)");
    }
    const std::string setId = "PRAGMA application_id = " + std::to_string(kApplicationId);
    const std::string setVersion = "PRAGMA user_version = " + std::to_string(kLayoutVersion);
    // Writing the version even when it is set proves, before the game relies on the file, that
    // the file and its journal can be written.
    std::vector<std::string> steps;
    if (blank) {
        steps = {kCreateTable, setId};
    }
    steps.push_back(setVersion);
    steps.emplace_back("COMMIT");
    for (const auto& sql : steps) {
        if ((rc = sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
            return sqliteFailure(db.get(), rc);
        }
    }

    auto select = prepare(db.get(), "SELECT kind, value FROM preferences WHERE key = ?1", rc);
    if (rc != SQLITE_OK) {
        return sqliteFailure(db.get(), rc);
    }
    auto upsert =
        prepare(db.get(), "REPLACE INTO preferences (key, kind, value) VALUES (?1, ?2, ?3)", rc);
    if (rc != SQLITE_OK) {
        return sqliteFailure(db.get(), rc);
    }
    auto has = prepare(db.get(), "SELECT 1 FROM preferences WHERE key = ?1", rc);
    if (rc != SQLITE_OK) {
        return sqliteFailure(db.get(), rc);
    }
    auto deleteAll = prepare(db.get(), "DELETE FROM preferences", rc);
    if (rc != SQLITE_OK) {
        return sqliteFailure(db.get(), rc);
    }
    Attempt ready;
    ready.db = std::move(db);
    ready.select = std::move(select);
    ready.upsert = std::move(upsert);
    ready.has = std::move(has);
    ready.deleteAll = std::move(deleteAll);
    return ready;
}

}  // namespace

fs::path defaultPreferencePath() {
    const fs::path file = "prefs.sqlite3";
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && *dataHome != '\0' && fs::path(dataHome).is_absolute()) {
        return fs::path(dataHome) / "rollbank" / file;
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return fs::path(home) / ".local" / "share" / "rollbank" / file;
    }
    return file;
}

void SqlitePreferenceStore::DatabaseCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

void SqlitePreferenceStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

struct SqlitePreferenceStore::StoredValue {
    std::variant<int32_t, float, std::string> value;
};

SqlitePreferenceStore::SqlitePreferenceStore(Token, std::string path, Database db, Statement select,
                                             Statement upsert, Statement has, Statement deleteAll)
    : mPath(std::move(path)),
      mDb(std::move(db)),
      mSelect(std::move(select)),
      mUpsert(std::move(upsert)),
      mHas(std::move(has)),
      mDeleteAll(std::move(deleteAll)) {}

SqlitePreferenceStore::~SqlitePreferenceStore() = default;

std::unique_ptr<PreferenceStore> SqlitePreferenceStore::open(const fs::path& path) {
    return open(path, kDefaultBusyTimeout);
}

std::unique_ptr<PreferenceStore> SqlitePreferenceStore::open(
    const fs::path& path, std::chrono::milliseconds busyTimeout) {
    const std::string inMemory = "the preferences live in memory for this session";
    try {
        const auto storeFrom = [&path](Attempt& ready) {
            return std::make_unique<SqlitePreferenceStore>(
                Token{}, path.string(), std::move(ready.db), std::move(ready.select),
                std::move(ready.upsert), std::move(ready.has), std::move(ready.deleteAll));
        };
        Attempt first = tryOpen(path, busyTimeout);
        if (first.problem == Problem::None) {
            return storeFrom(first);
        }
        std::string line = "Preferences: " + path.string() + " " + first.reason;
        if (first.problem == Problem::Locked) {
            Log::error(line + "; " + inMemory + " and the file is left as it is");
            return std::make_unique<MemoryPreferenceStore>();
        }
        if (first.problem == Problem::Unavailable) {
            Log::error(line + "; " + inMemory);
            return std::make_unique<MemoryPreferenceStore>();
        }

        const MoveAside moved = moveAside(path);
        if (!moved.movedTo) {
            Log::error(line + " and " + moved.error + "; " + inMemory +
                       " and the file is left as it is");
            return std::make_unique<MemoryPreferenceStore>();
        }
        line += "; kept it as " + moved.movedTo->string();
        if (!moved.error.empty()) {
            Log::error(line + " but " + moved.error + "; " + inMemory);
            return std::make_unique<MemoryPreferenceStore>();
        }
        Attempt fresh = tryOpen(path, busyTimeout);
        if (fresh.problem == Problem::None) {
            Log::error(line + " and started with fresh preferences");
            return storeFrom(fresh);
        }
        Log::error(line + " but a fresh file " + fresh.reason + "; " + inMemory);
    } catch (const std::exception& e) {
        Log::error("Preferences: could not open " + path.string() + " (" + e.what() + "); " +
                   inMemory);
    } catch (...) {
        Log::error("Preferences: could not open " + path.string() + "; " + inMemory);
    }
    return std::make_unique<MemoryPreferenceStore>();
}

void SqlitePreferenceStore::logFailure(std::string_view what) const {
    Log::error("Preferences: could not " + std::string(what) + " " + mPath + " (" +
               sqlite3_errmsg(mDb.get()) + ")");
}

std::optional<SqlitePreferenceStore::StoredValue> SqlitePreferenceStore::lookup(
    std::string_view key) const {
    sqlite3_stmt* statement = mSelect.get();
    const StatementUse use(statement);
    int rc = bindText(statement, 1, key);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
    }
    if (rc == SQLITE_DONE) {
        return std::nullopt;
    }
    if (rc != SQLITE_ROW) {
        logFailure("read a preference from");
        return std::nullopt;
    }
    const std::string kind = columnText(statement, 0);
    if (kind == kKindInt) {
        return StoredValue{static_cast<int32_t>(sqlite3_column_int64(statement, 1))};
    }
    if (kind == kKindFloat) {
        if (sqlite3_column_type(statement, 1) == SQLITE_NULL) {
            return StoredValue{std::numeric_limits<float>::quiet_NaN()};
        }
        return StoredValue{static_cast<float>(sqlite3_column_double(statement, 1))};
    }
    if (kind == kKindText) {
        return StoredValue{columnText(statement, 1)};
    }
    return std::nullopt;
}

std::optional<int32_t> SqlitePreferenceStore::getInt(std::string_view key) const {
    const auto stored = lookup(key);
    if (stored && std::holds_alternative<int32_t>(stored->value)) {
        return std::get<int32_t>(stored->value);
    }
    return std::nullopt;
}

std::optional<float> SqlitePreferenceStore::getFloat(std::string_view key) const {
    const auto stored = lookup(key);
    if (stored && std::holds_alternative<float>(stored->value)) {
        return std::get<float>(stored->value);
    }
    return std::nullopt;
}

std::optional<std::string> SqlitePreferenceStore::getText(std::string_view key) const {
    auto stored = lookup(key);
    if (stored && std::holds_alternative<std::string>(stored->value)) {
        return std::get<std::string>(std::move(stored->value));
    }
    return std::nullopt;
}

void SqlitePreferenceStore::runWrite(sqlite3_stmt* statement, bool bound, std::string_view what) {
    if (!bound || sqlite3_step(statement) != SQLITE_DONE) {
        logFailure(what);
    }
}

namespace {
bool bindKeyAndKind(sqlite3_stmt* statement, std::string_view key, const char* kind) {
    return bindText(statement, 1, key) == SQLITE_OK && bindText(statement, 2, kind) == SQLITE_OK;
}
}  // namespace

void SqlitePreferenceStore::setInt(std::string_view key, int32_t value) {
    sqlite3_stmt* statement = mUpsert.get();
    const StatementUse use(statement);
    runWrite(statement,
             bindKeyAndKind(statement, key, kKindInt) &&
                 sqlite3_bind_int64(statement, 3, value) == SQLITE_OK,
             "save a preference to");
}

void SqlitePreferenceStore::setFloat(std::string_view key, float value) {
    sqlite3_stmt* statement = mUpsert.get();
    const StatementUse use(statement);
    runWrite(statement,
             bindKeyAndKind(statement, key, kKindFloat) &&
                 sqlite3_bind_double(statement, 3, static_cast<double>(value)) == SQLITE_OK,
             "save a preference to");
}

void SqlitePreferenceStore::setText(std::string_view key, std::string_view value) {
    sqlite3_stmt* statement = mUpsert.get();
    const StatementUse use(statement);
    runWrite(
        statement,
        bindKeyAndKind(statement, key, kKindText) && bindText(statement, 3, value) == SQLITE_OK,
        "save a preference to");
}

bool SqlitePreferenceStore::hasKey(std::string_view key) const {
    sqlite3_stmt* statement = mHas.get();
    const StatementUse use(statement);
    int rc = bindText(statement, 1, key);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        logFailure("read a preference from");
    }
    return rc == SQLITE_ROW;
}

void SqlitePreferenceStore::deleteAll() {
    const StatementUse use(mDeleteAll.get());
    runWrite(mDeleteAll.get(), true, "delete the preferences in");
}

void SqlitePreferenceStore::flush() {
    // Every write commits on its own; only a transaction left open by a failed statement can
    // be pending.
    if (sqlite3_get_autocommit(mDb.get()) == 0 &&
        sqlite3_exec(mDb.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        logFailure("commit the preferences to");
    }
}

}  // namespace rb
