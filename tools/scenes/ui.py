"""The game's screens as retained UI: the mission HUD and dialogs (templates), and the pieces the
menus share. Every canvas is authored for 1280 x 720. Touch targets are at least 96 units in
both sides: on a 2400 x 1080 phone of about 400 dpi, with the camera notch and the gesture bar
inset, the canvas scales by about 1.55, which makes 96 units some 9.4 mm under the thumb."""

from scenelib import button, call, comp, image, label, obj, rect, stretch, text

REF = [1280, 720]
TOUCH = 96  # the least side of anything a finger presses
AMBER = (0.95, 0.6, 0.15)
STEEL = (0.26, 0.4, 0.54)
SLATE = (0.11, 0.13, 0.16)
PANEL = (0.15, 0.18, 0.21)
GREEN = (0.3, 0.6, 0.3)
RED = (0.78, 0.2, 0.15)
LIGHT = (0.86, 0.88, 0.9)
MUTED = (0.62, 0.66, 0.7)
CLICK = "sounds/click.wav"
UI = "textures/ui/"


def canvas(name, children, comps=(), sort=0, active=None):
    c = [comp("UiCanvas", referenceResolution=REF, matchWidthOrHeight=0.5, sortOrder=sort)] + list(comps)
    return obj(name, comps=c, children=children, active=active)


def power_slider(name, r, path, **fields):
    """A slider whose hit area is a finger high around a slim track; `path` names it for its
    fill and handle references."""
    return obj(name, comps=[r, comp("UiSlider", fillRect=path + "/Fill", handleRect=path + "/Handle", **fields)],
               children=[
                   obj("Track", comps=[rect((0, 0.5), (0.5, 0.5), (0, 0), (0, 40), anchor_max=(1, 0.5)),
                                       image((0.07, 0.08, 0.09), sprite="builtin:button", alpha=0.9,
                                             raycast=False)]),
                   obj("Fill", comps=[rect((0, 0.5), (0, 0.5), (4, 0), (0, 28), anchor_max=(1, 0.5)),
                                      image(AMBER, sprite="builtin:button", raycast=False)]),
                   obj("Handle", comps=[rect((1, 0.5), (0.5, 0.5), (0, 0), (52, 52)),
                                        image((0.96, 0.96, 0.93), sprite="builtin:round", raycast=False)]),
               ])


def dim(alpha=0.6):
    return obj("Dim", comps=[stretch(), image((0, 0, 0), alpha=alpha)])


def dialog_panel(title, subtitle, buttons, size=(640, 480), title_color=AMBER, extra=(), gap=0):
    """A centred dialog: a dimmed screen, a panel, a title, a line, `extra` pieces in a band
    `gap` high below the line, and a column of buttons."""
    w, h = size
    kids = [
        obj("Header", comps=[rect((0.5, 1), (0.5, 1), (0, -8), (w - 16, 84)), image((0.08, 0.09, 0.11), alpha=0.9,
                                                                                       sprite="builtin:button")],
            children=[label("Title", title, 44, title_color)]),
        label("Subtitle", subtitle, 24, LIGHT, r=rect((0.5, 1), (0.5, 1), (0, -98), (w - 60, 36))),
    ]
    kids += list(extra)
    y = -146 - gap
    for b in buttons:
        b["components"][0] = rect((0.5, 1), (0.5, 1), (0, y), (400, TOUCH))
        kids.append(b)
        y -= TOUCH + 10
    # Low on the screen: clear of the health bars over the targets near the horizon (they are
    # drawn over every canvas), and in reach of the thumbs.
    panel = obj("Panel", comps=[rect((0.5, 0), (0.5, 0), (0, 16), (w, h)),
                                image(PANEL, sprite="builtin:button", alpha=0.97)], children=kids)
    return [dim(), panel]


def dialog_button(name, caption, color, op):
    return button(name, rect(), color, caption, on_click=[call(".", "Pause", op)], font=32)


# ---- Mission dialogs: the object named "controller" ----------------------------------------

def mission_dialogs():
    pause = obj("PauseMenu", active=False, comps=[stretch()], children=dialog_panel(
        "PAUSED", "The battle waits for you.", [
            dialog_button("Resume", "RESUME", AMBER, "Resume"),
            dialog_button("Restart", "RESTART", STEEL, "Restart"),
            dialog_button("Menu", "MAIN MENU", STEEL, "Menu"),
        ]))
    over = obj("GameOver", active=False, comps=[stretch()], children=dialog_panel(
        "MISSION FAILED", "Your launcher was destroyed.", [
            dialog_button("Restart", "TRY AGAIN", AMBER, "Restart"),
            watch_video_button("WatchVideo", rect(), "GameOver/Panel/WatchVideo", 32),
            dialog_button("Menu", "MAIN MENU", STEEL, "Menu"),
        ], size=(640, 536), title_color=(1.0, 0.42, 0.32), gap=58,
            extra=[cash_pill("Cash", rect((0.5, 1), (0.5, 1), (0, -140), (220, 48)))]))
    stars = star_row("Stars", rect((0.5, 1), (0.5, 1), (0, -140), (240, 72)), 64, "Complete/Panel/Stars")
    done = obj("Complete", active=False, comps=[stretch()], children=dialog_panel(
        "MISSION COMPLETE", "Every target destroyed. The next mission is open.", [
            dialog_button("Next", "NEXT MISSION", GREEN, "next"),
            dialog_button("Restart", "PLAY AGAIN", STEEL, "Restart"),
            dialog_button("Menu", "MAIN MENU", STEEL, "Menu"),
        ], size=(640, 556), title_color=(0.55, 0.95, 0.5), extra=[stars], gap=76))
    return canvas("controller", [pause, over, done], sort=10, comps=[
        comp("Pause", PauseMenu="PauseMenu", GameOverDialog="GameOver", MissionCompdialog="Complete", click=CLICK),
        comp("MissionCompleteController"),
        comp("MissionStars", Row="Complete/Panel/Stars"),
        comp("CashLabel", Amount="GameOver/Panel/Cash/Amount"),
    ])


def cash_pill(name, r, font=26, coin=36):
    """The player's cash on a dark pill, a coin to its left."""
    return obj(name, comps=[r, image((0.02, 0.03, 0.04), sprite="builtin:button", alpha=0.5, raycast=False)],
               children=[
                   obj("Coin", comps=[rect((0, 0.5), (0, 0.5), (6, 0), (coin, coin)),
                                      image(sprite=UI + "coin.png", raycast=False)]),
                   label("Amount", "0", font, (1.0, 0.86, 0.4), "left",
                         r=rect((0, 0.5), (0, 0.5), (coin + 14, 0), (r["size"][0] - coin - 20, 40))),
               ])


def star_row(name, r, size, path, mission=0):
    """Three stars side by side; `mission` 1-4 shows that mission's best, 0 what is shown to it.
    `path` names the row itself."""
    kids = [obj("S%d" % (i + 1), comps=[rect((0.5, 0.5), (0.5, 0.5), ((i - 1) * (size + 8), 0), (size, size)),
                                        image(sprite=UI + "star_off.png", raycast=False)]) for i in range(3)]
    return obj(name, comps=[r, comp("StarRow", S1=path + "/S1", S2=path + "/S2", S3=path + "/S3", Lit=UI + "star_on.png",
                                    Unlit=UI + "star_off.png", Mission=mission)], children=kids)


def watch_video_button(name, r, path, font=28):
    """A rewarded video for 100 cash, where players look for one: the store and the failed mission.
    `path` names the button itself, which carries the component."""
    return button(name, r, (0.45, 0.3, 0.62), "WATCH VIDEO  +100", font=font,
                  on_click=[call(path, "watchvideoo", "watchvideo")], extra=[comp("watchvideoo")])


# ---- Mission HUD ----------------------------------------------------------------------------

def caption(name, t, pos, width):
    """A small label on a dark pill, readable over sand and snow alike."""
    return obj(name, comps=[rect((0, 0), (0.5, 0), pos, (width, 26)),
                            image((0.04, 0.05, 0.06), sprite="builtin:button", alpha=0.6, raycast=False)],
               children=[label("Text", t, 17, LIGHT)])


def icon_button(name, r, color, icon, icon_size=(64, 64), **kw):
    return button(name, r, color, icon=UI + icon + ".png", icon_size=icon_size, **kw)


def mission_hud():
    pips = []
    for i in range(10):
        # I1 is the last to empty: it sits on the left.
        pips.append(obj("I%d" % (i + 1), comps=[rect((0, 0.5), (0, 0.5), (i * 27, 0), (22, 32)),
                                                 image(sprite=UI + "pip_full.png", raycast=False)]))
    top_bar = obj("TopBar", comps=[rect((0, 1), (1, 1), (0, 0), (-200, TOUCH + 4), anchor_max=(1, 1)),
                                    image((0.05, 0.06, 0.07), alpha=0.62, raycast=False)], children=[
        label("MissionName", "MISSION", 26, (1, 1, 1), "left", r=rect((0, 0.5), (0, 0.5), (22, 0), (396, 40))),
        cash_pill("Cash", rect((1, 0.5), (1, 0.5), (-524, 0), (150, 44)), 24, 34),
        label("ArmourLabel", "ARMOUR", 20, MUTED, "right", r=rect((1, 0.5), (1, 0.5), (-400, 0), (110, 30))),
        obj("Pips", comps=[rect((1, 0.5), (0, 0.5), (-378, 0), (270, 34))], children=pips),
        icon_button("PauseButton", rect((1, 0.5), (1, 0.5), (-10, 0), (TOUCH, TOUCH)), STEEL, "pause", (52, 52)),
    ])
    radar = icon_button("RadarButton", rect((0, 1), (0, 1), (10, -236), (180, TOUCH)), (0.18, 0.42, 0.26), "radar",
                        (44, 44), children=[label("Caption", "RADAR", 22, (1, 1, 1), "left",
                                                  r=rect((0, 0.5), (0, 0.5), (56, 0), (110, 40)))])
    # The icon sits left of the caption.
    radar["children"][0]["components"][0] = rect((0, 0.5), (0, 0.5), (10, 0), (44, 44))
    aim_caption = obj("AimCaption", comps=[rect((1, 1), (0, 1), (-318, -100), (140, 28)),
                                           image((0.04, 0.05, 0.06), sprite="builtin:button", alpha=0.6,
                                                 raycast=False)],
                      children=[label("Text", "TARGET VIEW", 17, (1.0, 0.85, 0.5))])

    # Left to right: the turn pair, the elevation column and the power panel, a finger's width each.
    def turn(name, icon, x, down, up):
        return icon_button(name, rect((0, 0), (0, 0), (x, 24), (108, 108)), STEEL, icon, (70, 70),
                           on_down=[call("Simple/" + name, "touchbtn", down)],
                           on_up=[call("Simple/" + name, "touchbtn", up)],
                           extra=[comp("touchbtn")])

    def elevate(name, icon, y, direction):
        return icon_button(name, rect((0, 0), (0, 0), (250, y), (100, 100)), (0.3, 0.36, 0.42), icon, (56, 56),
                           on_down=[call("Simple/" + name, "ElevationButton", "OnPointerDown")],
                           on_up=[call("Simple/" + name, "ElevationButton", "OnPointerUp")],
                           extra=[comp("ElevationButton", direction=direction)])

    simple = obj("Simple", active=False, comps=[stretch()], children=[
        turn("TurnLeft", "arrow_left", 16, "OnPointerDown", "OnPointerUp"),
        turn("TurnRight", "arrow_right", 132, "pointright", "stop"),
        elevate("Raise", "arrow_up", 132, 1),
        elevate("Lower", "arrow_down", 24, -1),
        caption("TurnCaption", "TURN", (128, 138), 92),
        caption("ElevCaption", "ELEVATION", (300, 240), 128),
    ])
    # The slider spans the screen's x from 468 to 840 at the reference size, as it always has:
    # recorded input scripts set the power by tapping along it.
    slider = power_slider("Slider", rect((0, 0), (0, 0), (112, 4), (372, TOUCH)), "Power/Slider",
                          minValue=0.5, maxValue=3, value=1.8)
    # The last shot's power and heading, beside the slider, from the first launch on.
    last_shot = obj("LastShot", active=False, comps=[
        rect((0.5, 1), (0.5, 0), (0, 6), (300, 34)),
        image((0.04, 0.05, 0.06), sprite="builtin:button", alpha=0.7, raycast=False)],
        children=[label("Text", "", 20, (1.0, 0.85, 0.5))])
    power = obj("Power", active=False, comps=[rect((0, 0), (0, 0), (356, 24), (596, 130))], children=[
        obj("Back", comps=[stretch(), image((0.05, 0.06, 0.07), sprite="builtin:button", alpha=0.55, raycast=False)]),
        label("Caption", "POWER", 20, MUTED, r=rect((0.5, 1), (0.5, 1), (0, -4), (200, 26))),
        button("Minus", rect((0, 0), (0, 0), (8, 8), (TOUCH, TOUCH)), (0.3, 0.36, 0.42), "-", font=40),
        slider,
        button("Plus", rect((1, 0), (1, 0), (-8, 8), (TOUCH, TOUCH)), (0.3, 0.36, 0.42), "+", font=40),
        last_shot,
    ])
    fire = button("FireButton", rect((1, 0), (1, 0), (-24, 24), (164, 150)), (0.85, 0.18, 0.12), "FIRE", font=44,
                  active=False)
    turret_fire = button("TurretFire", rect((1, 0), (1, 0), (-24, 24), (200, 130)), (0.85, 0.18, 0.12), "FIRE", font=40,
                         active=False, children=[
                             label("Hint", "Tap the ground to mark a target", 22, (1, 1, 1),
                                   r=rect((1, 1), (1, 0), (0, 16), (420, 30)))])
    guidance = button("Guidance", rect((1, 0), (1, 0), (-244, 24), (190, TOUCH)), STEEL, "GUIDANCE", font=26,
                      active=False)
    # What a strike did, floating over where it struck (placed by HitFeedback each frame).
    floaters = obj("Floaters", comps=[stretch()], children=[
        obj("F%d" % (i + 1), comps=[rect((0, 0), (0.5, 0.5), (0, 0), (200, 46)),
                                    image((0.03, 0.03, 0.04), sprite="builtin:button", alpha=0.6, raycast=False)],
            children=[label("Text", "", 32, (1, 1, 1))]) for i in range(8)])
    children = [floaters, top_bar, radar, aim_caption, simple, power, fire, turret_fire, guidance, first_shot_guide()]
    return canvas("HUD", children, comps=[
        comp("HealthController", Empty=UI + "pip_empty.png",
             **{"I%d" % (i + 1): "TopBar/Pips/I%d" % (i + 1) for i in range(10)}),
        comp("ControlSwitch", SimpleControl="Simple", simpleFireButton="FireButton", simpleSlider="Power",
             advancedFirebutton="TurretFire", advancedChangeButton="Guidance"),
        comp("LastShot", Marker="ShotMarker", Label="Power/LastShot/Text", LabelBox="Power/LastShot"),
        comp("HitFeedback", Floaters=["Floaters/F%d" % (i + 1) for i in range(8)]),
        comp("CashLabel", Amount="TopBar/Cash/Amount"),
        comp("ImpactShake"),
        comp("FirstShotGuide", enabled=False, TurnHint="Guide/Turn", PowerHint="Guide/Power", FireHint="Guide/Fire"),
    ])


def first_shot_guide():
    """Mission 1's first-shot hints, one at a time, each beside the control it names."""
    def hint(name, r, line, arrow, arrow_pos):
        return obj(name, active=False, comps=[r, image((0.05, 0.06, 0.07), sprite="builtin:button", alpha=0.86,
                                                       raycast=False)], children=[
            label("Text", line, 24, (1.0, 0.86, 0.4)),
            obj("Arrow", comps=[rect((0.5, 0), (0.5, 0.5), arrow_pos, (44, 44)),
                                image(AMBER, sprite=UI + arrow + ".png", raycast=False)]),
        ])
    return obj("Guide", comps=[stretch()], children=[
        hint("Turn", rect((0, 0), (0, 0), (16, 196), (360, 52)), "1. TURN toward a target", "arrow_down", (-62, -26)),
        hint("Power", rect((0, 0), (0, 0), (430, 200), (430, 52)), "2. Set the POWER: drag the slider", "arrow_down",
             (0, -26)),
        hint("Fire", rect((1, 0), (1, 0), (-24, 196), (300, 52)), "3. Press FIRE!", "arrow_down", (66, -26)),
    ])


TEMPLATES = {"MissionHud": mission_hud, "MissionDialogs": mission_dialogs}
