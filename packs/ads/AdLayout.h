#pragma once
// Where the house adverts go on a screen of a given size in pixels (origin top-left), and
// how they look.
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/ui/Gui.h"
#include "packs/ads/AdTypes.h"

namespace packs::adlayout {

// The house adverts are flat shapes in the house colours (blue, with an amber call to act).
inline const engine::GuiLook kBannerLook{{0.10f, 0.45f, 0.85f}, 1, {}};
inline const engine::GuiLook kAccentLook{{0.98f, 0.75f, 0.15f}, 1, {"builtin:button"}};
inline const engine::GuiLook kBackdropLook{{0, 0, 0}, 0.85f, {}};
inline const engine::GuiLook kInterstitialLook{{0.10f, 0.45f, 0.85f}, 1, {}};
inline const engine::GuiLook kVideoLook{{0.05f, 0.30f, 0.35f}, 1, {}};
inline const engine::GuiLook kIconLook{{0.95f, 0.95f, 0.92f}, 1, {"builtin:button"}};
inline const engine::GuiLook kTextLook{{1, 1, 1}, 0.55f, {}};
inline const engine::GuiLook kCloseLook{{1, 1, 1}, 1, {"builtin:round"}};
inline const engine::GuiLook kCloseMarkLook{{0.15f, 0.15f, 0.15f}, 1, {"builtin:round"}};
inline const engine::GuiLook kSkipLook{{1, 1, 1}, 0.9f, {"builtin:button"}};
inline const engine::GuiLook kCountdownLook{{0.98f, 0.75f, 0.15f}, 1, {}};

// Pixels per density-independent pixel. There is no display density to ask, so it follows
// the screen's short side, taken as a phone's 360 units.
float density(engine::Vec2 screen);

// A smart banner spans the width the system leaves and is 32, 50 or 90 units high by the
// screen's height; a medium rectangle is 300 x 250 units. Both keep inside the safe area.
engine::Rect bannerRect(AdSize size, AdPosition position, engine::Vec2 screen, const engine::SafeArea& safe);

// The controls of a full-screen advert, inside the safe area: close and skip at the top
// centre, where no screen of the game has a control, so a tap aimed at one that lands just
// after the advert went meets nothing; the countdown bar along the bottom, as long as the
// share of the video still to run.
engine::Rect closeControl(engine::Vec2 screen, const engine::SafeArea& safe);
engine::Rect skipControl(engine::Vec2 screen, const engine::SafeArea& safe);
engine::Rect countdownBar(engine::Vec2 screen, const engine::SafeArea& safe, float fractionLeft);
// The call-to-act button inside an advert's area.
engine::Rect accentIn(const engine::Rect& area);

// A house advert over `area`: the body in `body`, the game's icon, two lines standing for
// its name and pitch, and the call-to-act button.
void drawHouseAdvert(engine::Gui& gui, const engine::Rect& area, const engine::GuiLook& body);

} // namespace packs::adlayout
