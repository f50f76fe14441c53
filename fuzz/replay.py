"""Replays one input on the fuzz build as the fuzzer ran it, or minimises it with afl-tmin.

    python3 fuzz/replay.py SOLVER INPUT            # stdout, stderr (sanitizer report) and status
    python3 fuzz/replay.py SOLVER INPUT SMALLER    # afl-tmin: SMALLER fails the same way

Same sanitizer settings and short reads as fuzz.py; the report is symbolized here.
"""
import os
import signal
import sys

import fuzz
import processes


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    solver, path = sys.argv[1], sys.argv[2]
    program = os.path.join(fuzz.WORK, "bin", solver)
    env = fuzz.fuzz_env(1024)
    if len(sys.argv) == 4:
        processes.stop_on_signals()
        try:
            return processes.runner.to_end(["afl-tmin", "-i", path, "-o", sys.argv[3], "-m", "none", "--", program],
                                           None, env=env, stderr=None, grace=fuzz.GRACE)[0]
        except processes.Stopped as stop:
            print(f"replay: stopped by {signal.Signals(stop.signum).name}; afl-tmin has ended", file=sys.stderr)
            return 128 + stop.signum
    env["ASAN_OPTIONS"] = env["ASAN_OPTIONS"].replace("symbolize=0", "symbolize=1")
    env["UBSAN_OPTIONS"] = env["UBSAN_OPTIONS"].replace("symbolize=0", "symbolize=1").replace(
        "print_stacktrace=0", "print_stacktrace=1")
    env["LD_PRELOAD"] = fuzz.SHIM
    with open(path, "rb") as f:
        out, err, status = processes.run(program, f.read(), timeout=None, env=env, from_file=True)
    sys.stdout.write(f"stdout: {out[:2000]!r}\nstatus: {status}\nstderr:\n")
    sys.stdout.write(err.decode("utf-8", "replace"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
