"""The showcase written from Python is scenedemo's text, byte for byte."""
import pytest

import scenelib
from conftest import assert_same_text, output_of
from showcase import write_meshes_only, write_showcase

SCENES = {"showcase": ([], write_showcase), "meshes": (["--meshes"], write_meshes_only)}


@pytest.mark.parametrize("scene", SCENES)
@pytest.mark.parametrize("format_name", scenelib.format_names())
def test_scenedemo_text(scenedemo, format_name, scene):
    options, write = SCENES[scene]
    writer = scenelib.SceneWriter(format_name)
    write(writer)
    assert_same_text(writer.text(), output_of([scenedemo, *options, format_name]))
