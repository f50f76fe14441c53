import harness

CASES = [
    ("1 2 3 4 0 0 0 0", "4"),
    ("5 5 1 1 0 0 0 0", "1"),
    ("3 3 3 3 1 1 1 0", "1"),
    ("1 1 1 1 1 1 0 0", "-1"),
    ("4 0 0 0 0 1 1 1", "-1"),
    ("1 2 3 4 2 -1 1 7", "2"),
    ("0 0 0 0 0 0 0 0", "-1"),
    ("-5 3 0 0 1 0 0 0", "1"),
    # Loads beyond 32 bits are exact: A = 2^32 - 2, B = 0; moving either weight halves it.
    ("2147483647 2147483647 0 0 0 0 0 0", "1"),
    ("2147483647 2147483647 2147483647 -2147483648 1 1 1 0", "4"),
]


ERRORS = [
    ("1 2 3 4 0 0 0", 1, "expected a side mark, found end of input"),
    ("1 2 3\n", 1, "expected a weight, found end of input"),
    ("1 2 3\n4 0 0\n0 Z", 3, 'expected a side mark, found "Z"'),
] + [("1 2 3 " + bad + " 0 0 0 0", 1, found) for bad, found in harness.BAD_INTEGERS]


class Balance(harness.SolverTest):
    def test_balance1(self):
        self.check_cases("balance1", CASES)

    def test_balance2_answers_minus_one_whatever_it_reads(self):
        inputs = [i for i, _ in CASES] + ["", "1 2 3", "x y z", "99999999999 1 2 3 4 5 6 7 8 9", "\x00\xff"]
        self.check_cases("balance2", [(i, "-1") for i in inputs])

    def test_errors(self):
        self.check_errors("balance1", ERRORS)


if __name__ == "__main__":
    harness.main()
