"""Where the project's own programs, the Python module and the viewer
pages are: CMake writes them into locations.json beside this file, in the
build tree and in the installed package alike, each path relative to this
folder."""
import json
import sys
from pathlib import Path


def built_locations():
    settings = Path(__file__).resolve().parent / "locations.json"
    try:
        data = json.loads(settings.read_text())
    except (OSError, ValueError):
        return {}
    return {key: str((settings.parent / value).resolve()) if value else ""
            for key, value in data.items()}


LOCATIONS = built_locations()


def import_scenelib():
    """The Python module scenelib, from the interpreter's own path or from
    the folder it was built or installed in beside this package (put first
    on sys.path, so that a user's scene file imports the same one)."""
    folder = LOCATIONS.get("python")
    if folder and folder not in sys.path:
        sys.path.insert(0, folder)
    try:
        import scenelib
    except ImportError:
        return None
    return scenelib
