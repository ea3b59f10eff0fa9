"""scenelib-gallery from the build tree and from an install prefix, each
with an empty environment (no PATH, no PYTHONPATH): a scene from a Python
file imports the module the gallery belongs to, a scene from a command is
drawn alike, and the installed gallery names only installed files."""
import json
import shutil
import subprocess
from pathlib import Path

import numpy as np
import pytest

from conftest import environment_path, png_pixels

# Beside a copy of tests/python/showcase.py, which the user's file imports
# as its own.
SCENE = """
import scenelib
from showcase import write_meshes_only as write_scene

Path = __import__("pathlib").Path
Path({module_file!r}).write_text(scenelib.__file__)
"""


def gallery_in_empty_environment(program, out, *args):
    done = subprocess.run([program, "-o", str(out), "--quiet", "--only", "polyray",
                           "-s", "128x128", *args], env={}, capture_output=True, text=True,
                          timeout=300)
    assert done.returncode == 0, done.stderr
    return png_pixels(out / "polyray-polyray.png")


def scene_file(folder):
    shutil.copy(Path(environment_path("SCENELIB_SOURCE_DIR")) / "tests/python/showcase.py",
                folder)
    module_file = folder / "module.txt"
    path = folder / "scene.py"
    path.write_text(SCENE.format(module_file=str(module_file)))
    return path, module_file


@pytest.fixture(scope="module")
def prefix(tmp_path_factory):
    prefix = tmp_path_factory.mktemp("prefix")
    done = subprocess.run(["cmake", "--install", environment_path("SCENELIB_BUILD_DIR"),
                           "--prefix", str(prefix)], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return prefix


def test_the_build_trees_gallery_runs_a_python_scene_without_pythonpath(tmp_path):
    scene, module_file = scene_file(tmp_path)
    gallery_in_empty_environment(environment_path("GALLERY"), tmp_path / "out",
                                 "--python", str(scene))
    assert Path(module_file.read_text()).parent == \
        Path(environment_path("PYTHON_MODULE_DIR")).resolve()


def test_the_installed_gallery_runs_a_python_scene_and_a_command_alike(tmp_path, prefix):
    scene, module_file = scene_file(tmp_path)
    program = prefix / "bin/scenelib-gallery"
    from_python = gallery_in_empty_environment(program, tmp_path / "python",
                                               "--python", f"{scene}:write_scene")
    assert Path(module_file.read_text()).is_relative_to(prefix)
    scenedemo = prefix / "libexec/scenelib/scenedemo"
    from_command = gallery_in_empty_environment(program, tmp_path / "command",
                                                "--", str(scenedemo), "--meshes", "{format}")
    assert np.array_equal(from_python, from_command)


def test_the_installed_gallery_names_installed_files(prefix):
    settings, = prefix.glob("lib/python*/*-packages/scenelib_gallery/locations.json")
    for key, value in json.loads(settings.read_text()).items():
        place = (settings.parent / value).resolve()
        assert place.is_relative_to(prefix) and place.exists(), (key, place)
    assert (prefix / "share/scenelib/pages/gltf/view.html").is_file()
