"""Type stubs of the module scenelib (the extension itself is C++)."""
import types
from os import PathLike
from pathlib import Path
from typing import Any, ClassVar, Sequence, Union, overload

import numpy
import numpy.typing

# A point, a direction or a colour: any sequence of three numbers, a numpy
# array included; a list of them for polygons and patches.
_Vector = Union[Sequence[float], numpy.typing.NDArray[Any]]
_Points = Union[Sequence[Sequence[float]], numpy.typing.NDArray[Any]]

__version__: str

class SceneError(ValueError):
    """A scene call that could not go on; its message says why.  It wrote nothing."""

class SceneFormat:
    """The formats scenelib writes."""
    none: ClassVar[SceneFormat]
    nff: ClassVar[SceneFormat]
    povray1: ClassVar[SceneFormat]
    polyray: ClassVar[SceneFormat]
    vivid: ClassVar[SceneFormat]
    qrt: ClassVar[SceneFormat]
    rayshade: ClassVar[SceneFormat]
    povray2: ClassVar[SceneFormat]
    pbrt: ClassVar[SceneFormat]
    x3d: ClassVar[SceneFormat]
    glb: ClassVar[SceneFormat]
    __members__: ClassVar[dict[str, SceneFormat]]
    def __init__(self, value: int) -> None: ...
    def __int__(self) -> int: ...
    def __index__(self) -> int: ...
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...
    @property
    def name(self) -> str: ...
    @property
    def value(self) -> int: ...

class FormatInfo:
    """One format as the library describes it."""
    @property
    def code(self) -> SceneFormat: ...
    @property
    def name(self) -> str: ...
    @property
    def extension(self) -> str: ...
    @property
    def right_handed(self) -> bool: ...
    @property
    def mirrored(self) -> bool: ...
    @property
    def binary(self) -> bool: ...
    @property
    def leaves_out(self) -> list[str]: ...

def format_names() -> list[str]: ...
def formats() -> list[FormatInfo]: ...

class Mesh:
    """A triangle mesh: corners (a position with its unit normal) and triangles."""
    def __init__(
        self,
        positions: numpy.typing.ArrayLike,
        normals: numpy.typing.ArrayLike,
        triangles: numpy.typing.ArrayLike,
    ) -> None: ...
    @property
    def positions(self) -> numpy.typing.NDArray[numpy.float64]: ...
    @property
    def normals(self) -> numpy.typing.NDArray[numpy.float64]: ...
    @property
    def triangles(self) -> numpy.typing.NDArray[numpy.uint32]: ...
    @property
    def vertex_count(self) -> int: ...
    @property
    def triangle_count(self) -> int: ...
    @property
    def is_closed(self) -> bool: ...
    @property
    def area(self) -> float: ...
    @property
    def volume(self) -> float: ...

def superquadric_mesh(
    center: _Vector,
    radii: _Vector,
    exponents: _Vector,
    resolution: tuple[int, int] = (4, 4),
) -> Mesh: ...
def sphere_mesh(
    center: _Vector, radius: float, resolution: tuple[int, int] = (4, 4)
) -> Mesh: ...
def torus_mesh(
    center: _Vector,
    normal: _Vector,
    major_radius: float,
    minor_radius: float,
    resolution: tuple[int, int] = (4, 4),
) -> Mesh: ...
def cone_mesh(
    base: _Vector,
    base_radius: float,
    apex: _Vector,
    apex_radius: float,
    resolution: tuple[int, int] = (4, 4),
) -> Mesh: ...

class SceneWriter:
    """One scene in one format: in memory, or to a file put in place when it ends."""
    def __init__(self, format: str | SceneFormat, *, path: str | PathLike[str] | None = None) -> None: ...
    def text(self) -> str: ...
    def data(self) -> bytes: ...
    def close(self) -> None: ...
    @property
    def closed(self) -> bool: ...
    @property
    def path(self) -> Path | None: ...
    def __enter__(self) -> SceneWriter: ...
    def __exit__(
        self,
        exc_type: type[BaseException] | None,
        exc_value: BaseException | None,
        traceback: types.TracebackType | None,
    ) -> None: ...
    @property
    def format(self) -> SceneFormat: ...
    def set_format(self, format: str | SceneFormat) -> None: ...
    @property
    def surface_name(self) -> str: ...
    def set_surface_name(self, name: str) -> None: ...
    def set_mesh_resolution(self, u: int, v: int) -> None: ...
    @property
    def mesh_u(self) -> int: ...
    @property
    def mesh_v(self) -> int: ...
    def viewpoint(
        self,
        from_: _Vector,
        at: _Vector,
        up: _Vector,
        angle: float,
        aspect: float,
        hither: float,
        x_res: int,
        y_res: int,
    ) -> tuple[float, float, float]: ...
    def light(self, position: _Vector, intensity: float = 1.0) -> None: ...
    def background(self, color: _Vector) -> None: ...
    def surface(
        self,
        color: _Vector,
        ambient: float,
        diffuse: float,
        reflection: float,
        specular: float,
        highlight_angle: float,
        transmission: float,
        ior: float,
    ) -> str: ...
    def polygon(self, vertices: _Points) -> None: ...
    def patch(
        self, vertices: _Points, normals: _Points
    ) -> None: ...
    def cone(
        self,
        base: _Vector,
        base_radius: float,
        apex: _Vector,
        apex_radius: float,
        approximate: bool = False,
    ) -> None: ...
    def box(self, corner1: _Vector, corner2: _Vector) -> None: ...
    def sphere(self, center: _Vector, radius: float, approximate: bool = False) -> None: ...
    def torus(
        self,
        center: _Vector,
        normal: _Vector,
        major_radius: float,
        minor_radius: float,
        approximate: bool = False,
    ) -> None: ...
    @overload
    def mesh(self, mesh: Mesh) -> None: ...
    @overload
    def mesh(
        self,
        mesh: numpy.typing.ArrayLike,
        normals: numpy.typing.ArrayLike,
        triangles: numpy.typing.ArrayLike,
    ) -> None: ...
    @overload
    def superquadric(
        self, center: _Vector, radii: _Vector, exponents: _Vector
    ) -> None: ...
    # The spellings below are deprecated (a DeprecationWarning): they go in
    # the next release.
    @overload
    def superquadric(
        self,
        center: _Vector,
        radius_x: float,
        radius_y: float,
        radius_z: float,
        lat_exponent: float,
        lon_exponent: float,
    ) -> None: ...
    def cone_mesh(
        self, base: _Vector, base_radius: float, apex: _Vector, apex_radius: float
    ) -> None: ...
    def sphere_mesh(self, center: _Vector, radius: float) -> None: ...
    def torus_mesh(
        self,
        center: _Vector,
        normal: _Vector,
        major_radius: float,
        minor_radius: float,
    ) -> None: ...
