"""The type stubs, as a type checker reads them: a user's script passes,
and one that passes a string for a radius is refused where it does so."""
import os
import subprocess
import sys
from pathlib import Path

import scenelib

SCRIPTS = Path(__file__).parent / "typed"


def mypy(script, tmp_path):
    """mypy's report and status on script, with the module's stubs beside it."""
    module_dir = str(Path(scenelib.__file__).parent)
    done = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--no-error-summary",
         "--cache-dir", str(tmp_path / "cache"), str(SCRIPTS / script)],
        capture_output=True, text=True, cwd=tmp_path,
        env=dict(os.environ, MYPYPATH=module_dir))
    return done.stdout + done.stderr, done.returncode


def test_a_users_script_passes_the_type_checker(tmp_path):
    assert mypy("good_script.py", tmp_path) == ("", 0)


def test_a_string_for_a_radius_is_refused(tmp_path):
    assert mypy("bad_script.py", tmp_path) == (
        f"{SCRIPTS / 'bad_script.py'}:4: error: Argument 2 to \"sphere\" of \"SceneWriter\" "
        "has incompatible type \"str\"; expected \"float\"  [arg-type]\n", 1)

