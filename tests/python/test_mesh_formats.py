"""The mesh formats from Python: the binary ones' bytes from data() after
close(), OBJ's text from text(), and a path that writes OBJ's materials
beside it; the 3MF package read back by zipfile (every entry's CRC) and its
model by an XML parser."""
import io
import struct
import xml.etree.ElementTree as ElementTree
import zipfile

import pytest

import scenelib

CORE = "{http://schemas.microsoft.com/3dmanufacturing/core/2015/02}"


def two_shapes(scene):
    scene.viewpoint((0, -6, 2), (0, 0, 0), (0, 0, 1), 45, 4 / 3, 0.01, 320, 240)
    scene.set_mesh_resolution(4, 4)
    scene.surface((1, 0.2, 0.1), 0.2, 0.7, 0, 0.5, 5, 0, 1)
    scene.sphere((0, 0, 1), 1)
    scene.surface((0.2, 0.9, 0.1), 0.2, 0.7, 0, 0.5, 5, 0, 1)
    scene.box((2, 2, 0), (3, 3, 1))


def written(format_name, write=two_shapes):
    scene = scenelib.SceneWriter(format_name)
    write(scene)
    scene.close()
    return scene.data()


def test_the_3mf_package_reads_back_with_every_crc():
    archive = zipfile.ZipFile(io.BytesIO(written("3mf")))
    assert archive.testzip() is None
    assert archive.namelist() == ["[Content_Types].xml", "_rels/.rels", "3D/3dmodel.model"]
    assert all(i.compress_type == zipfile.ZIP_STORED for i in archive.infolist())
    for name in ("[Content_Types].xml", "_rels/.rels"):
        ElementTree.fromstring(archive.read(name))
    model = ElementTree.fromstring(archive.read("3D/3dmodel.model"))
    assert model.get("unit") == "millimeter"
    bases = model.findall(f"{CORE}resources/{CORE}basematerials/{CORE}base")
    assert [(b.get("name"), b.get("displaycolor")) for b in bases] == [
        ("txt000", "#FF331A"), ("txt001", "#33E61A")]
    objects = model.findall(f"{CORE}resources/{CORE}object")
    assert [o.get("pindex") for o in objects] == ["0", "1"]
    items = model.findall(f"{CORE}build/{CORE}item")
    assert [i.get("objectid") for i in items] == [o.get("id") for o in objects]
    for o in objects:
        vertices = o.findall(f"{CORE}mesh/{CORE}vertices/{CORE}vertex")
        for t in o.findall(f"{CORE}mesh/{CORE}triangles/{CORE}triangle"):
            corners = {int(t.get(k)) for k in ("v1", "v2", "v3")}
            assert len(corners) == 3 and max(corners) < len(vertices)
    # The box's eight corners, its twelve triangles; +Z up: z from 0 to 1.
    box = objects[1].findall(f"{CORE}mesh/{CORE}vertices/{CORE}vertex")
    assert len(box) == 8
    assert sorted({float(v.get("z")) for v in box}) == [0, 1]


def test_binary_formats_come_from_data_after_close():
    scene = scenelib.SceneWriter("stl")
    two_shapes(scene)
    with pytest.raises(ValueError, match=r"^data\(\): a stl scene is written whole when it ends"):
        scene.data()
    scene.close()
    data = scene.data()
    (count,) = struct.unpack_from("<I", data, 80)
    assert len(data) == 84 + 50 * count
    assert written("ply").startswith(b"ply\nformat binary_little_endian 1.0\n")


def test_a_path_writes_the_obj_and_its_materials(tmp_path):
    with scenelib.SceneWriter("obj", path=tmp_path / "shapes.obj") as scene:
        two_shapes(scene)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["shapes.mtl", "shapes.obj"]
    obj = (tmp_path / "shapes.obj").read_text()
    assert obj.startswith("mtllib shapes.mtl\no object1\nusemtl txt000\n")
    mtl = (tmp_path / "shapes.mtl").read_text()
    assert mtl.startswith("newmtl txt000\nKd 0.7 0.14 0.07\n")


def test_obj_on_a_stream_names_its_materials_only():
    scene = scenelib.SceneWriter("obj")
    two_shapes(scene)
    text = scene.text()
    scene.close()
    assert scene.text().startswith("o object1\nusemtl txt000\nv ")
    assert text == ""
