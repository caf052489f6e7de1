#!/usr/bin/env python3
"""check_layers.py fails on each kind of forbidden include planted in a small tree, and passes
what the rules allow."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")

ALLOWED = {
    "flow/Good.cpp": '#include "engine/core/Engine.h"\n#include "packs/SmoothFollow.h"\n#include "common/PrefKeys.h"\n'
    '#include "flow/Menu.h"\n#include <vector>\n',
    "common/Shared.h": '#include "engine/core/Component.h"\n#include "packs/SmoothFollow.h"\n#include "common/X.h"\n',
    "engine/sqlite/Store.cpp": "#include <sqlite3.h>\n#include <unistd.h>\n",
    "engine/imgui/Overlay.cpp": "#include <SDL.h>\n#include <imgui.h>\n",
    "engine/scene/SceneData.cpp": "#include <nlohmann/json.hpp>\n",
    "packs/Kit.cpp": '#include "engine/core/World.h"\n#include "packs/ads/AdServices.h"\n#include <memory>\n',
    # Down the engine's layers, and the assembly above them all.
    "engine/navigation/Down.cpp": '#include "engine/render/Camera.h"\n#include "engine/physics/Physics.h"\n'
    '#include "engine/scene/Assets.h"\n#include "engine/core/World.h"\n#include "engine/navigation/NavAgent.h"\n',
    "engine/render/Down.cpp": '#include "engine/ui/UiRect.h"\n#include "engine/input/Input.h"\n',
    "engine/core/Engine.cpp": '#include "engine/navigation/Navigation.h"\n#include "engine/ui/Gui.h"\n',
    "CMakeLists.txt": "set(SALVO_ASSEMBLY_SRC World.cpp Engine.cpp)\n",
}
PLANTED = {
    "flow/Bad.cpp": ("#include <SDL.h>\n", "not a standard library header"),
    "hud/Bad.h": ('#include "engine/bullet/BulletPhysics.h"\n', "includes the bullet backend"),
    "engine/core/Bad.cpp": ('#include "flow/Pause.h"\n', "engine/ includes flow/"),
    "engine/ui/Common.cpp": ('#include "common/PrefKeys.h"\n', "engine/ includes common/"),
    "engine/render/Bad.cpp": ("#include <sqlite3.h>\n", "not a standard library header"),
    "engine/ui/Bad.cpp": ('#include "engine/sdl/Window.h"\n', "the core engine includes a backend"),
    "packs/Bad.cpp": ('#include "hud/HealthBar.h"\n', "packs/ may include"),
    "packs/Common.cpp": ('#include "common/PrefKeys.h"\n', "packs/ may include"),
    # Game folders meet only in common/, which is below them all.
    "hud/Across.cpp": ('#include "artillery/Fire1.h"\n', "hud/ includes artillery/: game folders share only through common/"),
    "flow/Across.h": ('#include "ads/AdsManager.h"\n', "flow/ includes ads/: game folders share only through common/"),
    "common/Up.h": ('#include "flow/Pause.h"\n', "common/ includes flow/: it is below every game folder"),
    "common/Bad.cpp": ('#include "engine/sqlite/SqliteStore.h"\n', "includes the sqlite backend"),
    "engine/sqlite/Bad.cpp": ("#include <btBulletDynamicsCommon.h>\n", "the sqlite backend includes the bullet library"),
    "engine/physics/Bad.cpp": ("#include <nlohmann/json.hpp>\n", "engine/scene/SceneData.cpp only"),
    # One include up from each layer of the engine, and one across a layer.
    "engine/core/Up.h": ('#include "engine/physics/Physics.h"\n', "engine/core/ includes engine/physics/, a layer above"),
    "engine/audio/Up.cpp": ('#include "engine/scene/SceneManager.h"\n', "engine/audio/ includes engine/scene/, a layer above"),
    "engine/scene/Up.cpp": ('#include "engine/input/Input.h"\n', "engine/scene/ includes engine/input/, a layer above"),
    "engine/input/Up.cpp": ('#include "engine/ui/UiSystem.h"\n', "engine/input/ includes engine/ui/, a layer above"),
    "engine/ui/Up.cpp": ('#include "engine/render/Camera.h"\n', "engine/ui/ includes engine/render/, a layer above"),
    "engine/render/Up.cpp": ('#include "engine/navigation/Navigation.h"\n', "engine/render/ includes engine/navigation/, a layer above"),
    "engine/navigation/Up.cpp": ('#include "engine/recast/RecastNavigation.h"\n', "the core engine includes a backend"),
    "engine/prefs/Across.cpp": ('#include "engine/audio/Audio.h"\n', "engine/prefs/ includes engine/audio/, a folder of its own layer"),
}


def run(root, *extra):
    r = subprocess.run([sys.executable, CHECK, "--root", root] + list(extra), capture_output=True, text=True)
    return r.returncode, r.stdout


class Layers(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="salvo-layers-")

    def tearDown(self):
        shutil.rmtree(self.root)

    def write(self, files):
        for rel, text in files.items():
            path = os.path.join(self.root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)

    def test_what_the_rules_allow_passes(self):
        self.write(ALLOWED)
        self.assertEqual(run(self.root), (0, "layering holds\n"))

    def test_each_planted_include_is_named_with_its_file_and_line(self):
        self.write(ALLOWED)
        for rel, (text, why) in PLANTED.items():
            self.write({rel: "// planted\n" + text})
            status, out = run(self.root)
            self.assertEqual(status, 1, rel)
            self.assertIn("%s:2: " % rel, out)
            self.assertIn(why, out)
            os.remove(os.path.join(self.root, rel))

    def test_the_assembly_is_what_the_build_lists(self):
        self.write(ALLOWED)
        self.write({"CMakeLists.txt": "set(SALVO_ASSEMBLY_SRC World.cpp)\n"})
        status, out = run(self.root)
        self.assertEqual(status, 1)
        self.assertIn("engine/core/Engine.cpp:1: ", out)
        self.assertIn("engine/core/ includes engine/navigation/, a layer above", out)
        self.write({"CMakeLists.txt": "# no list\n"})
        r = subprocess.run([sys.executable, CHECK, "--root", self.root], capture_output=True, text=True)
        self.assertEqual(r.returncode, 1)
        self.assertIn("lists no SALVO_ASSEMBLY_SRC", r.stderr)

    def test_a_library_include_path_given_to_game_code_fails(self):
        self.write(ALLOWED)
        good = os.path.join(self.root, "flow/Good.cpp")
        commands = [{"directory": self.root, "file": good, "command": "c++ -I%s -c %s" % (self.root, good)},
                    {"directory": self.root, "file": os.path.join(self.root, "engine/sqlite/Store.cpp"),
                     "command": "c++ -I%s -isystem /usr/include/SDL2 -c x" % self.root}]
        with open(os.path.join(self.root, "compile_commands.json"), "w") as f:
            json.dump(commands, f)
        self.assertEqual(run(self.root, "--build", self.root)[0], 0)  # a backend may have its library's path
        commands[0]["command"] = "c++ -I%s -isystem /usr/include/SDL2 -c %s" % (self.root, good)
        with open(os.path.join(self.root, "compile_commands.json"), "w") as f:
            json.dump(commands, f)
        status, out = run(self.root, "--build", self.root)
        self.assertEqual(status, 1)
        self.assertIn("flow/Good.cpp: the build gives it the include path /usr/include/SDL2", out)


if __name__ == "__main__":
    unittest.main()
