"""tools/compare, separate, verdicts and generate as a user runs them, and the shrinker behind
them and behind the random tests: its variants stay within the domain and its result is
1-minimal."""
import json
import os
import random
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest

import harness
import shrinking
from manifest import BUILDS, FAMILIES
from tasks import TASKS

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools")

EXAMPLE = os.path.join(TOOLS, "..", "examples", "allocate1.in")


def tool(*args, stdin=b"", bin=harness.BIN):
    """(stdout, stderr, status) of a tool; all but generate run the builds in bin."""
    where = [] if args[0] == "generate" else ["--bin", bin]
    p = subprocess.run([sys.executable, os.path.join(TOOLS, args[0]), *where, *args[1:]],
                       input=stdin, capture_output=True, timeout=120)
    return p.stdout.decode(), p.stderr.decode(), p.returncode


def usage_errors(test, name, table):
    """Each (arguments, message) of table: the tool writes nothing on stdout, exits with status 2
    and says "NAME: error: MESSAGE" on stderr."""
    for args, message in table:
        with test.subTest(args=args):
            out, err, rc = tool(name, *args)
            test.assertEqual((out, rc), ("", 2))
            test.assertIn(f"{name}: error: " + message, err)


def fake_builds(directory, scripts):
    """Builds that are shell scripts, for the ways a build can end that the real ones never do."""
    for name, script in scripts.items():
        path = os.path.join(directory, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + script + "\n")
        os.chmod(path, stat.S_IRWXU)


def real(*builds):
    return {b: f'exec "{os.path.abspath(os.path.join(harness.BIN, b))}"' for b in builds}


def copied_builds(directory, **standing_in):
    """Every build copied into directory, with build=other putting a copy of other in its place."""
    for build in BUILDS:
        shutil.copy(os.path.join(harness.BIN, standing_in.get(build, build)), os.path.join(directory, build))


def big_input(directory):
    """An allocation input of 1728 tokens on which allocate1 and allocate3 differ (small enough to
    shrink in seconds under the sanitizers too)."""
    out, err, rc = tool("generate", "allocate", "--seed", "5", "--stores", "20", "--items", "25", "--requests", "600")
    path = os.path.join(directory, "big.in")
    with open(path, "w") as f:
        f.write(out)
    return path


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

    def test_brief_on_one_input_and_on_a_folder(self):
        out, err, rc = tool("compare", "--brief", "allocate", EXAMPLE)
        self.assertEqual((out, err, rc), (
            "allocate1 (reference): exit 0, 4 lines\n"
            "allocate2: agrees\n"
            'allocate3: differs at line 4, token 1: allocate1 has "0", allocate3 has "1"\n'
            'allocate4: differs at line 1, token 2: allocate1 has "1", allocate4 has "3"\n', "", 1))
        # The separating cases of the birthday builds: one line per build and case, each case named.
        out, _, rc = tool("compare", "--brief", "birthday", os.path.join(harness.ROOT, "tests", "separating"))
        lines = out.splitlines()
        self.assertEqual((len(lines), rc), (3 * len(os.listdir(os.path.join(harness.ROOT, "tests", "separating"))), 1))
        self.assertIn("birthday1-birthday2/in: birthday2: differs at line 1, token 4: birthday1 has nothing, "
                      "birthday2 has a line feed", out)
        self.assertRegex(out, "select1-select2/in: birthday1 \\(reference\\): exit 1: birthday1: line 2, .+\n")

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
        self.assertEqual(text.split(), "1 2 a a 0 1 1 1 z".split())
        self.assertIn("differ on this input of 9 tokens", out)
        self.assertIn(f"):\n{text}allocate1: exit 0\n  0 0 \n  0 0 \nallocate3: exit 0\n  0 0 \n  1 0 \n", out)
        self.assertEqual(tool("separate", "allocate1", "allocate3", "--seed", "1")[0].split("\n")[1:],
                         out.split("\n")[1:], "the same seed gives the same case")

    def test_builds_that_never_differ(self):
        out, err, rc = tool("separate", "select2", "select3", "--seconds", "1", "--seed", "3",
                            bin=self.enterContext(tempfile.TemporaryDirectory()))
        self.assertEqual(rc, 2, "no select builds in an empty folder")
        with tempfile.TemporaryDirectory() as d:
            copied_builds(d, select3="select2")
            out, err, rc = tool("separate", "select2", "select3", "--seconds", "1", "--seed", "3", bin=d)
        self.assertEqual((out, rc), ("", 1))
        self.assertRegex(err, r"^separate: no input on which select2 and select3 differ in \d+ random inputs "
                              r"\(1 s, seed 3\)\n$")

    def test_from_a_large_input_to_a_one_minimal_one(self):
        with tempfile.TemporaryDirectory() as d:
            big = big_input(d)
            small = os.path.join(d, "small.in")
            out, err, rc = tool("separate", "allocate1", "allocate3", "--from", big, "-o", small, "--seconds", "100")
            self.assertEqual((err, rc), ("", 0))
            self.assertRegex(out, f"^allocate1 and allocate3 differ on this input of \\d+ tokens \\({big}, 1728 tokens, .+\\):\n")
            with open(small) as f:
                text = f.read()
        allocate = TASKS["allocate"]
        self.assertLessEqual(len(text.split()), 15)

        def differ(t):
            return harness.run("allocate1", t) != harness.run("allocate3", t)

        self.assertTrue(differ(text))
        self.assertFalse(any(differ(allocate.text(v)) for v in allocate.variants(allocate.parse(text))))
        # An input they answer alike is said to be one.
        _, err, rc = tool("separate", "allocate1", "allocate2", "--from", EXAMPLE)
        self.assertEqual((err, rc), (f"separate: allocate1 and allocate2 answer {EXAMPLE} alike\n", 1))

    def test_a_build_given_by_path(self):
        with tempfile.TemporaryDirectory() as d:
            mine = os.path.join(d, "mine")
            shutil.copy(os.path.join(harness.BIN, "allocate3"), mine)
            out, err, rc = tool("separate", "allocate1", mine, "--seed", "1")
            self.assertEqual((err, rc), ("", 0))
            self.assertIn(f"allocate1 and {mine} differ on this input of 9 tokens", out)
            self.assertTrue(out.endswith(f"{mine}: exit 0\n  0 0 \n  1 0 \n"), out)
            # Its task is the other build's: the same binary against a build of its own task differs nowhere.
            _, err, rc = tool("separate", mine, "allocate3", "--seconds", "1")
            self.assertEqual(rc, 1)

    def test_a_stop_ends_the_running_build(self):
        with tempfile.TemporaryDirectory() as d:
            pid_file = os.path.join(d, "pid")
            fake_builds(d, {"stuck": f'echo $$ > "{pid_file}"; exec sleep 60'})
            p = subprocess.Popen([sys.executable, os.path.join(TOOLS, "separate"), "balance1", os.path.join(d, "stuck")],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            while not os.path.exists(pid_file) or not open(pid_file).read().strip():
                time.sleep(0.01)
            p.terminate()
            self.assertEqual(p.wait(timeout=10), 128 + 15)
            p.stdout.close()
            p.stderr.close()
            with self.assertRaises(ProcessLookupError):
                os.kill(int(open(pid_file).read()), 0)

    def test_usage_errors(self):
        usage_errors(self, "separate", [
            (("allocate1", "allocate9"), "unknown build 'allocate9'; the builds are allocate1, "),
            (("allocate1", "select1"), "allocate1 and select1 are builds of different tasks"),
            (("split",), "the following arguments are required"),
            (("split", "split", "--seconds", "x"), "argument --seconds: invalid float value"),
            (("select2", "select2"), "select2 is given twice"),
            (("./a", "./b"), "both builds are paths"),
            (("allocate1", "allocate2", "--from", "/nonexistent"), "cannot read /nonexistent"),
            (("split", "/nonexistent"), "no executable /nonexistent")])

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


@unittest.skipIf(harness.EMULATOR, "the tools run the build for this machine")
class Verdicts(harness.SolverTest):
    def test_the_stored_tests_tell_every_build_apart(self):
        out, err, rc = tool("verdicts")
        self.assertEqual((err, rc), ("", 0))
        for family in FAMILIES.values():
            self.assertIn(f"{family.reference}: the reference; gives the stored answers on ", out)
            for build in family.differs:
                self.assertRegex(out, f"\n{build}: told apart from {family.reference} by [1-9]\\d* of \\d+ tests\n")

    def test_known_verdicts_on_small_tests(self):
        # Three tests with known answers: a.in stores the reference's answer, b.in one for
        # balance2 too (all weights balanced: no move helps), c.in none.
        with tempfile.TemporaryDirectory() as d:
            tests = os.path.join(d, "tests")
            os.mkdir(tests)
            for name, text in [("a", "1 2 3 4 0 0 0 0"), ("b", "1 1 1 1 1 1 0 0"), ("c", "5 1 1 1 0 0 0 0")]:
                with open(os.path.join(tests, name + ".in"), "w") as f:
                    f.write(text)
            for name, answer in [("a.out", "4"), ("b.out", "-1"), ("b.balance2.out", "-1")]:
                with open(os.path.join(tests, name), "w") as f:
                    f.write(answer)
            out, err, rc = tool("verdicts", "balance", "--tests", tests)
            self.assertEqual((err, rc), ("", 0))
            self.assertRegex(out, "a.in +=  +≠ 1:1 4→-1\n")
            self.assertIn("balance1: the reference; gives the stored answers on 2 tests\n"
                          "balance2: told apart from balance1 by 2 of 3 tests\n", out)
            report = json.loads(tool("verdicts", "balance", "--tests", tests, "--json")[0])
            cells = [{b: c["cell"] for b, c in t["cells"].items()} for t in report["families"][0]["tests"]]
            self.assertEqual(cells, [{"balance1": "=", "balance2": "≠ 1:1 4→-1"}, {"balance1": "=", "balance2": "="},
                                     {"balance1": "=", "balance2": "≠ 1:1 1→-1"}])
            self.assertEqual(report["status"], 0)

            # A copy of the reference in place of a build: no test tells it apart.
            bins = os.path.join(d, "bin")
            os.mkdir(bins)
            copied_builds(bins, balance2="balance1")
            out, err, rc = tool("verdicts", "balance", "--tests", tests, bin=bins)
            self.assertEqual(rc, 1)
            self.assertIn("warning: no test tells balance2 apart from balance1; "
                          "`tools/separate balance1 balance2` finds one", out)
            # Another build in place of the reference: it no longer gives the stored answers.
            copied_builds(bins, balance1="balance2")
            out, err, rc = tool("verdicts", "balance", "--tests", tests, bin=bins)
            self.assertEqual(rc, 1)
            self.assertIn(f"balance1: the reference; does not give 1 of its 2 stored answers, on {tests}/a.in\n", out)
            # A crash and a time-out are cells of their own.
            fake_builds(bins, {"balance1": "kill -SEGV $$", "balance2": "sleep 5"})
            out, err, rc = tool("verdicts", "balance", "--tests", tests, "--timeout", "0.3", bin=bins)
            self.assertEqual(rc, 1)
            self.assertRegex(out, "c.in +SIGSEGV +time-out\n")
            self.assertRegex(out, "balance1: the reference; does not give 2 of .+; ends abnormally on 3 of 3 tests\n")

    def test_usage_errors(self):
        usage_errors(self, "verdicts", [
            (("nothing",), "unknown family 'nothing'"),
            (("--tests", "/nonexistent"), "no such test file or folder: /nonexistent"),
            (("--timeout",), "argument --timeout: expected one argument")])


@unittest.skipIf(harness.EMULATOR, "the tools run the build for this machine")
class Generate(harness.SolverTest):
    def test_reproducible_and_within_every_build(self):
        sizes = {"allocate": ["--stores", "3", "--items", "30", "--requests", "5", "--zeros", "0.5"],
                 "select": ["--contestants", "7", "--names", "4"], "split": ["--lengths", "9", "--k", "20"]}
        for family in FAMILIES.values():
            for args in (["--seed", "1"], ["--seed", "2", "--size", "3", *sizes.get(family.name, [])]):
                with self.subTest(family=family.name, args=args):
                    out, err, rc = tool("generate", family.name, *args)
                    self.assertEqual((err, rc), ("", 0))
                    self.assertEqual(tool("generate", family.name, *args)[0], out)
                    for build in family.builds:
                        self.answer(build, out)
        out = tool("generate", "allocate", "--seed", "1", "--stores", "2", "--items", "3", "--requests", "4")[0]
        self.assertEqual(out.split()[:2] + out.split()[-9:-8], ["2", "3", "4"])
        self.assertNotEqual(tool("generate", "split", "--seed", "2")[0], tool("generate", "split", "--seed", "3")[0])

    def test_a_shape_prints_the_random_tests_input(self):
        # The random tests name a failing input by the generate command that prints it.
        for family, shape in [("allocate", "bottom"), ("select", "crowded"), ("split", "extremes")]:
            task = TASKS[family]
            with self.subTest(family=family):
                out, err, rc = tool("generate", family, "--shape", shape, "--seed", "9")
                self.assertEqual((out, err, rc), (task.text(task.generate(random.Random(9), 8, shape=shape)), "", 0))

    def test_a_plan_rebuilds_a_folder(self):
        with tempfile.TemporaryDirectory() as d:
            plan = os.path.join(d, "plan")
            with open(plan, "w") as f:
                f.write("# two tests\ngenerate split --seed 4 --k 2\n\ntools/generate birthday --seed 5  # small\n")
            out, err, rc = tool("generate", "--plan", plan, "--out", os.path.join(d, "tests"))
            self.assertEqual((out, rc), ("", 0))
            self.assertEqual(sorted(os.listdir(os.path.join(d, "tests"))), ["001.in", "002.in"])
            with open(os.path.join(d, "tests", "001.in")) as f:
                self.assertEqual(f.read(), tool("generate", "split", "--seed", "4", "--k", "2")[0])

    def test_usage_errors(self):
        usage_errors(self, "generate", [
            (("allocate", "--stores", "0"), "argument --stores: invalid int from 1 value: '0'"),
            (("allocate", "--zeros", "2"), "argument --zeros: invalid float from 0 to 1 value"),
            (("split", "--shape", "wide"), "argument --shape: invalid choice: 'wide'"),
            (("split", "--stores", "3"), "unrecognized arguments: --stores 3"),
            (("nothing",), "unknown family 'nothing'"), ((), "name a family"),
            (("--plan", "/nonexistent", "--out", "x"), "/nonexistent: No such file")])


@unittest.skipIf(harness.EMULATOR, "the tools run the build for this machine")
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
