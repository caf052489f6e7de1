#pragma once
// Keeps trying to save what the preferences store could not (a full disk, a read-only file or
// mount, the file locked by another program), keeps trying to read a store that could not be
// read, takes in what other processes write to it, and says once per run which line the player
// should see. Components never hear of a failed write: the store's reads still give the value,
// and it goes to disk as soon as the disk takes it.
namespace engine {

class PreferencesBackend;

class SaveWatch {
public:
    static constexpr double kRetrySeconds = 2; // of real time, so a paused game retries too
    static constexpr const char* kNotice = "Progress could not be saved";
    static constexpr const char* kUnreadNotice = "Saved progress could not be read";

    // Once a frame, after the frame's own writes.
    void update(PreferencesBackend& store, double realDt);
    // The line to show the player now, once; null when there is none.
    const char* takeNotice();
    bool told() const { return toldUnsaved_ || toldUnread_; }

private:
    const char* pending_ = nullptr;
    double sinceRetry_ = 0;
    bool toldUnsaved_ = false, toldUnread_ = false;
};

} // namespace engine
