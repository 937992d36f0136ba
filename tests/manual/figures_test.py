#!/usr/bin/python3
"""The manual's committed figures are what kv3t-plot measures from the current engine.

    figures_test.py KV3T_PLOT

Measures every figure again, draws it as the manual's pictures are drawn, and compares the
result with the picture in docs/manual pixel by pixel. The data are rounded to 1e-4, so that
a difference in the last bits of a measurement changes no pixel; a change in what the engine
does moves curves by whole pixels.
"""

import pathlib
import subprocess
import sys
import tempfile
import unittest

import matplotlib.image

root = pathlib.Path(__file__).resolve().parents[2]
committed = root / "docs" / "manual"
plot_tool = sys.argv.pop(1) if len(sys.argv) > 1 else "build/tools/kv3t-plot"

# A pixel differs when a channel differs by more than this (of 1); a picture matches when no
# more than this share of its pixels differ.
channel_tolerance = 3 / 255
pixel_share_tolerance = 1e-4


class CommittedFigures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        data, pictures = pathlib.Path(cls.work.name) / "data", pathlib.Path(cls.work.name) / "pictures"
        subprocess.run([plot_tool, str(data)], check=True)
        subprocess.run([str(root / "tools" / "plot" / "draw-figures.py"), str(data), str(pictures)], check=True)
        cls.fresh = pictures

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_the_same_figures_exist(self):
        self.assertEqual(sorted(p.name for p in committed.glob("*.png")), sorted(p.name for p in self.fresh.glob("*.png")))

    def test_every_figure_matches_a_fresh_run(self):
        for fresh in sorted(self.fresh.glob("*.png")):
            with self.subTest(figure=fresh.name):
                expected = matplotlib.image.imread(committed / fresh.name)
                actual = matplotlib.image.imread(fresh)
                self.assertEqual(expected.shape, actual.shape)
                differing = (abs(expected - actual).max(axis=2) > channel_tolerance).mean()
                self.assertLessEqual(differing, pixel_share_tolerance,
                                     f"{differing:.2%} of the pixels differ: run scripts/make-manual.sh")


if __name__ == "__main__":
    unittest.main()
