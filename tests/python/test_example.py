"""examples/python/frame0.py: the README shows it, it writes the animation's
frame 0 and the polyray stand-in renders it."""
import os
import re
import subprocess
import sys
from pathlib import Path

from conftest import assert_same_text, output_of


def python_blocks(readme):
    return re.findall(r"^```python\n(.*?)^```$", readme, re.DOTALL | re.MULTILINE)


def test_the_readme_shows_the_script(source_dir):
    script = Path(source_dir, "examples", "python", "frame0.py").read_text()
    assert script in python_blocks(Path(source_dir, "README.md").read_text())


def test_the_script_writes_frame_0_and_polyray_renders_it(source_dir, frame_text, polyray,
                                                          tmp_path):
    script = Path(source_dir, "examples", "python", "frame0.py")
    subprocess.run([sys.executable, str(script)], cwd=tmp_path, check=True, env=os.environ)
    assert_same_text((tmp_path / "superq.pi").read_text(), output_of([frame_text]))

    output_of([polyray, "superq.pi"], cwd=tmp_path)
    header = (tmp_path / "out.tga").read_bytes()[:18]
    assert header[2] == 2  # uncompressed true colour
    assert int.from_bytes(header[12:14], "little") == 64
    assert int.from_bytes(header[14:16], "little") == 64
