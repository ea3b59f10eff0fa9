"""scenelib.formats(): each format's description, as the C++ all_formats()
gives it, read-only."""
import pytest

import scenelib


def test_formats_follow_the_codes_and_describe_their_files():
    formats = scenelib.formats()
    assert [f.name for f in formats] == scenelib.format_names()
    assert [f.code for f in formats] == [getattr(scenelib.SceneFormat, f.name) for f in formats]
    facts = {f.name: (f.extension, f.right_handed, f.mirrored, f.binary) for f in formats}
    assert facts == {
        "none": ("", False, False, False),
        "nff": (".nff", True, False, False),
        "povray1": (".pov", False, False, False),
        "polyray": (".pi", False, False, False),
        "vivid": (".v", True, True, False),
        "qrt": (".qrt", True, True, False),
        "rayshade": (".ray", True, True, False),
        "povray2": (".pov", False, False, False),
        "pbrt": (".pbrt", False, False, False),
        "x3d": (".x3dv", True, False, False),
        "glb": (".glb", True, False, True),
        "obj": (".obj", True, False, False),
        "ply": (".ply", True, False, True),
        "stl": (".stl", True, False, True),
        "3mf": (".3mf", True, False, True),
    }


def test_a_description_names_the_calls_its_format_states_nothing_of():
    left_out = {f.name: f.leaves_out for f in scenelib.formats() if f.leaves_out}
    mesh_file = ["viewpoint", "light", "background"]
    assert left_out == {
        "povray1": ["background"],
        "povray2": ["background"],
        "obj": mesh_file,
        "ply": mesh_file,
        "stl": mesh_file + ["surface"],
        "3mf": mesh_file,
    }


def test_a_description_is_read_only():
    glb = scenelib.formats()[scenelib.SceneFormat.glb]
    assert repr(glb) == "<scenelib.FormatInfo glb>"
    with pytest.raises(AttributeError):
        glb.extension = ".gltf"
