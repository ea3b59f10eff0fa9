"""Shared pieces of scenelib-gallery's tests.

ctest runs them with the gallery of the build tree in GALLERY, its module's
folder in GALLERY_MODULE_DIR and the programs it draws with in the
environment (see CMakeLists.txt).
"""
import html.parser
import json
import os
import shutil
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest
from PIL import Image


def environment_path(variable):
    value = os.environ.get(variable)
    if not value:
        pytest.fail(f"{variable} is not set: run these tests through ctest")
    return value


def require_readers():
    """Fails (or, under SCENELIB_SKIP_RENDERERS=1, skips) without the
    readers that make test installs, as the renderer tests do (Blender and
    F3D are optional: require_program)."""
    missing = [f"{program} (Debian package {package})"
               for program, package in (("povray", "povray"), ("tachyon", "tachyon"),
                                        ("chromium", "chromium"))
               if not shutil.which(program)]
    examples = Path(environment_path("SCENELIB_SOURCE_DIR")) / "examples"
    for package, page, file in (("X_ITE", "x3d", "x_ite/dist/x_ite.min.js"),
                                ("three.js", "gltf", "three/package.json")):
        if not (examples / page / "node_modules" / file).is_file():
            missing.append(f"{package} (npm ci in {examples / page})")
    if not missing:
        return
    message = "not installed: " + ", ".join(missing)
    if os.environ.get("SCENELIB_SKIP_RENDERERS") == "1":
        pytest.skip(message + " (SCENELIB_SKIP_RENDERERS=1)")
    pytest.fail(message + ", or set SCENELIB_SKIP_RENDERERS=1 to skip the renderer checks")


def gallery_module():
    """The package scenelib_gallery of the build tree, with the Python module
    it reads the formats from."""
    folder = environment_path("GALLERY_MODULE_DIR")
    if folder not in sys.path:
        sys.path.insert(0, folder)
    import scenelib_gallery.compare
    import scenelib_gallery.formats
    return scenelib_gallery


def run_gallery(out_dir, *args, env=None, check=True):
    """scenelib-gallery -o out_dir ARGS, quietly; its CompletedProcess."""
    command = [environment_path("GALLERY_PYTHON"), environment_path("GALLERY"),
               "-o", str(out_dir), "--quiet", *args]
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=600)
    if check and done.returncode != 0:
        pytest.fail(f"{command} ended with {done.returncode}: {done.stderr}")
    return done


class Tables(html.parser.HTMLParser):
    """The tables of a page by id, each a list of rows of cell texts (the
    header row left out), and the items of its lists by id."""

    def __init__(self, text):
        super().__init__()
        self.tables, self.lists, self.paragraphs = {}, {}, {}
        self.table = self.list = self.paragraph = None
        self.row, self.text = None, None
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        ident = dict(attrs).get("id")
        if tag == "table":
            self.table = self.tables.setdefault(ident, [])
        elif tag == "ul":
            self.list = self.lists.setdefault(ident, [])
        elif tag == "p" and ident:
            self.paragraph, self.text = ident, ""
        elif tag == "tr" and self.table is not None:
            self.row = []
        elif tag in ("td", "li"):
            self.text = ""

    def handle_endtag(self, tag):
        if tag == "table":
            self.table = None
        elif tag == "ul":
            self.list = None
        elif tag == "p" and self.paragraph:
            self.paragraphs[self.paragraph], self.paragraph = self.text, None
        elif tag == "td" and self.row is not None:
            self.row.append(self.text)
        elif tag == "tr" and self.row:
            self.table.append(self.row)
            self.row = None
        elif tag == "li" and self.list is not None:
            self.list.append(self.text)

    def handle_data(self, data):
        if self.text is not None:
            self.text += data


def gallery_tables(out_dir):
    return Tables((Path(out_dir) / "gallery.html").read_text(encoding="utf-8"))


def rows_by_name(table):
    """Rows of the times or agreement table by "FORMAT READER"."""
    return {f"{row[0]} {row[1]}": row for row in table}


def png_pixels(path):
    """A PNG file's pixels as a height by width by 3 array."""
    with Image.open(path) as image:
        assert image.format == "PNG", f"{path} is not a PNG file"
        return np.asarray(image.convert("RGB"))


def distinct_colours(pixels):
    return len(np.unique(pixels.reshape(-1, 3), axis=0))


def gallery_records(out_dir):
    """gallery.json's records by "FORMAT-READER"."""
    records = json.loads((Path(out_dir) / "gallery.json").read_text())
    return {f"{r['format']}-{r['reader']}": r for r in records}


def expect_agreement_only_as_described(out_dir, name):
    """Read the way round its format's description says (mirrored or not),
    the picture agrees with POV-Ray's by every figure; read the other way
    round, its colour figure falls clearly below its bound."""
    gallery = gallery_module()
    record = gallery_records(out_dir)[name]
    mirrored = gallery.formats.format_descriptions()[record["format"]].mirrored
    assert (record["mirrored"], record["agrees"]) == (mirrored, True), record
    reference = png_pixels(Path(out_dir) / "povray2-povray.png")
    picture = png_pixels(Path(out_dir) / f"{name}.png")
    tolerance = gallery.compare.BROWSER_TOLERANCE if "Chromium" in record["label"] else 0
    figures, _ = gallery.compare.held_against(picture, reference, not mirrored, tolerance)
    assert figures["colour"] < gallery.compare.COLOUR_THRESHOLD - 0.2, figures
    assert not gallery.compare.agrees(figures)


def require_program(program, package):
    if not shutil.which(program):
        pytest.skip(f"{program} is not installed (Debian package {package})")
