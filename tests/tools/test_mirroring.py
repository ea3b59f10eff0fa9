"""The right-handed 1990s formats (Rayshade, QRT, Vivid): their readers
show POV-Ray's scene as in a mirror, and the gallery reads their pictures
from the right.  Stand-ins for the three programs, which are not in
Debian, write POV-Ray's own picture in each program's picture format and
under its file name, once mirrored as the real programs draw it, which
agrees, and once as POV-Ray drew it, which must not."""
import json

import pytest

from conftest import environment_path, require_readers, run_gallery

# A stand-in's body: PICTURE (POV-Ray's, in the reader's orientation) as
# the program writes it.
WRITERS = {
    "rayshade": """
out = sys.argv[sys.argv.index("-O") + 1]
height, width = picture.shape[:2]
Path(out).write_bytes(f"{width} {height}\\n".encode() + picture.tobytes())
""",
    "qrt": """
sys.stdin.read()
height, width = picture.shape[:2]
levels = (picture.astype(int) * 100 + 127) // 255
lines = [y.to_bytes(2, "little") + levels[y].T.astype(np.uint8).tobytes() for y in range(height)]
Path("QRT.TGA").write_bytes(width.to_bytes(2, "little") + height.to_bytes(2, "little") +
                            b"".join(lines))
""",
    "vivid": """
height, width = picture.shape[:2]
runs = np.concatenate([np.ones((height * width, 1), np.uint8),
                       picture.reshape(-1, 3)[:, ::-1]], axis=1)
header = b"".join(v.to_bytes(2, "big") for v in (width, height, 0, height - 1))
Path(sys.argv[1] + ".img").write_bytes(header + b"\\x00\\x18" + runs.tobytes())
""",
}


def stand_in(folder, name, povray_picture, mirrored):
    path = folder / name
    path.write_text(f"""#!{environment_path("GALLERY_PYTHON")}
import sys
from pathlib import Path

import numpy as np
from PIL import Image

picture = np.asarray(Image.open({str(povray_picture)!r}).convert("RGB"))
if {mirrored!r}:
    picture = np.ascontiguousarray(picture[:, ::-1])
""" + WRITERS[name])
    path.chmod(0o755)
    return path


@pytest.fixture(scope="module")
def povray_picture(tmp_path_factory):
    require_readers()
    out = tmp_path_factory.mktemp("povray")
    run_gallery(out, "--only", "povray2")
    return out / "povray2-povray.png"


@pytest.mark.parametrize("mirrored", [True, False], ids=["mirrored", "as POV-Ray drew it"])
def test_a_right_handed_formats_picture_agrees_only_when_mirrored(tmp_path, povray_picture,
                                                                  mirrored):
    programs = []
    for name in WRITERS:
        programs += ["--with", f"{name}={stand_in(tmp_path, name, povray_picture, mirrored)}"]
    out = tmp_path / "out"
    run_gallery(out, "--only", "povray2,rayshade,qrt,vivid", *programs)
    records = {r["reader"]: r for r in json.loads((out / "gallery.json").read_text())}
    for name in WRITERS:
        record = records[name]
        assert record["error"] is None and record["mirrored"], record
        assert record["agrees"] is mirrored, record
