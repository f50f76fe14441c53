import subprocess

import harness

SAME, NOT = "Same birthday!", "Not the same"

CASES = [
    ("1 5 14 5", SAME),
    ("14 5 1 5", NOT),
    ("1 1 14 12", SAME),
    ("1\n7\n14\n3\n", SAME),
    ("10 3 10 3", NOT),
    ("1 5 15 5", NOT),
    ("0 0 13 0", SAME),
    ("-5 0 8 0", SAME),
    # The difference is exact, never wrapped.
    ("2147483647 0 -2147483636 0", NOT),
    ("-2147483648 0 -2147483635 0", SAME),
    ("2147483634 0 2147483647 -2147483648", SAME),
]


MESSAGES = [
    ("", "line 1: expected integer 1, found end of input"),
    ("1 5 14", "line 1: expected integer 4, found end of input"),
    ("1 5\nx 5", 'line 2, column 1: expected integer 3, found "x"'),
    ("1 5 14 5x", 'line 1, column 8: expected integer 4, found "5x"'),
] + [("1 2 3 " + bad, f"line 1, column 7: expected integer 4{end}") for bad, end in harness.BAD_INTEGER_ENDS]


class Birthday(harness.SolverTest):
    def test_birthday1(self):
        self.check_cases("birthday1", CASES)

    def test_fixed_answers_read_nothing(self):
        # An input that never ends must not keep them waiting: they do not read it.
        for prog, text in (("birthday2", NOT), ("birthday3", SAME)):
            for stdin in ("", "1 5 14 5", "garbage \x00\xff"):
                with self.subTest(prog=prog, stdin=stdin):
                    self.assertEqual(self.answer(prog, stdin), (text + "\n").encode())
            # stdin stays open: a solver that read it would never end.
            p = subprocess.Popen(harness.command(prog), stdin=subprocess.PIPE, stdout=subprocess.PIPE)
            try:
                self.assertEqual(p.wait(timeout=10), 0)
                self.assertEqual(harness.from_platform(p.stdout.read()), (text + "\n").encode())
            finally:
                p.kill()
                p.stdin.close()
                p.stdout.close()

    def test_birthday1_messages(self):
        self.check_messages("birthday1", MESSAGES)


if __name__ == "__main__":
    harness.main()
