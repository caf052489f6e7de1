#pragma once
// Keeps trying to save what the preferences store could not (a full disk, the file locked by
// another program), and tells the player once per run, with one short line on screen, that
// progress could not be saved. Components never hear of a failed write: the store's reads
// still give the value, and it goes to disk as soon as the disk takes it.
#include "engine/core/Handle.h"

namespace engine {

class Engine;

class SaveWatch {
public:
    static constexpr double kRetrySeconds = 2; // of real time, so a paused game retries too
    static constexpr double kNoticeSeconds = 4;
    static constexpr const char* kNotice = "Progress could not be saved";

    // Once a frame, after the frame's own writes.
    void update(Engine& engine, double realDt);
    bool told() const { return told_; }

private:
    void showNotice(Engine& engine);

    ObjectRef notice_;
    double noticeLeft_ = 0, sinceRetry_ = 0;
    bool told_ = false;
};

} // namespace engine
