import itertools
import random
import unittest

import harness

import shrinking
from models import split_one_at_a_time, split_steps
from tasks import TASKS

MAX = 2**63 - 1
MIN = -(2**63)
SPLIT = TASKS["split"]


def case(lengths, k):
    return f"{len(lengths)} {k}\n" + " ".join(map(str, lengths)) + "\n"


def checked(test, answer):
    """A check for the shrinker: split answers the input as answer(lengths, k) does."""
    def check(text):
        _, k, *lengths = map(int, text.split())
        expected = answer(lengths, k)
        if expected is None:
            raise LookupError("no answer within the model's budget")
        test.assertEqual(test.answer("split", text), f"{expected}\n".encode())
    return check


CASES = [
    *[(case([5], k), f"{x}\n") for k, x in [(1, 5), (2, 2), (3, 2), (4, 1), (5, 1), (6, 0), (7, 0), (MAX, 0)]],
    *[(case([6], k), f"{x}\n") for k, x in [(1, 6), (2, 3), (3, 2), (4, 1), (6, 1), (7, 0)]],
    *[(case([4, 4, 1], k + 1), f"{x}\n") for k, x in enumerate([4, 4, 2, 2, 1, 1, 1, 1, 1, 0, 0])],
    (case([0], 1), "0\n"),
    (case([0, 0, 0], MAX), "0\n"),
    (case([1], 1), "1\n"),
    (case([1], 2), "0\n"),
    # Far beyond the sum of the lengths the answer is 0, at once.
    (case([1], MAX), "0\n"),
    (case([3, 1, 2], MAX), "0\n"),
    (case([10**6, 7, 0], MAX), "0\n"),
    (case([10**18] * 3, MAX), "0\n"),
    # Negative lengths: their parts are longer than they are.
    *[(case([-3], k), f"{x}\n") for k, x in [(1, -3), (2, -1), (3, -1), (4, 0), (MAX, 0)]],
    *[(case([-2], k), f"{x}\n") for k, x in [(1, -2), (2, -1), (3, 0)]],
    (case([-1, -1, -1], 3), "-1\n"),
    (case([-1, -1, -1], 4), "0\n"),
    *[(case([-4, -4, -9], k), f"{x}\n") for k, x in [(2, -4), (3, -2), (4, -2), (5, -1), (6, -1), (7, 0)]],
    *[(case([MIN], k), f"{x}\n") for k, x in [(1, MIN), (2, -(2**62)), (64, -1), (65, 0), (MAX, 0)]],
    # ... and never matter while a length of 0 or more is left.
    (case([-1, 0], 1), "0\n"),
    (case([-1, 2, MIN], 2), "1\n"),
    (case([-1, 2, MIN], MAX), "0\n"),
    # Large lengths and counts.
    (case([10**18, 7], 3), "499999999999999999\n"),
    (case([MAX], MAX), "1\n"),
    (case([MAX, MAX - 1], 1), f"{MAX}\n"),
    (case([MAX, MAX - 1], 2), f"{MAX - 1}\n"),
    (case([MAX, MAX - 1], 3), f"{2**62 - 1}\n"),
    # n + k beyond 2^63: the class of length 3 (and of -3) holds 2^63 segments, more than a
    # signed 64-bit count can.
    (case([MAX] * 4, MAX), "3\n"),
    (case([-MAX] * 4, MAX), "-3\n"),
    # Input forms.
    ("1 1 5 junk that is never read 99999999999999999999", "5\n"),
    ("+1\r\n+2\r\n+5\r\n", "2\n"),
    ("001 003 -0", "0\n"),
    ("1\n\n1\n\n-9223372036854775808", f"{MIN}\n"),
    ("2 2 9223372036854775807 -9223372036854775808 ", f"{2**62 - 1}\n"),
]

I64_RANGE = "from -9223372036854775808 to 9223372036854775807"

MESSAGES = [
    ("", "line 1: expected the number of lengths n, found end of input"),
    ("0 1 5", 'line 1, column 1: expected the number of lengths n from 1 to 2147483647, found "0"'),
    ("-3 1 5", 'line 1, column 1: expected the number of lengths n from 1 to 2147483647, found "-3"'),
    ("2147483648 1 5", 'line 1, column 1: expected the number of lengths n from 1 to 2147483647, found "2147483648"'),
    ("1", "line 1: expected the pick number k, found end of input"),
    ("1 0 5", 'line 1, column 3: expected the pick number k from 1 to 9223372036854775807, found "0"'),
    ("1 -1 5", 'line 1, column 3: expected the pick number k from 1 to 9223372036854775807, found "-1"'),
    ("1 9223372036854775808 5",
     'line 1, column 3: expected the pick number k from 1 to 9223372036854775807, found "9223372036854775808"'),
    ("2 1 5", "line 1: expected length 2 of 2, found end of input"),
    ("3 1\n4\n5\n", "line 3: expected length 3 of 3, found end of input"),
    # A huge n is not trusted for memory: the input ends first.
    ("2147483647 1 5 6", "line 1: expected length 3 of 2147483647, found end of input"),
    ("3 1\n4\nx 4", 'line 3, column 1: expected length 2 of 3, found "x"'),
    ("4 1 -5 0 7 9223372036854775808",
     f'line 1, column 12: expected length 4 of 4 {I64_RANGE}, found "9223372036854775808"'),
    ("1 1 -9223372036854775809", f'line 1, column 5: expected length 1 of 1 {I64_RANGE}, found "-9223372036854775809"'),
    # Nineteen digits, the widest that may fit, beyond the range either way.
    ("1 1 9999999999999999999", f'line 1, column 5: expected length 1 of 1 {I64_RANGE}, found "9999999999999999999"'),
    ("1 1 -9999999999999999999", f'line 1, column 5: expected length 1 of 1 {I64_RANGE}, found "-9999999999999999999"'),
] + [(text.replace("@", bad), f"line 1, column {text.index('@') + 1}: expected {what}, {found}")
      # malformed tokens, refused in every position
      for bad, found in harness.MALFORMED_INTEGERS
      for text, what in (("@ 1 5", "the number of lengths n"), ("1 @ 5", "the pick number k"), ("2 1 5 @", "length 2 of 2"))]


class Split(harness.SolverTest):
    def test_cases(self):
        self.check_cases("split", CASES)

    def test_messages(self):
        self.check_messages("split", MESSAGES)

    def test_against_one_pick_at_a_time(self):
        cases = []
        for seed in range(5, 155):
            inst = SPLIT.generate(random.Random(seed), 8, shape="short")
            expected = split_one_at_a_time(inst["lengths"], inst["k"])
            cases.append((f"generate split --shape short --seed {seed}", SPLIT.text(inst), f"{expected}\n"))
        for label, text, expected in cases:
            with self.subTest(label, stdin=text), shrinking.shrunk_on_failure(
                    "split", text, checked(self, split_one_at_a_time)):
                self.assertEqual(self.answer("split", text), expected.encode())

    def test_against_step_loop(self):
        cases = []
        seeds = itertools.count(6)
        while len(cases) < 250:
            seed = next(seeds)
            inst = SPLIT.generate(random.Random(seed), 8, shape="extremes")
            expected = split_steps(inst["lengths"], inst["k"], budget=3000)
            if expected is not None:
                cases.append((f"generate split --shape extremes --seed {seed}", SPLIT.text(inst), f"{expected}\n"))
        within = checked(self, lambda lengths, k: split_steps(lengths, k, budget=3000))
        for label, text, expected in cases:
            with self.subTest(label, stdin=text), shrinking.shrunk_on_failure("split", text, within):
                self.assertEqual(self.answer("split", text), expected.encode())

    def test_many_lengths_against_step_loop(self):
        # Lengths that meet parts of longer ones; lengths that differ in every byte, in the low
        # one, in three, in one byte in the middle and in none (the sort's passes: even, odd and
        # none); sums of lengths far beyond 2^64.
        rng = random.Random(7)
        wide = [rng.randint(1, 10**18) for _ in range(3000)]
        dense = [rng.randint(1, 5000) for _ in range(3000)]
        low = [rng.randint(1, 255) for _ in range(3000)]
        three = [rng.randint(1, 2**24 - 1) for _ in range(3000)] + [0, -7, MIN]
        middle = [2**40 + rng.randint(0, 255) * 2**16 for _ in range(3000)]
        longest = [MAX] * 3000 + [MAX - 1] * 5
        for lengths, ks in (
            (wide, (10**9, MAX - len(wide))),
            (dense, (10**6, sum(dense), sum(dense) + 1)),
            (low, (1, 1000, sum(low), sum(low) + 1)),
            (three, (3 * 10**4, 10**9, sum(three[:3000]), sum(three[:3000]) + 1)),
            (middle, (2999, 3001, 10**12, MAX)),
            (longest, (3000, 3001, 3005, 3006, 2**62, MAX)),
        ):
            for k in ks:
                expected = split_steps(lengths, k, budget=10**6)
                with self.subTest(lengths=lengths[:3], k=k):
                    self.assertIsNotNone(expected)
                    self.assertEqual(self.answer("split", case(lengths, k)), f"{expected}\n".encode())

    @unittest.skipIf(harness.SANITIZED, "the sanitizers reserve more address space than the limit")
    @unittest.skipIf(harness.EMULATOR, "the emulator's own memory would count against the limit")
    def test_memory_of_a_million_lengths(self):
        # 16 bytes a length: a million distinct lengths (six bytes of the sort in use) within a
        # 40 MiB address space, code and buffers included, up to the last positive pick and past it.
        lengths = [(i * 2654435761 * 1000003) % (9 * 10**12) + 1 for i in range(10**6)]
        total = sum(lengths)
        for k, expected in ((1, max(lengths)), (total, 1), (total + 1, 0)):
            with self.subTest(k=k):
                out, err, status = harness.run("split", case(lengths, k), limit=harness.address_space(40 << 20))
                self.assertEqual((status, err, out), (0, b"", f"{expected}\n".encode()))

    @unittest.skipIf(harness.SANITIZED, "the sanitizers reserve more address space than the limit")
    @unittest.skipIf(harness.EMULATOR, "the emulator's own memory would count against the limit")
    def test_a_header_claiming_more_than_follows_reserves_nothing_for_it(self):
        # 2^31 - 1 lengths claimed, 16 GiB had they been reserved, and three given: the early end,
        # within a 64 MiB address space, whether the input comes through a pipe or from a file,
        # whose size bounds what is reserved.
        text = b"2147483647 1 5 6 7"
        expected = (b"", b"split: line 1: expected length 4 of 2147483647, found end of input\n", 1)
        for from_file in (False, True):
            with self.subTest(from_file=from_file):
                ran = harness.run("split", text, limit=harness.address_space(64 << 20), from_file=from_file)
                self.assertEqual(tuple(ran), expected)


if __name__ == "__main__":
    harness.main()
