#!/usr/bin/env python3
"""The layer check on a small tree of its own: it names every include that
points up a layer, however the include is written, and nothing else."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).resolve().parents[2] / "tools" / "check-layers.py"


def run_check(files):
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        result = subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)
        return result.returncode, result.stdout


class CheckLayersTest(unittest.TestCase):
    def test_each_way_of_writing_an_include_is_read(self):
        base = {"platform/window.h": "", "src/App/application.h": "", "src/game_app.h": ""}
        cases = [
            ("quoted from the root", '#include "src/App/application.h"\n', '"src/App/application.h" of src/App/'),
            ("quoted from src/", '#include "App/application.h"\n', '"App/application.h" of src/App/'),
            ("angle brackets from src/", "#include <App/application.h>\n", "<App/application.h> of src/App/"),
            ("angle brackets from the root", "#  include <src/game_app.h>\n", "<src/game_app.h> of src/"),
        ]
        for what, line, named in cases:
            with self.subTest(what):
                code, out = run_check(dict(base, **{"engine/kite.cpp": line}))
                self.assertEqual(code, 1, out)
                self.assertIn("engine/kite.cpp:1: includes " + named + ", a layer above engine/", out)

    def test_includes_down_a_layer_and_of_libraries_pass(self):
        files = {
            "platform/window.h": "",
            "engine/kite.cpp": '#include "platform/window.h"\n#include <platform/window.h>\n'
                               "#include <vector>\n#include <SDL2/SDL.h>\n",
            # Beside the file only when quoted: <window.h> is no file of ours.
            "platform/present.cpp": "#include <window.h>\n",
        }
        code, out = run_check(files)
        self.assertEqual((code, out), (0, ""))


if __name__ == "__main__":
    unittest.main()
