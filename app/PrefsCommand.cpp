#include "app/PrefsCommand.h"

#include <charconv>
#include <cstdint>
#include <memory>
#include <string_view>
#include <system_error>

#include "engine/prefs/Preferences.h"
#include "engine/sdl/SdlPlatform.h"
#include "engine/sqlite/SqlitePreferences.h"

namespace app {
namespace {

constexpr const char* kUsage = "usage: salvo prefs list | get KEY | set KEY VALUE [--prefs PATH]";

int usage(std::ostream& err) {
    err << kUsage << "\n";
    return 2;
}

} // namespace

int runPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string path;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--prefs") {
            if (i + 1 == args.size() || args[i + 1].empty()) return usage(err);
            path = args[++i];
        } else if (args[i].size() > 1 && args[i].starts_with("--")) {
            err << "unknown option: " << args[i] << "\n";
            return usage(err);
        } else {
            words.push_back(args[i]);
        }
    }
    if (words.empty()) return usage(err);
    const std::string& verb = words[0];
    if (!((verb == "list" && words.size() == 1) || (verb == "get" && words.size() == 2) ||
          (verb == "set" && words.size() == 3)))
        return usage(err);

    // Check the value before opening anything, so a typo leaves no trace on disk.
    std::int32_t value = 0;
    if (verb == "set") {
        const std::string& text = words[2];
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec == std::errc::result_out_of_range) {
            err << "value out of range: '" << text << "' (must fit in 32 bits, -2147483648 to 2147483647)\n";
            return 2;
        }
        if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
            err << "not an integer: '" << text << "'\n";
            return 2;
        }
    }

    if (path.empty()) path = engine::preferencesPathIn(engine::sdl::desktopFolders().data);
    engine::SqlitePreferencesReport report;
    std::unique_ptr<engine::PreferencesBackend> store = engine::openSqlitePreferences(path, &report);
    // Editing a store that forgets everything on exit would report success for nothing.
    if (report.outcome == engine::SqlitePreferencesReport::Outcome::InMemory) {
        err << "cannot open preferences at " << path << "\n";
        return 1;
    }

    if (verb == "list") {
        for (auto& [key, v] : store->all()) out << key << "=" << v << "\n";
    } else if (verb == "get") {
        std::int32_t v = 0;
        if (!store->get(words[1], v)) {
            err << "no such key: " << words[1] << "\n";
            return 1;
        }
        out << v << "\n";
    } else {
        store->set(words[1], value);
        store->flush();
    }
    return 0;
}

} // namespace app
