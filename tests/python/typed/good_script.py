"""A user's script as the stubs should take it: every call of the README's
scenes, numpy arrays for vectors, and the results used as their types."""
import numpy as np

import scenelib

blob: scenelib.Mesh = scenelib.superquadric_mesh((0, 0, 0), radii=(1, 1, 1.5),
                                                  exponents=(0.5, 2.5), resolution=(8, 8))
rows: int = blob.positions.shape[0] + len(blob.triangles)
with scenelib.SceneWriter("pbrt", path="mesh.pbrt") as scene:
    up = scene.viewpoint((0, -6, 2), (0, 0, 0), (0, 0, 1), 45, 4 / 3, 0.01, 320, 240)
    scene.light([-5, -8, 10], intensity=0.5)
    scene.background((0.1, 0.1, 0.2))
    name: str = scene.surface((1, 0.2, 0.1), 0.2, 0.7, 0, 0.5, 5, 0, 1)
    scene.set_mesh_resolution(8, 8)
    scene.sphere(np.zeros(3), 1.5, approximate=True)
    scene.superquadric((0, 0, 3), radii=(1, 1, 1), exponents=(2, 2))
    scene.polygon([(0, 0, 0), (1, 0, 0), (1, 1, 0)])
    scene.mesh(blob)
    scene.mesh(np.zeros((3, 3)), np.tile([0.0, 0.0, 1.0], (3, 1)), [[0, 1, 2]])
    resolution: tuple[int, int] = (scene.mesh_u, scene.mesh_v)
    same: bool = scene.format == scenelib.SceneFormat.pbrt
    print(up[2] + 1.0, name.upper(), resolution, same, scene.surface_name, scenelib.__version__)

memory = scenelib.SceneWriter(scenelib.SceneFormat.glb)
memory.close()
glb: bytes = memory.data()
