#pragma once
// The preferences store of one engine: persistent 32-bit integers by key.
// Reads come from memory; every write is committed before it returns.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The values a store holds in memory, whatever keeps them between runs.
class PreferenceValues {
public:
    struct Entry {
        std::int32_t value = 0;
        bool present = false; // false: reserved for a first write in play, never written
        bool saved = true;    // false: written in this run, not yet in permanent storage
    };

    bool has(std::string_view key) const;
    // Returns false when the key is absent.
    bool get(std::string_view key, std::int32_t& out) const;
    // The entry of `key`, made (absent) when there is none.
    Entry& slot(std::string_view key);
    const Entry* find(std::string_view key) const;
    // Room for `key` now, so its first write takes nothing from the heap.
    void reserve(std::string_view key) { slot(key); }
    // Every present key and value, sorted by key.
    std::vector<std::pair<std::string, std::int32_t>> all() const;
    // Each entry, present or not, in key order.
    void forEach(const std::function<void(const std::string&, Entry&)>& f);

private:
    std::map<std::string, Entry, std::less<>> map_;
};

// What a store backend does; the SQLite one lives in engine/sqlite, a memory one here.
class PreferencesBackend {
public:
    virtual ~PreferencesBackend() = default;
    virtual bool has(std::string_view key) const = 0;
    // Returns false when the key is absent.
    virtual bool get(std::string_view key, std::int32_t& out) const = 0;
    // True once the value is committed. False when it could not be saved (a full disk, a
    // read-only file, the file locked by another process longer than the store may wait):
    // reads in this run still see it, and a later set, retryUnsaved or flush tries again.
    // lastError() says why.
    virtual bool set(std::string_view key, std::int32_t value) = 0;
    // Tries again to save what could not be saved, and to open for writing a store that could
    // only be read, or not read at all; true when nothing is left unsaved.
    virtual bool retryUnsaved() { return true; }
    // retryUnsaved, then commits everything to permanent storage now.
    virtual bool flush() = 0;
    virtual bool hasUnsaved() const { return false; }
    // False while the saved values could not be read: reads give this run's writes and the
    // defaults, not the player's progress.
    virtual bool readable() const { return true; }
    // False while writes cannot reach permanent storage at all (a read-only file or mount,
    // a full disk at open, a store that could not be read).
    virtual bool writable() const { return true; }
    // Takes in what another process wrote since the last look; cheap when nothing changed.
    virtual void refresh() {}
    // How long a write may wait for another process's write to finish, from now on.
    virtual void setWriteWait(int /*ms*/) {}
    // Why the last failed write failed; "" when none has.
    virtual std::string lastError() const { return {}; }
    // Every key and value, sorted by key.
    virtual std::vector<std::pair<std::string, std::int32_t>> all() const = 0;
    // A key play may write: room for it is made now, and it stays absent until written, so
    // its first write takes nothing from the heap.
    virtual void reserveKey(std::string_view /*key*/) {}
};

// A store that keeps nothing between runs (tests and replays).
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
    // See PreferencesBackend::readable: a display of a stored value shows none while false.
    bool readable() const { return backend_->readable(); }
    // The last chance at an orderly exit: what could not be saved is tried once more, waiting
    // up to `waitMs` for another writer. False when progress is left unsaved.
    bool saveBeforeExit(int waitMs = 2000);

    std::int32_t read(const PrefKey& key) const { return getInt(key.name, key.defaultOnRead); }
    void write(const PrefKey& key, std::int32_t value) { setInt(key.name, value); }

    PreferencesBackend& backend() { return *backend_; }
    const PreferencesBackend& backend() const { return *backend_; }

private:
    std::unique_ptr<PreferencesBackend> backend_;
};

} // namespace engine
