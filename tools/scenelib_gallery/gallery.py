"""One gallery: the scene written once per format, drawn by every reader at
hand side by side, held against POV-Ray's picture and reported."""
import os
import shutil
import sys
import tempfile
import threading
import time
from pathlib import Path

from . import compare, report
from .formats import FormatsUnknown, format_descriptions, orientation, sized_scene
from .locations import LOCATIONS
from .pictures import PictureError, flat_colour, save_png
from .programs import DEFAULT_TIMEOUT, ReaderFailure, find_program
from .readers import READERS, ROW_ORDER, START_ORDER
from .scenes import SceneFailure

PROGRAM = "scenelib-gallery"
DEFAULT_SIZE = (320, 240)      # the showcase's own camera
# Chromium draws in a browser and a GPU process (SwiftShader) of its own.
BROWSER_CORES = 2
# POV-Ray's pictures, which the others are held against: the first one drawn.
REFERENCES = ("povray2-povray", "povray1-povray")


class Job:
    """One picture: a format drawn by a reader."""

    def __init__(self, description, reader):
        self.format, self.reader = description.name, reader
        self.extension = description.extension
        self.name = f"{self.format}-{reader.key}"
        self.program = ""
        self.scene = self.dir = self.pages = None
        self.size, self.threads, self.weight, self.timeout = None, 1, 1, DEFAULT_TIMEOUT
        self.wall = self.cpu = None
        self.picture = None
        self.error = None
        self.figures = None  # by name, against POV-Ray's picture (compare.figures)
        self.mask_counts = None  # (agreeing, objects here, objects in POV-Ray's)
        self.mirrored, self.orientation = orientation(description)

    def timed(self, run):
        self.wall, self.cpu = run.wall, run.cpu

    @property
    def tolerance(self):
        return compare.BROWSER_TOLERANCE if self.reader.browser else 0

    @property
    def png_name(self):
        return self.name + ".png"


class Missing:
    """A reader that is not at hand, and what to install for it."""

    def __init__(self, reader, formats, reason):
        self.reader, self.formats, self.reason = reader, formats, reason

    @property
    def line(self):
        return f"{self.reader.label} ({', '.join(self.formats)}): {self.reason}"


class Gallery:
    """What one run found: the jobs in the sheet's order, the readers not
    found, the formats no reader knows, and the gallery's own times."""

    def __init__(self):
        self.title = ""
        self.size = DEFAULT_SIZE
        self.jobs, self.missing, self.unread_formats, self.scene_errors = [], [], [], {}
        self.reference = None
        self.cores = 1
        self.times = {}

    def job(self, name):
        return next((j for j in self.jobs if j.name == name), None)


class Progress:
    """One line on standard error: rewritten in place on a terminal,
    otherwise one line per picture as it is done."""

    def __init__(self, total, stream=None, enabled=True):
        self.stream = stream or sys.stderr
        self.enabled = enabled
        self.live = enabled and self.stream.isatty()
        self.total, self.done, self.running = total, 0, []
        self.start = time.monotonic()
        self.lock = threading.Lock()
        self.stopped = threading.Event()
        if self.live:
            threading.Thread(target=self.tick, daemon=True).start()

    def tick(self):
        while not self.stopped.wait(0.25):
            self.show()

    def show(self):
        with self.lock:
            if not self.live:
                return
            running = ", ".join(j.name for j in self.running) or "-"
            line = (f"{PROGRAM}: {self.done} of {self.total} drawn; drawing {running} "
                    f"({time.monotonic() - self.start:.1f} s)")
            width = shutil.get_terminal_size((100, 20)).columns - 1
            self.stream.write("\r\033[K" + line[:width])
            self.stream.flush()

    def started(self, job):
        with self.lock:
            self.running.append(job)
        self.show()

    def finished(self, job):
        with self.lock:
            self.running.remove(job)
            self.done += 1
            if self.enabled and not self.live:
                how = f"failed: {job.error}" if job.error else f"{job.wall:.2f} s"
                self.stream.write(f"{PROGRAM}: {job.name} {how} ({self.done} of {self.total})\n")
                self.stream.flush()
        self.show()

    def close(self):
        self.stopped.set()
        if self.live:
            with self.lock:
                self.stream.write(f"\r\033[K{PROGRAM}: {self.done} of {self.total} drawn in "
                                  f"{time.monotonic() - self.start:.1f} s\n")
                self.stream.flush()


def locate_reader(reader, programs, pages):
    """(program, None) for a reader at hand, or (None, what to install)."""
    program = programs.get(reader.key)
    if program:
        found = shutil.which(program)
        if not found:
            return None, f"--with {reader.key}={program} names no program"
        program = found
    elif reader.browser:
        program = os.environ.get("SCENELIB_CHROMIUM") or find_program("chromium")
        if not program:
            return None, f"chromium is not on PATH: {reader.install}"
    elif reader.key == "polyray" and LOCATIONS.get("polyray") and \
            os.access(LOCATIONS["polyray"], os.X_OK):
        program = LOCATIONS["polyray"]
    else:
        program = find_program(reader.program)
        if not program:
            return None, f"{reader.program} is not on PATH: {reader.install}"
    for helper, package in reader.helpers:
        if not find_program(helper):
            return None, f"{helper} is not on PATH: install the Debian package {package}"
    if reader.browser:
        page = Path(pages) / reader.page / "view.html"
        if not page.is_file():
            return None, f"{page} is not there"
        if not (page.parent / reader.npm[1]).is_file():
            return None, (f"the npm package {reader.npm[0]} is not installed beside {page}: "
                          f"run npm ci in {page.parent}")
    return program, None


def share_cores(jobs, cores):
    """Every reader at once where the cores allow: the browsers take two
    cores each, the single-threaded readers one, and the readers that
    draw on several threads split the rest evenly."""
    browsers = [j for j in jobs if j.reader.browser]
    threaded = [j for j in jobs if j.reader.threaded and not j.reader.browser]
    single = [j for j in jobs if not j.reader.threaded and not j.reader.browser]
    left = cores - BROWSER_CORES * len(browsers) - len(single)
    share = max(1, left // len(threaded)) if threaded else 1
    for job in browsers:
        job.threads, job.weight = 1, min(cores, BROWSER_CORES)
    for job in single:
        job.threads, job.weight = 1, 1
    for job in threaded:
        job.threads = job.weight = min(cores, share)


def draw_all(jobs, cores, progress):
    """Draws the jobs side by side, never more threads at once than cores."""
    free = [cores]
    changed = threading.Condition()
    workers = []

    def draw(job):
        try:
            job.picture = job.reader.draw(job)
            flat = flat_colour(job.picture)
            if flat is not None:
                job.error = f"drew nothing but the one colour #{flat}"
        except (ReaderFailure, PictureError) as error:
            job.error = str(error)
        except Exception as error:  # a reader's surprise is that row's error, not the run's end
            job.error = f"{type(error).__name__}: {error}"
        finally:
            if job.wall is None:
                job.wall = job.cpu = 0.0
            with changed:
                free[0] += job.weight
                changed.notify_all()
            progress.finished(job)

    for job in sorted(jobs, key=lambda j: START_ORDER.index(j.reader.key)):
        with changed:
            changed.wait_for(lambda: free[0] >= job.weight)
            free[0] -= job.weight
        progress.started(job)
        worker = threading.Thread(target=draw, args=(job,))
        worker.start()
        workers.append(worker)
    for worker in workers:
        worker.join()


def parse_only(only):
    """The rows that --only names, as a test of a row: by its reader, its
    format or its own name (povray, x3d, nff-tachyon)."""
    if not only:
        return lambda format_name, key: True
    names = {n.strip() for n in only if n.strip()}
    return lambda format_name, key: bool({key, format_name, f"{format_name}-{key}"} & names)


def make_gallery(source, out_dir, size=DEFAULT_SIZE, cores=None, only=None, programs=None,
                 pages=None, timeout=DEFAULT_TIMEOUT, progress=True, keep_work=False):
    """Writes the scene of source in every format, draws each with every
    reader at hand and leaves the pictures, gallery.png and gallery.html in
    out_dir; returns the Gallery."""
    start, own_start = time.monotonic(), time.process_time()
    out_dir = Path(out_dir)
    programs = dict(programs or {})
    pages = Path(pages or LOCATIONS.get("pages") or "examples")
    gallery = Gallery()
    gallery.title, gallery.size = source.title, tuple(size)
    gallery.cores = cores or len(os.sched_getaffinity(0))
    try:
        out_dir.mkdir(parents=True, exist_ok=True)
        work = Path(tempfile.mkdtemp(prefix="work-", dir=out_dir) if keep_work
                    else tempfile.mkdtemp(prefix="scenelib-gallery-"))
    except OSError as error:
        raise SceneFailure(f"cannot make the folder {out_dir}: {error.strerror}") from None
    try:
        source.scratch = work
        try:
            descriptions = format_descriptions()
        except FormatsUnknown as error:
            raise SceneFailure(str(error)) from None
        formats = list(descriptions)
        wanted = parse_only(only)
        rows = [(f, k) for f, k in ROW_ORDER if f in formats and wanted(f, k)]
        known = {f for f, _ in ROW_ORDER}
        # A format without a camera (the mesh formats) has no picture of the
        # scene to compare.
        gallery.unread_formats = [f for f in formats if f != "none" and f not in known
                                  and "viewpoint" not in descriptions[f].leaves_out]

        readers = {r.key: r for r in READERS}
        located = {}
        for key in dict.fromkeys(k for _, k in rows):
            located[key] = locate_reader(readers[key], programs, pages)
            if located[key][0] is None:
                gallery.missing.append(Missing(readers[key], [f for f, k in rows if k == key],
                                               located[key][1]))
        jobs = []
        for format_name, key in rows:
            if located[key][0] is None:
                continue
            job = Job(descriptions[format_name], readers[key])
            job.program, job.size, job.timeout, job.pages = located[key][0], gallery.size, \
                timeout, pages
            job.dir = work / job.name
            job.dir.mkdir()
            jobs.append(job)
        gallery.jobs = jobs

        # The scenes, once per format, before any reader starts: a reader's
        # time is then its own.
        scenes_start, scene_cpu = time.monotonic(), 0.0
        scenes = work / "scenes"
        scenes.mkdir()
        for format_name, extension in dict.fromkeys((j.format, j.extension) for j in jobs):
            path = scenes / ("scene" + extension)
            try:
                run = source.write(format_name, path, gallery.size)
                scene_cpu += run.cpu
                path.write_bytes(sized_scene(format_name, path.read_bytes(), gallery.size))
            except (SceneFailure, ReaderFailure) as error:
                gallery.scene_errors[format_name] = f"the scene for {format_name}: {error}"
        for job in jobs:
            if job.format in gallery.scene_errors:
                job.error, job.wall, job.cpu = gallery.scene_errors[job.format], 0.0, 0.0
            else:
                job.scene = job.dir / ("scene" + job.extension)
                shutil.copyfile(scenes / job.scene.name, job.scene)
        gallery.times["scenes"] = (time.monotonic() - scenes_start, scene_cpu)

        drawing = [j for j in jobs if j.error is None]
        share_cores(drawing, gallery.cores)
        readers_start = time.monotonic()
        meter = Progress(len(drawing), enabled=progress)
        try:
            draw_all(drawing, gallery.cores, meter)
        finally:
            meter.close()
        gallery.times["readers"] = time.monotonic() - readers_start

        after_start = time.monotonic()
        compare_with_povray(gallery)
        for job in jobs:
            if job.picture is not None:
                save_png(job.picture, out_dir / job.png_name)
        report.save_contact_sheet(gallery, out_dir / "gallery.png")
        report.save_records(gallery, out_dir / "gallery.json")
        gallery.times["pictures"] = time.monotonic() - after_start
        gallery.times["total"] = time.monotonic() - start
        gallery.times["own_cpu"] = time.process_time() - own_start - source.own_cpu
        (out_dir / "gallery.html").write_text(report.gallery_html(gallery), encoding="utf-8")
    finally:
        if not keep_work:
            shutil.rmtree(work, ignore_errors=True)
    return gallery




def compare_with_povray(gallery):
    """Holds each picture against POV-Ray's (compare.held_against)."""
    reference = next((gallery.job(n) for n in REFERENCES
                      if gallery.job(n) and gallery.job(n).picture is not None and
                      not gallery.job(n).error), None)
    gallery.reference = reference
    if reference is None:
        return
    for job in gallery.jobs:
        if job is not reference and job.picture is not None:
            job.figures, job.mask_counts = compare.held_against(
                job.picture, reference.picture, job.mirrored, job.tolerance,
                reference.tolerance)
