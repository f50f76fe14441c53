"""Runs solvers as whole processes and checks what a user sees: stdout bytes, stderr, status.

The solvers are found in $SOLVER_BIN (set by ctest). A case table is a list of
(input, expected stdout) pairs. A message table is a list of (input, message) pairs, or
(input, message, stdout) triples: the run must end with status 1, the given stdout (empty by
default) and exactly the one line "PROGRAM: MESSAGE" on stderr.

A failure names the test, the program and the row of its table by its input, and labels what
was expected and what was found; outputs of more than one line come as a line diff, with
trailing blanks shown as "·" and line ends as "⏎". A table shows its first few failing rows in
full and names the others; a run shows its first few failures in full and lists the others one
line each, so that a wrong binary reads as a page and not as thousands of lines.

Run a script alone as `python3 tests/test_x.py [Class.method ...] [--without Class.method ...]`.
It exits with status 77 (skipped, for ctest) when every test it ran skipped itself.
`python3 tests/harness.py --skipping tests/test_*.py`, with the environment that ctest gives the
tests, names the tests that will skip themselves there, one "SCRIPT Class.method" a line (a
script of which every test skips is left out: it reports the skip itself), so that CMake can
register each apart and ctest reports it as skipped.
"""
import difflib
import functools
import importlib
import os
import sys
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, os.path.join(ROOT, "tools"))  # for the test scripts too: processes, tasks, manifest
from manifest import FAMILIES, BUILDS  # noqa: E402
from processes import BIN, EMULATOR, WINDOWS, address_space, command, data, from_platform, run, to_platform  # noqa: E402,F401

# Set when the solvers are built with the sanitizers.
SANITIZED = os.environ.get("SOLVER_SANITIZED") == "1"
SKIPPED = 77
__unittest = True  # keeps the harness's own frames out of the tracebacks of failures
SHOWN = 3  # failures shown in full, of one table and of one run; the others are named
LISTED = 20  # failures of a run named one line each after those


@functools.cache
def chunk():
    """The bytes of the input layer's first read, as tests/layer_chunk.cpp, built beside the
    solvers, reports it."""
    out, err, status = run(os.path.join(BIN, "..", "tests", "layer_chunk" + ".exe" * WINDOWS))
    assert (err, status) == (b"", 0), f"layer_chunk: status {status}, {err!r}"
    return int(out)


def case_label(stdin, most=60):
    """A row of a table named by its input, on one line."""
    shown = " ".join(visible(stdin, most))
    return shown if len(shown) <= most else shown[:most - 1] + "…"


def visible(text, most=2000):
    """Bytes as readable lines: other bytes than printable ASCII as \\xHH, trailing blanks as "·",
    each line end as "⏎"; a last line without "⏎" had none.  Cut after `most` bytes."""
    text = data(text)
    cut = len(text) > most
    lines = []
    for line in text[:most].split(b"\n"):
        shown = "".join(chr(c) if 0x20 <= c < 0x7f else f"\\x{c:02x}" for c in line)
        body = shown.rstrip(" ")
        lines.append(body + "·" * (len(shown) - len(body)) + "⏎")
    lines[-1] = lines[-1][:-1]  # the part after the last line end has none
    if lines[-1] == "" and len(lines) > 1:
        lines.pop()
    if cut:
        lines.append(f"... ({len(text)} bytes in all)")
    return lines


def differences(what, expected, found):
    """Why `found` is not `expected` (bytes), labelled; empty when they are equal."""
    if expected == found:
        return ""
    want, got = visible(expected), visible(found)
    if len(want) <= 1 and len(got) <= 1:
        return f"{what}:\n  expected: {''.join(want) or '(nothing)'}\n  found:    {''.join(got) or '(nothing)'}\n"
    diff = list(difflib.unified_diff(want, got, "expected", "found", lineterm="", n=2))
    return f"{what}, line diff:\n" + "\n".join("  " + d for d in diff[:60]) + "\n"


def mismatch(status, stdout, stderr, found):
    """What differs between the expected status, stdout (None: not checked) and stderr and the
    (stdout, stderr, status) found, labelled; empty when nothing does."""
    out, err, rc = found
    report = "" if rc == status else f"exit status: expected {status}, found {rc}\n"
    if stdout is not None:
        report += differences("stdout", data(stdout), out)
    return report + differences("stderr", data(stderr), err)


class SolverTest(unittest.TestCase):
    maxDiff = 4000

    def check_run(self, prog, stdin, status, stdout, stderr, timeout=60):
        """One run that must give exactly this status, stdout (None: any) and stderr; a failure
        lists every difference at once.  Returns the stdout."""
        found = run(prog, stdin, timeout=timeout)
        report = mismatch(status, stdout, stderr, found)
        if report:
            self.fail(f"{prog} on input {' '.join(visible(stdin, 200))}\n{report}")
        return found[0]

    def answer(self, prog, stdin, timeout=60):
        """Stdout of a run that must succeed quietly."""
        return self.check_run(prog, stdin, 0, None, b"", timeout)

    def check_table(self, prog, rows, check):
        """check(row) for every row, then one failure that shows the first few failing rows in
        full and names the others by their input."""
        failed = []
        for row in rows:
            try:
                check(*row)
            except self.failureException as e:
                failed.append((row[0], str(e)))
        if failed:
            rest = [f"  {case_label(stdin)}" for stdin, _ in failed[SHOWN:]]
            self.fail(f"{len(failed)} of {len(rows)} rows of the table fail for {prog}\n"
                      + "\n".join(report for _, report in failed[:SHOWN])
                      + (f"\nand {len(rest)} more, on the inputs\n" + "\n".join(rest) if rest else ""))

    def check_cases(self, prog, cases):
        self.check_table(prog, cases, lambda stdin, expected: self.check_run(prog, stdin, 0, expected, b""))

    def check_message(self, prog, stdin, message, stdout=b""):
        """A run that ends with status 1, `stdout` and the one line "PROG: MESSAGE"."""
        self.check_run(prog, stdin, 1, stdout, f"{prog}: {message}\n")

    def check_messages(self, prog, table):
        self.check_table(prog, table, lambda stdin, message, *stdout: self.check_message(prog, stdin, message, *stdout))


# Tokens that no integer reader may take, with the fragment of the message that names them.
MALFORMED_INTEGERS = [
    ("12x", 'found "12x"'),
    ("+", 'found "+"'),
    ("-", 'found "-"'),
    ("--3", 'found "--3"'),
    ("+-3", 'found "+-3"'),
    ("1.5", 'found "1.5"'),
    ("0x10", 'found "0x10"'),
    ("\x01\x7f", 'found "\\x01\\x7f"'),
]

# Integers just outside (and far outside) 32 bits, refused by every 32-bit reader.
BEYOND_32_BITS = [
    ("2147483648", 'from -2147483648 to 2147483647, found "2147483648"'),
    ("-2147483649", 'from -2147483648 to 2147483647, found "-2147483649"'),
    ("99999999999999999999999", 'found "99999999999999999999999"'),
]

BAD_INTEGERS = MALFORMED_INTEGERS + BEYOND_32_BITS

# The same tokens with the exact end of the message about them, after "expected WHAT".
BAD_INTEGER_ENDS = [(bad, ", " + found) for bad, found in MALFORMED_INTEGERS] + [
    (bad, f' from -2147483648 to 2147483647, found "{bad}"') for bad, _ in BEYOND_32_BITS]


def tests_of(suite):
    for t in suite:
        if isinstance(t, unittest.TestSuite):
            yield from tests_of(t)
        else:
            yield t


class CappedResult(unittest.TextTestResult):
    """Shows the first few failures in full and lists the others one line each."""

    def printErrors(self):
        failures = [(kind, test, text) for kind, pairs in (("ERROR", self.errors), ("FAIL", self.failures))
                    for test, text in pairs]
        if self.dots or self.showAll:
            self.stream.writeln()
            self.stream.flush()
        for kind, test, text in failures[:SHOWN]:
            self.stream.writeln(self.separator1)
            self.stream.writeln(f"{kind}: {self.getDescription(test)}")
            self.stream.writeln(self.separator2)
            self.stream.writeln(text)
        rest = failures[SHOWN:]
        if rest:
            self.stream.writeln(self.separator1)
            self.stream.writeln(f"and {len(rest)} more failures:")
            for kind, test, _ in rest[:LISTED]:
                name = test.id().removeprefix("__main__.").replace("\n", "⏎")
                self.stream.writeln(f"  {kind}: {name if len(name) <= 100 else name[:99] + '…'}")
            if len(rest) > LISTED:
                self.stream.writeln(f"  and {len(rest) - LISTED} more")
        self.stream.flush()


def main():
    missing = [s for s in BUILDS if not os.access(command(s)[-1], os.X_OK)]
    if missing:
        which = "no solvers" if len(missing) == len(BUILDS) else ", ".join(missing) + " not"
        sys.exit(f"build first: make build ({which} found in {BIN})")
    names, without = [], []
    args = iter(sys.argv[1:])
    for a in args:
        if a == "--without":
            without.append(next(args))
        else:
            names.append(a)
    module = sys.modules["__main__"]
    loader = unittest.TestLoader()
    suite = loader.loadTestsFromNames(names, module) if names else loader.loadTestsFromModule(module)
    chosen = unittest.TestSuite(t for t in tests_of(suite) if not any(t.id().endswith("." + w) for w in without))
    result = unittest.TextTestRunner(verbosity=1, resultclass=CappedResult).run(chosen)
    if not result.wasSuccessful():
        sys.exit(1)
    sys.exit(SKIPPED if result.testsRun and len(result.skipped) == result.testsRun else 0)


def skipping(scripts):
    """(script name, Class.method) of each test of the scripts that skips itself in this
    environment, for the scripts of which some tests run."""
    loader = unittest.TestLoader()
    for script in scripts:
        name = os.path.basename(script).removesuffix(".py")
        try:
            module = importlib.import_module(name)
        except Exception as e:  # its own test fails, and says why, when ctest runs it
            print(f"{name} cannot be loaded ({type(e).__name__}: {e}); it is registered whole", file=sys.stderr)
            continue
        tests = list(tests_of(loader.loadTestsFromModule(module)))
        skipped = [t for t in tests if getattr(type(t), "__unittest_skip__", False)
                   or getattr(getattr(t, t._testMethodName), "__unittest_skip__", False)]
        if len(skipped) < len(tests):
            yield from ((name, t.id().removeprefix(name + ".")) for t in skipped)


if __name__ == "__main__":
    if sys.argv[1:2] != ["--skipping"]:
        sys.exit("usage: harness.py --skipping SCRIPT...")
    for script, test in skipping(sys.argv[2:]):
        print(script, test)
