import random
import time
import unittest

import harness
import models

BUILDS = harness.FAMILIES["allocate"].builds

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

# Where a malformed or too large integer can come: the input before it, what it is expected to be
# and the range it is read in.
TOP = 2**31 - 1
FIELDS = [("", "a number of stores n", 0, TOP), ("2 ", "a number of items m", 0, TOP),
          ("1 1 a ", 'the count of store 1, item 1 ("a")', -TOP - 1, TOP),
          ("1 1 a 5 ", "a number of requests q", -TOP - 1, TOP),
          ("1 1 a 5 1 ", "the store number of request 1", 1, 1)]


def bad_integer_messages():
    table = []
    for before, what, lo, hi in FIELDS:
        at = f"line 1, column {len(before) + 1}"
        table += [(before + bad, f"{at}: expected {what}, {found}") for bad, found in harness.MALFORMED_INTEGERS]
        table += [(before + bad, f'{at}: expected {what} from {lo} to {hi}, found "{bad}"')
                  for bad, _ in harness.BEYOND_32_BITS]
    return table


MESSAGES = [
    ("", "line 1: expected a number of stores n, found end of input"),
    ("-1 2", 'line 1, column 1: expected a number of stores n from 0 to 2147483647, found "-1"'),
    ("2 -1", 'line 1, column 3: expected a number of items m from 0 to 2147483647, found "-1"'),
    ("1 2 a", "line 1: expected item name 2 of 2, found end of input"),
    # A count is named by its store and item, and by the item's name where one stands for it:
    # a name listed again further on stands for its last column only.
    ("1 2 a b 5", 'line 1: expected the count of store 1, item 2 ("b"), found end of input'),
    ("1 1 a x", 'line 1, column 7: expected the count of store 1, item 1 ("a"), found "x"'),
    ("2 3\na b a\n1 2 3\n4 x", 'line 4, column 3: expected the count of store 2, item 2 ("b"), found "x"'),
    ("2 3 a b a 1 2 3 x", 'line 1, column 17: expected the count of store 2, item 1, found "x"'),
    ("1 2 a b 1 2147483648", 'line 1, column 11: expected the count of store 1, item 2 ("b") '
                             'from -2147483648 to 2147483647, found "2147483648"'),
    ('1 1 "q\\ 1x', 'line 1, column 9: expected the count of store 1, item 1 ("\\"q\\\\"), found "1x"'),
    ("1 1 " + "n" * 50 + " x", 'line 1, column 56: expected the count of store 1, item 1 ("' + "n" * 40 + '..."), found "x"'),
    ("1 1 a 5", "line 1: expected a number of requests q, found end of input"),
    ("1 1 a 5 2 1 a", "line 1: expected the store number of request 2, found end of input"),
    ("1 1 a 5 1 1", "line 1: expected the item name of request 1, found end of input"),
    # Requests need a table to be served from.
    ("0 3 a b c 1\n1 a", 'line 1, column 11: expected no requests, as there are no stores, found "1"'),
    ("2 0\n\n3", 'line 3, column 1: expected no requests, as there are no items, found "3"'),
    ("0 0 1", 'line 1, column 5: expected no requests, as there are no stores, found "1"'),
    # Store numbers outside 1..n, named by request, beyond 32 bits too.
    ("2 1 a 5 5 2 1 a 0 a", 'line 1, column 17: expected the store number of request 2 from 1 to 2, found "0"'),
    ("2 1\na\n5 5\n2\n1 a\n3 a\n", 'line 6, column 1: expected the store number of request 2 from 1 to 2, found "3"'),
    ("1 1 a 5 1 -1 a", 'line 1, column 11: expected the store number of request 1 from 1 to 1, found "-1"'),
    ("2 1 a 5 5 2 1 a 2147483648 a",
     'line 1, column 17: expected the store number of request 2 from 1 to 2, found "2147483648"'),
    ("2 1 a 0 0 100 " + "1 a " * 99 + "\n7 a",
     'line 2, column 1: expected the store number of request 100 from 1 to 2, found "7"'),
    # A claimed table far beyond the input ends where the input does.
    ("100000 100000 a b", "line 1: expected item name 3 of 100000, found end of input"),
    ("2147483647 2 a b\n1 2 3", 'line 2: expected the count of store 2, item 2 ("b"), found end of input'),
] + bad_integer_messages()

# The error examples of the README.
README_MESSAGES = [
    ("2 0 1 1 x", 'line 1, column 5: expected no requests, as there are no items, found "1"'),
    ("2 2\nbread milk\n1 2\n3 x\n", 'line 4, column 3: expected the count of store 2, item 2 ("milk"), found "x"'),
    ("2 1\nbread\n5 5\n2\n1 bread\n3 bread\n",
     'line 6, column 1: expected the store number of request 2 from 1 to 2, found "3"'),
]

# allocate2 lowers negative counts, down to -2147483648 and not beyond.
MESSAGES_ALLOCATE2 = [
    ("1 1 a -2147483648 1 1 a", 'line 1, column 23: expected the count of store 1, item 1 ("a") above -2147483648 '
                                "to serve request 1, found -2147483648"),
    ("2 2\na b\n0 0\n-2147483647 0\n3\n1 zz\n2 b\n1 a\n",
     'line 8, column 3: expected the count of store 2, item 1 ("a") above -2147483648 to serve request 3, '
     "found -2147483648"),
    ("1 1 bread -2147483648 1 1 bread", 'line 1, column 27: expected the count of store 1, item 1 ("bread") above '
                                        "-2147483648 to serve request 1, found -2147483648"),
    # The request that cannot be served is reported, not a bad request after it.
    ("1 1 a -2147483648 3 1 a 1 a 5 a", 'line 1, column 23: expected the count of store 1, item 1 ("a") above '
                                        "-2147483648 to serve request 1, found -2147483648"),
]

# One store, every count 0, so that each request counts at its own cell: the unmet row shows which
# column every name was taken for.  2000 names share their first 8 bytes; requests ask for listed
# ones, and for unlisted ones of the same shape, shorter and longer (column 0).
SHARED_HEAD = [f"abcdefgh{j:04d}" for j in range(2000)]
SHARED_HEAD_ASKED = [(w, j) for j, w in enumerate(SHARED_HEAD) if j % 3 == 0] + [
    ("abcdefgh2000", 0), ("abcdefgh9999", 0), ("abcdefgh", 0), ("abcdefgh000", 0), ("abcdefgh00000", 0),
    ("abcdefgh1999", 1999), ("abcdefgh1999", 1999)]

def no_stock(names, asked):
    """One store with no stock of the items `names`, and the requests `asked`: the input, and the
    output, in which each request is unmet in its name's last column (column 0 if unlisted)."""
    last = {w: j for j, w in enumerate(names)}
    unmet = [0] * len(names)
    for w in asked:
        unmet[last.get(w, 0)] += 1
    m = len(names)
    text = f"1 {m}\n{' '.join(names)}\n" + "0 " * m + f"\n{len(asked)}\n" + "".join(f"1 {w}\n" for w in asked)
    return text, ("0 " * m + "\n" + "".join(f"{u} " for u in unmet) + "\n").encode()


class Allocate(harness.SolverTest):
    def test_cases(self):
        for prog, cases in [("allocate1", CASES), ("allocate2", ALLOCATE2), ("allocate3", ALLOCATE3),
                            ("allocate4", ALLOCATE4)]:
            self.check_cases(prog, cases)

    def test_tables_against_the_serving_steps(self):
        for prog in BUILDS:
            for text, _ in CASES + ALLOCATE2 + ALLOCATE3 + ALLOCATE4:
                with self.subTest(prog=prog, stdin=text):
                    self.assertEqual(self.answer(prog, text), models.allocate(prog, text))

    def test_messages(self):
        for prog in BUILDS:
            self.check_messages(prog, MESSAGES + README_MESSAGES)
        self.check_messages("allocate2", MESSAGES_ALLOCATE2)

    def test_names_told_apart_by_their_tails(self):
        rng = random.Random(8)
        asked = SHARED_HEAD_ASKED * 2
        rng.shuffle(asked)
        text = f"1 2000\n{' '.join(SHARED_HEAD)}\n" + "0 " * 2000 + f"\n{len(asked)}\n"
        text += "".join(f"1 {w}\n" for w, _ in asked)
        unmet = [0] * 2000
        for _, j in asked:
            unmet[j] += 1
        expected = "0 " * 2000 + "\n" + "".join(f"{u} " for u in unmet) + "\n"
        for prog in BUILDS:
            with self.subTest(prog=prog):
                self.assertEqual(self.answer(prog, text).decode(), expected)

    def test_names_told_apart_at_every_byte(self):
        # For every length from 1 to 17, a name of one letter (its own for each length) and each
        # of its variants with one "A": short names are copied and compared in overlapping pieces,
        # so a piece that missed a byte would leave there what an earlier word held, and the
        # name would not be found.  Variants with a "B" are not listed (column 0).
        def variants(length, mark):
            base = "cdefghijklmnopqrs"[length - 1]
            return [base * i + mark + base * (length - 1 - i) for i in range(length)]
        names = [w for length in range(1, 18) for w in ["cdefghijklmnopqrs"[length - 1] * length] + variants(length, "A")]
        unlisted = [w for length in range(1, 18) for w in variants(length, "B")]
        m = len(names)
        asked = names + unlisted
        random.Random(3).shuffle(asked)
        text = f"1 {m}\n{' '.join(names)}\n" + "0 " * m + f"\n{len(asked)}\n" + "".join(f"1 {w}\n" for w in asked)
        expected = "0 " * m + "\n" + f"{1 + len(unlisted)} " + "1 " * (m - 1) + "\n"
        for prog in BUILDS:
            with self.subTest(prog=prog):
                self.assertEqual(self.answer(prog, text).decode(), expected)
        # The index keeps each name as copied, and a message quotes it from there.
        for j in (j for j, w in enumerate(names) if len(set(w)) == 1):
            counts = " ".join("x" if i == j else "0" for i in range(m))
            self.check_message("allocate1", f"1 {m}\n{' '.join(names)}\n{counts}\n0\n",
                               f'line 3, column {2 * j + 1}: expected the count of store 1, item {j + 1} '
                               f'("{names[j]}"), found "x"')

    def test_names_about_the_length_kept_in_a_byte(self):
        # A record keeps a name's length in a byte below 255 and in 8 more from 255 on.  Names of
        # 250 to 260 bytes that differ in their last byte, a third of them listed again so that
        # the records after a dropped one move, asked for beside those one byte shorter or longer
        # (not listed): each shows in its last column.  A message quotes the start of a long one.
        names = ["n" * (length - 1) + tail for length in range(250, 261) for tail in "ab"]
        listed = names + names[::3]
        asked = names + [w[:-1] for w in names] + [w + "c" for w in names]
        text, expected = no_stock(listed, asked)
        m = len(listed)
        counts = "0 " * (m - 1) + "x"
        for prog in BUILDS:
            with self.subTest(prog=prog):
                self.assertEqual(self.answer(prog, text), expected)
            self.check_message(prog, f"1 {m}\n{' '.join(listed)}\n{counts}\n0\n",
                               f'line 3, column {2 * m - 1}: expected the count of store 1, item {m} '
                               f'("{listed[-1][:40]}..."), found "x"')

    def test_words_kept_while_the_input_moves(self):
        # A batch's words are views into the input buffer (1 MiB) until it moves; then they are
        # copied out.  Here 3 MB of requests move it often, at random places in their batches,
        # and names of 1.5 and 3 MiB, longer than the buffer, make it grow among the names and
        # in mid-batch among the requests.  With no stock, each request shows in the unmet
        # count of its name's column (column 0 for an unlisted one).
        rng = random.Random(11)
        short = sorted({"".join(rng.choice("abcdefgh") for _ in range(rng.randint(1, 20))) for _ in range(3000)})
        names = short[:2000] + ["L" * (3 << 19)] + short[2000:] + ["M" * (3 << 20)]
        asked = [rng.choice(short) for _ in range(250000)] + [names[2000]] * 4 + [names[-1]] * 3 + ["unlisted"] * 5
        rng.shuffle(asked)
        text, expected = no_stock(names, asked)
        for prog in BUILDS:
            with self.subTest(prog=prog):
                self.assertTrue(self.answer(prog, text) == expected, "the output differs")  # too long to show

    def test_names_listed_again_across_the_index(self):
        # The index takes the names in passes of 2^16 and more.  Here 300000 names repeat at
        # distances both shorter and longer than a pass, and with lengths from 2 to 40 bytes, so
        # that the records kept after a dropped one move.  Every name stands for its last
        # column: asked once each, and for one unlisted name, with no stock, each distinct
        # name's last column shows 1, column 0 shows 1 more.
        rng = random.Random(5)
        lengths = [rng.randint(1, 39) for _ in range(120000)]
        names = [f"r{j % 997}" if j % 7 == 0 else f"n{(j % 110000):0{lengths[j % 110000]}x}" for j in range(300000)]
        last = {w: j for j, w in enumerate(names)}
        asked = list(last) + ["unlisted"]
        rng.shuffle(asked)
        text, expected = no_stock(names, asked)
        m = len(names)
        table = f"1 {m}\n{' '.join(names)}\n"
        kept = max(j for j in last.values() if j % 7)  # a last column among the moved records
        for prog in BUILDS:
            with self.subTest(prog=prog):
                self.assertTrue(self.answer(prog, text) == expected, "the output differs")  # too long to show
            self.check_messages(prog, [
                (table + "0 " * 7 + "q", f'line 3, column 15: expected the count of store 1, item 8, found "q"'),
                (table + "0 " * kept + "q",
                 f'line 3, column {2 * kept + 1}: expected the count of store 1, item {kept + 1} ("{names[kept]}"), found "q"'),
                (table + "0 " * (m - 7) + "q",
                 f'line 3, column {2 * (m - 7) + 1}: expected the count of store 1, item {m - 6} ("{names[m - 7]}"), found "q"'),
            ])

    def test_runs_of_a_name_across_passes(self):
        # Each name twice in a row, those of n listed in no other run and those of r again every
        # 7 names, whose drops move the records after them in each pass: a pass ends between the
        # two of a run, whose second takes the first's column without a lookup, in its record
        # wherever that has moved.  Requests twice in a row do the same with a name's column.
        rng = random.Random(6)
        names = [f"r{j % 997}" if j % 7 == 0 else f"n{j:0{rng.randint(1, 30)}x}" for j in range(200000)]
        names = [w for w in names for _ in range(2)]
        asked = list(dict.fromkeys(names)) + ["unlisted"]
        rng.shuffle(asked)
        asked = [w for i, w in enumerate(asked) for _ in range(1 + i % 2)]
        text, expected = no_stock(names, asked)
        for prog in BUILDS:
            with self.subTest(prog=prog):
                self.assertTrue(self.answer(prog, text) == expected, "the output differs")  # too long to show

    def test_one_name_listed_many_times(self):
        # 3000 columns, all "x" but for column 10 ("y") and the last ("z"): "x" stands for
        # column 2998 alone, the others keep their counts and have no name.
        m = 3000
        names = ["x"] * m
        names[10], names[-1] = "y", "z"
        head = f"1 {m}\n{' '.join(names)}\n" + "1 " * m + "\n"
        text = head + "4\n1 x\n1 x\n1 x\n1 y\n"
        stock = {
            # Own stock of x, then z as the substitute, then nothing: unmet at x's column.
            "allocate1": ({10: 0, 2998: 0, 2999: 0}, {2998: 1}),
            "allocate2": ({10: 0, 2998: 0, 2999: 0}, {2998: 1}),
            "allocate3": ({10: 0, 2998: 0, 2999: 0}, {2998: 2}),
            "allocate4": ({10: 0, 2998: 0}, {2998: 2}),
        }
        for prog, (left, unmet) in stock.items():
            row = "".join(f"{left.get(j, 1)} " for j in range(m)) + "\n"
            row += "".join(f"{unmet.get(j, 0)} " for j in range(m)) + "\n"
            with self.subTest(prog=prog):
                self.assertEqual(self.answer(prog, text).decode(), row)
        table = f"1 {m}\n{' '.join(names)}\n"
        for prog in BUILDS:
            self.check_messages(prog, [
                (table + "1 " * 10 + "q", 'line 3, column 21: expected the count of store 1, item 11 ("y"), found "q"'),
                (table + "1 " * 20 + "q", 'line 3, column 41: expected the count of store 1, item 21, found "q"'),
                (table + "1 " * 2998 + "q", f'line 3, column 5997: expected the count of store 1, item 2999 ("x"), found "q"'),
            ])

    def test_names_that_differ_only_at_their_end(self):
        # 2^16 names of one length that share all but their last 3 bytes, and 10^5 requests for
        # the last one: a hash that leaves out some bytes of a name (those past a fixed group of
        # 4 or 8, say) puts them all on one tag, and the requests take minutes.
        for length in (4, 8, 12, 13, 16):
            names = [b"n" * (length - 3) + bytes((33 + i // 8836, 33 + i // 94 % 94, 33 + i % 94)) for i in range(1 << 16)]
            m, q = len(names), 100000
            text = b"1 %d\n" % m + b" ".join(names) + b"\n" + b"1 " * m + b"\n%d\n" % q
            text += (b"1 " + names[-1] + b"\n") * q
            expected = ("1 " * (m - 1) + "0 \n" + "0 " * (m - 1) + f"{q - 1} \n").encode()
            for prog in BUILDS:
                with self.subTest(length=length, prog=prog):
                    start = time.monotonic()
                    self.assertEqual(self.answer(prog, text), expected)
                    self.assertLess(time.monotonic() - start, 10)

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

    def test_unmet_counted_a_batch_late(self):
        # allocate4 counts the unmet requests of a table of 2^22 cells or more once the next batch
        # is looked up: here requests run out a few stocked cells and go unmet all over the
        # table, across batches of 64 and in the short last one, unlisted names among them.
        n, m, q = 4096, 1024, 1000
        rng = random.Random(11)
        stock = {(rng.randrange(n), rng.randrange(m)): rng.randint(1, 3) for _ in range(60)}
        stocked = sorted(stock)
        asked = [(*rng.choice(stocked), "") if i % 2 else (rng.randrange(n), rng.randrange(m), "")
                 for i in range(q - 40)] + [(rng.randrange(n), 0, "unlisted") for _ in range(40)]
        rng.shuffle(asked)
        zeros = "0 " * m

        def table(cells):
            rows = [zeros] * n
            for r in {r for r, _ in cells}:
                row = ["0"] * m
                for (s, j), v in cells.items():
                    if s == r:
                        row[j] = str(v)
                rows[r] = " ".join(row) + " "
            return rows

        text = f"{n} {m}\n" + " ".join(f"i{j}" for j in range(m)) + "\n" + "\n".join(table(stock))
        text += f"\n{q}\n" + "".join(f"{r + 1} {w or f'i{c}'}\n" for r, c, w in asked)
        unmet = {}
        for r, c, _ in asked:
            if stock.get((r, c), 0) > 0:
                stock[r, c] -= 1
            else:
                unmet[r, c] = unmet.get((r, c), 0) + 1
        out = self.answer("allocate4", text, timeout=60).decode().split("\n")
        self.assertEqual(out[:n], table(stock))
        self.assertEqual(out[n:2 * n], table(unmet))
        self.assertEqual(out[2 * n:], [""])

    def test_sizes_whose_products_pass_32_bits(self):
        # The cells n * m, and the room of the item index for m names, pass 2^32: on a 32-bit
        # system too they end at the early end, where products that wrapped made a table too
        # small for the counts read, or none, and an index with no buckets.
        def names(m):
            return " ".join(f"n{j}" for j in range(m))
        table = [
            (f"65536 65537\n{names(65537)}\n{'1 ' * 65536}\n0\n",
             'line 4: expected the count of store 2, item 1 ("n0"), found end of input'),
            ("1073741824 4\na b c d\n0\n", 'line 3: expected the count of store 1, item 2 ("b"), found end of input'),
            (f"1 1073741824\n{names(65536)}\n", "line 2: expected item name 65537 of 1073741824, found end of input"),
        ]
        for prog in BUILDS:
            self.check_messages(prog, table)

    @unittest.skipIf(harness.SANITIZED, "the sanitizers reserve more address space than the limit")
    @unittest.skipIf(harness.EMULATOR, "the emulator's own memory would count against the limit")
    def test_memory_follows_the_input(self):
        # A header claiming some 40 to 80 GB over a few bytes of counts: the early-end error, at
        # once, within 512 MiB of address space.
        names = " ".join(f"n{j}" for j in range(100000))
        for text, message in [
            (f"100000 100000 {names} 1 2 3", 'line 1: expected the count of store 1, item 4 ("n3"), found end of input'),
            ("2147483647 2147483647 a", "line 1: expected item name 2 of 2147483647, found end of input"),
            ("2147483647 2 a b 1 2 3", 'line 1: expected the count of store 2, item 2 ("b"), found end of input'),
        ]:
            for prog in BUILDS:
                with self.subTest(prog=prog, text=text[:30]):
                    start = time.monotonic()
                    self.assertEqual(harness.run(prog, text, limit=harness.address_space(512 << 20)),
                                     (b"", f"{prog}: {message}\n".encode(), 1))
                    self.assertLess(time.monotonic() - start, 10)

    @unittest.skipIf(harness.SANITIZED, "the sanitizers reserve more address space than the limit")
    @unittest.skipIf(harness.EMULATOR, "the emulator's own memory would count against the limit")
    def test_memory_follows_the_distinct_names(self):
        # Memory is the tables, at most 4.2 bytes a column and the distinct names: 2 * 10^6
        # copies of one name take some 24 MiB besides the program, one 4 MiB name asked for 64
        # times some 20 MiB.
        m = 2000000
        wide = f"1 {m}\n" + "a " * m + "\n" + "1 " * m + "\n1\n1 a\n"
        long_name = "n" * (4 << 20)
        single = f"2 1 {long_name} 64 0 64\n" + "".join(f"1 {long_name}\n" for _ in range(64))
        for text, limit, expected in [
            (wide, 80 << 20, b"1 " * (m - 1) + b"0 \n" + b"0 " * m + b"\n"),
            (single, 80 << 20, b"0 \n0 \n0 \n0 \n"),
        ]:
            for prog in BUILDS:
                with self.subTest(prog=prog, text=text[:30]):
                    out, err, rc = harness.run(prog, text, limit=harness.address_space(limit))
                    self.assertEqual((rc, err), (0, b""))
                    self.assertTrue(out == expected, "the output differs")  # too long to show

    @unittest.skipIf(harness.SANITIZED, "the sanitizers reserve more address space than the limit")
    @unittest.skipIf(harness.EMULATOR, "the emulator's own memory would count against the limit")
    def test_table_beyond_memory(self):
        # 2^23 cells really given: 64 MiB for the two tables, beyond a 48 MiB address space.
        n, m = 4096, 2048
        text = f"{n} {m}\n" + " ".join(f"i{j}" for j in range(m)) + "\n" + ("0 " * m + "\n") * n + "1\n1 i0\n"
        for prog in BUILDS:
            with self.subTest(prog=prog):
                out, err, rc = harness.run(prog, text, limit=harness.address_space(48 << 20))
                self.assertEqual((rc, out), (1, b""), err)
                self.assertRegex(err.decode(), f"^{prog}: line [0-9]+: not enough memory for the input\n$")

if __name__ == "__main__":
    harness.main()
