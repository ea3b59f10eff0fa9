import scenelib

scene = scenelib.SceneWriter("nff")
scene.sphere((0, 0, 0), "1.5")
