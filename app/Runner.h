#pragma once
// The salvo executable: `salvo prefs ...`, or a run of the game driven by the native loop.
namespace app {
int runMain(int argc, char** argv);
}
