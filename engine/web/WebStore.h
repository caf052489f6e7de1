#pragma once
// The preferences store of the browser's page: the SQLite store on the page's file system, which
// the page copies to the browser's storage after each frame that wrote (web/index.html). A write
// is committed once SQLite has it in memory, and saved once the page's copy has completed; a copy
// that failed (a full quota, storage gone) counts as unsaved here, and a saved game the page
// could not read as unreadable, so SaveWatch tells the player once, as on the desktop, while the
// page retries.
#include <memory>

#include "engine/prefs/Preferences.h"

namespace engine::web {

std::unique_ptr<PreferencesBackend> makeWebStore(std::unique_ptr<PreferencesBackend> onPageFiles);

} // namespace engine::web
