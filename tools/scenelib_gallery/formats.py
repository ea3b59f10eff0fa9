"""What the gallery needs to know of each format: its file's extension and
whether its readers show POV-Ray's picture or its mirror image, both from
the library's own descriptions (scenelib.formats()); and the picture size
that the gallery states in each scene."""
import re

from .locations import import_scenelib


class FormatsUnknown(Exception):
    pass


def format_descriptions():
    """The library's formats by name, each with name, extension (with the
    dot), right_handed and mirrored."""
    module = import_scenelib()
    if module is None:
        raise FormatsUnknown("the Python module scenelib cannot be imported, and the gallery "
                             "reads the formats from it: build it (SCENELIB_PYTHON) or install "
                             "it with pip")
    return {f.name: f for f in module.formats()}


def orientation(description):
    """(mirrored, what the agreement table says about it) for a picture
    held against POV-Ray's."""
    if description.mirrored:
        return True, "mirrored (right-handed format)"
    if description.right_handed:
        return False, "as drawn (right-handed, its readers show POV-Ray's picture)"
    return False, "as drawn (left-handed, as POV-Ray)"


# Where a format states the picture size, the gallery's size replaces it,
# so that every reader draws the same number of pixels; POV-Ray, the
# browsers, Blender and F3D are told on their command lines instead.
SIZE_STATEMENTS = {
    "nff": (r"(?m)^resolution \d+ \d+$", "resolution {w} {h}"),
    "polyray": (r"(?m)^(\s*)resolution \d+, \d+", r"\g<1>resolution {w}, {h}"),
    "vivid": (r"resolution = \d+ \d+;", "resolution = {w} {h};"),
    "qrt": (r"x_res = \d+, y_res = \d+", "x_res = {w}, y_res = {h}"),
    "rayshade": (r"(?m)^screen \d+ \d+$", "screen {w} {h}"),
    "pbrt": (r'"integer xresolution" \[ \d+ \] "integer yresolution" \[ \d+ \]',
             '"integer xresolution" [ {w} ] "integer yresolution" [ {h} ]'),
}

# POV-Ray 3.7 reads the 1.0 syntax only after this line, which the library
# leaves to the caller.
POVRAY1_PREAMBLE = b"#version 1.0;\n"


def sized_scene(format_name, data, size):
    """The scene bytes with the picture size stated as size, where the format states one."""
    if format_name == "povray1" and not data.lstrip().startswith(b"#version"):
        data = POVRAY1_PREAMBLE + data
    rule = SIZE_STATEMENTS.get(format_name)
    if rule:
        pattern, replacement = rule
        text = data.decode("latin-1")
        text = re.sub(pattern, replacement.format(w=size[0], h=size[1]), text, count=1)
        data = text.encode("latin-1")
    return data
