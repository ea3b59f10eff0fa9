"""The superquadric at 64 by 64 in Polyray written from Python, against the
same call from C++ (python_peer_bench), on the same sink, in the same run.

    python_bench.py PEER_PROGRAM [ROUNDS]

The module comes from PYTHONPATH.  The two take turns, ROUNDS times (7), so
that a busy machine slows both alike.  The ratio is Python's time over
C++'s, of each side's fastest call (the one other jobs disturbed least) and,
beside it, of their medians.
"""
import json
import statistics
import subprocess
import sys
import time

import scenelib

RESOLUTION = 64
SIZE = 1.5
EXPONENT = 1.6
CALLS_PER_ROUND = 3
CEILING = 1.10  # Python may cost at most a tenth more


def python_times(calls):
    times = []
    with scenelib.SceneWriter("polyray", path="/dev/null") as scene:
        scene.set_mesh_resolution(RESOLUTION, RESOLUTION)
        scene.set_surface_name("txt001")
        for _ in range(calls):
            start = time.perf_counter()
            scene.superquadric((0.0, 0.0, 0.0), (SIZE, SIZE, SIZE), (EXPONENT, EXPONENT))
            times.append(time.perf_counter() - start)
    return times


def cpp_times(peer, calls):
    done = subprocess.run([peer, "--benchmark_format=json", f"--benchmark_repetitions={calls}"],
                          capture_output=True, text=True, check=True)
    runs = json.loads(done.stdout)["benchmarks"]
    return [run["real_time"] / 1e3 for run in runs if run["run_type"] == "iteration"]


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(f"usage: {sys.argv[0]} PEER_PROGRAM [ROUNDS]")
    peer = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) == 3 else 7
    from_python, from_cpp = [], []
    for _ in range(rounds):
        from_cpp += cpp_times(peer, CALLS_PER_ROUND)
        from_python += python_times(CALLS_PER_ROUND)
    patches = 4 * RESOLUTION * (8 * RESOLUTION - 2)
    print(f"superquadric {RESOLUTION}x{RESOLUTION}, Polyray, {patches} patches, "
          f"{len(from_python)} calls each:")
    print("               fastest    median")
    for side, times in (("from C++", from_cpp), ("from Python", from_python)):
        print(f"  {side:11} {min(times) * 1e3:7.1f} ms {statistics.median(times) * 1e3:7.1f} ms")
    ratio = min(from_python) / min(from_cpp)
    median_ratio = statistics.median(from_python) / statistics.median(from_cpp)
    verdict = "within" if ratio <= CEILING else "OVER"
    print(f"  Python / C++ time: {ratio:.3f} ({verdict} the ceiling of {CEILING:.2f}); "
          f"of the medians {median_ratio:.3f}")


if __name__ == "__main__":
    main()
