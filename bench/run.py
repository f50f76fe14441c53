"""Benchmark driver: times each solver as a whole process against a reference on the same input.

Cases come from the modules bench/cases_*.py; each defines CASES, a list of dicts:
  name       what the case is, as shown in the table
  gen        the generator command (first word: a program in the tools folder), whose stdout is
             the input; run once and kept in the cache folder under the case's name
  solvers    the solvers to time on it (or programs of the tools folder)
  reference  the reference command (default: parse_ref, the parse-only reader)
  target     the largest allowed ratio of solver time to reference time
  runs       timed runs of each program (default 5)
Each program gets one untimed warm-up run, then the programs take turns for `runs` timed runs;
the table shows the median wall time, the spread (min-max), the peak resident memory and the
ratio of medians.  Where a
program's output differs from the reference's and the case sets `same_answer`, that is shown.
"""
import argparse
import glob
import importlib.util
import os
import statistics
import subprocess
import sys
import tempfile


def load_cases(folder, only):
    cases = []
    for path in sorted(glob.glob(os.path.join(folder, "cases_*.py"))):
        found = importlib.util.spec_from_file_location(os.path.basename(path)[:-3], path)
        module = importlib.util.module_from_spec(found)
        found.loader.exec_module(module)
        cases += [c for c in module.CASES if not only or any(o in c["name"] for o in only)]
    return cases


def resolve(cmd, tools):
    return [os.path.join(tools, cmd[0])] + list(cmd[1:])


def input_file(case, tools, cache):
    os.makedirs(cache, exist_ok=True)
    path = os.path.join(cache, "".join(ch if ch.isalnum() else "_" for ch in case["name"]) + ".in")
    stamp = path + ".cmd"
    cmd = " ".join(case["gen"])
    if not (os.path.exists(path) and os.path.exists(stamp) and open(stamp).read() == cmd):
        with open(path + ".tmp", "wb") as out:
            subprocess.run(resolve(case["gen"], tools), stdout=out, check=True)
        os.replace(path + ".tmp", path)
        with open(stamp, "w") as f:
            f.write(cmd)
    return path


def timed(cmd, path, tools):
    """One run through the measure tool: (seconds, peak resident MiB, stdout)."""
    with tempfile.NamedTemporaryFile() as out:
        p = subprocess.run([os.path.join(tools, "measure"), path, out.name] + cmd, capture_output=True, text=True)
        seconds, peak, status = p.stderr.split()
        if p.returncode != 0 or status != "0":
            sys.exit(f"{cmd[0]} failed with status {status}")
        return float(seconds), int(peak) / 1024, out.read()


def measure(programs, path, runs, tools):
    """For each program: (median, min, max seconds, peak MiB, stdout) over `runs` timed runs.

    After one warm-up run of each, the programs take turns, run by run, so that a change in the
    machine's load shows in all of them alike and not in one program's block of runs.
    """
    for cmd in programs:
        timed(cmd, path, tools)
    results = [[] for _ in programs]
    for _ in range(runs):
        for cmd, got in zip(programs, results):
            got.append(timed(cmd, path, tools))
    summary = []
    for got in results:
        times = [r[0] for r in got]
        summary.append((statistics.median(times), min(times), max(times), max(r[1] for r in got), got[-1][2]))
    return summary


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--solvers", required=True)
    ap.add_argument("--tools", required=True)
    ap.add_argument("--cache", required=True)
    ap.add_argument("only", nargs="*", help="run only the cases whose name contains one of these")
    args = ap.parse_args()
    only = args.only or os.environ.get("BENCH", "").split()
    failed = False
    print(f"{'case':34} {'program':10} {'median s':>9} {'spread s':>15} {'peak MiB':>9} {'ratio':>7} {'target':>7}")
    for case in load_cases(os.path.dirname(os.path.abspath(__file__)), only):
        path = input_file(case, args.tools, args.cache)
        runs = case.get("runs", 5)
        programs = [resolve(case.get("reference", ["parse_ref"]), args.tools)]
        for solver in case["solvers"]:
            program = os.path.join(args.solvers, solver)
            programs.append([program if os.path.exists(program) else os.path.join(args.tools, solver)])
        ref, *rest = measure(programs, path, runs, args.tools)
        print(f"{case['name']:34} {'reference':10} {ref[0]:9.3f} {ref[1]:7.3f}-{ref[2]:<7.3f} {ref[3]:9.1f}", flush=True)
        for solver, m in zip(case["solvers"], rest):
            ratio = m[0] / ref[0]
            ok = ratio <= case["target"]
            same = "" if not case.get("same_answer") or m[4] == ref[4] else "  ANSWER DIFFERS"
            failed |= not ok or bool(same)
            print(f"{'':34} {solver:10} {m[0]:9.3f} {m[1]:7.3f}-{m[2]:<7.3f} {m[3]:9.1f} {ratio:7.3f} "
                  f"{case['target']:7.3f} {'ok' if ok else 'MISSED'}{same}", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
