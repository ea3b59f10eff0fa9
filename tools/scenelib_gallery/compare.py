"""The figures that hold a picture against POV-Ray's.

- mask: the share of pixels where both pictures agree on whether an
  object is seen (a pixel shows an object where it differs from the
  picture's background, the colour most common along its border).
- brightness: the one scale that brings the picture's luminance nearest
  POV-Ray's over the pixels where both show an object, as the picture's
  brightness against POV-Ray's (1 is as bright).
- colour: the share of agreeing pixels in the worst window of an eighth of
  the picture's smaller side.  A pixel agrees where both pictures show the
  background, or both an object of the same hue (its colour divided by
  its sum, greys and blacks alike taken as grey), so that a shadow one
  reader draws and another does not still agrees, while a missing, moved
  or mirrored object leaves a window of disagreeing pixels.

A picture agrees with POV-Ray's where every figure is within its bounds."""
import numpy as np

# A browser's colour conversion may move a flat sky by a step or two; a
# ray tracer draws the background exactly.
BROWSER_TOLERANCE = 2
MASK_THRESHOLD = 0.95
BRIGHTNESS_BOUNDS = (0.8, 1.25)
COLOUR_THRESHOLD = 0.6
# Two hues agree within this in each channel of colour / sum.
HUE_TOLERANCE = 0.2
# Below this sum of its channels a pixel is too dark to have a hue.
DARK = 40
LUMINANCE = np.array([0.2126, 0.7152, 0.0722])


def background_colour(picture):
    """The colour most common along the picture's border: where no object
    is hit, every reader draws one flat colour (black in POV-Ray, whose
    formats state no background; the sky colour in the others)."""
    border = np.concatenate([picture[0], picture[-1], picture[1:-1, 0], picture[1:-1, -1]])
    colours, counts = np.unique(border, axis=0, return_counts=True)
    return colours[counts.argmax()]


def object_mask(picture, mirrored=False, tolerance=0):
    """True where the picture shows an object (more than tolerance from the
    background in some channel); read from the right when mirrored."""
    difference = np.abs(picture.astype(np.int16) - background_colour(picture))
    mask = (difference > tolerance).any(axis=2)
    return mask[:, ::-1] if mirrored else mask


def compare_masks(first, second):
    """(pixels where both masks say the same, object pixels in first, in second)."""
    return int((first == second).sum()), int(first.sum()), int(second.sum())


def hue(picture):
    total = picture.sum(axis=2, keepdims=True, dtype=np.int32)
    return np.where(total >= DARK, picture / np.maximum(total, 1), 1 / 3)


def brightness(picture, reference, both):
    """The picture's luminance against the reference's, by least squares
    over the pixels both show an object in."""
    here, there = picture[both] @ LUMINANCE, reference[both] @ LUMINANCE
    if not (here * there).sum():
        return 0.0
    return float((here * here).sum() / (here * there).sum())


def worst_window(agree):
    """The smallest share of True in any square window of an eighth of the
    smaller side."""
    side = max(1, min(agree.shape) // 8)
    sums = np.pad(agree.astype(np.int64).cumsum(0).cumsum(1), ((1, 0), (1, 0)))
    windows = sums[side:, side:] - sums[:-side, side:] - sums[side:, :-side] + \
        sums[:-side, :-side]
    return float(windows.min() / (side * side))


def held_against(picture, reference, mirrored=False, tolerance=0, reference_tolerance=0):
    """The figures (by name) of picture against reference, the picture read
    from the right when mirrored, and the masks' counts (compare_masks)."""
    if mirrored:
        picture = picture[:, ::-1]
    here = object_mask(picture, tolerance=tolerance)
    there = object_mask(reference, tolerance=reference_tolerance)
    both = here & there
    same_hue = (np.abs(hue(picture) - hue(reference)) <= HUE_TOLERANCE).all(axis=2)
    agree = np.where(both, same_hue, here == there)
    counts = compare_masks(here, there)
    return {"mask": counts[0] / here.size, "brightness": brightness(picture, reference, both),
            "colour": worst_window(agree)}, counts


def agrees(figures):
    low, high = BRIGHTNESS_BOUNDS
    return (figures["mask"] >= MASK_THRESHOLD and low <= figures["brightness"] <= high and
            figures["colour"] >= COLOUR_THRESHOLD)
