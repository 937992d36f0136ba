#!/usr/bin/python3
"""The factory presets' tables in the README and the manual are true: every factory preset is
listed once, in its category, with the gain reduction it takes off the demo clip now.

    preset_tables_test.py KV3T_RENDER
"""

import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

root = pathlib.Path(__file__).resolve().parents[2]
renderer = sys.argv.pop(1) if len(sys.argv) > 1 else "build/tools/kv3t-render"
demo = root / "resources" / "demo" / "kv3t-demo.wav"
row = re.compile(r"^\| ([^|]+?) \| ([^|]+?) \| [^|]+ \| ([0-9.]+) / ([0-9.]+) dB \|$", re.M)


def factory_presets():
    listing = subprocess.run([renderer, "--list-presets"], check=True, capture_output=True, text=True).stdout
    return {line[:20].strip(): line[20:29].strip() for line in listing.splitlines() if line.strip()}


def measured_reduction(name):
    with tempfile.TemporaryDirectory() as folder:
        summary = subprocess.run([renderer, str(demo), str(pathlib.Path(folder) / "out.wav"), "--preset", name, "--quiet"],
                                 check=True, capture_output=True, text=True).stdout
    found = re.search(r"gain reduction: maximum ([0-9.]+) dB, average ([0-9.]+) dB", summary)
    return float(found.group(2)), float(found.group(1))


class PresetTables(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.presets = factory_presets()
        cls.measured = {name: measured_reduction(name) for name in cls.presets}

    def check(self, document):
        rows = row.findall((root / document).read_text(encoding="utf-8"))
        self.assertEqual(sorted(name for name, *_ in rows), sorted(self.presets))

        for name, category, average, maximum in rows:
            with self.subTest(document=document, preset=name):
                self.assertEqual(category, self.presets[name])
                self.assertAlmostEqual(float(average), self.measured[name][0], delta=0.051)
                self.assertAlmostEqual(float(maximum), self.measured[name][1], delta=0.051)

    def test_readme(self):
        self.check("README.md")

    def test_manual(self):
        self.check("docs/manual.md")


if __name__ == "__main__":
    unittest.main()
