"""The benchmark runner stopped by SIGTERM or Ctrl-C (SIGINT) ends every process it started, the
measure tool's program included, and leaves no temporary file, whether it was generating an
input or timing a run; the cache keeps only finished inputs, and nothing that a finished run
left running outlives it.  Stand-ins for the generator and the measure tool note their process
ids and those of the children they start, then wait, so that the signal finds them running."""
import os
import signal
import subprocess
import sys
import tempfile
import textwrap
import time

import harness

RUNNER = os.path.join(harness.ROOT, "bench", "run.py")
# Each stand-in notes its own id and that of a child that outlives it unless it is killed too.
STAND_IN = """#!/bin/sh
echo $$ >>"$BENCH_PIDS"
{body}
sleep 60 &
echo $! >>"$BENCH_PIDS"
wait
"""
# leaving_gen ends at once but leaves a child of its own running, which must not outlive it.
GENERATORS = {"slow_gen": "echo 1", "fast_gen": "echo 1; exit 0",
              "leaving_gen": 'sleep 60 >/dev/null 2>&1 & echo $! >>"$BENCH_PIDS"; echo 1; exit 0'}


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


class Runner(harness.SolverTest):
    def stop_while(self, generator, signum, running):
        """Stops the runner with signum once `running` process ids are noted."""
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        tools, cache, scratch = (os.path.join(work.name, d) for d in ("tools", "cache", "tmp"))
        for folder in (tools, cache, scratch):
            os.mkdir(folder)
        for name, body in [*GENERATORS.items(), ("measure", ""), ("ref", "")]:
            with open(os.path.join(tools, name), "w") as f:
                f.write(STAND_IN.format(body=body))
            os.chmod(os.path.join(tools, name), 0o755)
        with open(os.path.join(work.name, "cases_tiny.py"), "w") as f:
            f.write(textwrap.dedent(f"""\
                CASES = [{{"name": "tiny", "gen": ["{generator}"], "solvers": ["ref"], "reference": ["ref"],
                          "target": 1.0}}]
                """))
        pids = os.path.join(work.name, "pids")
        p = subprocess.Popen([sys.executable, RUNNER, "--cases", work.name, "--tools", tools, "--solvers", tools,
                              "--cache", cache], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             env=dict(os.environ, BENCH_PIDS=pids, TMPDIR=scratch))
        # Wait for the stand-ins and their children to be running.
        deadline = time.monotonic() + 30
        while not (os.path.exists(pids) and len(open(pids).read().split()) >= running) and time.monotonic() < deadline:
            time.sleep(0.05)
        p.send_signal(signum)
        _, err = p.communicate(timeout=30)
        self.assertEqual(p.returncode, 128 + signum, err)
        started = [int(pid) for pid in open(pids).read().split()]
        self.assertGreaterEqual(len(started), 2)
        self.assertEqual([pid for pid in started if alive(pid)], [])
        # The cache keeps a finished input and nothing else.
        self.assertEqual(os.listdir(scratch), [])
        self.assertEqual([f for f in os.listdir(cache) if not f.endswith((".in", ".in.cmd"))], [])

    def test_a_stopped_run_leaves_no_process_and_no_file(self):
        # Stopped while the generator runs, while the measure tool does, and while the measure
        # tool does after a generator that left a child behind (its id, and measure's two).
        for generator, signum, running in [("slow_gen", signal.SIGTERM, 2), ("fast_gen", signal.SIGINT, 2),
                                           ("fast_gen", signal.SIGTERM, 2), ("leaving_gen", signal.SIGINT, 4)]:
            with self.subTest(generator=generator, signal=signal.Signals(signum).name):
                self.stop_while(generator, signum, running)


if __name__ == "__main__":
    harness.main()
