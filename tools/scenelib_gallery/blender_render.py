"""Run inside Blender by the gallery: imports the scene, takes its camera and
renders it with Cycles on the CPU (EEVEE and the workbench need a GPU).

    blender -b --python blender_render.py -- SCENE PICTURE WIDTH HEIGHT THREADS
"""
import builtins
import math
import sys

import addon_utils
import bpy

scene_file, picture, width, height, threads = sys.argv[sys.argv.index("--") + 1:]


def fail(reason):
    print("Error: " + reason, file=sys.stderr)
    sys.exit(1)


def light_x3d_as_its_readers_do(scene):
    """The importer makes an X3D light of intensity I a Blender light of I
    watts, which falls off with the square of the distance, and keeps the
    Principled materials' default specular, which X3D's specularColor (0 on
    the floor) does not ask for.  The scene's point lights (attenuation
    1 0 0) light a surface at any distance with I: a Blender light without
    falloff does, at I 4 pi^2 watts (a diffuse surface a metre from a
    point light of P watts has a radiance of P / (4 pi^2))."""
    for light in (o.data for o in scene.objects if o.type == "LIGHT"):
        light.shadow_soft_size = 0.0
        if light.type != "POINT":
            continue
        light.energy *= 4 * math.pi ** 2
        light.use_nodes = True
        nodes, links = light.node_tree.nodes, light.node_tree.links
        falloff = nodes.new("ShaderNodeLightFalloff")
        falloff.inputs["Strength"].default_value = 1.0
        links.new(falloff.outputs["Constant"], nodes["Emission"].inputs["Strength"])
    for material in bpy.data.materials:
        principled = material.node_tree and material.node_tree.nodes.get("Principled BSDF")
        if principled:
            principled.inputs["Specular"].default_value = 0.0


bpy.ops.wm.read_factory_settings(use_empty=True)
if scene_file.endswith(".glb"):
    # Blender 3.4's glTF importer still uses numpy.bool, which the numpy
    # beside it no longer has.
    import numpy

    if not hasattr(numpy, "bool"):
        numpy.bool = bool
    addon_utils.enable("io_scene_gltf2", default_set=True)
    # The glTF lights' candela taken as they are, as three.js takes them
    # (an irradiance of intensity / distance squared), where the standard
    # mode's 683 lumens to the watt leave the scene nearly dark.
    bpy.ops.import_scene.gltf(filepath=scene_file,
                              convert_lighting_mode="COMPAT")
else:
    addon_utils.enable("io_scene_x3d", default_set=True)
    from io_scene_x3d import import_x3d

    # Blender 3.4's X3D importer opens the file in mode "rU", which
    # Python 3.11 no longer takes.
    def open_without_u(file, mode="r", *args, **kwargs):
        return builtins.open(file, mode.replace("U", ""), *args, **kwargs)

    import_x3d.open = open_without_u
    if "FINISHED" not in bpy.ops.import_scene.x3d(filepath=scene_file):
        fail("Blender could not import " + scene_file)
scene = bpy.context.scene
if not scene_file.endswith(".glb"):
    light_x3d_as_its_readers_do(scene)
cameras = [o for o in scene.objects if o.type == "CAMERA"]
if not cameras:
    fail("the imported scene has no camera")
scene.camera = cameras[0]
if not scene_file.endswith(".glb"):
    # X3D's field of view spans the picture's smaller side; the importer
    # leaves Blender to lay it across the larger one.
    camera, angle = cameras[0].data, cameras[0].data.angle
    if int(width) >= int(height):
        camera.sensor_fit, camera.angle_y = "VERTICAL", angle
    else:
        camera.sensor_fit, camera.angle_x = "HORIZONTAL", angle
# The colours as the other readers show them, not lifted by the Filmic
# view, and without the dither that would speckle a flat background.  X3D's
# colours are those of the screen, and its readers light them there: its
# picture is Blender's as rendered, with no conversion to sRGB, where
# glTF's colours are linear and its picture is converted.
scene.view_settings.view_transform = "Standard" if scene_file.endswith(".glb") else "Raw"
scene.render.dither_intensity = 0.0
scene.render.engine = "CYCLES"
scene.cycles.device = "CPU"
scene.cycles.samples = 16
scene.cycles.use_denoising = False
scene.render.resolution_x = int(width)
scene.render.resolution_y = int(height)
scene.render.resolution_percentage = 100
scene.render.threads_mode = "FIXED"
scene.render.threads = int(threads)
scene.render.image_settings.file_format = "TARGA_RAW"
scene.render.image_settings.color_mode = "RGB"
scene.render.filepath = picture
bpy.ops.render.render(write_still=True)
