#pragma once
// The salvo executable's command line and main loop.
namespace app {
int runMain(int argc, char** argv);
}
