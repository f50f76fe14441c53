"""Benchmark driver: times each solver as a whole process against a reference on the same input.

Cases come from the modules bench/cases_*.py; each defines CASES, a list of dicts:
  name            what the case is, as shown in the table; BENCH=word picks cases by its words
  gen             the generator command (first word: a program in the tools folder), whose stdout
                  is the input; run once and kept in the cache folder under the case's name
  solvers         the solvers to time on it (or programs of the tools folder)
  reference       the reference command (default: parse_ref, the parse-only reader)
  target          the largest allowed ratio of solver time to reference time
  runs            timed runs of each program (default 7, at least 7)
  reference_runs  timed runs of the reference, when fewer (a slow reference: 1, say); such a
                  reference gets no warm-up run
  max_peak_mib    the largest allowed peak resident memory of a solver, in MiB
  same_answer     the solvers' output must be the reference's
Each program gets one untimed warm-up run, then the programs take turns, run by run, so that a
change in the machine's load hits them alike.  The verdict takes the ratio of the minimum times,
which noise moves least (noise only ever adds time), and a case that misses its target is
measured once more and judged on both rounds; the table also shows the median and the
spread (min-max) of each program's times and its peak resident memory.  A program that fails or
crashes is reported as such and fails its case.
"""
import argparse
import glob
import importlib.util
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile

MIN_RUNS = 7


class Failed(Exception):
    """A program of the case did not end normally; the message says how."""


def load_cases(folder):
    cases = []
    for path in sorted(glob.glob(os.path.join(folder, "cases_*.py"))):
        found = importlib.util.spec_from_file_location(os.path.basename(path)[:-3], path)
        module = importlib.util.module_from_spec(found)
        found.loader.exec_module(module)
        cases += module.CASES
    return cases


def chosen(case, only):
    """Whether one of the words `only` is a whole word of the case's name."""
    return not only or any(re.search(rf"(?<![\w^]){re.escape(o)}(?![\w^])", case["name"]) for o in only)


def resolve(cmd, tools):
    return [os.path.join(tools, cmd[0])] + list(cmd[1:])


def ending(status):
    if status > 128:
        try:
            return f"was killed by {signal.Signals(status - 128).name}"
        except ValueError:
            pass
    return f"ended with status {status}"


def input_file(case, tools, cache):
    os.makedirs(cache, exist_ok=True)
    path = os.path.join(cache, "".join(ch if ch.isalnum() else "_" for ch in case["name"]) + ".in")
    stamp = path + ".cmd"
    cmd = " ".join(case["gen"])
    if not (os.path.exists(path) and os.path.exists(stamp) and open(stamp).read() == cmd):
        with open(path + ".tmp", "wb") as out:
            p = subprocess.run(resolve(case["gen"], tools), stdout=out, stderr=subprocess.PIPE)
        if p.returncode != 0:
            raise Failed(f"the generator {cmd} {ending(p.returncode)}: {p.stderr.decode(errors='replace').strip()}")
        os.replace(path + ".tmp", path)
        with open(stamp, "w") as f:
            f.write(cmd)
    return path


def timed(cmd, path, tools):
    """One run through the measure tool: (seconds, peak resident MiB, stdout)."""
    with tempfile.NamedTemporaryFile() as out:
        p = subprocess.run([os.path.join(tools, "measure"), path, out.name] + cmd, capture_output=True)
        # The last line is measure's own; any before it are the program's standard error.
        *said, last = p.stderr.decode(errors="replace").strip().split("\n") or [""]
        fields = last.split()
        if p.returncode != 0 or len(fields) != 3:
            raise Failed(f"{os.path.basename(cmd[0])} could not be run: {p.stderr.decode(errors='replace').strip()}")
        seconds, peak, status = float(fields[0]), int(fields[1]), int(fields[2])
        if status != 0:
            why = f": {said[0][:200]}" if said else ""
            raise Failed(f"{os.path.basename(cmd[0])} {ending(status)}{why}")
        return seconds, peak / 1024, out.read()


def measure(programs, path, tools, runs, reference_runs):
    """For the reference (programs[0]) and each solver: (times, peak MiB, stdout of the last run).

    After a warm-up run of each (none for a reference timed fewer times), the programs take turns,
    run by run, so that a change in the machine's load shows in all of them alike and not in one
    program's block of runs.
    """
    for i, cmd in enumerate(programs):
        if i > 0 or reference_runs == runs:
            timed(cmd, path, tools)
    results = [[] for _ in programs]
    for turn in range(runs):
        for i, (cmd, got) in enumerate(zip(programs, results)):
            if i > 0 or turn < reference_runs:
                got.append(timed(cmd, path, tools))
    return [([r[0] for r in got], max(r[1] for r in got), got[-1][2]) for got in results]


def spread(times):
    return f"{statistics.median(times):9.3f} {min(times):7.3f}-{max(times):<7.3f}"


def bench_case(case, args):
    """Times the case and prints its rows; True when it passes."""
    runs = max(case.get("runs", MIN_RUNS), MIN_RUNS)
    reference_runs = min(case.get("reference_runs", runs), runs)
    programs = [resolve(case.get("reference", ["parse_ref"]), args.tools)]
    for solver in case["solvers"]:
        program = os.path.join(args.solvers, solver)
        programs.append([program if os.path.exists(program) else os.path.join(args.tools, solver)])
    try:
        for cmd in programs:
            if not os.access(cmd[0], os.X_OK):
                raise Failed(f"{os.path.basename(cmd[0])} is not built (in {args.solvers} or {args.tools})")
        path = input_file(case, args.tools, args.cache)
        ref, *rest = measure(programs, path, args.tools, runs, reference_runs)
        # A miss is measured once more, all programs taking turns again, and judged on the
        # minimum over both rounds: a slower build misses twice, while a burst of load that
        # slowed one program through all of its runs (seen about once in ten on a shared
        # machine) seldom comes back.
        if any(min(times) / min(ref[0]) > case["target"] for times, _, _ in rest):
            again = measure(programs, path, args.tools, runs, reference_runs)
            ref, *rest = [(t + u, max(p, q), o) for (t, p, o), (u, q, _) in zip([ref, *rest], again)]
    except Failed as e:
        print(f"{case['name']:38} FAILED: {e}", flush=True)
        return False
    short = "  under 0.3 s: too short for a steady verdict" if min(ref[0]) < 0.3 else ""
    print(f"{case['name']:38} {'reference':10} {spread(ref[0])} {ref[1]:9.1f}{short}", flush=True)
    passed = True
    for solver, (times, peak, out) in zip(case["solvers"], rest):
        ratio = min(times) / min(ref[0])
        faults = []
        if ratio > case["target"]:
            faults.append("MISSED")
        if "max_peak_mib" in case and peak > case["max_peak_mib"]:
            faults.append(f"PEAK ABOVE {case['max_peak_mib']} MiB")
        if case.get("same_answer") and out != ref[2]:
            faults.append("ANSWER DIFFERS")
        passed &= not faults
        print(f"{'':38} {solver:10} {spread(times)} {peak:9.1f} {ratio:7.3f} {case['target']:7.3f} "
              f"{'  '.join(faults) or 'ok'}", flush=True)
    return passed


def main():
    ap = argparse.ArgumentParser(description="Times the solvers against references; exit status 1 when a case fails.")
    build = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build", "release"))
    ap.add_argument("--solvers", default=os.path.join(build, "bin"), help="folder of the solvers")
    ap.add_argument("--tools", default=os.path.join(build, "bench"),
                    help="folder of the generators, references and measure")
    ap.add_argument("--cache", default=os.path.join(build, "bench-cache"), help="folder for the generated inputs")
    ap.add_argument("--list", action="store_true", help="list the cases (those chosen) and stop")
    ap.add_argument("only", nargs="*", help="run only the cases with one of these as a whole word of their name "
                                            "(default: the words of $BENCH)")
    args = ap.parse_args()
    only = args.only or os.environ.get("BENCH", "").split()
    cases = [c for c in load_cases(os.path.dirname(os.path.abspath(__file__))) if chosen(c, only)]
    if args.list:
        for case in cases:
            print(f"{case['name']:38} {' '.join(case['solvers'])}")
        return 0
    if not cases:
        print(f"no case has one of these words in its name: {' '.join(only)}", file=sys.stderr)
        return 1
    print(f"{'case':38} {'program':10} {'median s':>9} {'spread s':>15} {'peak MiB':>9} {'ratio':>7} {'target':>7}")
    failed = [case["name"] for case in cases if not bench_case(case, args)]
    print(f"failed: {', '.join(failed)}" if failed else f"all {len(cases)} cases ok")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
