#pragma once
// The preferences store of one engine: persistent 32-bit integers by key.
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
    // True once the value is committed. False when it could not be saved (a full disk, the
    // file locked by another process longer than the store may wait): reads in this run still
    // see it, and a later set, retryUnsaved or flush tries again. lastError() says why.
    virtual bool set(std::string_view key, std::int32_t value) = 0;
    // Tries again to save what could not be saved; true when nothing is left unsaved.
    virtual bool retryUnsaved() { return true; }
    // retryUnsaved, then commits everything to permanent storage now.
    virtual bool flush() = 0;
    virtual bool hasUnsaved() const { return false; }
    // Why the last failed write failed; "" when none has.
    virtual std::string lastError() const { return {}; }
    // Every key and value, sorted by key.
    virtual std::vector<std::pair<std::string, std::int32_t>> all() const = 0;
    // A key play may write: room for it is made now, and it stays absent until written, so
    // its first write takes nothing from the heap.
    virtual void reserveKey(std::string_view /*key*/) {}
};

// A store that keeps nothing between runs (tests, and the fallback when no file can be opened).
std::unique_ptr<PreferencesBackend> makeMemoryPreferences();

// A key and the value a read of it gives when the store does not hold it.
struct PrefKey {
    std::string_view name;
    std::int32_t defaultOnRead;
};

class Preferences {
public:
    // A memory store until setBackend says otherwise.
    Preferences();
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // Makes `backend` the store every call below reaches; the previous one is closed.
    // Null gives a memory store.
    void setBackend(std::unique_ptr<PreferencesBackend> backend);
    // Closes the store cleanly (orderly quit); later calls use a memory store.
    void close() { setBackend(nullptr); }

    std::int32_t getInt(std::string_view key, std::int32_t defaultValue) const;
    std::int32_t getInt(std::string_view key) const { return getInt(key, 0); } // 0 when absent
    void setInt(std::string_view key, std::int32_t value);
    bool hasKey(std::string_view key) const;
    void flush();
    // In the store set now (see PreferencesBackend::reserveKey).
    void reserveKey(std::string_view key) { backend_->reserveKey(key); }

    std::int32_t read(const PrefKey& key) const { return getInt(key.name, key.defaultOnRead); }
    void write(const PrefKey& key, std::int32_t value) { setInt(key.name, value); }

    PreferencesBackend& backend() { return *backend_; }
    const PreferencesBackend& backend() const { return *backend_; }

private:
    std::unique_ptr<PreferencesBackend> backend_;
};

} // namespace engine
