"""fuzz/fuzz.py runs its fuzzers through the one runner: a run to its time gives the table and the
failures as before, and a SIGINT or SIGTERM at any moment (building, seeding, fuzzing) ends every
fuzzer with all that it started, the child that it ends itself on SIGTERM included (as afl-fuzz
ends its fork server, which sits in a session of its own), and exits 128 plus the signal.

Stand-ins on the PATH play AFL++ and the build, and fuzz.py runs in a copy of the tree made of
links, so that the real build/fuzz is left alone. Every process that it starts carries a mark in
its environment, by which the test finds what is left."""
import os
import random
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import uuid

import harness

# afl-fuzz: the first child ends only with the fuzzer's process group, the second, like the fork
# server, only when the fuzzer ends it; it runs its -V seconds and writes its stats. It fails on
# the program named by $FUZZ_FAILING.
AFL_FUZZ = r"""#!/bin/sh
trap 'kill -KILL $! 2>/dev/null; wait $!; exit 0' TERM
while [ $# -gt 0 ]; do
  case $1 in -o) out=$2; shift;; -V) seconds=$2; shift;; --) shift; break;; esac
  shift
done
case $1 in */"$FUZZ_FAILING") echo "the program crashed on every seed"; exit 1;; esac
sleep 60 >/dev/null 2>&1 &
setsid sleep 60 >/dev/null 2>&1 &
ticks=$((seconds * 10))
while [ $ticks -gt 0 ]; do sleep 0.1; ticks=$((ticks - 1)); done
kill -KILL $!
wait $!
mkdir -p "$out/default"
printf 'run_time : %s\nexecs_done : 1234\nexecs_per_sec : 56.7\ncorpus_count : 8\nsaved_crashes : 0\nsaved_hangs : 1\nbitmap_cvg : 9.87%%\n' \
  "$seconds" >"$out/default/fuzzer_stats"
"""
STAND_INS = {"afl-fuzz": AFL_FUZZ, "afl-clang-fast++": "#!/bin/sh\nexit 0\n",
             "cmake": "#!/bin/sh\nsleep 60 >/dev/null 2>&1 &\nsleep 0.3\n", "cc": "#!/bin/sh\nexit 0\n"}
SOLVERS = ["gridcount", "split"]


def marked(mark):
    """The processes, zombies aside, whose environment holds mark."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                if mark not in f.read().split(b"\0"):
                    continue
            with open(f"/proc/{pid}/stat", "rb") as f:
                if f.read().rsplit(b")", 1)[1].split()[0] not in (b"Z", b"X"):
                    found.append(int(pid))
        except OSError:
            pass
    return found


@unittest.skipUnless(sys.platform.startswith("linux") and not harness.EMULATOR and not harness.SANITIZED,
                     "the fuzzing runs on Linux and uses no build of this suite: tested in the native suites")
class FuzzRunner(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.tree, path = (os.path.join(cls.work.name, d) for d in ("tree", "path"))
        os.mkdir(cls.tree)
        os.mkdir(path)
        for entry in os.listdir(harness.ROOT):
            if entry not in ("build", ".git"):
                os.symlink(os.path.join(os.path.abspath(harness.ROOT), entry), os.path.join(cls.tree, entry))
        for name, text in STAND_INS.items():
            with open(os.path.join(path, name), "w") as f:
                f.write(text)
            os.chmod(os.path.join(path, name), 0o755)
        cls.path = path

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def fuzz(self, failing="none", seconds=1):
        """fuzz.py started on SOLVERS, two at a time; (the process, its mark)."""
        mark = f"FUZZ_TEST_MARK={uuid.uuid4()}"
        env = dict(os.environ, PATH=f"{self.path}:{os.environ['PATH']}", FUZZ_FAILING=failing)
        env["FUZZ_TEST_MARK"] = mark.split("=", 1)[1]
        # A shell's background job ignores SIGINT, and so would fuzz.py until it takes signals.
        p = subprocess.Popen([sys.executable, os.path.join(self.tree, "fuzz", "fuzz.py"), "--seconds", str(seconds),
                              "--jobs", "2", *SOLVERS], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                             preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
        return p, mark.encode()

    def assertNoneLeft(self, mark, said):
        # A member of a killed group may take a moment to be gone.
        deadline = time.monotonic() + 5
        while (left := marked(mark)) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(left, [], said)

    def test_a_run_to_its_time(self):
        p, mark = self.fuzz(failing="split")
        out, err = p.communicate(timeout=120)
        said = (out + err).decode()
        self.assertEqual(p.returncode, 1, said)
        self.assertIn("fuzz: afl-fuzz on split failed (status 1); end of build/fuzz/logs/split.log:\n"
                      "the program crashed on every seed\n", said)
        self.assertIn("fuzzing gridcount split: 1 s each, 2 at a time (about 1 s); logs in build/fuzz/logs\n", said)
        self.assertRegex(said, r"\ngridcount +1 +1234 +57 +8 +0 +1 +9\.87%\n")
        self.assertNotRegex(said, r"\nsplit ")
        self.assertNoneLeft(mark, said)

    def test_stopped_at_any_moment(self):
        # Starting and building take about 1 s here, seeding a little, fuzzing 5 s.
        rng = random.Random()
        for signum in [signal.SIGINT, signal.SIGTERM] * 3:
            after = rng.uniform(0, 4)
            with self.subTest(signal=signal.Signals(signum).name, after=round(after, 3)):
                p, mark = self.fuzz(seconds=5)
                time.sleep(after)
                p.send_signal(signum)
                out, err = p.communicate(timeout=60)
                said = (out + err).decode()
                # Before fuzz.py takes signals it has started nothing and ends by the signal itself.
                self.assertIn(p.returncode, (128 + signum, -signum), said)
                self.assertNoneLeft(mark, said)
                if p.returncode > 0:
                    self.assertTrue(said.endswith(f"fuzz: stopped by {signal.Signals(signum).name}; "
                                                  f"every fuzzer it started has ended\n"), said)


if __name__ == "__main__":
    harness.main()
