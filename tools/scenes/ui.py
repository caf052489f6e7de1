"""The game's screens as retained UI: the mission HUD and dialogs (templates), and the pieces the
menus share. Every canvas is authored for 1280 x 720. Touch targets are at least 96 units in
both sides: on a 2400 x 1080 phone of about 400 dpi, with the camera notch and the gesture bar
inset, the canvas scales by about 1.55, which makes 96 units some 9.4 mm under the thumb."""

from scenelib import button, call, comp, compact, image, label, obj, rect, stretch, text

REF = [1280, 720]
TOUCH = 96  # the least side of anything a finger presses
# On a phone whose density is known a canvas unit is never under this: TOUCH units stay 9 mm
# under the thumb, and the smallest text (22 units) 2 mm high.
MIN_UNIT_MM = 9.0 / TOUCH
FONT_LEAST = 22
# A canvas with fewer units than this across or up (a small, dense phone; a banner strip on a
# wide one) folds its rows: see the compact placements beside the rects.
COMPACT = (1150, 650)
NARROW = (COMPACT[0], 0)
LOW = (0, COMPACT[1])
# The power slider and the launch force per unit of it: the force runs from 325 to 1950, as it
# did with a force per unit of 650 on a slider from 0.5 to 3, in steps a fifth as large.
LAUNCH_POWER = 130
POWER_MIN, POWER_MAX, POWER_START = 2.5, 15, 9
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
    c = [comp("UiCanvas", referenceResolution=REF, matchWidthOrHeight=0.5, sortOrder=sort,
              minUnitMillimetres=round(MIN_UNIT_MM, 4))] + list(comps)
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


def dialog_panel(title, subtitle, buttons, size=None, title_color=AMBER, extra=(), gap=0):
    """A centred dialog: a dimmed screen, a panel, a title, a line, `extra` pieces in a band
    `gap` high below the line, and a column of buttons (a pair in a list shares a row). It fits
    a canvas 492 units high (a small phone with the banner strip kept)."""
    w, h = size if size else (640, 154 + gap + len(buttons) * (TOUCH + 8))
    kids = [
        obj("Header", comps=[rect((0.5, 1), (0.5, 1), (0, -8), (w - 16, 84)), image((0.08, 0.09, 0.11), alpha=0.9,
                                                                                       sprite="builtin:button")],
            children=[label("Title", title, 44, title_color)]),
        label("Subtitle", subtitle, 24, LIGHT, r=rect((0.5, 1), (0.5, 1), (0, -98), (w - 60, 36))),
    ]
    kids += list(extra)
    y = -146 - gap
    for b in buttons:
        if isinstance(b, list):
            n = len(b)
            each = (w - 48 - 12 * (n - 1)) / n
            for i, side in enumerate(b):
                side["components"][0] = rect((0.5, 1), (0.5, 1), ((i - (n - 1) / 2) * (each + 12), y), (each, TOUCH))
                kids.append(side)
        else:
            b["components"][0] = rect((0.5, 1), (0.5, 1), (0, y), (400, TOUCH))
            kids.append(b)
        y -= TOUCH + 8
    # Low on the screen: clear of the health bars over the targets near the horizon (they are
    # drawn over every canvas), and in reach of the thumbs.
    panel = obj("Panel", comps=[rect((0.5, 0), (0.5, 0), (0, 12), (w, h)),
                                image(PANEL, sprite="builtin:button", alpha=0.97)], children=kids)
    return [dim(), panel]


def dialog_button(name, caption, color, op, font=32):
    return button(name, rect(), color, caption, on_click=[call(".", "Pause", op)], font=font)


SHARE_COLOR = (0.2, 0.46, 0.5)


def share_button(name, caption, op, font=28):
    """Asks the host for a link of this run (ShareLinks): `op` "shareReplay" or "challenge"."""
    return button(name, rect(), SHARE_COLOR, caption, on_click=[call(".", "ShareLinks", op)], font=font)


def share_line(name, r=None, align="left"):
    """Where the host's answer to SHARE shows ("Link copied"), beside the button."""
    return label(name, "", FONT_LEAST, (1.0, 0.86, 0.4), align, r=r if r else rect())


# ---- Mission dialogs: the object named "controller" ----------------------------------------

def mission_dialogs():
    pause = obj("PauseMenu", active=False, comps=[stretch()], children=dialog_panel(
        "PAUSED", "The battle waits for you.", [
            dialog_button("Resume", "RESUME", AMBER, "Resume"),
            [dialog_button("Restart", "RESTART", STEEL, "Restart"), dialog_button("Menu", "MAIN MENU", STEEL, "Menu")],
            [share_button("Share", "SHARE", "shareReplay"), share_line("ShareLine")],
        ]))
    # The rewarded video sits with the way out; the cash it pays shows above them, and the
    # answer to SHARE over its button.
    over = obj("GameOver", active=False, comps=[stretch()], children=dialog_panel(
        "MISSION FAILED", "Your launcher was destroyed.", [
            [dialog_button("Restart", "TRY AGAIN", AMBER, "Restart"), share_button("Share", "SHARE", "shareReplay")],
            [watch_video_button("WatchVideo", rect(), "GameOver/Panel/WatchVideo", 26),
             dialog_button("Menu", "MAIN MENU", STEEL, "Menu")],
        ], title_color=(1.0, 0.42, 0.32), gap=56,
            extra=[cash_pill("Cash", rect((0.5, 1), (0.5, 1), (-146, -142), (220, 48))),
                   share_line("ShareLine", rect((0.5, 1), (0.5, 1), (146, -142), (290, 48)))]))
    # Each star over what wins it (the shots line names the mission's par, set per mission), then
    # the battle in numbers (MissionReport) with the answer to SHARE under it, the two links
    # beside them, and the three ways on in one row.
    w = 880
    stars = star_row("Stars", rect((0.5, 1), (0.5, 1), (0, -138), (700, 58)), 58, "Complete/Panel/Stars", gap=176)
    stars["children"] += [label("Why%d" % (i + 1), why, FONT_LEAST, MUTED,
                                r=rect((0.5, 0), (0.5, 1), ((i - 1) * 234, -2), (228, 28)))
                          for i, why in enumerate(("MISSION WON", "PAR SHOTS OR FEWER", "HALF ARMOUR KEPT"))]
    report = label("Report", "", 26, LIGHT, "left", r=rect((0, 1), (0, 1), (24, -234), (440, 64)))
    line = share_line("ShareLine", rect((0, 1), (0, 1), (24, -298), (440, 30)))
    links = [button("Share", rect((1, 1), (1, 1), (-24 - 184 - 12, -234), (150, TOUCH)), SHARE_COLOR, "SHARE",
                    on_click=[call(".", "ShareLinks", "shareReplay")], font=28),
             button("Challenge", rect((1, 1), (1, 1), (-24, -234), (184, TOUCH)), SHARE_COLOR, None,
                    on_click=[call(".", "ShareLinks", "challenge")],
                    children=[label("Label", "CHALLENGE\nA FRIEND", 24, (1, 1, 1))])]
    done = obj("Complete", active=False, comps=[stretch()], children=dialog_panel(
        "MISSION COMPLETE", "Every target destroyed. The next mission is open.", [
            [dialog_button("Next", "NEXT MISSION", GREEN, "next"), dialog_button("Restart", "PLAY AGAIN", STEEL, "Restart"),
             dialog_button("Menu", "MAIN MENU", STEEL, "Menu")],
        ], size=(w, 154 + 192 + TOUCH + 8), title_color=(0.55, 0.95, 0.5), extra=[stars, report, line] + links,
            gap=192))
    challenge = challenge_dialog()
    shares = ["PauseMenu/Panel/Share", "GameOver/Panel/Share", "Complete/Panel/Share", "Complete/Panel/Challenge",
              "Challenge/Panel/SendBack"]
    return canvas("controller", [pause, over, done, challenge], sort=10, comps=[
        comp("Pause", PauseMenu="PauseMenu", GameOverDialog="GameOver", MissionCompdialog="Complete",
             ChallengeDialog="Challenge", click=CLICK),
        comp("MissionCompleteController"),
        comp("MissionStars", Row="Complete/Panel/Stars"),
        comp("MissionReport", Stars=".", Text="Complete/Panel/Report"),
        comp("CashLabel", Amount="GameOver/Panel/Cash/Amount"),
        comp("ShareLinks", Score=".", Buttons=shares,
             Lines=["PauseMenu/Panel/ShareLine", "GameOver/Panel/ShareLine", "Complete/Panel/ShareLine",
                    "Challenge/Panel/ShareLine"], click=CLICK),
        comp("ChallengeResult", Score=".", Verdict="Challenge/Panel/Header/Title",
             **{"%s%s" % (side, row): "Challenge/Panel/%s/%s%s" % (row, side, "" if row == "Stars" else "/Value")
                for side in ("Their", "Your") for row in ("Shots", "Time", "Armour", "Stars")},
             Marks=["Challenge/Panel/%s/%s/Mark" % (row, side)
                    for side in ("Their", "Your") for row in ("Shots", "Time", "Armour", "Stars")]),
    ])


def challenge_dialog():
    """A challenge's end, won or lost: the friend's result beside the player's, a row each for
    shots, time, armour and stars, the better of each on a green mark (ChallengeResult)."""
    cols = (-250, 10, 250)  # the row's name, theirs, yours
    head = [label("Heads%d" % i, t, FONT_LEAST, MUTED, r=rect((0.5, 1), (0.5, 1), (x, -136), (220, 28)))
            for i, (x, t) in enumerate(zip(cols[1:], ("YOUR FRIEND", "YOU")))]
    rows = []
    for i, (row, name) in enumerate((("Shots", "SHOTS"), ("Time", "TIME"), ("Armour", "ARMOUR"), ("Stars", "STARS"))):
        y = -166 - i * 36
        kids = [label("Name", name, FONT_LEAST, MUTED, "right", r=rect((0.5, 0.5), (0.5, 0.5), (cols[0], 0), (200, 32)))]
        for side, x in (("Their", cols[1]), ("Your", cols[2])):
            mark = obj("Mark", active=False, comps=[stretch(), image(GREEN, sprite="builtin:button", alpha=0.55,
                                                                     raycast=False)])
            cell = rect((0.5, 0.5), (0.5, 0.5), (x, 0), (200, 32))
            if row == "Stars":
                path = "Challenge/Panel/Stars/" + side
                r = star_row(side, cell, 26, path, gap=6)
                r["children"].insert(0, mark)
                kids.append(r)
            else:
                kids.append(obj(side, comps=[cell], children=[mark, label("Value", "", 24, LIGHT)]))
        rows.append(obj(row, comps=[rect((0.5, 1), (0.5, 1), (0, y), (740, 32))], children=kids))
    return obj("Challenge", active=False, comps=[stretch()], children=dialog_panel(
        "CHALLENGE", "Your friend's result beside yours", [
            [share_button("SendBack", "SEND A\nLINK BACK", "challenge", font=24),
             dialog_button("Restart", "PLAY AGAIN", STEEL, "Restart", font=28),
             dialog_button("Menu", "MAIN MENU", STEEL, "Menu", font=28)],
        ], size=(780, 154 + 168 + TOUCH + 8 + 30), title_color=AMBER, gap=168,
            extra=head + rows + [share_line("ShareLine", rect((0.5, 0), (0.5, 0), (0, 10), (700, 28)), "center")]))


def cash_pill(name, r, font=26, coin=36):
    """The player's cash on a dark pill, a coin to its left."""
    return obj(name, comps=[r, image((0.02, 0.03, 0.04), sprite="builtin:button", alpha=0.5, raycast=False)],
               children=[
                   obj("Coin", comps=[rect((0, 0.5), (0, 0.5), (6, 0), (coin, coin)),
                                      image(sprite=UI + "coin.png", raycast=False)]),
                   label("Amount", "0", font, (1.0, 0.86, 0.4), "left",
                         r=rect((0, 0.5), (0, 0.5), (coin + 14, 0), (r["size"][0] - coin - 20, 40))),
               ])


def star_row(name, r, size, path, mission=0, gap=8):
    """Three stars side by side, `gap` apart; `mission` 1-4 shows that mission's best, 0 what is
    shown to it. `path` names the row itself."""
    kids = [obj("S%d" % (i + 1), comps=[rect((0.5, 0.5), (0.5, 0.5), ((i - 1) * (size + gap), 0), (size, size)),
                                        image(sprite=UI + "star_off.png", raycast=False)]) for i in range(3)]
    return obj(name, comps=[r, comp("StarRow", S1=path + "/S1", S2=path + "/S2", S3=path + "/S3", Lit=UI + "star_on.png",
                                    Unlit=UI + "star_off.png", Mission=mission)], children=kids)


def watch_video_button(name, r, path, font=28):
    """A rewarded video for 100 cash, where players look for one: the store and the failed mission.
    `path` names the button itself, which carries the component."""
    return button(name, r, (0.45, 0.3, 0.62), "WATCH VIDEO +100", font=font,
                  on_click=[call(path, "watchvideoo", "watchvideo")], extra=[comp("watchvideoo")])


# ---- Mission HUD ----------------------------------------------------------------------------

def caption(name, t, pos, width, fold=None):
    """A small label on a dark pill, readable over sand and snow alike."""
    comps = [rect((0, 0), (0.5, 0), pos, (width, 30)),
             image((0.04, 0.05, 0.06), sprite="builtin:button", alpha=0.6, raycast=False)]
    if fold:
        comps.append(compact((0, 0), (0.5, 0), fold, (width, 30), below=NARROW))
    return obj(name, comps=comps, children=[label("Text", t, FONT_LEAST, LIGHT)])


def icon_button(name, r, color, icon, icon_size=(64, 64), fold=None, **kw):
    b = button(name, r, color, icon=UI + icon + ".png", icon_size=icon_size, **kw)
    if fold:
        b["components"].append(fold)
    return b


# The two cameras the HUD frames, in reference units at 1280 x 720, and folded on a narrow
# canvas. The Target View's frame (3 units outside it) starts below the top bar and its pause button.
TARGET_VIEW = {"pos": (-12.8, -107), "size": (317.4, 266.4)}
TARGET_VIEW_NARROW = {"pos": (-8, -104), "size": (260, 200)}
RADAR = (199.68, 223.2)
RADAR_NARROW = (160, 170)


def mission_hud():
    pips = []
    for i in range(10):
        # I1 is the last to empty: it sits on the left.
        pips.append(obj("I%d" % (i + 1), comps=[rect((0, 0.5), (0, 0.5), (i * 27, 0), (22, 32)),
                                                 image(sprite=UI + "pip_full.png", raycast=False)]))
    # Narrow: the title keeps the left, ARMOUR stands over smaller pips.
    top_bar = obj("TopBar", comps=[rect((0, 1), (1, 1), (0, 0), (-200, TOUCH + 4), anchor_max=(1, 1)),
                                    image((0.05, 0.06, 0.07), alpha=0.62, raycast=False),
                                    compact((0, 1), (1, 1), (0, 0), (-RADAR_NARROW[0], TOUCH + 4), anchor_max=(1, 1),
                                            below=NARROW)], children=[
        obj("MissionName", comps=[rect((0, 0.5), (0, 0.5), (22, 16), (420, 40)), text("MISSION", 26, (1, 1, 1), "left"),
                                  compact((0, 0.5), (0, 0.5), (14, 16), (420, 40), scale=0.85, below=NARROW)]),
        # Under the name, what is left to do (MissionReadouts).
        obj("EnemiesLeft", comps=[rect((0, 0.5), (0, 0.5), (22, -22), (300, 30)),
                                  text("ENEMIES LEFT", FONT_LEAST, (1.0, 0.78, 0.4), "left"),
                                  compact((0, 0.5), (0, 0.5), (14, -22), (300, 30), below=NARROW)]),

        # "ARMOUR 62%": the number beside the pips (MissionReadouts).
        obj("ArmourLabel", comps=[rect((1, 0.5), (1, 0.5), (-400, 0), (200, 30)),
                                  text("ARMOUR", FONT_LEAST, MUTED, "right"),
                                  compact((1, 0.5), (1, 0.5), (-116, 22), (216, 28), below=NARROW)]),
        obj("Pips", comps=[rect((1, 0.5), (0, 0.5), (-378, 0), (270, 34)),
                           compact((1, 0.5), (1, 0.5), (-116, -14), (270, 34), scale=0.8, below=NARROW)],
            children=pips),
        icon_button("PauseButton", rect((1, 0.5), (1, 0.5), (-10, 0), (TOUCH, TOUCH)), STEEL, "pause", (52, 52)),
    ])
    radar = icon_button("RadarButton", rect((0, 1), (0, 1), (10, -236), (180, TOUCH)), (0.18, 0.42, 0.26), "radar",
                        (44, 44), fold=compact((0, 1), (0, 1), (8, -RADAR_NARROW[1] - 10), (180, TOUCH), below=NARROW),
                        children=[label("Caption", "RADAR", FONT_LEAST, (1, 1, 1), "left",
                                        r=rect((0, 0.5), (0, 0.5), (56, 0), (110, 40)))])
    # The icon sits left of the caption.
    radar["children"][0]["components"][0] = rect((0, 0.5), (0, 0.5), (10, 0), (44, 44))
    # What the radar and top-view cameras draw into (Camera.viewport), and their frames.
    radar_view = obj("Radar", comps=[rect((0, 1), (0, 1), (0, 0), RADAR),
                                     compact((0, 1), (0, 1), (0, 0), RADAR_NARROW, below=NARROW)])
    tv, tvn = TARGET_VIEW, TARGET_VIEW_NARROW
    target_view = obj("TargetView", comps=[
        rect((1, 1), (1, 1), tv["pos"], tv["size"]),
        compact((1, 1), (1, 1), tvn["pos"], tvn["size"], below=NARROW)], children=[
        obj("Frame", comps=[stretch(-3), image((1.0, 0.78, 0.35), sprite="builtin:border", raycast=False)]),
        # Shown with the lead aid's cross (LeadAid).
        obj("LeadHint", active=False, comps=[rect((0.5, 0), (0.5, 0), (0, 8), (230, 30)),
                                             image((0.04, 0.05, 0.06), sprite="builtin:button", alpha=0.7,
                                                   raycast=False)],
            children=[label("Text", "MOVING: AIM AT THE X", FONT_LEAST, (1.0, 0.78, 0.2))]),
        obj("AimCaption", comps=[rect((0, 1), (0, 1), (12, -6), (160, 30)),
                                 image((0.04, 0.05, 0.06), sprite="builtin:button", alpha=0.6, raycast=False)],
            children=[label("Text", "TARGET VIEW", FONT_LEAST, (1.0, 0.85, 0.5))]),
    ])

    # Left to right: the turn pair, the elevation column and the power panel, a finger's width each.
    # Narrow, the same row packs tighter: finger-sized still, the power panel between them and FIRE.
    def turn(name, icon, x, xn, down, up):
        return icon_button(name, rect((0, 0), (0, 0), (x, 24), (108, 108)), STEEL, icon, (70, 70),
                           fold=compact((0, 0), (0, 0), (xn, 12), (TOUCH, TOUCH), below=NARROW),
                           on_down=[call("Simple/" + name, "touchbtn", down)],
                           on_up=[call("Simple/" + name, "touchbtn", up)],
                           extra=[comp("touchbtn")])

    def elevate(name, icon, y, yn, direction):
        return icon_button(name, rect((0, 0), (0, 0), (250, y), (100, 100)), (0.3, 0.36, 0.42), icon, (56, 56),
                           fold=compact((0, 0), (0, 0), (220, yn), (TOUCH, TOUCH), below=NARROW),
                           on_down=[call("Simple/" + name, "ElevationButton", "OnPointerDown")],
                           on_up=[call("Simple/" + name, "ElevationButton", "OnPointerUp")],
                           extra=[comp("ElevationButton", direction=direction)])

    simple = obj("Simple", active=False, comps=[stretch()], children=[
        turn("TurnLeft", "arrow_left", 16, 12, "OnPointerDown", "OnPointerUp"),
        turn("TurnRight", "arrow_right", 132, 116, "pointright", "stop"),
        elevate("Raise", "arrow_up", 132, 116, 1),
        elevate("Lower", "arrow_down", 24, 12, -1),
        caption("TurnCaption", "TURN", (128, 138), 92, fold=(110, 114)),
        caption("ElevCaption", "ELEVATION", (300, 240), 150, fold=(268, 218)),
    ])
    # The slider spans the screen's x from 468 to 840 at the reference size, as it always has:
    # recorded input scripts set the power by tapping along it.
    # The launch force is the value times the launchers' power (LAUNCH_POWER): a step of the +
    # and - buttons moves a far rocket's fall about 2 m, so each target has a few steps that hit.
    slider = power_slider("Slider", rect((0, 0), (0, 0), (112, 4), (372, TOUCH)), "Power/Slider",
                          minValue=POWER_MIN, maxValue=POWER_MAX, value=POWER_START)
    # The power and heading the gun is laid at, riding over the thumb where the eye is (in the
    # panel's caption row); it stands in for the panel's POWER caption.
    slider["children"][2]["children"] = [label("Readout", "POWER", FONT_LEAST, LIGHT,
                                               r=rect((0.5, 1), (0.5, 0), (0, 28), (250, 26)))]
    slider["components"].append(compact((0, 0), (0, 0), (108, 4), (-216, TOUCH), anchor_max=(1, 0), below=NARROW))
    # The last shot's power and heading, beside the slider, from the first launch on.
    last_shot = obj("LastShot", active=False, comps=[
        rect((0.5, 1), (0.5, 0), (0, 6), (300, 34)),
        image((0.04, 0.05, 0.06), sprite="builtin:button", alpha=0.7, raycast=False)],
        children=[label("Text", "", FONT_LEAST, (1.0, 0.85, 0.5))])
    power = obj("Power", active=False, comps=[
        rect((0, 0), (0, 0), (356, 24), (596, 130)),
        # Narrow, it ends a thumb short of FIRE (130 wide, 12 in): "+" must not take a press meant for it.
        compact((0, 0), (0, 0), (324, 12), (-324 - 190, 130), anchor_max=(1, 0), below=NARROW)], children=[
        obj("Back", comps=[stretch(), image((0.05, 0.06, 0.07), sprite="builtin:button", alpha=0.55, raycast=False)]),
        button("Minus", rect((0, 0), (0, 0), (8, 8), (TOUCH, TOUCH)), (0.3, 0.36, 0.42), "-", font=40),
        slider,
        button("Plus", rect((1, 0), (1, 0), (-8, 8), (TOUCH, TOUCH)), (0.3, 0.36, 0.42), "+", font=40),
        last_shot,
    ])
    fire = button("FireButton", rect((1, 0), (1, 0), (-24, 24), (164, 150)), (0.85, 0.18, 0.12), "FIRE", font=44,
                  active=False)
    fire["components"].append(compact((1, 0), (1, 0), (-12, 12), (130, 130), below=NARROW))
    turret_fire = button("TurretFire", rect((1, 0), (1, 0), (-24, 24), (200, 130)), (0.85, 0.18, 0.12), "FIRE", font=40,
                         active=False, children=[
                             label("Hint", "Tap the ground to mark a target", FONT_LEAST, (1, 1, 1),
                                   r=rect((1, 1), (1, 0), (0, 16), (420, 30)))])
    turret_fire["components"].append(compact((1, 0), (1, 0), (-12, 12), (180, 124), below=NARROW))
    guidance = button("Guidance", rect((1, 0), (1, 0), (-244, 24), (190, TOUCH)), STEEL, "GUIDANCE", font=26,
                      active=False)
    guidance["components"].append(compact((1, 0), (1, 0), (-204, 12), (190, TOUCH), below=NARROW))
    # What a strike did, floating over where it struck (placed by HitFeedback each frame).
    floaters = obj("Floaters", comps=[stretch()], children=[
        obj("F%d" % (i + 1), comps=[rect((0, 0), (0.5, 0.5), (0, 0), (200, 46)),
                                    image((0.03, 0.03, 0.04), sprite="builtin:button", alpha=0.6, raycast=False)],
            children=[label("Text", "", 32, (1, 1, 1))]) for i in range(8)])
    # The cash, under the Target View where the right thumb rests between shots.
    cash = cash_pill("Cash", rect((1, 1), (1, 1), (-24, -386), (160, 44)), 24, 34)
    cash["components"].append(compact((1, 1), (1, 1), (-12, -312), (160, 40), below=NARROW))
    children = [floaters, radar_view, target_view, top_bar, cash, radar, simple, power, fire, turret_fire, guidance,
                first_shot_guide(), briefing()]
    return canvas("HUD", children, comps=[
        comp("HealthController", Empty=UI + "pip_empty.png",
             **{"I%d" % (i + 1): "TopBar/Pips/I%d" % (i + 1) for i in range(10)}),
        comp("ControlSwitch", SimpleControl="Simple", simpleFireButton="FireButton", simpleSlider="Power",
             advancedFirebutton="TurretFire", advancedChangeButton="Guidance"),
        comp("MissionBriefing", Card="Briefing", Targets="Briefing/Targets", Targets2="Briefing/Targets2",
             Title="Briefing/Title", Hint="Briefing/Hint"),
        comp("MissionReadouts", Aim="Power/Slider/Handle/Readout", Enemies="TopBar/EnemiesLeft",
             Armour="TopBar/ArmourLabel"),
        comp("LastShot", Marker="ShotMarker", Label="Power/LastShot/Text", LabelBox="Power/LastShot"),
        comp("HitFeedback", Floaters=["Floaters/F%d" % (i + 1) for i in range(8)]),
        comp("CashLabel", Amount="Cash/Amount"),
        comp("ImpactShake"),
        comp("FirstShotGuide", enabled=False, TurnHint="Guide/Turn", PowerHint="Guide/Power", FireHint="Guide/Fire"),
    ])


def briefing():
    """The card a mission opens with, over the battlefield between the top bar and the controls
    and between the radar and the Target View; it catches no press, so the first one closes it
    and still reaches what it pressed. The enemies are listed in two columns."""
    def column(name, x, fold_x):
        return obj(name, comps=[rect((0.5, 1), (0.5, 1), (x, -58), (250, 100)), text("", 24, LIGHT),
                                compact((0.5, 1), (0.5, 1), (fold_x, -48), (222, 84), below=LOW)])
    return obj("Briefing", active=False, comps=[rect((0.5, 1), (0.5, 1), (-40, -128), (540, 230)),
                                                image((0.05, 0.06, 0.07), sprite="builtin:button", alpha=0.88,
                                                      raycast=False),
                                                compact((0, 1), (0, 1), (RADAR_NARROW[0] + 16, -106), (456, 196),
                                                        below=LOW)],
               children=[
                   obj("Title", comps=[rect((0.5, 1), (0.5, 1), (0, -12), (500, 40)),
                                       text("DESTROY EVERY ENEMY", 30, AMBER),
                                       compact((0.5, 1), (0.5, 1), (0, -8), (440, 36), below=LOW)]),
                   column("Targets", -128, -112),
                   column("Targets2", 128, 112),
                   label("Hint", "Tap anywhere to begin", FONT_LEAST, MUTED, r=rect((0.5, 0), (0.5, 0), (0, 10), (460, 30))),
               ])


def first_shot_guide():
    """Mission 1's first-shot hints, one at a time, each beside the control it names."""
    def hint(name, r, fold, line, arrow_pos):
        return obj(name, active=False, comps=[r, image((0.05, 0.06, 0.07), sprite="builtin:button", alpha=0.86,
                                                       raycast=False), fold], children=[
            label("Text", line, 24, (1.0, 0.86, 0.4)),
            obj("Arrow", comps=[rect((0.5, 0), (0.5, 0.5), arrow_pos, (44, 44)),
                                image(AMBER, sprite=UI + "arrow_down.png", raycast=False)]),
        ])
    return obj("Guide", comps=[stretch()], children=[
        # Over the controls they name, clear of the captions; on a narrow canvas the power and
        # FIRE hints sit above the power panel (one shows at a time), the turn hint over its
        # buttons, so its arrow points at them and not at the power panel's minus.
        hint("Turn", rect((0, 0), (0, 0), (16, 176), (230, 52)),
             compact((0, 0), (0, 0), (8, 152), (200, 52), below=NARROW), "1. TURN to aim", (-80, -24)),
        hint("Power", rect((0, 0), (0, 0), (430, 200), (430, 52)),
             compact((0, 0), (0, 0), (324, 150), (430, 52), below=NARROW), "2. Set the POWER: drag the slider",
             (0, -26)),
        hint("Fire", rect((1, 0), (1, 0), (-24, 196), (300, 52)),
             compact((1, 0), (1, 0), (-12, 150), (260, 52), below=NARROW), "3. Press FIRE!", (66, -26)),
    ])


TEMPLATES = {"MissionHud": mission_hud, "MissionDialogs": mission_dialogs}
