#include "engine/sqlite/SqlitePreferences.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, value INTEGER NOT NULL)";
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";
constexpr const char* kSelectAll = "SELECT key, value FROM prefs";
constexpr const char* kDataVersion = "PRAGMA data_version";

// WAL commits reach the OS with write() before step() returns, so a killed process loses nothing;
// only an OS crash could lose the last commits, and flush() (a checkpoint, which syncs) bounds that.
constexpr const char* kSynchronous = "PRAGMA synchronous = NORMAL";

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

void sleepMs(const std::function<void(int)>& sleep, int ms) {
    if (sleep)
        sleep(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Waits out another process's write lock, in short steps, for at most budgetMs a statement.
// SQLite's own busy timeout does the same, but cannot be told how to sleep.
struct LockWait {
    static constexpr int kStepMs = 5;
    int budgetMs = 0;
    std::function<void(int)> sleep;
    int waitedMs = 0; // by the statement under way

    static int onBusy(void* self, int tries) {
        auto& w = *static_cast<LockWait*>(self);
        if (tries == 0) w.waitedMs = 0;
        const int step = std::min(kStepMs, w.budgetMs - w.waitedMs);
        if (step <= 0) return 0;
        sleepMs(w.sleep, step);
        w.waitedMs += step;
        return 1;
    }
};
using Wait = std::unique_ptr<LockWait>; // the connection's busy handler holds its address

enum class Verdict { Ok, Damaged, Unusable };

// How a file is opened: for writing (made when missing), for reading, or as a snapshot of the
// main file alone, which needs neither a lock nor the log's index (a full disk or a read-only
// folder can refuse to make those).
enum class Mode { Write, Read, Snapshot };

// One open connection and what it read.
struct Attempt {
    Verdict verdict = Verdict::Ok;
    std::string reason;    // why not Ok; or, when Ok but not writable, why not
    bool writable = false; // the upsert can go through this connection
    Wait wait;             // outlives the connection
    Db db;
    Stmt upsert, version;
    std::vector<std::pair<std::string, std::int32_t>> rows;
    std::vector<std::string> skipped; // one log line each, said only once the file is known good
};

// Only trouble with the surroundings (locks, permissions, the disk) spares the file; any other
// refusal, such as "unsupported file format" from a damaged header, is the file's own fault.
// Calling that unusable would keep the game in memory on every run while the bad file stayed put.
// "Out of memory" counts as damage too: a store this small cannot run short, but a damaged
// schema record can ask for an absurd allocation.
Verdict classify(int rc) {
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_INTERRUPT:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_NOLFS:
    case SQLITE_AUTH:
    case SQLITE_PERM:
        return Verdict::Unusable;
    default:
        return Verdict::Damaged;
    }
}

bool isBusy(int rc) {
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// Damage reports and hand-edited keys may hold newlines; the log takes one line per event.
std::string oneLine(std::string text) {
    for (auto& ch : text)
        if (std::iscntrl(static_cast<unsigned char>(ch))) ch = ' ';
    return text;
}

struct Failed {
    Attempt attempt;
    int rc = 0; // the SQLite code behind it, 0 when none
};

Failed fail(Attempt& a, Verdict verdict, std::string reason, int rc = 0) {
    a.verdict = verdict;
    a.reason = oneLine(std::move(reason));
    if (a.db && verdict == Verdict::Damaged)
        // Closing would checkpoint a leftover log into the file we are about to keep as evidence.
        sqlite3_db_config(a.db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    a.upsert.reset();
    a.version.reset();
    a.db.reset();
    return {std::move(a), rc};
}

Failed failSqlite(Attempt& a, int rc) {
    std::string reason = a.db ? sqlite3_errmsg(a.db.get()) : sqlite3_errstr(rc);
    return fail(a, classify(rc), std::move(reason), rc);
}

bool prepare(sqlite3* db, const char* sql, Stmt& out, int& rc, unsigned flags = 0) {
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v3(db, sql, -1, flags, &s, nullptr);
    out.reset(s);
    return rc == SQLITE_OK;
}

std::string columnText(sqlite3_stmt* s, int col) {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return p ? std::string(p, std::size_t(sqlite3_column_bytes(s, col))) : std::string();
}

// Runs a pragma or statement, handing each row to onRow; returns the SQLite result code.
int query(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& onRow = {}) {
    Stmt s;
    int rc = 0;
    if (!prepare(db, sql, s, rc)) return rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
        if (onRow) onRow(s.get());
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Steps a prepared single-row statement and gives its first column; false on any error.
bool stepInt(sqlite3_stmt* s, sqlite3_int64& out) {
    const bool row = sqlite3_step(s) == SQLITE_ROW;
    if (row) out = sqlite3_column_int64(s, 0);
    sqlite3_reset(s);
    return row;
}

bool sameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// What the prefs table's columns allow. A later version may add columns of its own; those are
// kept and ignored. Only (key TEXT PRIMARY KEY, value INTEGER) takes our upsert the right way:
// an INTEGER key is the rowid and refuses text; a TEXT value would turn numbers into strings.
struct Shape {
    bool readable = false; // it has both columns
    bool writable = false; // and they are ours
};

int tableShape(sqlite3* db, Shape& shape) {
    bool hasKey = false, hasValue = false, keyOk = false, valueOk = false;
    int rc = query(db, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* s) {
        std::string name = columnText(s, 1), type = columnText(s, 2);
        const int pk = sqlite3_column_int(s, 5);
        if (name == "key") hasKey = true, keyOk = sameWord(type, "TEXT") && pk == 1;
        if (name == "value") hasValue = true, valueOk = sameWord(type, "INTEGER") && pk == 0;
    });
    shape = {hasKey && hasValue, hasKey && hasValue && keyOk && valueOk};
    return rc;
}

std::string describeValue(sqlite3_stmt* s, int col) {
    switch (sqlite3_column_type(s, col)) {
    case SQLITE_NULL:
        return "NULL";
    case SQLITE_BLOB:
        return "a blob";
    case SQLITE_TEXT:
        return "'" + columnText(s, col) + "'";
    default:
        return columnText(s, col);
    }
}

// A file path as an SQLite URI, for the snapshot's "immutable" parameter.
std::string uriOf(const std::string& path) {
    std::string uri = "file:";
    for (unsigned char ch : fs::absolute(path).string()) {
        if (ch == '%' || ch == '?' || ch == '#' || ch < 0x21 || ch > 0x7e) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", ch);
            uri += hex;
        } else {
            uri += char(ch);
        }
    }
    return uri + "?immutable=1";
}

// Reads every row; a value that is not a 32-bit integer is skipped with a line for the log.
int readRows(sqlite3* db, const std::string& path, Attempt& a) {
    a.rows.clear();
    a.skipped.clear();
    return query(db, kSelectAll, [&](sqlite3_stmt* s) {
        if (sqlite3_column_type(s, 0) == SQLITE_NULL) {
            a.skipped.push_back("preferences: ignoring a row with no key in " + path);
            return;
        }
        std::string key = columnText(s, 0);
        // The type first: reading the value as a number would convert it and hide what it was.
        bool integer = sqlite3_column_type(s, 1) == SQLITE_INTEGER;
        sqlite3_int64 v = integer ? sqlite3_column_int64(s, 1) : 0;
        if (!integer || v < std::numeric_limits<std::int32_t>::min() ||
            v > std::numeric_limits<std::int32_t>::max()) {
            a.skipped.push_back(oneLine("preferences: ignoring '" + key + "' in " + path + ": " +
                                        describeValue(s, 1) + " is not a 32-bit integer"));
            return;
        }
        a.rows.emplace_back(std::move(key), std::int32_t(v));
    });
}

Failed tryOpen(const std::string& path, const SqlitePreferencesOptions& options, Mode mode) {
    Attempt a;
    std::error_code ec;
    const bool writing = mode == Mode::Write;
    // SQLite opens the file itself: a device, a pipe or an absurdly large file is refused first.
    if (auto err = files::checkReadable(path, files::kMaxReadBytes, true); !err.empty())
        return fail(a, Verdict::Unusable, err.substr(path.size() + 2));
    fs::path parent = fs::path(path).parent_path();
    if (writing && !parent.empty() && !fs::is_directory(parent, ec)) {
        fs::create_directories(parent, ec);
        if (ec) return fail(a, Verdict::Unusable, "cannot create " + parent.string() + ": " + ec.message());
    }

    sqlite3* raw = nullptr;
    const int flags = writing ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                              : SQLITE_OPEN_READONLY | (mode == Mode::Snapshot ? SQLITE_OPEN_URI : 0);
    int rc =
        sqlite3_open_v2(mode == Mode::Snapshot ? uriOf(path).c_str() : path.c_str(), &raw, flags, nullptr);
    a.db.reset(raw);
    if (rc != SQLITE_OK)
        return fail(a, Verdict::Unusable, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc), rc);
    sqlite3* db = a.db.get();
    sqlite3_extended_result_codes(db, 1);
    // SQLite quietly opens a file it may not write read-only; the caller reads it instead.
    if (writing && sqlite3_db_readonly(db, "main") == 1)
        return fail(a, Verdict::Unusable, "the file is read-only", SQLITE_READONLY);
    a.wait = std::make_unique<LockWait>(LockWait{options.openWaitMs, options.sleep});
    sqlite3_busy_handler(db, &LockWait::onBusy, a.wait.get());

    // The first read is where a file of garbage shows itself (open succeeds on anything). The full
    // check, not the quick one: only it sees an index out of step with its table, which would make
    // the upsert miss a key's row and write a second one. The store is small, so it costs little.
    std::string check;
    rc = query(db, "PRAGMA integrity_check(4)",
               [&](sqlite3_stmt* s) { check += (check.empty() ? "" : "; ") + columnText(s, 0); });
    if (rc != SQLITE_OK) return failSqlite(a, rc);
    if (check != "ok") return fail(a, Verdict::Damaged, "integrity check: " + oneLine(check));
    a.writable = writing;
    // Writable before the header was read, read-only after: the header names a write format this
    // build does not know. A later version's store, then: it is read, and left as it is.
    if (writing && sqlite3_db_readonly(db, "main") == 1) {
        a.writable = false;
        a.reason = "its header allows reading only";
    }

    bool hasTable = false;
    rc = query(db, "SELECT type, name FROM sqlite_master", [&](sqlite3_stmt* s) {
        if (columnText(s, 0) == "table" && columnText(s, 1) == "prefs") hasTable = true;
    });
    if (rc != SQLITE_OK) return failSqlite(a, rc);

    Shape shape{true, true};
    if (hasTable && (rc = tableShape(db, shape)) != SQLITE_OK) return failSqlite(a, rc);
    if (a.writable && !shape.writable) {
        a.writable = false;
        a.reason = "its prefs table has columns this version cannot write";
    }
    if (a.writable) {
        if ((rc = query(db, "PRAGMA journal_mode = WAL")) != SQLITE_OK) return failSqlite(a, rc);
        if ((rc = query(db, kSynchronous)) != SQLITE_OK) return failSqlite(a, rc);
        // An empty database is a store that was never written (or whose first run was cut
        // short); one with other tables but none of ours gets ours beside them.
        if (!hasTable && (rc = query(db, kCreateTable)) != SQLITE_OK) return failSqlite(a, rc);
        if (!prepare(db, kUpsert, a.upsert, rc, SQLITE_PREPARE_PERSISTENT)) {
            if (isBusy(rc)) return failSqlite(a, rc);
            // A unique key this version does not know how to name: read, never written.
            a.writable = false;
            a.reason = "its prefs table has columns this version cannot write";
        }
    }
    if (!prepare(db, kDataVersion, a.version, rc, SQLITE_PREPARE_PERSISTENT)) return failSqlite(a, rc);
    if ((hasTable || a.writable) && shape.readable && (rc = readRows(db, path, a)) != SQLITE_OK)
        return failSqlite(a, rc);
    return {std::move(a), 0};
}

// Opens for writing; a lock held by another writer (two first runs making the same file at once)
// is waited out, attempt after attempt, for the whole allowance, as a write would wait.
Failed openForWriting(const std::string& path, const SqlitePreferencesOptions& options) {
    int waited = 0;
    for (;;) {
        Failed f = tryOpen(path, options, Mode::Write);
        if (!isBusy(f.rc) || waited >= options.openWaitMs) return f;
        const int step = std::min(LockWait::kStepMs, options.openWaitMs - waited);
        sleepMs(options.sleep, step);
        waited += step;
    }
}

// Opens for reading only: a read-only file or mount, or a full disk that cannot take the log's
// index, still gives the player's progress. Never Damaged-and-moved: the caller only reads.
Failed openForReading(const std::string& path, const SqlitePreferencesOptions& options) {
    Failed f = tryOpen(path, options, Mode::Read);
    if (f.attempt.verdict != Verdict::Unusable || !fs::exists(path)) return f;
    Failed snapshot = tryOpen(path, options, Mode::Snapshot);
    return snapshot.attempt.verdict == Verdict::Ok ? std::move(snapshot) : std::move(f);
}

class SqlitePreferences final : public PreferencesBackend {
public:
    SqlitePreferences(Attempt a, bool readable, std::string path, SqlitePreferencesOptions options)
        : path_(std::move(path)), options_(std::move(options)), readable_(readable) {
        for (auto& [key, value] : a.rows) values_.slot(key) = {value, true, true};
        const std::string why = a.reason;
        adopt(std::move(a));
        if (!readable_ || !writable_) lastError_ = blocked(why);
    }

    bool has(std::string_view key) const override { return values_.has(key); }
    bool get(std::string_view key, std::int32_t& out) const override { return values_.get(key, out); }

    bool set(std::string_view key, std::int32_t value) override {
        PreferenceValues::Entry& e = values_.slot(key);
        // Live controls rewrite the same value often; one already committed needs no disk write.
        // Not so for a one-shot writer: another process may have changed the row since it was read.
        if (!options_.writeEverySet && e.present && e.value == value && e.saved) return true;
        // Another process's writes first, so this one lands on them rather than under them.
        refresh();
        const bool wasUnsaved = !e.saved;
        const bool saved = write(key, value);
        e = {value, true, saved};
        unsaved_ += int(!saved) - int(wasUnsaved);
        // The disk has room again: what failed before goes now, not at some later flush.
        if (saved && unsaved_ > 0) retryUnsaved();
        return saved;
    }

    bool retryUnsaved() override {
        if (!writable_) reopen();
        if (unsaved_ == 0 || !writable_) return unsaved_ == 0;
        unsaved_ = 0;
        values_.forEach([&](const std::string& key, PreferenceValues::Entry& e) {
            if (!e.saved) e.saved = write(key, e.value);
            unsaved_ += e.saved ? 0 : 1;
        });
        return unsaved_ == 0;
    }

    bool flush() override {
        const bool saved = retryUnsaved();
        // Values are durable already; this folds the log into the main file (and syncs it) while
        // the game is at a safe point rather than whenever the log happens to fill.
        if (writable_)
            sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        return saved;
    }

    bool hasUnsaved() const override { return unsaved_ > 0; }
    bool readable() const override { return readable_; }
    bool writable() const override { return writable_; }
    void setWriteWait(int ms) override {
        options_.writeWaitMs = ms;
        if (wait_) wait_->budgetMs = ms;
    }

    void refresh() override {
        sqlite3_int64 version = 0;
        if (!version_ || !stepInt(version_.get(), version) || version == dataVersion_) return;
        dataVersion_ = version;
        Attempt rows;
        if (readRows(db_.get(), path_, rows) == SQLITE_OK) merge(rows.rows, false);
    }

    void reserveKey(std::string_view key) override { values_.reserve(key); }
    std::string lastError() const override { return lastError_; }
    std::vector<std::pair<std::string, std::int32_t>> all() const override { return values_.all(); }

private:
    // Takes the file's values in. This run's unsaved writes win over them, unless this run never
    // read the file: then they were made on defaults, not on the player's progress, and only keys
    // the file does not hold keep them.
    void merge(const std::vector<std::pair<std::string, std::int32_t>>& rows, bool overUnread) {
        for (const auto& [key, value] : rows) {
            PreferenceValues::Entry& e = values_.slot(key);
            if (!e.saved && !overUnread) continue;
            if (!e.saved) --unsaved_;
            e = {value, true, true};
        }
    }

    void adopt(Attempt a) {
        upsert_.reset();
        version_.reset();
        db_.reset();
        wait_ = std::move(a.wait);
        db_ = std::move(a.db);
        upsert_ = std::move(a.upsert);
        version_ = std::move(a.version);
        writable_ = a.writable;
        if (wait_) wait_->budgetMs = options_.writeWaitMs;
        dataVersion_ = 0;
        if (version_) stepInt(version_.get(), dataVersion_);
    }

    // Tries the file again, for writing: the disk may have room now, the mount be writable. Waits
    // for nothing, so a frame never stalls on it.
    void reopen() {
        SqlitePreferencesOptions quick = options_;
        quick.openWaitMs = 0;
        Failed f = openForWriting(path_, quick);
        if (f.attempt.verdict != Verdict::Ok || (!f.attempt.writable && readable_)) {
            if (f.attempt.verdict != Verdict::Ok) lastError_ = blocked(f.attempt.reason);
            if (readable_) return;
            f = openForReading(path_, quick);
            if (f.attempt.verdict != Verdict::Ok) return;
        }
        merge(f.attempt.rows, !readable_);
        if (!readable_ && !options_.quiet) log::info("preferences: " + path_ + " can be read again");
        readable_ = true;
        if (f.attempt.writable && !options_.quiet)
            log::info("preferences: " + path_ + " can be written again");
        adopt(std::move(f.attempt));
    }

    // Why no write can go through now, as the exit's line gives it.
    std::string blocked(const std::string& why) const {
        return (readable_ ? "the store cannot be written (" : "the store could not be read (") + why + ")";
    }

    bool write(std::string_view key, std::int32_t value) {
        if (!writable_) return false;
        sqlite3_stmt* s = upsert_.get();
        // An empty view may carry a null pointer, which SQLite would bind as NULL rather than "".
        sqlite3_bind_text(s, 1, key.data() ? key.data() : "", int(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(s, 2, value);
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (rc == SQLITE_DONE) {
            failing_ = false; // our own commit leaves data_version as it was
            return true;
        }
        lastError_ = sqlite3_errmsg(db_.get());
        // Once per run of failures: a full disk would otherwise log on every button press.
        if (!failing_ && !options_.quiet)
            log::error("preferences: could not save '" + std::string(key) + "' to " + path_ + ": " +
                       lastError_);
        failing_ = true;
        return false;
    }

    Wait wait_; // outlives the connection
    Db db_;     // declared before the statements, so they are finalised first
    Stmt upsert_, version_;
    PreferenceValues values_;
    std::string path_;
    SqlitePreferencesOptions options_;
    std::string lastError_;
    sqlite3_int64 dataVersion_ = 0;
    int unsaved_ = 0;
    bool readable_ = true, writable_ = false, failing_ = false;
};

// Moves a damaged store to the first free <path>.corrupt-<n>; an earlier one is never replaced.
bool moveAside(const std::string& path, std::string& movedTo, std::string& error) {
    for (int n = 1; n < 10000; ++n) {
        std::string target = path + ".corrupt-" + std::to_string(n);
        std::error_code ec;
        // A hard link claims the name atomically; storage without links falls back to a checked rename.
        fs::create_hard_link(path, target, ec);
        if (!ec) {
            fs::remove(path, ec);
        } else if (ec == std::errc::file_exists) {
            continue;
        } else {
            if (fs::exists(fs::symlink_status(target, ec))) continue;
            fs::rename(path, target, ec);
        }
        if (ec) {
            error = ec.message();
            return false;
        }
        // The log and index of the damaged file would otherwise be replayed into the fresh one.
        for (const char* suffix : {"-wal", "-shm", "-journal"}) fs::remove(path + suffix, ec);
        movedTo = target;
        return true;
    }
    error = "too many earlier damaged files";
    return false;
}

} // namespace

std::unique_ptr<PreferencesBackend> openSqlitePreferences(const std::string& path,
                                                          SqlitePreferencesReport* reportOut,
                                                          SqlitePreferencesOptions options) {
    using Outcome = SqlitePreferencesReport::Outcome;
    SqlitePreferencesReport local;
    SqlitePreferencesReport& report = reportOut ? *reportOut : local;
    report = {};

    Failed f = options.readOnly ? openForReading(path, options) : openForWriting(path, options);
    if (f.attempt.verdict == Verdict::Damaged && !options.readOnly) {
        std::string error;
        if (moveAside(path, report.movedTo, error)) {
            log::warning("preferences: " + path + " is damaged (" + f.attempt.reason + "); moved it to " +
                         report.movedTo + " and started empty");
            report.outcome = Outcome::Recovered;
            f = openForWriting(path, options);
        } else {
            f.attempt.reason =
                "it is damaged (" + f.attempt.reason + ") and could not be moved aside (" + error + ")";
            f.attempt.verdict = Verdict::Unusable;
        }
    } else if (f.attempt.verdict == Verdict::Damaged) {
        f.attempt.reason = "it is damaged (" + f.attempt.reason + ")";
    }
    if (f.attempt.verdict == Verdict::Unusable && !options.readOnly && report.outcome != Outcome::Recovered) {
        // Not writable now: the player's progress is read all the same, and saved once it can be.
        Failed r = openForReading(path, options);
        if (r.attempt.verdict == Verdict::Ok) {
            r.attempt.reason = f.attempt.reason;
            f = std::move(r);
        }
    }

    const bool readable = f.attempt.verdict == Verdict::Ok;
    if (!readable) {
        report.outcome = Outcome::Unread;
        report.reason = f.attempt.reason;
        if (!options.quiet)
            log::warning("preferences: cannot read " + path + " (" + f.attempt.reason +
                         "); nothing is saved until it can be read");
        f.attempt = Attempt{};
        f.attempt.reason = report.reason;
    } else {
        if (!f.attempt.writable && !options.readOnly) {
            report.outcome = Outcome::ReadOnly;
            report.reason = f.attempt.reason;
            if (!options.quiet)
                log::warning("preferences: cannot write " + path + " (" + f.attempt.reason +
                             "); progress is read, and saved once it can be written");
        }
        for (auto& line : f.attempt.skipped) log::warning(line);
        report.skippedValues = int(f.attempt.skipped.size());
    }
    return std::make_unique<SqlitePreferences>(std::move(f.attempt), readable, path, std::move(options));
}

std::string preferencesPathIn(const std::string& dataFolder) {
    return dataFolder.empty() ? std::string() : (fs::path(dataFolder) / "prefs.db").string();
}

} // namespace engine
