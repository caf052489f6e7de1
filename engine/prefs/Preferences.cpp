#include "engine/prefs/Preferences.h"

#include <functional>
#include <map>
#include <utility>

namespace engine {
namespace {

class MemoryPreferences final : public PreferencesBackend {
public:
    bool has(std::string_view key) const override {
        auto it = values_.find(key);
        return it != values_.end() && it->second.present;
    }

    bool get(std::string_view key, std::int32_t& out) const override {
        auto it = values_.find(key);
        if (it == values_.end() || !it->second.present) return false;
        out = it->second.value;
        return true;
    }

    bool set(std::string_view key, std::int32_t value) override {
        auto it = values_.find(key);
        if (it != values_.end())
            it->second = {value, true};
        else
            values_.emplace(std::string(key), Slot{value, true});
        return true;
    }

    bool flush() override { return true; }

    std::vector<std::pair<std::string, std::int32_t>> all() const override {
        std::vector<std::pair<std::string, std::int32_t>> out;
        for (const auto& [key, slot] : values_)
            if (slot.present) out.emplace_back(key, slot.value);
        return out;
    }

    void reserveKey(std::string_view key) override {
        if (values_.find(key) == values_.end()) values_.emplace(std::string(key), Slot{0, false});
    }

private:
    struct Slot {
        std::int32_t value;
        bool present; // false: reserved, never written
    };
    std::map<std::string, Slot, std::less<>> values_;
};

} // namespace

std::unique_ptr<PreferencesBackend> makeMemoryPreferences() {
    return std::make_unique<MemoryPreferences>();
}

Preferences::Preferences() : backend_(makeMemoryPreferences()) {}
Preferences::~Preferences() = default;

void Preferences::setBackend(std::unique_ptr<PreferencesBackend> backend) {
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

} // namespace engine
