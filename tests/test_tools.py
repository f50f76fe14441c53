"""tools/compare and tools/separate as a user runs them, and the shrinker behind them and behind
the random tests: its variants stay within the domain and its result is 1-minimal."""
import os
import random
import stat
import subprocess
import sys
import tempfile
import unittest

import harness

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools")
sys.path.insert(0, TOOLS)
import shrinking  # noqa: E402
from tasks import TASKS  # noqa: E402

EXAMPLE = os.path.join(TOOLS, "..", "examples", "allocate1.in")


def tool(*args, stdin=b"", bin=harness.BIN):
    p = subprocess.run([sys.executable, os.path.join(TOOLS, args[0]), "--bin", bin, *args[1:]],
                       input=stdin, capture_output=True, timeout=120)
    return p.stdout.decode(), p.stderr.decode(), p.returncode


def fake_builds(directory, scripts):
    """Builds that are shell scripts, for the ways a build can end that the real ones never do."""
    for name, script in scripts.items():
        path = os.path.join(directory, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + script + "\n")
        os.chmod(path, stat.S_IRWXU)


def real(*builds):
    return {b: f'exec "{os.path.abspath(os.path.join(harness.BIN, b))}"' for b in builds}


@unittest.skipIf(harness.EMULATOR, "the tools run the build for this machine")
class Compare(harness.SolverTest):
    def test_builds_that_differ(self):
        out, err, rc = tool("compare", "allocate", EXAMPLE)
        self.assertEqual((err, rc), ("", 1))
        self.assertIn("allocate3: exit 0\n  0 1 0 \n  0 0 0 \n  0 0 1 \n  1 0 0 \n", out)
        self.assertIn("agree: allocate1 allocate2 | allocate3 | allocate4\n", out)
        self.assertIn("--- allocate1\n+++ allocate3\n@@ -1,4 +1,4 @@\n"
                      " 0 1 0 \n 0 0 0 \n 0 0 1 \n-0 0 0 \n+1 0 0 \n", out)
        self.assertIn("+++ allocate4\n", out)
        self.assertNotIn("+++ allocate2\n", out)

    def test_builds_that_agree_on_standard_input(self):
        out, err, rc = tool("compare", "select", stdin=b"0 1 IOI")
        self.assertEqual((err, rc), ("", 0))
        self.assertEqual(out.count("exit 0\n  IOI\n  \n"), 3)
        self.assertTrue(out.endswith("all 3 builds agree\n"))

    def test_line_ends_shown_on_request(self):
        out, _, rc = tool("compare", "birthday", "--show-ends", stdin=b"1 5 14 5")
        self.assertEqual(rc, 1)
        self.assertIn("birthday1: exit 0\n  Same birthday!\nbirthday2: exit 0\n  Not the same⏎\n", out)
        self.assertIn("-Same birthday!\n+Same birthday!⏎\n", out)
        out, _, _ = tool("compare", "birthday", stdin=b"1 5 14 5")
        self.assertIn("  Same birthday!\n  (no line end)\n", out)
        self.assertIn("-Same birthday!\n\\ No line end\n+Same birthday!\n", out)

    def test_a_build_that_errors_or_crashes(self):
        # The message of a build is shown, whatever its wording.
        out, err, rc = tool("compare", "birthday", stdin=b"")
        self.assertEqual((err, rc), ("", 1))
        self.assertRegex(out, "^birthday1: exit 1, no output\n  stderr: birthday1: .+\nbirthday2: exit 0\n")
        with tempfile.TemporaryDirectory() as d:
            fake_builds(d, {"balance1": "kill -SEGV $$", "balance2": "cat >/dev/null; echo -n -1"})
            out, err, rc = tool("compare", "balance", stdin=b"1 2 3 4 0 0 0 0", bin=d)
        self.assertEqual(rc, 1)
        self.assertIn("balance1: killed by SIGSEGV, no output\n", out)

    def test_usage_errors(self):
        for args in [("allocate9",), ("select1",), ("allocate", "/nonexistent/input"), ()]:
            with self.subTest(args=args):
                out, err, rc = tool("compare", *args)
                self.assertEqual((out, rc), ("", 2))
                self.assertRegex(err, "compare: error: ")
        with tempfile.TemporaryDirectory() as d:
            _, err, rc = tool("compare", "allocate", EXAMPLE, bin=d)
        self.assertEqual(rc, 2)
        self.assertIn("no executable allocate1", err)


@unittest.skipIf(harness.EMULATOR, "the tools run the build for this machine")
class Separate(harness.SolverTest):
    def test_a_pair_that_differs(self):
        with tempfile.TemporaryDirectory() as d:
            case = os.path.join(d, "case.in")
            out, err, rc = tool("separate", "allocate1", "allocate3", "--seed", "1", "-o", case)
            with open(case) as f:
                text = f.read()
        self.assertEqual((err, rc), ("", 0))
        self.assertEqual(text.split(), "1 2 a b 0 1 1 1 a".split())
        self.assertIn("differ on this input of 9 tokens", out)
        self.assertIn(f"):\n{text}allocate1: exit 0\n  0 0 \n  0 0 \nallocate3: exit 0\n  0 0 \n  1 0 \n", out)
        self.assertEqual(tool("separate", "allocate1", "allocate3", "--seed", "1")[0].split("\n")[1:],
                         out.split("\n")[1:], "the same seed gives the same case")

    def test_the_same_build_twice(self):
        out, err, rc = tool("separate", "select2", "select2", "--seconds", "1", "--seed", "3")
        self.assertEqual((out, rc), ("", 1))
        self.assertRegex(err, r"^separate: no input on which select2 and select2 differ in \d+ random inputs "
                              r"\(1 s, seed 3\)\n$")

    def test_usage_errors(self):
        for args in [("allocate1", "allocate9"), ("allocate1", "select1"), ("split",),
                     ("split", "split", "--seconds", "x")]:
            with self.subTest(args=args):
                out, err, rc = tool("separate", *args)
                self.assertEqual((out, rc), ("", 2))
                self.assertRegex(err, "separate: error: ")

    def test_a_build_that_errors_on_every_input(self):
        # The difference is in the exit status; the smallest input of the task is 0 stores, 0 items, 0 requests.
        with tempfile.TemporaryDirectory() as d:
            fake_builds(d, {**real("allocate1", "allocate3", "allocate4"),
                            "allocate2": "cat >/dev/null; echo 'allocate2: no' >&2; exit 1"})
            out, err, rc = tool("separate", "allocate1", "allocate2", "--seed", "1", bin=d)
            self.assertEqual((err, rc), ("", 0))
            self.assertIn(" of 3 tokens ", out)
            self.assertIn("):\n0 0\n\n0\nallocate1: exit 0, no output\nallocate2: exit 1, no output\n"
                          "  stderr: allocate2: no\n", out)
            # Such a case is not one to keep.
            _, err, rc = tool("separate", "allocate1", "allocate2", "--store", os.path.join(d, "cases"), bin=d)
            self.assertEqual((err, rc), ("separate: not stored, as allocate2 did not end normally on it\n", 1))
            self.assertFalse(os.path.exists(os.path.join(d, "cases")))


class Shrinker(harness.SolverTest):
    def test_variants_stay_within_the_domain(self):
        # Every build of a task runs cleanly on every variant of random inputs of every size.
        rng = random.Random(8)
        for task in TASKS.values():
            for size in (1, 3, 6):
                inst = task.generate(rng, size)
                for variant in [inst, *task.variants(inst)]:
                    text = task.text(variant)
                    self.assertEqual(task.text(task.parse(text)), text)
                    for build in task.builds:
                        with self.subTest(build=build, stdin=text):
                            self.answer(build, text)

    def test_result_is_one_minimal(self):
        # Pure predicates, so that what is minimal is known.
        allocate, select, split = TASKS["allocate"], TASKS["select"], TASKS["split"]

        def negative_asked(text):
            inst = allocate.parse(text)
            return any(v < 0 for k, _ in inst["requests"] for v in inst["rows"][k - 1])

        def long_enough(text):
            inst = split.parse(text)
            return inst["k"] >= 3 and max(inst["lengths"]) >= 5

        def two_ejoi(text):
            return text.count("EJOI") >= 2 and text.count("male") >= 1

        rng = random.Random(9)
        for task, shows, smallest in [(allocate, negative_asked, "1 1 a -1 1 1 a"),
                                      (split, long_enough, "1 3 5"),
                                      (select, two_ejoi, "1 0 male 0 0 0 2 EJOI EJOI")]:
            found, _ = shrinking.search(task, shows, rng, deadline=float("inf"))
            result = shrinking.shrink(task, found, shows)
            with self.subTest(task=task.name):
                self.assertTrue(result.minimal)
                self.assertEqual(task.text(result.inst).split(), smallest.split())
                self.assertFalse(any(shows(task.text(v)) for v in task.variants(result.inst)))

    def test_random_test_failure_reports_the_shrunk_input(self):
        def check(text):
            self.assertLess(max(TASKS["split"].parse(text)["lengths"]), 7, "a length of 7 or more")

        with shrinking.shrunk_on_failure("split", "3 9\n40 2 8\n", check):
            check("3 9\n4 2 3\n")
        with self.assertRaises(AssertionError) as failure:
            with shrinking.shrunk_on_failure("split", "3 9\n40 2 8\n", check):
                check("3 9\n40 2 8\n")
        self.assertRegex(str(failure.exception), "^shrunk from 5 to 3 tokens; the fault shows on\n1 1\n7\n"
                                                 ".*a length of 7 or more")


if __name__ == "__main__":
    harness.main()
