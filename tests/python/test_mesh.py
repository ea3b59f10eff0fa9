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
     lambda s: s.superquadric((0.5, -1, 2), (1, 1.5, 2), (0.5, 1.6)),
     4 * 3 * (8 * 2 - 2), 13 * 7 + 24),
    ("sphere", (3, 5), lambda: scenelib.sphere_mesh((0.25, -1.5, 2), 1.75, resolution=(3, 5)),
     lambda s: s.sphere((0.25, -1.5, 2), 1.75, approximate=True), 12 * 3 * 5, 6 * 4 * 6),
    ("torus", (6, 5),
     lambda: scenelib.torus_mesh((0.5, -1, 2), (1, 2, 2), 2, 0.5, resolution=(6, 5)),
     lambda s: s.torus((0.5, -1, 2), (1, 2, 2), 2, 0.5, approximate=True), 2 * 6 * 5, 7 * 6),
    ("cone", (5, 2), lambda: scenelib.cone_mesh((0, 0, 0), 1.2, (1, 2, 3), 0.4, resolution=(5, 2)),
     lambda s: s.cone((0, 0, 0), 1.2, (1, 2, 3), 0.4, approximate=True), 4 * 5, 2 * 11),
]


@pytest.mark.parametrize("name,resolution,make,call,triangles,corners", SHAPES,
                         ids=[s[0] for s in SHAPES])
def test_a_shapes_arrays_are_the_text_of_its_call(name, resolution, make, call, triangles, corners):
    mesh = make()
    assert mesh.positions.dtype == np.float64 and mesh.positions.shape == (corners, 3)
    assert mesh.normals.dtype == np.float64 and mesh.normals.shape == (corners, 3)
    assert mesh.triangles.dtype == np.uint32 and mesh.triangles.shape == (triangles, 3)
    assert_same_text(written("nff", call, resolution).decode(), nff_of(mesh))
    # Written back, the mesh is the shape's own text in every format.
    for format_name in scenelib.format_names():
        assert written(format_name, lambda s: s.mesh(mesh)) == written(format_name, call, resolution)


def test_the_arrays_are_views_of_the_mesh_not_copies():
    mesh = scenelib.sphere_mesh((0, 0, 0), 1)
    positions = mesh.positions
    assert not positions.flags.owndata
    del mesh  # the array keeps the mesh alive
    assert positions.shape == (6 * 5 * 5, 3)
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
    with pytest.raises(scenelib.SceneError, match="Bad torus normal"):
        scenelib.torus_mesh((0, 0, 0), (0, 0, 0), 2, 0.5)
    with pytest.raises(scenelib.SceneError, match="resolution 0 by 4"):
        scenelib.superquadric_mesh((0, 0, 0), (1, 1, 1), (1, 1), resolution=(0, 4))
