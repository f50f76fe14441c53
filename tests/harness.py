"""Runs solvers as whole processes and checks what a user sees: stdout bytes, stderr, status.

The solvers are found in $SOLVER_BIN (set by ctest). A case table is a list of
(input, expected stdout) pairs. A message table is a list of (input, message) pairs, or
(input, message, stdout) triples: the run must end with status 1, the given stdout (empty by
default) and exactly the one line "PROGRAM: MESSAGE" on stderr.
"""
import os
import subprocess
import unittest

BIN = os.environ.get("SOLVER_BIN", os.path.join(os.path.dirname(__file__), "..", "build", "release", "bin"))
# Set when the solvers are built with the sanitizers.
SANITIZED = os.environ.get("SOLVER_SANITIZED") == "1"


def data(text):
    return text if isinstance(text, bytes) else text.encode()


def run(prog, stdin=b"", timeout=60):
    """Runs one solver on the given input; returns (stdout, stderr, status)."""
    p = subprocess.run([os.path.join(BIN, prog)], input=data(stdin), capture_output=True, timeout=timeout)
    return p.stdout, p.stderr, p.returncode


class SolverTest(unittest.TestCase):
    maxDiff = 4000

    def answer(self, prog, stdin, timeout=60):
        """Stdout of a run that must succeed quietly."""
        out, err, rc = run(prog, stdin, timeout)
        self.assertEqual(err, b"", f"{prog} wrote to stderr")
        self.assertEqual(rc, 0, f"{prog} exit status")
        return out

    def check_cases(self, prog, cases):
        for stdin, expected in cases:
            with self.subTest(prog=prog, stdin=stdin[:200]):
                self.assertEqual(self.answer(prog, stdin), data(expected))

    def check_message(self, prog, stdin, message, stdout=b""):
        """A run that ends with status 1, `stdout` and the one line "PROG: MESSAGE"."""
        out, err, rc = run(prog, stdin)
        self.assertEqual(rc, 1, f"{prog} exit status; stderr {err!r}")
        self.assertEqual(out, data(stdout))
        self.assertEqual(err.decode("utf-8", "replace"), f"{prog}: {message}\n")

    def check_messages(self, prog, table):
        for stdin, message, *stdout in table:
            with self.subTest(prog=prog, stdin=stdin[:200]):
                self.check_message(prog, stdin, message, *stdout)

    # Older tables of (input, line, fragment): the message must start with "PROG: line L" and
    # hold the fragment.  Being replaced by exact messages.
    def check_error(self, prog, stdin, line, fragment, stdout=b""):
        out, err, rc = run(prog, stdin)
        self.assertEqual(rc, 1, f"{prog} exit status; stderr {err!r}")
        self.assertEqual(out, data(stdout))
        text = err.decode("utf-8", "replace")
        self.assertTrue(text.endswith("\n") and text.count("\n") == 1, f"one line on stderr: {text!r}")
        self.assertRegex(text, f"^{prog}: line {line}(, column [0-9]+)?: expected ")
        self.assertIn(fragment, text)

    def check_errors(self, prog, errors):
        for stdin, line, fragment in errors:
            with self.subTest(prog=prog, stdin=stdin[:200]):
                self.check_error(prog, stdin, line, fragment)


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


def main():
    unittest.main(verbosity=1)
