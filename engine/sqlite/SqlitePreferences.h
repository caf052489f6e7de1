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
        Recovered, // the file was not a store SQLite can read: moved to movedTo, a fresh one started
        ReadOnly,  // the file was read but cannot be written now; writing is tried again
        Unread,    // the file could not be read; nothing is written to it until it can be
    };
    Outcome outcome = Outcome::Opened;
    std::string movedTo;
    std::string reason;    // ReadOnly, Unread: why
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
    // No log line when the file cannot be read or written: the caller says it itself.
    bool quiet = false;
    // A reader's open: never creates, moves aside or writes the file (a damaged one is Unread).
    bool readOnly = false;
    // Sleeps for the store's waits, in milliseconds; unset, the thread sleeps. Tests count them.
    std::function<void(int)> sleep;
};

// Never fails. A file SQLite can read is kept, whatever else it holds (a later version's tables and
// columns); one that is not a readable store is moved aside and a fresh one started; one that can
// be read but not written is read, and written once it can be; one that cannot be read is left
// alone, and the store keeps this run's writes in memory and reads it once it can. One log line
// for each.
std::unique_ptr<PreferencesBackend> openSqlitePreferences(const std::string& path,
                                                          SqlitePreferencesReport* report = nullptr,
                                                          SqlitePreferencesOptions options = {});

// The store's file in a platform's data folder (Platform::folders); "" when there is no folder,
// which keeps the preferences in memory.
std::string preferencesPathIn(const std::string& dataFolder);

} // namespace engine
