"""The figures that hold a picture against POV-Ray's, on a small scene
drawn here: a floor in front of a black sky with a red ball, its shadow, a
green roof and a grey box.  A copy of the picture that is mirrored,
darkened, without the ball or moved must each fail; the same scene drawn
with antialiasing agrees."""
import os
import sys

import numpy as np
import pytest

sys.path.insert(0, os.environ.get("GALLERY_MODULE_DIR", ""))
from scenelib_gallery import compare  # noqa: E402

WIDTH, HEIGHT = 160, 120


def scene(samples=1, shift=0.0, ball=True, shadow=True):
    """The picture, each pixel the mean of samples x samples point samples,
    everything moved shift pixels to the right."""
    offsets = (np.arange(samples) + 0.5) / samples
    y = (np.arange(HEIGHT)[:, None] + offsets[None, :]).reshape(-1)[:, None]
    x = (np.arange(WIDTH)[:, None] + offsets[None, :]).reshape(-1)[None, :] - shift
    picture = np.zeros((len(y), x.shape[1], 3))
    floor = (y >= 60) & (y < 110) & (x >= 10) & (x < 150)
    ramp = 150 + (y + 0 * x) / 4
    picture[floor] = np.stack([ramp, ramp, ramp - 10], -1)[floor]
    if shadow:
        picture[floor & (((x - 58) / 16) ** 2 + ((y - 86) / 5) ** 2 < 1)] *= 0.4
    roof = (y > 40) & (y < 70) & (abs(x - 115) < (y - 40) / 2)
    picture[roof] = (40, 180, 60)
    box = (abs(x - 82) < 9) & (abs(y - 55) < 8)
    picture[box] = (90, 95, 100)
    if ball:
        inside = (x - 50) ** 2 + (y - 72) ** 2 < 12 ** 2
        light = np.clip(1 - ((x - 46) ** 2 + (y - 68) ** 2) / 400, 0.3, 1)
        picture[inside] = np.stack([200 * light, 30 * light, 20 * light], -1)[inside]
    picture = picture.reshape(HEIGHT, samples, WIDTH, samples, 3).mean(axis=(1, 3))
    return np.rint(picture).astype(np.uint8)


REFERENCE = scene()
FAILING = [
    ("mirrored", REFERENCE[:, ::-1], "colour"),
    ("a third as bright", REFERENCE // 3, "brightness"),
    ("without the ball", scene(ball=False), "colour"),
    ("moved by a twentieth of its width", scene(shift=WIDTH / 20), "colour"),
]


@pytest.mark.parametrize("picture, figure", [f[1:] for f in FAILING], ids=[f[0] for f in FAILING])
def test_a_picture_unlike_povrays_fails_clearly(picture, figure):
    figures, _ = compare.held_against(picture, REFERENCE)
    bound = {"colour": compare.COLOUR_THRESHOLD, "brightness": compare.BRIGHTNESS_BOUNDS[0]}
    assert figures[figure] < bound[figure] - 0.2, figures
    assert not compare.agrees(figures)


def test_the_scene_drawn_with_antialiasing_agrees():
    smooth = scene(samples=4)
    assert not np.array_equal(smooth, REFERENCE)
    figures, (agree, here, there) = compare.held_against(smooth, REFERENCE)
    assert compare.agrees(figures), figures
    assert figures["brightness"] == pytest.approx(1, abs=0.02)
    assert there == (REFERENCE.max(axis=2) > 0).sum()


def test_a_mirrored_picture_agrees_when_read_from_the_right():
    figures, _ = compare.held_against(REFERENCE[:, ::-1], REFERENCE, mirrored=True)
    assert figures == {"mask": 1.0, "brightness": 1.0, "colour": 1.0}


def test_a_shadow_one_reader_leaves_out_keeps_the_floors_hue():
    figures, _ = compare.held_against(scene(shadow=False), REFERENCE)
    assert figures["colour"] == 1.0 and compare.agrees(figures), figures
