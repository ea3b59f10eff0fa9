"""The readers of the pictures that the programs not in Debian write, each
on a small file made here byte by byte: Rayshade's MTV and Utah RLE,
QRT's raw lines and Vivid's runs."""
import os
import sys

import numpy as np
import pytest

sys.path.insert(0, os.environ.get("GALLERY_MODULE_DIR", ""))
from scenelib_gallery import pictures  # noqa: E402

# Three by two pixels, the top row first.
TOP = [(255, 0, 0), (0, 128, 0), (0, 0, 255)]
BOTTOM = [(10, 20, 30), (40, 50, 60), (70, 80, 90)]
PICTURE = np.array([TOP, BOTTOM], np.uint8)


def u16le(*values):
    return b"".join(v.to_bytes(2, "little") for v in values)


def u16be(*values):
    return b"".join(v.to_bytes(2, "big") for v in values)


MTV = b"3 2\n" + PICTURE.tobytes()

# A background, then each scanline from the bottom: per channel, literal
# bytes (padded to an even count), a run, or pixels skipped; the top line's
# red a run in the long form.
RLE = (b"\x52\xcc" + u16le(0, 0, 3, 2) + bytes([0, 3, 8, 0, 0]) + bytes([70, 20, 30]) +
       b"\x02\x00" + b"\x05\x02" + bytes([10, 40, 70, 0]) +
       b"\x02\x01" + b"\x05\x02" + bytes([20, 50, 80, 0]) +
       b"\x02\x02" + b"\x03\x01" + b"\x05\x01" + bytes([60, 90]) +
       b"\x01\x01" +
       b"\x02\x00" + b"\x05\x00" + bytes([255, 0]) + b"\x03\x02" +
       b"\x02\x01" + b"\x03\x01" + b"\x06\x00" + u16le(128) +
       b"\x02\x02" + b"\x03\x02" + b"\x45\x00" + u16le(0) + bytes([255, 0]) +
       b"\x07\x00")
# RLE's background is (70, 20, 30): the pixels never written keep it.
RLE_PICTURE = np.array([[(255, 20, 30), (70, 128, 30), (70, 20, 255)], BOTTOM], np.uint8)


# Each line: its number, then its red, green and blue levels, each channel's
# three together; a level L is the byte L * 255 / 100, rounded.
QRT = (u16le(3, 2) + u16le(0) + bytes([100, 0, 0, 0, 50, 0, 0, 0, 100]) +
       u16le(1) + bytes([4, 16, 28, 8, 20, 32, 12, 24, 36]))
QRT_PICTURE = np.array([[(255, 0, 0), (0, 128, 0), (0, 0, 255)],
                        [(10, 20, 31), (41, 51, 61), (71, 82, 92)]], np.uint8)

# (count, blue, green, red) runs across the line ends.
VIVID = (u16be(3, 2, 0, 1) + b"\x00\x18" + bytes([1, 0, 0, 255, 1, 0, 128, 0, 1, 255, 0, 0]) +
         bytes([2, 30, 20, 10]) + bytes([1, 90, 80, 70]))
VIVID_PICTURE = np.array([TOP, [(10, 20, 30), (10, 20, 30), (70, 80, 90)]], np.uint8)

READS = [
    ("MTV", "Rayshade", MTV, PICTURE),
    ("Utah RLE", "Rayshade", RLE, RLE_PICTURE),
    ("QRT", "QRT", QRT, QRT_PICTURE),
    ("Vivid", "Vivid", VIVID, VIVID_PICTURE),
]


@pytest.mark.parametrize("kind, data, expected", [r[1:] for r in READS],
                         ids=[r[0] for r in READS])
def test_a_picture_reads_as_its_program_wrote_it(tmp_path, kind, data, expected):
    path = tmp_path / "picture"
    path.write_bytes(data)
    assert np.array_equal(pictures.read_picture(path, kind), expected)


FAULTS = [
    ("Rayshade", b"3 2\n" + bytes(17), "picture holds 17 bytes of pixels, not the 18 of 3 by 2 "
                                       "pixels"),
    ("Rayshade", b"P6 3 2\n" + bytes(18), "picture does not start with an MTV line "
                                          "\"WIDTH HEIGHT\""),
    ("Rayshade", RLE[:40], "picture ends inside its Utah RLE data"),
    ("Rayshade", RLE[:20] + b"\x09\x00", "picture: unknown Utah RLE opcode 9"),
    ("QRT", QRT[:-1], "picture holds 21 bytes of pixels, not the 22 of 2 lines of 3 pixels"),
    ("QRT", u16le(1, 1) + u16le(0) + bytes([101, 0, 0]), "picture: a level above QRT's 100"),
    ("QRT", u16le(1, 2) + u16le(0) + bytes(3) + u16le(0) + bytes(3),
     "picture: its line numbers are not 0 to 1"),
    ("Vivid", VIVID[:-4], "picture: its runs hold 5 pixels, not the 6 of lines 0 to 1"),
    ("Vivid", VIVID[:8] + b"\x00\x08", "picture is not a 24-bit Vivid picture"),
    ("Vivid", u16be(3, 2, 1, 2) + b"\x00\x18", "picture: lines 1 to 2 of a picture 2 high"),
]


@pytest.mark.parametrize("kind, data, message", FAULTS, ids=[f[2] for f in FAULTS])
def test_a_broken_picture_says_what_is_wrong(tmp_path, kind, data, message):
    path = tmp_path / "picture"
    path.write_bytes(data)
    with pytest.raises(pictures.PictureError) as raised:
        pictures.read_picture(path, kind)
    assert str(raised.value) == message
