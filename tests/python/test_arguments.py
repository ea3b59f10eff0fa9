"""The arguments the module converts itself: a bad one is refused with the
call and the argument named, for the mesh functions as for SceneWriter."""
import pytest

import scenelib

CASES = [
    (lambda: scenelib.sphere_mesh("abc", 1),
     TypeError, "sphere_mesh: center must be a sequence of 3 numbers, not str"),
    (lambda: scenelib.sphere_mesh((0, 0, 0), 1, resolution=(2.5, 3)),
     TypeError, "sphere_mesh: resolution[0] must be a whole number, not float"),
    (lambda: scenelib.sphere_mesh((0, 0, 0), 1, resolution=(2, True)),
     TypeError, "sphere_mesh: resolution[1] must be a whole number, not bool"),
    (lambda: scenelib.cone_mesh((0, 0, 0), 1, (0, 0, 1), 0, resolution=4),
     TypeError, "cone_mesh: resolution must be a sequence of 2 whole numbers, not int"),
    (lambda: scenelib.cone_mesh((0, 0, 0), 1, (0, 0, 1), 0, resolution=(1, 2, 3)),
     ValueError, "cone_mesh: resolution must have 2 whole numbers, not 3"),
    (lambda: scenelib.cone_mesh((0, 0, 0), 1, (0, 0, 1), 0, resolution=(2 ** 40, 2)),
     ValueError, "cone_mesh: resolution[0] 1099511627776 is too large"),
    (lambda: scenelib.torus_mesh((0, 0, 0), [0, 0, "1"], 2, 0.5),
     TypeError, "torus_mesh: normal[2] must be a number, not str"),
    (lambda: scenelib.superquadric_mesh((0, 0, 0), radii=(1, 1), exponents=(1, 1)),
     ValueError, "superquadric_mesh: radii must have 3 numbers, not 2"),
    (lambda: scenelib.superquadric_mesh((0, 0, 0), radii=(1, 1, 1), exponents=b"ab"),
     TypeError, "superquadric_mesh: exponents must be a sequence of 2 numbers, not bytes"),
    (lambda: scenelib.SceneWriter("nff").set_format(3),
     TypeError, "set_format: format must be a format name or a SceneFormat, not int"),
    (lambda: scenelib.SceneWriter("nff").superquadric((0, 0, 0), (1, 1, 1), exponents=None),
     TypeError, "superquadric: exponents must be a sequence of 2 numbers, not NoneType"),
]


@pytest.mark.parametrize("call, error, message", CASES, ids=[case[2] for case in CASES])
def test_a_bad_argument_names_its_call(call, error, message):
    with pytest.raises(error) as raised:
        call()
    assert type(raised.value) is error
    assert str(raised.value) == message
