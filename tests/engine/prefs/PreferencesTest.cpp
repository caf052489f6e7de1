#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/PrefsCommand.h"
#include "common/PrefKeys.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "engine/sqlite/SqlitePreferences.h"
#include "tests/support/Scratch.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
using Outcome = SqlitePreferencesReport::Outcome;

using TempDir = testproc::ScratchDir;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs SQL on a file the way a hand edit (or another program) would, outside the store.
void rawSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* msg = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(db);
}

class PreferencesTest : public ::testing::Test {
protected:
    void TearDown() override { store.close(); }

    TempDir dir;
    Preferences store; // as an engine holds it
};

TEST_F(PreferencesTest, AStoreStartsInMemoryWithDefaultsOnAbsentKeys) {
    store.close();
    EXPECT_EQ(store.getInt("cash"), 0);
    EXPECT_EQ(store.getInt("cash", 7), 7);
    EXPECT_FALSE(store.hasKey("cash"));

    store.setInt("cash", 5);
    store.setInt("cash", 9);
    EXPECT_TRUE(store.hasKey("cash"));
    EXPECT_EQ(store.getInt("cash", 7), 9); // a stored value wins over the default
    EXPECT_FALSE(store.hasKey("Cash"));

    // The game's two readers of the mission key disagree on its default but share its value.
    namespace keys = game::prefs;
    EXPECT_EQ(store.read(keys::kUnlockedMissionsForButtons), 1);
    EXPECT_EQ(store.read(keys::kUnlockedMissionsForLoadGate), 0);
    EXPECT_EQ(store.read(keys::kGunNumber), 1);
    store.write(keys::kUnlockedMissionsForButtons, 3);
    EXPECT_EQ(store.read(keys::kUnlockedMissionsForLoadGate), 3);
    EXPECT_EQ(store.getInt("Unlockedmissions"), 3);

    store.close();
    EXPECT_FALSE(store.hasKey("cash")); // close leaves a fresh memory store behind
}

TEST_F(PreferencesTest, ValuesSurviveCloseAndReopen) {
    // The parent folders do not exist yet.
    const std::string path = dir / "a/b/prefs.db";
    const std::map<std::string, std::int32_t> values = {
        {"cash", 250},
        {"min", kMin},
        {"max", kMax},
        {"minus one", -1},
        {"Unlockedmissions", 3},
        {"unlockedmissions", 1},
        {"UNLOCKEDMISSIONS", -4},
        {"", 42},
    };

    SqlitePreferencesReport report;
    store.setBackend(openSqlitePreferences(path, &report));
    EXPECT_EQ(report.outcome, Outcome::Opened);
    store.setInt("cash", 10); // replaced below
    for (auto& [key, v] : values) store.setInt(key, v);
    store.setInt(std::string_view{}, 42); // a null-data view is the empty key, not NULL

    // Committed before set returns: a second connection sees it while the first is still open.
    store.setInt("cash", 251);
    EXPECT_EQ(openSqlitePreferences(path)->all(), store.backend().all());
    store.setInt("cash", 250);
    store.close();

    LogCapture log;
    store.setBackend(openSqlitePreferences(path, &report));
    EXPECT_EQ(report.outcome, Outcome::Opened);
    EXPECT_TRUE(log.lines().empty());
    for (auto& [key, v] : values) EXPECT_EQ(store.getInt(key, 12345), v) << "key '" << key << "'";
    EXPECT_FALSE(store.hasKey("Cash"));
    auto all = store.backend().all();
    EXPECT_EQ(all, (std::vector<std::pair<std::string, std::int32_t>>(values.begin(), values.end())));

    store.flush(); // a checkpoint changes nothing that can be read
    EXPECT_EQ(store.backend().all(), all);
}

TEST_F(PreferencesTest, HandEditedValuesThatAreNotInt32AreSkippedWithALogLine) {
    const std::string path = dir / "prefs.db";
    openSqlitePreferences(path)->set("good", 5);
    rawSql(path, "INSERT INTO prefs VALUES ('text', 'abc'), ('real', 1.5), ('big', 2147483648),"
                 " ('small', -2147483649), ('blob', x'00'), ('edge', 2147483647), ('digits', '12')");

    LogCapture log;
    SqlitePreferencesReport report;
    auto store = openSqlitePreferences(path, &report);
    EXPECT_EQ(report.outcome, Outcome::Opened);
    EXPECT_EQ(report.skippedValues, 5);
    ASSERT_EQ(log.lines().size(), 5u);
    for (const char* bad : {"'text'", "'real'", "'big'", "'small'", "'blob'"}) {
        EXPECT_TRUE(log.contains(bad)) << bad;
        EXPECT_FALSE(store->has(std::string_view(bad).substr(1, std::string_view(bad).size() - 2)));
    }
    std::int32_t v = 0;
    EXPECT_TRUE(store->get("good", v) && v == 5);
    EXPECT_TRUE(store->get("edge", v) && v == kMax);
    EXPECT_TRUE(store->get("digits", v) && v == 12); // the column's integer affinity made it a number

    // Setting a skipped key repairs its row.
    store->set("big", 7);
    store.reset();
    store = openSqlitePreferences(path, &report);
    EXPECT_EQ(report.skippedValues, 4);
    EXPECT_TRUE(store->get("big", v) && v == 7);
}

TEST_F(PreferencesTest, FilesThatAreAFreshStoreOpenQuietly) {
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"empty file", [](const std::string& p) { writeFile(p, ""); }},
        // What a first run killed between creating the database and its table leaves behind.
        {"database with no tables", [](const std::string& p) { rawSql(p, "PRAGMA user_version = 1"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        const std::string path = d / "prefs.db";
        c.make(path);
        LogCapture log;
        SqlitePreferencesReport report;
        openSqlitePreferences(path, &report)->set("cash", 3);
        EXPECT_EQ(report.outcome, Outcome::Opened);
        std::int32_t v = 0;
        EXPECT_TRUE(openSqlitePreferences(path)->get("cash", v) && v == 3);
        EXPECT_TRUE(log.lines().empty());
        EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
    }
}

// A valid store with enough rows to span several pages, as raw bytes.
std::string bigStoreBytes(const std::string& scratch) {
    {
        auto store = openSqlitePreferences(scratch);
        for (int i = 0; i < 400; ++i) store->set("key number " + std::to_string(i), i);
    }
    return readFile(scratch);
}

TEST_F(PreferencesTest, DamagedFilesAreMovedAsideAndAFreshStoreStarts) {
    std::mt19937 rng(7);
    std::string garbage(8192, '\0');
    for (auto& ch : garbage) ch = char(rng());

    const std::string big = bigStoreBytes(dir / "big.db");
    ASSERT_GT(big.size(), 8192u);
    const std::size_t pageSize = (std::uint8_t(big[16]) << 8) | std::uint8_t(big[17]);
    std::string damagedPage = big;
    for (std::size_t i = 0; i < 32; ++i) damagedPage[2 * pageSize + i] = char(0xA5);

    // SQLite refuses this header as "unsupported file format", not as damage.
    std::string unknownFormat = big;
    for (std::size_t i = 44; i < 48; ++i) unknownFormat[i] = char(0x93);
    // Rows in the table that its key index does not list: the quick check passes this file.
    std::string staleIndex;
    {
        const std::string schema = "PRAGMA page_size = 512;"
                                   " CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER NOT NULL);";
        rawSql(dir / "no-rows.db", schema);
        rawSql(dir / "rows.db", schema + " INSERT INTO prefs VALUES ('cash', 5), ('gp2', 1)");
        staleIndex = readFile(dir / "rows.db");
        ASSERT_EQ(staleIndex.size(), 3 * 512u); // the schema, the table and the index
        staleIndex.replace(2 * 512, 512, readFile(dir / "no-rows.db").substr(2 * 512, 512));
    }

    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"random garbage", garbage},
        {"truncated store", big.substr(0, big.size() / 2 + 100)},
        {"file of zeros", std::string(4096, '\0')},
        {"text file", "cash=100\ngunnumber=2\n"},
        {"damaged page", damagedPage},
        {"header with an unknown schema format", unknownFormat},
        {"key index out of step with its table", staleIndex},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        const std::string path = d / "prefs.db";
        // The second damaged file must not replace the first one moved aside.
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE("run " + std::to_string(run));
            writeFile(path, c.bytes);
            const std::string expectedMove = path + ".corrupt-" + std::to_string(run);

            LogCapture log;
            SqlitePreferencesReport report;
            store.setBackend(openSqlitePreferences(path, &report));
            EXPECT_EQ(report.outcome, Outcome::Recovered);
            EXPECT_EQ(report.movedTo, expectedMove);
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_TRUE(log.contains(path + " ") && log.contains(expectedMove)) << log.lines()[0];
            EXPECT_EQ(log.lines()[0].find('\n'), std::string::npos) << log.lines()[0];
            for (int n = 1; n <= run; ++n)
                EXPECT_EQ(readFile(path + ".corrupt-" + std::to_string(n)), c.bytes) << "corrupt-" << n;

            EXPECT_TRUE(store.backend().all().empty());
            EXPECT_EQ(store.read(game::prefs::kGunNumber), 1);
            store.setInt("cash", 100 * run);
            store.close();

            log.clear();
            store.setBackend(openSqlitePreferences(path, &report));
            EXPECT_EQ(report.outcome, Outcome::Opened);
            EXPECT_TRUE(log.lines().empty());
            EXPECT_EQ(store.getInt("cash"), 100 * run);
            store.close();
        }
        EXPECT_FALSE(fs::exists(path + ".corrupt-3"));
    }
}

// A store SQLite can read is the player's progress, whatever else it holds: kept where it is,
// read, and written where this version can write it.
TEST_F(PreferencesTest, AStoreSQLiteCanReadIsNeverMovedAside) {
    const std::string big = bigStoreBytes(dir / "big.db");
    std::string laterWriteFormat = big; // a write format newer than this SQLite knows: read only
    laterWriteFormat[18] = char(0x12);
    const std::string ours = "CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                             " INSERT INTO prefs VALUES ('cash', 2000);";
    struct Case {
        const char* name;
        std::string sql, bytes; // one or the other makes the file
        Outcome outcome;
        std::int32_t cash; // as read at open
    };
    const Case cases[] = {
        {"a later version's extra column", ours + " ALTER TABLE prefs ADD COLUMN updated INTEGER DEFAULT 0",
         "", Outcome::Opened, 2000},
        {"a later version's extra table", ours + " CREATE TABLE stars (mission INTEGER, n INTEGER)", "",
         Outcome::Opened, 2000},
        {"another program's table and none of ours",
         "CREATE TABLE settings (name TEXT, v INTEGER); INSERT INTO settings VALUES ('cash', 1)", "",
         Outcome::Opened, 0},
        {"a prefs table with columns this version cannot write",
         "CREATE TABLE prefs (key INTEGER PRIMARY KEY, value TEXT); INSERT INTO prefs VALUES (1, 'x')", "",
         Outcome::ReadOnly, 0},
        {"a prefs table whose key is not unique",
         "CREATE TABLE prefs (key TEXT, value INTEGER); INSERT INTO prefs VALUES ('cash', 2000)", "",
         Outcome::ReadOnly, 2000},
        {"a header with a later write format", "", laterWriteFormat, Outcome::ReadOnly, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        const std::string path = d / "prefs.db";
        if (c.sql.empty())
            writeFile(path, c.bytes);
        else
            rawSql(path, c.sql);
        const std::string before = readFile(path);

        LogCapture log;
        SqlitePreferencesReport report;
        auto store = openSqlitePreferences(path, &report);
        EXPECT_EQ(report.outcome, c.outcome) << report.reason;
        EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
        std::int32_t cash = 0;
        store->get("cash", cash);
        EXPECT_EQ(cash, c.cash);
        EXPECT_TRUE(store->readable());
        EXPECT_EQ(log.contains("cannot write " + path), c.outcome != Outcome::Opened);

        const bool saved = store->set("cash", 2100);
        EXPECT_EQ(saved, c.outcome == Outcome::Opened);
        EXPECT_TRUE(store->get("cash", cash) && cash == 2100) << "this run reads what it wrote";
        store.reset();
        if (c.outcome == Outcome::Opened) {
            EXPECT_TRUE(openSqlitePreferences(path)->get("cash", cash) && cash == 2100);
            // What this version does not know is still there.
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
            int tables = 0;
            sqlite3_exec(
                db, "SELECT name FROM sqlite_master WHERE type = 'table'",
                [](void* n, int, char**, char**) { return ++*static_cast<int*>(n), 0; }, &tables, nullptr);
            EXPECT_EQ(tables,
                      c.sql.find("settings") != std::string::npos || c.sql.find("stars") != std::string::npos
                          ? 2
                          : 1);
            EXPECT_EQ(sqlite3_exec(db, "SELECT updated FROM prefs", nullptr, nullptr, nullptr) == SQLITE_OK,
                      c.sql.find("updated") != std::string::npos);
            sqlite3_close(db);
        } else {
            EXPECT_EQ(readFile(path), before) << "a store this version cannot write is left as it is";
        }
    }
}

// A store that cannot be read now is never written over: this run's writes stay in memory, and
// the store is tried again. Once it can be read its values win over writes made on defaults,
// and the writes to keys it does not hold are saved.
TEST_F(PreferencesTest, AStoreThatCannotBeReadIsLeftAloneUntilItCanBe) {
    writeFile(dir / "plain-file", "x");
    fs::create_directory(dir / "a-directory");
    for (const std::string& path : {dir / "a-directory", dir / "plain-file/prefs.db"}) {
        SCOPED_TRACE(path);
        LogCapture log;
        SqlitePreferencesReport report;
        auto store = openSqlitePreferences(path, &report);
        EXPECT_EQ(report.outcome, Outcome::Unread);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(path)) << log.lines()[0];
        EXPECT_FALSE(store->readable());
        EXPECT_FALSE(store->writable());

        std::int32_t v = 0;
        EXPECT_FALSE(store->set("cash", 9));
        EXPECT_TRUE(store->get("cash", v) && v == 9);
        EXPECT_TRUE(store->hasUnsaved());
        EXPECT_FALSE(store->flush());
        EXPECT_FALSE(store->retryUnsaved());
    }
    EXPECT_EQ(readFile(dir / "plain-file"), "x");
    EXPECT_TRUE(fs::is_empty(dir / "a-directory"));

    // The folder comes back, holding the player's store.
    const std::string path = dir / "later/prefs.db";
    writeFile(dir / "later", "not yet a folder");
    auto store = openSqlitePreferences(path);
    store->set("cash", 100); // a credit on the default
    store->set("gp2", 1);
    fs::remove(dir / "later");
    openSqlitePreferences(path)->set("cash", 2000);
    EXPECT_TRUE(store->retryUnsaved());
    EXPECT_TRUE(store->readable() && store->writable());
    std::int32_t cash = 0, gun = 0;
    EXPECT_TRUE(store->get("cash", cash) && cash == 2000);
    auto reread = openSqlitePreferences(path);
    EXPECT_TRUE(reread->get("cash", cash) && cash == 2000);
    EXPECT_TRUE(reread->get("gp2", gun) && gun == 1);
}

// ---- crash safety --------------------------------------------------------------------------

std::string seqKey(int i) {
    return "k" + std::to_string(i);
}
std::int32_t seqValue(int i) {
    return std::int32_t(std::uint32_t(i) * 2654435761u);
} // both signs

// The child: only the store, then _exit. Acknowledges write i once set() has returned.
[[noreturn]] void writeSequence(const std::string& path, int first, int ackFd) {
    SqlitePreferencesReport report;
    auto store = openSqlitePreferences(path, &report);
    if (report.outcome != Outcome::Opened) _exit(3);
    for (int i = first; i < first + 1000000; ++i) {
        store->set(seqKey(i), seqValue(i));
        store->set("last", i);
        if (write(ackFd, &i, sizeof i) != sizeof i) break;
    }
    _exit(0);
}

volatile int spinSink = 0; // keeps the kill-delay loop from being optimised away

// SALVO_PREFS_KILLS=1000 (and SALVO_PREFS_KILL_SEED) for the long run; the default keeps CI quick.
int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

TEST_F(PreferencesTest, KilledWriterNeverLosesAnAcknowledgedWrite) {
    const std::string path = dir / "prefs.db";
    const int rounds = std::max(1, envInt("SALVO_PREFS_KILLS", 50));
    std::mt19937 rng(std::uint32_t(envInt("SALVO_PREFS_KILL_SEED", 20240611)));
    int lastAcked = -1;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Kills with no acknowledgement land while the child is still opening (or recovering) the store.
        const int killAfter = rng() % 5 == 0 ? 0 : int(rng() % 200);
        // A spin of random length moves the kill off the acknowledgement, into the next commit.
        const int spin = int(rng() % 40000);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            writeSequence(path, lastAcked + 1, fds[1]);
        }
        close(fds[1]);

        int got = 0, i = 0;
        while (got < killAfter && read(fds[0], &i, sizeof i) == sizeof i) {
            lastAcked = i;
            ++got;
        }
        for (int n = 0; n < spin; ++n) spinSink = n;
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // Acknowledgements still in the pipe were sent after their set() returned too.
        while (read(fds[0], &i, sizeof i) == sizeof i) lastAcked = i;
        close(fds[0]);
        ASSERT_EQ(got, killAfter) << "the writer stopped early";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        // Checking every round would always hand the next child a tidied file; half the time it
        // meets the log the killed one left.
        if (rng() % 2 == 0 && round != rounds - 1) continue;
        LogCapture log;
        SqlitePreferencesReport report;
        auto store = openSqlitePreferences(path, &report);
        ASSERT_EQ(report.outcome, Outcome::Opened);
        ASSERT_TRUE(log.lines().empty()) << log.lines()[0];
        std::int32_t v = 0;
        for (int k = 0; k <= lastAcked; ++k)
            ASSERT_TRUE(store->get(seqKey(k), v) && v == seqValue(k)) << "write " << k << " lost";
        if (lastAcked >= 0) {
            EXPECT_TRUE(store->get("last", v) && v >= lastAcked);
        }
    }
    EXPECT_GT(lastAcked, 1000); // the rounds did write a fair amount
}

// A log cut short (a full disk, a copy taken mid-write) or ending in garbage must replay to the
// state after some whole number of commits: every key old or new together, never torn.
TEST_F(PreferencesTest, ATruncatedLogOpensToTheStateAfterSomeWholeCommit) {
    using State = std::vector<std::pair<std::string, std::int32_t>>;
    const std::string path = dir / "prefs.db";
    std::vector<State> states; // states[c]: what c commits into the log leave
    std::string mainBytes, logBytes;
    {
        auto store = openSqlitePreferences(path);
        for (int k = 0; k < 12; ++k) store->set(seqKey(k), -1 - k);
        store->flush(); // the old values are in the main file and the log starts empty
        states.push_back(store->all());
        for (int i = 0; i < 60; ++i) {
            // Mostly rewrites of old keys, with a new key now and then.
            store->set(i % 5 == 4 ? "new" + std::to_string(i) : seqKey(i % 12), seqValue(i + 1));
            states.push_back(store->all());
        }
        // Taken while the store is open: the log still holds every commit, none folded in.
        mainBytes = readFile(path);
        logBytes = readFile(path + "-wal");
    }
    const std::size_t pageSize = (std::uint8_t(mainBytes[16]) << 8) | std::uint8_t(mainBytes[17]);
    const std::size_t frame = 24 + pageSize, header = 32;
    ASSERT_GE(logBytes.size(), header + 60 * frame);

    std::vector<std::size_t> cuts = {0, 1, header - 1, header, logBytes.size() - 1, logBytes.size()};
    for (std::size_t f = 1; header + f * frame <= logBytes.size(); f += 7)
        for (std::size_t off : {header + f * frame - 1, header + f * frame, header + f * frame + 1})
            cuts.push_back(std::min(off, logBytes.size()));
    std::mt19937 rng(99);
    for (int i = 0; i < 40; ++i) cuts.push_back(rng() % (logBytes.size() + 1));
    std::sort(cuts.begin(), cuts.end());

    int lastCommits = 0;
    std::set<int> seen;
    for (std::size_t cut : cuts) {
        for (bool garbageTail : {false, true}) {
            SCOPED_TRACE("log cut at " + std::to_string(cut) + (garbageTail ? " then garbage" : ""));
            TempDir d;
            const std::string p = d / "prefs.db";
            std::string log = logBytes.substr(0, cut);
            if (garbageTail)
                for (std::size_t n = 50 + rng() % (2 * frame); n > 0; --n) log += char(rng());
            writeFile(p, mainBytes);
            writeFile(p + "-wal", log);

            LogCapture lines;
            SqlitePreferencesReport report;
            auto store = openSqlitePreferences(p, &report);
            ASSERT_EQ(report.outcome, Outcome::Opened);
            ASSERT_TRUE(lines.lines().empty()) << lines.lines()[0];
            const State got = store->all();
            auto match = std::find(states.begin(), states.end(), got);
            ASSERT_NE(match, states.end()) << "a state no commit sequence leaves";
            const int commits = int(match - states.begin());
            seen.insert(commits);
            // A longer log never replays fewer commits, and a garbage tail adds none.
            if (garbageTail) {
                EXPECT_EQ(commits, lastCommits);
            } else {
                EXPECT_GE(commits, lastCommits);
                lastCommits = commits;
            }
            if (cut == logBytes.size()) {
                EXPECT_EQ(commits, 60);
            }

            // The store goes on writing over what it recovered.
            store->set("after", 1);
            store.reset();
            std::int32_t v = 0;
            EXPECT_TRUE(openSqlitePreferences(p)->get("after", v) && v == 1);
        }
    }
    EXPECT_EQ(lastCommits, 60);
    EXPECT_GT(seen.size(), 20u); // the cuts fell between many different commits, not only at the ends
}

// ---- the prefs command ---------------------------------------------------------------------

class PreferencesCommandTest : public PreferencesTest {
protected:
    struct Result {
        int code;
        std::string out, err;
    };
    Result run(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        int code = app::runPrefsCommand(args, out, err);
        return {code, out.str(), err.str()};
    }
    const std::string path = dir / "saves/prefs.db";
};

TEST_F(PreferencesCommandTest, SetGetAndListRoundTrip) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"set", "cash", "250", "--prefs", path},
             {"--prefs", path, "set", "gunnumber", "-3"},
             {"set", "--prefs", path, "Unlockedmissions", "2147483647"},
             {"set", "cash", "-2147483648", "--prefs", path},
             {"set", "cash", "250", "--prefs", path},
         }) {
        Result r = run(args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "");
    }
    Result get = run({"get", "cash", "--prefs", path});
    EXPECT_EQ(get.code, 0);
    EXPECT_EQ(get.out, "250\n");
    Result list = run({"list", "--prefs", path});
    EXPECT_EQ(list.code, 0);
    EXPECT_EQ(list.out, "Unlockedmissions=2147483647\ncash=250\ngunnumber=-3\n");

    // What the command wrote is what the game reads.
    std::int32_t v = 0;
    EXPECT_TRUE(openSqlitePreferences(path)->get("gunnumber", v) && v == -3);
}

TEST_F(PreferencesCommandTest, ErrorsExitWithACodeAndAMessage) {
    ASSERT_EQ(run({"set", "cash", "250", "--prefs", path}).code, 0);
    fs::create_directory(dir / "a-directory");
    struct Case {
        std::vector<std::string> args;
        bool withPath;
        int code;
        std::string err;
    };
    const Case cases[] = {
        {{"get", "nope"}, true, 1, "no such key: nope"},
        {{"get", "Cash"}, true, 1, "no such key: Cash"},
        {{"set", "cash", "12x"}, true, 2, "not an integer: '12x'"},
        {{"set", "cash", ""}, true, 2, "not an integer"},
        {{"set", "cash", " 5"}, true, 2, "not an integer"},
        {{"set", "cash", "1.5"}, true, 2, "not an integer"},
        {{"set", "cash", "2147483648"}, true, 2, "out of range"},
        {{"set", "cash", "-2147483649"}, true, 2, "out of range"},
        {{"set", "cash", "99999999999999999999"}, true, 2, "out of range"},
        {{"set", "cash"}, true, 2, "usage: salvo prefs"},
        {{"get"}, true, 2, "usage: salvo prefs"},
        {{"list", "extra"}, true, 2, "usage: salvo prefs"},
        {{"frobnicate"}, true, 2, "usage: salvo prefs"},
        {{}, true, 2, "usage: salvo prefs"},
        {{"list", "--verbose"}, true, 2, "unknown option \"--verbose\""},
        {{"list", "--prefs"}, false, 2, "usage: salvo prefs"},
        {{"list", "--prefs", dir / "a-directory"},
         false,
         1,
         "cannot use the store " + (dir / "a-directory") + ": is a directory"},
        {{"set", "cash", "1", "--prefs", "/dev/null"},
         false,
         1,
         "cannot use the store /dev/null: is a device"},
        {{"set", "", "1"}, true, 2, "invalid key: a key cannot be empty"},
        {{"set", "a=b", "1"}, true, 2, "invalid key: a key cannot hold \"=\""},
        {{"set", "two\nlines", "1"}, true, 2, "invalid key: a key cannot hold a line break"},
        {{"get", "cash", "--prefs", dir / "none.db"}, false, 1, "no such key: cash (no store at"},
    };
    for (const auto& c : cases) {
        auto args = c.args;
        if (c.withPath) args.insert(args.end(), {"--prefs", path});
        Result r = run(args);
        std::string shown;
        for (auto& a : c.args) shown += "[" + a + "] ";
        EXPECT_EQ(r.code, c.code) << shown;
        EXPECT_EQ(r.err.rfind("salvo prefs: ", 0), 0u) << shown << "-> " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << shown << "-> " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << "-> " << r.err;
        EXPECT_EQ(r.out, "") << shown;
    }
    EXPECT_EQ(run({"get", "cash", "--prefs", path}).out, "250\n");
    // Reading a store that is not there creates none; /dev/null is still a device.
    EXPECT_EQ(run({"list", "--prefs", dir / "none.db"}).code, 0);
    EXPECT_FALSE(fs::exists(dir / "none.db"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

} // namespace

// ---- a write's result is what its caller is told -------------------------------------------

namespace {

// Runs `before`, then `body` in a child whose files cannot grow past `bytes` from then on (a
// full disk, as the store sees it); returns the child's exit status.
template <class B, class F> int withFileSizeLimit(rlim_t bytes, B before, F body) {
    const pid_t pid = fork();
    if (pid == 0) {
        auto kept = before();
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails with EFBIG
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(body());
    }
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

} // namespace

TEST_F(PreferencesTest, AWriteThatCannotBeSavedSaysSoAndIsRetried) {
    const std::string path = dir / "prefs.db";
    openSqlitePreferences(path)->set("cash", 1);
    auto store = openSqlitePreferences(path, nullptr, {.writeWaitMs = 0});
    {
        testproc::StoreWriteLock other(path);
        ASSERT_TRUE(other.held());
        LogCapture logs;
        EXPECT_FALSE(store->set("cash", 2));
        EXPECT_FALSE(store->set("gp2", 1));
        EXPECT_NE(store->lastError().find("locked"), std::string::npos) << store->lastError();
        EXPECT_TRUE(store->hasUnsaved());
        EXPECT_FALSE(store->retryUnsaved());
        std::int32_t v = 0;
        EXPECT_TRUE(store->get("cash", v) && v == 2) << "this run still reads what it wrote";
        EXPECT_EQ(logs.lines().size(), 1u) << "one line for a run of failures";
    }
    EXPECT_TRUE(store->set("music", 0)) << "the lock is gone";
    EXPECT_FALSE(store->hasUnsaved()) << "a write that gets through takes the earlier ones with it";
    std::int32_t cash = 0, gun = 0;
    auto reread = openSqlitePreferences(path);
    EXPECT_TRUE(reread->get("cash", cash) && cash == 2);
    EXPECT_TRUE(reread->get("gp2", gun) && gun == 1);
}

// The game's writes refuse at once; a one-shot writer waits its whole allowance, then refuses.
TEST_F(PreferencesTest, AWriteWaitsForAnotherWriterOnlyAsLongAsAllowed) {
    const std::string path = dir / "prefs.db";
    openSqlitePreferences(path)->set("cash", 1);
    testproc::StoreWriteLock other(path);
    ASSERT_TRUE(other.held());
    for (int allowed : {0, 2000}) {
        int waited = 0;
        auto store = openSqlitePreferences(
            path, nullptr, {.writeWaitMs = allowed, .quiet = true, .sleep = [&](int ms) { waited += ms; }});
        EXPECT_EQ(waited, 0) << "reading at open takes no lock";
        EXPECT_FALSE(store->set("cash", 2));
        EXPECT_EQ(waited, allowed);
        waited = 0;
        EXPECT_FALSE(store->flush());
        EXPECT_EQ(waited, 2 * allowed) << "the retry and the checkpoint, each its own allowance";
    }
}

TEST_F(PreferencesTest, AWriteOntoAFullDiskReportsFailure) {
    const std::string path = dir / "prefs.db";
    openSqlitePreferences(path)->set("cash", 1);
    // Held open (in the child: a connection must not cross a fork), so the shared-memory index
    // exists and the store opens; only the write needs room.
    auto holdOpen = [&] { return openSqlitePreferences(path); };
    const int status = withFileSizeLimit(1024, holdOpen, [&] {
        SqlitePreferencesReport report;
        auto store = openSqlitePreferences(path, &report);
        if (report.outcome != Outcome::Opened) return 3;
        return store->set("cash", 2) ? 0 : store->flush() ? 4 : 1;
    });
    EXPECT_EQ(status, 1);
    std::int32_t cash = 0;
    EXPECT_TRUE(openSqlitePreferences(path)->get("cash", cash) && cash == 1);
}

TEST_F(PreferencesCommandTest, SetThatIsNotStoredExitsOneWithOneLine) {
    ASSERT_EQ(run({"set", "cash", "250", "--prefs", path}).code, 0);
    {
        // Another process holds the write lock for longer than the command waits.
        testproc::StoreWriteLock other(path);
        ASSERT_TRUE(other.held());
        Result r = run({"set", "cash", "7", "--prefs", path});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "salvo prefs: could not save cash to " + path + ": database is locked\n");
    }
    EXPECT_EQ(run({"get", "cash", "--prefs", path}).out, "250\n");
    // Setting the value the store held at open writes it too: a concurrent writer may have
    // changed it in between.
    EXPECT_EQ(run({"set", "cash", "250", "--prefs", path}).code, 0);
}

// Keys the game reserves at start (so a first write in play takes nothing from the heap) read
// as absent until written, in either store, and a reserved key never reaches the file.
TEST_F(PreferencesTest, AReservedKeyStaysAbsentUntilWritten) {
    const std::string path = dir / "reserved.db";
    for (const bool onDisk : {false, true}) {
        SCOPED_TRACE(onDisk ? "file" : "memory");
        store.close();
        if (onDisk) store.setBackend(openSqlitePreferences(path));
        store.reserveKey("cash");
        store.reserveKey("stars1");
        store.reserveKey("cash");
        EXPECT_FALSE(store.hasKey("cash"));
        EXPECT_EQ(store.getInt("stars1", 7), 7);
        EXPECT_TRUE(store.backend().all().empty());
        store.setInt("cash", 0); // the value the reserved room holds: written all the same
        EXPECT_TRUE(store.hasKey("cash"));
        EXPECT_FALSE(store.hasKey("stars1"));
        EXPECT_EQ(store.backend().all(), (std::vector<std::pair<std::string, std::int32_t>>{{"cash", 0}}));
    }
    store.close();
    store.setBackend(openSqlitePreferences(path));
    EXPECT_EQ(store.backend().all(), (std::vector<std::pair<std::string, std::int32_t>>{{"cash", 0}}));
}

namespace {

// Runs `body` in a child process; its exit status (128 + signal when killed).
template <class F> int inChild(F body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

constexpr int kSkip = 77;

// Makes `folder` read-only for this process alone, as a read-only mount: root's own file
// permissions would not stop it. kSkip when this process may not mount.
int mountReadOnly(const std::string& folder, bool readOnly) {
    const unsigned long flags = MS_REMOUNT | MS_BIND | (readOnly ? MS_RDONLY : 0);
    return mount(nullptr, folder.c_str(), nullptr, flags, nullptr) == 0 ? 0 : kSkip;
}

} // namespace

// A store the game cannot write at start (a full disk, a read-only mount) still gives the
// player's progress, and takes the run's writes once the disk or mount can take them.
TEST_F(PreferencesTest, AStoreThatCannotBeWrittenAtOpenIsReadAndSavedLater) {
    struct Case {
        const char* name;
        int (*block)(const std::string& folder); // 0, or kSkip when it cannot be done here
        int (*unblock)(const std::string& folder);
    };
    const Case cases[] = {
        {"full disk",
         [](const std::string&) {
             std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails with EFBIG
             rlimit limit{};
             getrlimit(RLIMIT_FSIZE, &limit);
             limit.rlim_cur = 1024; // too little for the log's index
             return setrlimit(RLIMIT_FSIZE, &limit);
         },
         [](const std::string&) {
             rlimit limit{};
             getrlimit(RLIMIT_FSIZE, &limit);
             limit.rlim_cur = limit.rlim_max;
             return setrlimit(RLIMIT_FSIZE, &limit);
         }},
        {"read-only mount",
         [](const std::string& folder) {
             if (unshare(CLONE_NEWNS) != 0 ||
                 mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
                 return kSkip;
             return mountReadOnly(folder, true);
         },
         [](const std::string& folder) { return mountReadOnly(folder, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        const std::string folder = d / "saves", path = folder + "/prefs.db";
        {
            auto store = openSqlitePreferences(path);
            store->set("cash", 2000);
            store->set("Unlockedmissions", 2);
        }
        const int status = inChild([&] {
            if (int rc = c.block(folder); rc != 0) return rc;
            SqlitePreferencesReport report;
            auto store = openSqlitePreferences(path, &report);
            std::int32_t cash = 0;
            if (report.outcome != Outcome::ReadOnly || !store->get("cash", cash) || cash != 2000) return 1;
            if (store->set("cash", 2100) || !store->hasUnsaved() || store->retryUnsaved()) return 2;
            if (c.unblock(folder) != 0) return 3;
            return store->retryUnsaved() && store->writable() ? 0 : 4;
        });
        if (status == kSkip) GTEST_SKIP() << "this process may not mount";
        EXPECT_EQ(status, 0);
        std::int32_t cash = 0, unlocked = 0;
        auto reread = openSqlitePreferences(path);
        EXPECT_TRUE(reread->get("cash", cash) && cash == 2100);
        EXPECT_TRUE(reread->get("Unlockedmissions", unlocked) && unlocked == 2);
    }
}

// Writers that meet on a store nobody has made yet wait for each other as on an existing one.
TEST_F(PreferencesCommandTest, WritersCreatingTheStoreAtOnceAllGetThrough) {
    constexpr int kRounds = 25, kWriters = 8;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir d;
        const std::string fresh = d / "new/prefs.db";
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> writers;
        for (int w = 0; w < kWriters; ++w) {
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                close(go[1]);
                char ch;
                if (read(go[0], &ch, 1) != 0) _exit(9); // all start when the pipe closes
                std::ostringstream out, err;
                _exit(app::runPrefsCommand(
                    {"set", "w" + std::to_string(w), std::to_string(w), "--prefs", fresh}, out, err));
            }
            writers.push_back(pid);
        }
        close(go[0]);
        close(go[1]);
        for (pid_t pid : writers) {
            int st = 0;
            waitpid(pid, &st, 0);
            ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "status " << st;
        }
        EXPECT_EQ(openSqlitePreferences(fresh)->all().size(), std::size_t(kWriters));
    }
}

// A value another process writes while the game runs is what the game reads and builds on; the
// game's own writes never put its older value back.
TEST_F(PreferencesCommandTest, ASetWhileTheGameRunsKeepsItsValue) {
    Engine e;
    e.prefs().setBackend(openSqlitePreferences(path));
    e.prefs().setInt("cash", 2000);
    const double dt = 1.0 / 60;
    e.frame(dt);
    ASSERT_EQ(run({"set", "cash", "50000", "--prefs", path}).code, 0);
    e.frame(dt);
    EXPECT_EQ(e.prefs().getInt("cash"), 50000);
    e.prefs().setInt("cash", e.prefs().getInt("cash") + 100); // a credit, as a rocket hit makes it

    // Between frames too: a write takes in what others wrote before it goes.
    ASSERT_EQ(run({"set", "gp2", "1", "--prefs", path}).code, 0);
    ASSERT_EQ(run({"set", "cash", "7", "--prefs", path}).code, 0);
    e.prefs().setInt("music", 0);
    EXPECT_EQ(e.prefs().getInt("gp2"), 1);
    EXPECT_EQ(e.prefs().getInt("cash"), 7);
    e.prefs().close();
    EXPECT_EQ(run({"list", "--prefs", path}).out, "cash=7\ngp2=1\nmusic=0\n");
}

// `list` and `get` only read: a store they cannot write is listed, a damaged one left as it is.
TEST_F(PreferencesCommandTest, ReadersNeverWriteTheStore) {
    ASSERT_EQ(run({"set", "cash", "2000", "--prefs", path}).code, 0);
    openSqlitePreferences(path)->flush(); // everything in the main file, as after a clean exit
    std::string later = readFile(path);
    later[18] = char(0x12); // a write format newer than this build knows
    writeFile(path, later);
    EXPECT_EQ(run({"list", "--prefs", path}).out, "cash=2000\n");
    EXPECT_EQ(run({"get", "cash", "--prefs", path}).out, "2000\n");
    Result set = run({"set", "cash", "1", "--prefs", path});
    EXPECT_EQ(set.code, 1);
    EXPECT_EQ(set.err, "salvo prefs: cannot use the store " + path + ": its header allows reading only\n");
    EXPECT_EQ(readFile(path), later);

    writeFile(path, "cash=100\n");
    for (const char* verb : {"list", "get"}) {
        std::vector<std::string> args = {verb, "--prefs", path};
        if (verb == std::string("get")) args.insert(args.begin() + 1, "cash");
        Result r = run(args);
        EXPECT_EQ(r.code, 1) << verb;
        EXPECT_EQ(r.err,
                  "salvo prefs: cannot use the store " + path + ": it is damaged (file is not a database)\n");
        EXPECT_EQ(readFile(path), "cash=100\n");
        EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
    }
}
