import os
import subprocess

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
    # Tokens and blanks across the reader's 1 MiB chunks; a token longer than a chunk.
    (" " * (1 << 20) + "3\n" + "\t" * (1 << 20) + "4", "7\n"),
    ("0" * 3000000 + "3 4", "7\n"),
]


ERRORS = [
    ("", 1, "expected an integer x, found end of input"),
    ("5", 1, "expected an integer y, found end of input"),
    ("5\n\n", 2, "found end of input"),
    ("5\n\n7x", 3, 'expected an integer y, found "7x"'),
    ("\n" * 3000000 + "5 " + "9" * 3000000, 3000001, 'from -2147483648 to 2147483647, found "9999999999'),
] + [("1 " + bad, 1, found) for bad, found in harness.BAD_INTEGERS]


class GridCount(harness.SolverTest):
    def test_cases(self):
        self.check_cases("gridcount", CASES)

    def test_errors(self):
        self.check_errors("gridcount", ERRORS)

    def test_failed_output_is_an_error(self):
        # A full disk must not pass for success: status 1 and one line saying why.
        for prog in ("gridcount", "birthday2", "birthday3"):
            with self.subTest(prog=prog), open("/dev/full", "wb") as full:
                p = subprocess.run([os.path.join(harness.BIN, prog)], input=b"3 4\n", stdout=full,
                                   stderr=subprocess.PIPE)
                self.assertEqual(p.returncode, 1)
                self.assertRegex(p.stderr.decode(), f"^{prog}: cannot write standard output: .*\n$")


if __name__ == "__main__":
    harness.main()
