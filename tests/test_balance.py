import subprocess
import unittest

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

MESSAGES = [
    ("", "line 1: expected weight 1, found end of input"),
    ("1 2 3\n", "line 1: expected weight 4, found end of input"),
    ("1 2 3 4 0 0 0", "line 1: expected side mark 4, found end of input"),
    ("1 2 3\n4 0 0\n0 Z", 'line 3, column 3: expected side mark 4, found "Z"'),
    ("1 2 3 4 0 x", 'line 1, column 11: expected side mark 2, found "x"'),
] + [("1 2 3 " + bad + " 0 0 0 0", f"line 1, column 7: expected weight 4{end}")
     for bad, end in harness.BAD_INTEGER_ENDS]


class Balance(harness.SolverTest):
    def test_balance1(self):
        self.check_cases("balance1", CASES)

    def test_balance1_messages(self):
        self.check_messages("balance1", MESSAGES)

    def test_balance2_answers_minus_one_whatever_it_reads(self):
        inputs = [i for i, _ in CASES] + ["", "1 2 3", "x y z", "99999999999 1 2 3 4 5 6 7 8 9", "\x00\xff"]
        self.check_cases("balance2", [(i, "-1") for i in inputs])

    def test_balance2_answers_minus_one_whatever_its_standard_input_is(self):
        # Closed, and a directory, which cannot be read, as a shell leaves them.
        for redirection in ("<&-", "</"):
            with self.subTest(redirection):
                p = subprocess.run(["sh", "-c", '"$@" ' + redirection, "sh", *harness.command("balance2")],
                                   capture_output=True, timeout=60)
                self.assertEqual((p.returncode, p.stdout, p.stderr), (0, b"-1", b""))

    def test_balance2_stops_reading_at_the_eighth_token(self):
        # Through a pipe left open: eight tokens are answered at once; fewer keep it reading
        # until the input ends.  Every blank separates, a CR too, and a token counts once
        # however many bytes it has.
        for text, tokens in [
            (b"1 2 3 4 0 0 0 0", 8),
            (b"1\n2 3 4 0 0 0 0 9 9", 8),
            (b"1\r2\r3\r4\r0\r0\r0\r0", 8),
            (b"1 \r 2 \r 3 \r 4 \r", 4),
            (b"12345678", 1),
            (b"1\t\v\f2 3 4 5 6 7", 7),
        ]:
            with self.subTest(text=text):
                p = subprocess.Popen(harness.command("balance2"), stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE)
                try:
                    p.stdin.write(text)
                    p.stdin.flush()
                    if tokens < 8:
                        with self.assertRaises(subprocess.TimeoutExpired, msg="it stopped before the eighth token"):
                            p.wait(timeout=0.5)
                        p.stdin.close()
                    self.assertEqual(p.wait(timeout=10), 0)
                    self.assertEqual(p.stdout.read(), b"-1")
                finally:
                    p.kill()
                    p.stdin.close()
                    p.stdout.close()

    @unittest.skipIf(harness.SANITIZED, "the sanitizers reserve more address space than the limit")
    @unittest.skipIf(harness.EMULATOR, "the emulator's own memory would count against the limit")
    def test_balance2_takes_a_token_longer_than_memory(self):
        text = b"1 2 " + b"7" * (96 << 20) + b" 4"
        self.assertEqual(harness.run("balance2", text, limit=harness.address_space(32 << 20)), (b"-1", b"", 0))


if __name__ == "__main__":
    harness.main()
