// Preference writes through the store against a bare SQLite upsert with the same settings, and the
// per-frame read. Files go under the system temp dir (TMPDIR moves them to the disk of interest).
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/prefs/Preferences.h"
#include "engine/sqlite/SqlitePreferences.h"
#include "tests/support/Scratch.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder for one store.
class BenchDir {
public:
    std::string file() const { return dir_ / "prefs.db"; }

private:
    testproc::ScratchDir dir_{"salvo-prefs-bench"};
};

// A store with the game's handful of keys, open for the length of one benchmark.
class InstalledStore {
public:
    InstalledStore() {
        prefs.setBackend(engine::openSqlitePreferences(dir_.file()));
        for (const char* key : {"cash", "gunnumber", "gp2", "gp3", "gp4", "Unlockedmissions", "sound",
                                "music", "control", "leftright", "updown"})
            prefs.setInt(key, 1);
    }
    ~InstalledStore() { prefs.close(); }

private:
    BenchDir dir_;

public:
    engine::Preferences prefs;
};

void BM_PreferencesSetInt(benchmark::State& state) {
    InstalledStore store;
    std::int32_t value = 0;
    for (auto _ : state) store.prefs.setInt("cash", ++value); // a new value each time: a real commit
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PreferencesSetInt);

// The live turn command rewritten with the value it already holds.
void BM_PreferencesSetIntUnchanged(benchmark::State& state) {
    InstalledStore store;
    for (auto _ : state) store.prefs.setInt("leftright", 1);
}
BENCHMARK(BM_PreferencesSetIntUnchanged);

void BM_PreferencesGetInt(benchmark::State& state) {
    InstalledStore store;
    for (auto _ : state) benchmark::DoNotOptimize(store.prefs.getInt("updown"));
}
BENCHMARK(BM_PreferencesGetInt);

// What every frame pays to notice another process's writes when there are none.
void BM_PreferencesRefreshUnchanged(benchmark::State& state) {
    InstalledStore store;
    for (auto _ : state) store.prefs.backend().refresh();
}
BENCHMARK(BM_PreferencesRefreshUnchanged);

void check(int rc, sqlite3* db, benchmark::State& state) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) state.SkipWithError(sqlite3_errmsg(db));
}

// Baseline: the least a committed upsert can cost. Arg 1 is synchronous=NORMAL (what the store uses),
// 2 is FULL (an fsync per commit).
void BM_RawSqliteUpsert(benchmark::State& state) {
    BenchDir dir;
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(dir.file().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), db,
          state);
    std::string setup = "PRAGMA journal_mode = WAL; PRAGMA synchronous = " + std::to_string(state.range(0)) +
                        "; CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER NOT NULL);";
    check(sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr), db, state);
    sqlite3_stmt* upsert = nullptr;
    check(sqlite3_prepare_v3(db,
                             "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                             "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                             -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr),
          db, state);
    std::int32_t value = 0;
    for (auto _ : state) {
        sqlite3_bind_text(upsert, 1, "cash", 4, SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, ++value);
        int rc = sqlite3_step(upsert);
        sqlite3_reset(upsert);
        if (rc != SQLITE_DONE) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteUpsert)->ArgName("synchronous")->Arg(1)->Arg(2);

} // namespace
