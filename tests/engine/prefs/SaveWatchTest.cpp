// A save that fails in play: retried until it goes through, and the player told once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/prefs/SaveWatch.h"
#include "engine/sqlite/SqlitePreferences.h"
#include "engine/ui/UiText.h"
#include "tests/support/Scratch.h"

using namespace engine;

namespace {

// A store on a disk that is full until the test says otherwise.
class FullDisk final : public PreferencesBackend {
public:
    bool has(std::string_view key) const override { return values_.count(std::string(key)) > 0; }
    bool get(std::string_view key, std::int32_t& out) const override {
        auto it = values_.find(std::string(key));
        if (it == values_.end()) return false;
        out = it->second;
        return true;
    }
    bool set(std::string_view key, std::int32_t value) override {
        values_[std::string(key)] = value;
        if (full)
            pending_[std::string(key)] = value;
        else
            disk[std::string(key)] = value;
        return !full;
    }
    bool retryUnsaved() override {
        ++retries;
        if (full) return false;
        disk.insert(pending_.begin(), pending_.end());
        pending_.clear();
        return true;
    }
    bool flush() override { return retryUnsaved(); }
    bool hasUnsaved() const override { return !pending_.empty(); }
    std::vector<std::pair<std::string, std::int32_t>> all() const override {
        return {values_.begin(), values_.end()};
    }

    bool full = true;
    int retries = 0;
    std::map<std::string, std::int32_t> disk;

private:
    std::map<std::string, std::int32_t> values_, pending_;
};

std::string noticeText(World& w) {
    SceneObject* text = w.findByPath("SaveNotice/Band/Text");
    return text && text->getComponent<UiText>() ? text->getComponent<UiText>()->text : "";
}

TEST(SaveWatchTest, AFailedSaveIsRetriedAndThePlayerToldOnce) {
    Engine e;
    auto owned = std::make_unique<FullDisk>();
    FullDisk& store = *owned;
    e.prefs().setBackend(std::move(owned));
    const double dt = 1.0 / 60;
    e.frame(dt);
    EXPECT_EQ(e.world().findByPath("SaveNotice"), nullptr) << "nothing to say while saves go through";

    e.prefs().setInt("cash", 300);
    EXPECT_EQ(e.prefs().getInt("cash"), 300) << "the game reads what it wrote";
    e.frame(dt);
    EXPECT_EQ(noticeText(e.world()), SaveWatch::kNotice);
    EXPECT_EQ(store.retries, 0);

    // Retried every two seconds of real time, also while the game is paused.
    e.clock().setScale(0);
    for (int i = 0; i < 130; ++i) e.frame(dt);
    EXPECT_EQ(store.retries, 1);
    // The line goes after four seconds, and a later failure does not bring it back.
    for (int i = 0; i < 130; ++i) e.frame(dt);
    EXPECT_EQ(e.world().findByPath("SaveNotice"), nullptr);
    e.prefs().setInt("gp2", 1);
    for (int i = 0; i < 10; ++i) e.frame(dt);
    EXPECT_EQ(e.world().findByPath("SaveNotice"), nullptr);
    EXPECT_TRUE(e.saveWatch().told());

    // Room on the disk again: the next retry saves everything, and retrying stops.
    store.full = false;
    for (int i = 0; i < 130; ++i) e.frame(dt);
    EXPECT_EQ(store.disk, (std::map<std::string, std::int32_t>{{"cash", 300}, {"gp2", 1}}));
    const int retries = store.retries;
    for (int i = 0; i < 300; ++i) e.frame(dt);
    EXPECT_EQ(store.retries, retries);
}

// Another process holds the store's write lock: no frame waits for it, the retries go on, and
// the value is on disk once the lock is gone.
TEST(SaveWatchTest, ALockedStoreStallsNoFrameAndIsSavedOnceFree) {
    testproc::ScratchDir dir;
    const std::string path = dir / "prefs.db";
    int waitedMs = 0; // what the store's waits for the lock would have taken
    Engine e;
    e.prefs().setBackend(openSqlitePreferences(path, nullptr, {.sleep = [&](int ms) { waitedMs += ms; }}));
    e.prefs().setInt("cash", 100);
    const double dt = 0.1;
    {
        testproc::StoreWriteLock other(path);
        ASSERT_TRUE(other.held());
        e.prefs().setInt("cash", 250);
        EXPECT_EQ(waitedMs, 0) << "the write in the frame";
        for (int i = 0; i < 50; ++i) { // five seconds: two retries
            e.frame(dt);
            ASSERT_EQ(waitedMs, 0) << "frame " << i;
        }
        EXPECT_TRUE(e.prefs().backend().hasUnsaved());
        EXPECT_TRUE(e.saveWatch().told());
        EXPECT_EQ(e.prefs().getInt("cash"), 250);
    }
    for (int i = 0; i < 21; ++i) e.frame(dt);
    EXPECT_FALSE(e.prefs().backend().hasUnsaved());
    EXPECT_EQ(waitedMs, 0);
    std::int32_t cash = 0;
    EXPECT_TRUE(openSqlitePreferences(path)->get("cash", cash));
    EXPECT_EQ(cash, 250);
}

// A store that cannot be written, or not even read, at start is said at once, before any write;
// once it can be read, the player's values replace the defaults the run started on.
TEST(SaveWatchTest, AStoreUnusableAtStartIsSaidAtOnceAndTriedAgain) {
    testproc::ScratchDir dir;
    const double dt = 0.1;
    {
        const std::string path = dir / "later.db";
        openSqlitePreferences(path)->set("cash", 2000);
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(18);
        f.put(char(0x12)); // a write format newer than this build knows
        f.close();
        Engine e;
        e.prefs().setBackend(openSqlitePreferences(path));
        e.frame(dt);
        EXPECT_EQ(noticeText(e.world()), SaveWatch::kNotice);
        EXPECT_TRUE(e.prefs().readable());
        EXPECT_EQ(e.prefs().getInt("cash"), 2000);
    }
    const std::string path = dir / "saves/prefs.db";
    std::ofstream(dir / "saves") << "a file where the folder should be";
    Engine e;
    e.prefs().setBackend(openSqlitePreferences(path));
    e.prefs().setInt("cash", 0); // what the main menu writes on a store without cash
    e.frame(dt);
    EXPECT_EQ(noticeText(e.world()), SaveWatch::kUnreadNotice);
    EXPECT_FALSE(e.prefs().readable());

    std::filesystem::remove(dir / "saves");
    openSqlitePreferences(path)->set("cash", 2000);
    for (int i = 0; i < 21; ++i) e.frame(dt);
    EXPECT_TRUE(e.prefs().readable());
    EXPECT_EQ(e.prefs().getInt("cash"), 2000);
    EXPECT_FALSE(e.prefs().backend().hasUnsaved());
}

} // namespace
