"""pip installs the module from a copy of the sources, as from a checkout:
python3 -m pip install --no-build-isolation ."""
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

from conftest import output_of

# What the module's build reads of the tree.
SOURCES = ["CMakeLists.txt", "README.md", "pyproject.toml", "setup.py",
           "cmake", "python", "scenelib", "vecmath"]


def test_pip_installs_the_module(source_dir, tmp_path):
    if subprocess.run([sys.executable, "-m", "pip", "--version"],
                      capture_output=True).returncode != 0:
        pytest.skip(f"{sys.executable} has no pip (Debian: python3-pip)")
    checkout = tmp_path / "checkout"
    for name in SOURCES:
        source = Path(source_dir, name)
        if source.is_dir():
            shutil.copytree(source, checkout / name)
        else:
            checkout.mkdir(exist_ok=True)
            shutil.copy(source, checkout / name)
    # --target keeps the install out of the interpreter's own directories.
    site = tmp_path / "site"
    output_of([sys.executable, "-m", "pip", "install", "--no-build-isolation", "--no-deps",
               "--no-index", "--quiet", "--target", str(site), "."], cwd=checkout)

    environment = dict(os.environ, PYTHONPATH=str(site))
    written = output_of([sys.executable, "-c", "import scenelib\n"
                         "print(scenelib.__file__)\n"
                         "scene = scenelib.SceneWriter('nff')\n"
                         "scene.sphere((0, 0, 0), 1.5)\n"
                         "print(scene.text(), end='')\n"], env=environment, cwd=tmp_path)
    module_file, text = written.split("\n", 1)
    assert text == "s 0 0 0 1.5\n"
    # A package whose __init__ is the module, with its stubs and the mark
    # that a type checker reads them by.
    package = site / "scenelib"
    assert Path(module_file).parent == package
    assert sorted(path.name for path in package.iterdir()) == [
        Path(module_file).name, "__init__.pyi", "py.typed"]
    assert (package / "__init__.pyi").read_text() == \
        Path(source_dir, "python", "scenelib.pyi").read_text()
