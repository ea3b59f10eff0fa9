"""The gallery of scenedemo's meshes-only scene: the polyray stand-in's
picture covers the pixels of POV-Ray's, as the renderer tests hold."""
from conftest import gallery_tables, require_readers, rows_by_name, run_gallery

SIDE = 128


def test_polyray_standin_covers_povrays_pixels(tmp_path):
    require_readers()
    run_gallery(tmp_path, "--meshes", "--only", "povray,polyray")
    rows = rows_by_name(gallery_tables(tmp_path).tables["agreement"])
    fmt, reader, agreement, agreeing, objects, povray_objects = \
        rows["polyray polyray stand-in"][:6]
    assert float(agreement) >= 0.97
    assert agreeing.endswith(f" of {SIDE * SIDE}")
    # The objects fill a good part of the frame, so the agreement is not
    # that of two black pictures.
    assert int(objects) > SIDE * SIDE / 5 and int(povray_objects) > SIDE * SIDE / 5
