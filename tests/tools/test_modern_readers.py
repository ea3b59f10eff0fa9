"""Blender and F3D as readers of the showcase, where they are installed:
Blender lit as POV-Ray is (the open floor as bright, within a fifth), its
glb and X3D pictures agreeing with POV-Ray's read the way round the
formats say; F3D drawing the glb from the file's own camera."""
import numpy as np
import pytest

from conftest import (expect_agreement_only_as_described, gallery_records, png_pixels,
                      require_program, require_readers, run_gallery)

WIDTH, HEIGHT = 320, 240
# The floor in front of the objects, open and unshadowed in the showcase.
OPEN_FLOOR = (slice(180, 214), slice(40, 280))
LUMINANCE = np.array([0.2126, 0.7152, 0.0722])


def floor_brightness(picture):
    return float((picture[OPEN_FLOOR] @ LUMINANCE).mean())


@pytest.fixture(scope="module")
def blender(tmp_path_factory):
    require_readers()
    require_program("blender", "blender")
    out = tmp_path_factory.mktemp("blender")
    run_gallery(out, "-s", f"{WIDTH}x{HEIGHT}", "--only", "povray2,blender")
    return out


@pytest.mark.parametrize("name", ["glb-blender", "x3d-blender"])
def test_blenders_open_floor_is_as_bright_as_povrays(blender, name):
    ratio = floor_brightness(png_pixels(blender / f"{name}.png")) / \
        floor_brightness(png_pixels(blender / "povray2-povray.png"))
    assert 0.8 <= ratio <= 1.2, ratio


@pytest.mark.parametrize("name", ["glb-blender", "x3d-blender"])
def test_blenders_picture_agrees_and_its_mirror_image_does_not(blender, name):
    expect_agreement_only_as_described(blender, name)


def test_f3d_draws_the_glb_from_the_files_camera(tmp_path):
    require_readers()
    require_program("f3d", "f3d")
    require_program("xvfb-run", "xvfb")
    run_gallery(tmp_path, "-s", f"{WIDTH}x{HEIGHT}", "--only", "povray2,glb-f3d")
    record = gallery_records(tmp_path)["glb-f3d"]
    assert record["error"] is None, record
    assert png_pixels(tmp_path / "glb-f3d.png").shape == (HEIGHT, WIDTH, 3)
    # Its own camera would frame the scene otherwise: the outlines agree.
    assert record["figures"]["mask"] >= 0.95, record
