"""The superquadric animation's first frame, written from Python into
superq.pi: the same Polyray text as the animation's own frame 0."""
import math

import scenelib

size = 1.5             # the superquadric's radius; the floor touches its south pole
w = 20 * size          # half the floor's width
brightness = 1 / math.sqrt(3)

with scenelib.SceneWriter("polyray", path="superq.pi") as scene:
    scene.set_mesh_resolution(4, 4)
    scene.viewpoint(from_=(1, 5, 1.5), at=(0, 0, 0), up=(0, 0, 1),
                    angle=45, aspect=1, hither=0.01, x_res=64, y_res=64)
    scene.background((0, 0, 0))
    for position in [(4, 3, 2), (1, -4, 4), (-3, 1, 5)]:
        scene.light(position, intensity=brightness)

    scene.surface(color=(1, 0.75, 0.33), ambient=0.2, diffuse=0.8, reflection=0,
                  specular=0, highlight_angle=0, transmission=0, ior=1)
    scene.polygon([(w, w, -size), (-w, w, -size), (-w, -w, -size), (w, -w, -size)])

    scene.surface(color=(1, 0.5, 0.8), ambient=0.2, diffuse=0.7, reflection=0,
                  specular=0.3, highlight_angle=5, transmission=0, ior=1)
    # Frame 0 has both exponents 1: the sphere.
    scene.superquadric((0, 0, 0), radii=(size, size, size), exponents=(1, 1))
