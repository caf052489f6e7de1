#pragma once
// The preferences store: persistent 32-bit integers by key, class-wide.
// Reads come from memory; every write is committed before it returns.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// What a store backend does; the SQLite one lives in engine/sqlite, a memory one here.
class PreferencesBackend {
public:
    virtual ~PreferencesBackend() = default;
    virtual bool has(std::string_view key) const = 0;
    // Returns false when the key is absent.
    virtual bool get(std::string_view key, std::int32_t& out) const = 0;
    virtual void set(std::string_view key, std::int32_t value) = 0;
    virtual void flush() = 0;
    // Every key and value, sorted by key.
    virtual std::vector<std::pair<std::string, std::int32_t>> all() const = 0;
};

// A store that keeps nothing between runs (tests, and the fallback when no file can be opened).
std::unique_ptr<PreferencesBackend> makeMemoryPreferences();

class Preferences {
public:
    // Installs the store every call below reaches; the previous one is closed.
    static void install(std::unique_ptr<PreferencesBackend> backend);
    // Closes the installed store cleanly (orderly quit); later calls use a memory store.
    static void close();

    static std::int32_t getInt(std::string_view key, std::int32_t defaultValue);
    static std::int32_t getInt(std::string_view key); // 0 when absent
    static void setInt(std::string_view key, std::int32_t value);
    static bool hasKey(std::string_view key);
    static void flush();

    static PreferencesBackend& backend();
};

} // namespace engine
