#include "engine/prefs/SaveWatch.h"

#include "engine/prefs/Preferences.h"

namespace engine {

void SaveWatch::update(PreferencesBackend& store, double realDt) {
    store.refresh();
    const bool unread = !store.readable();
    if (!unread && store.writable() && !store.hasUnsaved()) {
        sinceRetry_ = 0;
        return;
    }
    // A store that cannot be read says so first: its money and missions are not the player's.
    if (unread && !toldUnread_) {
        toldUnread_ = true;
        pending_ = kUnreadNotice;
    } else if (!unread && !toldUnsaved_ && !toldUnread_) {
        toldUnsaved_ = true;
        pending_ = kNotice;
    }
    if ((sinceRetry_ += realDt) >= kRetrySeconds) {
        sinceRetry_ = 0;
        store.retryUnsaved();
    }
}

const char* SaveWatch::takeNotice() {
    const char* line = pending_;
    pending_ = nullptr;
    return line;
}

} // namespace engine
