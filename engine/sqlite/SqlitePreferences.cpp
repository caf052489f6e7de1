#include "engine/sqlite/SqlitePreferences.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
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
        if (w.sleep)
            w.sleep(step);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(step));
        w.waitedMs += step;
        return 1;
    }
};
using Wait = std::unique_ptr<LockWait>; // the connection's busy handler holds its address

struct Entry {
    std::int32_t value;
    bool saved;          // false after a failed write, so the next set or flush retries it
    bool present = true; // false: reserved for a first write in play, not in the file
};
using Values = std::map<std::string, Entry, std::less<>>;

class SqlitePreferences final : public PreferencesBackend {
public:
    SqlitePreferences(Wait wait, Db db, Stmt upsert, Values values, std::string path,
                      SqlitePreferencesOptions options)
        : wait_(std::move(wait)), db_(std::move(db)), upsert_(std::move(upsert)), values_(std::move(values)),
          path_(std::move(path)), options_(std::move(options)) {}

    bool has(std::string_view key) const override {
        auto it = values_.find(key);
        return it != values_.end() && it->second.present;
    }

    bool get(std::string_view key, std::int32_t& out) const override {
        auto it = values_.find(key);
        if (it == values_.end() || !it->second.present) return false;
        out = it->second.value;
        return true;
    }

    bool set(std::string_view key, std::int32_t value) override {
        auto it = values_.find(key);
        // Live controls rewrite the same value often; one already committed needs no disk write.
        // Not so for a one-shot writer: another process may have changed the row since it was read.
        if (!options_.writeEverySet && it != values_.end() && it->second.present &&
            it->second.value == value && it->second.saved)
            return true;
        const bool saved = write(key, value);
        const bool wasUnsaved = it != values_.end() && !it->second.saved;
        if (it != values_.end())
            it->second = {value, saved};
        else
            values_.emplace(std::string(key), Entry{value, saved});
        unsaved_ += int(!saved) - int(wasUnsaved);
        // The disk has room again: what failed before goes now, not at some later flush.
        if (saved && unsaved_ > 0) retryUnsaved();
        return saved;
    }

    bool retryUnsaved() override {
        if (unsaved_ == 0) return true;
        unsaved_ = 0;
        for (auto& [key, entry] : values_) {
            if (!entry.saved) entry.saved = write(key, entry.value);
            unsaved_ += entry.saved ? 0 : 1;
        }
        return unsaved_ == 0;
    }

    bool flush() override {
        const bool saved = retryUnsaved();
        // Values are durable already; this folds the log into the main file (and syncs it) while
        // the game is at a safe point rather than whenever the log happens to fill.
        sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        return saved;
    }

    bool hasUnsaved() const override { return unsaved_ > 0; }

    void reserveKey(std::string_view key) override {
        if (values_.find(key) == values_.end()) values_.emplace(std::string(key), Entry{0, true, false});
    }
    std::string lastError() const override { return lastError_; }

    std::vector<std::pair<std::string, std::int32_t>> all() const override {
        std::vector<std::pair<std::string, std::int32_t>> out;
        out.reserve(values_.size());
        for (auto& [key, entry] : values_)
            if (entry.present) out.emplace_back(key, entry.value);
        return out;
    }

private:
    bool write(std::string_view key, std::int32_t value) {
        sqlite3_stmt* s = upsert_.get();
        // An empty view may carry a null pointer, which SQLite would bind as NULL rather than "".
        sqlite3_bind_text(s, 1, key.data() ? key.data() : "", int(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(s, 2, value);
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (rc == SQLITE_DONE) {
            failing_ = false;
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
    Db db_;     // declared before the statement, so the statement is finalised first
    Stmt upsert_;
    Values values_;
    std::string path_;
    SqlitePreferencesOptions options_;
    std::string lastError_;
    int unsaved_ = 0;
    bool failing_ = false;
};

enum class Verdict { Ok, Damaged, Unusable };

struct Attempt {
    Verdict verdict = Verdict::Ok;
    std::string reason;
    Wait wait; // outlives the connection
    Db db;
    Stmt upsert;
    Values values;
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

// Damage reports and hand-edited keys may hold newlines; the log takes one line per event.
std::string oneLine(std::string text) {
    for (auto& ch : text)
        if (std::iscntrl(static_cast<unsigned char>(ch))) ch = ' ';
    return text;
}

Attempt fail(Attempt& a, Verdict verdict, std::string reason) {
    a.verdict = verdict;
    a.reason = oneLine(std::move(reason));
    if (a.db && verdict == Verdict::Damaged)
        // Closing would checkpoint a leftover log into the file we are about to keep as evidence.
        sqlite3_db_config(a.db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    a.upsert.reset();
    a.db.reset();
    return std::move(a);
}

Attempt failSqlite(Attempt& a, int rc) {
    std::string reason = a.db ? sqlite3_errmsg(a.db.get()) : sqlite3_errstr(rc);
    return fail(a, classify(rc), std::move(reason));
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

bool sameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Exactly (key TEXT PRIMARY KEY, value INTEGER): anything else would take our upsert the wrong way
// (an INTEGER key is the rowid and refuses text; a TEXT value would turn numbers into strings).
bool tableHasOurShape(sqlite3* db, int& rc) {
    int columns = 0;
    bool keyOk = false, valueOk = false;
    rc = query(db, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* s) {
        ++columns;
        std::string name = columnText(s, 1), type = columnText(s, 2);
        int pk = sqlite3_column_int(s, 5);
        if (name == "key") keyOk = sameWord(type, "TEXT") && pk == 1;
        if (name == "value") valueOk = sameWord(type, "INTEGER") && pk == 0;
    });
    return rc == SQLITE_OK && columns == 2 && keyOk && valueOk;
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

Attempt tryOpen(const std::string& path, const SqlitePreferencesOptions& options) {
    Attempt a;
    std::error_code ec;
    // SQLite opens the file itself: a device, a pipe or an absurdly large file is refused first.
    if (auto err = files::checkReadable(path, files::kMaxReadBytes, true); !err.empty())
        return fail(a, Verdict::Unusable, err.substr(path.size() + 2));
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
        fs::create_directories(parent, ec);
        if (ec) return fail(a, Verdict::Unusable, "cannot create " + parent.string() + ": " + ec.message());
    }

    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    a.db.reset(raw);
    if (rc != SQLITE_OK) return fail(a, Verdict::Unusable, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    sqlite3* db = a.db.get();
    sqlite3_extended_result_codes(db, 1);
    // SQLite quietly opens a file it may not write read-only; every set would then fail.
    if (sqlite3_db_readonly(db, "main") == 1) return fail(a, Verdict::Unusable, "the file is read-only");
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
    // Writable before the header was read, read-only after: the header names a write format
    // this build does not know, and every set would fail.
    if (sqlite3_db_readonly(db, "main") == 1)
        return fail(a, Verdict::Damaged, "its header allows reading only");

    int objects = 0;
    bool hasTable = false;
    rc = query(db, "SELECT type, name FROM sqlite_master", [&](sqlite3_stmt* s) {
        ++objects;
        if (columnText(s, 0) == "table" && columnText(s, 1) == "prefs") hasTable = true;
    });
    if (rc != SQLITE_OK) return failSqlite(a, rc);
    // An empty database is a store that was never written (or whose first run was cut short).
    bool fresh = objects == 0;
    if (!fresh && !hasTable) return fail(a, Verdict::Damaged, "it has no prefs table");
    if (!fresh && !tableHasOurShape(db, rc))
        return rc == SQLITE_OK ? fail(a, Verdict::Damaged, "the prefs table has the wrong columns")
                               : failSqlite(a, rc);

    if ((rc = query(db, "PRAGMA journal_mode = WAL")) != SQLITE_OK) return failSqlite(a, rc);
    if ((rc = query(db, kSynchronous)) != SQLITE_OK) return failSqlite(a, rc);
    if (fresh && (rc = query(db, kCreateTable)) != SQLITE_OK) return failSqlite(a, rc);

    if (!prepare(db, kUpsert, a.upsert, rc, SQLITE_PREPARE_PERSISTENT)) return failSqlite(a, rc);
    rc = query(db, kSelectAll, [&](sqlite3_stmt* s) {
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
        a.values.insert_or_assign(std::move(key), Entry{std::int32_t(v), true});
    });
    if (rc != SQLITE_OK) return failSqlite(a, rc);
    return a;
}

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

std::unique_ptr<PreferencesBackend> inMemory(SqlitePreferencesReport& report) {
    report.outcome = SqlitePreferencesReport::Outcome::InMemory;
    return makeMemoryPreferences();
}

} // namespace

std::unique_ptr<PreferencesBackend> openSqlitePreferences(const std::string& path,
                                                          SqlitePreferencesReport* reportOut,
                                                          SqlitePreferencesOptions options) {
    SqlitePreferencesReport local;
    SqlitePreferencesReport& report = reportOut ? *reportOut : local;
    report = {};

    Attempt a = tryOpen(path, options);
    if (a.verdict == Verdict::Damaged) {
        std::string error;
        if (!moveAside(path, report.movedTo, error)) {
            log::warning("preferences: " + path + " is damaged (" + a.reason +
                         ") and could not be moved aside (" + error +
                         "); keeping preferences in memory for this run");
            report.reason = "it is damaged (" + a.reason + ") and could not be moved aside (" + error + ")";
            return inMemory(report);
        }
        log::warning("preferences: " + path + " is damaged (" + a.reason + "); moved it to " +
                     report.movedTo + " and started empty");
        report.outcome = SqlitePreferencesReport::Outcome::Recovered;
        a = tryOpen(path, options);
    }
    if (a.verdict != Verdict::Ok) {
        log::warning("preferences: cannot use " + path + " (" + a.reason +
                     "); keeping preferences in memory for this run");
        report.reason = a.reason;
        return inMemory(report);
    }
    for (auto& line : a.skipped) log::warning(line);
    report.skippedValues = int(a.skipped.size());
    a.wait->budgetMs = options.writeWaitMs;
    return std::make_unique<SqlitePreferences>(std::move(a.wait), std::move(a.db), std::move(a.upsert),
                                               std::move(a.values), path, std::move(options));
}

std::string preferencesPathIn(const std::string& dataFolder) {
    return dataFolder.empty() ? std::string() : (fs::path(dataFolder) / "prefs.db").string();
}

} // namespace engine
