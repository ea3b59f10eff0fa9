"""The gallery of scenedemo's showcase with the readers that make test
installs: every picture, the figures of the agreement table against the
standing renderer tests' thresholds, the times, gallery.json and the
contact sheet."""
import json

import pytest

from conftest import (distinct_colours, expect_agreement_only_as_described, gallery_module,
                      gallery_tables, png_pixels, require_readers, rows_by_name, run_gallery)

WIDTH, HEIGHT = 320, 240
PICTURES = ["povray2-povray", "povray1-povray", "nff-tachyon", "polyray-polyray", "x3d-x_ite",
            "glb-threejs"]


@pytest.fixture(scope="module")
def showcase(tmp_path_factory):
    require_readers()
    out = tmp_path_factory.mktemp("showcase")
    run_gallery(out, "-s", f"{WIDTH}x{HEIGHT}", "-j", "8",
                "--only", "povray,tachyon,polyray,x_ite,threejs")
    return out


@pytest.mark.parametrize("name", PICTURES)
def test_every_picture_is_there_and_shows_a_scene(showcase, name):
    pixels = png_pixels(showcase / f"{name}.png")
    assert pixels.shape == (HEIGHT, WIDTH, 3)
    # The renderer tests ask this much of a picture of the showcase.
    assert distinct_colours(pixels) > 100


def test_agreement_table_holds_the_renderer_tests_figures(showcase):
    rows = rows_by_name(gallery_tables(showcase).tables["agreement"])
    assert sorted(rows) == sorted(["povray1 POV-Ray 3.7", "nff Tachyon",
                                   "polyray polyray stand-in", "x3d X_ITE in Chromium",
                                   "glb three.js in Chromium"])
    # Format, reader, agreement, "N of W*H", object pixels, POV-Ray's, how read,
    # brightness, colour, agrees.
    formats = gallery_module().formats.format_descriptions()
    x3d = rows["x3d X_ITE in Chromium"]
    assert float(x3d[2]) >= 0.95  # the X3D browser test's threshold
    assert x3d[6] == ("mirrored (right-handed format)" if formats["x3d"].mirrored else
                      "as drawn (right-handed, its readers show POV-Ray's picture)")
    # As the X3D browser test asks: the floor and the objects fill most of
    # POV-Ray's frame, and the background the rest.
    assert WIDTH * HEIGHT / 3 < int(x3d[5]) < WIDTH * HEIGHT * 9 / 10
    polyray = rows["polyray polyray stand-in"]
    assert float(polyray[2]) >= 0.97  # the meshes' threshold of the renderer tests
    assert polyray[6] == "as drawn (left-handed, as POV-Ray)"
    assert polyray[9] == "yes"
    # Both POV-Ray syntaxes draw one picture: the renderer test allows one
    # pixel in 400 to differ.
    assert float(rows["povray1 POV-Ray 3.7"][2]) >= 1 - 1 / 400
    assert rows["nff Tachyon"][6] == \
        "as drawn (right-handed, its readers show POV-Ray's picture)"
    for row in rows.values():
        agree = int(row[3].split(" of ")[0])
        assert row[3] == f"{agree} of {WIDTH * HEIGHT}"
        assert abs(float(row[2]) - agree / (WIDTH * HEIGHT)) < 1e-4


@pytest.mark.parametrize("name", ["x3d-x_ite", "glb-threejs", "polyray-polyray"])
def test_a_reader_that_draws_right_agrees_and_its_mirror_image_does_not(showcase, name):
    expect_agreement_only_as_described(showcase, name)


def test_gallery_json_has_a_record_for_every_picture(showcase):
    records = json.loads((showcase / "gallery.json").read_text())
    assert [f"{r['format']}-{r['reader']}" for r in records] == PICTURES
    for record in records:
        assert {"format", "reader", "wall", "cpu", "figures", "agrees"} <= set(record)
        assert record["wall"] > 0 and record["cpu"] > 0 and record["error"] is None
    assert records[0]["figures"] == {} and records[0]["agrees"] is None  # POV-Ray's own
    assert all(set(r["figures"]) == {"mask", "brightness", "colour"} for r in records[1:])


def test_times_table_has_each_readers_wall_and_cpu_time(showcase):
    tables = gallery_tables(showcase)
    rows = tables.tables["times"]
    assert [f"{r[0]}-{r[1]}" for r in rows] == [
        "povray2-POV-Ray 3.7", "povray1-POV-Ray 3.7", "nff-Tachyon",
        "polyray-polyray stand-in", "x3d-X_ITE in Chromium", "glb-three.js in Chromium"]
    for fmt, reader, program, threads, wall, cpu, result in rows:
        assert result == "drawn", (fmt, reader)
        assert int(threads) >= 1
        assert float(wall) > 0 and float(cpu) > 0, (fmt, reader)
    overhead = tables.paragraphs["overhead"]
    assert "writing the scenes took" in overhead and "the gallery's own work" in overhead


def test_contact_sheet_holds_every_picture(showcase):
    pixels = png_pixels(showcase / "gallery.png")
    # Three pictures a row, each with its two lines of label.
    height, width = pixels.shape[:2]
    assert width > 3 * WIDTH and height > 2 * HEIGHT
    assert distinct_colours(pixels) > 1000
