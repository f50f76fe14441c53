"""Benchmark driver: times each solver as a whole process against a reference on the same input.

Cases come from the modules cases_*.py of the bench folder (or of --cases DIR); each defines
CASES, a list of dicts:
  name            what the case is, as shown in the table; BENCH=word picks cases by its words
  gen             the generator command (first word: a program in the tools folder), whose stdout
                  is the input; run once and kept in the cache folder under the case's name
  solvers         the solvers to time on it (or programs of the tools folder)
  reference       the reference command (default: parse_ref, the parse-only reader)
  bound           a lower-bound command, timed beside the others: the ratio to it shows how far
                  a solver is from what no solution can avoid (no verdict is taken on it)
  target          the largest allowed ratio of solver to reference processor time
  memory_mib      the memory that the case needs, which the machine must have available
  runs            timed runs of each program (default 7, at least 7)
  reference_runs  timed runs of the reference, when fewer (a slow reference: 1, say); such a
                  reference gets no warm-up run
  max_peak_mib    the largest allowed peak resident memory of a solver, in MiB
  same_answer     the solvers' output must be the reference's
Each program gets one untimed warm-up run, then the programs take turns, run by run, so that a
change in the machine's load hits them alike.  Every run is timed by the measure tool in wall
time and in processor time (user + system).  The verdict takes the ratio of the minimum
processor times, which noise moves least (noise only ever adds time, and another process on a
shared machine takes wall time from a program but little processor time), and a case that
misses its target is measured once more and judged on both rounds.  Each program's row shows
the median and the spread (min-max) of both times, its peak resident memory, both ratios of
minimums to the reference and the ratio to the bound in processor time.  A program that fails
or crashes is reported as such and fails its case, and a case whose memory the machine does not
have available is not run and says so.  A solver, the reference or the bound may be a command of
several words: each word that names a program of the solvers' or the tools' folder is that
program (["piped", "select1"] is the tool piped running the solver select1).

A line is printed as each case starts, and on a terminal the runs as they go.  The results are
written as JSON to the cache folder (results/COMMIT-TIME.json) and to --json FILE, after each
case.  On SIGTERM or SIGINT every program it started is ended and its temporary files removed.
"""
import argparse
import datetime
import glob
import importlib.util
import json
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile

SOURCE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(SOURCE, "..", "tools"))
import processes  # noqa: E402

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


def resolve(cmd, tools, solvers=None):
    """The command with its first word a program of the tools' folder (or of the solvers' one,
    where one of them is there) and each later word that names one of those programs its path."""
    def where(word, first):
        for folder in ([solvers] if solvers else []) + [tools]:
            if os.path.exists(os.path.join(folder, word)):
                return os.path.join(folder, word)
        return os.path.join(tools, word) if first else word
    return [where(cmd[0], True)] + [where(word, False) for word in cmd[1:]]


def label(cmd):
    return " ".join(cmd) if isinstance(cmd, list) else cmd


def available_mib():
    """The memory available for new programs, from /proc/meminfo; None where it cannot be read."""
    try:
        with open("/proc/meminfo") as f:
            for line in f:
                if line.startswith("MemAvailable:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return None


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
        try:
            with open(path + ".tmp", "wb") as out:
                status, err = processes.runner.to_end(resolve(case["gen"], tools), out)
            if status != 0:
                raise Failed(f"the generator {cmd} {ending(status)}: {err.decode(errors='replace').strip()}")
            os.replace(path + ".tmp", path)
        finally:
            if os.path.exists(path + ".tmp"):
                os.remove(path + ".tmp")
        with open(stamp, "w") as f:
            f.write(cmd)
    return path


def timed(cmd, path, tools):
    """One run through the measure tool: (wall seconds, processor seconds, peak resident MiB, stdout)."""
    with tempfile.NamedTemporaryFile() as out:
        status, err = processes.runner.to_end([os.path.join(tools, "measure"), path, out.name] + cmd, subprocess.DEVNULL)
        # The last line is measure's own; any before it are the program's standard error.
        *said, last = err.decode(errors="replace").strip().split("\n")
        fields = last.split()
        if status != 0 or len(fields) != 4:
            raise Failed(f"{os.path.basename(cmd[0])} could not be run: {err.decode(errors='replace').strip()}")
        wall, cpu, peak, status = float(fields[0]), float(fields[1]), int(fields[2]), int(fields[3])
        if status != 0:
            why = f": {said[0][:200]}" if said else ""
            raise Failed(f"{os.path.basename(cmd[0])} {ending(status)}{why}")
        return wall, cpu, peak / 1024, out.read()


class Progress:
    """The run under way, on one line that each run overwrites; shown on a terminal only."""

    def __init__(self):
        self.shown = sys.stdout.isatty()

    def show(self, text):
        if self.shown:
            print(f"\r\033[K  {text}", end="", flush=True)

    def clear(self):
        if self.shown:
            print("\r\033[K", end="", flush=True)


def measure(programs, path, tools, runs, reference_runs, progress):
    """For the reference (programs[0]) and each solver: (wall times, processor times, peak MiB,
    stdout of the last run).

    After a warm-up run of each (none for a reference timed fewer times), the programs take turns,
    run by run, so that a change in the machine's load shows in all of them alike and not in one
    program's block of runs.
    """
    names = [os.path.basename(cmd[0]) for cmd in programs]
    for i, cmd in enumerate(programs):
        if i > 0 or reference_runs == runs:
            progress.show(f"warm-up: {names[i]}")
            timed(cmd, path, tools)
    results = [[] for _ in programs]
    for turn in range(runs):
        for i, (cmd, got) in enumerate(zip(programs, results)):
            if i > 0 or turn < reference_runs:
                progress.show(f"run {turn + 1} of {runs}: {names[i]}" +
                              (f" (last {got[-1][0]:.3f} s, processor {got[-1][1]:.3f} s)" if got else ""))
                got.append(timed(cmd, path, tools))
    progress.clear()
    return [([r[0] for r in got], [r[1] for r in got], max(r[2] for r in got), got[-1][3]) for got in results]


def spread(times):
    return f"{statistics.median(times):8.3f} {min(times):7.3f}-{max(times):<7.3f}"


WIDTH = 16  # of the program column


def bench_case(case, args, progress):
    """Times the case and prints its rows; returns its results for the JSON record."""
    runs = max(case.get("runs", MIN_RUNS), MIN_RUNS)
    reference_runs = min(case.get("reference_runs", runs), runs)
    programs = [resolve(case.get("reference", ["parse_ref"]), args.tools, args.solvers)]
    for solver in case["solvers"]:
        programs.append(resolve(solver if isinstance(solver, list) else [solver], args.tools, args.solvers))
    bound = "bound" in case
    if bound:
        programs.append(resolve(case["bound"], args.tools, args.solvers))
    record = {"name": case["name"], "target": case["target"], "max_peak_mib": case.get("max_peak_mib"), "passed": False}
    print(f"{case['name']}: {len(case['solvers'])} against {label(case.get('reference', ['parse_ref']))}, "
          f"{runs} runs each, processor-time target {case['target']:.3g}", flush=True)
    try:
        need, have = case.get("memory_mib"), available_mib()
        if need and have is not None and have < need:
            raise Failed(f"not run: it needs {need:.0f} MiB of memory, and the machine has {have:.0f} MiB available")
        for cmd in programs:
            if not os.access(cmd[0], os.X_OK):
                raise Failed(f"{os.path.basename(cmd[0])} is not built (in {args.solvers} or {args.tools})")
        progress.show("generating the input")
        path = input_file(case, args.tools, args.cache)
        ref, *rest = measure(programs, path, args.tools, runs, reference_runs, progress)
        # A miss is measured once more, all programs taking turns again, and judged on the
        # minimum over both rounds: a slower build misses twice, while a burst of load that
        # slowed one program through all of its runs (seen about once in ten on a shared
        # machine) seldom comes back.
        solved = rest[:-1] if bound else rest
        if any(min(cpu) / min(ref[1]) > case["target"] for _, cpu, _, _ in solved):
            print("  a target missed: measuring once more", flush=True)
            again = measure(programs, path, args.tools, runs, reference_runs, progress)
            ref, *rest = [(w + v, c + d, max(p, q), o) for (w, c, p, o), (v, d, q, _) in zip([ref, *rest], again)]
    except Failed as e:
        progress.clear()
        print(f"  FAILED: {e}", flush=True)
        record["failure"] = str(e)
        return record
    lower = rest.pop() if bound else None
    short = "  under 0.3 s: too short for a steady verdict" if min(ref[1]) < 0.3 else ""
    print(f"  {'program':{WIDTH}} {'wall s':>8} {'spread':>15} {'proc s':>8} {'spread':>15} {'peak MiB':>9} "
          f"{'wall x':>7} {'proc x':>7} {'x bound':>7}")
    print(f"  {'reference':{WIDTH}} {spread(ref[0])} {spread(ref[1])} {ref[2]:9.1f}{short}", flush=True)
    record["programs"] = [{"program": label(case.get("reference", ["parse_ref"])), "wall": ref[0], "cpu": ref[1],
                           "peak_mib": ref[2]}]
    if lower:
        print(f"  {'bound':{WIDTH}} {spread(lower[0])} {spread(lower[1])} {lower[2]:9.1f} "
              f"{min(lower[0]) / min(ref[0]):7.3f} {min(lower[1]) / min(ref[1]):7.3f}", flush=True)
        record["bound"] = {"program": label(case["bound"]), "wall": lower[0], "cpu": lower[1], "peak_mib": lower[2]}
    passed = True
    for solver, (wall, cpu, peak, out) in zip(case["solvers"], rest):
        ratio = min(cpu) / min(ref[1])
        to_bound = min(cpu) / min(lower[1]) if lower else None
        faults = []
        if ratio > case["target"]:
            faults.append("MISSED")
        if "max_peak_mib" in case and peak > case["max_peak_mib"]:
            faults.append(f"PEAK ABOVE {case['max_peak_mib']:.0f} MiB")
        if case.get("same_answer") and out != ref[3]:
            faults.append("ANSWER DIFFERS")
        passed &= not faults
        print(f"  {label(solver):{WIDTH}} {spread(wall)} {spread(cpu)} {peak:9.1f} {min(wall) / min(ref[0]):7.3f} "
              f"{ratio:7.3f} {f'{to_bound:7.3f}' if lower else ' ' * 7} {'  '.join(faults) or 'ok'}", flush=True)
        record["programs"].append({"program": label(solver), "wall": wall, "cpu": cpu, "peak_mib": peak,
                                   "wall_ratio": min(wall) / min(ref[0]), "cpu_ratio": ratio,
                                   "bound_ratio": to_bound, "faults": faults})
    record["passed"] = passed
    return record


def commit():
    """The checked-out commit, with -dirty for changes not committed; "unknown" outside git."""
    p = subprocess.run(["git", "-C", SOURCE, "describe", "--always", "--dirty"], capture_output=True, text=True)
    return p.stdout.strip() if p.returncode == 0 else "unknown"


def main():
    ap = argparse.ArgumentParser(description="Times the solvers against references; exit status 1 when a case fails.")
    build = os.path.normpath(os.path.join(SOURCE, "..", "build", "release"))
    ap.add_argument("--solvers", default=os.path.join(build, "bin"), help="folder of the solvers")
    ap.add_argument("--tools", default=os.path.join(build, "bench"),
                    help="folder of the generators, references and measure")
    ap.add_argument("--cache", default=os.path.join(build, "bench-cache"),
                    help="folder for the generated inputs and the results")
    ap.add_argument("--cases", default=SOURCE, help="folder of the cases_*.py modules")
    ap.add_argument("--json", metavar="FILE", help="write the results to FILE too")
    ap.add_argument("--list", action="store_true", help="list the cases (those chosen) and stop")
    ap.add_argument("only", nargs="*", help="run only the cases with one of these as a whole word of their name "
                                            "(default: the words of $BENCH)")
    args = ap.parse_args()
    only = args.only or os.environ.get("BENCH", "").split()
    cases = [c for c in load_cases(args.cases) if chosen(c, only)]
    if args.list:
        for case in cases:
            print(f"{case['name']:38} {case['target']:<7.3g} {', '.join(map(label, case['solvers']))}")
        return 0
    if not cases:
        print(f"no case has one of these words in its name: {' '.join(only)}", file=sys.stderr)
        return 1
    processes.stop_on_signals()
    now = datetime.datetime.now(datetime.timezone.utc)
    results = {"commit": commit(), "started": now.isoformat(timespec="seconds"), "solvers": args.solvers,
               "cases": []}
    outputs = [os.path.join(args.cache, "results", f"{results['commit']}-{now:%Y%m%dT%H%M%SZ}.json")]
    outputs += [args.json] if args.json else []
    progress = Progress()
    try:
        for case in cases:
            results["cases"].append(bench_case(case, args, progress))
            for output in outputs:
                os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
                with open(output, "w") as f:
                    json.dump(results, f, indent=1)
    except processes.Stopped as stop:
        processes.runner.stop()
        progress.clear()
        print(f"stopped by {signal.Signals(stop.signum).name}; every program it started has ended", file=sys.stderr)
        return 128 + stop.signum
    failed = [case["name"] for case in results["cases"] if not case["passed"]]
    print(f"failed: {', '.join(failed)}" if failed else f"all {len(cases)} cases ok")
    print(f"results in {' and '.join(outputs)}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
