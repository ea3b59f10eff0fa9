"""scenelib_gallery: one scene in every format scenelib writes, drawn by
every reader at hand, side by side.

    scenelib-gallery [OPTIONS]                          scenedemo's showcase
    scenelib-gallery [OPTIONS] --meshes                 scenedemo's meshes-only scene
    scenelib-gallery [OPTIONS] -- COMMAND ARG...        a scene that COMMAND writes
    scenelib-gallery [OPTIONS] --python FILE[:FUNC]     a scene that a Python function writes

COMMAND writes the scene on its standard output for the format whose name
stands in place of "{format}" in its arguments (appended as the last
argument where no "{format}" is given); "{width}" and "{height}" become the
picture size.  FUNC (write_scene unless named) gets a scenelib.SceneWriter
for each format and writes the scene into it.  From Python:

    import scenelib_gallery
    scenelib_gallery.run(write_scene, "out", size=(480, 360))

The folder (-o, "gallery" unless told) receives FORMAT-READER.png for each
picture, gallery.png (the pictures on one labelled contact sheet),
gallery.html (the pictures, each reader's wall and CPU time, and how each
picture agrees with POV-Ray's) and gallery.json (the same figures for
scripts).

The package's modules: readers (the renderers and viewers, one entry
each), pictures (reading what they write), browser (a viewer page in
headless Chromium), compare (the figures against POV-Ray's picture),
report (the contact sheet, the page and the records), scenes (where the
scene comes from), gallery (one run) and cli (the command line).
"""
from .gallery import DEFAULT_SIZE, make_gallery
from .programs import DEFAULT_TIMEOUT
from .scenes import FunctionScene

__all__ = ["run", "make_gallery"]


def run(write_scene, out_dir="gallery", size=DEFAULT_SIZE, jobs=None, readers=None,
        programs=None, pages=None, timeout=DEFAULT_TIMEOUT, progress=True, title=None):
    """The gallery of the scene that write_scene(writer) writes into a
    scenelib.SceneWriter, once for each format, in out_dir.  readers
    limits it to some readers or rows ("povray", "nff-tachyon"); programs
    maps a reader to its program ({"polyray": "/path/to/polyray"}).
    Returns the Gallery: its jobs hold each picture's times, error and
    figures against POV-Ray's picture."""
    return make_gallery(FunctionScene(write_scene, title), out_dir, size, jobs, readers,
                        programs, pages, timeout, progress)
