"""Arguments change nothing a solver computes: "--help" alone and "--version" alone answer on
standard output with status 0, anything else is a usage error (status 2, one line on standard
error of at most 80 columns, the argument escaped and cut as a token is in a message), and in
every case nothing is read.  A failed write of the answer is an error like any
other: status 1 and the line "cannot write standard output"."""
import os
import re
import subprocess
import unittest

import harness
from manifest import family_of

VERSION = re.search(r"project\(\w+ VERSION ([0-9.]+)", open(os.path.join(harness.ROOT, "CMakeLists.txt")).read())[1]
# Where the build says the README is installed (set by ctest).
README = os.environ.get("SOLVER_README", "/usr/local/share/doc/solvers/README.md")

ALLOCATION_INPUT = """Input on standard input, as whitespace-separated tokens: n m, m item names, n
rows of m counts, q, q requests "store item".
"""
SELECTION_INPUT = """Input on standard input, as whitespace-separated tokens: n, n contestants "id
word a b score", q, q olympiad names.
"""
BALANCE_INPUT = """Input on standard input, as whitespace-separated tokens: four weights, then four
side marks.
"""

# Each solver's --help whole, but for its last three lines (below): what it answers, what it reads.
ANSWERS = {
    "allocate1": """allocate1: serves requests for named items from a table of store stocks, then
writes the final stock table and the table of requests that got nothing.
""" + ALLOCATION_INPUT,
    "allocate2": """allocate2: serves requests for named items from a table of store stocks, then
writes the final stock table and the table of requests that got nothing. Differs
from allocate1: any non-zero count is stock, so taking from a negative count
makes it more negative.
""" + ALLOCATION_INPUT,
    "allocate3": """allocate3: serves requests for named items from a table of store stocks, then
writes the final stock table and the table of requests that got nothing. Differs
from allocate1: a request served with a later item from its own store also
counts as unmet.
""" + ALLOCATION_INPUT,
    "allocate4": """allocate4: serves requests for named items from a table of store stocks, then
writes the final stock table and the table of requests that got nothing. Differs
from allocate1: serves a request only from its own store's stock of the
requested item.
""" + ALLOCATION_INPUT,
    "select1": """select1: ranks contestants by score, highest first, and writes for each olympiad
name its delegation, ids in ascending order.
""" + SELECTION_INPUT,
    "select2": """select2: ranks contestants by score and writes for each olympiad name its
delegation, ids in ascending order. Differs from select1: ranks the lowest score
first, and BaltOI takes four.
""" + SELECTION_INPUT,
    "select3": """select3: ranks contestants by score and writes for each olympiad name its
delegation. Differs from select1: ranks the lowest score first, and prints each
delegation in ranking order.
""" + SELECTION_INPUT,
    "split": """split: takes segments longest first, each leaving two parts, and writes the
length taken at pick k.
Input on standard input, as whitespace-separated tokens: n k, then n lengths.
""",
    "balance1": """balance1: writes which of four weights, moved to the other side, leaves the
heavier side lightest, or -1.
""" + BALANCE_INPUT,
    "balance2": """balance2: reads the weights and marks of balance1 but answers with a constant.
Differs from balance1: always writes -1, and looks at none of its eight tokens.
""" + BALANCE_INPUT,
    "birthday1": """birthday1: reads four integers and writes "Same birthday!" when the third minus
the first is 13, else "Not the same".
Input on standard input, as whitespace-separated tokens: four integers.
""",
    "birthday2": """birthday2: answers with a constant and reads nothing. Differs from birthday1:
always writes "Not the same" and a line feed.
""",
    "birthday3": """birthday3: answers with a constant and reads nothing. Differs from birthday1:
always writes "Same birthday!" and a line feed.
""",
    "gridcount": """gridcount: reads two integers x and y and writes (x - 1) * (y - 1) + 1.
Input on standard input, as whitespace-separated tokens: two integers x y.
""",
}


def help_text(prog):
    """The whole --help of prog; its README section is named by its family's builds."""
    family = family_of(prog)
    section = ", ".join(family.builds)
    usage = f"Usage: {prog}\n" if prog in family.no_input else f"Usage: {prog} < INPUT\n"
    return (usage + ANSWERS[prog] + "Options: --help (this text), --version.\n"
            f'Details: the README, section "{section}".\nThe README is installed as {README}.\n')


def usage_error(prog, shown):
    return f'{prog}: unexpected argument "{shown}" (see --help)\n'


# (arguments, status, stdout, stderr) for the solver `prog`.
def cases(prog):
    return [
        (["--help"], 0, help_text(prog), ""),
        (["--version"], 0, f"{prog} {VERSION}\n", ""),
    ] + [(args, 2, "", usage_error(prog, named)) for args, named in [
        (["somefile"], "somefile"),
        (["-"], "-"),
        (["--helpx"], "--helpx"),
        (["-h"], "-h"),
        ([""], ""),
        (["--version", "extra"], "extra"),
        (["--help", "--bogus"], "--bogus"),
        (["--help", "--help"], "--help"),
        (["--version", "--help"], "--help"),
        (["extra", "--help"], "extra"),
    ]]


def run_with_open_input(prog, args):
    """(stdout, stderr, status) of a run with a pipe as standard input that is never closed, so
    that a solver that read it would not end."""
    p = subprocess.Popen(harness.command(prog, *args), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
    try:
        status = p.wait(timeout=10)
        return harness.from_platform(p.stdout.read()), harness.from_platform(p.stderr.read()), status
    finally:
        p.kill()
        for f in (p.stdin, p.stdout, p.stderr):
            f.close()


# Standard outputs that refuse what is written, and the system's reason.  Under wine a process
# whose standard output is closed gets a handle of the emulator's own, which takes the text.
OUTPUTS_THAT_FAIL = [("</dev/null >/dev/full", "No space left on device")]
if not harness.WINDOWS:
    OUTPUTS_THAT_FAIL.append(("</dev/null >&-", "Bad file descriptor"))


class Arguments(harness.SolverTest):
    def test_every_argument_is_checked_before_any_input(self):
        for prog in harness.BUILDS:
            for args, status, stdout, stderr in cases(prog):
                with self.subTest(f"{prog} {args}"):
                    report = harness.mismatch(status, stdout, stderr, run_with_open_input(prog, args))
                    if report:
                        self.fail(f"{prog} {args}\n{report}")

    @unittest.skipIf(harness.WINDOWS, "wine hands an argument on in the code page's characters, and a command "
                                      "line there holds 32767 characters at most")
    def test_an_argument_is_shown_as_a_token_is(self):
        # Escaped, so that it can neither break the line nor reach a terminal as a control, and
        # cut to fit 80 columns.
        for prog in harness.BUILDS:
            room = 81 - len(usage_error(prog, ""))  # the columns left for the argument
            for arg, shown in [
                ("a\nb", "a\\x0ab"),
                ("\r\x1b[2J\x1b]0;title\x07", "\\x0d\\x1b[2J\\x1b]0;title\\x07"),
                (b"caf\xc3\xa9 \xff\xfe", "caf\\xc3\\xa9 \\xff\\xfe"),
                ('say "hi"\\', 'say \\"hi\\"\\\\'),
                ("x" * room, "x" * room),
                ("x" * (room + 1), "x" * (room - 3) + "..."),
                ("y" * 100000, "y" * (room - 3) + "..."),
                ("\n" * 100000, "\\x0a" * ((room - 3) // 4) + "..."),
            ]:
                with self.subTest(prog=prog, arg=arg[:20]):
                    expected = usage_error(prog, shown)
                    self.assertEqual(run_with_open_input(prog, [arg]), (b"", expected.encode(), 2))
                    self.assertLessEqual(len(expected), 81)

    def test_help_fits_80_columns(self):
        # All but the README's place, which the installation prefix decides.
        for prog in harness.BUILDS:
            out, _, _ = run_with_open_input(prog, ["--help"])
            wide = [line for line in out.decode().splitlines() if len(line) > 80 and README not in line]
            self.assertEqual(wide, [], prog)

    def test_an_answer_that_cannot_be_written_is_an_error(self):
        # Into a full disk and into a closed standard output, as a normal run's answer.
        for prog in harness.BUILDS:
            for args in (["--help"], ["--version"]):
                for into, reason in OUTPUTS_THAT_FAIL:
                    with self.subTest(f"{prog} {args} {into}"):
                        p = subprocess.run(["sh", "-c", f'"$@" {into}', "sh", *harness.command(prog, *args)],
                                           capture_output=True, timeout=10)
                        self.assertEqual((p.returncode, harness.from_platform(p.stderr).decode()),
                                         (1, f"{prog}: cannot write standard output: {reason}\n"))


if __name__ == "__main__":
    harness.main()
