import os
import random
import resource
import subprocess
import time
import unittest

import harness

BUILDS = ["allocate1", "allocate2", "allocate3", "allocate4"]

# Two stores, items bread milk salt; store 1 holds 0 3 1, store 2 holds 2 1 1; eight requests.
EXAMPLE = "2 3\nbread milk salt\n0 3 1\n2 1 1\n8\n1 bread\n1 bread\n2 bread\n2 bread\n2 salt\n2 salt\n1 salt\n2 tea\n"

# allocate1's answers; the random tests also hold every build to the step-by-step reference on
# the inputs of these tables.
CASES = [
    (EXAMPLE, "0 1 0 \n0 0 0 \n0 0 1 \n0 0 0 \n"),
    # No requests: the table as read, then zeros.
    ("2 2 a b 1 2 3 4 0", "1 2 \n3 4 \n0 0 \n0 0 \n"),
    ("1 1 a 7 -5", "7 \n0 \n"),
    # The requesting store first, then the lowest store number, whatever the others hold.
    ("2 1 a 5 1 1 2 a", "5 \n0 \n0 \n0 \n"),
    ("3 1 a 1 9 0 1 3 a", "0 \n9 \n0 \n0 \n0 \n0 \n"),
    # The last column is never substituted; column 0 takes the nearest later item, at any store
    # before the requesting store's farther one.
    ("1 2 a b 5 0 1 1 b", "5 0 \n0 1 \n"),
    ("2 3 a b c 0 0 4 0 3 4 1 1 a", "0 0 4 \n0 2 4 \n0 0 0 \n0 0 0 \n"),
    # Within a substitute column the requesting store wins over a lower-numbered one.
    ("2 2 a b 0 5 0 5 1 2 a", "0 5 \n0 4 \n0 0 \n0 0 \n"),
    # A repeated name is its last column; the earlier column goes to unlisted names (column 0).
    ("1 3 a b a 1 2 3 3 1 a 1 b 1 zz", "0 1 2 \n0 0 0 \n"),
    ("1 2 a b 0 0 1 1 zz", "0 0 \n1 0 \n"),
    # Negative counts and zeros are none, and a negative count stays as it was.
    ("2 1 a -3 2 3 1 a 1 a 1 a", "-3 \n0 \n1 \n0 \n"),
    # One store: its own stock of the item or of a later one only.
    ("1 3 a b c 0 0 2 3 1 a 1 b 1 c", "0 0 0 \n0 0 1 \n"),
    # Every store empty: each request counts at its own cell.
    ("2 2 a b 0 0 0 0 3 1 a 2 b 2 zz", "0 0 \n0 0 \n1 0 \n1 1 \n"),
    # A column emptied by earlier requests is passed over, at its first holder and further down.
    ("3 2 a b 1 0 1 0 0 3 4 3 a 3 a 3 a 3 a", "0 0 \n0 0 \n0 1 \n0 0 \n0 0 \n0 0 \n"),
    ("3 2 a b 1 0 1 0 0 2 5 3 a 3 a 3 a 1 a 2 b", "0 0 \n0 0 \n0 0 \n0 0 \n0 1 \n0 0 \n"),
    # Empty tables.
    ("3 0 0", "\n\n\n\n\n\n"),
    ("2 0 -4", "\n\n\n\n"),
    # A short header asks for many empty lines (found by fuzzing: they came one row at a time,
    # and n = 2^31 - 1 took some forty seconds); they are written in blocks, across block edges too.
    ("70001 0 0", "\n" * 140002),
    ("0 3 a b c 0", ""),
    ("0 0 0", ""),
    # Values at the ends of 32 bits; blanks of every kind; tokens after the last request unread.
    ("1 3 a b c 2147483647 -2147483648 10 1 1 a", "2147483646 -2147483648 10 \n0 0 0 \n"),
    ("1\t1\r\na\n\n+5 \f1\v001 a\r\n", "4 \n0 \n"),
    ("1 1 a 5 1 1 a junk 12x", "4 \n0 \n"),
    # Names are words compared byte for byte.
    ("1 2 A a 1 1 1 1 a", "1 0 \n0 0 \n"),
    ("1 2 ab abc 1 1 1 1 ab", "0 1 \n0 0 \n"),
    ("1 2 \u00e9 e 0 1 1 1 \u00e9", "0 0 \n0 0 \n"),
    ("1 2 abcdefgh abcdefghi 1 2 2 1 abcdefgh 1 abcdefghi", "0 1 \n0 0 \n"),
    ("1 2 longername0123 longername0124 1 1 2 1 longername0124 1 longername0123", "0 0 \n0 0 \n"),
]

# What sets the other builds apart.
ALLOCATE2 = [
    (EXAMPLE, "0 1 0 \n0 0 0 \n0 0 1 \n0 0 0 \n"),
    ("2 1 bread -1 2 1 1 bread", "-2 \n2 \n0 \n0 \n"),
    ("1 2 bread milk 0 -3 2 1 bread 1 bread", "0 -5 \n0 0 \n"),
    # A negative count is stock: taken first at the requesting store and, among the others,
    # in store order before a positive one; a negative later item is a substitute.
    ("2 1 a -1 5 1 1 a", "-2 \n5 \n0 \n0 \n"),
    ("3 1 a 0 -1 5 1 1 a", "0 \n-2 \n5 \n0 \n0 \n0 \n"),
    ("1 3 a b c 0 0 -7 1 1 a", "0 0 -8 \n0 0 0 \n"),
    ("2 1 a 0 1 2 2 a 1 a", "0 \n0 \n1 \n0 \n"),
    # Down to the bottom of 32 bits and no further (see the errors).
    ("1 1 a -2147483647 1 1 a", "-2147483648 \n0 \n"),
]

ALLOCATE3 = [
    (EXAMPLE, "0 1 0 \n0 0 0 \n0 0 1 \n1 0 0 \n"),
    # A substitute from the own store counts at the requested column, one from another store
    # does not, nor does the own or another store's stock of the item itself.
    ("1 2 a b 0 1 1 1 a", "0 0 \n1 0 \n"),
    ("2 2 a b 0 0 0 1 1 1 a", "0 0 \n0 0 \n0 0 \n0 0 \n"),
    ("2 2 a b 1 0 1 1 2 1 a 2 a", "0 0 \n0 1 \n0 0 \n0 0 \n"),
    ("1 3 a b c 0 0 1 2 1 zz 1 b", "0 0 0 \n1 1 0 \n"),
]

ALLOCATE4 = [
    (EXAMPLE, "0 3 0 \n0 1 0 \n2 0 0 \n1 0 1 \n"),
    # Only the own store's stock of the item: other stores and later items stay untouched.
    ("2 2 a b 0 5 7 5 1 1 a", "0 5 \n7 5 \n1 0 \n0 0 \n"),
    ("1 2 a b 0 5 2 1 a 1 b", "0 4 \n1 0 \n"),
    ("1 2 a b -1 5 1 1 zz", "-1 5 \n1 0 \n"),
]

# Where a malformed or too large integer can come, and whether it is read as any 32-bit value
# (a size is read from 0 up, so its message gives that range).
PREFIXES = [("", False), ("2 ", False), ("1 1 a ", True), ("1 1 a 5 ", True), ("1 1 a 5 1 ", True)]

ERRORS = [
    ("", 1, "expected a number of stores n, found end of input"),
    ("-1 2", 1, 'expected a number of stores n from 0 to 2147483647, found "-1"'),
    ("2 -1", 1, 'expected a number of items m from 0 to 2147483647, found "-1"'),
    ("1 2 a", 1, "expected an item name, found end of input"),
    ("1 2 a b 5", 1, "expected a count, found end of input"),
    ("1 1 a x", 1, 'expected a count, found "x"'),
    ("1 1 a 5", 1, "expected a number of requests q, found end of input"),
    ("1 1 a 5 2 1 a", 1, "expected a store number, found end of input"),
    ("1 1 a 5 1 1", 1, "expected an item name, found end of input"),
    # Requests need a table to be served from.
    ("0 3 a b c 1\n1 a", 1, 'expected no requests, as there are no stores, found "1"'),
    ("2 0\n\n3", 3, 'expected no requests, as there are no items, found "3"'),
    ("0 0 1", 1, 'expected no requests, as there are no stores, found "1"'),
    # Store numbers outside 1..n, named by request.
    ("2 1 a 5 5 2 1 a 0 a", 1, 'expected the store number of request 2 from 1 to 2, found "0"'),
    ("2 1\na\n5 5\n2\n1 a\n3 a\n", 6, 'expected the store number of request 2 from 1 to 2, found "3"'),
    ("1 1 a 5 1 -1 a", 1, 'expected the store number of request 1 from 1 to 1, found "-1"'),
    ("2 1 a 0 0 100 " + "1 a " * 99 + "\n7 a", 2, 'expected the store number of request 100 from 1 to 2, found "7"'),
    # A claimed table far beyond the input ends where the input does.
    ("100000 100000 a b", 1, "expected an item name, found end of input"),
    ("2147483647 2 a b\n1 2 3", 2, "expected a count, found end of input"),
] + [(p + bad, 1, found if any32 else found[found.index("found"):])
     for p, any32 in PREFIXES for bad, found in harness.BAD_INTEGERS]

# allocate2 lowers negative counts, down to -2147483648 and not beyond.
ERRORS_ALLOCATE2 = [
    ("1 1 a -2147483648 1 1 a", 1, "expected a count above -2147483648 to take a unit from in request 1, "
                                   "found -2147483648 at store 1, item 1"),
    ("2 2\na b\n0 0\n-2147483647 0\n3\n1 zz\n2 b\n1 a\n", 8, "in request 3, found -2147483648 at store 2, item 1"),
    # The request that cannot be served is reported, not a bad request after it.
    ("1 1 a -2147483648 3 1 a 1 a 5 a", 1, "in request 1, found -2147483648 at store 1, item 1"),
]


def memory_limited(limit):
    def cap():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    return cap


class Allocate(harness.SolverTest):
    def test_cases(self):
        for prog, cases in [("allocate1", CASES), ("allocate2", ALLOCATE2), ("allocate3", ALLOCATE3),
                            ("allocate4", ALLOCATE4)]:
            self.check_cases(prog, cases)

    def test_errors(self):
        for prog in BUILDS:
            self.check_errors(prog, ERRORS)
        self.check_errors("allocate2", ERRORS_ALLOCATE2)

    def test_no_request_walks_the_table(self):
        # Empty but for the last cell; every request asks for column 0.  Walking the stores and
        # columns would take some 10^10 steps here.
        n = m = 300
        units, q = 40000, 100000
        rng = random.Random(3)
        stores = [rng.randint(1, n) for _ in range(q)]
        rows = [["0"] * m for _ in range(n)]
        rows[-1][-1] = str(units)
        text = f"{n} {m}\n" + " ".join(f"i{j}" for j in range(m)) + "\n"
        text += "\n".join(" ".join(r) for r in rows) + f"\n{q}\n" + "".join(f"{s} i0\n" for s in stores)
        for prog in BUILDS:
            with self.subTest(prog=prog):
                start = time.monotonic()
                out = self.answer(prog, text, timeout=30).decode().split("\n")
                self.assertLess(time.monotonic() - start, 15)
                if prog == "allocate4":
                    # Only store n has stock, and not of column 0.
                    served = [False] * q
                else:
                    served = [i < units for i in range(q)]
                unmet = [0] * n
                for s, ok in zip(stores, served):
                    # allocate3 also counts store n's own units of the last item, a substitute.
                    unmet[s - 1] += not ok or (prog == "allocate3" and s == n)
                left = units - sum(served)
                self.assertEqual(out[n - 1], "0 " * (m - 1) + f"{left} ")
                self.assertEqual(out[:n - 1], ["0 " * m] * (n - 1))
                self.assertEqual(out[n:2 * n], [f"{u} " + "0 " * (m - 1) for u in unmet])

    @unittest.skipIf(harness.SANITIZED, "the sanitizers reserve more address space than the limit")
    def test_memory_follows_the_input(self):
        # A header claiming some 40 to 80 GB over a few bytes of counts: the early-end error, at
        # once, within 512 MiB of address space.
        names = " ".join(f"n{j}" for j in range(100000))
        for text, fragment in [
            (f"100000 100000 {names} 1 2 3", "expected a count, found end of input"),
            ("2147483647 2147483647 a", "expected an item name, found end of input"),
            ("2147483647 2 a b 1 2 3", "expected a count, found end of input"),
        ]:
            for prog in BUILDS:
                with self.subTest(prog=prog, text=text[:30]):
                    start = time.monotonic()
                    p = subprocess.run([os.path.join(harness.BIN, prog)], input=text.encode(), capture_output=True,
                                       timeout=60, preexec_fn=memory_limited(512 << 20))
                    self.assertLess(time.monotonic() - start, 10)
                    self.assertEqual((p.returncode, p.stdout), (1, b""), p.stderr)
                    self.assertRegex(p.stderr.decode(), f"^{prog}: line 1(, column [0-9]+)?: {fragment}\n$")

    @unittest.skipIf(harness.SANITIZED, "the sanitizers reserve more address space than the limit")
    def test_table_beyond_memory(self):
        # 2^23 cells really given: 64 MiB for the two tables, beyond a 48 MiB address space.
        n, m = 4096, 2048
        text = f"{n} {m}\n" + " ".join(f"i{j}" for j in range(m)) + "\n" + ("0 " * m + "\n") * n + "1\n1 i0\n"
        for prog in BUILDS:
            with self.subTest(prog=prog):
                p = subprocess.run([os.path.join(harness.BIN, prog)], input=text.encode(), capture_output=True,
                                   timeout=60, preexec_fn=memory_limited(48 << 20))
                self.assertEqual((p.returncode, p.stdout), (1, b""), p.stderr)
                self.assertRegex(p.stderr.decode(), f"^{prog}: line [0-9]+: not enough memory for the input\n$")


if __name__ == "__main__":
    harness.main()
