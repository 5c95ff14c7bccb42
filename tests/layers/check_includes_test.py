#!/usr/bin/env python3
"""The include check on small made-up trees: what it lets through and what it reports.

    check_includes_test.py CHECK_INCLUDES_PY
"""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = None


def run_check(files, libraries):
    """Writes `files` (path: text) and the libraries file into a fresh tree and runs the check on it."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.write(text)
        libraries_file = os.path.join(root, "folders.txt")
        with open(libraries_file, "w", encoding="utf-8") as out:
            out.write("\n".join(libraries) + "\n")
        run = subprocess.run([sys.executable, CHECK, root, libraries_file], capture_output=True, text=True)
        return run.returncode, run.stdout.splitlines()


LAYERS = ["lib_low low PkgConfig::SDL2", "lib_mid mid lib_low", "lib_top top lib_mid"]


class IncludeCheck(unittest.TestCase):
    def test_includes_down_the_links_pass_also_through_a_library_between(self):
        status, faults = run_check({
            "low/Low.h": "#pragma once\n#include <vector>\n",
            "low/Low.cpp": '#include "low/Low.h"\n#include "Beside.h"\n',
            "mid/Mid.h": '#include "low/Low.h"\n',
            "top/Top.cpp": '#include "mid/Mid.h"\n  #  include "low/Low.h"\n',
        }, LAYERS)
        self.assertEqual((status, faults), (0, []))

    def test_an_include_against_the_links_is_reported(self):
        status, faults = run_check({
            "low/Low.cpp": '#include "top/Top.h"\n',
            "top/Top.h": "#pragma once\n",
        }, LAYERS)
        self.assertEqual(status, 1)
        self.assertEqual(faults, ["low/Low.cpp: includes top/Top.h, but low/ may not use top/"])

    def test_a_deeper_folder_with_its_own_library_is_not_its_parent(self):
        status, faults = run_check({
            "low/Low.cpp": '#include "low/sdl/Window.h"\n',
            "low/sdl/Window.h": '#include "low/Low.h"\n',
        }, LAYERS + ["lib_low_sdl low/sdl lib_low"])
        self.assertEqual(status, 1)
        self.assertEqual(faults, ["low/Low.cpp: includes low/sdl/Window.h, but low/ may not use low/sdl/",
                                  "low/ and low/sdl/ include each other (low/Low.cpp, low/sdl/Window.h)"])

    def test_folders_that_include_each_other_are_reported_even_when_their_links_allow_it(self):
        status, faults = run_check({
            "a/A.cpp": '#include "b/B.h"\n',
            "b/B.cpp": '#include "a/A.h"\n',
        }, ["lib_a a lib_b", "lib_b b lib_a"])
        self.assertEqual(status, 1)
        self.assertEqual(faults, ["a/ and b/ include each other (a/A.cpp, b/B.cpp)"])

    def test_an_include_of_a_file_outside_every_library_is_reported(self):
        status, faults = run_check({
            "mid/Mid.cpp": '#include "tests/Helper.h"\n#include "generated/Made.h"\n',
            "tests/Helper.h": "#pragma once\n",
        }, LAYERS)
        self.assertEqual(status, 1)
        self.assertEqual(faults, ["mid/Mid.cpp: includes tests/Helper.h, which lies outside every library"])


if __name__ == "__main__":
    CHECK = sys.argv.pop(1)
    unittest.main()
