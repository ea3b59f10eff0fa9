# The two everyday commands:
#   make run          builds everything and renders the animation in run/
#   make test         builds and runs every test, then again under the sanitizers
# and the others:
#   make check        every test once, without the sanitizer pass
#   make check-core   the tests that need only the compiler, CMake, GoogleTest,
#                     giflib, pkg-config and Python's build packages: no renderer,
#                     browser, npm, type checker or German locale
#                     (ctest -LE readers/locale/typecheck)
#   make format-check the tracked C++ files against .clang-format
#   make bench        the benchmarks, in a Release build
#   make fuzz         the libFuzzer targets, FUZZ_SECONDS (60) each
#   make view-glb     the glTF viewer page on http://127.0.0.1:8000 (GLB=file shows that scene)
#   make validate-glb GLB=file   the Khronos glTF validator's report on file
#   make clean        removes the build trees and run/
# JOBS=N (default: one per core) runs N compilers and N tests at once; the
# Python module's pip build in the tests (setup.py) takes it too.
#
# Each target that builds installs the Debian packages it needs through apt-get when run
# as root, and otherwise prints the apt-get line to run.

# Only the commands and their own messages, not make's directory changes.
MAKEFLAGS += --no-print-directory
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
export JOBS

BUILD_PACKAGES = cmake make g++ libgif-dev
# The Python module and its tests: pybind11, pytest, numpy, pip and setuptools;
# Pillow for scenelib-gallery.
PYTHON_PACKAGES = python3-dev pybind11-dev python3-pybind11 python3-pytest python3-numpy python3-pip python3-setuptools python3-pil
# Debian's npm, for the browser tests' X_ITE, joins the list only where no npm
# is on PATH (a Node.js from elsewhere brings its own and conflicts with
# Debian's), so that a user who is not root gets one apt-get line for all.
NPM_PACKAGE = $(if $(shell command -v npm 2>/dev/null),,npm)
# check-core's tests need nothing beyond these; the others are labelled in
# tests/ with what they need (NEEDS in scenelib_add_test).
# nlohmann-json3-dev: the JSON the glb tests read back.
CORE_PACKAGES  = $(BUILD_PACKAGES) libgtest-dev libgmock-dev nlohmann-json3-dev pkg-config $(PYTHON_PACKAGES)
# mypy: the type checker the tests hold the Python module's stubs against.
OUTSIDE_LABELS = ^(readers|locale|typecheck)$$
# f3d and xvfb: F3D, the gallery's glb reader, in a virtual display; the
# DejaVu font for the gallery's contact sheet; admesh, the STL checker.
TEST_PACKAGES  = $(CORE_PACKAGES) locales povray tachyon assimp-utils admesh chromium mypy f3d xvfb fonts-dejavu-core $(NPM_PACKAGE)
FORMAT_PACKAGES = clang-format git
BENCH_PACKAGES = $(BUILD_PACKAGES) libbenchmark-dev libtinygltf-dev libassimp-dev povray $(PYTHON_PACKAGES)
FUZZ_PACKAGES  = $(BUILD_PACKAGES) clang libclang-rt-14-dev

.PHONY: all build run test check check-core format-check sanitize bench fuzz view-glb validate-glb clean

all: build

build:
	@tools/need-packages $(BUILD_PACKAGES)
	@# A first build leaves the tests out (they need GoogleTest); a tree that
	@# make test has configured keeps them.
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DSCENELIB_TESTS=OFF >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# The animation runs in a fresh run/ with the project's stand-ins for the
# renderer, the rename command and the animation assembler first on PATH.
run: build
	rm -rf run && mkdir run
	cd run && PATH="$(abspath $(BUILD))/platform/polyray:$(abspath $(BUILD))/platform/ren:$(abspath $(BUILD))/platform/dta:$$PATH" \
	    "$(abspath $(BUILD))/driver/superq"
	@echo "The animation is in $(CURDIR)/run/out.gif"

test: check sanitize

check:
	@tools/need-packages $(TEST_PACKAGES)
	@tools/need-locale de_DE.UTF-8
	@tools/need-npm examples/x3d  # X_ITE, for the page the browser tests draw with
	@tools/need-npm examples/gltf  # three.js and the Khronos glTF validator
	cmake -S . -B $(BUILD) -DSCENELIB_TESTS=ON -DSCENELIB_WERROR=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

check-core:
	@tools/need-packages $(CORE_PACKAGES)
	cmake -S . -B $(BUILD) -DSCENELIB_TESTS=ON -DSCENELIB_WERROR=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) -j $(JOBS) -LE '$(OUTSIDE_LABELS)' --output-on-failure

# clang-format reads .clang-format; the files are those git tracks.
format-check:
	@tools/need-packages $(FORMAT_PACKAGES)
	@files=$$(git ls-files '*.cpp' '*.h') && [ -n "$$files" ] || \
	    { echo "format-check: git lists no C++ files here (not a git checkout?)" >&2; exit 1; }; \
	    clang-format --dry-run --Werror $$files && echo "Every C++ file is formatted as .clang-format says"

sanitize:
	@tools/need-packages $(TEST_PACKAGES)
	@tools/need-locale de_DE.UTF-8
	@tools/need-npm examples/x3d
	@tools/need-npm examples/gltf
	cmake -S . -B $(ASAN_BUILD) -DSCENELIB_TESTS=ON -DSCENELIB_SANITIZE=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure
	@# Writers in many threads at once under ThreadSanitizer: only that test's program.
	cmake -S . -B $(TSAN_BUILD) -DSCENELIB_TESTS=ON "-DCMAKE_CXX_FLAGS=-fsanitize=thread -g" \
	    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target scenelib_thread_tests
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir $(TSAN_BUILD) -R '^SceneWriterThreads\.' --output-on-failure

# Release build without sanitizers; bench/ defines what run_benchmarks runs.
bench:
	@tools/need-packages $(BENCH_PACKAGES)
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DSCENELIB_TESTS=OFF -DSCENELIB_BENCH=ON >/dev/null
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	cmake --build $(BENCH_BUILD) --target run_benchmarks

# libFuzzer targets built with clang; each runs for FUZZ_SECONDS.
fuzz:
	@tools/need-packages $(FUZZ_PACKAGES)
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DSCENELIB_TESTS=OFF -DSCENELIB_FUZZ=ON >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) cmake --build $(FUZZ_BUILD) --target run_fuzzers

# The viewer page and the validator run on Node.js packages that npm installs
# into examples/gltf (git-ignored) the first time; Debian's nodejs only where
# no node is on PATH, as with npm above.
NODE_PACKAGE = $(if $(shell command -v node 2>/dev/null),,nodejs)
PORT ?= 8000

# The page is served from a folder of its own, with the scene beside it:
# browsers load a scene from http://, not from file://.
view-glb:
	@tools/need-packages python3 $(NODE_PACKAGE)
	@tools/need-npm examples/gltf
	@page=$$(mktemp -d) && trap 'rm -rf "$$page"' EXIT && \
	    ln -s "$(abspath examples/gltf)/view.html" "$(abspath examples/gltf)/node_modules" "$$page/" && \
	    if [ -n "$(GLB)" ]; then \
	        [ -f "$(GLB)" ] || { echo "view-glb: $(GLB) is not a file" >&2; exit 1; }; \
	        ln -s "$(abspath $(GLB))" "$$page/scene.glb"; query="?scene=scene.glb"; \
	    fi && \
	    echo "Open http://127.0.0.1:$(PORT)/view.html$$query (Ctrl-C stops the server)" && \
	    python3 -m http.server $(PORT) --bind 127.0.0.1 --directory "$$page" >/dev/null

validate-glb:
	@[ -n "$(GLB)" ] || { echo "validate-glb: name the file: make validate-glb GLB=scene.glb" >&2; exit 2; }
	@[ -f "$(GLB)" ] || { echo "validate-glb: $(GLB) is not a file" >&2; exit 1; }
	@tools/need-packages python3 $(NODE_PACKAGE)
	@tools/need-npm examples/gltf
	@report=$$(node tests/examples/gltf/validate.js examples/gltf "$(GLB)") && \
	    printf '%s\n' "$$report" | python3 -m json.tool

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) run
