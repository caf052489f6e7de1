#include "engine/web/WebStore.h"

#include <emscripten.h>

namespace engine::web {
namespace {

class WebStore final : public PreferencesBackend {
public:
    explicit WebStore(std::unique_ptr<PreferencesBackend> inner) : inner_(std::move(inner)) {}

    bool has(std::string_view key) const override { return inner_->has(key); }
    bool get(std::string_view key, std::int32_t& out) const override { return inner_->get(key, out); }
    bool set(std::string_view key, std::int32_t value) override { return inner_->set(key, value); }
    bool retryUnsaved() override { return inner_->retryUnsaved() && !pageFailing(); }
    bool flush() override {
        const bool saved = inner_->flush();
        // The checkpoint rewrote the files: the page copies them now, not at the next write.
        // clang-format off
        EM_ASM(Module.salvoSync && Module.salvoSync(););
        // clang-format on
        return saved && !pageFailing();
    }
    bool hasUnsaved() const override { return inner_->hasUnsaved() || pageFailing(); }
    // The page could not read the saved game: the store holds this run's writes and defaults.
    bool readable() const override { return inner_->readable() && !pageUnread(); }
    bool writable() const override { return inner_->writable() && !pageUnread(); }
    void refresh() override { inner_->refresh(); }
    void setWriteWait(int ms) override { inner_->setWriteWait(ms); }
    std::string lastError() const override {
        return pageFailing() ? "the browser's storage refused the copy" : inner_->lastError();
    }
    std::vector<std::pair<std::string, std::int32_t>> all() const override { return inner_->all(); }
    void reserveKey(std::string_view key) override { inner_->reserveKey(key); }

private:
    // The page retries a failed copy by itself; this only reports it.
    // clang-format off
    static bool pageFailing() { return EM_ASM_INT(return Module.salvoSaveFailing ? 1 : 0;) != 0; }
    static bool pageUnread() { return EM_ASM_INT(return Module.salvoStoreUnread ? 1 : 0;) != 0; }
    // clang-format on

    std::unique_ptr<PreferencesBackend> inner_;
};

} // namespace

std::unique_ptr<PreferencesBackend> makeWebStore(std::unique_ptr<PreferencesBackend> onPageFiles) {
    return std::make_unique<WebStore>(std::move(onPageFiles));
}

} // namespace engine::web
