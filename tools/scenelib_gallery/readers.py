"""The readers: each an entry in READERS with the formats it reads, the
program it runs, what to install where it is missing, and its draw
function, which runs the program on job.scene in job.dir and returns the
picture it wrote."""
import os
import re
from pathlib import Path

from .pictures import PictureError, read_picture
from .programs import ReaderFailure, check_run, last_words, run_program

BLENDER_SCRIPT = Path(__file__).resolve().parent / "blender_render.py"


class Reader:
    def __init__(self, key, label, formats, program, install, draw, threaded=True, page=None,
                 npm=None, helpers=()):
        self.key, self.label, self.formats = key, label, formats
        self.program, self.install, self.draw = program, install, draw
        self.threaded, self.page, self.npm = threaded, page, npm
        # (program, Debian package) that the reader runs its program under
        self.helpers = helpers

    @property
    def browser(self):
        return self.page is not None


def picture_of(path, program, size, kind):
    if not Path(path).is_file():
        raise ReaderFailure(f"{program} wrote no picture ({Path(path).name})")
    try:
        picture = read_picture(path, kind)
    except PictureError as error:
        raise ReaderFailure(f"{program}'s picture: {error}") from None
    height, width = picture.shape[:2]
    if (width, height) != tuple(size):
        raise ReaderFailure(f"{program} drew {width} by {height} pixels, "
                            f"not the {size[0]} by {size[1]} asked for")
    return picture


def drawn(job, args, name, picture, kind, env=None, stdin_file=None):
    """Runs args for job and returns the picture it wrote into job.dir as picture."""
    run = run_program(args, job.dir, env, job.timeout, stdin_file=stdin_file)
    job.timed(run)
    check_run(run, name)
    return picture_of(job.dir / picture, name, job.size, kind)


def draw_with_povray(job):
    d = job.dir
    (d / ".povray/3.7").mkdir(parents=True, exist_ok=True)
    # An empty user configuration, so that POV-Ray neither reads nor writes
    # the user's own settings.
    (d / ".povray/3.7/povray.conf").write_text("")
    env = dict(os.environ, HOME=str(d))
    w, h = job.size
    run = run_program([job.program, f"+I{job.scene.name}", "+Oout.tga", "+FT", f"+W{w}",
                       f"+H{h}", "-D", "-V", f"+WT{job.threads}"], d, env, job.timeout)
    job.timed(run)
    text = (run.out + run.err).decode("utf-8", "replace")
    if run.status != 0 or "Parse Error" in text:
        raise ReaderFailure(last_words(run, "povray"))
    return picture_of(d / "out.tga", "povray", job.size, "Targa")


def draw_with_tachyon(job):
    return drawn(job, [job.program, job.scene.name, "-o", "out.tga", "-format", "TARGA",
                       "-numthreads", str(job.threads)], "tachyon", "out.tga", "Targa")


def draw_with_polyray(job):
    return drawn(job, [job.program, "-t", str(job.threads), job.scene.name], "polyray",
                 "out.tga", "Targa")


def draw_with_pbrt(job):
    return drawn(job, [job.program, "--nthreads", str(job.threads), "--outfile", "out.png",
                       job.scene.name], "pbrt", "out.png", "PNG")


def draw_with_blender(job):
    w, h = job.size
    env = dict(os.environ, HOME=str(job.dir))
    return drawn(job, [job.program, "-b", "--factory-startup", "-noaudio",
                       "--python-exit-code", "1", "--python", str(BLENDER_SCRIPT), "--",
                       job.scene.name, str(job.dir / "out.tga"), str(w), str(h),
                       str(job.threads)], "blender", "out.tga", "Targa", env)


def draw_with_f3d(job):
    # F3D draws with OpenGL in a window, so in a virtual X display; it takes
    # the file's camera only when told to.
    w, h = job.size
    env = dict(os.environ, HOME=str(job.dir))
    return drawn(job, ["xvfb-run", "-a", "-s", f"-screen 0 {w}x{h}x24", job.program,
                       "--dry-run", "--camera-index=0", f"--resolution={w},{h}",
                       "--output=out.png", job.scene.name], "f3d", "out.png", "PNG", env)


def draw_with_rayshade(job):
    w, h = job.size
    return drawn(job, [job.program, "-R", str(w), str(h), "-O", "out.pic", job.scene.name],
                 "rayshade", "out.pic", "Rayshade")


def draw_with_qrt(job):
    # QRT reads its scene on standard input and writes the file the scene
    # names, whose name its lexer upper-cases.
    named = re.search(rb"FILE_NAME\s*=\s*(\S+)", job.scene.read_bytes())
    picture = named.group(1).decode("latin-1").upper() if named else "QRT.TGA"
    return drawn(job, [job.program], "qrt", picture, "QRT", stdin_file=job.scene)


def draw_with_vivid(job):
    # vivid NAME reads NAME.v and writes NAME.img.
    return drawn(job, [job.program, job.scene.stem], "vivid", job.scene.stem + ".img", "Vivid")


def draw_in_browser(job):
    from .browser import BrowserRun
    return BrowserRun(job).draw()


READERS = [
    Reader("povray", "POV-Ray 3.7", ("povray2", "povray1"), "povray",
           "install the Debian package povray", draw_with_povray),
    Reader("tachyon", "Tachyon", ("nff",), "tachyon", "install the Debian package tachyon",
           draw_with_tachyon),
    Reader("polyray", "polyray stand-in", ("polyray",), "polyray",
           "build the project (platform/polyray is the stand-in), or name it with "
           "--with polyray=PROGRAM", draw_with_polyray),
    Reader("x_ite", "X_ITE in Chromium", ("x3d",), "chromium",
           "install the Debian package chromium", draw_in_browser, threaded=False, page="x3d",
           npm=("x_ite", "node_modules/x_ite/dist/x_ite.min.js")),
    Reader("threejs", "three.js in Chromium", ("glb",), "chromium",
           "install the Debian package chromium", draw_in_browser, threaded=False, page="gltf",
           npm=("three", "node_modules/three/package.json")),
    Reader("pbrt", "pbrt-v4", ("pbrt",), "pbrt",
           "pbrt-v4 is not in Debian: build it and put its pbrt on PATH", draw_with_pbrt),
    Reader("blender", "Blender", ("glb", "x3d"), "blender",
           "install the Debian package blender", draw_with_blender),
    Reader("f3d", "F3D", ("glb",), "f3d", "install the Debian package f3d", draw_with_f3d,
           threaded=False, helpers=(("xvfb-run", "xvfb"),)),
    Reader("rayshade", "Rayshade", ("rayshade",), "rayshade",
           "Rayshade is not in Debian: put a rayshade on PATH, or name it with "
           "--with rayshade=PROGRAM", draw_with_rayshade, threaded=False),
    Reader("qrt", "QRT", ("qrt",), "qrt",
           "QRT is not in Debian: put a qrt on PATH, or name it with --with qrt=PROGRAM",
           draw_with_qrt, threaded=False),
    Reader("vivid", "Vivid", ("vivid",), "vivid",
           "Vivid is not in Debian (its vivid is another program): name it with "
           "--with vivid=PROGRAM", draw_with_vivid, threaded=False),
]
READER_KEYS = [r.key for r in READERS]

# The order of the contact sheet and of the tables: POV-Ray's picture,
# which the others are held against, first.
ROW_ORDER = [("povray2", "povray"), ("povray1", "povray"), ("nff", "tachyon"),
             ("polyray", "polyray"), ("x3d", "x_ite"), ("glb", "threejs"), ("pbrt", "pbrt"),
             ("glb", "blender"), ("x3d", "blender"), ("glb", "f3d"), ("rayshade", "rayshade"),
             ("qrt", "qrt"), ("vivid", "vivid")]
# Who starts first when not all fit at once: the slow starters.
START_ORDER = ["x_ite", "threejs", "blender", "f3d", "pbrt", "povray", "polyray", "tachyon",
               "rayshade", "qrt", "vivid"]
