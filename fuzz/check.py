"""Runs the release build over every input the fuzzers kept and checks what they cannot see.

For each solver folder in build/fuzz/out, every file of its queue, crashes and hangs is fed to
the release solver twice: through a pipe, and with shortread.so preloaded (most reads of
stdin cut to a few bytes; skipped when it has not been built).  Each run must either exit 0
with nothing on stderr ("ok") or exit 1 with exactly one line on stderr that starts with
"SOLVER: " ("error"), and both runs must give the same stdout, stderr and status.  Anything
else is a violation, and so is a run that takes more than TIMEOUT seconds.  A kept hang is an
input that took the sanitized build over the fuzzers' 1 s; it is a fault only when the release
build does not finish it properly either.  Prints the counts per solver and lists the
violations; exits 1 when there is a violation or any crash was kept.
"""
import argparse
import concurrent.futures
import glob
import os
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import processes  # noqa: E402
# The fuzzers' limit is 1 s under the sanitizers; a correct answer can take longer than that
# (a short header may ask for gigabytes of output), so a kept hang counts only when the release
# build does not finish it within this many seconds either.
TIMEOUT = 60


def shown(path):
    path = os.path.abspath(path)
    return os.path.relpath(path, ROOT) if path.startswith(ROOT + os.sep) else path


def run(program, path, env=None):
    """(status, stdout's length and CRC, its first 100 bytes, stderr) of one run on the file.
    Standard output is streamed through a checksum, not kept: it may be gigabytes."""
    seen = {"size": 0, "crc": 0, "head": b""}

    def take(piece):
        seen["size"] += len(piece)
        seen["crc"] = zlib.crc32(piece, seen["crc"])
        seen["head"] = seen["head"] or piece[:100]

    status, err = processes.streamed(program, path, TIMEOUT, take, env)
    return status, (seen["size"], seen["crc"]), seen["head"], err


def fault(solver, result):
    """What is wrong with one run, or None."""
    rc, _, _, err = result
    if rc == 0 and err == b"":
        return None
    if rc == 1 and err.startswith(solver.encode() + b": ") and err.endswith(b"\n") and err.count(b"\n") == 1:
        return None
    return f"status {rc}, stderr {err[:300]!r}"


def check(solver, program, path, shim):
    """(kind, message) for one input: kind is "ok", "error" or "violation"."""
    whole = run(program, path)
    bad = fault(solver, whole)
    if not bad and shim:
        cut = run(program, path, dict(os.environ, LD_PRELOAD=shim))
        bad = fault(solver, cut)
        if bad:
            bad = "with short reads: " + bad
        elif cut != whole:
            bad = f"short reads change the result: {whole[0]} {whole[2]!r} {whole[3][:200]!r} " \
                  f"became {cut[0]} {cut[2]!r} {cut[3][:200]!r}"
    if bad:
        return "violation", bad
    return ("ok" if whole[0] == 0 else "error"), None


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", default=os.path.join(ROOT, "build", "fuzz", "out"), help="the fuzzers' output")
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "release", "bin"), help="the solvers to run")
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    ap.add_argument("solvers", nargs="*", help="only these solvers (default: every one in --out)")
    args = ap.parse_args()
    shim = os.path.join(ROOT, "build", "fuzz", "shortread.so")
    shim = shim if os.path.exists(shim) else None
    solvers = args.solvers or sorted(os.listdir(args.out) if os.path.isdir(args.out) else [])
    if not solvers:
        sys.exit(f"check: no fuzzer output in {args.out}; run `make fuzz` first")
    failed = False
    violations = []
    print(f"{'solver':10} {'inputs':>7} {'ok':>7} {'errors':>7} {'violations':>10} {'crashes':>8} {'hangs':>6}")
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for solver in solvers:
            program = os.path.join(args.bin, solver)
            found = {kind: sorted(glob.glob(os.path.join(args.out, solver, "*", kind, "id:*")))
                     for kind in ("queue", "crashes", "hangs")}
            if not os.path.exists(program) or not found["queue"]:
                print(f"{solver:10} not checked: " + ("no program " + program if not os.path.exists(program)
                                                      else "no queue in " + os.path.join(args.out, solver)))
                failed = True
                continue
            paths = [p for kind in found.values() for p in kind]
            counts = {"ok": 0, "error": 0, "violation": 0}
            for path, (kind, message) in zip(paths, pool.map(lambda p: check(solver, program, p, shim), paths)):
                counts[kind] += 1
                if message:
                    violations.append(f"{solver} {shown(path)}: {message}")
            crashes, hangs = len(found["crashes"]), len(found["hangs"])
            failed |= counts["violation"] > 0 or crashes > 0
            print(f"{solver:10} {len(paths):7} {counts['ok']:7} {counts['error']:7} {counts['violation']:10} "
                  f"{crashes:8} {hangs:6}", flush=True)
    for v in violations:
        print("violation:", v)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
