#pragma once
// The preferences store on disk: one SQLite file, loaded whole at open, written through on every set.
#include <memory>
#include <string>

#include "engine/prefs/Preferences.h"

namespace engine {

// What openSqlitePreferences found, for callers that must tell a real store from the fallback.
struct SqlitePreferencesReport {
    enum class Outcome {
        Opened,    // the file was read (or created) as it stands
        Recovered, // the file was damaged, moved to movedTo, and a fresh store started
        InMemory,  // no file could be used; the store keeps nothing between runs
    };
    Outcome outcome = Outcome::Opened;
    std::string movedTo;
    std::string reason; // InMemory: why no file could be used
    int skippedValues = 0; // rows ignored because their value is not a 32-bit integer
};

struct SqlitePreferencesOptions {
    // How long a write waits for another process's write to finish. The game's is short, since
    // a wait stalls a frame (a failed write is retried); a one-shot writer can wait longer.
    int busyTimeoutMs = 200;
    // Write on every set, even of the value read at open (another process may have changed it).
    bool writeEverySet = false;
    // No log line when a write fails: the caller says it itself.
    bool quiet = false;
};

// Never fails: a damaged file is moved aside, an unusable path falls back to memory, each with one
// log line.
std::unique_ptr<PreferencesBackend> openSqlitePreferences(const std::string& path,
                                                          SqlitePreferencesReport* report = nullptr,
                                                          SqlitePreferencesOptions options = {});

// The store's file in a platform's data folder (Platform::folders); "" when there is no folder,
// which keeps the preferences in memory.
std::string preferencesPathIn(const std::string& dataFolder);

} // namespace engine
