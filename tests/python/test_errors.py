"""Nothing lost: write errors as OSError with the real errno, and a file
replaced only when its scene is finished."""
import errno
import gc
import math
import os
import sys
import warnings

import pytest

import scenelib


def ball(scene):
    scene.light((1, 2, 3))
    scene.sphere((0, 0, 0), 1.5)


def test_a_full_disk_is_an_oserror_from_the_call_that_meets_it():
    scene = scenelib.SceneWriter("polyray", path="/dev/full")
    scene.set_mesh_resolution(8, 8)
    with pytest.raises(OSError) as raised:
        scene.superquadric((0, 0, 0), radii=(1, 1, 1), exponents=(1, 1))
    assert raised.value.errno == errno.ENOSPC
    with pytest.raises(OSError):
        scene.close()


def test_a_full_disk_at_the_end_of_a_with_block():
    with pytest.raises(OSError) as raised:
        with scenelib.SceneWriter("nff", path="/dev/full") as scene:
            ball(scene)
    assert raised.value.errno == errno.ENOSPC


def test_a_with_block_that_raises_leaves_the_older_file(tmp_path):
    target = tmp_path / "scene.pi"
    target.write_text("the older scene\n")
    with pytest.raises(scenelib.SceneError, match="sphere: radius -1 is not positive"):
        with scenelib.SceneWriter("polyray", path=target) as scene:
            ball(scene)
            scene.sphere((0, 0, 0), -1)
    assert target.read_text() == "the older scene\n"
    assert os.listdir(tmp_path) == ["scene.pi"]


def test_the_file_is_replaced_at_the_end_of_the_block(tmp_path):
    target = tmp_path / "scene.nff"
    target.write_text("the older scene\n")
    with scenelib.SceneWriter("nff", path=target) as scene:
        ball(scene)
        assert target.read_text() == "the older scene\n"
    assert target.read_text() == "l 1 2 3\ns 0 0 0 1.5\n"
    assert os.listdir(tmp_path) == ["scene.nff"]


def collected(format_name, path):
    """The ResourceWarnings and the errors that nobody could catch of a
    writer of ball() collected unclosed."""
    unraisable = []
    hook, sys.unraisablehook = sys.unraisablehook, unraisable.append
    try:
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            ball(scenelib.SceneWriter(format_name, path=path))
            gc.collect()
    finally:
        sys.unraisablehook = hook
    return ([str(w.message) for w in caught if w.category is ResourceWarning],
            [(type(u.exc_value), str(u.exc_value)) for u in unraisable])


def test_a_writer_collected_unclosed_finishes_its_scene_and_warns(tmp_path):
    target = tmp_path / "scene.nff"
    target.write_text("the older scene\n")
    assert collected("nff", target) == (
        ["unclosed <scenelib.SceneWriter nff to %r>: its scene is finished now" % str(target)],
        [])
    assert target.read_text() == "l 1 2 3\ns 0 0 0 1.5\n"
    assert os.listdir(tmp_path) == ["scene.nff"]


def test_a_collected_writer_that_cannot_finish_says_why():
    assert collected("nff", "/dev/full") == (
        ["unclosed <scenelib.SceneWriter nff to '/dev/full'>: its scene is finished now"],
        [(OSError, "writing /dev/full failed: No space left on device")])


@pytest.mark.parametrize("call, message", [
    (lambda s: s.sphere((0, math.nan, 0), 1), r"sphere: center \(0, nan, 0\) is not finite"),
    (lambda s: s.viewpoint((0, 0, 0), (0, 0, 0), (0, 0, 1), 45, 1, 0.1, 8, 8),
     r"viewpoint: from and at are the same point \(0, 0, 0\)"),
    (lambda s: s.set_surface_name("two words"),
     r"set_surface_name: x3d cannot carry it: the name \"two words\" is not one of letters"),
])
def test_a_bad_call_leaves_no_text(call, message):
    scene = scenelib.SceneWriter("x3d")
    with pytest.raises(scenelib.SceneError, match=message):
        call(scene)
    assert scene.text() == ""
