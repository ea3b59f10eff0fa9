#!/usr/bin/env python3
"""scenelib-gallery: one scene in every format scenelib writes, drawn by
every reader at hand, side by side.

    scenelib-gallery [OPTIONS]                          scenedemo's showcase
    scenelib-gallery [OPTIONS] --meshes                 scenedemo's meshes-only scene
    scenelib-gallery [OPTIONS] -- COMMAND ARG...        a scene that COMMAND writes
    scenelib-gallery [OPTIONS] --python FILE[:FUNC]     a scene that a Python function writes

COMMAND writes the scene on its standard output for the format whose name
stands in place of "{format}" in its arguments (appended as the last
argument where no "{format}" is given); "{width}" and "{height}" become the
picture size.  FUNC (write_scene unless named) gets a scenelib.SceneWriter
for each format and writes the scene into it.  From Python:

    import scenelib_gallery
    scenelib_gallery.run(write_scene, "out", size=(480, 360))

The folder (-o, "gallery" unless told) receives FORMAT-READER.png for each
picture, gallery.png (the pictures on one labelled contact sheet) and
gallery.html (the pictures, each reader's wall and CPU time, and how far
each picture's objects cover the pixels of POV-Ray's picture).
"""

import argparse
import collections
import html
import http.server
import importlib.util
import json
import math
import operator
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import zlib
from pathlib import Path

PROGRAM = "scenelib-gallery"
DEFAULT_SIZE = (320, 240)      # the showcase's own camera
MESHES_SIZE = (128, 128)       # the meshes-only scene's camera
# Chromium draws in software and X_ITE fetches its components on the first
# scene; a reader that takes longer than this has hung.
DEFAULT_TIMEOUT = 300.0
BROWSER_TIMEOUT = 90.0

# ---- the formats ------------------------------------------------------------

# The scene file each format is read from; "none" writes no scene.
EXTENSIONS = {
    "nff": ".nff", "povray1": ".pov", "povray2": ".pov", "polyray": ".pi",
    "vivid": ".v", "qrt": ".qrt", "rayshade": ".ray", "pbrt": ".pbrt",
    "x3d": ".x3dv", "glb": ".glb",
}

# The formats whose camera is left-handed as POV-Ray's is (pbrt's LookAt
# too); the right-handed formats show the same numbers as in a mirror, so
# their pictures are read from the right when held against POV-Ray's.
LEFT_HANDED = {"povray1", "povray2", "polyray", "pbrt"}
# Readers that take a right-handed format's camera left-handed all the
# same: Tachyon draws NFF the way round POV-Ray draws its own formats.
LEFT_HANDED_READINGS = {("nff", "tachyon"): "Tachyon reads NFF's camera left-handed"}


def orientation(format_name, reader_key):
    """(mirrored, what the agreement table says about it) for a picture
    held against POV-Ray's."""
    reading = LEFT_HANDED_READINGS.get((format_name, reader_key))
    if reading:
        return False, f"as drawn ({reading}, as POV-Ray's)"
    if format_name in LEFT_HANDED:
        return False, "as drawn (left-handed, as POV-Ray)"
    return True, "mirrored (right-handed format)"

# Where a format states the picture size, the gallery's size replaces it,
# so that every reader draws the same number of pixels; POV-Ray, the
# browsers and Blender are told on their command lines instead.
SIZE_STATEMENTS = {
    "nff": (r"(?m)^resolution \d+ \d+$", "resolution {w} {h}"),
    "polyray": (r"(?m)^(\s*)resolution \d+, \d+", r"\g<1>resolution {w}, {h}"),
    "vivid": (r"resolution = \d+ \d+;", "resolution = {w} {h};"),
    "qrt": (r"x_res = \d+, y_res = \d+", "x_res = {w}, y_res = {h}"),
    "rayshade": (r"(?m)^screen \d+ \d+$", "screen {w} {h}"),
    "pbrt": (r'"integer xresolution" \[ \d+ \] "integer yresolution" \[ \d+ \]',
             '"integer xresolution" [ {w} ] "integer yresolution" [ {h} ]'),
}

# POV-Ray 3.7 reads the 1.0 syntax only after this line, which the library
# leaves to the caller.
POVRAY1_PREAMBLE = b"#version 1.0;\n"


def sized_scene(format_name, data, size):
    """The scene bytes with the picture size stated as size, where the format states one."""
    if format_name == "povray1" and not data.lstrip().startswith(b"#version"):
        data = POVRAY1_PREAMBLE + data
    rule = SIZE_STATEMENTS.get(format_name)
    if rule:
        pattern, replacement = rule
        text = data.decode("latin-1")
        text = re.sub(pattern, replacement.format(w=size[0], h=size[1]), text, count=1)
        data = text.encode("latin-1")
    return data


# ---- pictures -----------------------------------------------------------------

class PictureError(Exception):
    pass


class Picture:
    """width by height pixels, rows from the top, three bytes (R, G, B) each."""

    def __init__(self, width, height, rgb):
        if len(rgb) != width * height * 3:
            raise PictureError(f"{len(rgb)} bytes for a picture of {width} by {height}")
        self.width, self.height, self.rgb = width, height, bytes(rgb)

    def row(self, y):
        return self.rgb[y * self.width * 3:(y + 1) * self.width * 3]

    def flat_colour(self):
        """The one colour of a picture that has only one, or None."""
        first = self.rgb[:3]
        return first if self.rgb == first * (self.width * self.height) else None


# Byte-wise arithmetic on whole rows at C speed: each byte goes into a
# 16-bit lane of a big integer, where sums and differences cannot carry
# into the next byte.
def _lanes(data):
    spread = bytearray(2 * len(data))
    spread[1::2] = data
    return int.from_bytes(spread, "big")


def _low_bytes(value, count):
    return value.to_bytes(2 * count, "big")[1::2]


def bytes_minus(a, b):
    """(a[i] - b[i]) mod 256 for each byte."""
    borrow = int.from_bytes(b"\x01\x00" * len(a), "big")
    return _low_bytes(_lanes(a) + borrow - _lanes(b), len(a))


def bytes_plus(a, b):
    """(a[i] + b[i]) mod 256 for each byte."""
    return _low_bytes(_lanes(a) + _lanes(b), len(a))


def bytes_mean4(a, b, c, d):
    """The rounded mean of four bytes, for each byte."""
    count = len(a)
    total = _lanes(a) + _lanes(b) + _lanes(c) + _lanes(d) + \
        int.from_bytes(b"\x00\x02" * count, "big")
    return _low_bytes((total >> 2) & int.from_bytes(b"\x00\xff" * count, "big"), count)


def picture_from_rgba(width, height, rgba):
    if len(rgba) != width * height * 4:
        raise PictureError(f"{len(rgba)} bytes of RGBA for a picture of {width} by {height}")
    rgb = bytearray(width * height * 3)
    for c in range(3):
        rgb[c::3] = rgba[c::4]
    return Picture(width, height, rgb)


def read_targa(path):
    """An uncompressed or run-length Targa of 24 or 32 bits, or 8-bit grey."""
    data = Path(path).read_bytes()
    if len(data) < 18:
        raise PictureError(f"{path} is too short for a Targa file")
    id_length, colour_map, kind = data[0], data[1], data[2]
    width = data[12] | data[13] << 8
    height = data[14] | data[15] << 8
    depth, descriptor = data[16], data[17]
    if colour_map or kind not in (2, 3, 10, 11) or depth not in (8, 24, 32) or \
            (depth == 8) != (kind in (3, 11)):
        raise PictureError(f"{path}: a Targa of type {kind}, {depth} bits, is not read here")
    step = depth // 8
    count = width * height
    at = 18 + id_length
    if kind in (2, 3):
        pixels = data[at:at + count * step]
    else:
        out = bytearray()
        while len(out) < count * step and at < len(data):
            head = data[at]
            at += 1
            n = (head & 0x7F) + 1
            if head & 0x80:
                out += data[at:at + step] * n
                at += step
            else:
                out += data[at:at + n * step]
                at += n * step
        pixels = bytes(out)
    if len(pixels) < count * step:
        raise PictureError(f"{path} holds fewer pixels than its {width} by {height}")
    rgb = bytearray(count * 3)
    if step == 1:
        for c in range(3):
            rgb[c::3] = pixels[:count]
    else:
        for c in range(3):  # Targa keeps blue, green, red
            rgb[c::3] = pixels[2 - c:count * step:step]
    row_bytes = width * 3
    rows = [rgb[y * row_bytes:(y + 1) * row_bytes] for y in range(height)]
    if descriptor & 0x10:  # right to left
        rows = [b"".join(r[x * 3:x * 3 + 3] for x in reversed(range(width))) for r in rows]
    if not descriptor & 0x20:  # bottom row first
        rows.reverse()
    return Picture(width, height, b"".join(rows))


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """An 8-bit, non-interlaced PNG of grey, grey and alpha, RGB, RGBA or a palette."""
    data = Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise PictureError(f"{path} is not a PNG file")
    at, idat, palette, header = 8, [], b"", None
    while at + 8 <= len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = body
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if header is None:
        raise PictureError(f"{path} has no PNG header")
    width, height = int.from_bytes(header[0:4], "big"), int.from_bytes(header[4:8], "big")
    depth, colour, interlace = header[8], header[9], header[12]
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise PictureError(f"{path}: a PNG of {depth} bits, colour type {colour}"
                           f"{', interlaced' if interlace else ''}, is not read here")
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    previous = bytearray(stride)
    rows = []
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        if kind == 1:
            for i in range(channels, stride):
                row[i] = (row[i] + row[i - channels]) & 255
        elif kind == 2:
            row = bytearray(bytes_plus(row, previous))
        elif kind == 3:
            for i in range(stride):
                left = row[i - channels] if i >= channels else 0
                row[i] = (row[i] + ((left + previous[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                left = row[i - channels] if i >= channels else 0
                corner = previous[i - channels] if i >= channels else 0
                row[i] = (row[i] + _paeth(left, previous[i], corner)) & 255
        rows.append(bytes(row))
        previous = row
    flat = b"".join(rows)
    count = width * height
    rgb = bytearray(count * 3)
    if colour == 3:
        for k, index in enumerate(flat):
            rgb[3 * k:3 * k + 3] = palette[3 * index:3 * index + 3]
    elif channels <= 2:
        for c in range(3):
            rgb[c::3] = flat[0::channels]
    else:
        for c in range(3):
            rgb[c::3] = flat[c::channels]
    return Picture(width, height, rgb)


def read_ppm(path):
    """A binary PPM (P6) of 8 bits per channel."""
    data = Path(path).read_bytes()
    fields = re.match(rb"P6\s+(?:#[^\n]*\s+)*(\d+)\s+(\d+)\s+(\d+)\s", data)
    if not fields or int(fields.group(3)) != 255:
        raise PictureError(f"{path} is not an 8-bit binary PPM file")
    width, height = int(fields.group(1)), int(fields.group(2))
    return Picture(width, height, data[fields.end():fields.end() + width * height * 3])


PICTURE_READERS = {".tga": read_targa, ".png": read_png, ".ppm": read_ppm}


def read_picture(path):
    reader = PICTURE_READERS.get(Path(path).suffix.lower())
    if reader is None:
        raise PictureError(f"{Path(path).name} is in a picture format the gallery does not read")
    return reader(path)


def png_bytes(picture, level=6):
    """picture as a PNG file, each row stored as its difference from the row
    above, which a smooth rendering compresses far better than its pixels."""
    stride = picture.width * 3
    previous = bytes(stride)
    lines = []
    for y in range(picture.height):
        row = picture.row(y)
        lines.append(b"\x02" + bytes_minus(row, previous))
        previous = row

    def chunk(kind, body):
        return (len(body).to_bytes(4, "big") + kind + body +
                zlib.crc32(kind + body).to_bytes(4, "big"))

    header = (picture.width.to_bytes(4, "big") + picture.height.to_bytes(4, "big") +
              bytes([8, 2, 0, 0, 0]))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(b"".join(lines), level)) + chunk(b"IEND", b""))


# ---- object masks -----------------------------------------------------------

# A pixel belongs to an object where it is more than this far from the
# background in some channel: a ray tracer draws the background exactly,
# a browser's colour conversion may move a flat sky by a step or two.
BROWSER_TOLERANCE = 2


def background_colour(picture):
    """The colour most common along the picture's border: where no object
    is hit, every reader draws one flat colour (black in POV-Ray, whose
    formats state no background; the sky colour in the others)."""
    w, h = picture.width, picture.height
    border = collections.Counter()
    for y in (0, h - 1):
        row = picture.row(y)
        border.update(row[i:i + 3] for i in range(0, w * 3, 3))
    for y in range(1, h - 1):
        row = picture.row(y)
        border.update((row[0:3], row[w * 3 - 3:w * 3]))
    return border.most_common(1)[0][0]


def object_mask(picture, mirrored=False, tolerance=0):
    """One byte per pixel, 1 where the picture shows an object (more than
    tolerance from the background in some channel); read from the right
    when mirrored.  The bytes of each channel go through a table
    of 'near the background' at once, and the three channels are joined as
    big integers, which keeps a large picture fast in Python."""
    background = background_colour(picture)
    near = 0
    for c in range(3):
        table = bytes(int(abs(v - background[c]) <= tolerance) for v in range(256))
        channel = int.from_bytes(picture.rgb[c::3].translate(table), "big")
        near = channel if c == 0 else near & channel
    count = picture.width * picture.height
    ones = int.from_bytes(b"\x01" * count, "big")
    mask = (near ^ ones).to_bytes(count, "big")
    if mirrored:
        w = picture.width
        mask = b"".join(mask[y * w:(y + 1) * w][::-1] for y in range(picture.height))
    return mask


def popcount(value):
    return bin(value).count("1")


def compare_masks(first, second):
    """(pixels where both masks say the same, object pixels in first, in second)."""
    a, b = int.from_bytes(first, "big"), int.from_bytes(second, "big")
    return len(first) - popcount(a ^ b), popcount(a), popcount(b)


# ---- the contact sheet --------------------------------------------------------

# Seven rows of five pixels per glyph, top row first, the leftmost pixel in
# the bit of 16; the lower-case letters with a descender keep within the
# seven rows, as on a character display.
GLYPHS = """\
20 00000000000000
21 04040404040004
22 0A0A0A00000000
23 0A0A1F0A1F0A0A
24 040F140E051E04
25 18190204081303
26 0C12140815120D
27 0C040800000000
28 02040808080402
29 08040202020408
2A 0004150E150400
2B 0004041F040400
2C 000000000C0408
2D 0000001F000000
2E 00000000000C0C
2F 00010204081000
30 0E11131519110E
31 040C040404040E
32 0E11010204081F
33 1F02040201110E
34 02060A121F0202
35 1F101E0101110E
36 0608101E11110E
37 1F010204080808
38 0E11110E11110E
39 0E11110F01020C
3A 000C0C000C0C00
3B 000C0C000C0408
3C 02040810080402
3D 00001F001F0000
3E 08040201020408
3F 0E110102040004
40 0E11010D15150E
41 0E1111111F1111
42 1E11111E11111E
43 0E11101010110E
44 1C12111111121C
45 1F10101E10101F
46 1F10101E101010
47 0E11101711110F
48 1111111F111111
49 0E04040404040E
4A 0702020202120C
4B 11121418141211
4C 1010101010101F
4D 111B1515111111
4E 11111915131111
4F 0E11111111110E
50 1E11111E101010
51 0E11111115120D
52 1E11111E141211
53 0F10100E01011E
54 1F040404040404
55 1111111111110E
56 11111111110A04
57 1111111515150A
58 11110A040A1111
59 1111110A040404
5A 1F01020408101F
5B 0E08080808080E
5C 00100804020100
5D 0E02020202020E
5E 040A1100000000
5F 0000000000001F
60 08040200000000
61 00000E010F110F
62 1010161911111E
63 00000E1010110E
64 01010D1311110F
65 00000E111F100E
66 0609081C080808
67 000F11110F010E
68 10101619111111
69 04000C0404040E
6A 0200060202120C
6B 10101214181412
6C 0C04040404040E
6D 00001A15151111
6E 00001619111111
6F 00000E1111110E
70 00001E111E1010
71 00000D130F0101
72 00001619101010
73 00000E100E011E
74 08081C08080906
75 0000111111130D
76 00001111110A04
77 0000111115150A
78 0000110A040A11
79 000011110F010E
7A 00001F0204081F
7B 02040408040402
7C 04040404040404
7D 08040402040408
7E 00000815020000
"""
FONT = {chr(int(line[:2], 16)): tuple(int(line[3 + 2 * i:5 + 2 * i], 16) for i in range(7))
        for line in GLYPHS.splitlines()}
UNKNOWN_GLYPH = (0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F)
GLYPH_WIDTH, GLYPH_HEIGHT = 6, 7  # with the blank column after each glyph


class Canvas:
    """An RGB drawing surface for the contact sheet."""

    def __init__(self, width, height, colour):
        self.width, self.height = width, height
        self.rgb = bytearray(bytes(colour) * (width * height))

    def fill(self, x, y, w, h, colour):
        line = bytes(colour) * w
        for row in range(max(0, y), min(self.height, y + h)):
            at = (row * self.width + x) * 3
            self.rgb[at:at + w * 3] = line

    def paste(self, picture, x, y):
        for row in range(picture.height):
            at = ((y + row) * self.width + x) * 3
            self.rgb[at:at + picture.width * 3] = picture.row(row)

    def text(self, x, y, text, colour, scale):
        for char in text:
            rows = FONT.get(char, UNKNOWN_GLYPH)
            for r, bits in enumerate(rows):
                for c in range(5):
                    if bits & (16 >> c):
                        self.fill(x + c * scale, y + r * scale, scale, scale, colour)
            x += GLYPH_WIDTH * scale

    def picture(self):
        return Picture(self.width, self.height, self.rgb)


def thumbnail(picture, width, height):
    """picture scaled to width by height: each pixel the mean of four samples
    inside its footprint, which keeps thin edges without a full box filter."""
    if (width, height) == (picture.width, picture.height):
        return picture

    def samples(count, limit):
        scale = limit / count
        return [[min(limit - 1, int((i + part) * scale)) for i in range(count)]
                for part in (0.25, 0.75)]

    # The byte positions of the sampled columns, as one gather per row.
    columns = [operator.itemgetter(*[3 * x + c for x in xs for c in range(3)])
               for xs in samples(width, picture.width)]
    rows = samples(height, picture.height)
    out = []
    for y0, y1 in zip(*rows):
        top, bottom = picture.row(y0), picture.row(y1)
        out.append(bytes_mean4(bytes(columns[0](top)), bytes(columns[1](top)),
                               bytes(columns[0](bottom)), bytes(columns[1](bottom))))
    return Picture(width, height, b"".join(out))


def fitted(text, limit):
    return text if len(text) <= limit else text[:max(0, limit - 3)] + "..."


SHEET_BACKGROUND = (32, 32, 36)
LABEL_COLOUR = (230, 230, 230)
NOTE_COLOUR = (170, 170, 175)
FAILED_COLOUR = (90, 24, 24)


def contact_sheet(title, tiles, tile_size, columns=3):
    """tiles: (picture or None, first label line, second label line), in order."""
    tw, th = tile_size
    scale = 2 if tw >= 22 * GLYPH_WIDTH * 2 else 1
    line = (GLYPH_HEIGHT + 4) * scale
    gap = 8
    columns = max(1, min(columns, len(tiles)))
    rows = max(1, math.ceil(len(tiles) / columns))
    head = line + 2 * gap
    cell_w, cell_h = tw + gap, th + 2 * line + gap
    sheet = Canvas(gap + columns * cell_w, head + rows * cell_h, SHEET_BACKGROUND)
    sheet.text(gap, gap, fitted(title, (sheet.width - 2 * gap) // (GLYPH_WIDTH * scale)),
               LABEL_COLOUR, scale)
    chars = tw // (GLYPH_WIDTH * scale)
    for k, (picture, first, second) in enumerate(tiles):
        x = gap + (k % columns) * cell_w
        y = head + (k // columns) * cell_h
        if picture is None:
            sheet.fill(x, y, tw, th, FAILED_COLOUR)
        else:
            sheet.paste(thumbnail(picture, tw, th), x, y)
        sheet.text(x, y + th + 3 * scale, fitted(first, chars), LABEL_COLOUR, scale)
        sheet.text(x, y + th + 3 * scale + line, fitted(second, chars), NOTE_COLOUR, scale)
    return sheet.picture()


# ---- running a program --------------------------------------------------------

class ReaderFailure(Exception):
    """A reader that could not draw the scene; its message is one line."""


class Run:
    def __init__(self, status, out, err, wall, cpu):
        self.status, self.out, self.err, self.wall, self.cpu = status, out, err, wall, cpu


def run_program(args, cwd, env=None, timeout=DEFAULT_TIMEOUT, stdout_file=None):
    """Runs args in cwd in a session of its own and returns its status, its
    output, its wall time and the CPU time of the program and of the
    children it waited for (from wait4, so that programs that run side by
    side each get their own figure)."""
    cwd = Path(cwd)
    out_path = stdout_file or cwd / ".stdout"
    err_path = cwd / ".stderr"
    start = time.monotonic()
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        try:
            process = subprocess.Popen(args, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                       stdout=out, stderr=err, start_new_session=True)
        except OSError as error:
            raise ReaderFailure(f"cannot run {args[0]}: {error.strerror}") from None
    ended = threading.Event()

    def end():
        ended.set()
        end_process_group(process.pid, at_once=True)

    timer = threading.Timer(timeout, end)
    timer.start()
    try:
        _, status, usage = os.wait4(process.pid, 0)
    finally:
        timer.cancel()
    wall = time.monotonic() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    text_out = b"" if stdout_file else out_path.read_bytes()
    run = Run(process.returncode, text_out, err_path.read_bytes(), wall,
              usage.ru_utime + usage.ru_stime)
    if ended.is_set():
        raise ReaderFailure(f"{Path(args[0]).name} took longer than {timeout:g} s and was ended")
    return run


def end_process_group(pid, at_once=False):
    """Signals the process group that a program of ours leads: SIGTERM lets
    a browser take its helpers down with it, SIGKILL ends what is left."""
    try:
        os.killpg(pid, signal.SIGKILL if at_once else signal.SIGTERM)
    except (ProcessLookupError, PermissionError):
        pass


def last_words(run, program):
    """The line of a failed run that says why: its first error line, or
    the last line it wrote."""
    text = (run.err + b"\n" + run.out).decode("utf-8", "replace")
    lines = [l.strip() for l in text.splitlines() if l.strip()]
    # POV-Ray, Tachyon and Blender rewrite their progress in one line with
    # carriage returns; the last piece of such a line is what it said last.
    lines = [l.split("\r")[-1].strip() for l in lines]
    errors = [l for l in lines if re.search(r"\b(error|fatal|cannot|failed)\b", l, re.I)]
    said = errors[0] if errors else (lines[-1] if lines else "no message")
    how = f"ended with status {run.status}" if run.status >= 0 else \
        f"was ended by signal {-run.status}"
    return f"{program} {how}: {said}"


def check_run(run, program):
    if run.status != 0:
        raise ReaderFailure(last_words(run, program))


def picture_of(path, program, size):
    if not Path(path).is_file():
        raise ReaderFailure(f"{program} wrote no picture ({Path(path).name})")
    try:
        picture = read_picture(path)
    except PictureError as error:
        raise ReaderFailure(f"{program}'s picture: {error}") from None
    if (picture.width, picture.height) != tuple(size):
        raise ReaderFailure(f"{program} drew {picture.width} by {picture.height} pixels, "
                            f"not the {size[0]} by {size[1]} asked for")
    return picture


def find_program(name):
    return shutil.which(name) or ""


# ---- the readers --------------------------------------------------------------

class Reader:
    def __init__(self, key, label, formats, program, install, threaded=True, page=None,
                 npm=None, draw=None):
        self.key, self.label, self.formats = key, label, formats
        self.program, self.install, self.threaded = program, install, threaded
        self.page, self.npm, self.draw = page, npm, draw

    @property
    def browser(self):
        return self.page is not None

    @property
    def tolerance(self):
        return BROWSER_TOLERANCE if self.browser else 0


def draw_with_povray(job):
    d = job.dir
    (d / ".povray/3.7").mkdir(parents=True, exist_ok=True)
    # An empty user configuration, so that POV-Ray neither reads nor writes
    # the user's own settings.
    (d / ".povray/3.7/povray.conf").write_text("")
    env = dict(os.environ, HOME=str(d))
    w, h = job.size
    run = run_program([job.program, f"+I{job.scene.name}", "+Oout.tga", "+FT", f"+W{w}",
                       f"+H{h}", "-D", "-V", f"+WT{job.threads}"], d, env, job.timeout)
    job.timed(run)
    text = (run.out + run.err).decode("utf-8", "replace")
    if run.status != 0 or "Parse Error" in text:
        raise ReaderFailure(last_words(run, "povray"))
    return picture_of(d / "out.tga", "povray", job.size)


def draw_with_tachyon(job):
    run = run_program([job.program, job.scene.name, "-o", "out.tga", "-format", "TARGA",
                       "-numthreads", str(job.threads)], job.dir, None, job.timeout)
    job.timed(run)
    check_run(run, "tachyon")
    return picture_of(job.dir / "out.tga", "tachyon", job.size)


def draw_with_polyray(job):
    run = run_program([job.program, "-t", str(job.threads), job.scene.name], job.dir, None,
                      job.timeout)
    job.timed(run)
    check_run(run, "polyray")
    return picture_of(job.dir / "out.tga", "polyray", job.size)


def draw_with_pbrt(job):
    run = run_program([job.program, "--nthreads", str(job.threads), "--outfile", "out.png",
                       job.scene.name], job.dir, None, job.timeout)
    job.timed(run)
    check_run(run, "pbrt")
    return picture_of(job.dir / "out.png", "pbrt", job.size)


# Runs inside Blender: imports the scene, takes its camera and renders it
# with Cycles on the CPU (EEVEE and the workbench need a GPU).
BLENDER_SCRIPT = r'''
import builtins
import sys

import addon_utils
import bpy

scene_file, picture, width, height, threads = sys.argv[sys.argv.index("--") + 1:]


def fail(reason):
    print("Error: " + reason, file=sys.stderr)
    sys.exit(1)


bpy.ops.wm.read_factory_settings(use_empty=True)
if scene_file.endswith(".glb"):
    # Blender 3.4's glTF importer still uses numpy.bool, which the numpy
    # beside it no longer has.
    import numpy

    if not hasattr(numpy, "bool"):
        numpy.bool = bool
    addon_utils.enable("io_scene_gltf2", default_set=True)
    bpy.ops.import_scene.gltf(filepath=scene_file)
else:
    addon_utils.enable("io_scene_x3d", default_set=True)
    from io_scene_x3d import import_x3d

    # Blender 3.4's X3D importer opens the file in mode "rU", which
    # Python 3.11 no longer takes.
    def open_without_u(file, mode="r", *args, **kwargs):
        return builtins.open(file, mode.replace("U", ""), *args, **kwargs)

    import_x3d.open = open_without_u
    if "FINISHED" not in bpy.ops.import_scene.x3d(filepath=scene_file):
        fail("Blender could not import " + scene_file)
scene = bpy.context.scene
cameras = [o for o in scene.objects if o.type == "CAMERA"]
if not cameras:
    fail("the imported scene has no camera")
scene.camera = cameras[0]
if not scene_file.endswith(".glb"):
    # X3D's field of view spans the picture's smaller side; the importer
    # leaves Blender to lay it across the larger one.
    camera, angle = cameras[0].data, cameras[0].data.angle
    if int(width) >= int(height):
        camera.sensor_fit, camera.angle_y = "VERTICAL", angle
    else:
        camera.sensor_fit, camera.angle_x = "HORIZONTAL", angle
# The colours as the other readers show them, not lifted by the Filmic
# view, and without the dither that would speckle a flat background.
scene.view_settings.view_transform = "Standard"
scene.render.dither_intensity = 0.0
scene.render.engine = "CYCLES"
scene.cycles.device = "CPU"
scene.cycles.samples = 16
scene.cycles.use_denoising = False
scene.render.resolution_x = int(width)
scene.render.resolution_y = int(height)
scene.render.resolution_percentage = 100
scene.render.threads_mode = "FIXED"
scene.render.threads = int(threads)
scene.render.image_settings.file_format = "TARGA_RAW"
scene.render.image_settings.color_mode = "RGB"
scene.render.filepath = picture
bpy.ops.render.render(write_still=True)
'''


def draw_with_blender(job):
    script = job.dir / "render.py"
    script.write_text(BLENDER_SCRIPT)
    w, h = job.size
    env = dict(os.environ, HOME=str(job.dir))
    run = run_program([job.program, "-b", "--factory-startup", "-noaudio",
                       "--python-exit-code", "1", "--python", str(script), "--",
                       job.scene.name, str(job.dir / "out.tga"), str(w), str(h),
                       str(job.threads)], job.dir, env, job.timeout)
    job.timed(run)
    check_run(run, "blender")
    return picture_of(job.dir / "out.tga", "blender", job.size)


def draw_with_rayshade(job):
    w, h = job.size
    run = run_program([job.program, "-R", str(w), str(h), "-O", "out.ppm", job.scene.name],
                      job.dir, None, job.timeout)
    job.timed(run)
    check_run(run, "rayshade")
    return picture_of(job.dir / "out.ppm", "rayshade", job.size)


def draw_with_qrt(job):
    # QRT reads its scene on standard input and writes the file that the
    # scene names (qrt.tga in the library's text).
    shell = f"exec {shlex.quote(job.program)} < {shlex.quote(job.scene.name)}"
    run = run_program(["/bin/sh", "-c", shell], job.dir, None, job.timeout)
    job.timed(run)
    check_run(run, "qrt")
    return picture_of(job.dir / "qrt.tga", "qrt", job.size)


def draw_with_vivid(job):
    run = run_program([job.program, job.scene.name], job.dir, None, job.timeout)
    job.timed(run)
    check_run(run, "vivid")
    for name in ("out.tga", "out.png", "out.ppm"):
        if (job.dir / name).exists():
            return picture_of(job.dir / name, "vivid", job.size)
    raise ReaderFailure("vivid wrote no picture in a format the gallery reads "
                        "(Targa, PNG or PPM)")


def draw_in_browser(job):
    return BrowserRun(job).draw()


READERS = [
    Reader("povray", "POV-Ray 3.7", ("povray2", "povray1"), "povray",
           "install the Debian package povray", draw=draw_with_povray),
    Reader("tachyon", "Tachyon", ("nff",), "tachyon", "install the Debian package tachyon",
           draw=draw_with_tachyon),
    Reader("polyray", "polyray stand-in", ("polyray",), "polyray",
           "build the project (platform/polyray is the stand-in), or name it with "
           "--with polyray=PROGRAM", draw=draw_with_polyray),
    Reader("x_ite", "X_ITE in Chromium", ("x3d",), "chromium",
           "install the Debian package chromium", threaded=False, page="x3d",
           npm=("x_ite", "node_modules/x_ite/dist/x_ite.min.js"), draw=draw_in_browser),
    Reader("threejs", "three.js in Chromium", ("glb",), "chromium",
           "install the Debian package chromium", threaded=False, page="gltf",
           npm=("three", "node_modules/three/package.json"), draw=draw_in_browser),
    Reader("pbrt", "pbrt-v4", ("pbrt",), "pbrt",
           "pbrt-v4 is not in Debian: build it and put its pbrt on PATH",
           draw=draw_with_pbrt),
    Reader("blender", "Blender", ("glb", "x3d"), "blender",
           "install the Debian package blender", draw=draw_with_blender),
    Reader("rayshade", "Rayshade", ("rayshade",), "rayshade",
           "Rayshade is not in Debian: put a rayshade on PATH, or name it with "
           "--with rayshade=PROGRAM", threaded=False, draw=draw_with_rayshade),
    Reader("qrt", "QRT", ("qrt",), "qrt",
           "QRT is not in Debian: put a qrt on PATH, or name it with --with qrt=PROGRAM",
           threaded=False, draw=draw_with_qrt),
    Reader("vivid", "Vivid", ("vivid",), "vivid",
           "Vivid is not in Debian (its vivid is another program): name it with "
           "--with vivid=PROGRAM", threaded=False, draw=draw_with_vivid),
]
READER_KEYS = [r.key for r in READERS]

# The order of the contact sheet and of the tables: POV-Ray's picture,
# which the others are held against, first.
ROW_ORDER = [("povray2", "povray"), ("povray1", "povray"), ("nff", "tachyon"),
             ("polyray", "polyray"), ("x3d", "x_ite"), ("glb", "threejs"), ("pbrt", "pbrt"),
             ("glb", "blender"), ("x3d", "blender"), ("rayshade", "rayshade"), ("qrt", "qrt"),
             ("vivid", "vivid")]
# Who starts first when not all fit at once: the slow starters.
START_ORDER = ["x_ite", "threejs", "blender", "pbrt", "povray", "polyray", "tachyon",
               "rayshade", "qrt", "vivid"]
# Chromium draws in a browser and a GPU process (SwiftShader) of its own.
BROWSER_CORES = 2


# ---- a browser as a reader --------------------------------------------------

CONTENT_TYPES = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript",
    ".css": "text/css", ".json": "application/json", ".svg": "image/svg+xml",
    ".png": "image/png", ".woff2": "font/woff2",
    # Browsers compile WebAssembly as it streams in only with its own type.
    ".wasm": "application/wasm",
    ".x3dv": "model/x3d+vrml", ".glb": "model/gltf-binary", ".gltf": "model/gltf+json",
}


class PageReport:
    """What the page posted to /report: RGBA rows from the top, or its reason."""

    def __init__(self):
        self.arrived = threading.Event()
        self.lock = threading.Lock()
        self.width = self.height = 0
        self.rgba = b""
        self.error = None
        self.time = None

    def take(self, query, body):
        with self.lock:
            if self.arrived.is_set():
                return
            self.time = time.monotonic()
            if query.get("error"):
                self.error = body.decode("utf-8", "replace")
            else:
                self.width = int(query.get("width", ["0"])[0] or 0)
                self.height = int(query.get("height", ["0"])[0] or 0)
                self.rgba = body
            self.arrived.set()


def page_handler(roots, report):
    from urllib.parse import parse_qs, unquote, urlsplit

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.0"

        def log_message(self, *args):
            pass

        def answer(self, status, body=b"", kind=None):
            self.send_response(status)
            if kind:
                self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            path = unquote(urlsplit(self.path).path)
            if ".." not in path and len(path) > 1:
                for root in roots:
                    file = root / path[1:]
                    if file.is_file():
                        kind = CONTENT_TYPES.get(file.suffix, "application/octet-stream")
                        self.answer(200, file.read_bytes(), kind)
                        return
            self.answer(404)

        def do_POST(self):
            split = urlsplit(self.path)
            if split.path != "/report":
                self.answer(404)
                return
            body = self.rfile.read(int(self.headers.get("Content-Length") or 0))
            report.take(parse_qs(split.query), body)
            self.answer(204)

    return Handler


def session_cpu(session):
    """The CPU time so far of every process in the session, with the
    children they have waited for."""
    ticks = os.sysconf("SC_CLK_TCK")
    total = 0
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = Path("/proc", entry, "stat").read_text()
        except OSError:
            continue
        fields = stat[stat.rfind(")") + 2:].split()
        if int(fields[3]) == session:
            total += sum(int(f) for f in fields[11:15])
    return total / ticks


class BrowserRun:
    """The page examples/FORMAT/view.html in headless Chromium, on a server
    of our own on 127.0.0.1, posting the pixels it drew to /report."""

    def __init__(self, job):
        self.job = job

    def draw(self):
        job = self.job
        site = job.dir / "site"
        site.mkdir()
        scene_name = "scene" + job.scene.suffix
        shutil.copyfile(job.scene, site / scene_name)
        page_dir = job.pages / job.reader.page
        report = PageReport()
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                                 page_handler([site, page_dir], report))
        server.daemon_threads = True
        serving = threading.Thread(target=server.serve_forever, daemon=True)
        serving.start()
        try:
            return self.browse(server.server_address[1], scene_name, report)
        finally:
            server.shutdown()
            server.server_close()

    def browse(self, port, scene_name, report):
        job = self.job
        w, h = job.size
        url = (f"http://127.0.0.1:{port}/view.html?scene={scene_name}&width={w}&height={h}"
               "&report=/report")
        args = [job.program, "--headless", "--disable-gpu",
                # No connections beyond the page's own.
                "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync",
                f"--user-data-dir={job.dir / 'profile'}",
                # WebGL in software: without a GPU these give the page a context.
                "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--force-device-scale-factor=1", "--hide-scrollbars",
                f"--window-size={w},{h}"]
        # Chromium refuses to start as root with its sandbox on.
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        args.append(url)
        env = dict(os.environ)
        for name in ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
            env[name] = str(job.dir)
        log = job.dir / "chromium.log"
        start = time.monotonic()
        with open(log, "wb") as out:
            try:
                browser = subprocess.Popen(args, cwd=job.dir, env=env, stdin=subprocess.DEVNULL,
                                           stdout=out, stderr=out, start_new_session=True)
            except OSError as error:
                raise ReaderFailure(f"cannot run {job.program}: {error.strerror}") from None
        deadline = start + min(job.timeout, BROWSER_TIMEOUT)
        exited, usage = False, None
        while not report.arrived.wait(0.1):
            pid, _, usage = os.wait4(browser.pid, os.WNOHANG)
            if pid == browser.pid:
                exited = True
                break
            if time.monotonic() > deadline:
                break
        job.wall = (report.time or time.monotonic()) - start
        job.cpu = usage.ru_utime + usage.ru_stime if exited else session_cpu(browser.pid)
        if not exited:
            self.end(browser.pid)
        browser.returncode = 0
        if not report.arrived.is_set():
            said = [l for l in log.read_text("utf-8", "replace").splitlines() if l.strip()]
            why = "chromium ended before the page reported" if exited else \
                f"the page reported nothing within {deadline - start:g} s"
            raise ReaderFailure(why + (f"; chromium said: {said[-1].strip()}" if said else ""))
        if report.error is not None:
            raise ReaderFailure("the page could not draw the scene: " +
                                " ".join(report.error.split()))
        try:
            picture = picture_from_rgba(report.width, report.height, report.rgba)
        except PictureError as error:
            raise ReaderFailure(f"the page reported {error}") from None
        if (picture.width, picture.height) != tuple(job.size):
            raise ReaderFailure(f"the page drew {picture.width} by {picture.height} pixels, "
                                f"not the {w} by {h} asked for")
        return picture

    @staticmethod
    def end(session):
        """Ends the browser and every helper in its session.  The browser is
        reaped only after the last signal, so that its number cannot have
        passed to another process in between."""
        end_process_group(session)
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            if os.waitid(os.P_PID, session, os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None:
                break
            time.sleep(0.02)
        end_process_group(session, at_once=True)
        os.waitpid(session, 0)


# ---- where the project's own programs are -------------------------------------

def built_locations():
    """The programs and folders that CMake wrote down beside this file: the
    build tree's (scenelib-gallery.json beside the build copy), or the
    installed ones (share/scenelib/scenelib-gallery.json); each path is
    relative to the file that names it."""
    here = Path(__file__).resolve().parent
    for candidate in (here / "scenelib-gallery.json",
                      here.parent / "share" / "scenelib" / "scenelib-gallery.json"):
        if candidate.is_file():
            try:
                data = json.loads(candidate.read_text())
            except ValueError:
                continue
            return {key: str((candidate.parent / value).resolve()) if value else ""
                    for key, value in data.items()}
    return {}


LOCATIONS = built_locations()


def import_scenelib():
    """The Python module scenelib, from the interpreter's own path or from
    the build tree this gallery belongs to."""
    try:
        import scenelib
        return scenelib
    except ImportError:
        folder = LOCATIONS.get("python")
        if folder and folder not in sys.path:
            sys.path.insert(0, folder)
        try:
            import scenelib
            return scenelib
        except ImportError:
            return None


# ---- the scene ------------------------------------------------------------------

class SceneFailure(Exception):
    pass


class SceneSource:
    """Where the scene comes from; scratch is a folder it may run programs in."""
    scratch = None
    own_cpu = 0.0  # CPU time spent in this process writing the scenes


class ScenedemoScene(SceneSource):
    def __init__(self, program, meshes):
        self.program, self.meshes = program, meshes
        self.title = "scenedemo's " + ("meshes-only scene" if meshes else "showcase")

    def formats(self):
        run = run_program([self.program], self.scratch, None)
        said = run.err.decode("utf-8", "replace")
        if "one of:" not in said:
            raise SceneFailure(f"{self.program} did not list its formats: {said.strip()}")
        return said.split("one of:", 1)[1].split()

    def write(self, format_name, path, size):
        args = [self.program] + (["--meshes"] if self.meshes else []) + [format_name]
        run = run_program(args, path.parent, None, stdout_file=path)
        if run.status != 0:
            raise SceneFailure(last_words(run, Path(self.program).name))
        return run


class CommandScene(SceneSource):
    def __init__(self, command):
        self.command = command
        self.title = " ".join(shlex.quote(a) for a in command)

    def formats(self):
        module = import_scenelib()
        if module is not None:
            return list(module.format_names())
        scenedemo = LOCATIONS.get("scenedemo") or find_program("scenedemo")
        if not scenedemo:
            raise SceneFailure("cannot tell the library's formats: neither the Python module "
                               "scenelib nor scenedemo is at hand")
        lister = ScenedemoScene(scenedemo, False)
        lister.scratch = self.scratch
        return lister.formats()

    def write(self, format_name, path, size):
        fields = {"format": format_name, "width": str(size[0]), "height": str(size[1])}
        args = [re.sub(r"\{(format|width|height)\}", lambda m: fields[m.group(1)], a)
                for a in self.command]
        if not any("{format}" in a for a in self.command):
            args.append(format_name)
        run = run_program(args, path.parent, None, stdout_file=path)
        if run.status != 0:
            raise SceneFailure(last_words(run, Path(self.command[0]).name))
        if path.stat().st_size == 0:
            raise SceneFailure(f"{Path(self.command[0]).name} wrote nothing for {format_name}")
        return run


class FunctionScene(SceneSource):
    def __init__(self, function, title=None):
        self.function = function
        self.title = title or getattr(function, "__qualname__", "the scene function")
        self.module = import_scenelib()
        if self.module is None:
            raise SceneFailure("the Python module scenelib cannot be imported: build it "
                               "(SCENELIB_PYTHON) or install it with pip")

    def formats(self):
        return list(self.module.format_names())

    def write(self, format_name, path, size):
        start, cpu = time.monotonic(), time.process_time()
        try:
            writer = self.module.SceneWriter(format_name, path=str(path))
            try:
                self.function(writer)
            finally:
                writer.close()
        except Exception as error:  # the user's function: any error is that format's row
            raise SceneFailure(f"{self.title} raised {type(error).__name__}: {error}") from None
        finally:
            used = time.process_time() - cpu
            self.own_cpu += used
        return Run(0, b"", b"", time.monotonic() - start, used)



# ---- one gallery ----------------------------------------------------------------

class Job:
    """One picture: a format drawn by a reader."""

    def __init__(self, format_name, reader):
        self.format, self.reader = format_name, reader
        self.name = f"{format_name}-{reader.key}"
        self.program = ""
        self.scene = self.dir = self.pages = None
        self.size, self.threads, self.weight, self.timeout = None, 1, 1, DEFAULT_TIMEOUT
        self.wall = self.cpu = None
        self.picture = None
        self.error = None
        self.agreement = None  # (fraction, agreeing, objects here, objects in POV-Ray's)
        self.mirrored, self.orientation = orientation(format_name, reader.key)

    def timed(self, run):
        self.wall, self.cpu = run.wall, run.cpu

    @property
    def png_name(self):
        return self.name + ".png"


class Missing:
    """A reader that is not at hand, and what to install for it."""

    def __init__(self, reader, formats, reason):
        self.reader, self.formats, self.reason = reader, formats, reason

    @property
    def line(self):
        return f"{self.reader.label} ({', '.join(self.formats)}): {self.reason}"


class Gallery:
    """What one run found: the jobs in the sheet's order, the readers not
    found, the formats no reader knows, and the gallery's own times."""

    def __init__(self):
        self.title = ""
        self.size = DEFAULT_SIZE
        self.jobs, self.missing, self.unread_formats, self.scene_errors = [], [], [], {}
        self.reference = None
        self.cores = 1
        self.times = {}

    def job(self, name):
        return next((j for j in self.jobs if j.name == name), None)


class Progress:
    """One line on standard error: rewritten in place on a terminal,
    otherwise one line per picture as it is done."""

    def __init__(self, total, stream=None, enabled=True):
        self.stream = stream or sys.stderr
        self.enabled = enabled
        self.live = enabled and self.stream.isatty()
        self.total, self.done, self.running = total, 0, []
        self.start = time.monotonic()
        self.lock = threading.Lock()
        self.stopped = threading.Event()
        if self.live:
            threading.Thread(target=self.tick, daemon=True).start()

    def tick(self):
        while not self.stopped.wait(0.25):
            self.show()

    def show(self):
        with self.lock:
            if not self.live:
                return
            running = ", ".join(j.name for j in self.running) or "-"
            line = (f"{PROGRAM}: {self.done} of {self.total} drawn; drawing {running} "
                    f"({time.monotonic() - self.start:.1f} s)")
            width = shutil.get_terminal_size((100, 20)).columns - 1
            self.stream.write("\r\033[K" + line[:width])
            self.stream.flush()

    def started(self, job):
        with self.lock:
            self.running.append(job)
        self.show()

    def finished(self, job):
        with self.lock:
            self.running.remove(job)
            self.done += 1
            if self.enabled and not self.live:
                how = f"failed: {job.error}" if job.error else f"{job.wall:.2f} s"
                self.stream.write(f"{PROGRAM}: {job.name} {how} ({self.done} of {self.total})\n")
                self.stream.flush()
        self.show()

    def close(self):
        self.stopped.set()
        if self.live:
            with self.lock:
                self.stream.write(f"\r\033[K{PROGRAM}: {self.done} of {self.total} drawn in "
                                  f"{time.monotonic() - self.start:.1f} s\n")
                self.stream.flush()


def locate_reader(reader, programs, pages):
    """(program, None) for a reader at hand, or (None, what to install)."""
    program = programs.get(reader.key)
    if program:
        found = shutil.which(program)
        if not found:
            return None, f"--with {reader.key}={program} names no program"
        program = found
    elif reader.browser:
        program = os.environ.get("SCENELIB_CHROMIUM") or find_program("chromium")
        if not program:
            return None, f"chromium is not on PATH: {reader.install}"
    elif reader.key == "polyray" and LOCATIONS.get("polyray") and \
            os.access(LOCATIONS["polyray"], os.X_OK):
        program = LOCATIONS["polyray"]
    else:
        program = find_program(reader.program)
        if not program:
            return None, f"{reader.program} is not on PATH: {reader.install}"
    if reader.browser:
        page = Path(pages) / reader.page / "view.html"
        if not page.is_file():
            return None, f"{page} is not there"
        if not (page.parent / reader.npm[1]).is_file():
            return None, (f"the npm package {reader.npm[0]} is not installed beside {page}: "
                          f"run npm ci in {page.parent}")
    return program, None


def share_cores(jobs, cores):
    """Every reader at once where the cores allow: the browsers take two
    cores each, the single-threaded readers one, and the readers that
    draw on several threads split the rest evenly."""
    browsers = [j for j in jobs if j.reader.browser]
    threaded = [j for j in jobs if j.reader.threaded and not j.reader.browser]
    single = [j for j in jobs if not j.reader.threaded and not j.reader.browser]
    left = cores - BROWSER_CORES * len(browsers) - len(single)
    share = max(1, left // len(threaded)) if threaded else 1
    for job in browsers:
        job.threads, job.weight = 1, min(cores, BROWSER_CORES)
    for job in single:
        job.threads, job.weight = 1, 1
    for job in threaded:
        job.threads = job.weight = min(cores, share)


def draw_all(jobs, cores, progress):
    """Draws the jobs side by side, never more threads at once than cores."""
    free = [cores]
    changed = threading.Condition()
    workers = []

    def draw(job):
        try:
            job.picture = job.reader.draw(job)
            flat = job.picture.flat_colour()
            if flat is not None:
                job.error = f"drew nothing but the one colour #{flat.hex()}"
        except ReaderFailure as error:
            job.error = str(error)
        except Exception as error:  # a reader's surprise is that row's error, not the run's end
            job.error = f"{type(error).__name__}: {error}"
        finally:
            if job.wall is None:
                job.wall = job.cpu = 0.0
            with changed:
                free[0] += job.weight
                changed.notify_all()
            progress.finished(job)

    for job in sorted(jobs, key=lambda j: START_ORDER.index(j.reader.key)):
        with changed:
            changed.wait_for(lambda: free[0] >= job.weight)
            free[0] -= job.weight
        progress.started(job)
        worker = threading.Thread(target=draw, args=(job,))
        worker.start()
        workers.append(worker)
    for worker in workers:
        worker.join()


def parse_only(only):
    """The rows that --only names, as a test of a row: by its reader, its
    format or its own name (povray, x3d, nff-tachyon)."""
    if not only:
        return lambda format_name, key: True
    names = {n.strip() for n in only if n.strip()}
    return lambda format_name, key: bool({key, format_name, f"{format_name}-{key}"} & names)


def make_gallery(source, out_dir, size=DEFAULT_SIZE, cores=None, only=None, programs=None,
                 pages=None, timeout=DEFAULT_TIMEOUT, progress=True, keep_work=False):
    """Writes the scene of source in every format, draws each with every
    reader at hand and leaves the pictures, gallery.png and gallery.html in
    out_dir; returns the Gallery."""
    start, own_start = time.monotonic(), time.process_time()
    out_dir = Path(out_dir)
    programs = dict(programs or {})
    pages = Path(pages or LOCATIONS.get("pages") or Path(__file__).resolve().parent.parent /
                 "examples")
    gallery = Gallery()
    gallery.title, gallery.size = source.title, tuple(size)
    gallery.cores = cores or len(os.sched_getaffinity(0))
    try:
        out_dir.mkdir(parents=True, exist_ok=True)
        work = Path(tempfile.mkdtemp(prefix="work-", dir=out_dir) if keep_work
                    else tempfile.mkdtemp(prefix="scenelib-gallery-"))
    except OSError as error:
        raise SceneFailure(f"cannot make the folder {out_dir}: {error.strerror}") from None
    try:
        source.scratch = work
        try:
            formats = source.formats()
        except ReaderFailure as error:
            raise SceneFailure(str(error)) from None
        wanted = parse_only(only)
        rows = [(f, k) for f, k in ROW_ORDER if f in formats and wanted(f, k)]
        known = {f for f, _ in ROW_ORDER}
        gallery.unread_formats = [f for f in formats if f != "none" and f not in known]

        readers = {r.key: r for r in READERS}
        located = {}
        for key in dict.fromkeys(k for _, k in rows):
            located[key] = locate_reader(readers[key], programs, pages)
            if located[key][0] is None:
                gallery.missing.append(Missing(readers[key], [f for f, k in rows if k == key],
                                               located[key][1]))
        jobs = []
        for format_name, key in rows:
            if located[key][0] is None:
                continue
            job = Job(format_name, readers[key])
            job.program, job.size, job.timeout, job.pages = located[key][0], gallery.size, \
                timeout, pages
            job.dir = work / job.name
            job.dir.mkdir()
            jobs.append(job)
        gallery.jobs = jobs

        # The scenes, once per format, before any reader starts: a reader's
        # time is then its own.
        scenes_start, scene_cpu = time.monotonic(), 0.0
        scenes = work / "scenes"
        scenes.mkdir()
        for format_name in dict.fromkeys(j.format for j in jobs):
            path = scenes / ("scene" + EXTENSIONS.get(format_name, "." + format_name))
            try:
                run = source.write(format_name, path, gallery.size)
                scene_cpu += run.cpu
                path.write_bytes(sized_scene(format_name, path.read_bytes(), gallery.size))
            except (SceneFailure, ReaderFailure) as error:
                gallery.scene_errors[format_name] = f"the scene for {format_name}: {error}"
        for job in jobs:
            if job.format in gallery.scene_errors:
                job.error, job.wall, job.cpu = gallery.scene_errors[job.format], 0.0, 0.0
            else:
                job.scene = job.dir / ("scene" + EXTENSIONS.get(job.format, "." + job.format))
                shutil.copyfile(scenes / job.scene.name, job.scene)
        gallery.times["scenes"] = (time.monotonic() - scenes_start, scene_cpu)

        drawing = [j for j in jobs if j.error is None]
        share_cores(drawing, gallery.cores)
        readers_start = time.monotonic()
        meter = Progress(len(drawing), enabled=progress)
        try:
            draw_all(drawing, gallery.cores, meter)
        finally:
            meter.close()
        gallery.times["readers"] = time.monotonic() - readers_start

        after_start = time.monotonic()
        compare_with_povray(gallery)
        for job in jobs:
            if job.picture is not None:
                (out_dir / job.png_name).write_bytes(png_bytes(job.picture))
        sheet = contact_sheet(f"{gallery.title}, {gallery.size[0]}x{gallery.size[1]}",
                              sheet_tiles(gallery), tile_size(gallery.size))
        (out_dir / "gallery.png").write_bytes(png_bytes(sheet))
        gallery.times["pictures"] = time.monotonic() - after_start
        gallery.times["total"] = time.monotonic() - start
        gallery.times["own_cpu"] = time.process_time() - own_start - source.own_cpu
        (out_dir / "gallery.html").write_text(gallery_html(gallery), encoding="utf-8")
    finally:
        if not keep_work:
            shutil.rmtree(work, ignore_errors=True)
    return gallery


REFERENCES = ("povray2-povray", "povray1-povray")


def compare_with_povray(gallery):
    """Holds each picture's object mask against that of POV-Ray's picture."""
    reference = next((gallery.job(n) for n in REFERENCES
                      if gallery.job(n) and gallery.job(n).picture and not gallery.job(n).error),
                     None)
    gallery.reference = reference
    if reference is None:
        return
    pov = object_mask(reference.picture, tolerance=reference.reader.tolerance)
    for job in gallery.jobs:
        if job is reference or job.picture is None:
            continue
        mask = object_mask(job.picture, job.mirrored, job.reader.tolerance)
        agree, here, there = compare_masks(mask, pov)
        job.agreement = (agree / len(pov), agree, here, there)


def tile_size(size):
    """The pictures on the sheet are at most 320 pixels wide."""
    w, h = size
    if w <= 320:
        return w, h
    return 320, max(1, round(h * 320 / w))


def sheet_tiles(gallery):
    tiles = []
    for job in gallery.jobs:
        first = f"{job.format} - {job.reader.label}"
        if job.error:
            second = "failed: " + job.error
        else:
            second = f"{job.wall:.2f} s, CPU {job.cpu:.2f} s"
        tiles.append((job.picture, first, second))
    return tiles


# ---- gallery.html -------------------------------------------------------------

STYLE = """
  body { font: 15px/1.4 sans-serif; margin: 1.5em; background: #fafafa; color: #222; }
  .pictures { display: flex; flex-wrap: wrap; gap: 1em; }
  figure { margin: 0; }
  figcaption { font-size: 13px; }
  .failed { color: #a01010; }
  table { border-collapse: collapse; margin: 0.5em 0 1em; }
  th, td { border: 1px solid #ccc; padding: 0.2em 0.6em; text-align: left; }
  td.number { text-align: right; font-variant-numeric: tabular-nums; }
"""


def cell(value, number=False):
    if number:
        return f"<td class=\"number\">{value}</td>"
    return f"<td>{html.escape(str(value))}</td>"


def gallery_html(gallery):
    e = html.escape
    w, h = gallery.size
    out = ["<!DOCTYPE html>", "<html>", "<head>", "<meta charset=\"utf-8\">",
           f"<title>scenelib gallery: {e(gallery.title)}</title>", f"<style>{STYLE}</style>",
           "</head>", "<body>", f"<h1>{e(gallery.title)}, {w} by {h} pixels</h1>",
           f"<p>Every format that scenelib writes and a reader at hand draws, side by side on "
           f"{gallery.cores} cores. <a href=\"gallery.png\">The contact sheet</a>.</p>",
           "<h2>Pictures</h2>", "<div class=\"pictures\">"]
    for job in gallery.jobs:
        caption = f"{e(job.format)} &middot; {e(job.reader.label)}<br>"
        if job.error:
            caption += f"<span class=\"failed\">failed: {e(job.error)}</span>"
        else:
            caption += f"{job.wall:.2f} s, CPU {job.cpu:.2f} s"
        image = (f"<img src=\"{e(job.png_name)}\" width=\"{w}\" height=\"{h}\" "
                 f"alt=\"{e(job.name)}\">" if job.picture is not None else "")
        out.append(f"<figure>{image}<figcaption>{caption}</figcaption></figure>")
    out.append("</div>")

    out += ["<h2>Times</h2>",
            "<p>Each reader's wall time, and the CPU time of its program and of the children "
            "it waited for; for a browser, from its start until the page had posted its "
            "picture, and the CPU time of its processes by then.</p>",
            "<table id=\"times\">",
            "<tr><th>Format</th><th>Reader</th><th>Program</th><th>Threads</th>"
            "<th>Wall (s)</th><th>CPU (s)</th><th>Result</th></tr>"]
    for job in gallery.jobs:
        result = f"failed: {job.error}" if job.error else "drawn"
        out.append("<tr>" + cell(job.format) + cell(job.reader.label) + cell(job.program) +
                   cell(job.threads, True) + cell(f"{job.wall:.2f}", True) +
                   cell(f"{job.cpu:.2f}", True) + cell(result) + "</tr>")
    out.append("</table>")
    t = gallery.times
    scene_wall, scene_cpu = t.get("scenes", (0.0, 0.0))
    serial = sum(j.wall or 0.0 for j in gallery.jobs)
    out.append(
        "<p id=\"overhead\">Apart from the readers: writing the scenes took "
        f"{scene_wall:.2f} s (CPU {scene_cpu:.2f} s); the readers side by side "
        f"{t.get('readers', 0.0):.2f} s, where one after the other would have taken "
        f"{serial:.2f} s; the gallery's own work (the page server, the comparisons, the PNG "
        f"files and the contact sheet) CPU {t.get('own_cpu', 0.0):.2f} s, of which "
        f"{t.get('pictures', 0.0):.2f} s after the readers; in all {t.get('total', 0.0):.2f} s."
        "</p>")

    out += ["<h2>Agreement with POV-Ray</h2>"]
    if gallery.reference is None:
        out.append("<p>No picture from POV-Ray to hold the others against.</p>")
    else:
        out += [f"<p>Each picture's objects held against those of "
                f"{e(gallery.reference.png_name)}: a pixel shows an object where it differs from "
                "the picture's background, the colour most common along its border (in a "
                f"browser's picture by more than {BROWSER_TOLERANCE} in some channel, as its "
                "colour conversion may move the sky by a step). POV-Ray's camera is "
                "left-handed, as are Polyray's and pbrt's; the pictures of the right-handed "
                "formats show the scene as in a mirror and are read from the right.</p>",
                "<table id=\"agreement\">",
                "<tr><th>Format</th><th>Reader</th><th>Agreement</th><th>Pixels agreeing</th>"
                "<th>Object pixels</th><th>POV-Ray's object pixels</th><th>Read</th></tr>"]
        for job in gallery.jobs:
            if job is gallery.reference or job.agreement is None:
                continue
            fraction, agree, here, there = job.agreement
            read = job.orientation
            out.append("<tr>" + cell(job.format) + cell(job.reader.label) +
                       cell(f"{fraction:.4f}", True) + cell(f"{agree} of {w * h}", True) +
                       cell(here, True) + cell(there, True) + cell(read) + "</tr>")
        out.append("</table>")
    if "povray1" in {j.format for j in gallery.jobs}:
        out.append("<p>POV-Ray 3.7 reads the 1.0 syntax after a line \"#version 1.0;\", which "
                   "the gallery puts before the povray1 scene.</p>")

    if gallery.missing or gallery.unread_formats:
        out += ["<h2>Not found</h2>", "<ul id=\"missing\">"]
        out += [f"<li>{e(m.line)}</li>" for m in gallery.missing]
        out += [f"<li>{e(f)}: no reader known to the gallery</li>"
                for f in gallery.unread_formats]
        out.append("</ul>")
    out += ["</body>", "</html>", ""]
    return "\n".join(out)


# ---- from Python and from the command line -------------------------------------

def run(write_scene, out_dir="gallery", size=DEFAULT_SIZE, jobs=None, readers=None,
        programs=None, pages=None, timeout=DEFAULT_TIMEOUT, progress=True, title=None):
    """The gallery of the scene that write_scene(writer) writes into a
    scenelib.SceneWriter, once for each format, in out_dir.  readers
    limits it to some readers or rows ("povray", "nff-tachyon"); programs
    maps a reader to its program ({"polyray": "/path/to/polyray"}).
    Returns the Gallery: its jobs hold each picture's times, error and
    agreement with POV-Ray's picture."""
    return make_gallery(FunctionScene(write_scene, title), out_dir, size, jobs, readers,
                        programs, pages, timeout, progress)


def load_function(spec):
    """FILE[:FUNCTION] as the function it names (write_scene unless told)."""
    file, _, name = spec.partition(":")
    if not name and re.match(r"^[A-Za-z]:[\\/]", spec) is None and ":" in spec:
        file, name = spec.rsplit(":", 1)
    name = name or "write_scene"
    path = Path(file)
    if not path.is_file():
        raise SceneFailure(f"--python {spec}: there is no file {file}")
    loaded = importlib.util.spec_from_file_location(path.stem, path)
    module = importlib.util.module_from_spec(loaded)
    sys.path.insert(0, str(path.resolve().parent))
    try:
        loaded.loader.exec_module(module)
    except Exception as error:  # the user's file: say what went wrong in one line
        raise SceneFailure(f"--python {spec}: {type(error).__name__}: {error}") from None
    function = getattr(module, name, None)
    if not callable(function):
        raise SceneFailure(f"--python {spec}: {file} has no function {name}")
    return function, f"{path.name}:{name}"


def size_argument(text):
    match = re.fullmatch(r"(\d+)x(\d+)", text)
    if not match or not (1 <= int(match.group(1)) <= 8192 and 1 <= int(match.group(2)) <= 8192):
        raise argparse.ArgumentTypeError(f"'{text}' is not WIDTHxHEIGHT (1 to 8192 each)")
    return int(match.group(1)), int(match.group(2))


def program_argument(text):
    key, equals, program = text.partition("=")
    if not equals or key not in READER_KEYS or not program:
        raise argparse.ArgumentTypeError(
            f"'{text}' is not READER=PROGRAM with READER one of {', '.join(READER_KEYS)}")
    return key, program


class ArgumentParser(argparse.ArgumentParser):
    def error(self, message):
        # One line that says what is wrong, without the usage block.
        self.exit(2, f"{PROGRAM}: {message} (see {PROGRAM} --help)\n")


def argument_parser():
    parser = ArgumentParser(
        prog=PROGRAM, formatter_class=argparse.RawDescriptionHelpFormatter,
        usage=f"{PROGRAM} [OPTIONS] [--meshes | --python FILE[:FUNCTION] | -- COMMAND ARG...]",
        description="Writes one scene in every format scenelib has and draws it with every "
                    "reader at hand.",
        epilog="The scene is scenedemo's showcase unless told. COMMAND writes it on standard "
               "output for the format named by\n\"{format}\" in its arguments (appended where "
               "none is given); \"{width}\" and \"{height}\" are the size.\nReaders: " +
               ", ".join(f"{r.key} ({'/'.join(r.formats)})" for r in READERS) + ".")
    parser.add_argument("-o", "--output", default="gallery", metavar="DIR",
                        help="the folder for the pictures, gallery.png and gallery.html "
                             "(default: gallery)")
    parser.add_argument("-s", "--size", type=size_argument, metavar="WIDTHxHEIGHT",
                        help="the pictures' size (default: 320x240, 128x128 with --meshes)")
    parser.add_argument("-j", "--jobs", type=int, metavar="N",
                        help="cores to use at most (default: all)")
    parser.add_argument("--meshes", action="store_true",
                        help="scenedemo's meshes-only scene instead of the showcase")
    parser.add_argument("--python", metavar="FILE[:FUNCTION]",
                        help="the scene of a Python function (write_scene unless named) that "
                             "writes into a scenelib.SceneWriter")
    parser.add_argument("--only", metavar="NAMES", type=lambda s: s.split(","),
                        help="only these readers, formats or rows, by comma: "
                             "povray,x3d,nff-tachyon")
    parser.add_argument("--with", dest="programs", action="append", default=[],
                        type=program_argument, metavar="READER=PROGRAM",
                        help="the program for a reader (for x_ite and threejs: the browser)")
    parser.add_argument("--scenedemo", metavar="PROGRAM", help="the scenedemo to use")
    parser.add_argument("--pages", metavar="DIR",
                        help="the folder of x3d/view.html and gltf/view.html (default: the "
                             "project's examples)")
    parser.add_argument("--timeout", type=float, default=DEFAULT_TIMEOUT, metavar="SECONDS",
                        help="the longest a reader may take (default: %(default)g)")
    parser.add_argument("--keep-work", action="store_true",
                        help="keep the scenes and the readers' folders in DIR/work-*")
    parser.add_argument("--quiet", action="store_true", help="no progress line")
    return parser


def main(argv=None):
    argv = list(sys.argv[1:] if argv is None else argv)
    command = None
    if "--" in argv:
        at = argv.index("--")
        argv, command = argv[:at], argv[at + 1:]
    parser = argument_parser()
    options = parser.parse_args(argv)
    if command == []:
        parser.error("-- needs a COMMAND after it")
    sources = sum([bool(command), options.meshes, bool(options.python)])
    if sources > 1:
        parser.error("give at most one of --meshes, --python and -- COMMAND")
    if options.jobs is not None and options.jobs < 1:
        parser.error(f"argument -j/--jobs: {options.jobs} is not a number of cores")
    try:
        if command:
            source = CommandScene(command)
        elif options.python:
            source = FunctionScene(*load_function(options.python))
        else:
            scenedemo = options.scenedemo or LOCATIONS.get("scenedemo") or \
                find_program("scenedemo")
            if not scenedemo or not os.access(scenedemo, os.X_OK):
                raise SceneFailure("cannot find scenedemo: build the project, or name it with "
                                   "--scenedemo PROGRAM")
            source = ScenedemoScene(scenedemo, options.meshes)
        size = options.size or (MESHES_SIZE if options.meshes else DEFAULT_SIZE)
        gallery = make_gallery(source, options.output, size, options.jobs, options.only,
                               dict(options.programs), options.pages, options.timeout,
                               not options.quiet, options.keep_work)
    except SceneFailure as error:
        print(f"{PROGRAM}: {error}", file=sys.stderr)
        return 1
    for missing in gallery.missing:
        print(f"{PROGRAM}: not found: {missing.line}", file=sys.stderr)
    for format_name in gallery.unread_formats:
        print(f"{PROGRAM}: no reader known for the format {format_name}", file=sys.stderr)
    failed = [j for j in gallery.jobs if j.error]
    for job in failed:
        print(f"{PROGRAM}: {job.name} failed: {job.error}", file=sys.stderr)
    drawn = len(gallery.jobs) - len(failed)
    print(f"{PROGRAM}: {drawn} pictures, {len(failed)} failed, {len(gallery.missing)} "
          f"readers not found; see {Path(options.output) / 'gallery.html'}", file=sys.stderr)
    if not gallery.jobs:
        print(f"{PROGRAM}: no reader of any format was found", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
