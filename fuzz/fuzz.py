"""Fuzzes every solver that reads input with AFL++, under AddressSanitizer and UBSan.

1. Builds the solvers with the AFL++ compiler and both sanitizers in build/fuzz (plain cmake
   call; the release build is left alone).
2. Writes one seed folder per family (allocate, select, split, balance, birthday, gridcount):
   its stored tests (examples, separating cases, test folders of builds.toml) and inputs of
   its generator (tools/tasks.py) of every shape, plus a dictionary of the tokens found there
   and of integer edge values.
3. Runs one afl-fuzz per solver, input on stdin, for --seconds each, --jobs at a time, with
   shortread.c preloaded so that most reads of stdin return a few bytes only.

Findings stay in build/fuzz/out/<solver>/default/{queue,crashes,hangs} until the next run,
which starts afresh; check.py then runs the release build over them.  Exits 0 once every
fuzzer has run its time (findings are check.py's to report); 1 when AFL++ is missing, the
build fails or a fuzzer cannot start.  A Ctrl-C or SIGTERM ends every fuzzer, and all that it
started, and waits for them; the status is then 128 plus the signal's number.
"""
import argparse
import collections
import concurrent.futures
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WORK = os.path.join(ROOT, "build", "fuzz")
SHIM = os.path.join(WORK, "shortread.so")  # cuts reads of standard input short (shortread.c)
sys.path.insert(0, os.path.join(ROOT, "tools"))
import processes  # noqa: E402
from manifest import FAMILIES, READERS, family_of, stored_tests  # noqa: E402
from tasks import TASKS  # noqa: E402

SANITIZE = "-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# Seeds beyond this size only slow the fuzzer down; the mutations find the large inputs.
MAX_SEED = 16 * 1024
# Seconds that afl-fuzz and afl-tmin have, once asked to stop (SIGTERM), to end their fork server
# and its run, which sit in a session of their own, before their group is killed.
GRACE = 10
EDGE_TOKENS = [b"0", b"-1", b"1", b"+0", b"-0", b"2147483647", b"-2147483648", b"2147483648",
               b"-2147483649", b"4294967296", b"9223372036854775807", b"-9223372036854775808",
               b"9223372036854775808", b"99999999999999999999"]


def family(solver):
    return family_of(solver).name


def seeds(fam):
    """The family's seeds, deduplicated, in a stable order: its stored tests (the examples, the
    separating cases, the test folders that builds.toml names), then inputs of its generator,
    of each of its shapes and small sizes."""
    found = []
    for path in stored_tests(FAMILIES[fam]):
        with open(path, "rb") as f:
            found.append(f.read())
    task, rng = TASKS[fam], random.Random(fam)
    for shape in task.options["shape"][0] if "shape" in task.options else [None]:
        for size in (1, 2, 3, 5, 8, 13):
            inst = task.generate(rng, size, **({"shape": shape} if shape else {}))
            found.append(task.text(inst).encode())
    return [s for s in dict.fromkeys(found) if 0 < len(s) <= MAX_SEED]


def dictionary(inputs):
    """AFL dictionary lines: the most common tokens of the seeds, then integer edge values."""
    counts = collections.Counter(t for s in inputs for t in s.split() if len(t) <= 32)
    tokens = dict.fromkeys([t for t, _ in counts.most_common(200)] + EDGE_TOKENS)
    quote = lambda t: "".join(chr(c) if 0x20 <= c < 0x7f and c not in b'"\\' else f"\\x{c:02x}" for c in t)
    return "".join(f'"{quote(t)}"\n' for t in tokens)


def write_seeds(fam):
    folder = os.path.join(WORK, "seeds", fam)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    inputs = seeds(fam) or [b"1\n"]
    for i, s in enumerate(inputs):
        with open(os.path.join(folder, f"seed{i:03}"), "wb") as f:
            f.write(s)
    with open(os.path.join(WORK, "seeds", fam + ".dict"), "w") as f:
        f.write(dictionary(inputs))
    return len(inputs)


def build(solvers, jobs):
    compiler = shutil.which("afl-clang-fast++") or shutil.which("afl-c++")
    env = dict(os.environ, AFL_QUIET="1")
    configure = ["cmake", "-S", ROOT, "-B", WORK, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                 f"-DCMAKE_CXX_COMPILER={compiler}", f"-DCMAKE_CXX_FLAGS={SANITIZE} -D_GLIBCXX_ASSERTIONS",
                 f"-DCMAKE_EXE_LINKER_FLAGS={SANITIZE}"]
    shim = ["cc", "-O2", "-shared", "-fPIC", "-o", SHIM, os.path.join(ROOT, "fuzz", "shortread.c"), "-ldl"]
    for cmd in (configure, ["cmake", "--build", WORK, "-j", str(jobs), "--target"] + solvers, shim):
        if processes.runner.to_end(cmd, subprocess.DEVNULL, env=env, stderr=None)[0] != 0:
            sys.exit(f"fuzz: the instrumented build failed: {' '.join(cmd)}")


def fuzz_env(memory):
    # afl-fuzz wants abort_on_error and symbolize=0.  An allocation beyond `memory` MiB for an
    # input of at most 1 MiB is a fault worth a crash report (under the sanitizer a failed
    # allocation never reaches the solver's new-handler).
    asan = (f"abort_on_error=1:symbolize=0:detect_leaks=0:malloc_context_size=0:allocator_may_return_null=1"
            f":max_allocation_size_mb={memory}:handle_segv=0:handle_sigbus=0"
            f":handle_abort=0:handle_sigfpe=0:handle_sigill=0:detect_odr_violation=0")
    ubsan = "halt_on_error=1:abort_on_error=1:symbolize=0:malloc_context_size=0:print_stacktrace=0"
    # The cores are shared: let the scheduler place the fuzzers rather than pinning them.
    return dict(os.environ, AFL_PRELOAD=SHIM, AFL_NO_UI="1", AFL_NO_AFFINITY="1", AFL_SKIP_CPUFREQ="1",
                AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES="1", ASAN_OPTIONS=asan, UBSAN_OPTIONS=ubsan)


def start(solver, args, env, limit):
    """Begins afl-fuzz on the solver; (the future of its run, its log, open until it ends)."""
    out = os.path.join(WORK, "out", solver)
    shutil.rmtree(out, ignore_errors=True)
    fam = family(solver)
    cmd = ["afl-fuzz", "-i", os.path.join(WORK, "seeds", fam), "-o", out,
           "-x", os.path.join(WORK, "seeds", fam + ".dict"), "-t", str(args.timeout), "-m", "none",
           "-V", str(args.seconds), "--", os.path.join(WORK, "bin", solver)]
    log = open(os.path.join(WORK, "logs", solver + ".log"), "w")
    return processes.runner.begin(cmd, log, limit, stderr=subprocess.STDOUT, env=env, grace=GRACE), log


def stats(solver):
    path = os.path.join(WORK, "out", solver, "default", "fuzzer_stats")
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return dict(re.match(r"(\w+)\s*:\s*(.*)", line).groups() for line in f if ":" in line)


def run_all(solvers, args):
    env = fuzz_env(args.memory)
    for d in ("logs", "out"):
        os.makedirs(os.path.join(WORK, d), exist_ok=True)
    waiting, running, failed = list(solvers), {}, []
    limit = args.seconds + 300  # afl-fuzz stops itself at --seconds; this is for a stuck one
    while waiting or running:
        while waiting and len(running) < args.jobs:
            solver = waiting.pop(0)
            running[solver] = start(solver, args, env, limit)
        concurrent.futures.wait([run for run, _ in running.values()], timeout=1,
                                return_when=concurrent.futures.FIRST_COMPLETED)
        for solver, (run, log) in list(running.items()):
            if run.done():
                del running[solver]
                log.close()
                try:
                    status = run.result()[0]
                except subprocess.TimeoutExpired:
                    status = f"none: still running after {limit} s, stopped"
                if status != 0 or stats(solver) is None:
                    failed.append(solver)
                    log = os.path.join(WORK, "logs", solver + ".log")
                    print(f"fuzz: afl-fuzz on {solver} failed (status {status}); "
                          f"end of {os.path.relpath(log, ROOT)}:")
                    with open(log, errors="replace") as f:
                        print("".join(f.readlines()[-15:]))
    return failed


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--seconds", type=int, default=180, help="fuzzing time per solver (default 180)")
    ap.add_argument("--jobs", type=int, default=os.cpu_count(), help="fuzzers at a time (default: all cores)")
    ap.add_argument("--timeout", type=int, default=1000, help="milliseconds before a run is a hang (1000)")
    ap.add_argument("--memory", type=int, default=1024, help="MiB in one allocation before a run is a crash (1024)")
    ap.add_argument("solvers", nargs="*", help=f"solvers to fuzz (default: all of {' '.join(READERS)})")
    args = ap.parse_args()
    for s in args.solvers:
        if s not in READERS:
            sys.exit(f"fuzz: {s} is not a solver that reads input; those are {' '.join(READERS)}")
    if not (shutil.which("afl-fuzz") and (shutil.which("afl-clang-fast++") or shutil.which("afl-c++"))):
        sys.exit("fuzz: AFL++ is not installed; it comes from the system's packages:\n"
                 "    apt-get update && apt-get install -y afl++")
    solvers = args.solvers or READERS
    processes.stop_on_signals()
    try:
        return fuzz(solvers, args)
    except processes.Stopped as stop:
        processes.runner.stop()
        print(f"fuzz: stopped by {signal.Signals(stop.signum).name}; every fuzzer it started has ended",
              file=sys.stderr)
        return 128 + stop.signum


def fuzz(solvers, args):
    processes.runner.start(max(args.jobs, 1))
    build(solvers, args.jobs)
    for fam in dict.fromkeys(map(family, solvers)):
        print(f"seeds for {fam}: {write_seeds(fam)}")
    waves = -(-len(solvers) // args.jobs)
    print(f"fuzzing {' '.join(solvers)}: {args.seconds} s each, {min(args.jobs, len(solvers))} at a time "
          f"(about {waves * args.seconds} s); logs in build/fuzz/logs", flush=True)
    failed = run_all(solvers, args)
    print(f"\n{'solver':10} {'seconds':>8} {'execs':>11} {'execs/s':>8} {'queue':>6} {'crashes':>8} "
          f"{'hangs':>6} {'coverage':>9}")
    for s in solvers:
        st = stats(s)
        if st:
            print(f"{s:10} {st['run_time']:>8} {st['execs_done']:>11} {float(st['execs_per_sec']):8.0f} "
                  f"{st['corpus_count']:>6} {st['saved_crashes']:>8} {st['saved_hangs']:>6} {st['bitmap_cvg']:>9}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
