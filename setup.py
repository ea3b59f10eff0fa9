"""Builds the Python module scenelib for pip with the project's own CMake
build, so that the wheel holds the very library the C++ programs link."""
import os
import re
import shutil
import subprocess
import sys
import sysconfig
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = Path(__file__).resolve().parent


def project_version():
    cmake_lists = (SOURCE / "CMakeLists.txt").read_text()
    return re.search(r"project\(scenelib VERSION ([0-9.]+)", cmake_lists).group(1)


def build_jobs():
    """The compilers to run at once: JOBS from the environment, as the
    Makefile takes it, or else one per core."""
    jobs = os.environ.get("JOBS", "")
    if not jobs:
        return os.cpu_count() or 2
    if not re.fullmatch(r"[0-9]+", jobs) or int(jobs) < 1:
        sys.exit(f"setup.py: JOBS must be a whole number from 1 up, not {jobs!r}")
    return int(jobs)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        jobs = build_jobs()
        build_dir = Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake", "-S", str(SOURCE), "-B", str(build_dir),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DSCENELIB_PROGRAMS=OFF", "-DSCENELIB_TESTS=OFF", "-DSCENELIB_PYTHON=ON",
            "-DBUILD_SHARED_LIBS=OFF",
            # The module is for the interpreter running this build.
            f"-DPython3_EXECUTABLE={sys.executable}",
        ]
        try:  # a pybind11 installed with pip into this interpreter
            import pybind11
            configure.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
        except ImportError:  # otherwise CMake finds the system's (pybind11-dev)
            pass
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build_dir), "--target", "scenelib_python",
                        "-j", str(jobs)], check=True)
        built = build_dir / "python" / ("scenelib" + sysconfig.get_config_var("EXT_SUFFIX"))
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)
        # The package's type stubs and its py.typed mark, by which a type
        # checker reads them for the installed module.
        shutil.copyfile(SOURCE / "python" / "scenelib.pyi", target.parent / "__init__.pyi")
        shutil.copyfile(SOURCE / "python" / "py.typed", target.parent / "py.typed")


# Installed as a package whose __init__ is the extension itself, so that
# its stubs and py.typed sit in the package as type checkers look for them;
# it imports as the one module scenelib, as from the build tree.
setup(
    version=project_version(),
    ext_modules=[Extension("scenelib.__init__", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    packages=[],  # the package is the extension above and its stubs
    zip_safe=False,
)
