"""The object masks that the agreement table is made of, on pictures small
enough to read: the background is the border's most common colour, a
mirrored mask is read from the right, and a browser's tolerance lets a
sky moved by a step stay sky."""
import os
import sys

import numpy as np
import pytest

sys.path.insert(0, os.environ.get("GALLERY_MODULE_DIR", ""))
from scenelib_gallery import compare  # noqa: E402

SKY, RED, NEAR_SKY = (10, 20, 30), (200, 0, 0), (12, 18, 30)


def picture(rows):
    """A picture from rows of "s" (sky), "r" (red) and "n" (sky moved by two)."""
    colours = {"s": SKY, "r": RED, "n": NEAR_SKY}
    return np.array([[colours[p] for p in row] for row in rows], np.uint8)


MASKS = [
    # rows, mirrored, tolerance, expected mask rows
    (["ssss", "rsss", "ssss"], False, 0, ["0000", "1000", "0000"]),
    (["ssss", "rsss", "ssss"], True, 0, ["0000", "0001", "0000"]),
    (["ssss", "srrs", "ssss"], False, 0, ["0000", "0110", "0000"]),
    # Objects on the border: the sky is still what most of it shows.
    (["rrss", "rsss", "ssss"], True, 0, ["0011", "0001", "0000"]),
    (["ssss", "snrs", "ssss"], False, 0, ["0000", "0110", "0000"]),
    (["ssss", "snrs", "ssss"], False, 2, ["0000", "0010", "0000"]),
]


@pytest.mark.parametrize("rows, mirrored, tolerance, expected", MASKS)
def test_object_mask(rows, mirrored, tolerance, expected):
    mask = compare.object_mask(picture(rows), mirrored, tolerance)
    assert "".join("1" if b else "0" for b in mask.ravel()) == "".join(expected)


def test_compare_masks_counts_agreement_and_objects_of_each():
    first, second = np.array([1, 1, 0, 0, 1], bool), np.array([1, 0, 0, 1, 1], bool)
    assert compare.compare_masks(first, second) == (3, 3, 3)
    assert compare.compare_masks(first, first) == (5, 3, 3)
