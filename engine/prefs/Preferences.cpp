#include "engine/prefs/Preferences.h"

#include <utility>

namespace engine {

bool PreferenceValues::has(std::string_view key) const {
    const Entry* e = find(key);
    return e && e->present;
}

bool PreferenceValues::get(std::string_view key, std::int32_t& out) const {
    const Entry* e = find(key);
    if (!e || !e->present) return false;
    out = e->value;
    return true;
}

PreferenceValues::Entry& PreferenceValues::slot(std::string_view key) {
    auto it = map_.find(key);
    if (it == map_.end()) it = map_.emplace(std::string(key), Entry{}).first;
    return it->second;
}

const PreferenceValues::Entry* PreferenceValues::find(std::string_view key) const {
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
}

std::vector<std::pair<std::string, std::int32_t>> PreferenceValues::all() const {
    std::vector<std::pair<std::string, std::int32_t>> out;
    out.reserve(map_.size());
    for (const auto& [key, e] : map_)
        if (e.present) out.emplace_back(key, e.value);
    return out;
}

void PreferenceValues::forEach(const std::function<void(const std::string&, Entry&)>& f) {
    for (auto& [key, e] : map_) f(key, e);
}

namespace {

class MemoryPreferences final : public PreferencesBackend {
public:
    bool has(std::string_view key) const override { return values_.has(key); }
    bool get(std::string_view key, std::int32_t& out) const override { return values_.get(key, out); }
    bool set(std::string_view key, std::int32_t value) override {
        values_.slot(key) = {value, true, true};
        return true;
    }
    bool flush() override { return true; }
    std::vector<std::pair<std::string, std::int32_t>> all() const override { return values_.all(); }
    void reserveKey(std::string_view key) override { values_.reserve(key); }

private:
    PreferenceValues values_;
};

} // namespace

std::unique_ptr<PreferencesBackend> makeMemoryPreferences() {
    return std::make_unique<MemoryPreferences>();
}

Preferences::Preferences() : backend_(makeMemoryPreferences()) {}
Preferences::~Preferences() = default;

void Preferences::setBackend(std::unique_ptr<PreferencesBackend> backend) {
    // backend_ is thus not left null, which the other calls rely on when they use it unchecked.
    backend_ = backend ? std::move(backend) : makeMemoryPreferences();
}

std::int32_t Preferences::getInt(std::string_view key, std::int32_t defaultValue) const {
    std::int32_t value = defaultValue;
    return backend_->get(key, value) ? value : defaultValue;
}

void Preferences::setInt(std::string_view key, std::int32_t value) {
    backend_->set(key, value);
}

bool Preferences::hasKey(std::string_view key) const {
    return backend_->has(key);
}

void Preferences::flush() {
    backend_->flush();
}

bool Preferences::saveBeforeExit(int waitMs) {
    if (!backend_->hasUnsaved()) return true;
    backend_->setWriteWait(waitMs);
    return backend_->flush() && !backend_->hasUnsaved();
}

} // namespace engine
