"""The shapes as data: scenelib.Mesh's arrays and SceneWriter.mesh."""
import numpy as np
import pytest

import scenelib
from conftest import assert_same_text


def nff_of(mesh):
    """The NFF text of a mesh's triangles, formatted here with %g."""
    lines = []
    for triangle in mesh.triangles:
        lines.append("pp 3\n")
        for k in triangle:
            numbers = list(mesh.positions[k]) + list(mesh.normals[k])
            lines.append(" ".join("%g" % x for x in numbers) + "\n")
    return "".join(lines)


def written(format_name, write, resolution=(4, 4)):
    scene = scenelib.SceneWriter(format_name)
    scene.set_mesh_resolution(*resolution)
    write(scene)
    scene.close()
    return scene.data()


SHAPES = [
    ("superquadric", (3, 2),
     lambda: scenelib.superquadric_mesh((0.5, -1, 2), (1, 1.5, 2), (0.5, 1.6), resolution=(3, 2)),
     lambda s: s.superquadric((0.5, -1, 2), 1, 1.5, 2, 0.5, 1.6), 4 * 3 * (8 * 2 - 2), 12 * 7 + 2),
    ("sphere", (3, 3), lambda: scenelib.sphere_mesh((0.25, -1.5, 2), 1.75, resolution=(3, 3)),
     lambda s: s.sphere_mesh((0.25, -1.5, 2), 1.75), 12 * 3 * 3, 6 * 3 * 3 + 2),
    ("torus", (6, 5),
     lambda: scenelib.torus_mesh((0.5, -1, 2), (1, 2, 2), 2, 0.5, resolution=(6, 5)),
     lambda s: s.torus_mesh((0.5, -1, 2), (1, 2, 2), 2, 0.5), 2 * 6 * 5, 6 * 5),
    ("cone", (5, 2), lambda: scenelib.cone_mesh((0, 0, 0), 1.2, (1, 2, 3), 0.4, resolution=(5, 2)),
     lambda s: s.cone_mesh((0, 0, 0), 1.2, (1, 2, 3), 0.4), 4 * 5, 2 * 10),
]


def printed_positions(nff):
    """The corners' positions of NFF patches, as printed."""
    lines = [line.split() for line in nff.splitlines()]
    return {" ".join(line[:3]) for line in lines if len(line) == 6}


@pytest.mark.parametrize("name,resolution,make,call,triangles,corners", SHAPES,
                         ids=[s[0] for s in SHAPES])
def test_a_shapes_arrays_are_the_text_of_its_call(name, resolution, make, call, triangles, corners):
    mesh = make()
    assert mesh.positions.dtype == np.float64 and mesh.positions.shape == (corners, 3)
    assert mesh.normals.dtype == np.float64 and mesh.normals.shape == (corners, 3)
    assert mesh.triangles.dtype == np.uint32 and mesh.triangles.shape == (triangles, 3)
    # The mesh's corners are the text's, its seams and poles shared.
    text = printed_positions(written("nff", call, resolution).decode())
    assert printed_positions(nff_of(mesh)) <= text
    # Written back, the mesh is what the indexed formats write of the shape.
    for format_name in ("pbrt", "x3d", "glb"):
        assert written(format_name, lambda s: s.mesh(mesh)) == written(format_name, call, resolution)


def test_the_arrays_are_views_of_the_mesh_not_copies():
    mesh = scenelib.sphere_mesh((0, 0, 0), 1)
    positions = mesh.positions
    assert not positions.flags.owndata
    del mesh  # the array keeps the mesh alive
    assert positions.shape == (6 * 4 * 4 + 2, 3)
    assert np.allclose(np.linalg.norm(positions, axis=1), 1)


SQUARE = (np.array([[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]], dtype=np.float32),
          np.array([[0, 0, 1]] * 4, dtype=np.float32),
          np.array([[0, 1, 2], [0, 2, 3]], dtype=np.int64))


def test_a_users_mesh_from_numpy_arrays():
    assert written("polyray", lambda s: s.mesh(*SQUARE)).decode() == (
        "object { patch <0, 0, 0>, <0, 0, 1>, <1, 0, 0>, <0, 0, 1>, <1, 1, 0>, <0, 0, 1> }\n"
        "object { patch <0, 0, 0>, <0, 0, 1>, <1, 1, 0>, <0, 0, 1>, <0, 1, 0>, <0, 0, 1> }\n")
    # Plain lists do as well as arrays.
    lists = [a.tolist() for a in SQUARE]
    assert written("pbrt", lambda s: s.mesh(*lists)) == written("pbrt", lambda s: s.mesh(*SQUARE))


@pytest.mark.parametrize("spoil,error,message", [
    (lambda p, n, t: (p, n, [[0, 1, 4]]), scenelib.SceneError,
     "mesh: triangle 0 has corner 4 of 4 corners"),
    (lambda p, n, t: (p, n, [[0, -1, 2]]), scenelib.SceneError,
     "mesh: triangle 0 has corner -1"),
    (lambda p, n, t: (p, n * 2, t), scenelib.SceneError, "mesh: normal 0 is not of unit length"),
    (lambda p, n, t: (np.where(p == 1, np.nan, p), n, t), scenelib.SceneError,
     "mesh: position 1 is not finite"),
    (lambda p, n, t: (p, n[:3], t), scenelib.SceneError, "mesh: 4 positions with 3 normals"),
    (lambda p, n, t: (p[:, :2], n, t), ValueError, "positions must have shape (n, 3)"),
    (lambda p, n, t: (p, n, t * 0.5), TypeError,
     "triangles must be an array of whole numbers of shape (m, 3)"),
])
def test_a_bad_mesh_raises_and_writes_nothing(spoil, error, message):
    scene = scenelib.SceneWriter("x3d")
    with pytest.raises(error) as raised:
        scene.mesh(*spoil(*SQUARE))
    assert str(raised.value) == message
    assert scene.text() == ""


def test_mesh_takes_a_mesh_alone_or_three_arrays():
    scene = scenelib.SceneWriter("nff")
    with pytest.raises(TypeError):
        scene.mesh(scenelib.sphere_mesh((0, 0, 0), 1), SQUARE[1], SQUARE[2])
    with pytest.raises(TypeError):
        scene.mesh(SQUARE[0])
    with pytest.raises(scenelib.SceneError, match=r"^torus_mesh: normal \(0, 0, 0\) is zero$"):
        scenelib.torus_mesh((0, 0, 0), (0, 0, 0), 2, 0.5)
    with pytest.raises(scenelib.SceneError, match="resolution 0 by 4"):
        scenelib.superquadric_mesh((0, 0, 0), (1, 1, 1), (1, 1), resolution=(0, 4))


def test_a_mesh_of_ones_own_and_its_facts():
    tetrahedron = scenelib.Mesh([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]],
                                [[0, 0, -1], [1, 0, 0], [0, 1, 0], [0, 0, 1]],
                                [[0, 2, 1], [0, 1, 3], [0, 3, 2], [1, 2, 3]])
    assert (tetrahedron.vertex_count, tetrahedron.triangle_count) == (4, 4)
    assert tetrahedron.is_closed
    assert tetrahedron.volume == pytest.approx(1 / 6)
    assert tetrahedron.area == pytest.approx(1.5 + 3 ** 0.5 / 2)
    square = scenelib.Mesh(*SQUARE)
    assert not square.is_closed
    assert square.area == pytest.approx(1)
    with pytest.raises(ValueError, match="^enclosed_volume: the mesh is not closed"):
        square.volume
    with pytest.raises(AttributeError):
        square.vertex_count = 5
    with pytest.raises(ValueError):
        square.positions[0, 0] = 7


@pytest.mark.parametrize("spoil,message", [
    (lambda p, n, t: (p, n, [[0, 1, 4]]), "mesh: triangle 0 has corner 4 of 4 corners"),
    (lambda p, n, t: (p, n * 2, t), "mesh: normal 0 is not of unit length"),
    (lambda p, n, t: (np.where(p == 1, np.nan, p), n, t), "mesh: position 1 is not finite"),
    (lambda p, n, t: (p, n[:3], t), "mesh: 4 positions with 3 normals"),
])
def test_a_mesh_is_checked_as_the_writer_checks_it(spoil, message):
    with pytest.raises(ValueError) as made:
        scenelib.Mesh(*spoil(*SQUARE))
    scene = scenelib.SceneWriter("nff")
    with pytest.raises(ValueError) as written_:
        scene.mesh(*spoil(*SQUARE))
    assert str(made.value) == str(written_.value) == message


SHAPE_VOLUMES = [
    (lambda n: scenelib.sphere_mesh((1, 2, 3), 2, resolution=(n, n)), 4 / 3 * np.pi * 8),
    (lambda n: scenelib.torus_mesh((1, 2, 3), (0, 1, 1), 2, 0.5, resolution=(n, n)),
     2 * np.pi ** 2 * 2 * 0.25),
    (lambda n: scenelib.superquadric_mesh((1, 2, 3), (1, 2, 3), (1, 1), resolution=(n, n)),
     4 / 3 * np.pi * 6),
]


@pytest.mark.parametrize("make,volume", SHAPE_VOLUMES, ids=["sphere", "torus", "ellipsoid"])
def test_the_shapes_are_closed_and_enclose_their_volume(make, volume):
    mesh = make(64)
    assert mesh.is_closed
    assert mesh.volume == pytest.approx(volume, rel=0.01)


@pytest.mark.parametrize("call,message", [
    (lambda: scenelib.sphere_mesh((0, 0, 0), float("nan")), "sphere_mesh: radius nan is not finite"),
    (lambda: scenelib.sphere_mesh((0, 0, 0), -1), "sphere_mesh: radius -1 is not positive"),
    (lambda: scenelib.superquadric_mesh((0, 0, 0), (1, 1, 1), (1, -0.5)),
     "superquadric_mesh: lon_exponent -0.5 is negative"),
    (lambda: scenelib.cone_mesh((0, 0, 0), 0, (0, 0, 1), 0), "cone_mesh: both radii are 0"),
    (lambda: scenelib.torus_mesh((0, 0, 0), (0, 0, 1), 1, 0), "torus_mesh: minor_radius 0 is not positive"),
])
def test_the_mesh_functions_refuse_what_the_writer_refuses(call, message):
    with pytest.raises(ValueError) as raised:
        call()
    assert str(raised.value) == message
