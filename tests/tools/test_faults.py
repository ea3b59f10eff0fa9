"""What the gallery does when a reader is missing, fails or hangs, when
the scene cannot be written, and with a scene of the user's own."""
import os
import shutil
import subprocess
from pathlib import Path

import numpy as np
import pytest

from conftest import (environment_path, gallery_tables, png_pixels, require_program,
                      require_readers, rows_by_name, run_gallery)


def fake_program(folder, name, script):
    path = Path(folder) / name
    path.write_text("#!/bin/sh\n" + script)
    path.chmod(0o755)
    return path


MISSING = [
    # programs on PATH beside POV-Ray, the row asked for, the line it gets
    ([], "tachyon", "nff-tachyon", "Tachyon (nff): tachyon is not on PATH: install the Debian "
                                   "package tachyon"),
    (["f3d"], "f3d", "glb-f3d", "F3D (glb): xvfb-run is not on PATH: install the Debian package "
                                "xvfb"),
]


@pytest.mark.parametrize("programs, row, picture, line", MISSING, ids=[m[1] for m in MISSING])
def test_a_reader_not_at_hand_is_named_with_its_package_and_left_out(tmp_path, programs, row,
                                                                     picture, line):
    require_readers()
    # A PATH with POV-Ray and nothing else but the programs named: the
    # gallery itself runs by its interpreter's full path, and finds
    # scenedemo in the build tree.
    only = tmp_path / "bin"
    only.mkdir()
    for program in programs:
        require_program(program, program)
    for program in ["povray"] + programs:
        (only / program).symlink_to(shutil.which(program))
    out = tmp_path / "out"
    done = run_gallery(out, "--only", f"povray2,{row}", env=dict(os.environ, PATH=str(only)))
    assert f"scenelib-gallery: not found: {line}" in done.stderr.splitlines()
    assert gallery_tables(out).lists["missing"] == [line]
    assert (out / "povray2-povray.png").is_file()
    assert not (out / f"{picture}.png").exists()
    assert [r[0] for r in gallery_tables(out).tables["times"]] == ["povray2"]


# A reader that fails, and one that never ends: each is a row with its one
# line, and the other readers' pictures are made all the same.
FAULTS = [
    ("fails", "echo 'polyray: cannot read scene.pi: out of memory' >&2\nexit 1\n", [],
     "polyray ended with status 1: polyray: cannot read scene.pi: out of memory"),
    ("hangs", "exec sleep 60\n", ["--timeout", "2"],
     "polyray took longer than 2 s and was ended"),
    ("draws nothing", "exit 0\n", [], "polyray wrote no picture (out.tga)"),
]


@pytest.mark.parametrize("script, options, message", [f[1:] for f in FAULTS],
                         ids=[f[0] for f in FAULTS])
def test_a_failing_reader_is_a_row_with_its_error(tmp_path, script, options, message):
    require_readers()
    fake = fake_program(tmp_path, "polyray", script)
    out = tmp_path / "out"
    done = run_gallery(out, "--only", "povray2,polyray", "--with", f"polyray={fake}", *options)
    assert f"scenelib-gallery: polyray-polyray failed: {message}" in done.stderr.splitlines()
    rows = rows_by_name(gallery_tables(out).tables["times"])
    assert rows["polyray polyray stand-in"][6] == "failed: " + message
    assert rows["povray2 POV-Ray 3.7"][6] == "drawn"
    assert (out / "povray2-povray.png").is_file() and (out / "gallery.png").is_file()
    assert not (out / "polyray-polyray.png").exists()


def test_a_page_that_cannot_draw_is_a_row_with_its_reason(tmp_path):
    require_readers()
    # A viewer page that says why it cannot draw, in view.html's manner.
    page = tmp_path / "pages/x3d"
    (page / "node_modules/x_ite/dist").mkdir(parents=True)
    (page / "node_modules/x_ite/dist/x_ite.min.js").write_text("")
    (page / "view.html").write_text("""<!DOCTYPE html><script>
const report = new URLSearchParams(location.search).get("report");
fetch(report + "?error=1", { method: "POST", body: "X_ITE could not load scene.x3dv:\\n no" });
</script>""")
    out = tmp_path / "out"
    done = run_gallery(out, "--only", "x3d-x_ite,povray2", "--pages", str(tmp_path / "pages"))
    message = "the page could not draw the scene: X_ITE could not load scene.x3dv: no"
    assert f"scenelib-gallery: x3d-x_ite failed: {message}" in done.stderr.splitlines()
    rows = rows_by_name(gallery_tables(out).tables["times"])
    assert rows["x3d X_ITE in Chromium"][6] == "failed: " + message
    assert rows["povray2 POV-Ray 3.7"][6] == "drawn"


def test_a_scene_command_that_fails_for_one_format_fails_that_row(tmp_path):
    require_readers()
    scene = fake_program(tmp_path, "scene", f"""
if [ "$1" = nff ]; then echo "scene: no nff today" >&2; exit 3; fi
exec {environment_path("SCENEDEMO")} --meshes "$1"
""")
    out = tmp_path / "out"
    done = run_gallery(out, "--only", "povray2,tachyon", "-s", "128x128", "--", str(scene))
    message = "the scene for nff: scene ended with status 3: scene: no nff today"
    assert f"scenelib-gallery: nff-tachyon failed: {message}" in done.stderr.splitlines()
    rows = rows_by_name(gallery_tables(out).tables["times"])
    assert rows["nff Tachyon"][6] == "failed: " + message
    assert rows["povray2 POV-Ray 3.7"][6] == "drawn"


def test_a_scene_from_a_command_or_a_python_function_is_drawn_as_scenedemos(tmp_path):
    require_readers()
    if not os.environ.get("PYTHON_MODULE_DIR"):
        pytest.skip("the Python module is not built (SCENELIB_PYTHON=OFF)")
    readers = ["--only", "povray2,polyray"]
    run_gallery(tmp_path / "scenedemo", "--meshes", *readers)
    run_gallery(tmp_path / "command", *readers, "-s", "128x128", "--",
                environment_path("SCENEDEMO"), "--meshes", "{format}")
    # From Python: the meshes-only scene call for call, as tests/python has it.
    program = f"""
import sys
sys.path[:0] = [{os.environ["GALLERY_MODULE_DIR"]!r}, {os.environ["PYTHON_MODULE_DIR"]!r},
                {str(Path(environment_path("SCENELIB_SOURCE_DIR")) / "tests/python")!r}]
import scenelib_gallery
from showcase import write_meshes_only
gallery = scenelib_gallery.run(write_meshes_only, {str(tmp_path / "function")!r},
                               size=(128, 128), readers=["povray2", "polyray"], progress=False)
print(" ".join(job.name for job in gallery.jobs if job.error is None))
"""
    done = subprocess.run([environment_path("GALLERY_PYTHON"), "-c", program],
                          capture_output=True, text=True, timeout=600)
    assert done.returncode == 0, done.stderr
    assert done.stdout == "povray2-povray polyray-polyray\n"
    for name in ("povray2-povray.png", "polyray-polyray.png"):
        expected = png_pixels(tmp_path / "scenedemo" / name)
        assert np.array_equal(png_pixels(tmp_path / "command" / name), expected), name
        assert np.array_equal(png_pixels(tmp_path / "function" / name), expected), name


def test_python_file_option_draws_the_function_it_names(tmp_path):
    require_readers()
    if not os.environ.get("PYTHON_MODULE_DIR"):
        pytest.skip("the Python module is not built (SCENELIB_PYTHON=OFF)")
    source = Path(environment_path("SCENELIB_SOURCE_DIR")) / "tests/python/showcase.py"
    run_gallery(tmp_path / "scenedemo", "--meshes", "--only", "polyray")
    run_gallery(tmp_path / "file", "--only", "polyray", "-s", "128x128",
                "--python", f"{source}:write_meshes_only")
    assert np.array_equal(png_pixels(tmp_path / "file/polyray-polyray.png"),
                          png_pixels(tmp_path / "scenedemo/polyray-polyray.png"))


# Command lines that cannot go on: one line on standard error and a
# non-zero status, and no folder made.
USAGE = [
    (["-s", "320"], 2, "scenelib-gallery: argument -s/--size: '320' is not WIDTHxHEIGHT "
                       "(1 to 8192 each) (see scenelib-gallery --help)"),
    (["--with", "povray"], 2, "scenelib-gallery: argument --with: 'povray' is not "
                              "READER=PROGRAM with READER one of povray, tachyon, polyray, "
                              "x_ite, threejs, pbrt, blender, f3d, rayshade, qrt, vivid "
                              "(see scenelib-gallery --help)"),
    (["--meshes", "--", "true"], 2, "scenelib-gallery: give at most one of --meshes, --python "
                                    "and -- COMMAND (see scenelib-gallery --help)"),
    (["--"], 2, "scenelib-gallery: -- needs a COMMAND after it (see scenelib-gallery --help)"),
    (["--scenedemo", "/nonexistent/scenedemo"], 1,
     "scenelib-gallery: cannot find scenedemo: build the project, or name it with "
     "--scenedemo PROGRAM"),
    (["--python", "/nonexistent/scene.py"], 1,
     "scenelib-gallery: --python /nonexistent/scene.py: there is no file /nonexistent/scene.py"),
]


@pytest.mark.parametrize("args, status, message", USAGE, ids=[" ".join(u[0]) for u in USAGE])
def test_a_command_line_that_cannot_go_on_says_why_in_one_line(tmp_path, args, status, message):
    done = run_gallery(tmp_path / "out", *args, check=False)
    assert (done.returncode, done.stderr) == (status, message + "\n")
    assert not (tmp_path / "out").exists()


def test_an_output_folder_that_cannot_be_made_says_why(tmp_path):
    (tmp_path / "taken").write_text("")
    done = run_gallery(tmp_path / "taken", "--only", "polyray", check=False)
    assert (done.returncode, done.stderr) == (
        1, f"scenelib-gallery: cannot make the folder {tmp_path / 'taken'}: File exists\n")
