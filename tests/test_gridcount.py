import harness

CASES = [
    ("1 1", "1\n"),
    ("2 2", "2\n"),
    ("3 4", "7\n"),
    ("4\n3\n", "7\n"),
    ("1 1000000", "1\n"),
    ("0 0", "2\n"),
    ("0 5", "-3\n"),
    ("-3 -3", "17\n"),
    ("46341 46341", "2147395601\n"),
    ("2 2147483647", "2147483647\n"),
    # Beyond 32 bits the count is still exact.
    ("46342 46342", "2147488282\n"),
    ("-2147483648 -2147483648", "4611686022722355202\n"),
    ("2147483647 -2147483648", "-4611686016279904253\n"),
    ("+7 -0", "-5\n"),
    ("007 2", "7\n"),
    ("1\r\n2\r\n", "1\n"),
    ("3 4 junk that is never read", "7\n"),
]

RANGE = "from -2147483648 to 2147483647"
MESSAGES = [
    ("", "line 1: expected integer x, found end of input"),
    ("5", "line 1: expected integer y, found end of input"),
    ("5\n\n", "line 2: expected integer y, found end of input"),
    ("5\n\n7x", 'line 3, column 1: expected integer y, found "7x"'),
    ("x 1", 'line 1, column 1: expected integer x, found "x"'),
    # Ctrl-Z is a byte like any other, not the end of the input (which Windows reads as binary).
    ("3 \x1a4", 'line 1, column 3: expected integer y, found "\\x1a4"'),
    ("2147483648 1", f'line 1, column 1: expected integer x {RANGE}, found "2147483648"'),
    ("1 -2147483649", f'line 1, column 3: expected integer y {RANGE}, found "-2147483649"'),
    ("1 99999999999999999999999", f'line 1, column 3: expected integer y {RANGE}, found "99999999999999999999999"'),
] + [("1 " + bad, f"line 1, column 3: expected integer y, {found}") for bad, found in harness.MALFORMED_INTEGERS]


class GridCount(harness.SolverTest):
    def test_cases(self):
        self.check_cases("gridcount", CASES)

    def test_messages(self):
        self.check_messages("gridcount", MESSAGES)


if __name__ == "__main__":
    harness.main()
