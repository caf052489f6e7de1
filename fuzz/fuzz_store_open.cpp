// Writes arbitrary bytes as the preferences file and opens it through the store, then reads and
// writes a few keys and reopens. Nothing may crash; a file the store refuses must be moved aside
// untouched and a fresh store must take its place; one it can read but not write stays as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "engine/sqlite/SqlitePreferences.h"
#include "tests/support/Scratch.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A scratch folder for one input, removed after it (a crash leaves it behind to look at).
using Scratch = testproc::ScratchDir;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::log::setStderr(false), true);
    (void)quiet;
    using Outcome = engine::SqlitePreferencesReport::Outcome;

    const Scratch dir;
    const std::string path = (dir.path() / "prefs.db").string();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    engine::SqlitePreferencesReport report;
    auto store = engine::openSqlitePreferences(path, &report);
    if (!store) __builtin_trap();
    switch (report.outcome) {
    case Outcome::Opened:
        if (!report.movedTo.empty()) __builtin_trap();
        break;
    case Outcome::Recovered:
        // The evidence is kept byte for byte, and the fresh store holds nothing of it.
        if (report.movedTo != path + ".corrupt-1" || readAll(report.movedTo) != bytes) __builtin_trap();
        if (!store->all().empty()) __builtin_trap();
        break;
    case Outcome::ReadOnly:
        // Readable but not writable (a newer write format): kept, never moved aside.
        if (!report.movedTo.empty()) __builtin_trap();
        break;
    case Outcome::Unread:
        // A regular file in a writable folder is always read, once moved aside if need be.
        __builtin_trap();
    }
    const bool readOnly = report.outcome == Outcome::ReadOnly;

    std::int32_t v = 0;
    const std::int32_t cashBefore = store->get("cash", v) ? v : 0;
    const auto cashAfter = std::int32_t(std::uint32_t(cashBefore) + 100u); // a stored maximum wraps
    if (store->has("cash") != store->get("cash", v)) __builtin_trap();
    store->set("cash", cashAfter);
    store->set("gunnumber", 3);
    store->set("", -1);
    if (!store->get("cash", v) || v != cashAfter) __builtin_trap();
    store->flush();
    auto written = store->all();
    store.reset();
    // The writes stayed in memory: not a byte of a file the store could not write has changed.
    if (readOnly) {
        if (readAll(path) != bytes) __builtin_trap();
        return 0;
    }

    // What was written reads back after a reopen, and the reopened file is never damaged again.
    engine::SqlitePreferencesReport again;
    store = engine::openSqlitePreferences(path, &again);
    if (again.outcome != Outcome::Opened) __builtin_trap();
    if (!store->get("cash", v) || v != cashAfter) __builtin_trap();
    if (!store->get("gunnumber", v) || v != 3) __builtin_trap();
    if (!store->get("", v) || v != -1) __builtin_trap();
    if (store->all() != written) __builtin_trap();
    return 0;
}
