"""Shared pieces of the Python module's tests.

ctest runs them with the module's build directory on PYTHONPATH and the
programs they compare with in the environment (see CMakeLists.txt).
"""
import os
import subprocess
import sys

import pytest

sys.path.insert(0, os.path.dirname(__file__))  # showcase.py


def environment_path(variable):
    value = os.environ.get(variable)
    if not value:
        pytest.fail(f"{variable} is not set: run these tests through ctest")
    return value


def environment_fixture(name, variable):
    """The fixture name: the path that ctest puts in variable."""
    return pytest.fixture(scope="session", name=name)(lambda: environment_path(variable))


scenedemo = environment_fixture("scenedemo", "SCENEDEMO")
frame_text = environment_fixture("frame_text", "FRAME_TEXT")
polyray = environment_fixture("polyray", "POLYRAY")
source_dir = environment_fixture("source_dir", "SCENELIB_SOURCE_DIR")


def output_of(command, **options):
    """What command writes on standard output; a failure fails the test."""
    done = subprocess.run(command, capture_output=True, text=True, **options)
    if done.returncode != 0:
        pytest.fail(f"{command} ended with {done.returncode}: {done.stderr}")
    return done.stdout


def assert_same_text(actual, expected):
    """Equal texts, or a failure that shows the first line where they part."""
    if actual == expected:
        return
    actual_lines = actual.splitlines(keepends=True)
    expected_lines = expected.splitlines(keepends=True)
    for number, (got, wanted) in enumerate(zip(actual_lines, expected_lines), start=1):
        if got != wanted:
            pytest.fail(f"line {number}: {got!r}, expected {wanted!r}")
    pytest.fail(f"{len(actual_lines)} lines, expected {len(expected_lines)}; "
                f"the first {min(len(actual_lines), len(expected_lines))} agree")
