#pragma once
// The preferences store on disk: one SQLite file, loaded whole at open, written through on every set.
#include <functional>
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
    std::string reason;    // InMemory: why no file could be used
    int skippedValues = 0; // rows ignored because their value is not a 32-bit integer
};

struct SqlitePreferencesOptions {
    // How long opening waits for another process's write to finish (a fresh store writes its
    // table). The game opens before its first frame, so a short wait stalls nothing.
    int openWaitMs = 200;
    // How long a write (and flush) waits for another process's write to finish. The game's does
    // not wait: a wait would stall a frame, and a refused write is retried (SaveWatch). A one-shot
    // writer can wait.
    int writeWaitMs = 0;
    // Write on every set, even of the value read at open (another process may have changed it).
    bool writeEverySet = false;
    // No log line when a write fails: the caller says it itself.
    bool quiet = false;
    // Sleeps for the store's waits, in milliseconds; unset, the thread sleeps. Tests count them.
    std::function<void(int)> sleep;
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
