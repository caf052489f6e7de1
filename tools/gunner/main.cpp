// Plays missions with the scripted gunner and prints how each went:
//   salvo_gunner [--mission N] [--gun G] [--limit SECONDS] [--script FILE] [--assets DIR] [--idle]
//   [--verbose] [--movers] [--newcomer] [--lead-aid 0|1] [--size WxH] [--dpi N]
// --assets plays another build's scenes (an earlier revision's, to compare); --idle leaves the gun alone and
// reports how long it survives; --movers engages only the patrols; --newcomer plays as a newcomer (aims where
// it sees a target or the game's lead marker, misses every third shot); --lead-aid sets the player's lead aid
// setting (unset: as each mission has it); --verbose tells each shot.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/TargetBunker.h"
#include "engine/core/Clock.h"
#include "engine/core/World.h"
#include "flow/Pause.h"
#include "tools/gunner/Gunner.h"
#include "tools/gunner/MissionRig.h"

#ifndef SALVO_ASSETS_DIR
#define SALVO_ASSETS_DIR "assets"
#endif

int main(int argc, char** argv) {
    int first = 1, last = 4, gun = 1, leadAid = -1, width = 0, height = 0;
    float dpi = 0;
    double limit = 600;
    bool idle = false, verbose = false, movers = false, newcomer = false;
    std::string scriptOut, assets = SALVO_ASSETS_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "salvo_gunner: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--mission")
            first = last = std::atoi(next().c_str());
        else if (a == "--gun")
            gun = std::atoi(next().c_str());
        else if (a == "--limit")
            limit = std::atof(next().c_str());
        else if (a == "--script")
            scriptOut = next();
        else if (a == "--assets")
            assets = next();
        else if (a == "--idle")
            idle = true;
        else if (a == "--verbose")
            verbose = true;
        else if (a == "--movers")
            movers = true;
        else if (a == "--newcomer")
            newcomer = true;
        else if (a == "--lead-aid")
            leadAid = std::atoi(next().c_str());
        else if (a == "--size")
            std::sscanf(next().c_str(), "%dx%d", &width, &height);
        else if (a == "--dpi")
            dpi = float(std::atof(next().c_str()));
        else {
            std::fprintf(stderr, "usage: salvo_gunner [--mission N] [--gun G] [--limit S] [--script FILE] "
                                 "[--assets DIR] [--idle] [--verbose] [--movers] [--newcomer] [--lead-aid "
                                 "0|1] [--size WxH] [--dpi N]\n");
            return 2;
        }
    }
    for (int m = first; m <= last; ++m) {
        gunner::MissionRig rig(assets, gun);
        if (leadAid >= 0) rig.engine().prefs().setInt("leadAid", leadAid);
        if (width > 0 && height > 0) rig.engine().setScreenSize({float(width), float(height)});
        if (dpi > 0) rig.engine().setDpi(dpi);
        if (std::string err = rig.load(m); !err.empty()) {
            std::fprintf(stderr, "salvo_gunner: %s\n", err.c_str());
            return 1;
        }
        if (idle) {
            rig.frame(); // the mission's start clears the last one's outcome
            while (!game::Pause::statics(rig.engine()).Gameover && rig.engine().clock().now() < limit)
                rig.frame();
            std::printf("mission %d idle: gun destroyed after %.1f s of game time%s\n", m,
                        rig.engine().clock().now(),
                        game::Pause::statics(rig.engine()).Gameover ? "" : " (not destroyed)");
            continue;
        }
        gunner::Gunner g(
            rig.engine(), [&](engine::FrameInput in) { rig.frame(std::move(in)); }, rig.dt());
        g.setVerbose(verbose);
        g.setMoversOnly(movers);
        g.setNewcomer(newcomer);
        const gunner::Result r = g.play(limit);
        std::printf(
            "mission %d gun %d: %s, %d shots (%d hits), %.1f s of game time, armour %.1f of %.1f (%.0f%%), "
            "%d enemies left\n",
            m, gun,
            r.won    ? "won"
            : r.lost ? "lost"
                     : "unfinished",
            r.shots, r.hits, r.gameTime, r.armour, r.armourStart, r.armourPercent(), r.enemiesLeft);
        if (!scriptOut.empty()) {
            std::ofstream out(first == last ? scriptOut : scriptOut + "." + std::to_string(m));
            out << g.script();
        }
    }
    return 0;
}
