"""Reading the pictures the readers write.  A picture is a numpy array of
height by width by 3 bytes (red, green, blue), rows from the top.

Pillow reads Targa, PNG and PPM; the formats of the readers that are not
in Debian (Rayshade's MTV and Utah RLE, QRT's raw lines, Vivid's runs) are
read here, each by its own small function in PICTURE_READERS."""
from pathlib import Path

import numpy as np
from PIL import Image


class PictureError(Exception):
    """A picture file that cannot be read; its message is one line."""


def read_with_pillow(path):
    try:
        with Image.open(path) as image:
            return np.asarray(image.convert("RGB"))
    except (OSError, ValueError, SyntaxError) as error:
        raise PictureError(f"{Path(path).name}: {error}") from None


def unsigned(data, at, order):
    """The 16-bit number at data[at] in byte order order ("little", "big")."""
    if at + 2 > len(data):
        raise IndexError
    return int.from_bytes(data[at:at + 2], order)


def pixel_bytes(path, data, count, what):
    if len(data) < count:
        raise PictureError(f"{Path(path).name} holds {len(data)} bytes of pixels, "
                           f"not the {count} of {what}")
    return np.frombuffer(data, np.uint8, count)


def read_mtv(path):
    """Rayshade's MTV picture: an ASCII line "WIDTH HEIGHT", then the RGB
    bytes of each row from the top."""
    data = Path(path).read_bytes()
    line, newline, pixels = data.partition(b"\n")
    fields = line.split()
    if not newline or len(fields) != 2 or not all(f.isdigit() for f in fields):
        raise PictureError(f"{Path(path).name} does not start with an MTV line "
                           "\"WIDTH HEIGHT\"")
    width, height = int(fields[0]), int(fields[1])
    rgb = pixel_bytes(path, pixels, width * height * 3, f"{width} by {height} pixels")
    return rgb.reshape(height, width, 3)


RLE_MAGIC = b"\x52\xcc"
# The opcodes of a Utah RLE file; LONG marks an operand of 16 bits.
SKIP_LINES, SET_COLOUR, SKIP_PIXELS, BYTE_DATA, RUN_DATA, END = 1, 2, 3, 5, 6, 7
LONG = 0x40
NO_BACKGROUND, HAS_COMMENT = 0x02, 0x08


def read_utah_rle(path):
    """A Utah Raster Toolkit RLE picture of three 8-bit channels (an alpha
    channel is read past), its scanlines from the bottom."""
    name = Path(path).name
    data = Path(path).read_bytes()
    try:
        if data[:2] != RLE_MAGIC:
            raise PictureError(f"{name} is not a Utah RLE file")
        x0, y0, width, height = (unsigned(data, 2 + 2 * i, "little") for i in range(4))
        flags, channels, bits, maps, map_length = data[10:15]
        if bits != 8 or channels < 3:
            raise PictureError(f"{name}: a Utah RLE picture of {channels} channels of "
                               f"{bits} bits is not read here")
        at = 15
        picture = np.zeros((height, width, 3), np.uint8)
        if flags & NO_BACKGROUND:
            at += 1
        else:
            picture[:, :] = list(data[at:at + 3])
            at += channels + (1 - channels % 2)  # the header ends on an even byte
        at += 2 * maps * (1 << map_length)
        if flags & HAS_COMMENT:
            length = unsigned(data, at, "little")
            at += 2 + length + length % 2
        x, y, channel = 0, 0, 0
        while at < len(data):
            code = data[at]
            if code & LONG:
                operand, at = unsigned(data, at + 2, "little"), at + 4
            else:
                operand, at = data[at + 1], at + 2
            code &= ~LONG
            if code == END:
                break
            if code == SKIP_LINES:
                y, x = y + operand, 0
            elif code == SET_COLOUR:
                channel, x = operand, 0
            elif code == SKIP_PIXELS:
                x += operand
            elif code in (BYTE_DATA, RUN_DATA):
                count = operand + 1
                if code == BYTE_DATA:
                    values = np.frombuffer(data, np.uint8, count, at)
                    at += count + count % 2
                else:
                    values, at = data[at], at + 2
                if channel < 3:
                    if not 0 <= y < height or x + count > width:
                        raise PictureError(f"{name}: a run beyond its {width} by {height} "
                                           "pixels")
                    picture[height - 1 - y, x:x + count, channel] = values
                x += count
            else:
                raise PictureError(f"{name}: unknown Utah RLE opcode {code}")
    except (IndexError, ValueError):
        raise PictureError(f"{name} ends inside its Utah RLE data") from None
    del x0, y0  # where the picture lies on a screen is no matter here
    return picture


def read_rayshade(path):
    """Rayshade writes Utah RLE when built with the Utah Raster Toolkit, and
    MTV otherwise: the file's first bytes tell which."""
    with open(path, "rb") as file:
        is_rle = file.read(2) == RLE_MAGIC
    return read_utah_rle(path) if is_rle else read_mtv(path)


def read_qrt(path):
    """QRT's raw picture: width and height as 16-bit little-endian numbers,
    then for each line from the top its 16-bit line number and its red,
    green and blue bytes, each from 0 to 100."""
    name = Path(path).name
    data = Path(path).read_bytes()
    if len(data) < 4:
        raise PictureError(f"{name} is too short for a QRT picture")
    width, height = unsigned(data, 0, "little"), unsigned(data, 2, "little")
    stride = 2 + 3 * width
    lines = pixel_bytes(path, data[4:], height * stride, f"{height} lines of {width} pixels")
    lines = lines.reshape(height, stride)
    numbers = lines[:, 0].astype(np.int64) | lines[:, 1].astype(np.int64) << 8
    if not np.array_equal(np.sort(numbers), np.arange(height)):
        raise PictureError(f"{name}: its line numbers are not 0 to {height - 1}")
    levels = lines[:, 2:].reshape(height, 3, width)
    if levels.max(initial=0) > 100:
        raise PictureError(f"{name}: a level above QRT's 100")
    picture = np.empty((height, width, 3), np.uint8)
    picture[numbers] = ((levels.transpose(0, 2, 1).astype(np.uint16) * 255 + 50) // 100)
    return picture


def read_vivid(path):
    """Vivid's (and Bob's) .img picture: width, height, first and last line
    as 16-bit big-endian numbers and the bytes 0 and 24, then runs of
    (count, blue, green, red) from the top."""
    name = Path(path).name
    data = Path(path).read_bytes()
    if len(data) < 10 or data[8:10] != b"\x00\x18":
        raise PictureError(f"{name} is not a 24-bit Vivid picture")
    width, height, first, last = (unsigned(data, 2 * i, "big") for i in range(4))
    if not first <= last < height:
        raise PictureError(f"{name}: lines {first} to {last} of a picture {height} high")
    body = data[10:]
    runs = np.frombuffer(body, np.uint8, len(body) // 4 * 4).reshape(-1, 4)
    pixels = np.repeat(runs[:, 3:0:-1], runs[:, 0], axis=0)
    expected = width * (last - first + 1)
    if len(pixels) != expected:
        raise PictureError(f"{name}: its runs hold {len(pixels)} pixels, not the "
                           f"{expected} of lines {first} to {last}")
    picture = np.zeros((height, width, 3), np.uint8)
    picture[first:last + 1] = pixels.reshape(-1, width, 3)
    return picture


PICTURE_READERS = {
    "Targa": read_with_pillow, "PNG": read_with_pillow, "PPM": read_with_pillow,
    "Rayshade": read_rayshade, "QRT": read_qrt, "Vivid": read_vivid,
}


def read_picture(path, kind):
    return PICTURE_READERS[kind](path)


def picture_from_rgba(width, height, rgba):
    if len(rgba) != width * height * 4:
        raise PictureError(f"{len(rgba)} bytes of RGBA for a picture of {width} by {height}")
    return np.frombuffer(rgba, np.uint8).reshape(height, width, 4)[:, :, :3].copy()


def flat_colour(picture):
    """The one colour of a picture that has only one, as hex, or None."""
    first = picture[0, 0]
    return bytes(first).hex() if (picture == first).all() else None


def save_png(picture, path):
    Image.fromarray(picture).save(path, optimize=False, compress_level=6)
