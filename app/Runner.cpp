#include "app/Runner.h"

#include <iostream>
#include <string>
#include <vector>

#include "app/GameEngine.h"
#include "app/Host.h"
#include "app/Options.h"
#include "app/PrefsCommand.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Printable.h"
#include "engine/scene/TypeSchema.h"

namespace app {

// Parse the command line; the host chooses the backends, prepares the input, runs the frames
// and writes the outputs.
int runMain(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "prefs")
        return runPrefsCommand(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);
    if (argc == 2 && (std::string(argv[1]) == "--types" || std::string(argv[1]) == "--types=md")) {
        // The classes an engine of the game knows: the engine's own and the game's. No service
        // changes what a class is.
        const auto types = makeGameEngine({.simulatedAds = false, .physics = false, .navigation = false});
        std::cout << (std::string(argv[1]) == "--types" ? engine::typeSchemaJson(types->components())
                                                        : engine::typeSchemaMarkdown(types->components()));
        return 0;
    }

    Options opt;
    bool help = false;
    if (auto err = parseOptions(argc, argv, opt, help); !err.empty()) {
        // One line: a script or a tester reads the reason, not a page of usage.
        std::cerr << "salvo: " << engine::printable(err) << " (salvo --help lists the options)\n";
        return 2;
    }
    if (help) {
        std::cout << usageText();
        return 0;
    }
    Host host(std::move(opt));
    return runToEnd(host);
}

} // namespace app
