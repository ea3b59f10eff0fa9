"""The command line: scenelib-gallery [OPTIONS] [--meshes | --python FILE[:FUNCTION] |
-- COMMAND ARG...]."""
import argparse
import importlib.util
import os
import re
import sys
from pathlib import Path

from .gallery import DEFAULT_SIZE, PROGRAM, make_gallery
from .locations import import_scenelib
from .programs import DEFAULT_TIMEOUT
from .readers import READER_KEYS, READERS
from .scenes import CommandScene, FunctionScene, SceneFailure, ScenedemoScene, scenedemo_program

MESHES_SIZE = (128, 128)       # the meshes-only scene's camera


def load_function(spec):
    """FILE[:FUNCTION] as the function it names (write_scene unless told)."""
    file, _, name = spec.partition(":")
    if not name and re.match(r"^[A-Za-z]:[\\/]", spec) is None and ":" in spec:
        file, name = spec.rsplit(":", 1)
    name = name or "write_scene"
    path = Path(file)
    if not path.is_file():
        raise SceneFailure(f"--python {spec}: there is no file {file}")
    # The module first, from the folder it was built or installed in, so that
    # the user's file imports it whatever PYTHONPATH says.
    import_scenelib()
    loaded = importlib.util.spec_from_file_location(path.stem, path)
    module = importlib.util.module_from_spec(loaded)
    sys.path.insert(0, str(path.resolve().parent))
    try:
        loaded.loader.exec_module(module)
    except Exception as error:  # the user's file: say what went wrong in one line
        raise SceneFailure(f"--python {spec}: {type(error).__name__}: {error}") from None
    function = getattr(module, name, None)
    if not callable(function):
        raise SceneFailure(f"--python {spec}: {file} has no function {name}")
    return function, f"{path.name}:{name}"


def size_argument(text):
    match = re.fullmatch(r"(\d+)x(\d+)", text)
    if not match or not (1 <= int(match.group(1)) <= 8192 and 1 <= int(match.group(2)) <= 8192):
        raise argparse.ArgumentTypeError(f"'{text}' is not WIDTHxHEIGHT (1 to 8192 each)")
    return int(match.group(1)), int(match.group(2))


def program_argument(text):
    key, equals, program = text.partition("=")
    if not equals or key not in READER_KEYS or not program:
        raise argparse.ArgumentTypeError(
            f"'{text}' is not READER=PROGRAM with READER one of {', '.join(READER_KEYS)}")
    return key, program


class ArgumentParser(argparse.ArgumentParser):
    def error(self, message):
        # One line that says what is wrong, without the usage block.
        self.exit(2, f"{PROGRAM}: {message} (see {PROGRAM} --help)\n")


def argument_parser():
    parser = ArgumentParser(
        prog=PROGRAM, formatter_class=argparse.RawDescriptionHelpFormatter,
        usage=f"{PROGRAM} [OPTIONS] [--meshes | --python FILE[:FUNCTION] | -- COMMAND ARG...]",
        description="Writes one scene in every format scenelib has and draws it with every "
                    "reader at hand.",
        epilog="The scene is scenedemo's showcase unless told. COMMAND writes it on standard "
               "output for the format named by\n\"{format}\" in its arguments (appended where "
               "none is given); \"{width}\" and \"{height}\" are the size.\nReaders: " +
               ", ".join(f"{r.key} ({'/'.join(r.formats)})" for r in READERS) + ".")
    parser.add_argument("-o", "--output", default="gallery", metavar="DIR",
                        help="the folder for the pictures, gallery.png and gallery.html "
                             "(default: gallery)")
    parser.add_argument("-s", "--size", type=size_argument, metavar="WIDTHxHEIGHT",
                        help="the pictures' size (default: 320x240, 128x128 with --meshes)")
    parser.add_argument("-j", "--jobs", type=int, metavar="N",
                        help="cores to use at most (default: all)")
    parser.add_argument("--meshes", action="store_true",
                        help="scenedemo's meshes-only scene instead of the showcase")
    parser.add_argument("--python", metavar="FILE[:FUNCTION]",
                        help="the scene of a Python function (write_scene unless named) that "
                             "writes into a scenelib.SceneWriter")
    parser.add_argument("--only", metavar="NAMES", type=lambda s: s.split(","),
                        help="only these readers, formats or rows, by comma: "
                             "povray,x3d,nff-tachyon")
    parser.add_argument("--with", dest="programs", action="append", default=[],
                        type=program_argument, metavar="READER=PROGRAM",
                        help="the program for a reader (for x_ite and threejs: the browser)")
    parser.add_argument("--scenedemo", metavar="PROGRAM", help="the scenedemo to use")
    parser.add_argument("--pages", metavar="DIR",
                        help="the folder of x3d/view.html and gltf/view.html (default: the "
                             "pages built or installed with the gallery)")
    parser.add_argument("--timeout", type=float, default=DEFAULT_TIMEOUT, metavar="SECONDS",
                        help="the longest a reader may take (default: %(default)g)")
    parser.add_argument("--keep-work", action="store_true",
                        help="keep the scenes and the readers' folders in DIR/work-*")
    parser.add_argument("--quiet", action="store_true", help="no progress line")
    return parser


def main(argv=None):
    argv = list(sys.argv[1:] if argv is None else argv)
    command = None
    if "--" in argv:
        at = argv.index("--")
        argv, command = argv[:at], argv[at + 1:]
    parser = argument_parser()
    options = parser.parse_args(argv)
    if command == []:
        parser.error("-- needs a COMMAND after it")
    sources = sum([bool(command), options.meshes, bool(options.python)])
    if sources > 1:
        parser.error("give at most one of --meshes, --python and -- COMMAND")
    if options.jobs is not None and options.jobs < 1:
        parser.error(f"argument -j/--jobs: {options.jobs} is not a number of cores")
    try:
        if command:
            source = CommandScene(command)
        elif options.python:
            source = FunctionScene(*load_function(options.python))
        else:
            scenedemo = scenedemo_program(options.scenedemo)
            if not scenedemo or not os.access(scenedemo, os.X_OK):
                raise SceneFailure("cannot find scenedemo: build the project, or name it with "
                                   "--scenedemo PROGRAM")
            source = ScenedemoScene(scenedemo, options.meshes)
        size = options.size or (MESHES_SIZE if options.meshes else DEFAULT_SIZE)
        gallery = make_gallery(source, options.output, size, options.jobs, options.only,
                               dict(options.programs), options.pages, options.timeout,
                               not options.quiet, options.keep_work)
    except SceneFailure as error:
        print(f"{PROGRAM}: {error}", file=sys.stderr)
        return 1
    for missing in gallery.missing:
        print(f"{PROGRAM}: not found: {missing.line}", file=sys.stderr)
    for format_name in gallery.unread_formats:
        print(f"{PROGRAM}: no reader known for the format {format_name}", file=sys.stderr)
    failed = [j for j in gallery.jobs if j.error]
    for job in failed:
        print(f"{PROGRAM}: {job.name} failed: {job.error}", file=sys.stderr)
    drawn = len(gallery.jobs) - len(failed)
    print(f"{PROGRAM}: {drawn} pictures, {len(failed)} failed, {len(gallery.missing)} "
          f"readers not found; see {Path(options.output) / 'gallery.html'}", file=sys.stderr)
    if not gallery.jobs:
        print(f"{PROGRAM}: no reader of any format was found", file=sys.stderr)
        return 1
    return 0
