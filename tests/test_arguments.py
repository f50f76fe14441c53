import os
import re
import subprocess

import harness

VERSION = re.search(r"project\(\w+ VERSION ([0-9.]+)", open(os.path.join(harness.ROOT, "CMakeLists.txt")).read())[1]


def run_with_open_input(prog, *args):
    """Runs the solver with a pipe as standard input that is never closed, so a solver that read
    it would not end; returns (status, stdout, stderr)."""
    p = subprocess.Popen(harness.command(prog, *args), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
    try:
        status = p.wait(timeout=10)
        return status, harness.from_platform(p.stdout.read()), harness.from_platform(p.stderr.read())
    finally:
        p.kill()
        for f in (p.stdin, p.stdout, p.stderr):
            f.close()


class Arguments(harness.SolverTest):
    def test_help_and_version_answer_without_reading(self):
        for prog in harness.SOLVERS:
            with self.subTest(prog):
                status, out, err = run_with_open_input(prog, "--help")
                self.assertEqual((status, err), (0, b""))
                self.assertTrue(out.startswith(f"Usage: {prog} < INPUT\n".encode()), out)
                self.assertLessEqual(out.count(b"\n"), 15)
                self.assertEqual(run_with_open_input(prog, "--version"), (0, f"{prog} {VERSION}\n".encode(), b""))

    def test_any_other_argument_is_a_usage_error_before_any_input(self):
        for prog in harness.SOLVERS:
            for arg in ("somefile", "-", "--helpx", ""):
                with self.subTest(f"{prog} {arg!r}"):
                    message = f'{prog}: unexpected argument "{arg}" (the input is read from standard input; see --help)'
                    self.assertEqual(run_with_open_input(prog, arg), (2, b"", (message + "\n").encode()))


if __name__ == "__main__":
    harness.main()
