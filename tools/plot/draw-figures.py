#!/usr/bin/python3
"""Draws the manual's figures from the JSON files that kv3t-plot writes.

    draw-figures.py DATA_FOLDER PICTURE_FOLDER

Each DATA_FOLDER/<name>.json becomes PICTURE_FOLDER/<name>.png. The pictures depend on
nothing but the data and the typeface in resources/fonts, so that drawing the same data
again gives the same pixels.
"""

import json
import pathlib
import sys
import textwrap

import matplotlib

matplotlib.use("Agg")

import matplotlib.pyplot as plt  # noqa: E402
from matplotlib import font_manager  # noqa: E402

fonts = pathlib.Path(__file__).resolve().parents[2] / "resources" / "fonts"

for face in ("TeXGyreHeros-Regular.otf", "TeXGyreHeros-Bold.otf"):
    font_manager.fontManager.addfont(str(fonts / face))

plt.rcParams.update({
    "font.family": "TeX Gyre Heros",
    "font.size": 9,
    "axes.titlesize": 10,
    "axes.titleweight": "bold",
    "axes.grid": True,
    "grid.color": "#d8d8d8",
    "grid.linewidth": 0.6,
    "axes.prop_cycle": matplotlib.cycler(color=["#1f5fa8", "#c8552b", "#3d8c40", "#8a4fa3", "#b58b00", "#444444"]),
    "legend.fontsize": 8,
    "legend.framealpha": 0.9,
    "savefig.dpi": 100,
})

panel_width, panel_height = 4.6, 3.2  # inches, at 100 dots per inch


def draw_panel(axes, panel):
    for series in panel["series"]:
        style = series["style"]

        if style == "markers":
            axes.plot(series["x"], series["y"], "o", markersize=4, label=series["label"])
        elif style == "dashed":
            axes.plot(series["x"], series["y"], "--", color="#888888", linewidth=1.0, label=series["label"])
        else:
            axes.plot(series["x"], series["y"], linewidth=1.4, label=series["label"])

    for name, axis in (("x", panel["x"]), ("y", panel["y"])):
        if axis["log"]:
            getattr(axes, f"set_{name}scale")("log")
        getattr(axes, f"set_{name}lim")(axis["min"], axis["max"])
        getattr(axes, f"set_{name}label")(axis["label"])

    axes.set_title(panel["title"])
    axes.legend(loc="best")


def draw(figure, picture):
    columns = figure["columns"]
    rows = (len(figure["panels"]) + columns - 1) // columns
    caption = textwrap.fill(figure["caption"], width=int(17 * columns * panel_width))
    caption_height = 0.15 * (caption.count("\n") + 1) + 0.15

    size = (columns * panel_width, rows * panel_height + caption_height)
    fig, grid = plt.subplots(rows, columns, figsize=size, squeeze=False)

    for axes, panel in zip(grid.flat, figure["panels"]):
        draw_panel(axes, panel)

    fig.text(0.01, 0.01, caption, fontsize=8, va="bottom", ha="left", color="#333333")
    fig.tight_layout(rect=(0, caption_height / size[1], 1, 1))
    fig.savefig(picture, format="png", metadata={"Software": None})
    plt.close(fig)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: draw-figures.py DATA_FOLDER PICTURE_FOLDER")

    data, pictures = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    pictures.mkdir(parents=True, exist_ok=True)
    sources = sorted(data.glob("*.json"))

    if not sources:
        sys.exit(f"draw-figures.py: no figures in {data}")

    for source in sources:
        draw(json.loads(source.read_text()), pictures / (source.stem + ".png"))


if __name__ == "__main__":
    main()
