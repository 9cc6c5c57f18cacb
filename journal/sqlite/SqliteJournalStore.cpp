/*
 * Keeps the journal in a SQLite file with one table each for games, inputs and facts.
 * openSqliteJournal calls tryOpen, which has checkFile examine the file and then checks or creates
 * the tables inside one transaction. A file judged Damaged is moved aside and a second attempt
 * made; if no file can be used, the journal is kept in memory. In an open store each call runs its
 * own statements and logs a failure, and the writes between beginBatch and commitBatch share one
 * transaction.
 */
#include "journal/sqlite/SqliteJournalStore.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <exception>
#include <utility>

#include "engine/Log.h"
#include "engine/sqlite/SqliteFiles.h"

namespace rb::journal {
namespace fs = std::filesystem;
using namespace sqlitefiles;

namespace {

// Marks the file as this game's journal ("RBKJ") and the layout below as version 2.
// Version 1 had no layout column in games; its games were all played in portrait.
constexpr int64_t kApplicationId = 0x52424B4A;
// A change to kSchema needs a higher number here and a step like kAddLayouts for older files;
// otherwise tryOpen treats existing journals as damaged.
constexpr int64_t kLayoutVersion = 2;
constexpr int64_t kLayoutVersionWithoutLayouts = 1;

// What takes a version 1 file to this layout; it leaves exactly the text of
// kSchema's games table in the file's schema.
constexpr const char* kAddLayouts =
    "ALTER TABLE games ADD COLUMN layout TEXT NOT NULL DEFAULT 'portrait'";

// tryOpen compares these texts exactly with those SQLite stored, so even a changed space makes
// existing journals count as damaged. Their order must match kNames there. seed and draws are text
// because SQLite integers are signed 64-bit, and a uint64_t such as 18446744073709551615 does not
// fit. The key (game, seq) refuses a second row at the same index.
constexpr std::array<const char*, 3> kSchema{
    "CREATE TABLE games ("
    "id INTEGER PRIMARY KEY, "
    "started TEXT NOT NULL, "
    "version TEXT NOT NULL, "
    "seed TEXT NOT NULL, "
    "draws TEXT NOT NULL, "
    "sound INTEGER NOT NULL, "
    "status TEXT NOT NULL, "
    "score INTEGER, "
    "verdict TEXT NOT NULL DEFAULT '', "
    "resume_from INTEGER, "
    "layout TEXT NOT NULL DEFAULT 'portrait')",
    "CREATE TABLE inputs ("
    "game INTEGER NOT NULL, "
    "seq INTEGER NOT NULL, "
    "frame INTEGER NOT NULL, "
    "kind TEXT NOT NULL, "
    "x REAL NOT NULL, "
    "y REAL NOT NULL, "
    "value INTEGER NOT NULL, "
    "PRIMARY KEY (game, seq)) WITHOUT ROWID",
    "CREATE TABLE facts ("
    "game INTEGER NOT NULL, "
    "seq INTEGER NOT NULL, "
    "round INTEGER NOT NULL, "
    "kind TEXT NOT NULL, "
    "faces TEXT NOT NULL, "
    "points INTEGER NOT NULL, "
    "total INTEGER NOT NULL, "
    "PRIMARY KEY (game, seq)) WITHOUT ROWID",
};

// The whole text must be an unsigned number: an empty text, a sign, trailing characters or a value
// beyond 64 bits gives nullopt, and readGames then skips the row.
std::optional<uint64_t> parseU64(const std::string& text) {
    uint64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return v;
}

// Keeps no games in memory: reads query the file and also see the writes of a batch still open on
// this connection. Apart from beginGame, which returns 0, a failed write shows only in the log.
class SqliteJournalStore final : public JournalStore {
  public:
    SqliteJournalStore(std::string path, Database db)
        : mPath(std::move(path)), mDb(std::move(db)) {}

    // Returns the id SQLite gave the new row, or 0 on failure. The row starts as Playing whatever
    // g.status says, and g's id, score, verdict, inputs and facts are not stored.
    int64_t beginGame(const GameRecord& g) override {
        auto st = statement(
            "INSERT INTO games (started, version, seed, draws, sound, status, layout) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        if (!st) {
            return 0;
        }
        const StatementUse use(st.get());
        const std::string seed = std::to_string(g.seed);
        const std::string draws = std::to_string(g.draws);
        const bool bound = bindText(st.get(), 1, g.startedAt) == SQLITE_OK &&
                           bindText(st.get(), 2, g.version) == SQLITE_OK &&
                           bindText(st.get(), 3, seed) == SQLITE_OK &&
                           bindText(st.get(), 4, draws) == SQLITE_OK &&
                           sqlite3_bind_int(st.get(), 5, g.sound ? 1 : 0) == SQLITE_OK &&
                           bindText(st.get(), 6, statusName(Status::Playing)) == SQLITE_OK &&
                           bindText(st.get(), 7, shapeName(g.layout)) == SQLITE_OK;
        if (!run(st.get(), bound, "start a game in")) {
            return 0;
        }
        return sqlite3_last_insert_rowid(mDb.get());
    }

    // The caller numbers the inputs. An index already in use breaks the primary key: the old row
    // stays and the failure is logged, so truncateInputs must come before inputs that replace
    // others.
    void addInput(int64_t game, size_t index, const Input& in) override {
        auto st = statement(
            "INSERT INTO inputs (game, seq, frame, kind, x, y, value) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        if (!st) {
            return;
        }
        const StatementUse use(st.get());
        // frame is stored as a signed 64-bit value and cast back in readInputs; x and y widen to
        // double without loss, so a replay gets the same numbers.
        run(st.get(),
            sqlite3_bind_int64(st.get(), 1, game) == SQLITE_OK &&
                sqlite3_bind_int64(st.get(), 2, static_cast<int64_t>(index)) == SQLITE_OK &&
                sqlite3_bind_int64(st.get(), 3, static_cast<int64_t>(in.frame)) == SQLITE_OK &&
                bindText(st.get(), 4, inputName(in.kind)) == SQLITE_OK &&
                sqlite3_bind_double(st.get(), 5, static_cast<double>(in.x)) == SQLITE_OK &&
                sqlite3_bind_double(st.get(), 6, static_cast<double>(in.y)) == SQLITE_OK &&
                sqlite3_bind_int(st.get(), 7, in.value) == SQLITE_OK,
            "record an input in");
    }

    void addFact(int64_t game, size_t index, const Fact& f) override {
        auto st = statement(
            "INSERT INTO facts (game, seq, round, kind, faces, points, total) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        if (!st) {
            return;
        }
        const StatementUse use(st.get());
        const std::string faces = facesText(f.faces);
        run(st.get(),
            sqlite3_bind_int64(st.get(), 1, game) == SQLITE_OK &&
                sqlite3_bind_int64(st.get(), 2, static_cast<int64_t>(index)) == SQLITE_OK &&
                sqlite3_bind_int(st.get(), 3, f.round) == SQLITE_OK &&
                bindText(st.get(), 4, factName(f.kind)) == SQLITE_OK &&
                bindText(st.get(), 5, faces) == SQLITE_OK &&
                sqlite3_bind_int(st.get(), 6, f.points) == SQLITE_OK &&
                sqlite3_bind_int(st.get(), 7, f.total) == SQLITE_OK,
            "record a fact in");
    }

    // With count 3 the rows with seq 0, 1 and 2 stay and those from 3 on go, so addInput can use
    // index 3 again. A count of 0 removes them all.
    void truncateInputs(int64_t game, size_t count) override {
        auto st = statement("DELETE FROM inputs WHERE game = ?1 AND seq >= ?2");
        if (st) {
            const StatementUse use(st.get());
            run(st.get(),
                sqlite3_bind_int64(st.get(), 1, game) == SQLITE_OK &&
                    sqlite3_bind_int64(st.get(), 2, static_cast<int64_t>(count)) == SQLITE_OK,
                "shorten a game in");
        }
    }

    void clearFacts(int64_t game) override {
        auto st = statement("DELETE FROM facts WHERE game = ?1");
        if (st) {
            const StatementUse use(st.get());
            run(st.get(), sqlite3_bind_int64(st.get(), 1, game) == SQLITE_OK, "clear facts in");
        }
    }

    // No count is stored as NULL, which readGames reads back as an empty resumeFrom; 0 stays a
    // value of its own.
    void setResumeFrom(int64_t game, std::optional<size_t> count) override {
        auto st = statement("UPDATE games SET resume_from = ?2 WHERE id = ?1");
        if (st) {
            const StatementUse use(st.get());
            const int rc = count ? sqlite3_bind_int64(st.get(), 2, static_cast<int64_t>(*count))
                                 : sqlite3_bind_null(st.get(), 2);
            run(st.get(), sqlite3_bind_int64(st.get(), 1, game) == SQLITE_OK && rc == SQLITE_OK,
                "mark a game in");
        }
    }

    // Clears resume_from in the same UPDATE, so a closed game keeps no resume point. An unknown id
    // changes no row, which SQLite does not report as an error, so nothing is logged.
    void close(int64_t game, Status status, std::optional<int> score,
               const std::string& verdict) override {
        auto st = statement(
            "UPDATE games SET status = ?2, score = ?3, verdict = ?4, resume_from = NULL "
            "WHERE id = ?1");
        if (st) {
            const StatementUse use(st.get());
            const int rc =
                score ? sqlite3_bind_int(st.get(), 3, *score) : sqlite3_bind_null(st.get(), 3);
            run(st.get(),
                sqlite3_bind_int64(st.get(), 1, game) == SQLITE_OK &&
                    bindText(st.get(), 2, statusName(status)) == SQLITE_OK && rc == SQLITE_OK &&
                    bindText(st.get(), 4, verdict) == SQLITE_OK,
                "close a game in");
        }
    }

    // The records come without inputs, which only game() reads; withFacts costs one more query per
    // game.
    std::vector<GameRecord> games(bool withFacts) const override {
        std::vector<GameRecord> out = readGames(0);
        if (withFacts) {
            for (auto& g : out) {
                g.facts = readFacts(g.id);
            }
        }
        return out;
    }

    std::optional<GameRecord> game(int64_t id) const override {
        auto found = readGames(id);
        if (found.empty()) {
            return std::nullopt;
        }
        GameRecord g = std::move(found.front());
        g.facts = readFacts(id);
        g.inputs = readInputs(id);
        return g;
    }

  private:
    // One transaction: its writes reach the disk together, with one sync.
    void beginBatch() override {
        // IMMEDIATE asks for the write lock now, so another program's lock shows up here and not
        // halfway through the batch.
        mInBatch =
            sqlite3_exec(mDb.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!mInBatch) {
            logFailure("begin writing to");  // each write then commits on its own
        }
    }

    void commitBatch() override {
        // A batch whose BEGIN failed has nothing to commit. A COMMIT that fails, for example on a
        // busy file, can leave the transaction open; ROLLBACK ends it, since the next BEGIN would
        // otherwise fail. The writes of that batch are then lost.
        if (std::exchange(mInBatch, false) &&
            sqlite3_exec(mDb.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            logFailure("commit to");
            sqlite3_exec(mDb.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }

    Statement statement(const char* sql) const {
        int rc = SQLITE_OK;
        auto st = prepare(mDb.get(), sql, rc);
        if (rc != SQLITE_OK) {
            logFailure("use");
            return nullptr;
        }
        return st;
    }

    // Steps a write only when every bind succeeded, since SQLite takes an unbound parameter as
    // NULL. what completes the log line, as in "could not start a game in" followed by the path.
    bool run(sqlite3_stmt* st, bool bound, const char* what) const {
        if (!bound || sqlite3_step(st) != SQLITE_DONE) {
            logFailure(what);
            return false;
        }
        return true;
    }

    // sqlite3_errmsg describes the latest call on the connection, so this must run before another
    // SQLite call.
    void logFailure(const char* what) const {
        Log::error(std::string("Journal: could not ") + what + " " + mPath + " (" +
                   sqlite3_errmsg(mDb.get()) + ")");
    }

    // Every game (id 0) or one; rows that do not read back are skipped.
    std::vector<GameRecord> readGames(int64_t id) const {
        std::vector<GameRecord> out;
        auto st = statement(
            "SELECT id, started, version, seed, draws, sound, status, score, verdict, "
            "resume_from, layout FROM games WHERE ?1 = 0 OR id = ?1 ORDER BY id");
        if (!st || sqlite3_bind_int64(st.get(), 1, id) != SQLITE_OK) {
            return out;
        }
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            GameRecord g;
            g.id = sqlite3_column_int64(st.get(), 0);
            g.startedAt = columnText(st.get(), 1);
            g.version = columnText(st.get(), 2);
            const auto seed = parseU64(columnText(st.get(), 3));
            const auto draws = parseU64(columnText(st.get(), 4));
            g.sound = sqlite3_column_int(st.get(), 5) == 1;
            const auto status = statusFromName(columnText(st.get(), 6));
            const auto layout = shapeFromName(columnText(st.get(), 10));
            if (!seed || !draws || !status || !layout) {
                continue;
            }
            g.layout = *layout;
            g.seed = *seed;
            g.draws = *draws;
            g.status = *status;
            // sqlite3_column_int gives 0 for NULL, so without asking the type first a game with no
            // score would read as 0.
            if (sqlite3_column_type(st.get(), 7) != SQLITE_NULL) {
                g.score = sqlite3_column_int(st.get(), 7);
            }
            g.verdict = columnText(st.get(), 8);
            if (sqlite3_column_type(st.get(), 9) != SQLITE_NULL) {
                g.resumeFrom = static_cast<size_t>(sqlite3_column_int64(st.get(), 9));
            }
            out.push_back(std::move(g));
        }
        // Any end other than SQLITE_DONE means rows may be missing; it is logged, and the games
        // read so far are still returned.
        if (rc != SQLITE_DONE) {
            logFailure("read games from");
        }
        return out;
    }

    std::vector<Input> readInputs(int64_t game) const {
        std::vector<Input> out;
        auto st =
            statement("SELECT frame, kind, x, y, value FROM inputs WHERE game = ?1 ORDER BY seq");
        if (!st || sqlite3_bind_int64(st.get(), 1, game) != SQLITE_OK) {
            return out;
        }
        while (sqlite3_step(st.get()) == SQLITE_ROW) {
            const auto kind = inputFromName(columnText(st.get(), 1));
            if (!kind) {
                break;  // what follows a damaged input cannot be played back
            }
            out.push_back({static_cast<uint64_t>(sqlite3_column_int64(st.get(), 0)), *kind,
                           static_cast<float>(sqlite3_column_double(st.get(), 2)),
                           static_cast<float>(sqlite3_column_double(st.get(), 3)),
                           sqlite3_column_int(st.get(), 4)});
        }
        return out;
    }

    std::vector<Fact> readFacts(int64_t game) const {
        std::vector<Fact> out;
        auto st = statement(
            "SELECT round, kind, faces, points, total FROM facts WHERE game = ?1 ORDER BY seq");
        if (!st || sqlite3_bind_int64(st.get(), 1, game) != SQLITE_OK) {
            return out;
        }
        while (sqlite3_step(st.get()) == SQLITE_ROW) {
            const auto kind = factFromName(columnText(st.get(), 1));
            auto faces = facesFromText(columnText(st.get(), 2));
            // Unlike a damaged input, a damaged fact is skipped and the later ones are kept.
            if (!kind || !faces) {
                continue;
            }
            out.push_back({sqlite3_column_int(st.get(), 0), *kind, std::move(*faces),
                           sqlite3_column_int(st.get(), 3), sqlite3_column_int(st.get(), 4)});
        }
        return out;
    }

    std::string mPath;
    Database mDb;
    bool mInBatch = false;
};

// Decides what openSqliteJournal does: Damaged moves the file aside and starts a new one, while
// Locked and Unavailable leave it in place and use memory.
enum class Problem { None, Locked, Damaged, Unavailable };

// The result of one try. db is set only by a tryOpen that succeeded; reason continues a sentence
// that begins with the path.
struct Attempt {
    Problem problem = Problem::None;
    std::string reason;
    Database db;
};

// Sorts a SQLite result code into a Problem. The mask drops the extended part:
// SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY. With a null db only the general
// text for the code is available.
Attempt failure(sqlite3* db, int rc) {
    const std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return {Problem::Locked, "is locked by another program", nullptr};
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_ERROR:
            return {Problem::Damaged, "is damaged (" + message + ")", nullptr};
        // These count as Damaged too, so openSqliteJournal tries to move the file aside before it
        // falls back to memory.
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_AUTH:
            return {Problem::Damaged, "cannot be opened for writing (" + message + ")", nullptr};
        default:
            return {Problem::Unavailable, "cannot be used (" + message + ")", nullptr};
    }
}

// Opens or creates the file and checks it is a journal of this game (a blank
// file gets the layout).
// Looks at the file before SQLite does, as the preference store does: only a regular file,
// reached without a symbolic link, with nothing but regular files where SQLite keeps its
// journals, may be the journal; it and its journals are kept to their owner.
Attempt checkFile(const fs::path& path, FileId& opened) {
    std::string error;
    // The directories must exist before the file can be created in them. tryOpen opens without
    // SQLITE_OPEN_CREATE, so the file has to be there by then.
    if (!makeDirectories(path.parent_path(), error) || !createFileIfMissing(path, error)) {
        return {Problem::Unavailable, "cannot be created (" + error + ")", nullptr};
    }
    const PlainFile file = openPlainFile(path);
    if (!file.notRegular.empty()) {
        return {Problem::Unavailable, "is " + file.notRegular + ", not a regular file", nullptr};
    }
    if (file.error != 0) {
        return {Problem::Unavailable,
                "cannot be read (" + std::string(std::strerror(file.error)) + ")", nullptr};
    }
    // Device and inode identify the file examined here, whatever the path names later;
    // openSqliteJournal hands them to moveAside.
    opened = {file.info.st_dev, file.info.st_ino};
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const std::string side = path.string() + suffix;
        const PlainFile sideFile = openPlainFile(side);
        // A missing side file is normal, so ENOENT passes. Anything else that is not a readable
        // regular file stops the opening, since SQLite uses these names on its own.
        if (!sideFile.notRegular.empty() || (sideFile.error != 0 && sideFile.error != ENOENT)) {
            return {Problem::Unavailable, "cannot be used (" + side + ")", nullptr};
        }
        if (sideFile.error == 0) {
            keepToOwner(sideFile);
        }
    }
    keepToOwner(file);
    // Looks through the descriptor already open, so it reads the same file as the checks above.
    if (!looksLikeDatabase(file.fd)) {
        return {Problem::Damaged, "is damaged (file is not a database)", nullptr};
    }
    return {Problem::None, "", nullptr};
}

// Opens the file, checks it and brings it to the current layout. From BEGIN IMMEDIATE to COMMIT
// this is one transaction, so two programs starting together cannot both create the tables, and a
// return in between commits nothing.
Attempt tryOpen(const fs::path& path, FileId& opened) {
    if (Attempt checked = checkFile(path, opened); checked.problem != Problem::None) {
        return checked;
    }
    // SQLite gives names such as ":memory:" a special meaning; with "./" in front a relative path
    // is taken as a file name.
    const std::string name = path.is_relative() ? "./" + path.string() : path.string();
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // Taken over before rc is checked, because sqlite3_open_v2 usually hands back a connection
    // even when it fails, and that one needs closing too.
    Database db(raw);
    if (rc != SQLITE_OK) {
        return failure(db.get(), rc);
    }
    sqlite3_extended_result_codes(db.get(), 1);
    // Waits up to 2 seconds for another program's lock before giving up with SQLITE_BUSY. The
    // setting stays on the connection, so it also covers the store's later writes.
    sqlite3_busy_timeout(db.get(), 2000);
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
        return {Problem::Damaged, "cannot be opened for writing (read-only file)", nullptr};
    }
    // BEGIN comes last because SQLite does not change the journal mode or the sync level inside a
    // transaction. TRUNCATE keeps the "-journal" file and cuts it to zero length at commit.
    const char* setup[] = {"PRAGMA journal_mode = TRUNCATE", "PRAGMA synchronous = FULL",
                           "BEGIN IMMEDIATE"};
    for (const char* sql : setup) {
        if ((rc = sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr)) != SQLITE_OK) {
            return failure(db.get(), rc);
        }
    }
    std::optional<std::string> check;
    std::optional<int64_t> applicationId, layoutVersion, objects;
    if ((rc = queryOne(db.get(), "PRAGMA quick_check", nullptr, &check)) != SQLITE_OK ||
        (rc = queryOne(db.get(), "PRAGMA application_id", &applicationId, nullptr)) != SQLITE_OK ||
        (rc = queryOne(db.get(), "PRAGMA user_version", &layoutVersion, nullptr)) != SQLITE_OK ||
        (rc = queryOne(db.get(), "SELECT count(*) FROM sqlite_schema", &objects, nullptr)) !=
            SQLITE_OK) {
        return failure(db.get(), rc);
    }
    if (check != "ok") {
        return {Problem::Damaged, "is damaged (integrity check: " + check.value_or("") + ")",
                nullptr};
    }
    // Blank needs no schema objects and both numbers at 0; any other file must match as a journal.
    // An empty optional equals none of these values, so a missing answer never counts as blank or
    // ours.
    const bool blank = objects == 0 && applicationId == 0 && layoutVersion == 0;
    bool ours = applicationId == kApplicationId && layoutVersion == kLayoutVersion;
    if (applicationId == kApplicationId && layoutVersion == kLayoutVersionWithoutLayouts) {
        // Taken to this layout in the same transaction, or left as it was.
        ours = sqlite3_exec(db.get(), kAddLayouts, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Stops at the first table that differs and does not run for a blank file. It follows the
    // ALTER TABLE, so an older file is held to the same texts as a current one.
    for (size_t i = 0; ours && i < kSchema.size(); ++i) {
        static constexpr const char* kNames[] = {"games", "inputs", "facts"};
        std::optional<std::string> sql;
        const std::string query =
            std::string("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = '") +
            kNames[i] + "'";
        if ((rc = queryOne(db.get(), query.c_str(), nullptr, &sql)) != SQLITE_OK) {
            return failure(db.get(), rc);
        }
        ours = sql == kSchema[i];
    }
    if (!ours && !blank) {
        return {Problem::Damaged, "is damaged (not a journal of this game)", nullptr};
    }
    // Writing the version even when it is set proves the file and its journal can be written.
    std::vector<std::string> steps;
    // A blank file gets the tables and the application id, an existing journal only the version.
    // COMMIT is last, so a step that fails leaves no half-made layout.
    if (blank) {
        steps.assign(kSchema.begin(), kSchema.end());
        steps.push_back("PRAGMA application_id = " + std::to_string(kApplicationId));
    }
    steps.push_back("PRAGMA user_version = " + std::to_string(kLayoutVersion));
    steps.emplace_back("COMMIT");
    for (const auto& sql : steps) {
        if ((rc = sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
            return failure(db.get(), rc);
        }
    }
    return {Problem::None, "", std::move(db)};
}

}  // namespace

fs::path defaultJournalPath() {
    return defaultPreferencePath().parent_path() / "journal.sqlite3";
}

// Returns a store on each path, if need be one in memory, so callers need no null check. The file
// is tried at most twice: a fresh one that fails is not moved aside again.
std::unique_ptr<JournalStore> openSqliteJournal(const fs::path& path) {
    const std::string inMemory = "the journal lives in memory for this session";
    try {
        FileId opened;
        Attempt first = tryOpen(path, opened);
        if (first.problem == Problem::None) {
            return std::make_unique<SqliteJournalStore>(path.string(), std::move(first.db));
        }
        std::string line = "Journal: " + path.string() + " " + first.reason;
        if (first.problem != Problem::Damaged) {
            Log::error(line + "; " + inMemory);
            return std::make_unique<MemoryJournalStore>();
        }
        const MoveAside moved = moveAside(path, opened);
        if (!moved.movedTo) {
            Log::error(line + " and " + moved.error + "; " + inMemory +
                       " and the file is left as it is");
            return std::make_unique<MemoryJournalStore>();
        }
        line += "; kept it as " + moved.movedTo->string();
        // The file has its new name by now, but the move also reported a problem, so no second
        // open is tried.
        if (!moved.error.empty()) {
            Log::error(line + " but " + moved.error + "; " + inMemory);
            return std::make_unique<MemoryJournalStore>();
        }
        Attempt fresh = tryOpen(path, opened);
        if (fresh.problem == Problem::None) {
            Log::error(line + " and started a fresh journal");
            return std::make_unique<SqliteJournalStore>(path.string(), std::move(fresh.db));
        }
        Log::error(line + " but a fresh file " + fresh.reason + "; " + inMemory);
    } catch (const std::exception& e) {
        Log::error("Journal: could not open " + path.string() + " (" + e.what() + "); " + inMemory);
    }
    return std::make_unique<MemoryJournalStore>();
}

// Returns null and sets error when nothing is at the path, since openSqliteJournal would create a
// file there. A path that cannot be examined gives the same answer, because this overload of
// exists returns false instead of throwing. A damaged file is still moved aside and replaced.
std::unique_ptr<JournalStore> openExistingSqliteJournal(const fs::path& path, std::string& error) {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        error = "no journal at " + path.string();
        return nullptr;
    }
    return openSqliteJournal(path);
}

}  // namespace rb::journal
