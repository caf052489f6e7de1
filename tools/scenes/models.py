"""The game's models and prefabricated objects, written as templates under assets/templates/:
the four launcher trucks, the targets and their wrecks, aircraft, scenery and effects."""

import math

from scenelib import FLIP, IDENTITY, comp, copy, euler, mesh, obj, part, qmul, qrot, r3

# Launch elevation of every gun as built; the elevation buttons pitch the cradle from here.
ELEVATION = 40
ROCKET = "MissionRocket"
HEALTH_TEX = "textures/ui/healthbar.png"

DARK = (0.1, 0.1, 0.1)
GLASS = (0.3, 0.42, 0.5)
STEEL = (0.32, 0.33, 0.34)
TUBE = (0.2, 0.22, 0.18)
NOSE = (0.78, 0.2, 0.14)


def wheels(xs, zs, y=0.45, d=0.9, w=0.38):
    out = []
    for i, z in enumerate(zs):
        for side, x in (("L", -xs), ("R", xs)):
            out.append(part("Wheel%s%d" % (side, i + 1), "cylinder", (x, y, z), (d, w, d), DARK, euler_deg=(0, 0, 90)))
    return out


# ---- Launcher trucks --------------------------------------------------------------------------
#
# A gun is built upright (+z forward, y up, standing on y = 0). Its cradle is turned upside down
# about the forward axis, so that the cradle's pitch steps ("updown" 1) raise the rack; the
# rack and the launch points under it are turned back, and elevated.

RACK = qmul(FLIP, euler(-ELEVATION, 0, 0))  # local rotation of the rack under the cradle


def gun_template(index, name, body, dark, cradle, hull, tubes_at, tube_len, tube_d, extra_parts, box_launcher=False):
    """`cradle`: the cradle's pivot in the gun's frame; `tubes_at`: tube centres (x, y) in the
    rack's frame, across the tubes; the tubes run along the rack's +z."""
    rack_parts = [part("Mount", "box", (0, -0.1, -0.2), (0.7, 0.3, 1.0), dark)]
    launch_points = []
    mouth = tube_len * 0.5 + 0.35
    if box_launcher:
        rack_parts.append(part("Pod", "box", (0, 0, 0.35), (1.35, 1.3, tube_len), body))
        rack_parts.append(part("PodFace", "box", (0, 0, 0.35 + tube_len * 0.5), (1.25, 1.2, 0.06), dark))
    for i, (x, y) in enumerate(tubes_at):
        rack_parts.append(part("Tube%d" % (i + 1), "cylinder", (x, y, 0.35), (tube_d, tube_len, tube_d), TUBE,
                               euler_deg=(90, 0, 0)))
        rack_parts.append(part("Nose%d" % (i + 1), "cone", (x, y, 0.35 + tube_len * 0.5 + 0.05),
                               (tube_d * 0.75, 0.32, tube_d * 0.75), NOSE, euler_deg=(90, 0, 0)))
        launch_points.append(obj("Launcher%02d" % (i + 1), pos=qrot(RACK, (x, y, mouth)), rot=RACK))
    cradle_obj = obj("RocketCradle", pos=cradle, rot=FLIP,
                     comps=[comp("turretRotate", speed=0)],
                     children=launch_points + [obj("Rack", rot=RACK, children=rack_parts)])
    paths = ["RocketCradle/" + lp["name"] for lp in launch_points]
    return obj(name, comps=[comp("Fire1", Rocket=ROCKET, FirePos=paths, Power=650)],
               children=hull + extra_parts + [cradle_obj])


def gun1():
    body, dark = (0.4, 0.46, 0.28), (0.22, 0.26, 0.16)
    hull = [
        part("Chassis", "box", (0, 0.72, 0), (2.0, 0.34, 4.6), dark),
        part("Bed", "box", (0, 1.12, -0.9), (2.1, 0.5, 2.6), body),
        part("Cab", "box", (0, 1.5, 1.3), (2.0, 1.2, 1.5), body),
        part("Windscreen", "box", (0, 1.72, 2.04), (1.8, 0.55, 0.05), GLASS),
        part("Hood", "box", (0, 1.08, 2.4), (2.0, 0.52, 0.8), body),
        part("Grille", "box", (0, 1.0, 2.82), (1.7, 0.35, 0.05), DARK),
        part("Spare", "cylinder", (0, 1.62, -2.2), (0.8, 0.3, 0.8), DARK, euler_deg=(90, 0, 0)),
    ] + wheels(1.0, (1.55, -1.45))
    return gun_template(1, "Gun1", body, dark, (0, 1.72, -1.1), hull, [(0, 0.3)], 2.9, 0.52, [])


def gun2():
    body, dark = (0.74, 0.64, 0.42), (0.46, 0.39, 0.25)
    hull = [
        part("Chassis", "box", (0, 0.72, -0.2), (2.1, 0.34, 5.6), dark),
        part("Deck", "box", (0, 1.08, -1.1), (2.3, 0.4, 3.4), body),
        part("Cab", "box", (0, 1.55, 1.75), (2.3, 1.4, 1.6), body),
        part("Windscreen", "box", (0, 1.85, 2.56), (2.0, 0.6, 0.05), GLASS),
        part("Bumper", "box", (0, 0.8, 2.65), (2.3, 0.3, 0.2), DARK),
        part("Toolbox", "box", (1.05, 1.05, 0.5), (0.3, 0.45, 1.0), dark),
    ] + wheels(1.05, (1.9, -0.9, -2.2))
    return gun_template(2, "Gun2", body, dark, (0, 1.7, -1.4), hull, [(-0.33, 0.3), (0.33, 0.3)], 3.0, 0.5, [])


def gun3():
    body, dark = (0.28, 0.38, 0.27), (0.16, 0.22, 0.15)
    hull = [
        part("Chassis", "box", (0, 0.8, -0.2), (2.3, 0.4, 6.0), dark),
        part("Deck", "box", (0, 1.2, -1.2), (2.5, 0.45, 3.6), body),
        part("Cab", "box", (0, 1.65, 1.85), (2.5, 1.5, 1.8), body),
        part("Windscreen", "box", (0, 1.95, 2.76), (2.2, 0.6, 0.05), GLASS),
        part("Armour", "box", (0, 1.05, 2.9), (2.4, 0.5, 0.3), dark),
        part("Camo1", "box", (0.9, 1.9, 1.5), (0.72, 0.5, 0.8), (0.38, 0.32, 0.2)),
        part("Camo2", "box", (-0.7, 1.28, -2.3), (1.0, 0.35, 0.9), (0.38, 0.32, 0.2)),
    ] + wheels(1.15, (2.05, -0.9, -2.2), d=1.0)
    return gun_template(3, "Gun3", body, dark, (0, 1.85, -1.4), hull, [(-0.55, 0.3), (0, 0.3), (0.55, 0.3)],
                        3.1, 0.48, [])


def gun4():
    body, dark = (0.42, 0.45, 0.47), (0.22, 0.24, 0.26)
    hull = [
        part("Chassis", "box", (0, 0.85, -0.4), (2.4, 0.45, 6.6), dark),
        part("Deck", "box", (0, 1.3, -1.5), (2.6, 0.45, 4.2), body),
        part("Cab", "box", (0, 1.7, 1.9), (2.6, 1.6, 1.8), body),
        part("Windscreen", "box", (0, 2.02, 2.81), (2.3, 0.6, 0.05), GLASS),
        part("Armour", "box", (0, 1.12, 2.95), (2.5, 0.55, 0.3), dark),
        part("Stabiliser", "box", (0, 0.5, -3.45), (2.8, 0.25, 0.35), DARK),
    ] + wheels(1.2, (2.1, 0.9, -1.6, -2.8), d=1.0)
    return gun_template(4, "Gun4", body, dark, (0, 1.95, -1.6), hull,
                        [(-0.32, 0.32), (0.32, 0.32), (-0.32, -0.32), (0.32, -0.32)], 3.0, 0.5, [], box_launcher=True)


GUNS = [gun1, gun2, gun3, gun4]


# ---- The player's gun in a mission ------------------------------------------------------------
#
# One turning base, tagged "Player", carries the health, the collider the enemy sees, the level
# reference and the aiming cameras, and holds the four trucks (one switched on at the start).
# It is built upside down about the forward axis so that the turn channel's 1 turns it left;
# everything below it is turned back.

# The Target View looks straight down on the predicted impact from this height, with this
# vertical field: about 39 m of ground up its frame and 46 m across, so a target up to 20 m
# beside the point, a volley's spread (its tubes sit 1-2 m apart) and a patrol's lead (2 m/s
# over a flight of about 5 s) all show in it.
TARGET_VIEW_HEIGHT = 34
TARGET_VIEW_FIELD = 60


def player_gun(yaw, health, turn_speed, launcher_refs, hum=True):
    root_rot = qmul(euler(0, yaw, 0), FLIP)

    def under(p):  # an upright offset in the base's (flipped) frame
        return qrot(FLIP, p)

    fpc = obj("First Person Controls", rot=FLIP, children=[
        obj("Leveler", pos=(0, 2.4, 0)),
        # The target view's frame follows the launch point, so the view shows where rockets land.
        obj("Player", comps=[comp("TopViewOrigin")], children=[
            obj("TopViewCam", pos=(0, TARGET_VIEW_HEIGHT, 0), euler_deg=(90, 0, 0),
                comps=[comp("Camera", fieldOfView=TARGET_VIEW_FIELD, rect=[0.742, 0.5, 0.248, 0.37], depth=6, farClip=600,
                            nearClip=1, viewport="HUD/TargetView")]),
        ]),
        obj("Main Camera", tag="MainCamera", pos=(0, 6.2, -12.5), euler_deg=(13, 0, 0),
            comps=[comp("Camera", fieldOfView=58, farClip=1400), comp("AudioListener"),
                   comp("shakerCS", shakeStrength=0.14, shakeDecay=0.008)]),
    ])
    guns = [copy("Gun%d" % (i + 1), rot=FLIP, active=False, comps=[comp("Fire1", **launcher_refs)]) for i in range(4)]
    wreck = obj("Wreck", pos=under((0, 0, 0)), rot=FLIP, active=False, children=[
        copy("FxFire", "Fire", pos=(0.3, 2.0, 0.8)),
        copy("FxSmoke", "Smoke", pos=(-0.2, 2.6, -0.6)),
        part("Scorch", "cylinder", (0, 0.03, 0), (7, 0.04, 7), (0.07, 0.07, 0.06), castShadows=False),
    ])
    comps = [
        comp("BoxCollider", size=[2.9, 2.3, 7.0], center=r3(under((0, 1.15, -0.2)))),
        comp("TargetBunker", BunkerHealth=health, BunkerHealthMAX=health, BunkerDestroyedTrans="PlayerGun/Wreck",
             ExplosionPrefab="BigExplosion"),
        comp("turretRotate", speed=turn_speed, bbb=99, ccc=99),
        comp("RadarOverlay", enabled=False),
    ]
    if hum:
        comps += [comp("AudioSource", clip="sounds/engine_hum.wav", volume=0.14, loop=True, spatial=False),
                  comp("soundController")]
    return obj("PlayerGun", tag="Player", rot=root_rot, comps=comps, children=[fpc, wreck] + guns)


# ---- Targets ----------------------------------------------------------------------------------

def smoke(name="Smoke", pos=(0, 1, 0), rate=6):
    return obj(name, pos=pos, comps=[comp(
        "ParticleEmitter", rate=rate, lifetime=4, speed=1.0, spread=12, startSize=0.9, endSize=4,
        startColor=[0.2, 0.19, 0.18], endColor=[0.5, 0.5, 0.5], startAlpha=0.6, endAlpha=0,
        texture="builtin:smoke", acceleration=[0.3, 0.5, 0], drag=0.4)])


def target(name, health, collider, model, wreck, bar_on, extra_comps=(), explosion="BigExplosion"):
    comps = [collider,
             comp("TargetBunker", BunkerDestroyedTrans="Wreck", ExplosionPrefab=explosion, BunkerHealth=health,
                  BunkerHealthMAX=health),
             comp("HealthBar", HealthTex=HEALTH_TEX, Itself=bar_on)] + list(extra_comps)
    return obj(name, tag="Enemy", comps=comps, children=[obj("Model", children=model),
                                                          obj("Wreck", active=False, children=wreck)])


def bunker():
    concrete, dark = (0.6, 0.58, 0.52), (0.38, 0.37, 0.34)
    model = [
        part("Block", "box", (0, 1.2, 0), (5.0, 2.4, 4.0), concrete, texture="builtin:noise", tiling=[2, 2]),
        part("Roof", "box", (0, 2.55, 0), (5.6, 0.35, 4.6), dark),
        part("Slit", "box", (0, 1.5, -2.01), (3.2, 0.35, 0.05), (0.05, 0.05, 0.05)),
        part("Door", "box", (1.5, 0.9, 2.01), (0.9, 1.6, 0.05), (0.2, 0.2, 0.2)),
        part("Sandbags1", "capsule", (-1.6, 0.35, -2.6), (0.7, 1.7, 0.7), (0.62, 0.55, 0.4), euler_deg=(0, 0, 90)),
        part("Sandbags2", "capsule", (0.3, 0.35, -2.6), (0.7, 1.7, 0.7), (0.6, 0.53, 0.38), euler_deg=(0, 0, 90)),
        part("Sandbags3", "capsule", (-0.6, 0.85, -2.6), (0.6, 1.7, 0.6), (0.64, 0.57, 0.42), euler_deg=(0, 0, 90)),
    ]
    wreck = [
        part("Rubble1", "box", (-0.8, 0.45, 0.2), (2.6, 0.9, 2.4), (0.2, 0.19, 0.18), euler_deg=(0, 20, 8)),
        part("Rubble2", "box", (1.3, 0.35, -0.6), (1.8, 0.7, 1.6), (0.16, 0.15, 0.14), euler_deg=(10, -30, 0)),
        part("Slab", "box", (0.2, 0.9, 1.0), (3.8, 0.3, 2.2), (0.25, 0.24, 0.22), euler_deg=(14, 5, -10)),
        smoke(pos=(0, 1.2, 0)),
    ]
    return target("TargetBunker", 150, comp("BoxCollider", size=[5.0, 2.7, 4.4], center=[0, 1.35, 0]), model, wreck,
                  "Model/Block")


def tank(name="Model_Misc_Tank", colour=(0.4, 0.43, 0.3), health=100):
    dark = tuple(c * 0.6 for c in colour)
    model = [
        part("Hull", "box", (0, 0.95, 0), (3.0, 0.9, 5.4), colour),
        part("Glacis", "box", (0, 1.05, 2.75), (2.8, 0.5, 0.5), dark, euler_deg=(-30, 0, 0)),
        part("TrackL", "box", (-1.45, 0.5, 0), (0.6, 0.9, 5.6), DARK),
        part("TrackR", "box", (1.45, 0.5, 0), (0.6, 0.9, 5.6), DARK),
        part("Turret", "cylinder", (0, 1.7, -0.3), (2.2, 0.7, 2.6), colour, children=[
            part("Barrel", "cylinder", (0, 0.05, 2.4), (0.24, 3.0, 0.24), dark, euler_deg=(90, 0, 0)),
            part("Hatch", "cylinder", (0.45, 0.4, -0.3), (0.6, 0.15, 0.6), dark),
        ]),
    ]
    wreck = [
        part("Hull", "box", (0, 0.8, 0), (3.0, 0.8, 5.2), (0.12, 0.11, 0.1), euler_deg=(0, 6, 3)),
        part("Turret", "cylinder", (1.2, 0.5, -2.5), (2.0, 0.6, 2.4), (0.1, 0.1, 0.09), euler_deg=(20, 40, 70)),
        copy("FxFire", "Fire", pos=(0, 1.4, 0.5)),
    ]
    return target(name, health, comp("BoxCollider", size=[3.4, 2.2, 5.8], center=[0, 1.1, 0]), model, wreck,
                  "Model/Hull", explosion="BigExplosion")


def patrol(base):
    return copy(base, comps=[
        comp("NavAgent", speed=2.0, angularSpeed=90, acceleration=4, radius=1.8, stoppingDistance=1),
        comp("patrolBehaviour", navAgent=".", stopingDistance=3),
    ])


def big_ship():
    grey, dark = (0.5, 0.53, 0.57), (0.3, 0.32, 0.35)
    model = [
        part("Hull", "box", (0, 1.6, 0), (9, 4.4, 34), grey),
        part("Bow", "box", (0, 1.8, 18.6), (6.4, 4.0, 6.4), grey, euler_deg=(0, 45, 0)),
        part("Waterline", "box", (0, 0.15, 0), (9.2, 0.5, 34.4), (0.35, 0.12, 0.1)),
        part("Deck", "box", (0, 3.85, 0), (8.6, 0.15, 33), (0.4, 0.38, 0.34)),
        part("Bridge", "box", (0, 6.0, -4), (6.5, 4.2, 7), (0.62, 0.64, 0.67), children=[
            part("Windows", "box", (0, 1.2, 3.52), (5.6, 0.6, 0.05), (0.1, 0.12, 0.14)),
            part("Mast", "cylinder", (0, 4.5, 0), (0.4, 5, 0.4), dark),
        ]),
        part("Funnel", "cylinder", (0, 7.6, -10), (2.8, 5, 2.8), dark),
        part("GunFore", "cylinder", (0, 4.5, 9), (2.6, 1.2, 2.6), dark, children=[
            part("Barrel", "cylinder", (0, 0.1, 2.2), (0.35, 3.4, 0.35), DARK, euler_deg=(80, 0, 0))]),
        part("GunAft", "cylinder", (0, 4.5, -15), (2.4, 1.1, 2.4), dark, children=[
            part("Barrel", "cylinder", (0, 0.1, -2.0), (0.3, 3.0, 0.3), DARK, euler_deg=(100, 0, 0))]),
    ]
    wreck = [
        part("Hull", "box", (0, 0.6, 0), (9, 3.0, 34), (0.15, 0.15, 0.16), euler_deg=(4, 0, 9)),
        copy("FxFire", "Fire1", pos=(1, 3, 4)),
        copy("FxFire", "Fire2", pos=(-1, 3, -8)),
        smoke(pos=(0, 6, -2), rate=10),
    ]
    return target("BigShip", 450, comp("BoxCollider", size=[9.4, 8, 40], center=[0, 3, 1.5]), model, wreck,
                  "Model/Hull")


def gunboat():
    hull = (0.56, 0.58, 0.6)
    model = [
        part("Hull", "box", (0, 0.7, 0), (3.0, 1.4, 8.0), hull),
        part("Bow", "box", (0, 0.8, 4.2), (2.1, 1.2, 2.1), hull, euler_deg=(0, 45, 0)),
        part("Cabin", "box", (0, 1.9, -0.8), (2.2, 1.2, 2.6), (0.7, 0.72, 0.74), children=[
            part("Windows", "box", (0, 0.25, 1.31), (1.9, 0.35, 0.05), (0.1, 0.12, 0.14))]),
        part("Gun", "cylinder", (0, 1.6, 2.6), (0.9, 0.5, 0.9), (0.3, 0.32, 0.34), children=[
            part("Barrel", "cylinder", (0, 0.1, 0.9), (0.16, 1.6, 0.16), DARK, euler_deg=(85, 0, 0))]),
        part("Stripe", "box", (0, 0.25, 0), (3.05, 0.2, 8.05), (0.7, 0.2, 0.15)),
    ]
    wreck = [part("Hull", "box", (0, 0.2, 0), (3.0, 1.0, 7.6), (0.14, 0.14, 0.15), euler_deg=(6, 0, 14)),
             smoke(pos=(0, 1.2, 0))]
    return target("PIBBER_L", 100, comp("BoxCollider", size=[3.2, 2.8, 9.5], center=[0, 1.3, 0.4]), model, wreck,
                  "Model/Hull", explosion="BigExplosion")


# ---- Aircraft (fly along their own -x, tagged "heli") -----------------------------------------

def jet():
    grey = (0.55, 0.58, 0.62)
    return obj("Jet", tag="heli", comps=[
        comp("RigidBody", isKinematic=True, useGravity=False, mass=1),
        comp("BoxCollider", size=[9, 2, 8]),
    ], children=[
        part("Fuselage", "capsule", (0, 0, 0), (1.3, 9, 1.3), grey, euler_deg=(0, 0, 90)),
        part("Nose", "cone", (-4.9, 0, 0), (1.1, 1.4, 1.1), (0.3, 0.32, 0.35), euler_deg=(0, 0, 90)),
        part("Wing", "box", (0.6, -0.1, 0), (3.0, 0.15, 8.0), grey),
        part("Tail", "box", (3.6, 1.1, 0), (1.4, 2.0, 0.15), grey),
        part("Stabiliser", "box", (3.8, 0.1, 0), (1.2, 0.12, 3.2), grey),
        part("Canopy", "sphere", (-2.4, 0.6, 0), (1.8, 0.7, 0.8), (0.2, 0.3, 0.4)),
        obj("Exhaust", pos=(4.8, 0, 0), comps=[comp(
            "ParticleEmitter", rate=40, lifetime=0.5, speed=2, spread=8, direction=[1, 0, 0], startSize=0.7,
            endSize=0.2, startColor=[1.0, 0.7, 0.3], endColor=[0.9, 0.2, 0.05], startAlpha=0.9, endAlpha=0,
            additive=True)]),
    ])


def helicopter():
    body = (0.3, 0.34, 0.26)
    return obj("Helicopter", tag="heli", comps=[
        comp("RigidBody", isKinematic=True, useGravity=False, mass=1),
        comp("BoxCollider", size=[10, 3, 3]),
    ], children=[
        part("Cabin", "capsule", (0, 0, 0), (2.2, 5.0, 2.2), body, euler_deg=(0, 0, 90)),
        part("Boom", "cylinder", (4.0, 0.3, 0), (0.45, 5.0, 0.45), body, euler_deg=(0, 0, 90)),
        part("Fin", "box", (6.4, 1.0, 0), (0.8, 1.6, 0.12), body),
        part("Glass", "sphere", (-2.0, 0.2, 0), (1.4, 1.3, 1.6), (0.2, 0.28, 0.34)),
        part("Skids", "box", (0, -1.35, 0), (4.2, 0.12, 1.8), DARK),
        obj("Rotor", pos=(0, 1.4, 0), comps=[comp("Spinner", degreesPerSecond=900)], children=[
            part("Blade1", "box", (0, 0, 0), (11, 0.06, 0.5), (0.1, 0.1, 0.1), castShadows=False),
            part("Blade2", "box", (0, 0, 0), (0.5, 0.06, 11), (0.1, 0.1, 0.1), castShadows=False),
        ]),
    ])


# ---- Scenery ---------------------------------------------------------------------------------

def tree():
    return obj("Tree", children=[
        part("Trunk", "cylinder", (0, 1.5, 0), (0.5, 3.0, 0.5), (0.36, 0.26, 0.16), castShadows=False),
        part("Crown", "sphere", (0, 4.0, 0), (3.6, 3.6, 3.6), (0.25, 0.43, 0.18)),
    ])


def pine():
    return obj("Pine", children=[
        part("Trunk", "cylinder", (0, 1.0, 0), (0.45, 2.0, 0.45), (0.33, 0.24, 0.15), castShadows=False),
        part("Crown", "cone", (0, 1.6, 0), (3.2, 5.6, 3.2), (0.17, 0.34, 0.19)),
    ])


def palm():
    leaves = []
    for i in range(4):
        a = i * 90 + 20
        leaves.append(part("Leaf%d" % (i + 1), "box", qrot(euler(0, a, 0), (0, 0, 1.4)), (0.7, 0.08, 3.2),
                           (0.3, 0.5, 0.2), euler_deg=(22, a, 0), castShadows=False))
    return obj("Palm", children=[
        part("Trunk", "cylinder", (0.4, 2.5, 0), (0.4, 5.2, 0.4), (0.5, 0.4, 0.28), euler_deg=(0, 0, -8)),
        obj("Top", pos=(0.8, 5.1, 0), children=leaves),
    ])


def rock():
    return obj("Rock", children=[
        part("Stone", "sphere", (0, 0.35, 0), (2.2, 1.3, 1.7), (0.5, 0.49, 0.46), euler_deg=(0, 30, 8),
             castShadows=False),
    ])


def bush():
    return obj("Bush", children=[
        part("Leaves", "sphere", (0, 0.5, 0), (2.0, 1.2, 1.7), (0.3, 0.44, 0.2), castShadows=False),
    ])


def house():
    wall, roof = (0.78, 0.72, 0.6), (0.55, 0.24, 0.18)
    return obj("House", comps=[comp("BoxCollider", size=[7, 4, 6], center=[0, 2, 0])], children=[
        part("Walls", "box", (0, 1.6, 0), (7, 3.2, 6), wall, texture="builtin:noise", tiling=[2, 2]),
        part("RoofL", "box", (0, 3.9, -1.6), (7.4, 0.2, 3.7), roof, euler_deg=(-32, 0, 0)),
        part("RoofR", "box", (0, 3.9, 1.6), (7.4, 0.2, 3.7), roof, euler_deg=(32, 0, 0)),
        part("Gable", "box", (0, 3.6, 0), (6.9, 1.0, 3.0), wall),
        part("Door", "box", (1.5, 1.0, -3.01), (1.0, 2.0, 0.05), (0.3, 0.2, 0.12)),
        part("Window1", "box", (-1.6, 1.9, -3.01), (1.2, 0.9, 0.05), GLASS, castShadows=False),
    ])


def barracks():
    wall, roof = (0.48, 0.5, 0.4), (0.32, 0.34, 0.3)
    return obj("Barracks", comps=[comp("BoxCollider", size=[12, 3.6, 6], center=[0, 1.8, 0])], children=[
        part("Walls", "box", (0, 1.5, 0), (12, 3.0, 6), wall),
        part("RoofL", "box", (0, 3.55, -1.55), (12.3, 0.2, 3.4), roof, euler_deg=(-20, 0, 0)),
        part("RoofR", "box", (0, 3.55, 1.55), (12.3, 0.2, 3.4), roof, euler_deg=(20, 0, 0)),
        part("Door", "box", (0, 1.0, -3.01), (1.4, 2.0, 0.05), (0.2, 0.2, 0.18)),
        part("Window1", "box", (-3.5, 1.8, -3.01), (1.2, 0.8, 0.05), GLASS),
        part("Window2", "box", (3.5, 1.8, -3.01), (1.2, 0.8, 0.05), GLASS),
    ])


def tower():
    wood = (0.42, 0.32, 0.2)
    legs = [part("Leg%d" % (i + 1), "box", (x, 3.0, z), (0.3, 6.0, 0.3), wood, castShadows=False)
            for i, (x, z) in enumerate(((-1.2, -1.2), (1.2, -1.2), (-1.2, 1.2), (1.2, 1.2)))]
    return obj("Tower", children=legs + [
        part("Platform", "box", (0, 6.1, 0), (3.2, 0.3, 3.2), wood),
        part("Rail", "box", (0, 6.7, 0), (3.2, 0.9, 3.2), (0.36, 0.27, 0.17)),
        part("Roof", "cone", (0, 8.0, 0), (4.4, 1.4, 4.4), (0.3, 0.26, 0.2)),
    ])


def wall_segment():
    return obj("Wall", comps=[comp("BoxCollider", size=[10, 3.2, 1.2], center=[0, 1.6, 0])], children=[
        part("Concrete", "box", (0, 1.6, 0), (10, 3.2, 1.2), (0.55, 0.54, 0.5), texture="builtin:noise",
             tiling=[3, 1]),
        part("Cap", "box", (0, 3.3, 0), (10.2, 0.25, 1.4), (0.42, 0.41, 0.38)),
    ])


def sandbags():
    # Thin rolls: ten sides each look as round as 24 and draw a tenth of the triangles, which
    # a fortified base of them made the heaviest thing in view.
    return obj("Sandbags", children=[
        part("Bottom", "capsule", (0, 0.32, 0), (0.66, 6.2, 0.66), (0.62, 0.55, 0.4), euler_deg=(0, 0, 90),
             castShadows=False, segments=10),
        part("Top", "capsule", (0, 0.8, 0), (0.58, 5.0, 0.58), (0.6, 0.53, 0.38), euler_deg=(0, 0, 90),
             castShadows=False, segments=10),
    ])


def barrels():
    out = []
    for i, (x, z, c) in enumerate(((0, 0, (0.6, 0.2, 0.15)), (0.8, 0.3, (0.25, 0.35, 0.2)), (0.3, 0.9, (0.6, 0.2, 0.15)))):
        out.append(part("Barrel%d" % (i + 1), "cylinder", (x, 0.55, z), (0.7, 1.1, 0.7), c, castShadows=False))
    return obj("Barrels", children=out)


def crates():
    c = (0.62, 0.48, 0.3)
    return obj("Crates", children=[
        part("Crate1", "box", (0, 0.6, 0), (1.2, 1.2, 1.2), c, texture="builtin:checker", tiling=[1, 1]),
        part("Crate2", "box", (1.3, 0.5, 0.2), (1.0, 1.0, 1.0), c, euler_deg=(0, 15, 0)),
        part("Crate3", "box", (0.5, 1.6, 0.1), (1.0, 0.8, 1.0), c, euler_deg=(0, -10, 0)),
    ])


def crater():
    return obj("Crater", children=[
        part("Rim", "cylinder", (0, 0.06, 0), (5, 0.12, 5), (0.3, 0.26, 0.2), castShadows=False),
        part("Hole", "cylinder", (0, 0.08, 0), (3.4, 0.12, 3.4), (0.12, 0.1, 0.08), castShadows=False),
    ])


def car_wreck():
    return obj("CarWreck", children=[
        part("Body", "box", (0, 0.7, 0), (1.9, 0.9, 4.2), (0.25, 0.18, 0.12), euler_deg=(0, 0, 6)),
        part("Cab", "box", (0, 1.35, -0.3), (1.7, 0.6, 2.0), (0.2, 0.14, 0.1), euler_deg=(0, 0, 6)),
    ])


def fence():
    wood = (0.46, 0.35, 0.21)
    return obj("Fence", children=[
        part("Post1", "box", (-4, 0.6, 0), (0.15, 1.2, 0.15), wood, castShadows=False),
        part("Post2", "box", (4, 0.6, 0), (0.15, 1.2, 0.15), wood, castShadows=False),
        part("Rail1", "box", (0, 0.9, 0), (8.2, 0.1, 0.06), wood, castShadows=False),
        part("Rail2", "box", (0, 0.45, 0), (8.2, 0.1, 0.06), wood, castShadows=False),
    ])


def buoy():
    return obj("Buoy", children=[
        part("Float", "cylinder", (0, 0.4, 0), (0.9, 0.8, 0.9), (0.9, 0.35, 0.1)),
        part("Top", "cone", (0, 1.1, 0), (0.6, 0.7, 0.6), (0.95, 0.9, 0.85)),
    ])


def big_explosion():
    # A target's end, louder than a rocket's strike.
    return obj("BigExplosion", comps=[explosion_effect(("explosion2", "explosion5"), 1, 100)], children=[
        debris(),
        copy("FxExplosion", "Blast"),
        copy("FxExplosion", "Blast2", pos=(0, 2.5, 0)),
        copy("RocketExplosion", "Flash", pos=(0, 1, 0)),
    ])


def debris():
    """Dark chunks thrown up and falling back around a destroyed target."""
    return obj("Debris", comps=[comp(
        "ParticleEmitter", burst=28, rate=0, duration=0.1, lifetime=1.8, speed=12, speedVariation=0.4, spread=55,
        startSize=0.45, endSize=0.35, sizeVariation=0.5, startColor=[0.16, 0.14, 0.12], endColor=[0.1, 0.09, 0.08],
        startAlpha=1, endAlpha=0.9, texture="builtin:particle", acceleration=[0, -9.81, 0], drag=0.2,
        destroyWhenDone=True)])


def shot_marker():
    """Where the player's last rocket struck: a ring on the ground and a small flag. No collider,
    so the next rockets fly through it."""
    amber, white = (1.0, 0.62, 0.12), (0.96, 0.95, 0.9)
    return obj("ShotMarker", children=[
        part("Ring", "cylinder", (0, 0.06, 0), (3.2, 0.08, 3.2), amber, emission=0.7, castShadows=False,
             receiveShadows=False),
        part("Hub", "cylinder", (0, 0.08, 0), (2.2, 0.09, 2.2), (0.12, 0.1, 0.08), castShadows=False,
             receiveShadows=False),
        part("Pole", "cylinder", (0, 1.4, 0), (0.12, 2.8, 0.12), white, emission=0.4, castShadows=False),
        part("Flag", "box", (0.55, 2.45, 0), (1.0, 0.6, 0.05), amber, emission=0.8, castShadows=False),
    ])


def lead_marker():
    """Where the patrol aimed at will be when the rocket lands: a cross on the ground (seen from
    above in the Target View) and a post with a chevron (seen from the gun). No collider."""
    amber, white = (1.0, 0.72, 0.1), (0.96, 0.95, 0.9)
    return obj("LeadMarker", children=[
        part("Bar1", "box", (0, 0.07, 0), (5.0, 0.1, 0.6), amber, euler_deg=(0, 45, 0), emission=0.9,
             castShadows=False, receiveShadows=False),
        part("Bar2", "box", (0, 0.07, 0), (5.0, 0.1, 0.6), amber, euler_deg=(0, -45, 0), emission=0.9,
             castShadows=False, receiveShadows=False),
        part("Post", "cylinder", (0, 2.6, 0), (0.22, 5.2, 0.22), white, emission=0.5, castShadows=False),
        part("Chevron", "cone", (0, 6.0, 0), (1.8, 1.4, 1.8), amber, euler_deg=(180, 0, 0), emission=0.9,
             castShadows=False),
    ])


def aim_dot():
    """One dot of the aiming arc: bright, unlit by shadows, nothing to collide with."""
    return part("AimDot", "sphere", (0, 0, 0), (0.32, 0.32, 0.32), (1.0, 0.82, 0.35), emission=0.9,
                castShadows=False, receiveShadows=False)


def mission_rocket():
    # The player's rocket, hitting harder than the firing range's, heard as it leaves (in both
    # ears: it leaves from the gun under the listener).
    return copy("PlayerRocket", "MissionRocket", comps=[comp("Rocket", RocketDamage=50), *one_shot_sound("launch", 1)])


def explosion_effect(clips, volume, full_within):
    """A blast heard where it is, one of its clips at random, under the player's sound switch;
    its object goes when the sound and the particles are over."""
    return comp("ExplosionEffect", Clips=["sounds/%s.wav" % c for c in clips], Volume=volume, FullWithin=full_within)


def one_shot_sound(clip, volume):
    """A sound that plays once when its object is created, under the player's sound switch."""
    return [comp("AudioSource", clip="sounds/%s.wav" % clip, volume=volume, spatial=False), comp("soundController")]


def action_cam():
    return obj("ActionCam", active=False, comps=[
        comp("Camera", fieldOfView=55, depth=5, farClip=1400),
        comp("ActionCamSwitch"),
        comp("ActionCamera", enabled=False),
        comp("SmoothFollow", enabled=False, distance=7, height=2.6, heightDamping=3, rotationDamping=4),
        comp("ActionCamera2", enabled=False),
        comp("SmoothLookAt", enabled=False, damping=5),
        comp("ActionCamSkip"),
    ])


TEMPLATES = {
    "Gun1": gun1, "Gun2": gun2, "Gun3": gun3, "Gun4": gun4,
    "Bunker": bunker, "Tank": tank, "BigShip": big_ship, "Gunboat": gunboat,
    "PatrolTank": lambda: patrol("Tank"), "PatrolGunboat": lambda: patrol("Gunboat"),
    "Jet": jet, "Helicopter": helicopter,
    "Tree": tree, "Pine": pine, "Palm": palm, "Rock": rock, "Bush": bush, "House": house, "Barracks": barracks,
    "Tower": tower, "Wall": wall_segment, "Sandbags": sandbags, "Barrels": barrels, "Crates": crates,
    "Crater": crater, "CarWreck": car_wreck, "Fence": fence, "Buoy": buoy,
    "BigExplosion": big_explosion, "MissionRocket": mission_rocket, "ActionCam": action_cam,
    "ShotMarker": shot_marker, "AimDot": aim_dot, "LeadMarker": lead_marker,
}
