#include "app/PrefsCommand.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Printable.h"
#include "engine/prefs/KeyRule.h"
#include "engine/prefs/Preferences.h"
#include "engine/sdl/SdlPlatform.h"
#include "engine/sqlite/SqlitePreferences.h"

namespace app {
namespace {

constexpr const char* kUsage = "usage: salvo prefs list | get KEY | set KEY VALUE [--prefs PATH]";

// Every failure is one line on `err`, so a script reads the reason and nothing else. The
// store's own log lines (a damaged file moved aside) are held while it opens, and shown with
// the command's prefix only when the command goes on: a store it cannot use has its own line.
class StoreLog {
public:
    explicit StoreLog(std::ostream& err)
        : err_(err), id_(engine::log::addSink([this](engine::LogLevel, std::string_view line) {
              held_.push_back("salvo prefs: " + std::string(line));
          })) {
        engine::log::setStderr(false);
    }
    ~StoreLog() {
        engine::log::removeSink(id_);
        engine::log::setStderr(true);
        if (show_)
            for (auto& line : held_) err_ << line << "\n";
    }
    StoreLog(const StoreLog&) = delete;
    StoreLog& operator=(const StoreLog&) = delete;
    void discard() { show_ = false; }

private:
    std::ostream& err_;
    std::vector<std::string> held_;
    bool show_ = true;
    int id_;
};

int fail(std::ostream& err, int status, const std::string& line) {
    err << "salvo prefs: " << line << "\n";
    return status;
}

} // namespace

int runPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string path;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--prefs") {
            if (i + 1 == args.size() || args[i + 1].empty())
                return fail(err, 2, "--prefs needs a file path; " + std::string(kUsage));
            path = args[++i];
        } else if (args[i].size() > 1 && args[i].starts_with("--")) {
            return fail(err, 2, "unknown option \"" + args[i] + "\"; " + kUsage);
        } else {
            words.push_back(args[i]);
        }
    }
    const std::string verb = words.empty() ? "" : words[0];
    if (!((verb == "list" && words.size() == 1) || (verb == "get" && words.size() == 2) ||
          (verb == "set" && words.size() == 3)))
        return fail(err, 2, kUsage);

    // Check the key and value before opening anything, so a typo leaves no trace on disk.
    std::int32_t value = 0;
    if (verb == "set") {
        if (auto why = engine::prefKeyProblem(words[1]); !why.empty())
            return fail(err, 2, "invalid key: " + why);
        const std::string& text = words[2];
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec == std::errc::result_out_of_range)
            return fail(err, 2,
                        "value out of range: '" + text +
                            "' (must fit in 32 bits, -2147483648 to 2147483647)");
        if (text.empty() || ec != std::errc() || end != text.data() + text.size())
            return fail(err, 2, "not an integer: '" + text + "'");
    }

    if (path.empty()) path = engine::preferencesPathIn(engine::sdl::desktopFolders().data);
    // Reading a store that is not there has nothing to read: it is not created for that.
    std::error_code ec;
    if (verb != "set" && !std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        if (verb == "get")
            return fail(err, 1,
                        "no such key: " + engine::printable(words[1]) + " (no store at " + path + ")");
        return 0;
    }

    StoreLog logs(err);
    engine::SqlitePreferencesReport report;
    // A one-shot writer: it waits out another writer rather than fail, writes even a value it
    // read at open (another writer may have changed it since), and reports a failure itself.
    // A reader only reads: a read-only store is listed, a damaged one left as it is.
    std::unique_ptr<engine::PreferencesBackend> store =
        engine::openSqlitePreferences(path, &report,
                                      {.openWaitMs = 2000,
                                       .writeWaitMs = 2000,
                                       .writeEverySet = true,
                                       .quiet = true,
                                       .readOnly = verb != "set"});
    using Outcome = engine::SqlitePreferencesReport::Outcome;
    // Editing a store that cannot take the value would report success for nothing.
    if (report.outcome == Outcome::Unread || (verb == "set" && report.outcome == Outcome::ReadOnly)) {
        logs.discard();
        return fail(err, 1, "cannot use the store " + path + ": " + report.reason);
    }

    if (verb == "list") {
        // A key written before keys were checked may hold anything: shown escaped, never raw.
        for (auto& [key, v] : store->all())
            out << engine::printable(key, engine::Backslash::Escape) << "=" << v << "\n";
    } else if (verb == "get") {
        std::int32_t v = 0;
        if (!store->get(words[1], v)) return fail(err, 1, "no such key: " + engine::printable(words[1]));
        out << v << "\n";
    } else if (!store->set(words[1], value)) {
        return fail(err, 1, "could not save " + words[1] + " to " + path + ": " + store->lastError());
    }
    return 0;
}

} // namespace app
