"""The Python SceneWriter: formats, faults, files and the vectors it takes."""
import errno
import re
import warnings

import pytest

import scenelib
from conftest import assert_same_text

# A camera, so that a failing call has text before it to leave alone.
CAMERA = ((0, -6, 2), (0, 0, 0), (0, 0, 1), 45.0, 4 / 3, 0.01, 320, 240)


def ball(scene):
    """The README's first scene: one red ball."""
    scene.viewpoint(*CAMERA)
    scene.light((-5, -8, 10))
    scene.surface((1, 0.2, 0.1), 0.2, 0.7, 0.0, 0.5, 5.0, 0.0, 1.0)
    scene.sphere((0, 0, 0), 1.5)


BALL_NFF = """v
from 0 -6 2
at 0 0 0
up 0 0 1
angle 45
hither 0.01
resolution 320 240
l -5 -8 10
f 1 0.2 0.1 0.7 0 45.2776 0 1
s 0 0 0 1.5
"""


def test_the_ball_in_nff():
    scene = scenelib.SceneWriter("nff")
    ball(scene)
    assert_same_text(scene.text(), BALL_NFF)


def test_formats_come_from_the_library_table():
    names = scenelib.format_names()
    assert names[:8] == ["none", "nff", "povray1", "polyray", "vivid", "qrt", "rayshade",
                         "povray2"]
    assert [int(scenelib.SceneFormat.__members__[name]) for name in names] == \
        list(range(len(names)))


@pytest.mark.parametrize("format_name", scenelib.format_names())
def test_a_format_by_name_or_by_enum(format_name):
    by_enum = scenelib.SceneFormat.__members__[format_name]
    scene = scenelib.SceneWriter(format_name)
    assert scene.format == by_enum
    ball(scene)
    other = scenelib.SceneWriter(by_enum)
    ball(other)
    scene.close()
    other.close()
    assert other.data() == scene.data()


def test_set_format_switches_the_calls_after_it():
    scene = scenelib.SceneWriter("povray2")
    scene.set_format("nff")
    assert scene.format == scenelib.SceneFormat.nff
    ball(scene)
    assert_same_text(scene.text(), BALL_NFF)


@pytest.mark.parametrize("make, call, name", [
    (lambda: scenelib.SceneWriter("povray3"), "SceneWriter", "'povray3'"),
    (lambda: scenelib.SceneWriter("nff").set_format("NFF"), "set_format", "'NFF'"),
    (lambda: scenelib.SceneWriter("nff\0"), "SceneWriter", "'nff\\x00'"),
])
def test_an_unknown_format_name(make, call, name):
    with pytest.raises(scenelib.SceneError) as raised:
        make()
    assert str(raised.value) == (f"{call}: unknown format {name}; the formats are " +
                                 " ".join(scenelib.format_names()))


def test_an_enum_value_of_no_format():
    with pytest.raises(scenelib.SceneError, match="^SceneWriter: format code 42 is not a format's$"):
        scenelib.SceneWriter(scenelib.SceneFormat(42))
    scene = scenelib.SceneWriter("nff")
    with pytest.raises(scenelib.SceneError, match="^set_format: format code -1 is not a format's$"):
        scene.set_format(scenelib.SceneFormat(-1))
    assert scene.format == scenelib.SceneFormat.nff


@pytest.mark.parametrize("value", [3, None, b"nff"])
def test_a_format_is_a_name_or_the_enum(value):
    with pytest.raises(TypeError, match="^SceneWriter: format must be a format name or a "
                                        "SceneFormat, not "):
        scenelib.SceneWriter(value)


def test_surfaces_are_named_per_writer():
    first, second = scenelib.SceneWriter("polyray"), scenelib.SceneWriter("polyray")
    assert first.surface((1, 1, 1), 0.2, 0.8, 0, 0, 0, 0, 1) == "txt000"
    assert first.surface((1, 1, 1), 0.2, 0.8, 0, 0, 0, 0, 1) == "txt001"
    assert second.surface((1, 1, 1), 0.2, 0.8, 0, 0, 0, 0, 1) == "txt000"
    assert first.surface_name == "txt001"
    nff = scenelib.SceneWriter("nff")
    assert nff.surface((1, 1, 1), 0.2, 0.8, 0, 0, 0, 0, 1) == ""
    assert nff.surface_name == ""


def test_a_surface_name_of_ones_own():
    scene = scenelib.SceneWriter("polyray")
    scene.set_surface_name("chrome")
    assert scene.surface_name == "chrome"
    scene.sphere((0, 0, 0), 2)
    assert scene.text() == "object { sphere <0, 0, 0>, 2 chrome }\n"


def test_viewpoint_returns_the_up_vector_written():
    assert scenelib.SceneWriter("nff").viewpoint(*CAMERA) == (0, 0, 1)
    # In POV-Ray, up at right angles to the view, 2 tan(45 degrees / 2) long.
    x, y, z = scenelib.SceneWriter("povray2").viewpoint(*CAMERA)
    assert x == 0 and (x * x + y * y + z * z) ** 0.5 == pytest.approx(0.828427, abs=1e-6)
    assert 0 * x + 6 * y - 2 * z == pytest.approx(0, abs=1e-6)


def test_mesh_resolution():
    scene = scenelib.SceneWriter("none")
    assert (scene.mesh_u, scene.mesh_v) == (4, 4)
    scene.set_mesh_resolution(64, 2)
    assert (scene.mesh_u, scene.mesh_v) == (64, 2)


# Calls that cannot go on: the exception, its whole message, and no text.
FAULTS = [
    ("polyray", lambda s: s.patch([(0, 0, 0), (1, 0, 0)], [(0, 0, 1), (0, 0, 1)]),
     scenelib.SceneError, "Patches must have 3 vertices, input was 2"),
    ("povray2", lambda s: s.patch([(0, 0, 0)] * 4, [(0, 0, 1)] * 4),
     scenelib.SceneError, "Smooth triangles must have 3 vertices"),
    ("rayshade", lambda s: s.patch([(0, 0, 0)] * 4, [(0, 0, 1)] * 4),
     scenelib.SceneError, "Smooth triangles must have 3 vertices, not 4"),
    ("polyray", lambda s: s.patch([(0, 0, 0)] * 3, [(0, 0, 1)] * 2),
     scenelib.SceneError, "patch: 2 normals for 3 vertices"),
    ("nff", lambda s: s.torus((0, 0, 0), (0, 0, 0), 2, 0.5),
     scenelib.SceneError, r"torus: normal \(0, 0, 0\) is zero"),
    ("polyray", lambda s: s.torus((0, 0, 0), [0, 0, 0], 2, 0.5, approximate=True),
     scenelib.SceneError, r"torus: normal \(0, 0, 0\) is zero"),
    # Polyray's own torus would take the zero axis as it is.
    ("polyray", lambda s: s.torus((0, 0, 0), [0, 0, 0], 2, 0.5),
     scenelib.SceneError, r"torus: normal \(0, 0, 0\) is zero"),
    ("povray2", lambda s: s.viewpoint((0, -6, 2), (0, -6, 2), (0, 0, 1), 45, 1, 0.01, 64, 64),
     scenelib.SceneError, r"viewpoint: from and at are the same point \(0, -6, 2\)"),
    ("povray2", lambda s: s.viewpoint((0, -6, 2), (0, 0, 0), (0, 0, 0), 45, 1, 0.01, 64, 64),
     scenelib.SceneError, "viewpoint: up is zero"),
    ("x3d", lambda s: s.viewpoint((0, -6, 0), (0, 0, 0), (0, 2, 0), 45, 1, 0.01, 64, 64),
     scenelib.SceneError, "viewpoint: up is parallel to the view direction"),
    ("polyray", lambda s: s.viewpoint((0, -6, 2), (0, 0, 0), (0, 0, 1), 180, 1, 0.01, 64, 64),
     scenelib.SceneError, "viewpoint: angle 180 is not between 0 and 180 degrees"),
    ("polyray", lambda s: s.viewpoint((0, -6, 2), (0, 0, 0), (0, 0, 1), 45, 0, 0.01, 64, 64),
     scenelib.SceneError, "viewpoint: aspect 0 is not positive"),
    ("polyray", lambda s: s.viewpoint((0, -6, 2), (0, 0, 0), (0, 0, 1), 45, 1, 0.01, 64, 0),
     scenelib.SceneError, "viewpoint: resolution 64 by 0 is not positive"),
    ("povray2", lambda s: s.sphere((0, float("nan"), 0), 1),
     scenelib.SceneError, r"sphere: center \(0, nan, 0\) is not finite"),
    ("nff", lambda s: s.sphere((0, 0, 0), -1),
     scenelib.SceneError, "sphere: radius -1 is not positive"),
    ("nff", lambda s: s.light((float("inf"), 0, 0)),
     scenelib.SceneError, r"light: position \(inf, 0, 0\) is not finite"),
    ("pbrt", lambda s: s.surface((1, 1, 1), 0.1, 0.7, 0, 0.3, 10, 0.5, 0),
     scenelib.SceneError, "surface: ior 0 is not positive"),
    ("pbrt", lambda s: s.surface((1, 1, float("nan")), 0.1, 0.7, 0, 0.3, 10, 0.5, 1),
     scenelib.SceneError, r"surface: color \(1, 1, nan\) is not finite"),
    ("polyray", lambda s: s.cone((1, 2, 3), 1, (1, 2, 3), 0.5),
     scenelib.SceneError, r"cone: base and apex are the same point \(1, 2, 3\)"),
    ("polyray", lambda s: s.cone((0, 0, 0), 0, (0, 0, 1), 0),
     scenelib.SceneError, "cone: both radii are 0"),
    ("polyray", lambda s: s.superquadric((0, 0, 0), (1, 1, 1), (-0.5, 1)),
     scenelib.SceneError, "superquadric: lat_exponent -0.5 is negative"),
    ("polyray", lambda s: s.superquadric((0, 0, 0), (1, 0, 1), (1, 1)),
     scenelib.SceneError, "superquadric: radius_y 0 is not positive"),
    ("polyray", lambda s: s.superquadric((0, 0, 0), 1, (1, 1)),
     TypeError, "superquadric: radii must be a sequence of 3 numbers, not int"),
    ("polyray", lambda s: s.superquadric((0, 0, 0), (1, 1, 1), (1, 1, 1)),
     ValueError, "superquadric: exponents must have 2 numbers, not 3"),
    ("nff", lambda s: s.polygon([(0, 0, 0), (1, 0, 0), (1, float("nan"), 0)]),
     scenelib.SceneError, r"polygon: vertex \(1, nan, 0\) is not finite"),
    ("nff", lambda s: s.set_mesh_resolution(0, 4),
     scenelib.SceneError, "set_mesh_resolution: u 0 is not from 1 to 32767"),
    ("nff", lambda s: s.set_mesh_resolution(4, 32768),
     scenelib.SceneError, "set_mesh_resolution: v 32768 is not from 1 to 32767"),
    ("nff", lambda s: s.sphere("abc", 1),
     TypeError, "sphere: center must be a sequence of 3 numbers, not str"),
    ("nff", lambda s: s.sphere((1, 2), 1),
     ValueError, "sphere: center must have 3 numbers, not 2"),
    ("nff", lambda s: s.sphere((1, 2, 3, 4), 1),
     ValueError, "sphere: center must have 3 numbers, not 4"),
    ("nff", lambda s: s.light((1, "2", 3)),
     TypeError, r"light: position\[1\] must be a number, not str"),
    ("nff", lambda s: s.background(0.5),
     TypeError, "background: color must be a sequence of 3 numbers, not float"),
    ("nff", lambda s: s.polygon([(0, 0, 0), (1, 0, 0), (1, 1)]),
     ValueError, r"polygon: vertices\[2\] must have 3 numbers, not 2"),
    ("nff", lambda s: s.polygon({(0, 0, 0)}),
     TypeError, "polygon: vertices must be a sequence of points, not set"),
    ("polyray", lambda s: s.patch([(0, 0, 0)] * 3, [(0, 0, 1), (0, 0, 1), None]),
     TypeError, r"patch: normals\[2\] must be a sequence of 3 numbers, not NoneType"),
    ("nff", lambda s: s.viewpoint((0, -6, 2), (0, 0, 0), (0, 0), 45, 1, 0.01, 64, 64),
     ValueError, "viewpoint: up must have 3 numbers, not 2"),
]


@pytest.mark.parametrize("format_name, call, error, message", FAULTS)
def test_a_failing_call_raises_and_writes_nothing(format_name, call, error, message):
    scene = scenelib.SceneWriter(format_name)
    scene.viewpoint(*CAMERA)
    before = scene.text()
    with pytest.raises(error, match=f"^{message}$"):
        call(scene)
    assert scene.text() == before


def property_deprecation(name):
    return f"SceneWriter.{name}() is deprecated: {name} is a property, read it without the call"


# The old spellings, kept for one release: each warns, and writes and
# returns what its new spelling does.
DEPRECATED = [
    (lambda s: s.format(), lambda s: s.format, property_deprecation("format")),
    (lambda s: s.surface_name(), lambda s: s.surface_name, property_deprecation("surface_name")),
    (lambda s: s.mesh_u(), lambda s: s.mesh_u, property_deprecation("mesh_u")),
    (lambda s: s.mesh_v(), lambda s: s.mesh_v, property_deprecation("mesh_v")),
    (lambda s: s.sphere_mesh((1, 2, 3), 1.5), lambda s: s.sphere((1, 2, 3), 1.5, approximate=True),
     "SceneWriter.sphere_mesh() is deprecated: write sphere(..., approximate=True)"),
    (lambda s: s.cone_mesh((0, 0, 0), 1, (0, 0, 2), 0.5),
     lambda s: s.cone((0, 0, 0), 1, (0, 0, 2), 0.5, approximate=True),
     "SceneWriter.cone_mesh() is deprecated: write cone(..., approximate=True)"),
    (lambda s: s.torus_mesh((0, 0, 0), (0, 0, 1), 2, 0.5),
     lambda s: s.torus((0, 0, 0), (0, 0, 1), 2, 0.5, approximate=True),
     "SceneWriter.torus_mesh() is deprecated: write torus(..., approximate=True)"),
    (lambda s: s.superquadric((0, 0, 0), 1, 1.5, 2, 0.5, 1.6),
     lambda s: s.superquadric((0, 0, 0), (1, 1.5, 2), (0.5, 1.6)),
     "SceneWriter.superquadric(center, radius_x, radius_y, radius_z, lat_exponent, "
     "lon_exponent) is deprecated: write superquadric(center, radii=(rx, ry, rz), "
     "exponents=(e1, e2))"),
    (lambda s: s.superquadric(center=(0, 0, 0), radius_x=1, radius_y=1.5, radius_z=2,
                              lat_exponent=0.5, lon_exponent=1.6),
     lambda s: s.superquadric(center=(0, 0, 0), radii=(1, 1.5, 2), exponents=(0.5, 1.6)),
     "SceneWriter.superquadric(center, radius_x, radius_y, radius_z, lat_exponent, "
     "lon_exponent) is deprecated: write superquadric(center, radii=(rx, ry, rz), "
     "exponents=(e1, e2))"),
]


@pytest.mark.parametrize("old, new, message", DEPRECATED)
def test_an_old_spelling_warns_and_does_what_the_new_one_does(old, new, message):
    def run(call):
        scene = scenelib.SceneWriter("polyray")
        scene.set_mesh_resolution(2, 3)
        scene.surface((1, 1, 1), 0.2, 0.8, 0, 0, 0, 0, 1)
        result = call(scene)
        scene.close()
        return result, scene.text()

    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        old_result, old_text = run(old)
    assert [(w.category, str(w.message), w.filename) for w in caught] == [
        (DeprecationWarning, message, __file__)]
    new_result, new_text = run(new)
    # The old calls give the plain value; the property's value is of that type.
    assert type(old_result) in (str, int, scenelib.SceneFormat, type(None))
    assert isinstance(new_result, type(old_result))
    assert (old_result, old_text) == (new_result, new_text)
    assert old_text.startswith("define txt000")


def test_scene_error_is_a_value_error():
    assert issubclass(scenelib.SceneError, ValueError)


def test_repr_says_format_target_and_state(tmp_path):
    scene = scenelib.SceneWriter("pbrt")
    scene.set_format(scenelib.SceneFormat.x3d)
    assert repr(scene) == "<scenelib.SceneWriter x3d in memory>"
    scene.close()
    assert repr(scene) == "<scenelib.SceneWriter x3d in memory, closed>"
    with scenelib.SceneWriter("polyray", path=tmp_path / "scene.pi") as scene:
        assert repr(scene) == f"<scenelib.SceneWriter polyray to '{tmp_path / 'scene.pi'}'>"


def test_text_stays_after_close_and_calls_are_refused():
    scene = scenelib.SceneWriter("nff")
    ball(scene)
    scene.close()
    scene.close()
    assert scene.closed
    assert scene.text() == BALL_NFF
    with pytest.raises(ValueError, match="^sphere: the SceneWriter is closed$"):
        scene.sphere((0, 0, 0), 1)


@pytest.mark.parametrize("as_path", [str, lambda path: path])
def test_a_path_is_written_and_closed_by_close(tmp_path, as_path):
    target = tmp_path / "ball.nff"
    scene = scenelib.SceneWriter("nff", path=as_path(target))
    assert not scene.closed and scene.path == target
    ball(scene)
    scene.close()
    assert scene.closed
    assert target.read_text() == BALL_NFF
    with pytest.raises(ValueError, match=r"^text\(\) is for a SceneWriter without a path; "):
        scene.text()


def test_a_with_block_closes_the_file_also_after_an_error(tmp_path):
    target = tmp_path / "ball.nff"
    with scenelib.SceneWriter("nff", path=target) as scene:
        ball(scene)
    assert scene.closed
    assert target.read_text() == BALL_NFF

    with pytest.raises(scenelib.SceneError):
        with scenelib.SceneWriter("nff", path=target) as scene:
            ball(scene)
            scene.torus((0, 0, 0), (0, 0, 0), 2, 0.5)
    assert scene.closed
    assert target.read_text() == BALL_NFF


def test_a_path_that_cannot_be_opened(tmp_path):
    missing = tmp_path / "no such directory" / "scene.pi"
    with pytest.raises(FileNotFoundError) as raised:
        scenelib.SceneWriter("polyray", path=missing)
    # What refused it is the folder, where the temporary file could not be made.
    assert raised.value.filename == str(missing.parent)


def test_a_bad_format_creates_no_file(tmp_path):
    target = tmp_path / "scene.pi"
    with pytest.raises(scenelib.SceneError):
        scenelib.SceneWriter("polyray3", path=target)
    assert not target.exists()


def test_close_reports_text_that_did_not_arrive():
    scene = scenelib.SceneWriter("nff", path="/dev/full")
    ball(scene)
    with pytest.raises(OSError) as raised:
        scene.close()
    assert raised.value.errno == errno.ENOSPC
    assert raised.value.filename == "/dev/full"
    assert scene.closed


def test_numpy_arrays_are_vectors():
    numpy = pytest.importorskip("numpy")
    scene = scenelib.SceneWriter("nff")
    scene.viewpoint(numpy.array([0.0, -6.0, 2.0]), numpy.zeros(3), numpy.array([0, 0, 1]),
                    *CAMERA[3:])
    scene.light(numpy.array([-5.0, -8.0, 10.0], dtype=numpy.float32), numpy.float64(1.0))
    scene.surface(numpy.array([1.0, 0.2, 0.1]), 0.2, 0.7, 0.0, 0.5, numpy.float32(5.0), 0.0, 1.0)
    scene.sphere(numpy.zeros(3), numpy.float64(1.5))
    assert_same_text(scene.text(), BALL_NFF)

    square = numpy.array([[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]], dtype=float)
    by_array, by_tuples = scenelib.SceneWriter("vivid"), scenelib.SceneWriter("vivid")
    by_array.polygon(square)
    by_tuples.polygon([tuple(corner) for corner in square.tolist()])
    by_array.patch(square[:3], numpy.tile([0.0, 0.0, 1.0], (3, 1)))
    by_tuples.patch(square[:3].tolist(), [(0, 0, 1)] * 3)
    assert by_array.text() == by_tuples.text() != ""

    with pytest.raises(ValueError, match=r"^polygon: vertices\[0\] must have 3 numbers, not 2$"):
        by_array.polygon(square[:, :2])


def first_signature(method):
    """The signature pybind11 puts first in a method's doc: for an overloaded
    one (the deprecated spelling beside the new), that of the new one."""
    lines = method.__doc__.splitlines()
    if lines[1] == "Overloaded function.":
        return lines[3].removeprefix("1. ")
    return lines[0]


def documented_arguments(method):
    """The arguments of a bound method, from the first signature in its doc."""
    signature = first_signature(method)
    arguments = re.search(r"\((.*)\)", signature).group(1)
    names = [argument.split(":")[0].strip() for argument in arguments.split(", ")]
    return [name for name in names if name not in ("self", "*")]


WRITING_METHODS = ["viewpoint", "light", "background", "surface", "polygon", "patch", "cone",
                   "cone_mesh", "box", "sphere", "sphere_mesh", "torus", "torus_mesh",
                   "superquadric", "set_mesh_resolution", "set_format", "set_surface_name"]


@pytest.mark.parametrize("name", WRITING_METHODS)
def test_help_says_what_each_argument_is(name):
    method = getattr(scenelib.SceneWriter, name)
    text = method.__doc__.split("\n", 1)[1]
    for argument in documented_arguments(method):
        assert re.search(rf"\b{argument}\b", text), f"{name}: {argument} is not described"


def test_help_of_the_superquadric():
    method = scenelib.SceneWriter.superquadric
    assert first_signature(method) == (
        "superquadric(self: scenelib.SceneWriter, center: Sequence[float], "
        "radii: Sequence[float], exponents: Sequence[float]) -> None")
    for line in ["center:    its centre.",
                 "radii:     its radii along x, y and z.",
                 "exponents: (lat_exponent, lon_exponent): e1 shapes the profile along z, e2 the",
                 "           cross-section about z."]:
        assert line in method.__doc__
