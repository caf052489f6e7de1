#!/usr/bin/env python3
"""The generator's schema check refuses what the engine would refuse at load time.
usage: schema_test.py SALVO"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import schema  # noqa: E402

SALVO = sys.argv.pop(1) if len(sys.argv) > 1 else "build/salvo"


class SchemaCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.types = schema.load(salvo=SALVO)

    def check(self, comp):
        self.types.check_object({"name": "Gun", "children": [{"name": "Barrel", "components": [comp]}]},
                                "scenes/X.json")

    def refused(self, comp, *says):
        with self.assertRaises(schema.SchemaError) as e:
            self.check(comp)
        for s in says:
            self.assertIn(s, str(e.exception))

    def test_what_the_engine_takes_passes(self):
        self.check({"type": "Fire", "Power": 900, "aifire": True})
        self.check({"type": "adInitialize", "adFillRate": 1})  # the edge of the range

    def test_mistakes_name_file_object_component_and_field(self):
        self.refused({"type": "Fier"}, "scenes/X.json", "'Gun/Barrel'", "unknown component type 'Fier'")
        self.refused({"type": "Fire", "Powr": 900}, "'Gun/Barrel'", "component 'Fire'", "field 'Powr'")
        self.refused({"type": "Fire", "Power": -5}, "field 'Power'", "-5 is outside the range 0")
        self.refused({"type": "adInitialize", "adFillRate": 1.5}, "field 'adFillRate'", "0 to 1")
        self.refused({"type": "Fire", "aifire": 1}, "field 'aifire'", "expected boolean")
        self.refused({"type": "UiButton", "onClick": [{"target": "Gun", "component": "Fire", "op": "fireRockt"}]},
                     "field 'onClick'", "no operation 'fireRockt'")

    def test_overrides_of_a_copy_are_checked(self):
        with self.assertRaises(schema.SchemaError) as e:
            self.types.check_object({"template": "Bunker", "overrides": {"Model": [{"type": "MeshRendr"}]}},
                                    "scenes/X.json")
        self.assertIn("object 'Bunker/Model'", str(e.exception))

    def test_required_fields_are_set_where_the_loader_builds_the_object(self):
        station = {"type": "Fire", "FirePower": "HUD/Slider", "Rocket": "Rocket", "FirePos": "Gun/Tip",
                   "Leveler": "Gun"}
        lacking = {k: v for k, v in station.items() if k != "FirePower"}
        gun = {"name": "Gun", "components": [lacking]}
        files = {"templates/Gun.json": gun, "templates/Rocket.json": {"name": "Rocket"},
                 "scenes/X.json": {"objects": [{"template": "Gun", "components": [{"type": "Fire", "FirePower": "S"}]}]}}
        self.types.check_required(files)  # the scene's copy completes its template
        files["scenes/X.json"]["objects"].append({"name": "Box", "children": [{"template": "Gun", "name": "Bare"}]})
        with self.assertRaises(schema.SchemaError) as e:
            self.types.check_required(files)
        self.assertIn("scenes/X.json: object 'Box/Bare': component 'Fire': field 'FirePower': required", str(e.exception))
        # A template that play copies as it is must be whole by itself.
        files["scenes/X.json"]["objects"] = [{"name": "S", "components": [dict(station, Rocket="Gun")]}]
        with self.assertRaises(schema.SchemaError) as e:
            self.types.check_required(files)
        self.assertIn("templates/Gun.json: object 'Gun'", str(e.exception))


if __name__ == "__main__":
    unittest.main()
