"""tools/compare, separate, verdicts and generate as a user runs them, and the shrinker behind
them and behind the random tests: its variants stay within the domain and its result is
1-minimal."""
import fcntl
import itertools
import json
import os
import pty
import random
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

import harness
import shrinking
import processes
import cli
import validation
from manifest import BUILDS, FAMILIES
from tasks import TASKS

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools")

EXAMPLE = os.path.join(TOOLS, "..", "examples", "allocate1.in")


def tool(*args, stdin=b"", bin=harness.BIN):
    """(stdout, stderr, status) of a tool; all but generate run the builds in bin."""
    where = [] if args[0] in ("generate", "validate") else ["--bin", bin]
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
            test.assertLessEqual(max(len(line) for line in err.splitlines()), 80)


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
            out, err, rc = tool("compare", "--brief", "balance", stdin=b"1 2 3 4 0 0 0 0", bin=d)
        self.assertEqual((err, rc), ("", 1))
        self.assertIn("balance1 (reference): killed by SIGSEGV\n", out)

    def test_brief_on_one_input_and_on_a_folder(self):
        out, err, rc = tool("compare", "--brief", "allocate", EXAMPLE)
        self.assertEqual((out, err, rc), (
            "allocate1 (reference): exit 0, 4 lines\n"
            "allocate2: agrees\n"
            'allocate3: differs at line 4, token 1: allocate1 has "0", allocate3 has "1"\n'
            'allocate4: differs at line 1, token 2: allocate1 has "1", allocate4 has "3"\n', "", 1))
        # A program of one's own beside the builds, named by its path.
        mine = os.path.join(self.enterContext(tempfile.TemporaryDirectory()), "mine")
        shutil.copy(os.path.join(harness.BIN, "allocate3"), mine)
        out, err, rc = tool("compare", "--brief", "allocate", EXAMPLE, "--solution", mine)
        self.assertEqual((err, rc), ("", 1))
        self.assertTrue(out.endswith(f'\n{mine}: differs at line 4, token 1: allocate1 has "0", {mine} has "1"\n'))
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
        self.assertIn('no executable "allocate1"', err)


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
        self.assertIn(f" tokens:\n{text}allocate1: exit 0\n  0 0 \n  0 0 \nallocate3: exit 0\n  0 0 \n  1 0 \n", out)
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
            self.assertRegex(out, f"^{cli.shown_name(big)}, 1728 tokens, shrunk in \\d+ steps, .+ s\n"
                                  "allocate1 and allocate3 differ on this input of \\d+ tokens:\n")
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
        alike = f"separate: allocate1 and allocate2 answer {cli.shown_name(EXAMPLE)} alike\n"
        self.assertEqual((err, rc), (alike, 1))

    def test_a_screenful_at_most_on_a_terminal(self):
        # On a terminal of 6 lines, the input and both answers (9 lines) are only in the -o file.
        d = self.enterContext(tempfile.TemporaryDirectory())
        main, side = pty.openpty()
        fcntl.ioctl(side, termios.TIOCSWINSZ, struct.pack("HHHH", 6, 80, 0, 0))
        case = os.path.join(d, "case.in")
        for more, last in [([], "more than a screenful; -o FILE keeps it"), (["-o", case], f"written to {case}")]:
            p = subprocess.run([sys.executable, os.path.join(TOOLS, "separate"), "--bin", harness.BIN, "allocate1",
                                "allocate3", "--seed", "1", *more], stdout=side, stderr=subprocess.PIPE, timeout=120)
            out = os.read(main, 4096).decode().replace("\r\n", "\n")
            with self.subTest(more=more):
                self.assertEqual((p.stderr, p.returncode), (b"", 0))
                self.assertRegex(out, "^random input \\d+ of seed 1, \\d+ tokens, shrunk in \\d+ steps, .+ s\n"
                                      f"allocate1 and allocate3 differ on an input of 9 tokens, {last}\n"
                                      "allocate1: exit 0\nallocate3: exit 0\n$")
        os.close(main)
        os.close(side)
        with open(case) as f:
            self.assertEqual(f.read().split(), "1 2 a a 0 1 1 1 z".split())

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
            (("allocate1", "allocate9"), 'unknown build "allocate9"; the builds are allocate1, '),
            (("allocate1", "select1"), "allocate1 and select1 are builds of different tasks"),
            (("split",), "the following arguments are required"),
            (("split", "split", "--seconds", "x"), "argument --seconds: invalid float value"),
            (("select2", "select2"), '"select2" is given twice'),
            ((f"./{'x' * 100}\n",) * 2, f'"./{"x" * 38}..." is given twice'),
            (("./a", "./b"), "both builds are paths"),
            (("allocate1", "allocate2", "--from", "/nonexistent"), 'cannot read "/nonexistent"'),
            (("allocate1", "allocate2", "--from", EXAMPLE.replace("allocate1", "select1")),
             "…/select1.in: line 5, column 4: expected the count of store 1,"),
            (("split", "/nonexistent"), 'no executable "/nonexistent"')])

    def test_a_build_that_errors_on_every_input(self):
        # The difference is in the exit status; the smallest input of the task is 0 stores, 0 items, 0 requests.
        with tempfile.TemporaryDirectory() as d:
            fake_builds(d, {**real("allocate1", "allocate3", "allocate4"),
                            "allocate2": "cat >/dev/null; echo 'allocate2: no' >&2; exit 1"})
            out, err, rc = tool("separate", "allocate1", "allocate2", "--seed", "1", bin=d)
            self.assertEqual((err, rc), ("", 0))
            self.assertIn(" of 3 tokens:\n0 0\n\n0\nallocate1: exit 0, no output\nallocate2: exit 1, no output\n"
                          "  stderr: allocate2: no\n", out)
            # Such a case is not one to keep.
            _, err, rc = tool("separate", "allocate1", "allocate2", "--store", os.path.join(d, "cases"), bin=d)
            self.assertEqual((err, rc), ("separate: not stored, as allocate2 did not end normally on it\n", 1))
            self.assertFalse(os.path.exists(os.path.join(d, "cases")))


def write(directory, files):
    """Writes {name: text} into directory (made if need be); returns the directory."""
    os.makedirs(directory, exist_ok=True)
    for name, text in files.items():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(text if isinstance(text, bytes) else text.encode())
    return directory


def schema_errors(value, schema, root, where="$"):
    """Where value breaks the JSON Schema (the subset that tools/verdicts.schema.json uses)."""
    if "$ref" in schema:
        schema = root["$defs"][schema["$ref"].rsplit("/", 1)[1]]
    kinds = {"object": dict, "array": list, "string": str, "boolean": bool, "null": type(None),
             "integer": int, "number": (int, float)}
    types = schema.get("type")
    if types is not None:
        types = types if isinstance(types, list) else [types]
        if not any(isinstance(value, kinds[t]) and not (t in ("integer", "number") and isinstance(value, bool))
                   for t in types):
            return [f"{where}: {value!r} is not of type {types}"]
    errors = []
    if "enum" in schema and value not in schema["enum"]:
        errors.append(f"{where}: {value!r} is not one of {schema['enum']}")
    low, above = schema.get("minimum"), schema.get("exclusiveMinimum")
    if low is not None and value < low or above is not None and value <= above:
        errors.append(f"{where}: {value!r} is too small")
    if isinstance(value, dict):
        errors += [f"{where}: no {key!r}" for key in schema.get("required", []) if key not in value]
        properties = schema.get("properties", {})
        for key, item in value.items():
            if key in properties:
                errors += schema_errors(item, properties[key], root, f"{where}.{key}")
            elif schema.get("additionalProperties") is False:
                errors.append(f"{where}: {key!r} is not described")
    if isinstance(value, list):
        if len(value) < schema.get("minItems", 0):
            errors.append(f"{where}: fewer than {schema['minItems']} items")
        for i, item in enumerate(value):
            errors += schema_errors(item, schema.get("items", {}), root, f"{where}[{i}]")
    return errors


SCHEMA = os.path.join(TOOLS, "verdicts.schema.json")
BIG = "tests/allocate/004.in"  # the test on which the planted slow and hungry solutions show


@unittest.skipIf(harness.EMULATOR, "the tools run the build for this machine")
class Verdicts(harness.SolverTest):
    def test_every_solution_of_the_manifest_gets_its_verdicts(self):
        # The planted solutions of allocation each get exactly their kind of verdict, "late" TL where
        # it is also wrong; the JSON is what its schema describes.
        out, err, rc = tool("verdicts", "--json", "-j", "3")
        report = json.loads(out)
        with open(SCHEMA) as f:
            schema = json.load(f)
        self.assertEqual(schema_errors(report, schema, schema), [])
        broken = json.loads(out)
        broken["families"][0]["runs"][0].update(verdict="told apart", status="exit 1")
        self.assertEqual(len(schema_errors(broken, schema, schema)), 2, "the check sees a wrong field")
        self.assertEqual((err, rc, report["status"]), ("", 0, 0))
        families = {f["family"]: f for f in report["families"]}
        self.assertEqual(list(families), list(FAMILIES))
        for family in FAMILIES.values():
            runs = families[family.name]["runs"]
            with self.subTest(family=family.name):
                self.assertEqual({r["verdict"] for r in runs if r["solution"] == family.reference}, {"OK"})
                for build in family.differs:
                    self.assertIn("WA", {r["verdict"] for r in runs if r["solution"] == build})
        on_big = {r["solution"]: (r["verdict"], r["status"], r["signal"])
                  for r in families["allocate"]["runs"] if r["test"] == BIG}
        self.assertEqual({s: on_big[s] for s in ("slow", "late", "hungry", "repeated", "crash")},
                         {"slow": ("TL", None, "SIGKILL"), "late": ("TL", None, "SIGKILL"),
                          "hungry": ("ML", None, "SIGKILL"), "repeated": ("WA", 0, None),
                          "crash": ("RE", None, "SIGSEGV")})
        hungry = next(r for r in families["allocate"]["runs"] if r["solution"] == "hungry" and r["test"] == BIG)
        self.assertGreater(hungry["peak_bytes"], 256 << 20)
        # A run's peak is its own, not that of the tool that started it (some 20 MiB).
        if not harness.SANITIZED:
            self.assertLess(max(r["peak_bytes"] for r in families["balance"]["runs"]), 8 << 20)
        # The table: a verdict and the processor time in each cell, in 80 columns.
        out, err, rc = tool("verdicts", "allocate", "-j", "3")
        self.assertEqual((err, rc), ("", 0))
        self.assertRegex(out, f"\n{BIG} +OK 0\\.\\d\\d +WA 0\\.\\d\\d +WA ")
        for cell in ("TL 1\\.\\d\\d", "ML 0\\.\\d\\d", "RE 0\\.\\d\\d"):
            self.assertRegex(out, f"\n{BIG} .*{cell}")
        self.assertIn("\nallocate2: WA|RE as expected: WA on examples/allocate2.in\n", out)
        self.assertIn("\nlate: TL as expected: TL on tests/allocate/004.in\n", out)
        self.assertLessEqual(max(len(line) for line in out.splitlines()), 80)

    def test_a_verdict_outside_the_expected_set_fails_and_names_the_solution(self):
        d = self.enterContext(tempfile.TemporaryDirectory())
        tests = write(os.path.join(d, "tests"), {"a.in": "1 2 3 4 0 0 0 0", "b.in": "1 1 1 1 1 1 0 0"})
        fake_builds(d, {"copy": f'exec "{os.path.join(harness.BIN, "balance1")}"', "crash": "kill -SEGV $$",
                        "spin": "while :; do :; done", "error": "echo 4; exit 3",
                        "big": 'exec python3 -c "x = bytearray(1 << 26); x[::4096] = b\'x\' * len(x[::4096])"'})
        for solution, message in [
                ("copy:OK", "mine: OK as expected\n"),
                ("copy:OK|TL", "mine: OK|TL as expected\n"),
                ("copy:WA", "mine: expected WA, got only OK\n"),
                ("crash:OK", "mine: expected OK, got RE on "),
                ("crash:RE", "mine: RE as expected: RE on "),
                ("error:WA|TL", "mine: expected WA|TL, got RE on "),
                ("spin:WA", "mine: expected WA, got TL on "),
                ("big:WA|RE", "mine: expected WA|RE, got ML on ")]:
            with self.subTest(solution=solution):
                out, err, rc = tool("verdicts", "balance", "--tests", tests, "--time-limit", "0.2",
                                    "--memory-limit", "32", "--solution", f"mine={os.path.join(d, solution)}")
                self.assertEqual((err, rc), ("", 0 if "as expected" in message else 1))
                self.assertIn(message, out)

    def test_stored_answers_and_outputs(self):
        # a.in and b.in store the reference's answer, c.in the output balance2 must keep giving.
        d = self.enterContext(tempfile.TemporaryDirectory())
        tests = write(os.path.join(d, "tests"), {"a.in": "1 2 3 4 0 0 0 0", "b.in": "1 1 1 1 1 1 0 0",
                                                 "c.in": "5 1 1 1 0 0 0 0", "a.out": "4", "b.out": "-1",
                                                 "c.balance2.out": "-1"})
        out, err, rc = tool("verdicts", "balance", "--tests", tests)
        self.assertEqual((err, rc), ("", 0))
        self.assertRegex(out, "/a.in +OK 0.0\\d +WA 0.0\\d\n.*/b.in +OK 0.0\\d +OK 0.0\\d\n.*/c.in +OK 0.0\\d +WA ")
        # Another build in place of the reference gets WA by the stored answers; a copy of the
        # reference in place of balance2 is told apart by no test, and keeps no stored output.
        bins = os.path.join(d, "bin")
        os.mkdir(bins)
        copied_builds(bins, balance1="balance2", balance2="balance1")
        out, err, rc = tool("verdicts", "balance", "--tests", tests, bin=bins)
        self.assertEqual(rc, 1)
        self.assertIn(f"balance1: expected OK, got WA on {tests}/a.in\n", out)
        copied_builds(bins, balance2="balance1")
        out, err, rc = tool("verdicts", "balance", "--tests", tests, bin=bins)
        self.assertEqual(rc, 1)
        self.assertIn("balance2: expected WA, got only OK\n  warning: no test tells balance2 apart from balance1;\n"
                      "  `tools/separate balance1 balance2` finds one\n"
                      f"balance2: not its stored output on 1 of 3 tests, as {tests}/c.in\n", out)

    def test_invalid_tests_are_named_and_take_no_part(self):
        d = self.enterContext(tempfile.TemporaryDirectory())
        tests = write(os.path.join(d, "tests"), {
            "good.in": "1 1 a 1 1 1 a", "store.in": "1 1 a 1 1 2 a", "select.in": "0 1 IOI\n",
            "README.in": "These are tests.", "extra.in": "1 1 a 1 0 7"})
        out, err, rc = tool("verdicts", "allocate", "--tests", tests, "--json")
        report = json.loads(out)["families"][0]
        self.assertEqual((err, rc), ("", 1))
        self.assertEqual(report["tests"], [f"{tests}/good.in"])
        self.assertEqual({e["test"][len(tests) + 1:]: e["why"] for e in report["excluded"]}, {
            "README.in": 'line 1, column 1: expected a number of stores n, found "These"',
            "extra.in": 'line 1, column 11: expected end of input, found "7"',
            "select.in": "line 2, column 1: expected a number of requests q, found end of input",
            "store.in": 'line 1, column 11: expected the store number of request 1 from 1 to 1, found "2"'})
        out, _, _ = tool("verdicts", "allocate", "--tests", tests)
        self.assertIn('extra.in: not valid: line 1, column 11: expected end of input, found "7"\n', out)

    def test_report_and_a_minimal_set_of_tests(self):
        d = self.enterContext(tempfile.TemporaryDirectory())
        report = os.path.join(d, "report.md")
        out, err, rc = tool("verdicts", "allocate", "--minimal", "--report", report, "--json")
        self.assertEqual((err, rc), ("", 0))
        chosen = json.loads(out)["families"][0]["minimal"]
        self.assertLess(len(chosen), 14)
        paths = [os.path.join(harness.ROOT, t, "in" if t.startswith("tests/separating") else "") for t in chosen]
        out, err, rc = tool("verdicts", "allocate", "--tests", *[p.rstrip("/") for p in paths])
        self.assertEqual((err, rc), ("", 0), "the chosen tests give every solution its verdict")
        with open(report) as f:
            text = f.read()
        self.assertIn("## allocate\n\nTime limit 1 s, memory limit 256 MiB.\n\n| test | allocate1 | allocate2 |", text)
        self.assertRegex(text, f"\n\\| {BIG} \\| OK 0\\.\\d\\d s, \\d+\\.\\d MiB \\|")
        self.assertIn("\n- late: TL as expected: TL on tests/allocate/004.in\n", text)

    def test_usage_errors(self):
        usage_errors(self, "verdicts", [
            (("nothing",), 'unknown family "nothing"'),
            (("--tests", "examples"), "--tests needs one family"),
            (("allocate", "select", "--tests", "examples"), "--tests needs one family"),
            (("balance", "--tests", "/nonexistent"), 'no such test file or folder: "/nonexistent"'),
            (("balance", "--solution", "mine"), 'argument --solution: "mine" is not NAME=PATH:VERDICTS'),
            (("balance", "--solution", "mine=/bin/true:XX"), 'argument --solution: "XX": verdicts are OK, WA'),
            (("balance", "--solution", "balance2=/bin/true:OK"), '--solution "balance2": the name of a solution'),
            (("balance", "--solution", "mine=/nonexistent:OK"), 'no executable "/nonexistent"'),
            (("balance", "-j", "0"), "-j, the limits and the timeout are above 0"),
            (("--timeout",), "argument --timeout: expected one argument")])


@unittest.skipIf(harness.EMULATOR, "the tools run the build for this machine")
class Runs(harness.SolverTest):
    def test_how_a_run_ends_through_the_launcher_and_without_it(self):
        d = self.enterContext(tempfile.TemporaryDirectory())
        fake_builds(d, {"three": "cat; exit 3", "segv": "kill -SEGV $$", "spin": "while :; do :; done",
                        "sleep": "exec sleep 30", "big": 'exec python3 -c "x = b\'x\' * (1 << 27); input()"'})
        cases = [("three", {}, (b"in", 3, None, None)), ("segv", {}, (b"", None, "SIGSEGV", None)),
                 ("spin", {"cpu_limit": 0.2}, (b"", None, "SIGKILL", "time")),
                 ("sleep", {}, (b"", None, "SIGKILL", "timeout")),
                 ("big", {"memory_limit": 64 << 20}, (b"", None, "SIGKILL", "memory"))]
        for launcher in (processes.built_launcher(), None):
            runner = processes.Runner()
            runner.start(2)
            runner.launcher = launcher
            for name, limits, ended in cases:
                with self.subTest(launcher=launcher, run=name):
                    result = runner.submit(os.path.join(d, name), b"in", 1, **limits).result()
                    self.assertEqual((result.stdout, result.status, result.signal, result.killed), ended)
            runner.stop()


@unittest.skipIf(harness.EMULATOR, "the tools run the build for this machine")
class Validate(harness.SolverTest):
    def test_each_kind_of_invalid_test_where_the_reference_refuses_it(self):
        # The validator's message is the reference's, with a column at the end of the input too.
        d = self.enterContext(tempfile.TemporaryDirectory())
        cases = [("allocate", "2 2\nbread milk\n1 2\n3 x\n", None), ("allocate", "1 99999999999", None),
                 ("allocate", "-1 2", None), ("allocate", "2 2 a a 1 x", None), ("allocate", "2 0 1 1 x", None),
                 ("allocate", "0 1 a 1 1 a", None), ("allocate", "1 1 a 1 1 0 a", None),
                 ("allocate", "1 1 a 1 1", "line 1, column 10"),
                 ("select", "2\n1 male 0 0 5\n2 male 0 0", "line 3, column 11"), ("select", "2 x", None),
                 ("select", "0 -1 x", "extra"), ("select", "0 1", "line 1, column 4"),
                 ("split", "0 1", None), ("split", "1 0 5", None), ("split", "4 9 7 -2 x 1", None),
                 ("split", "1 1 9223372036854775808", None), ("balance", "1 2 3 4\n0 0 Z 0", None),
                 ("balance", "1 2 3 4 0 0 0", "line 1, column 14"), ("birthday", "1 5 x 5", None),
                 ("gridcount", "3\n12x\n", None), ("gridcount", "3 +4 5", "extra"), ("gridcount", "\xff 1", None)]
        for number, (family, text, column) in enumerate(cases):
            path = os.path.join(d, f"{number}.in")
            write(d, {f"{number}.in": text})
            with self.subTest(family=family, stdin=text):
                out, err, rc = tool("validate", family, path)
                self.assertEqual((err, rc), ("", 1))
                reference = harness.run(FAMILIES[family].reference, text)
                if column == "extra":
                    self.assertEqual(reference[2], 0)
                    self.assertRegex(out, f"^{path}: line 1, column \\d+: expected end of input, found \"\\S+\"\n$")
                else:
                    message = reference[1].decode().split(": ", 1)[1]
                    if column:
                        message = message.replace(column.split(",")[0], column, 1)
                    self.assertEqual(out, cli.headed(path, message.rstrip("\n")) + "\n")

    def test_limits_narrowed_and_reached(self):
        limits = dict(FAMILIES["allocate"].limits, n=(1, 3), name_length=(1, 4), count=(0, 9))
        for text, message in [("0 0 0", "line 1, column 1: expected a number of stores n from 1 to 3, found \"0\""),
                              ("1 1 bread 1 0", 'line 1, column 5: expected item name 1 of 1, of 1 to 4 bytes, '
                                               'found "bread"'),
                              ("1 1 a -1 0", 'line 1, column 7: expected the count of store 1, item 1 ("a") from 0 '
                                             'to 9, found "-1"')]:
            with self.subTest(stdin=text):
                reader = validation.Reader(text.encode(), limits)
                with self.assertRaises(validation.Invalid) as refused:
                    validation.allocate(reader)
                self.assertEqual(str(refused.exception), message)
        out, err, rc = tool("validate", "allocate", "--coverage", EXAMPLE,
                            os.path.join(harness.ROOT, "tests", "separating", "allocate1-allocate2", "in"))
        self.assertEqual((err, rc), ("", 0))
        self.assertEqual(out, "allocate: the limits that 2 tests reach\n  n: 1 to 2; neither limit reached\n"
                              "  m: 1 to 3; neither limit reached\n  name_length: 1 to 5; the least (1) reached\n"
                              "  count: -1 to 3; neither limit reached\n  q: 1 to 8; neither limit reached\n")

    def test_every_generated_test_validates(self):
        # Within the whole domain the generators' inputs stay as they are drawn; within narrowed
        # limits they are moved into them.
        narrowed = {"allocate": dict(n=(1, 3), m=(1, 4), name_length=(1, 4), count=(0, 9), q=(0, 5)),
                    "select": dict(n=(0, 4), id=(0, 9), word_length=(1, 3), eligibility_a=(9, 10),
                                   eligibility_b=(14, 15), score=(0, 5), q=(1, 2), name_length=(3, 4)),
                    "split": dict(n=(1, 3), k=(1, 50), length=(0, 100)), "balance": dict(weight=(0, 5), mark=(0, 1)),
                    "birthday": dict(x=(-3, 3)), "gridcount": dict(x=(1, 2), y=(-1, 1))}
        for task in TASKS.values():
            domain = FAMILIES[task.name].limits
            shapes = task.options.get("shape", ([None],))[0]
            for shape, seed in itertools.product(shapes, range(60)):
                options = {"shape": shape} if shape else {}
                for size in (1, 1 + seed % 12):
                    inst = task.generate(random.Random(seed), size, **options)
                    with self.subTest(task=task.name, shape=shape, seed=seed, size=size):
                        self.assertEqual(task.text(task.within(inst, domain)), task.text(inst))
                        for limits in (domain, dict(domain, **narrowed[task.name])):
                            reader = validation.Reader(task.text(task.within(inst, limits)).encode(), limits)
                            validation.FORMATS[task.name](reader)
                            reader.end()

    def test_usage_errors(self):
        usage_errors(self, "validate", [
            (("nothing", "x"), 'unknown family "nothing"'), (("allocate",), "the following arguments are required"),
            (("allocate", "/nonexistent\x1b[2J"), 'no such test file or folder: "/nonexistent\\x1b[2J"')])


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

    def test_a_plan_writes_tests_answers_and_their_hashes(self):
        d = self.enterContext(tempfile.TemporaryDirectory())
        plan = os.path.join(d, "plan")
        write(d, {"plan": "# three tests\ngenerate split --seed 4 --k 2\n\nrun split gen 7  # my own\n"
                          "tools/generate split --seed 5\ncopy split hand.in\n",
                  "hand.in": "2 3 4 4\n"})
        fake_builds(d, {"gen": 'printf "1 1\\n%s\\n" "$1"'})
        out_dir = os.path.join(d, "tests")

        def planned(*more):
            return tool("generate", "--plan", plan, "--out", out_dir, "--bin", harness.BIN, *more)

        self.assertEqual(planned()[::2], ("", 0))
        self.assertEqual(sorted(os.listdir(out_dir)), [f"00{i}.{e}" for i in range(1, 5) for e in ("in", "out")]
                         + ["generated.json"])
        with open(os.path.join(out_dir, "001.in")) as f:
            self.assertEqual(f.read(), tool("generate", "split", "--seed", "4", "--k", "2")[0])
        for name, text in [("002.in", "1 1\n7\n"), ("002.out", "7\n"), ("004.in", "2 3 4 4\n"), ("004.out", "2\n")]:
            with open(os.path.join(out_dir, name)) as f:
                self.assertEqual(f.read(), text)
        self.assertEqual(tool("verdicts", "split", "--tests", out_dir)[2], 0)
        # A test edited by hand, and one whose generator changed since, are named and not run.
        write(out_dir, {"004.in": "2 3 4 5\n"})
        fake_builds(d, {"gen": 'printf "1 2\\n%s\\n" "$1"'})
        out, _, rc = tool("verdicts", "split", "--tests", out_dir, "--json")
        self.assertEqual(rc, 1)
        self.assertEqual({e["test"][-6:]: e["why"] for e in json.loads(out)["families"][0]["excluded"]},
                         {"002.in": "its plan line now gives another test",
                          "004.in": "changed since its plan wrote it"})
        # A plan rewrites its own folder, and leaves nothing of before; a folder with files of
        # others is refused but with --force.
        write(d, {"plan": "generate split --seed 4\n"})
        self.assertEqual(planned()[::2], ("", 0))
        self.assertEqual(sorted(os.listdir(out_dir)), ["001.in", "001.out", "generated.json"])
        write(out_dir, {"old.in": "1 1 1", "old.out": "1"})
        out, err, rc = planned()
        self.assertEqual((out, rc), ("", 2))
        self.assertIn('generate: error: no plan wrote "old.in"; --force replaces the tests of "', err)
        self.assertEqual(planned("--force")[::2], ("", 0))
        self.assertEqual(sorted(os.listdir(out_dir)), ["001.in", "001.out", "generated.json"])
        # A test that is not valid is not written.
        write(d, {"plan": "copy split hand.in\n", "hand.in": "1 1 5 6"})
        out, err, rc = planned()
        self.assertEqual((out, rc), ("", 1))
        self.assertEqual(err, 'generate: plan line 1: line 1, column 7: expected end of input, found "6"\n')
        with open(os.path.join(out_dir, "001.in")) as f:
            self.assertNotIn("1 1 5 6", f.read())

    def test_usage_errors(self):
        usage_errors(self, "generate", [
            (("allocate", "--stores", "0"), "argument --stores: invalid int from 1 value: '0'"),
            (("allocate", "--zeros", "2"), "argument --zeros: invalid float from 0 to 1 value"),
            (("split", "--shape", "wide"), "argument --shape: invalid choice: 'wide'"),
            (("split", "--stores", "3"), "unrecognized arguments: --stores 3"),
            (("nothing",), 'unknown family "nothing"'), ((), "name a family"),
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

    def test_a_large_input_costs_runs_logarithmic_in_its_size(self):
        # Two requests of 50,000 hold the difference: halving finds them in a few hundred runs,
        # where dropping one element at a time would take tens of thousands.
        allocate = TASKS["allocate"]
        inst = allocate.generate(random.Random(3), 8, stores=20, items=30, requests=50000)
        inst["names"][5:7] = ["qq", "rr"]
        inst["requests"][1234] = [4, "qq"]
        inst["requests"][45678] = [17, "rr"]
        runs = 0

        def both(text):
            nonlocal runs
            runs += 1
            tokens = text.split()
            return any(a.isdigit() and b == "qq" for a, b in zip(tokens, tokens[1:])) and text.count("rr") >= 2

        result = shrinking.shrink(allocate, inst, both)
        self.assertTrue(result.minimal)
        self.assertEqual(allocate.text(result.inst).split(), "1 1 rr 0 2 1 qq 1 rr".split())
        self.assertLess(runs, 600, runs)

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
