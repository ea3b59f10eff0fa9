"""Where the scene comes from: scenedemo, a command of the user's, or a
Python function that writes into a scenelib.SceneWriter."""
import re
import shlex
import time
from pathlib import Path

from .locations import LOCATIONS, import_scenelib
from .programs import Run, find_program, last_words, run_program


class SceneFailure(Exception):
    pass


class SceneSource:
    """scratch is a folder it may run programs in."""
    scratch = None
    own_cpu = 0.0  # CPU time spent in this process writing the scenes


class ScenedemoScene(SceneSource):
    def __init__(self, program, meshes):
        self.program, self.meshes = program, meshes
        self.title = "scenedemo's " + ("meshes-only scene" if meshes else "showcase")

    def write(self, format_name, path, size):
        args = [self.program] + (["--meshes"] if self.meshes else []) + [format_name]
        run = run_program(args, path.parent, None, stdout_file=path)
        if run.status != 0:
            raise SceneFailure(last_words(run, Path(self.program).name))
        return run


class CommandScene(SceneSource):
    def __init__(self, command):
        self.command = command
        self.title = " ".join(shlex.quote(a) for a in command)

    def write(self, format_name, path, size):
        fields = {"format": format_name, "width": str(size[0]), "height": str(size[1])}
        args = [re.sub(r"\{(format|width|height)\}", lambda m: fields[m.group(1)], a)
                for a in self.command]
        if not any("{format}" in a for a in self.command):
            args.append(format_name)
        run = run_program(args, path.parent, None, stdout_file=path)
        if run.status != 0:
            raise SceneFailure(last_words(run, Path(self.command[0]).name))
        if path.stat().st_size == 0:
            raise SceneFailure(f"{Path(self.command[0]).name} wrote nothing for {format_name}")
        return run


class FunctionScene(SceneSource):
    def __init__(self, function, title=None):
        self.function = function
        self.title = title or getattr(function, "__qualname__", "the scene function")
        self.module = import_scenelib()
        if self.module is None:
            raise SceneFailure("the Python module scenelib cannot be imported: build it "
                               "(SCENELIB_PYTHON) or install it with pip")

    def write(self, format_name, path, size):
        start, cpu = time.monotonic(), time.process_time()
        try:
            writer = self.module.SceneWriter(format_name, path=str(path))
            try:
                self.function(writer)
            finally:
                writer.close()
        except Exception as error:  # the user's function: any error is that format's row
            raise SceneFailure(f"{self.title} raised {type(error).__name__}: {error}") from None
        finally:
            used = time.process_time() - cpu
            self.own_cpu += used
        return Run(0, b"", b"", time.monotonic() - start, used)


def scenedemo_program(named):
    return named or LOCATIONS.get("scenedemo") or find_program("scenedemo")
