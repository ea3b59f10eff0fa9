"""scenedemo's two scenes (examples/showcase.cpp), call for call, from Python."""

SPHERE_IN_FRONT = (1.5, -1.5, 1.0)
SPHERE_RADIUS = 1.0
SUPERQUADRIC_CENTER = (0.0, 5.0, 1.4)


def write_superquadric_piece(scene):
    scene.superquadric(SUPERQUADRIC_CENTER, radii=(1.2, 1.2, 1.2), exponents=(0.5, 1.6))


def write_curved_row(scene, y, approximate):
    scene.cone((-4.5, y, 0.0), 1.0, (-4.5, y, 2.0), 0.3, approximate)
    scene.cone(base=[-1.5, y, 0.0], base_radius=0.7, apex=[-1.5, y, 2.0], apex_radius=0.7,
               approximate=approximate)
    scene.sphere((SPHERE_IN_FRONT[0], y, SPHERE_IN_FRONT[2]), SPHERE_RADIUS, approximate)
    scene.torus((4.5, y, 1.0), (0.0, -1.0, 1.0), 0.9, 0.3, approximate=approximate)


def write_showcase(scene):
    scene.set_mesh_resolution(6, 6)
    scene.viewpoint((0.0, -13.0, 7.0), (0.0, 1.5, 1.0), (0.0, 0.0, 1.0), 45.0, 4.0 / 3.0, 0.01,
                    320, 240)
    scene.background((0.1, 0.15, 0.3))
    scene.light((-10.0, -12.0, 15.0))
    scene.light((12.0, -8.0, 6.0), intensity=0.4)

    scene.surface((0.7, 0.7, 0.65), 0.2, 0.8, 0.0, 0.0, 0.0, 0.0, 1.0)
    scene.polygon([(-8.0, -5.0, 0.0), (8.0, -5.0, 0.0), (8.0, 8.0, 0.0), (-8.0, 8.0, 0.0)])

    scene.surface((0.9, 0.2, 0.15), 0.15, 0.7, 0.0, 0.5, 5.0, 0.0, 1.0)
    write_curved_row(scene, 2.0, False)
    write_curved_row(scene, SPHERE_IN_FRONT[1], True)

    scene.surface(color=(0.6, 0.65, 0.7), ambient=0.1, diffuse=0.5, reflection=0.4,
                  specular=0.8, highlight_angle=3.0, transmission=0.0, ior=1.0)
    scene.box((-5.0, 4.5, 0.0), (-3.0, 6.5, 2.0))

    scene.surface((0.8, 0.9, 1.0), 0.1, 0.3, 0.1, 0.6, 2.0, 0.7, 1.5)
    write_superquadric_piece(scene)

    scene.surface((0.2, 0.8, 0.3), 0.2, 0.7, 0.0, 0.3, 10.0, 0.0, 1.0)
    scene.patch([(3.0, 5.0, 0.2), (6.0, 5.0, 0.2), (4.5, 5.5, 2.8)],
                [(-0.5, -1.0, 0.0), (0.5, -1.0, 0.0), (0.0, -1.0, 0.5)])


def write_meshes_only(scene):
    scene.viewpoint((6.0, -9.0, 4.5), (0.9, 1.0, 1.1), (0.0, 0.0, 1.0), 26.0, 1.0, 0.01, 128, 128)
    scene.background((0.0, 0.0, 0.0))
    scene.light((-10.0, -12.0, 15.0), 1.0)
    scene.surface((1.0, 1.0, 1.0), 0.4, 0.6, 0.0, 0.0, 0.0, 0.0, 1.0)
    scene.sphere(SPHERE_IN_FRONT, SPHERE_RADIUS, approximate=True)
    write_superquadric_piece(scene)
