"""A binary format from Python: glb's bytes come from data() once close() has
ended the scene (test_showcase holds them against scenedemo's); text()
refuses them."""
import errno
import struct

import pytest

import scenelib


def glb_header(data):
    """The magic, version and length of a .glb, and its first chunk's type."""
    return struct.unpack_from("<4sII", data, 0) + struct.unpack_from("<4s", data, 16)


def test_text_names_data_and_data_waits_for_close():
    scene = scenelib.SceneWriter("glb")
    scene.sphere((0, 0, 0), 1)
    with pytest.raises(ValueError, match=r"^text\(\) is for the text formats: a glb scene is "
                                         r"bytes, which data\(\) returns after close\(\)$"):
        scene.text()
    with pytest.raises(ValueError, match=r"^data\(\): a glb scene is written whole when it ends: call "
                                         r"data\(\) after close\(\)$"):
        scene.data()
    scene.close()
    assert glb_header(scene.data()) == (b"glTF", 2, len(scene.data()), b"JSON")
    with pytest.raises(ValueError, match=r"^text\(\) is for the text formats"):
        scene.text()


def test_a_text_formats_data_is_its_text_in_bytes():
    scene = scenelib.SceneWriter("nff")
    scene.sphere((0, 0, 0), 1)
    assert scene.data() == b"s 0 0 0 1\n"
    scene.close()
    assert scene.data() == scene.text().encode()


def test_a_glb_file_is_written_by_close(tmp_path):
    target = tmp_path / "ball.glb"
    with scenelib.SceneWriter("glb", path=target) as scene:
        scene.sphere((0, 0, 0), 1)
        assert not target.exists()  # put in place when the scene ends
    assert target.read_bytes()[:4] == b"glTF"
    with pytest.raises(ValueError, match=r"^data\(\) is for a SceneWriter without a path; "):
        scene.data()


def test_close_raises_what_kept_the_scene_from_being_written():
    scene = scenelib.SceneWriter("glb", path="/dev/full")
    scene.sphere((0, 0, 0), 1)
    with pytest.raises(OSError) as raised:
        scene.close()
    assert raised.value.errno == errno.ENOSPC
    assert scene.closed
