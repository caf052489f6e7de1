#!/usr/bin/env python3
"""Writes the game's nine scenes, their templates and the build list from the descriptions
in this folder (models.py, ui.py and the missions below).

Scene files are data the engine reads as they are; this generator keeps the four missions
consistent and their scenery reproducible (seeded scatter). Run it after a change and commit
both the generator and what it writes:

    python3 tools/scenes/build_scenes.py

Every component and field written is checked against what the engine registers (`salvo
--types`; the generator runs build/salvo unless given --types FILE), and every file says that
this script wrote it.

usage: build_scenes.py [--assets DIR] [--types FILE | --salvo PATH]
"""

import argparse
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import models  # noqa: E402
import schema  # noqa: E402
import ui  # noqa: E402
from scenelib import (button, call, comp, compact, copy, image, label, mesh, obj, part, rect, stretch, text,  # noqa: E402
                      write_json)
from ui import (AMBER, CLICK, COMPACT, GREEN, LAUNCH_POWER, LIGHT, MUTED, PANEL, RED, STEEL, TOUCH, UI, canvas,  # noqa: E402
                dim, power_slider)

BUILD_LIST = ["Boot", "Splash", "MainMenu", "StoreController", "Levels",
              "rocketsScene1", "rocketsScene2", "rocketsScene3", "rocketsScene4",
              "EngineCheck", "AdsCheck", "RenderCheck", "firingrange"]

MISSION_NAMES = ["BUNKER LINE", "TANK COLUMN", "FORTIFIED BASE", "COASTAL ASSAULT"]
# Volleys for a mission's shots star: about two a target, so a player who brackets well earns it.
MISSION_PAR = [10, 16, 20, 22]
# Under the menu's 0.55: in battle the launches and blasts carry the sound.
MISSION_MUSIC = 0.3


def look(frm, to):
    """Euler angles that point a camera at `frm` towards `to`."""
    dx, dy, dz = to[0] - frm[0], to[1] - frm[1], to[2] - frm[2]
    d = math.sqrt(dx * dx + dy * dy + dz * dz)
    return (math.degrees(math.asin(-dy / d)), math.degrees(math.atan2(dx, dz)), 0)


def sun(euler_deg, **light):
    return obj("Sun", euler_deg=euler_deg, comps=[comp("Light", **light)])


def ground(colour, seed, hills, flat, extra=(), size=1600, collider=900, tiling=70):
    return obj("Ground", comps=[comp("BoxCollider", size=[collider, 1, collider], center=[0, -0.5, 0])], children=[
        obj("Terrain", pos=(0, -0.03, 0), comps=[mesh(
            "terrain", (size, hills, size), colour, segments=96, terrainFlatRadius=flat, terrainSeed=seed,
            terrainFrequency=0.006, texture="builtin:noise", tiling=[tiling, tiling], castShadows=False)]),
    ] + list(extra))


def battlefield(centre, side):
    """Where the patrols may go: the navigation mesh covers this square, not the whole ground."""
    return obj("Battlefield", pos=centre, comps=[comp("NavBounds", size=[side, 200, side])])


def strip(name, pos, size, colour, yaw=0, y=0.02):
    return part(name, "box", (pos[0], y, pos[1]), (size[0], 0.04, size[1]), colour, euler_deg=(0, yaw, 0),
                texture="builtin:noise", tiling=[max(1, size[0] // 6), max(1, size[1] // 6)], castShadows=False)


def scatter(rng, kinds, count, inner, outer, avoid=(), lane=None, scale=(0.8, 1.3)):
    """Scenery copies at random around the gun, outside `inner`, inside `outer`, kept out of
    the firing lane (a half angle in degrees ahead) and away from `avoid` points."""
    out = []
    tries = 0
    while len(out) < count and tries < count * 50:
        tries += 1
        a = rng.uniform(0, 360)
        r = math.sqrt(rng.uniform(inner * inner, outer * outer))
        x, z = r * math.sin(math.radians(a)), r * math.cos(math.radians(a))
        if lane is not None:
            bearing = math.degrees(math.atan2(x, z))
            if abs(bearing) < lane and z < outer:
                continue
        if any(math.hypot(x - ax, z - az) < ar for ax, az, ar in avoid):
            continue
        s = rng.uniform(*scale)
        kind = kinds[rng.randrange(len(kinds))]
        out.append(copy(kind, "%s %d" % (kind, len(out) + 1), pos=(x, 0, z), euler_deg=(0, rng.uniform(0, 360), 0),
                        scale=(s, s, s)))
    return out


# ---- Missions ---------------------------------------------------------------------------------

HUD_REFS = {"FirePower": "HUD/Power/Slider", "ActionCam": "ActionCam", "Player": "PlayerGun", "Canvas": "HUD",
            "Power": LAUNCH_POWER}
TOPVIEW = "PlayerGun/First Person Controls/Player/TopViewCam"
BAR_REFS = {"ActionCam": "ActionCam", "Controller": "Controller"}


# Health is set per mission, a little under a whole number of rockets (50 each): the margin
# outlasts what the target regains between shots, so every rocket that hits counts. Mission 2's
# patrols and its outpost are light, one rocket each: a newcomer misses movers more, and with
# two rockets apiece the mission took a newcomer 1.8 times mission 1's shots (25 to 14). Mission
# 4's ship takes nine: with seven the newcomer won it sooner than mission 3.
TANK, BUNKER, FORT, LIGHT_ARMOUR = 90, 95, 140, 45


def health(h):
    return comp("TargetBunker", BunkerHealth=h, BunkerHealthMAX=h)


def enemy(template, name, pos, yaw=0, extra=(), hp=None):
    """A target copy, its health bar wired to the scene's action camera and fire control."""
    comps = [comp("HealthBar", **BAR_REFS)] + ([health(hp)] if hp else []) + list(extra)
    return copy(template, name, pos=pos, euler_deg=(0, yaw, 0), comps=comps)


def patrol_target(template, name, pos, yaw, beat, hp):
    return copy(template, name, pos=pos, euler_deg=(0, yaw, 0), comps=[
        comp("HealthBar", **BAR_REFS), health(hp), comp("patrolBehaviour", AllDestinations=beat)])


def gun_turret(group, pos, yaw, range_, delay, health=80):
    head = group + "/EnemyTurret/Head/Dome"
    ring = [copy("Sandbags", "Bags%d" % (i + 1), pos=(3.2 * math.sin(math.radians(a)), 0, 3.2 * math.cos(math.radians(a))),
                 euler_deg=(0, a + 90, 0), scale=(0.7, 0.8, 0.8)) for i, a in enumerate((-60, 0, 60))]
    return obj(group, pos=pos, euler_deg=(0, yaw, 0), children=ring + [copy("EnemyGunTurret", "EnemyTurret", comps=[
        comp("TargetBunker", BunkerHealth=health, BunkerHealthMAX=health),
        comp("HealthBar", HealthTex=models.HEALTH_TEX, Itself=head, **BAR_REFS),
    ], overrides={"Head": [comp("Turretfire", Range=range_, delay=delay)]})])


def rocket_turret(group, pos, yaw, start, health=TANK, volley=False):
    return obj(group, pos=pos, euler_deg=(0, yaw, 0), children=[
        part("Pad", "cylinder", (0, 0.05, 0), (5, 0.1, 5), (0.4, 0.39, 0.36), castShadows=False),
        copy("EnemyRocketTurret", "EnemyTurret", comps=[
            comp("TargetBunker", BunkerHealth=health, BunkerHealthMAX=health),
            comp("EnemyTurretAI", startTime=start),
            comp("RocketTurret", VolleyFire=volley),
            comp("HealthBar", HealthTex=models.HEALTH_TEX, Itself=group + "/EnemyTurret/Base", **BAR_REFS),
        ])])


def turn_points(x_turn, x_end, y, z0, z1):
    """Where fly-bys turn back (returnheli) and where they leave (destroyplan)."""
    depth = abs(z1 - z0) + 80
    zc = (z0 + z1) / 2
    return [
        obj("Turn Point", pos=(x_turn, y, zc), comps=[comp("BoxCollider", isTrigger=True, size=[12, 40, depth]),
                                                       comp("returnheli")]),
        obj("Exit Point", pos=(x_end, y, zc), comps=[comp("BoxCollider", isTrigger=True, size=[12, 40, depth]),
                                                      comp("destroyplan")]),
    ]


def music(volume=0.55):
    """A scene's music, under the player's music switch."""
    return obj("Music", comps=[comp("AudioSource", clip="sounds/music_loop.wav", volume=volume, loop=True,
                                    spatial=False, music=True), comp("soundController1")])


# What a win pays beside the 100 a hit (flow/MissionStars): gun 1 wins missions 1-4 with
# about 70 hits (salvo_gunner: 10, 16, 21, 23), 7,000 cash, and gun 2 costs 15,000. The first
# wins pay 8,000 more and the stars at least 4 x 250, so a player who wins each mission once,
# however clumsily, has about 16,000 after mission 4; a tidy one (three stars each) 18,000.
FIRST_WIN_REWARD = (1000, 1500, 2500, 3000)
STAR_REWARD = 250


def mission_rewards(n):
    return {"FirstWinReward": FIRST_WIN_REWARD[n - 1], "StarReward": STAR_REWARD}


def radar_help():
    """While the radar hides the HUD: a control that closes it and, the first time, how to get back."""
    return canvas("RadarHelp", [
        obj("Panel", active=False, comps=[stretch()], children=[
            button("Close", rect((1, 1), (1, 1), (-16, -16), (200, TOUCH)), (0.85, 0.18, 0.12), "CLOSE", font=28,
                   on_click=[call("RadarHelp", "RadarPanel", "close")]),
            obj("Hint", active=False, comps=[rect((0.5, 0), (0.5, 0), (0, 20), (620, 44)),
                                            image((0.04, 0.05, 0.06), sprite="builtin:button", alpha=0.7,
                                                  raycast=False)],
                children=[label("Text", "Tap anywhere to return to your gun", 24, (1.0, 0.85, 0.5))]),
        ]),
    ], comps=[comp("RadarPanel", Station="Controller", Panel="RadarHelp/Panel", Hint="RadarHelp/Panel/Hint")], sort=5)


def mission(n, cfg):
    name = MISSION_NAMES[n - 1]
    cfg = dict(cfg, par=cfg.get("par", MISSION_PAR[n - 1]))
    objs = [
        obj("Daily", comps=[comp("DailyRun", Mission=n, Score="controller", CompleteLine="controller/Complete/Panel/Subtitle",
                                 FailedLine="controller/GameOver/Panel/Subtitle")]),
        sun(cfg["sun"], **cfg["light"]),
        cfg["ground"],
        models.player_gun(cfg.get("yaw", 0), cfg.get("gun_health", 250), 0.5, HUD_REFS),
        obj("Controller", tag="Controller", comps=[
            comp("Fire", FirePower="HUD/Power/Slider", Rocket=models.ROCKET, ActionCam="ActionCam",
                 FirePos="PlayerGun/Gun1/RocketCradle/Launcher01", Power=LAUNCH_POWER,
                 Leveler="PlayerGun/First Person Controls/Leveler", TopViewCam=TOPVIEW, TopViewCamHeight=models.TARGET_VIEW_HEIGHT,
                 Player="PlayerGun", Canvas="HUD"),
            comp("GunsActivator", Gun1="PlayerGun/Gun1", Gun3="PlayerGun/Gun2", Gun5="PlayerGun/Gun3",
                 Gun7="PlayerGun/Gun4", Fire="HUD/FireButton"),
            comp("DesktopControls", FireButton="HUD/FireButton", PowerSlider="HUD/Power/Slider"),
        ]),
    ]
    complete_over = {"Complete/Panel/Stars/Why2": [comp("UiText", text="%d SHOTS OR FEWER" % cfg["par"])]}
    if n == 4:
        complete_over.update({
            "Complete/Panel/Subtitle": [text("Every mission won. The coast is yours, commander!", 24, LIGHT)],
            "Complete/Panel/Next": [comp("UiButton", interactable=False), image(alpha=0, raycast=False)],
            "Complete/Panel/Next/Label": [comp("UiText", alpha=0)],
        })
    objs += [
        copy("MissionHud", "HUD", comps=[
            comp("ControlSwitch", AdvancedControl="AdvancedControl", MouseClickControler="MouseClick"),
            comp("HitFeedback", ActionCam="ActionCam"),
            comp("ImpactShake", Shaker="PlayerGun/First Person Controls/Main Camera", Gun="PlayerGun"),
            # The guided first shot: mission 1 only.
            comp("FirstShotGuide", enabled=n == 1, Gun="PlayerGun", Slider="HUD/Power/Slider"),
        ], overrides={
            "TopBar/MissionName": [comp("UiText", text="MISSION %d \u00b7 %s" % (n, name))],
            "TopBar/PauseButton": [comp("UiButton", onClick=[call("controller", "Pause", "pause")])],
            "RadarButton": [comp("UiButton", onClick=[call("Controller", "Fire", "Radar")])],
            "Power/Minus": [comp("UiButton", onClick=[call("Controller", "Fire", "minusSlider")])],
            "Power/Plus": [comp("UiButton", onClick=[call("Controller", "Fire", "PlusSlider")])],
            "TurretFire": [comp("UiButton", onClick=[call("AdvancedControl", "FireController", "fire")])],
            "Guidance": [comp("UiButton", onClick=[call("AdvancedControl", "FireController", "ChangeGuidanceType")])],
        }),
        copy("MissionDialogs", "controller", comps=[
            comp("Pause", TopBar="HUD/TopBar", TopviewCam=TOPVIEW),
            comp("MissionCompleteController", TopviewCam=TOPVIEW),
            comp("MissionStars", Mission=n, Par=cfg["par"], Gun="PlayerGun", **mission_rewards(n)),
        ], overrides=complete_over),
        music(MISSION_MUSIC),
        radar_help(),
        copy("ActionCam", "ActionCam", active=False),
        obj("AimArc", comps=[comp("AimArc", Dot="AimDot", Cover="HUD/TopBar")]),
        obj("LeadAid", comps=[comp("LeadAid", Marker="LeadMarker", Hint="HUD/TargetView/LeadHint", OnByDefault=n <= 2)]),
        obj("RadarCam", pos=(0, 160, 0), comps=[comp("RadarCamera", player="PlayerGun/First Person Controls")],
            children=[obj("Lens", pos=(0, 0, 70), euler_deg=(90, 0, 0), comps=[
                comp("Camera", orthographic=True, orthographicSize=75, rect=[0, 0.69, 0.156, 0.31], depth=7,
                     clearMode="color", background=[0.06, 0.16, 0.09], farClip=400, viewport="HUD/Radar"),
                comp("CamBorder", Cambrdr=UI + "radar_frame.png"),
            ])]),
        # Centred on the Target View whatever the screen's shape; its size follows the height.
        obj("Crosshair", pos=(0.866, 0.685, 0), comps=[
            comp("UiTextureElement", texture=UI + "crosshair.png", pixelInset=[0, 0, 52, 52], anchor="HUD/TargetView"),
            comp("guiTextureset")]),
        obj("AdvancedControl", active=False, comps=[comp("FireController", actionCamera="ActionCam"),
                                                   comp("GuidanceDemoGui")], children=[
            copy("PackRocketTurret", "TurretLeft", pos=(-5, 0, 2)),
            copy("PackRocketTurret", "TurretRight", pos=(5, 0, 2)),
        ]),
        obj("MouseClick", active=False, comps=[comp("MouseClickController", Marker="TargetMarker", ExcludeTag="Enemy")]),
    ]
    objs += cfg["content"]
    return {"objects": objs}


def mission1():
    rng = random.Random(11)
    grass = (0.42, 0.56, 0.3)
    roads = [strip("Track", (0, 60), (6, 150), (0.5, 0.45, 0.34), yaw=-6)]
    content = [
        enemy("Bunker", "TargetBunker", (-14, 0, 46), 8, hp=BUNKER),
        enemy("Bunker", "TargetBunker", (11, 0, 62), -12, hp=BUNKER),
        enemy("Bunker", "TargetBunker", (-3, 0, 84), 4, hp=BUNKER),
        enemy("Tank", "Model_Misc_Tank", (24, 0, 98), 200, hp=TANK),
        gun_turret("Gun Turret", (-22, 0, 112), 170, 130, 3.5),
    ]
    trench = [copy("Sandbags", "Trench %d" % (i + 1), pos=(-34 + i * 11, 0, 72 + (i % 3) * 1.5),
                   euler_deg=(0, rng.uniform(-8, 8), 0)) for i in range(7)]
    props = [copy("Crater", "Crater %d" % (i + 1), pos=(rng.uniform(-40, 40), 0, rng.uniform(20, 130)),
                  scale=(s, 1, s)) for i, s in enumerate(rng.uniform(0.6, 1.3) for _ in range(12))]
    props += [copy("House", "Farm", pos=(-48, 0, 30), euler_deg=(0, 25, 0)),
              copy("Barracks", "Barn", pos=(52, 0, 120), euler_deg=(0, -70, 0)),
              copy("Fence", "Fence 1", pos=(-40, 0, 22), euler_deg=(0, 25, 0)),
              copy("Fence", "Fence 2", pos=(-33, 0, 26), euler_deg=(0, 25, 0)),
              copy("Barrels", "Barrels", pos=(14, 0, 60)), copy("Crates", "Crates", pos=(-10, 0, 48))]
    scenery = scatter(rng, ["Tree", "Tree", "Pine", "Bush", "Rock"], 50, 14, 230, lane=38,
                      avoid=[(-48, 30, 8), (52, 120, 10)])
    return mission(1, {
        "sun": (42, -35, 0),
        "light": {"shadowDistance": 110, "fogDensity": 0.0022, "skyTop": [0.22, 0.44, 0.8],
                  "skyHorizon": [0.74, 0.84, 0.95], "ambient": [0.4, 0.44, 0.5]},
        "ground": ground(grass, 4, 60, 240, extra=roads),
        "content": content + trench + props + scenery,
    })


def mission2():
    rng = random.Random(22)
    sand = (0.78, 0.66, 0.44)
    road = [strip("Road", (6, 90), (10, 220), (0.45, 0.4, 0.33), yaw=14)]
    content = [
        enemy("Tank", "Model_Misc_Tank", (-6, 0, 58), 194, hp=TANK),
        enemy("Tank", "Model_Misc_Tank", (2, 0, 80), 194, hp=TANK),
        enemy("Tank", "Model_Misc_Tank", (10, 0, 103), 194, hp=TANK),
        enemy("Bunker", "TargetBunker", (30, 0, 126), -20, hp=LIGHT_ARMOUR),
        gun_turret("Gun Turret", (-34, 0, 96), 160, 120, 3.5),
        rocket_turret("Rocket Turret", (38, 0, 84), 230, 14),
        obj("Patrol West A", pos=(-30, 0, 66)), obj("Patrol West B", pos=(-16, 0, 74)),
        obj("Patrol East A", pos=(22, 0, 56)), obj("Patrol East B", pos=(34, 0, 66)),
        patrol_target("PatrolTank", "Model_Misc_Tank", (-30, 0, 66), 60, ["Patrol West A", "Patrol West B"],
                      LIGHT_ARMOUR),
        patrol_target("PatrolTank", "Model_Misc_Tank", (34, 0, 66), -120, ["Patrol East A", "Patrol East B"],
                      LIGHT_ARMOUR),
    ]
    heli = copy("Helicopter", "Helicopter", pos=(240, 24, 150))  # low enough to pass below the HUD bar
    flyby = [heli, obj("Flyby", comps=[
        comp("AudioSource", spatial=False, volume=0.5), comp("soundController"),
        comp("scene2extra", plan1="Helicopter", aud2="Flyby", helishot="sounds/shot2.wav")])]
    flyby += turn_points(-240, 300, 24, 140, 160)
    props = [copy("CarWreck", "Car %d" % (i + 1), pos=(rng.uniform(-20, 30), 0, rng.uniform(30, 130)),
                  euler_deg=(0, rng.uniform(0, 360), 0)) for i in range(5)]
    props += [copy("Barrels", "Fuel %d" % (i + 1), pos=(rng.uniform(-30, 40), 0, rng.uniform(40, 120)))
              for i in range(5)]
    props += [copy("Crater", "Crater %d" % (i + 1), pos=(rng.uniform(-40, 40), 0, rng.uniform(25, 140)))
              for i in range(10)]
    scenery = scatter(rng, ["Palm", "Rock", "Rock", "Bush"], 40, 16, 230, lane=40)
    return mission(2, {
        "sun": (16, 60, 0),
        "light": {"color": [1.0, 0.82, 0.62], "intensity": 1.05, "shadowDistance": 110, "fogDensity": 0.0028,
                  "skyTop": [0.25, 0.32, 0.55], "skyHorizon": [0.96, 0.7, 0.48], "groundColor": [0.5, 0.4, 0.3],
                  "ambient": [0.46, 0.4, 0.38]},
        "ground": ground(sand, 7, 45, 230, extra=road),
        "content": content + flyby + props + scenery + [battlefield((0, 0, 90), 200)],
    })


def mission3():
    rng = random.Random(33)
    earth = (0.42, 0.46, 0.34)
    cx, cz = 0, 100  # the base
    walls = []
    for i, (x, z, yaw) in enumerate(((-15, 78, 0), (15, 78, 0), (-26, 92, 90), (-26, 108, 90), (26, 92, 90),
                                     (26, 108, 90), (-15, 122, 0), (5, 122, 0))):
        walls.append(copy("Wall", "Wall %d" % (i + 1), pos=(x, 0, z), euler_deg=(0, yaw, 0), scale=(1, 0.8, 1)))
    towers = [copy("Tower", "Tower %d" % (i + 1), pos=p) for i, p in enumerate(((-27, 0, 77), (27, 0, 77),
                                                                                (-27, 0, 123), (27, 0, 123)))]
    content = [
        enemy("Bunker", "TargetBunker", (-12, 0, 90), 0, hp=FORT),
        enemy("Bunker", "TargetBunker", (12, 0, 96), 180, hp=FORT),
        enemy("Bunker", "TargetBunker", (-4, 0, 112), 0, hp=FORT),
        enemy("Tank", "Model_Misc_Tank", (16, 0, 112), 200, hp=FORT),
        gun_turret("Gun Turret West", (-34, 0, 70), 160, 120, 4.5, health=FORT),
        gun_turret("Gun Turret East", (36, 0, 74), 200, 120, 5, health=FORT),
        rocket_turret("Rocket Turret", (2, 0, 130), 180, 10, health=FORT),
        copy("Barracks", "Barracks", pos=(-16, 0, 104), euler_deg=(0, 90, 0)),
    ]
    fires = []
    for i, p in enumerate(((-40, 0.2, 60), (44, 0.2, 140), (-50, 0.2, 130), (30, 0.2, 46))):
        fires.append(copy("FxFire", "Burning %d" % (i + 1), pos=p, active=False))
        fires.append(copy("FxExplosion", "Blast %d" % (i + 1), pos=(p[0], 1.5, p[2]), active=False))
    jets = [copy("Jet", "Jet 1", pos=(340, 62, 150)), copy("Jet", "Jet 2", pos=(360, 70, 60))]
    extras = obj("Air Raid", comps=[
        comp("AudioSource", spatial=False, volume=0.6), comp("soundController"),
        comp("extras", **{"fire%d" % (i + 1): "Burning %d" % (i + 1) for i in range(4)},
             **{"explosion%d" % (i + 1): "Blast %d" % (i + 1) for i in range(4)},
             plan1="Jet 1", plan2="Jet 2", aud1="Air Raid", helisound="sounds/helicopter.wav")])
    flyby = jets + [extras] + turn_points(-330, 420, 66, 40, 170)
    props = [copy("Crates", "Crates %d" % (i + 1), pos=(rng.uniform(-20, 20), 0, rng.uniform(84, 118)))
             for i in range(4)]
    props += [copy("Crater", "Crater %d" % (i + 1), pos=(rng.uniform(-45, 45), 0, rng.uniform(20, 70)))
              for i in range(12)]
    props += [copy("Sandbags", "Line %d" % (i + 1), pos=(-30 + i * 14, 0, 60 + rng.uniform(-2, 2))) for i in range(5)]
    scenery = scatter(rng, ["Pine", "Pine", "Tree", "Rock"], 55, 16, 240, lane=42)
    return mission(3, {
        "sun": (30, 140, 0),
        "light": {"color": [0.92, 0.93, 0.95], "intensity": 0.9, "shadowDistance": 110, "shadowStrength": 0.55,
                  "fogDensity": 0.0032, "skyTop": [0.42, 0.46, 0.52], "skyHorizon": [0.7, 0.72, 0.74],
                  "groundColor": [0.4, 0.4, 0.38], "ambient": [0.46, 0.48, 0.52]},
        "ground": ground(earth, 12, 70, 230, extra=[strip("Apron", (cx, cz), (52, 46), (0.5, 0.49, 0.46))]),
        "content": content + walls + towers + fires + flyby + props + scenery,
    })


def mission4():
    rng = random.Random(44)
    beach = (0.8, 0.74, 0.54)
    sea = part("Sea", "box", (0, 0.03, 300), (1400, 0.04, 440), (0.16, 0.42, 0.6), castShadows=False,
               texture="builtin:noise", tiling=[80, 30], emission=0.15)
    surf = part("Surf", "box", (0, 0.05, 81), (1400, 0.04, 3), (0.85, 0.92, 0.95), castShadows=False)
    content = [
        enemy("BigShip", "BigShip", (-6, 0, 138), 78, hp=440),
        enemy("Gunboat", "PIBBER_L", (30, 0, 104), -70, hp=TANK),
        obj("Buoy West", pos=(-40, 0, 96)), obj("Buoy Mid", pos=(-14, 0, 102)),
        obj("Buoy East A", pos=(44, 0, 120)), obj("Buoy East B", pos=(20, 0, 126)),
        copy("Buoy", "Marker West", pos=(-40, 0, 96)), copy("Buoy", "Marker East", pos=(44, 0, 120)),
        patrol_target("PatrolGunboat", "PIBBER_L", (-40, 0, 96), 90, ["Buoy West", "Buoy Mid"], TANK),
        patrol_target("PatrolGunboat", "PIBBER_L", (44, 0, 120), -90, ["Buoy East A", "Buoy East B"], TANK),
        enemy("Bunker", "TargetBunker", (-24, 0, 64), 10, hp=BUNKER),
        enemy("Bunker", "TargetBunker", (20, 0, 58), -10, hp=BUNKER),
        gun_turret("Gun Turret West", (-42, 0, 72), 170, 130, 5),
        gun_turret("Gun Turret East", (40, 0, 70), 190, 130, 5.5),
        rocket_turret("Rocket Turret", (0, 0, 74), 180, 12),
    ]
    heli = copy("Helicopter", "Helicopter", pos=(260, 22, 120))
    flyby = [heli, obj("Flyby", comps=[
        comp("AudioSource", spatial=False, volume=0.5), comp("soundController"),
        comp("scene2extra", plan1="Helicopter", aud2="Flyby", helishot="sounds/shot1.wav")])]
    flyby += turn_points(-250, 320, 22, 110, 130)
    props = [copy("Sandbags", "Dune Line %d" % (i + 1), pos=(-34 + i * 13, 0, 50 + rng.uniform(-2, 2)))
             for i in range(6)]
    props += [copy("Crates", "Dock Crates", pos=(-60, 0, 70)), copy("House", "Lighthouse Keeper", pos=(70, 0, 60),
                                                                  euler_deg=(0, -30, 0))]
    lighthouse = obj("Lighthouse", pos=(80, 0, 74), children=[
        part("Tower", "cylinder", (0, 7, 0), (3.2, 14, 3.2), (0.92, 0.92, 0.9)),
        part("Band", "cylinder", (0, 9, 0), (3.3, 2, 3.3), (0.8, 0.2, 0.16)),
        part("Lamp", "cylinder", (0, 15, 0), (2.2, 2.2, 2.2), (1.0, 0.95, 0.6), emission=0.8),
        part("Cap", "cone", (0, 16.8, 0), (2.8, 1.6, 2.8), (0.8, 0.2, 0.16)),
    ])
    scenery = scatter(rng, ["Palm", "Palm", "Rock", "Bush"], 40, 16, 140, lane=60)
    scenery = [s for s in scenery if s["position"][2] < 70]
    return mission(4, {
        "sun": (35, -120, 0),
        "light": {"color": [1.0, 0.97, 0.9], "intensity": 1.1, "shadowDistance": 120, "fogDensity": 0.0018,
                  "skyTop": [0.18, 0.45, 0.85], "skyHorizon": [0.78, 0.88, 0.97], "groundColor": [0.3, 0.45, 0.55],
                  "ambient": [0.44, 0.5, 0.56]},
        "ground": ground(beach, 21, 40, 200, extra=[sea, surf]),
        "content": content + flyby + props + [lighthouse] + scenery + [battlefield((0, 0, 110), 200)],
    })


# ---- Boot, splash and menus -----------------------------------------------------------------

def fold(o, *placement, **kw):
    """Gives an object its compact placement (see scenelib.compact) and returns it."""
    o["components"].append(compact(*placement, **kw))
    return o


def backdrop(colour=(0.08, 0.1, 0.12)):
    return obj("Backdrop", comps=[stretch(), image(colour)])


def logo(r):
    return obj("Logo", comps=[r, image(sprite=UI + "logo.png", raycast=False)])


def boot():
    bar = obj("Bar", comps=[
        rect((0.5, 0), (0.5, 0), (0, 96), (620, 26)),
        image((0.2, 0.22, 0.25), sprite="builtin:button"),
        comp("UiSlider", minValue=0, maxValue=1, value=0, interactable=False, fillRect="Loader/Bar/Fill"),
    ], children=[obj("Fill", comps=[rect((0, 0), (0, 0.5), (0, 0), (0, 0), anchor_max=(0, 1)),
                                    image(AMBER, sprite="builtin:button", raycast=False)])])
    loader = canvas("Loader", [
        backdrop(),
        logo(rect((0.5, 0.5), (0.5, 0.5), (0, 60), (820, 240))),
        label("Caption", "LOADING", 22, MUTED, r=rect((0.5, 0), (0.5, 0), (0, 134), (300, 30))),
        bar,
    ], sort=20, comps=[comp("SplashManager", loadingSlider="Loader/Bar")])
    return {"objects": [
        obj("AdsManager", comps=[comp("AdsManager")]),
        obj("AdsInit", comps=[comp("adInitialize", BannerId="salvo-banner", InterstitialId="salvo-interstitial",
                                   vessaid="salvo-video", trinelRewardedVideo="salvo-rewarded")]),
        loader,
    ]}


def splash():
    tips = "TIP: fire when the crosshair in the target view sits on a target."
    return {"objects": [
        # The game's sting under the logo, on the music switch: it is the first of the music.
        obj("Splash", comps=[comp("splashh"), comp("AudioSource", clip="sounds/splash_sting.wav", volume=0.8,
                                                    spatial=False, music=True), comp("soundController1")]),
        canvas("Canvas", [
            obj("Art", comps=[stretch(), image(sprite=UI + "splash_art.png", raycast=False)]),
            logo(rect((0.5, 1), (0.5, 1), (0, -40), (760, 222))),
            label("Tagline", "Four missions. One launcher. Make every rocket count.", 28, (1, 0.93, 0.8),
                  r=rect((0.5, 1), (0.5, 1), (0, -262), (1000, 40))),
            obj("TipBack", comps=[rect((0.5, 0), (0.5, 0), (0, 28), (980, 54)),
                                  image((0, 0, 0), sprite="builtin:button", alpha=0.5, raycast=False)],
                children=[label("Tip", tips, 22, LIGHT)]),
        ]),
    ]}


def menu_button(name, r, colour, caption, op, font=30, target="MenuController", component="MainMenuController"):
    return button(name, r, colour, caption, on_click=[call(target, component, op)], font=font)


def showcase(name, path, pos, yaw):
    """The chosen gun on show, firing a volley every few seconds (the store's showcase)."""
    launchers = {"FirePosGun%d" % (i + 1): ["%s/Gun%d/RocketCradle/Launcher%02d" % (path, i + 1, k + 1)
                                            for k in range(i + 1)] for i in range(4)}
    return obj(name, tag="Player", pos=pos, euler_deg=(0, yaw, 0), comps=[
        comp("AutoFire", Rocket=models.ROCKET, **{"Gun%d" % (i + 1): "%s/Gun%d" % (path, i + 1) for i in range(4)},
             **launchers)], children=[copy("Gun%d" % (i + 1), "Gun%d" % (i + 1), active=False) for i in range(4)])


def decor(template, name, pos, yaw=0):
    """A target model as scenery: no health, no bar, not counted."""
    return copy(template, name, pos=pos, euler_deg=(0, yaw, 0), tag="Untagged",
                comps=[comp("TargetBunker", enabled=False), comp("HealthBar", enabled=False)])


def menu_vista(rng):
    """The 3D view behind the main menu: a launcher on the plain at sunset, smoke on the horizon."""
    cam_pos = (0, 2.2, -3.5)
    objs = [
        sun((30, 25, 0), color=[1.0, 0.8, 0.6], intensity=1.15, shadowDistance=50, fogDensity=0.005,
            skyTop=[0.2, 0.24, 0.46], skyHorizon=[0.98, 0.66, 0.42], groundColor=[0.34, 0.26, 0.22],
            ambient=[0.46, 0.42, 0.46]),
        obj("Main Camera", tag="MainCamera", pos=cam_pos, euler_deg=look(cam_pos, (3.4, 2.0, 8)),
            comps=[comp("Camera", fieldOfView=52, farClip=1400), comp("AudioListener")]),
        ground((0.44, 0.46, 0.3), 5, 80, 110),
        showcase("Launcher", "Launcher", (6.2, 0, 9.5), 62),
        decor("Tank", "Escort", (-4, 0, 34), 160),
        copy("FxSmoke", "Far Smoke 1", pos=(40, 0, 170)), copy("FxSmoke", "Far Smoke 2", pos=(-70, 0, 210)),
        copy("FxFire", "Far Fire", pos=(40, 0, 170)),
    ]
    objs += scatter(rng, ["Pine", "Tree", "Rock", "Bush"], 40, 16, 180, lane=None,
                    avoid=[(5.5, 9, 10), (-4, 34, 8), (0, -7, 14)])
    return objs


def store_links():
    """The app-store addresses of the main menu's links: none yet (the game has no store page),
    so each says "Coming soon" when pressed. Fill them in when the pages exist."""
    return {"MoreGamesAddress": "", "RateAddress": "", "ShareAddress": ""}


def links_notice():
    """Where a link without an address says "Coming soon": over the links' row."""
    return fold(label("Notice", "", 24, (1.0, 0.86, 0.4), "left", r=rect((0, 0), (0, 0), (490, 146), (360, 34))),
                (1, 0), (1, 0), (-16, 350), (430, 34))


def daily_entry(mc):
    """The day's mission (DailyMission): its number over the date, and the day's best. Over the sound
    switches on the right; on a low canvas, where the links' row takes that place, left of them."""
    return fold(button("Daily", rect((1, 0), (1, 0), (-28, 244), (250, 204)), (0.55, 0.34, 0.12), None,
                       on_click=[call(mc, "DailyMission", "play")], children=[
                           label("Label", "DAILY MISSION", 26, (1, 1, 1), r=rect((0.5, 1), (0.5, 1), (0, -14), (230, 36))),
                           label("Day", "", ui.FONT_LEAST, (1.0, 0.86, 0.4), r=rect((0.5, 1), (0.5, 1), (0, -54), (230, 60))),
                           label("Best", "", ui.FONT_LEAST, LIGHT, r=rect((0.5, 0), (0.5, 0), (0, 14), (230, 60))),
                       ]), (1, 0), (1, 0), (-246, 24), (250, 204))


def main_menu():
    rng = random.Random(55)
    mc = "MenuController"
    # The column stands on the bottom edge, so a short (wide) screen squeezes the gap under the logo only.
    # On a low canvas (a small phone, or the banner's strip kept) the logo shrinks, the column
    # packs tighter and the small buttons join the right side.
    main = obj("Main", comps=[stretch()], children=[
        fold(logo(rect((0, 1), (0, 1), (36, -20), (560, 164))), (0, 1), (0, 1), (24, -8), (380, 111)),
        fold(menu_button("Play", rect((0, 0), (0, 0), (70, 348), (400, 112)), AMBER, "PLAY", "play", font=46),
             (0, 0), (0, 0), (48, 256), (340, 104)),
        fold(menu_button("Help", rect((0, 0), (0, 0), (70, 240), (400, TOUCH)), STEEL, "HOW TO PLAY",
                         "HelpScreenDialog"), (0, 0), (0, 0), (48, 148), (340, 100)),
        fold(button("Settings", rect((0, 0), (0, 0), (70, 132), (400, TOUCH)), STEEL, "SETTINGS", font=30,
                    on_click=[call(mc, "SettingsPanel", "open")]), (0, 0), (0, 0), (48, 40), (340, 100)),
        fold(menu_button("More", rect((0, 0), (0, 0), (70, 24), (196, TOUCH)), (0.22, 0.26, 0.3), "MORE GAMES", "more",
                         24), (1, 0), (1, 0), (-292, 244), (170, TOUCH)),
        fold(menu_button("Rate", rect((0, 0), (0, 0), (278, 24), (150, TOUCH)), (0.22, 0.26, 0.3), "RATE", "Rate", 24),
             (1, 0), (1, 0), (-154, 244), (130, TOUCH)),
        fold(menu_button("Share", rect((0, 0), (0, 0), (440, 24), (150, TOUCH)), (0.22, 0.26, 0.3), "SHARE", "share",
                         24), (1, 0), (1, 0), (-16, 244), (130, TOUCH)),
        links_notice(),
        fold(obj("Cash", comps=[rect((1, 1), (1, 1), (-24, -110), (250, 66)),
                                image((0.05, 0.06, 0.07), sprite="builtin:button", alpha=0.75)], children=[
            obj("Coin", comps=[rect((0, 0.5), (0, 0.5), (12, 0), (46, 46)), image(sprite=UI + "coin.png", raycast=False)]),
            label("Amount", "0", 34, (1.0, 0.86, 0.4), "left", r=rect((0, 0.5), (0, 0.5), (70, 0), (170, 50))),
        ]), (1, 1), (1, 1), (-16, -12), (250, 66)),
        daily_entry(mc),
        button("Sound", rect((1, 0), (1, 0), (-138, 132), (TOUCH, TOUCH)), (1, 1, 1), sprite=UI + "sound_on.png",
               on_click=[call(mc, "MainMenuController", "sound")]),
        button("Music", rect((1, 0), (1, 0), (-28, 132), (TOUCH, TOUCH)), (1, 1, 1), sprite=UI + "music_on.png",
               on_click=[call(mc, "MainMenuController", "music")]),
        menu_button("Quit", rect((1, 0), (1, 0), (-28, 24), (206, TOUCH)), RED, "QUIT", "QuitApp", 26),
    ])
    help_lines = [
        "Turn the launcher with the arrow buttons, raise or lower it with ELEVATION.",
        "Set the POWER: the target view (top right) hovers where your rockets will land.",
        "Press FIRE when the crosshair sits on a target, then follow your rockets.",
        "Destroy every target to win. Enemy turrets fire back: watch your ARMOUR.",
        "Every hit earns 100 cash. Spend it on bigger launchers in the armoury.",
        "On a keyboard: arrows or A/D turn, W/S elevate, +/- power, space fires.",
    ]
    help_kids = [fold(label("Title", "HOW TO PLAY", 46, AMBER, r=rect((0.5, 1), (0.5, 1), (0, -26), (700, 60))),
                      (0.5, 1), (0.5, 1), (0, -20), (700, 60))]
    for i, line in enumerate(help_lines):
        help_kids.append(fold(label("Line%d" % (i + 1), line, 23, LIGHT, "left",
                                    r=rect((0, 1), (0, 1), (48, -104 - i * 48), (900, 40))),
                              (0, 1), (0, 1), (36, -88 - i * 40), (-72, 40), anchor_max=(1, 1)))
    help_kids.append(fold(menu_button("Back", rect((0.5, 0), (0.5, 0), (0, 22), (300, TOUCH)), AMBER, "GOT IT", "back"),
                          (0.5, 0), (0.5, 0), (0, 10), (300, TOUCH)))
    help_screen = obj("Help", active=False, comps=[stretch()], children=[
        dim(0.5), fold(obj("Panel", comps=[rect(pos=(0, -40), size=(1000, 520)),
                                           image(PANEL, sprite="builtin:button", alpha=0.97)], children=help_kids),
                       (0, 0), (0.5, 0.5), (0, 0), (-24, -24), anchor_max=(1, 1))])
    quit_dialog = obj("QuitDialog", active=False, comps=[stretch()], children=[
        dim(0.55), obj("Panel", comps=[rect(pos=(0, -20), size=(600, 330)),
                                       image(PANEL, sprite="builtin:button", alpha=0.97)], children=[
            label("Title", "LEAVE SALVO?", 44, AMBER, r=rect((0.5, 1), (0.5, 1), (0, -30), (560, 60))),
            label("Subtitle", "Your progress is saved.", 24, LIGHT, r=rect((0.5, 1), (0.5, 1), (0, -98), (560, 36))),
            menu_button("Yes", rect((0.5, 0), (1, 0), (-12, 30), (240, TOUCH)), RED, "QUIT", "QuitApp", 32),
            menu_button("No", rect((0.5, 0), (0, 0), (12, 30), (240, TOUCH)), STEEL, "STAY", "Dissmissquit", 32),
        ])])
    controller = obj(mc, comps=[
        comp("MainMenuController", quitdialog="Canvas/QuitDialog", Menu="Canvas/Main", soundButton="Canvas/Main/Sound",
             S_on=UI + "sound_on.png", S_off=UI + "sound_off.png", click=CLICK, HelpScreen="Canvas/Help",
             MusicButton="Canvas/Main/Music", Music_on=UI + "music_on.png", Music_off=UI + "music_off.png",
             DollarText="Canvas/Main/Cash/Amount", Notice="Canvas/Main/Notice", **store_links()),
        comp("AudioSource", clip="sounds/music_loop.wav", volume=0.55, loop=True, spatial=False, music=True),
        comp("soundController1"),
        comp("Menu"),
        comp("DailyMission", Entry="Canvas/Main/Daily", Day="Canvas/Main/Daily/Day", Best="Canvas/Main/Daily/Best",
             click=CLICK),
        comp("SettingsPanel", Panel="Canvas/Settings", MainPanel="Canvas/Main",
             SoundSlider="Canvas/Settings/Panel/Sound/Slider", MusicSlider="Canvas/Settings/Panel/Music/Slider",
             SoundValue="Canvas/Settings/Panel/Sound/Value", MusicValue="Canvas/Settings/Panel/Music/Value",
             GraphicsLabel="Canvas/Settings/Panel/Graphics/Label", FrameCapLabel="Canvas/Settings/Panel/FrameCap/Label",
             AimArcLabel="Canvas/Settings/Panel/AimArc/Label", LeadAidLabel="Canvas/Settings/Panel/LeadAid/Label",
             click=CLICK),
    ])
    objs = menu_vista(rng) + [controller, canvas("Canvas", [
        obj("Shade", comps=[rect((0, 0), (0, 0.5), (-14, 0), (860, 0), anchor_max=(0, 1)),
                            image(sprite=UI + "fade.png", raycast=False)]),
        main, help_screen, quit_dialog, settings_panel(mc)])]
    return {"objects": objs}


def settings_panel(mc):
    """The player's settings over the menu: two levels, the control scheme, the graphics preset,
    the frame cap and the aim arc. Every control is a finger wide and high."""
    def level(name, caption, y, folded):
        # Folded, the two levels share a row: the caption and the value keep to their text.
        path = "Canvas/Settings/Panel/%s/Slider" % name
        return fold(obj(name, comps=[rect((0.5, 1), (0.5, 1), (0, y), (820, TOUCH))], children=[
            fold(label("Caption", caption, 28, LIGHT, "left", r=rect((0, 0.5), (0, 0.5), (0, 0), (200, 40))),
                 (0, 0.5), (0, 0.5), (0, 0), (110, 40)),
            fold(power_slider("Slider", rect((0, 0.5), (0, 0.5), (210, 0), (480, TOUCH)), path, minValue=0,
                              maxValue=100, wholeNumbers=True, value=100),
                 (0, 0.5), (0, 0.5), (116, 0), (190, TOUCH)),
            fold(label("Value", "100", 30, (1.0, 0.86, 0.4), "right", r=rect((1, 0.5), (1, 0.5), (0, 0), (100, 40))),
                 (1, 0.5), (1, 0.5), (0, 0), (64, 40)),
        ]), *folded)

    def choice(name, caption, x, on_click, extra=None, row=0):
        return fold(button(name, rect((0.5, 1), (0.5, 1), (x, -330 - row * 106), (264, TOUCH)), STEEL, caption,
                           font=26, on_click=on_click, extra=extra),
                    (0.5, 1), (0.5, 1), (x, -164 - row * 100), (264, TOUCH))

    controls = "Canvas/Settings/Panel/Controls"
    # Low or narrow, the panel fills the canvas and its rows close up: the levels side by side, so
    # that the switches keep their two rows above DONE even on the smallest phone.
    panel = fold(obj("Panel", comps=[rect(pos=(0, 0), size=(900, 660)),
                                     image(PANEL, sprite="builtin:button", alpha=0.97)], children=[
        fold(label("Title", "SETTINGS", 44, AMBER, r=rect((0.5, 1), (0.5, 1), (0, -20), (600, 60))),
             (0.5, 1), (0.5, 1), (0, -6), (600, 56)),
        level("Sound", "SOUND", -96, ((0.5, 1), (1, 1), (-16, -64), (400, TOUCH))),
        level("Music", "MUSIC", -206, ((0.5, 1), (0, 1), (16, -64), (400, TOUCH))),
        # The scheme's own toggle, moved here from the main panel.
        choice("Controls", "Controls: Simple", -284, [call(controls, "ControlSchemeToggle", "ToggleControl")],
               [comp("ControlSchemeToggle", Label=controls + "/Label", click=CLICK)]),
        choice("Graphics", "Graphics: High", 0, [call(mc, "SettingsPanel", "cycleGraphics")]),
        choice("FrameCap", "Frame rate: 60", 284, [call(mc, "SettingsPanel", "toggleFrameCap")]),
        choice("AimArc", "Aim arc: Off", 0, [call(mc, "SettingsPanel", "toggleAimArc")], row=1),
        choice("LeadAid", "Lead: Missions 1-2", 284, [call(mc, "SettingsPanel", "cycleLeadAid")], row=1),
        fold(button("Back", rect((0.5, 0), (0.5, 0), (0, 24), (300, TOUCH)), AMBER, "DONE", font=32,
                    on_click=[call(mc, "SettingsPanel", "close")]), (0.5, 0), (0.5, 0), (0, 8), (300, TOUCH)),
    ]), (0, 0), (0.5, 0.5), (0, 0), (-24, -24), anchor_max=(1, 1))
    return obj("Settings", active=False, comps=[stretch()], children=[dim(0.55), panel])


def store():
    rng = random.Random(66)
    sc = "Store"
    cam_pos = (7.5, 4.2, -12.5)
    showcase_obj = showcase("Showcase", "Turntable/Showcase", (0, 0.24, 0), 0)
    turntable = obj("Turntable", pos=(0, 0, 0), euler_deg=(0, 200, 0), comps=[comp("Spinner", degreesPerSecond=9)],
                    children=[
                        part("Platform", "cylinder", (0, 0.12, 0), (11, 0.24, 11), (0.3, 0.32, 0.34)),
                        part("Ring", "cylinder", (0, 0.1, 0), (11.5, 0.2, 11.5), (0.95, 0.62, 0.18), emission=0.3,
                             castShadows=False),
                        showcase_obj])
    scene3d = [
        sun((28, 30, 0), color=[1.0, 0.88, 0.72], intensity=1.05, shadowDistance=50, fogDensity=0.004,
            skyTop=[0.2, 0.3, 0.55], skyHorizon=[0.93, 0.75, 0.58], ambient=[0.44, 0.44, 0.48]),
        obj("Main Camera", tag="MainCamera", pos=cam_pos, euler_deg=look(cam_pos, (3.4, 1.3, 0)),
            comps=[comp("Camera", fieldOfView=48, farClip=1400), comp("AudioListener")]),
        ground((0.46, 0.46, 0.36), 9, 60, 160, extra=[strip("Apron", (0, 40), (40, 120), (0.42, 0.42, 0.4))]),
        turntable,
        copy("Barracks", "Hangar", pos=(-46, 0, 62), euler_deg=(0, 30, 0), scale=(1.8, 1.8, 1.8)),
        copy("Crates", "Crates", pos=(13, 0, 14)), copy("Barrels", "Barrels", pos=(15, 0, -2)),
    ] + scatter(rng, ["Pine", "Rock", "Bush"], 30, 30, 160, lane=None)

    # The row of guns and the right column need 1280 x 670 units; anything smaller stacks the
    # guns two by two and tightens the column.
    tight = (1290, 670)

    def gun_button(i):
        name = "Gun%d" % (i + 1)
        sprite = UI + ("gun1.png" if i == 0 else "gun%d_locked.png" % (i + 1))
        # The frame of the gun shown (CardHighlight switches it on).
        frame = obj("Selected", active=False, comps=[stretch(-7), image(AMBER, sprite="builtin:border", raycast=False)])
        return fold(button(name, rect((0, 0), (0, 0), (24 + i * 226, 24), (214, 134)), (1, 1, 1), sprite=sprite,
                           on_click=[call(sc, "StoreController", "Change", i + 1)], children=[frame]),
                    (0, 0), (0, 0), (16 + (i % 2) * 166, 120 - (i // 2) * 108), (158, 100), below=tight)

    header = [
        button("Back", rect((0, 1), (0, 1), (24, -112), (190, TOUCH)), STEEL, "BACK", font=30,
               on_click=[call(sc, "StoreController", "back")],
               icon=UI + "arrow_left.png", icon_size=(34, 34)),
        label("Title", "ARMOURY", 46, (1, 1, 1), r=rect((0.5, 1), (0.5, 1), (0, -112), (500, 70))),
        obj("Cash", comps=[rect((1, 1), (1, 1), (-24, -112), (250, 70)),
                           image((0.05, 0.06, 0.07), sprite="builtin:button", alpha=0.78)], children=[
            obj("Coin", comps=[rect((0, 0.5), (0, 0.5), (12, 0), (46, 46)), image(sprite=UI + "coin.png", raycast=False)]),
            label("Amount", "0", 34, (1.0, 0.86, 0.4), "left", r=rect((0, 0.5), (0, 0.5), (70, 0), (170, 50))),
        ]),
    ]
    header[0]["children"][0]["components"][0] = rect((0, 0.5), (0, 0.5), (18, 0), (34, 34))
    header[0]["children"][1]["components"][0] = rect((0, 0), (0.5, 0.5), (18, 0), (0, 0), anchor_max=(1, 1))
    fold(header[0], (0, 1), (0, 1), (16, -16), (190, TOUCH), below=tight)
    fold(header[1], (0.5, 1), (0.5, 1), (0, -20), (500, 70), below=tight)
    fold(header[2], (1, 1), (1, 1), (-16, -16), (250, 70), below=tight)
    panel = [
        obj("Description", comps=[rect((1, 1), (1, 1), (-24, -200), (442, 255)),
                                  image(sprite=UI + "gun1_info.png", raycast=False),
                                  compact((1, 1), (1, 1), (-16, -96), (330, 190), below=tight)]),
        obj("PriceButton", comps=[rect((1, 1), (1, 1), (-24, -466), (442, 62)),
                                  image((0.05, 0.06, 0.07), sprite="builtin:button", alpha=0.8),
                                  compact((1, 1), (1, 1), (-16, -294), (330, 56), below=tight)], children=[
            label("Caption", "PRICE", 24, MUTED, "left", r=rect((0, 0.5), (0, 0.5), (20, 0), (120, 40))),
            obj("Coin", comps=[rect((1, 0.5), (1, 0.5), (-176, 0), (40, 40)), image(sprite=UI + "coin.png",
                                                                                    raycast=False)]),
            label("Amount", "10000", 34, (1.0, 0.86, 0.4), "left", r=rect((1, 0.5), (1, 0.5), (-20, 0), (150, 50))),
        ]),
        fold(button("Buy", rect((1, 0), (1, 0), (-24, 24), (330, 103)), (1, 1, 1), sprite=UI + "play.png",
                    on_click=[call(sc, "StoreController", "LoadLevel")]), (1, 0), (1, 0), (-16, 12), (310, 97),
             below=tight),
        fold(label("Info", "", 30, (1.0, 0.8, 0.35), r=rect((0.5, 0), (0.5, 0), (-160, 176), (860, 44))),
             (0, 0), (0, 0), (16, 232), (560, 44), below=tight),
    ]
    header.append(fold(ui.watch_video_button("WatchVideo", rect((0, 1), (0, 1), (24, -222), (300, TOUCH)),
                                             "Canvas/Header/WatchVideo", 26), (0, 1), (0, 1), (16, -124), (300, TOUCH),
                       below=tight))
    controller = obj(sc, comps=[comp("CashLabel", Amount="Canvas/Header/Cash/Amount"), comp(
        "CardHighlight", Store=sc, Frames=["Canvas/Guns/Gun%d/Selected" % (i + 1) for i in range(4)]), comp(
        "StoreController", DollarText="Canvas/Header/Cash/Amount", Price="Canvas/Panel/PriceButton/Amount",
        GunDescription="Canvas/Panel/Description",
        **{"Gun%dDescription" % (i + 1): UI + "gun%d_info.png" % (i + 1) for i in range(4)},
        Missions=UI + "play.png", Purchase=UI + "buy.png",
        gun2prchsd=UI + "gun2.png", gun3prchsd=UI + "gun3.png", gun4prchsd=UI + "gun4.png",
        Info="Canvas/Panel/Info", Buy="Canvas/Panel/Buy", Gun2="Canvas/Guns/Gun2", Gun3="Canvas/Guns/Gun3",
        Gun4="Canvas/Guns/Gun4", PriceButton="Canvas/Panel/PriceButton")])
    ui_root = canvas("Canvas", [
        obj("Header", comps=[stretch()], children=header),
        obj("Panel", comps=[stretch()], children=panel),
        # The frame over the shown gun's card, moved there by CardHighlight.
        obj("Guns", comps=[stretch()], children=[gun_button(i) for i in range(4)]),
    ])
    return {"objects": scene3d + [controller, music(), ui_root]}


def levels():
    rng = random.Random(77)
    lv = "LevelSelect"
    cam_pos = (0, 14, -30)
    scene3d = [
        sun((38, 30, 0), shadowDistance=80, fogDensity=0.0035, skyTop=[0.2, 0.38, 0.7], skyHorizon=[0.72, 0.82, 0.92]),
        obj("Main Camera", tag="MainCamera", pos=cam_pos, euler_deg=look(cam_pos, (0, 0, 50)),
            comps=[comp("Camera", fieldOfView=55, farClip=1400), comp("AudioListener")]),
        ground((0.42, 0.54, 0.3), 3, 70, 120),
        decor("Bunker", "Bunker", (-14, 0, 36), 20), decor("Tank", "Tank", (16, 0, 44), 140),
        copy("FxSmoke", "Smoke", pos=(-14, 2, 36)),
    ] + scatter(rng, ["Tree", "Pine", "Rock", "Bush"], 60, 14, 220, lane=None,
                avoid=[(-14, 36, 8), (16, 44, 8), (0, -30, 16)])

    def card(i):
        name = "Mission%d" % (i + 1)
        sprite = UI + ("mission1.png" if i == 0 else "mission%d_locked.png" % (i + 1))
        return fold(button(name, rect((0.5, 0.5), (0.5, 0.5), (-405 + i * 270, -36), (240, 300)), (1, 1, 1),
                           sprite=sprite, on_click=[call(lv, "Missions", "LoadLevel", "rocketsScene%d" % (i + 1))]),
                    (0.5, 0.5), (0.5, 0.5), (-324 + i * 216, -10), (200, 250))

    def best(i):
        """The best stars won in mission i + 1, below its card."""
        return fold(ui.star_row("Stars%d" % (i + 1), rect((0.5, 0.5), (0.5, 0.5), (-405 + i * 270, -222), (240, 56)),
                                48, "Canvas/Cards/Stars%d" % (i + 1), mission=i + 1),
                    (0.5, 0.5), (0.5, 0.5), (-324 + i * 216, -160), (200, 46), scale=0.8)

    loading = obj("Loading", active=False, comps=[stretch()], children=[
        dim(0.8),
        label("Title", "LOADING MISSION", 44, AMBER, r=rect((0.5, 0.5), (0.5, 0.5), (0, 70), (700, 60))),
        obj("BarBack", comps=[rect((0.5, 0.5), (0.5, 0.5), (0, 0), (640, 34)),
                              image((0.2, 0.22, 0.25), sprite="builtin:button")], children=[
            obj("Bar", scale=(0, 1, 1), comps=[rect((0, 0.5), (0, 0.5), (4, 0), (632, 24)),
                                               image(AMBER, sprite="builtin:button", raycast=False)])]),
        label("Percent", "0%", 32, (1, 1, 1), r=rect((0.5, 0.5), (0.5, 0.5), (0, -54), (200, 44))),
    ])
    ui_root = canvas("Canvas", [
        obj("Shade", comps=[stretch(), image((0.02, 0.03, 0.04), alpha=0.45, raycast=False)]),
        fold(button("Back", rect((0, 1), (0, 1), (24, -112), (190, TOUCH)), STEEL, "BACK", font=30,
                    on_click=[call(lv, "Missions", "back")], icon=UI + "arrow_left.png", icon_size=(34, 34)),
             (0, 1), (0, 1), (16, -16), (190, TOUCH)),
        fold(label("Title", "SELECT MISSION", 46, (1, 1, 1), r=rect((0.5, 1), (0.5, 1), (0, -112), (700, 70))),
             (0.5, 1), (0.5, 1), (0, -28), (460, 70)),
        obj("Cards", comps=[stretch()], children=[card(i) for i in range(4)] + [best(i) for i in range(4)]),
        fold(label("Hint", "Win a mission to unlock the next one.", 24, LIGHT,
                   r=rect((0.5, 0), (0.5, 0), (0, 40), (900, 40))), (0.5, 0), (0.5, 0), (0, 16), (900, 40)),
        loading,
    ])
    back = ui_root["children"][1]
    back["children"][0]["components"][0] = rect((0, 0.5), (0, 0.5), (18, 0), (34, 34))
    back["children"][1]["components"][0] = rect((0, 0), (0.5, 0.5), (18, 0), (0, 0), anchor_max=(1, 1))
    controller = obj(lv, comps=[comp(
        "Missions", Loadingtext="Canvas/Loading/Percent", LoadingBar="Canvas/Loading/BarBack/Bar",
        Mission2="Canvas/Cards/Mission2", Mission3="Canvas/Cards/Mission3", Mission4="Canvas/Cards/Mission4",
        Mission2unLock=UI + "mission2.png", Mission3unLock=UI + "mission3.png", Mission4unLock=UI + "mission4.png",
        click=CLICK, loadings="Canvas/Loading")])
    return {"objects": scene3d + [controller, music(), ui_root]}


GENERATED = "tools/scenes/build_scenes.py"


def marked(value):
    """The file's content with the mark the loader passes over, first."""
    return dict([("generated", GENERATED)] + list(value.items()))


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--assets", default=os.path.join(here, "..", "..", "assets"))
    ap.add_argument("--types", help="the output of `salvo --types`")
    ap.add_argument("--salvo", default=os.path.join(here, "..", "..", "build", "salvo"))
    args = ap.parse_args(argv)
    try:
        types = schema.load(args.types, args.salvo)
    except schema.SchemaError as e:
        print("build_scenes.py: %s" % e, file=sys.stderr)
        return 1
    templates = dict(models.TEMPLATES)
    templates.update(ui.TEMPLATES)
    out = {}
    for name, make in sorted(templates.items()):
        out[os.path.join("templates", name + ".json")] = marked(make())
    scenes = {"Boot": boot, "Splash": splash, "MainMenu": main_menu, "StoreController": store, "Levels": levels,
              "rocketsScene1": mission1, "rocketsScene2": mission2, "rocketsScene3": mission3,
              "rocketsScene4": mission4}
    for name, make in scenes.items():
        scene = make()
        # First in every scene, so the player's settings hold before anything else is created,
        # whichever scene a run starts in.
        scene["objects"].insert(0, obj("PlayerSettings", comps=[comp("SettingsApplier")]))
        out[os.path.join("scenes", name + ".json")] = marked(scene)
    # Every file is checked before any is written: a mistake leaves the assets as they were.
    try:
        for path, value in out.items():
            for o in value.get("objects", [value]):
                types.check_object(o, path)
        types.check_required(out)
    except schema.SchemaError as e:
        print("build_scenes.py: %s" % e, file=sys.stderr)
        return 1
    for sub in ("templates", "scenes"):
        os.makedirs(os.path.join(args.assets, sub), exist_ok=True)
    for path, value in out.items():
        write_json(os.path.join(args.assets, path), value)
    write_json(os.path.join(args.assets, "build.json"), {"scenes": BUILD_LIST})
    print("wrote %d templates, %d scenes and the build list" % (len(templates), len(scenes)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
