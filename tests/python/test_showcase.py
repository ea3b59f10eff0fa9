"""The showcase written from Python is scenedemo's text, byte for byte."""
import subprocess

import pytest

import scenelib
from conftest import assert_same_text
from showcase import write_meshes_only, write_showcase

SCENES = {"showcase": ([], write_showcase), "meshes": (["--meshes"], write_meshes_only)}


@pytest.mark.parametrize("scene", SCENES)
@pytest.mark.parametrize("format_name", scenelib.format_names())
def test_scenedemo_text(scenedemo, format_name, scene):
    options, write = SCENES[scene]
    writer = scenelib.SceneWriter(format_name)
    write(writer)
    writer.close()
    expected = subprocess.run([scenedemo, *options, format_name], capture_output=True,
                              check=True).stdout
    if scenelib.formats()[getattr(scenelib.SceneFormat, format_name)].binary:
        assert writer.data() == expected
    else:
        assert_same_text(writer.text(), expected.decode())
