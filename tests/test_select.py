import os
import random
import selectors
import subprocess
import time
import unittest

import harness
import models

import shrinking
from tasks import TASKS

PROGS = harness.FAMILIES["select"].builds
NAMES = ("IOI", "CEOI", "EGOI", "EJOI", "BaltOI", "BalkOI", "JBOI")


def roster(*people):
    """The contestants part of an input: n, then (id, word, a, b, score) for each."""
    return f"{len(people)}\n" + "".join(f"{i} {w} {a} {b} {s}\n" for i, w, a, b, s in people)


def ask(*names):
    return f"{len(names)}\n" + " ".join(names) + "\n"


def seven(ioi, egoi, ejoi, baltoi, balkoi, jboi):
    return models.blocks(("IOI", ioi), ("CEOI", ioi), ("EGOI", egoi), ("EJOI", ejoi), ("BaltOI", baltoi),
                  ("BalkOI", balkoi), ("JBOI", jboi))


# (input, select1's output, select2's, select3's)
WORKED = roster((11, "male", 9, 14, 80), (12, "female", 10, 16, 95), (13, "male", 11, 15, 70),
                (14, "female", 8, 13, 95), (15, "male", 9, 17, 60))
LOOKALIKES = ("ioi", "BALTOI", "IO", "IOII", "EGOI")
LOOKALIKE_BLOCKS = models.blocks(("ioi", []), ("BALTOI", []), ("IO", []), ("IOII", []), ("EGOI", [12, 14]))
# Inclusive bounds 9/10/15/16, extreme values, and only the exact word "male" counts as male.
BOUNDS = roster((31, "male", 10, 16, 2147483647), (-7, "Male", 9, 15, 40), (12, "male", 11, 17, 30),
                (0, "MALE", -2147483648, -1, 20), (-2147483648, "males", 16, 2147483647, 10),
                (2147483647, "male", 2147483647, -2147483648, -2147483648))
# Filters met by five or six, with others between them; ids 5 three times.
CROWD = roster((5, "f", 9, 0, 90), (3, "male", 9, 0, 80), (5, "f", 20, 20, 70), (1, "male", 10, 20, 60),
               (9, "f", 9, 20, 50), (5, "f", 20, 0, 40), (7, "f", 9, 0, 30), (5, "male", 20, 0, 20),
               (4, "f", 9, 20, 10))
# Ties among more than 16: nineteen equal scores keep their input order at every cut.
TIED = [17, 3, 88, 41, 5, 62, 29, 14, 70, 2, 99, 36, 8, 57, 21, 45, 11, 93, 66]
TIES = roster((50, "male", 20, 99, 9),
              *[(v, "male" if k < 12 else "x", 9 if k >= 15 else 20, 99, 5) for k, v in enumerate(TIED)],
              (77, "x", 20, 99, 1))
EIGHT = roster(*[(i + 1, "male", 99, 99, s) for i, s in enumerate([5, 1, 8, 3, 7, 2, 6, 4])])
THREE = roster((7, "male", 0, 0, 1), (8, "male", 0, 0, 3), (6, "male", 0, 0, 2))

TABLE = [
    (WORKED + ask(*NAMES, *LOOKALIKES),
     seven([11, 12, 13, 14], [12, 14], [11, 13, 14], [11, 12, 13, 14, 15], [11, 12, 14, 15], [11, 14, 15])
     + LOOKALIKE_BLOCKS,
     seven([11, 12, 13, 15], [12, 14], [11, 13, 14], [11, 12, 13, 15], [11, 12, 14, 15], [11, 14, 15])
     + LOOKALIKE_BLOCKS,
     seven([15, 13, 11, 12], [12, 14], [13, 11, 14], [15, 13, 11, 12, 14], [15, 11, 12, 14], [15, 11, 14])
     + LOOKALIKE_BLOCKS),
    (WORKED + ask("IOI", "EGOI"),
     "IOI\n11\n12\n13\n14\n\nEGOI\n12\n14\n\n",
     "IOI\n11\n12\n13\n15\n\nEGOI\n12\n14\n\n",
     "IOI\n15\n13\n11\n12\n\nEGOI\n12\n14\n\n"),
    (BOUNDS + ask(*NAMES),
     seven([-7, 0, 12, 31], [-2147483648, -7, 0], [-7, 0, 2147483647],
           [-2147483648, -7, 0, 12, 31, 2147483647], [-7, 0, 31], [-7, 0]),
     seven([-2147483648, 0, 12, 2147483647], [-2147483648, -7, 0], [-7, 0, 2147483647],
           [-2147483648, 0, 12, 2147483647], [-7, 0, 31], [-7, 0]),
     seven([2147483647, -2147483648, 0, 12], [-2147483648, 0, -7], [2147483647, 0, -7],
           [2147483647, -2147483648, 0, 12, -7, 31], [0, -7, 31], [0, -7])),
    (CROWD + ask(*NAMES),
     seven([1, 3, 5, 5], [5, 5, 5, 9], [3, 5, 5, 7], [1, 3, 5, 5, 5, 9], [1, 3, 5, 9], [3, 5, 7, 9]),
     seven([4, 5, 5, 7], [4, 5, 7, 9], [3, 5, 5, 7], [4, 5, 5, 7], [1, 4, 7, 9], [3, 4, 7, 9]),
     seven([4, 5, 7, 5], [4, 7, 5, 9], [5, 7, 5, 3], [4, 5, 7, 5, 9, 1], [4, 7, 9, 1], [4, 7, 9, 3])),
    (TIES + ask(*NAMES),
     seven([3, 17, 50, 88], [8, 21, 45, 57], [], [3, 5, 17, 41, 50, 88], [11, 45, 66, 93], [11, 45, 66, 93]),
     seven([3, 17, 77, 88], [8, 21, 57, 77], [], [3, 17, 77, 88], [11, 45, 66, 93], [11, 45, 66, 93]),
     seven([77, 17, 3, 88], [77, 8, 57, 21], [], [77, 17, 3, 88, 41, 5], [45, 11, 93, 66], [45, 11, 93, 66])),
    # Fewer contestants than a prefix takes, and more.
    (THREE + ask("IOI", "BaltOI", "EGOI"),
     models.blocks(("IOI", [6, 7, 8]), ("BaltOI", [6, 7, 8]), ("EGOI", [])),
     models.blocks(("IOI", [6, 7, 8]), ("BaltOI", [6, 7, 8]), ("EGOI", [])),
     models.blocks(("IOI", [7, 6, 8]), ("BaltOI", [7, 6, 8]), ("EGOI", []))),
    (EIGHT + ask("IOI", "BaltOI", "EJOI"),
     models.blocks(("IOI", [1, 3, 5, 7]), ("BaltOI", [1, 3, 4, 5, 7, 8]), ("EJOI", [])),
     models.blocks(("IOI", [2, 4, 6, 8]), ("BaltOI", [2, 4, 6, 8]), ("EJOI", [])),
     models.blocks(("IOI", [2, 6, 4, 8]), ("BaltOI", [2, 6, 4, 8, 1, 7]), ("EJOI", []))),
    ("0\n" + ask("IOI", "JBOI", "Foo"),) + ("IOI\n\nJBOI\n\nFoo\n\n",) * 3,
    # Nothing is written for q <= 0, and nothing after the q-th name is read.
    (WORKED + "0\n",) + ("",) * 3,
    (WORKED + "-3 IOI 12x",) + ("",) * 3,
    ("0 -2147483648",) + ("",) * 3,
    ("1 1 male 0 0 5 1 IOI 12x garbage",) + ("IOI\n1\n\n",) * 3,
    ("2\r\n1\tmale\v0\f0 5\r\n+2 male 0 0 6\r\n2 IOI\r\nFoo\r\n",) + ("IOI\n1\n2\n\nFoo\n\n",) * 3,
    # Names are echoed byte for byte.
    (b"0 2 \xffIOI I\x00OI\n",) + (b"\xffIOI\n\nI\x00OI\n\n",) * 3,
]
CASES = {prog: [(row[0], row[k + 1]) for row in TABLE] for k, prog in enumerate(PROGS)}

FIELDS = [(0, "the number of contestants"), (1, "the id of contestant 1"),
          (3, "the eligibility a of contestant 1"), (4, "the eligibility b of contestant 1"),
          (5, "the score of contestant 1"), (6, "the number of names")]


def with_token(k, token):
    """A one-line input with `token` in place k, and the column where it starts."""
    tokens = ["1", "1", "male", "0", "0", "5", "1", "IOI"]
    tokens[k] = token
    return " ".join(tokens), len(" ".join(tokens[:k] + [""])) + 1 if k else 1


def refused(k, what, bad, found):
    """The message for the bad integer token `bad` in place k; a number beyond 32 bits is out of range."""
    text, column = with_token(k, bad)
    if (bad, found) in harness.BEYOND_32_BITS:
        lo = 0 if k == 0 else -(2**31)
        return text, f'line 1, column {column}: expected {what} from {lo} to 2147483647, found "{bad}"'
    return text, f"line 1, column {column}: expected {what}, {found}"


MESSAGES = [
    ("", "line 1: expected the number of contestants, found end of input"),
    ("-1\n", 'line 1, column 1: expected the number of contestants from 0 to 2147483647, found "-1"'),
    ("2000000000\n1 male 0 0 0\n", "line 2: expected the id of contestant 2, found end of input"),
    ("2\n1 male 0 0 5\n2 male 0 0", "line 3: expected the score of contestant 2, found end of input"),
    ("1\n1", "line 2: expected the word of contestant 1, found end of input"),
    ("3 1 male 0 0 5 2 male 0 x 5", 'line 1, column 25: expected the eligibility b of contestant 2, found "x"'),
    ("1\n1 male 0 0 5\n", "line 2: expected the number of names, found end of input"),
    ("1\n1 male 0 0 5\nIOI\n", 'line 3, column 1: expected the number of names, found "IOI"'),
] + [refused(k, what, *bad) for k, what in FIELDS for bad in harness.BAD_INTEGERS] + [
    # The eligibilities' quick path for one or two digits checks both bytes of a two-byte token:
    # a stray byte just below or above the digits, or far from them, in either place.
    (f"1\n7 male {a} {b} 10\n1\nJBOI\n", f'line 2, column {column}: expected the eligibility {field} of contestant '
                                          f'1, found "{bad}"')
    for bad in ("x5", ":5", "/5", "5x", "5:", "5/")
    for field, a, b, column in (("a", bad, "3", 8), ("b", "3", bad, 10))
]

# Input that ends before the q-th name: the blocks of the names read are written first.
EARLY_END = [
    ("1 1 male 0 0 5 3 IOI\nFoo\n", "line 2: expected olympiad name 3 of 3, found end of input", "IOI\n1\n\nFoo\n\n"),
]


def parse_blocks(out):
    return [(b.split("\n")[0], [int(v) for v in b.split("\n")[1:] if v]) for b in out.split("\n\n") if b]


def read_for(f, size, seconds):
    """Up to `size` bytes from the pipe `f`, waiting at most `seconds` in all."""
    got = b""
    deadline = time.monotonic() + seconds
    with selectors.DefaultSelector() as sel:
        sel.register(f, selectors.EVENT_READ)
        while len(got) < size:
            left = deadline - time.monotonic()
            if left <= 0 or not sel.select(left):
                break
            chunk = os.read(f.fileno(), size - len(got))
            if not chunk:
                break
            got += chunk
    return got


class Select(harness.SolverTest):
    def test_cases(self):
        for prog in PROGS:
            self.check_cases(prog, CASES[prog])

    def test_messages(self):
        for prog in PROGS:
            self.check_messages(prog, MESSAGES + EARLY_END)

    def test_random_against_the_rules_and_each_other(self):
        def check(text):
            out = {prog: self.answer(prog, text).decode() for prog in PROGS}
            for prog in PROGS:
                self.assertEqual(out[prog], models.select(prog, text), prog)
            # select3 sorted is select2, but for "BaltOI", where select2 takes four of six.
            for (name, two), (_, three) in zip(parse_blocks(out["select2"]), parse_blocks(out["select3"])):
                self.assertEqual(two, sorted(three[:4] if name == "BaltOI" else three), name)

        select = TASKS["select"]
        for seed in range(4, 124):
            text = select.text(select.generate(random.Random(seed), 8, shape="crowded"))
            with self.subTest(f"generate select --shape crowded --seed {seed}", stdin=text), \
                    shrinking.shrunk_on_failure("select", text, check):
                check(text)

    def test_words_and_eligibilities_near_the_quick_paths_wherever_the_input_is_cut(self):
        # Words that share a length or bytes with "male", eligibilities of one or two digits in
        # every form; each line is placed so that a read of 1 MiB ends at every byte of it.
        chunk = harness.chunk()
        lines = [("male", "9", "10"), ("mal", "+9", "09"), ("males", "-0", "00"), ("malE", "10", "+10"),
                 ("xmale", "-1", "9"), ("male\x7f", "11", "16"), ("m", "0", "15"), ("femalemale", "8", "99")]
        for word, a, b in lines:
            line = f"7 {word} {a} {b} 5\n"
            for cut in range(len(line)):
                text = " " * (chunk - 2 - cut) + "1\n" + line + ask("EGOI", "EJOI", "BalkOI", "JBOI")
                for prog in PROGS:
                    with self.subTest(prog=prog, line=line, cut=cut):
                        self.assertEqual(self.answer(prog, text).decode(), models.select(prog, text))

    def test_each_block_comes_before_the_next_name_is_sent(self):
        names = ["IOI", "Foo", "EJOI"]
        for prog in PROGS:
            expected = dict(parse_blocks(CASES[prog][0][1]), Foo=[])
            with self.subTest(prog=prog):
                p = subprocess.Popen(harness.command(prog), stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                try:
                    p.stdin.write(f"{WORKED}{len(names)}\n".encode())
                    p.stdin.flush()
                    for name in names:
                        p.stdin.write(f"{name}\n".encode())
                        p.stdin.flush()
                        block = harness.to_platform(models.blocks((name, expected[name])))
                        self.assertEqual(read_for(p.stdout, len(block), 10), block, name)
                    # The last name needed: it ends without waiting for the input to end.
                    self.assertEqual(p.wait(timeout=10), 0)
                    self.assertEqual(p.stdout.read() + p.stderr.read(), b"")
                finally:
                    p.kill()
                    p.wait()
                    for f in (p.stdin, p.stdout, p.stderr):
                        f.close()

    @unittest.skipIf(harness.SANITIZED, "the sanitizers reserve more address space than the limit")
    @unittest.skipIf(harness.EMULATOR, "the emulator's own memory would count against the limit")
    def test_memory_does_not_grow_with_the_input(self):
        # 48 MiB of contestants answered within a 32 MiB address space.
        filler = b"2 male 20 99 0\n" * 3300000
        text = b"3300003\n1 f 20 99 0\n" + filler + b"3 f 9 15 5\n4 male 9 99 -5\n" + ask(*NAMES).encode()
        expected = {
            "select1": seven([1, 2, 2, 3], [1, 3], [3], [1, 2, 2, 2, 2, 3], [3, 4], [3, 4]),
            "select2": seven([1, 2, 2, 4], [1, 3], [3], [1, 2, 2, 4], [3, 4], [3, 4]),
            "select3": seven([4, 1, 2, 2], [1, 3], [3], [4, 1, 2, 2, 2, 2], [4, 3], [4, 3]),
        }
        for prog in PROGS:
            with self.subTest(prog=prog):
                out, err, status = harness.run(prog, text, limit=harness.address_space(32 << 20))
                self.assertEqual((status, err, out), (0, b"", expected[prog].encode()))

    @unittest.skipIf(harness.SANITIZED, "the sanitizers reserve more address space than the limit")
    @unittest.skipIf(harness.EMULATOR, "the emulator's own memory would count against the limit")
    def test_a_token_larger_than_memory_ends_with_the_memory_error(self):
        text = b"1\n1 " + b"w" * (48 << 20) + b" 0 0 5\n1 IOI\n"
        for prog in PROGS:
            with self.subTest(prog=prog):
                out, err, status = harness.run(prog, text, limit=harness.address_space(32 << 20))
                self.assertEqual((status, out), (1, b""))
                self.assertEqual(err, f"{prog}: line 2: not enough memory for the input\n".encode())


if __name__ == "__main__":
    harness.main()
