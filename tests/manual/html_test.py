#!/usr/bin/python3
"""The manual's HTML page: it holds every picture and every figure, and no link is broken.

    html_test.py MANUAL_HTML
"""

import base64
import html.parser
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

root = pathlib.Path(__file__).resolve().parents[2]
builder = root / "tools" / "manual-html.py"
page_file = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else "build/manual/manual.html")


class Page(html.parser.HTMLParser):
    def __init__(self, text):
        super().__init__()
        self.ids, self.links, self.pictures = [], [], []
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        if "id" in attributes:
            self.ids.append(attributes["id"])
        if tag == "a":
            self.links.append(attributes.get("href", ""))
        if tag == "img":
            self.pictures.append(attributes)


class ManualPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.page = Page(page_file.read_text(encoding="utf-8"))

    def test_pictures_are_embedded_whole(self):
        embedded = []
        for picture in self.page.pictures:
            source = picture.get("src", "")
            self.assertTrue(source.startswith("data:image/png;base64,"), source[:60])
            self.assertTrue(picture.get("alt"), "a picture without a description")
            embedded.append(base64.b64decode(source.split(",", 1)[1], validate=True))

        # Every figure in docs/manual is in the page, byte for byte, and so is the panel.
        expected = list((root / "docs" / "manual").glob("*.png")) + [root / "docs" / "kv3t-editor.png"]
        for picture in expected:
            with self.subTest(picture=picture.name):
                self.assertIn(picture.read_bytes(), embedded)

    def test_links_lead_somewhere(self):
        self.assertEqual(len(self.page.ids), len(set(self.page.ids)), "an id is used twice")
        self.assertGreater(len(self.page.links), 10)
        for link in self.page.links:
            with self.subTest(link=link):
                self.assertTrue(link.startswith("#"), "a link out of the page")
                self.assertIn(link[1:], self.page.ids)


class Builder(unittest.TestCase):
    """A broken link or a missing picture fails the build and writes nothing."""

    def build(self, text):
        with tempfile.TemporaryDirectory() as folder:
            source, output = pathlib.Path(folder) / "manual.md", pathlib.Path(folder) / "out" / "manual.html"
            source.write_text(text, encoding="utf-8")
            result = subprocess.run([str(builder), str(source), str(output)], capture_output=True, text=True)
            return result, output.exists()

    def test_refuses_what_does_not_resolve(self):
        cases = {
            "a link to no heading": "# Manual\n\nSee [the knobs](#knobs).\n",
            "a picture that is missing": "# Manual\n\n![The panel](panel.png)\n",
            "a link to a file": "# Manual\n\nSee [the README](README.md).\n",
        }
        for name, text in cases.items():
            with self.subTest(name):
                result, written = self.build(text)
                self.assertNotEqual(result.returncode, 0)
                self.assertFalse(written)
                self.assertTrue(re.search(r"leads nowhere|does not exist|leaves the page", result.stderr), result.stderr)

    def test_builds_a_page_whose_links_resolve(self):
        result, written = self.build("# Manual\n\n[Knobs](#knobs)\n\n## Knobs\n\nTurn them.\n")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(written)


if __name__ == "__main__":
    unittest.main()
