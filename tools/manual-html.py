#!/usr/bin/python3
"""Builds the user's manual as one self-contained HTML page.

    manual-html.py MANUAL.md OUTPUT.html

Pictures are embedded as data URIs, so that the page can be copied anywhere on its own. A
picture that does not exist, or a link to a part of the page that does not exist, fails
the build.
"""

import base64
import html.parser
import mimetypes
import pathlib
import re
import sys

import markdown

style = """
body { font-family: "TeX Gyre Heros", "Helvetica Neue", Arial, sans-serif; line-height: 1.5;
       color: #222; max-width: 60em; margin: 2em auto; padding: 0 1.5em; }
h1, h2, h3 { line-height: 1.2; }
h2 { border-bottom: 1px solid #ccc; padding-bottom: 0.2em; margin-top: 2em; }
img { max-width: 100%; height: auto; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #ccc; padding: 0.3em 0.6em; text-align: left; vertical-align: top; }
th { background: #f2f2f2; }
code, pre { font-family: "DejaVu Sans Mono", Consolas, monospace; font-size: 0.92em; }
pre { background: #f6f6f6; padding: 0.8em; overflow-x: auto; }
"""


class References(html.parser.HTMLParser):
    """The ids the page defines, and the links and pictures it references."""

    def __init__(self):
        super().__init__()
        self.ids, self.links, self.pictures = set(), [], []

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        if "id" in attributes:
            self.ids.add(attributes["id"])
        if tag == "a" and "href" in attributes:
            self.links.append(attributes["href"])
        if tag == "img":
            self.pictures.append(attributes.get("src", ""))


def embed_pictures(body, folder):
    def data_uri(match):
        picture = folder / match.group(2)
        if not picture.is_file():
            sys.exit(f"manual-html.py: the picture {match.group(2)} does not exist")
        kind = mimetypes.guess_type(picture.name)[0]
        encoded = base64.b64encode(picture.read_bytes()).decode("ascii")
        return f'{match.group(1)}"data:{kind};base64,{encoded}"'

    return re.sub(r'(<img[^>]*\ssrc=)"(?!data:)([^"]+)"', data_uri, body)


def check_links(page):
    references = References()
    references.feed(page)

    for link in references.links:
        if link.startswith("#"):
            if link[1:] not in references.ids:
                sys.exit(f"manual-html.py: the link {link} leads nowhere")
        elif not re.match(r"https?://", link):
            sys.exit(f"manual-html.py: the link {link} leaves the page")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: manual-html.py MANUAL.md OUTPUT.html")

    source, output = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    text = source.read_text(encoding="utf-8")
    title = text.splitlines()[0].lstrip("# ").strip()
    body = markdown.markdown(text, extensions=["tables", "fenced_code", "toc"], output_format="html")
    body = embed_pictures(body, source.parent)

    page = (f'<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n'
            f'<meta name="viewport" content="width=device-width, initial-scale=1">\n'
            f"<title>{title}</title>\n<style>{style}</style>\n</head>\n<body>\n{body}\n</body>\n</html>\n")
    check_links(page)

    output.parent.mkdir(parents=True, exist_ok=True)
    output.write_text(page, encoding="utf-8")


if __name__ == "__main__":
    main()
