"""The input and output layer that the solvers share, seen through them: tokens across reads
and across the reader's chunks, integers of any length, the exact form of a message, the
answers written before an error, output at the edges of its buffers, failed reads and writes,
and the limits a run may be given (the size of a file, the stack) with no signal and no change
of answer.

The suite runs whole on the vector paths (the release build) and on the standard C++ paths
alone (the portable build).

Messages of other solvers are matched with their `what` left open (`.+`), so that these tests
pin what the layer writes (place, range, quoted token) and not each solver's wording.
"""
import os
import random
import re
import resource
import subprocess
import tempfile
import unittest

import harness
import processes


def example(prog):
    """The solver's example input."""
    return open(os.path.join(harness.ROOT, "examples", prog + ".in"), "rb").read()


class Layer(harness.SolverTest):
    def check_everywhere(self, prog, stdin, stdout, message=None):
        """The same stdout (and, if given, the one stderr line matching `message`, status 1)
        through a pipe and from a file."""
        for from_file in (False, True):
            with self.subTest(prog=prog, from_file=from_file, stdin=harness.data(stdin)[:80]):
                out, err, rc = harness.run(prog, stdin, timeout=120, from_file=from_file)
                self.assertEqual(out, harness.data(stdout))
                if message is None:
                    self.assertEqual((err, rc), (b"", 0))
                else:
                    self.assertEqual(rc, 1)
                    self.assertRegex(err.decode("utf-8", "replace"), f"^{prog}: {message}\n\\Z")

    def test_tokens_across_chunks(self):
        # Blanks and tokens across the chunk boundary, runs of blanks longer than a chunk, and
        # numbers longer than a chunk (leading zeros are valid at any length).
        chunk = harness.chunk()
        for stdin, stdout in [
            (" " * (chunk - 2) + "123 4", "367\n"),
            (" " * (chunk - 1) + "3" + "\t" * chunk + "4", "7\n"),
            (" " * chunk + "3\n" + "\t" * chunk + "4", "7\n"),
            ("0" * 3000000 + "3 4", "7\n"),
            ("3 " + "0" * (chunk - 2) + "4", "7\n"),
            ("-" + "0" * chunk + "1 -2", "7\n"),
        ]:
            self.check_everywhere("gridcount", stdin, stdout)

    def test_messages_across_chunks(self):
        # The token starts 4 bytes before the chunk boundary: its place and its first 40 bytes
        # come from two buffers.  Line ends before it count, as do those of a huge blank run.
        chunk = harness.chunk()
        start = "\n" + " " * (chunk - 5)
        column = chunk - 4
        nines = "9" * 40 + "..."
        for stdin, message in [
            (start + "9" * 100 + " 1", f'line 2, column {column}: expected integer x from -2147483648 to '
                                       f'2147483647, found "{nines}"'),
            (start + "9" * 60 + "x 1", f'line 2, column {column}: expected integer x, found "{nines}"'),
            (start + "123456789x", f'line 2, column {column}: expected integer x, found "123456789x"'),
            ("\n" * 3000000 + "5 " + "9" * 3000000, 'line 3000001, column 3: expected integer y from '
                                                    f'-2147483648 to 2147483647, found "{nines}"'),
            ("1\n" + " \n" * chunk, f"line {chunk + 1}: expected integer y, found end of input"),
        ]:
            self.check_everywhere("gridcount", stdin, "", re.escape(message))

    def test_token_cut_in_message(self):
        # 40 bytes are quoted whole; beyond that the quote is cut and ends with "...".  An
        # escaped byte counts as one.
        self.check_messages("gridcount", [
            ("1 " + "x" * 40, 'line 1, column 3: expected integer y, found "' + "x" * 40 + '"'),
            ("1 " + "x" * 41, 'line 1, column 3: expected integer y, found "' + "x" * 40 + '..."'),
            ("1 " + "\x01" * 41, 'line 1, column 3: expected integer y, found "' + "\\x01" * 40 + '..."'),
            ("1 +" + "9" * 80, 'line 1, column 3: expected integer y from -2147483648 to 2147483647, found "+'
                               + "9" * 39 + '..."'),
        ])

    def test_64_bit_edges_followed_by_a_blank(self):
        # Every digit count up to 19 is read in one piece: just in range is taken, just out of
        # range refused, whether a blank or the end of the input follows.
        for end in (" ", "\n", ""):
            for v in ("9223372036854775807", "-9223372036854775808", "+0009223372036854775807"):
                self.check_everywhere("split", f"1 1 {v}{end}", f"{int(v)}\n")
            for v in ("9223372036854775808", "-9223372036854775809", "18446744073709551616", "99999999999999999999"):
                self.check_everywhere("split", f"1 1 {v}{end}", "", f'line 1, column 5: expected .+ from '
                                      f'-9223372036854775808 to 9223372036854775807, found "{v}"')
            self.check_everywhere("split", f"1 9223372036854775808{end or ' '}5", "", 'line 1, column 3: expected .+ '
                                  'from 1 to 9223372036854775807, found "9223372036854775808"')

    def test_a_stray_byte_anywhere_in_a_number(self):
        # The digits of a number are checked all at once: one byte just below or above the
        # digits, or with its high bit set, at any place in a token of 1 to 19 digits, makes it
        # malformed; so does a stray count of allocate1, read the quicker way for one or two digits.
        for digits in (1, 2, 8, 9, 15, 16, 17, 19):
            for at in range(digits):
                for sign in (b"", b"-"):
                    for stray in (b"/", b":", b"\xc0"):
                        v = sign + b"1" * at + stray + b"2" * (digits - at - 1)
                        shown = v.decode("latin-1").replace("\xc0", "\\xc0")
                        with self.subTest(token=v):
                            out, err, rc = harness.run("split", b"1 1 " + v + b" ", timeout=120)
                            self.assertEqual((out, rc), (b"", 1))
                            self.assertRegex(err.decode(), f'^split: line 1, column 5: expected [^"]+, found '
                                                           f'"{re.escape(shown)}"\n\\Z')
        for v in (":", "1:", ":1", "/", "\xc0"):
            with self.subTest(count=v):
                out, err, rc = harness.run("allocate1", f"1 1 a {v} 0".encode("latin-1"), timeout=120)
                self.assertEqual((out, rc), (b"", 1))
                self.assertRegex(err.decode(), '^allocate1: line 1, column 7: expected the count of store 1, item 1 '
                                               '\\("a"\\), found "[^"]+"\n\\Z')

    def test_answers_before_an_error_at_the_end(self):
        # Input that ends without a line end, one olympiad name short: the answers to the names
        # given are written first, then the message, also when the last name needs a read of
        # its own to end.
        chunk = harness.chunk()
        for names in ("IOI EGOI", "IOI " + "x" * 100, "IOI\n" + "JBOI" * (chunk // 4)):
            given = names.split()
            stdin = f"0 {len(given) + 1} {names}"
            stdout = "".join(f"{n}\n\n" for n in given)
            self.check_everywhere("select1", stdin, stdout, "line [0-9]+: expected .+, found end of input")

    def test_output_at_the_edges_of_its_buffers(self):
        # A name longer than the output buffer; a row that fills the output buffer exactly
        # before its line end; a row that fills allocate1's row buffer to its last byte (a byte
        # past it shows under the sanitizers alone).
        output_buffer, name = 1 << 20, "n" * ((1 << 20) + 4096)
        self.check_everywhere("select1", f"0 1 {name}", f"{name}\n\n")
        m = output_buffer // 2
        self.check_everywhere("allocate1", f"1 {m} " + "a " * m + "0 " * m + "0", ("0 " * m + "\n") * 2)
        low = "-2147483648 "
        self.check_everywhere("allocate1", "1 1367 " + "a " * 1367 + "0 10 " + low * 1365 + "0",
                              "0 10 " + low * 1365 + "\n" + "0 " * 1367 + "\n")

    def test_long_words_are_compared_whole(self):
        # Two item names longer than the buffer that differ only in their last byte, and a
        # request for the second.
        a, b = "a" * 3000000 + "1", "a" * 3000000 + "2"
        self.check_everywhere("allocate1", f"1 2 {a} {b} 5 5 1 1 {b}\n", "5 4 \n0 0 \n")

    def test_random_tables(self):
        # A table of every kind of integer token between every kind of blank run, some runs
        # longer than a 64-byte block, with item names of bytes that are not blanks: the
        # table comes back as read.  Then one malformed count: its line and column.
        rng = random.Random(12)
        blanks = [" ", "\t", "\n", "\v", "\f", "\r"]
        n, m = 300, 200
        names = [bytes(rng.choice([*range(0, 9), *range(14, 32), *range(33, 256)]) for _ in range(rng.randint(1, 20)))
                 for _ in range(m)]

        def gap():
            k = rng.choice([1, 1, 1, 2, 3, rng.randint(60, 140)])
            return "".join(rng.choice(blanks) for _ in range(k))

        def token(v):
            s = str(abs(v)) if rng.random() < 0.8 else "0" * rng.randint(1, 30) + str(abs(v))
            return ("-" if v < 0 else rng.choice(["", "", "+"])) + s

        values = [[rng.choice([0, rng.randint(-9, 9), rng.randint(-2 ** 31, 2 ** 31 - 1),
                               rng.choice([2 ** 31 - 1, -2 ** 31])]) for _ in range(m)] for _ in range(n)]
        head = f"{n}{gap()}{m}".encode() + b"".join(gap().encode() + name for name in names)
        cells = [[gap(), token(v)] for row in values for v in row]
        stdin = head + "".join(g + t for g, t in cells).encode() + f"{gap()}0{gap()}".encode()
        stdout = "".join("".join(f"{v} " for v in row) + "\n" for row in values) + ("0 " * m + "\n") * n
        self.check_everywhere("allocate1", stdin, stdout)

        bad = rng.randrange(len(cells))
        cells[bad][1] = "12x"
        before = head + "".join(g + t for g, t in cells[:bad]).encode() + cells[bad][0].encode()
        line = before.count(b"\n") + 1
        column = len(before) - before.rfind(b"\n")
        stdin = head + "".join(g + t for g, t in cells).encode() + b" 0"
        self.check_everywhere("allocate1", stdin, "", f'line {line}, column {column}: expected .+, found "12x"')

    @unittest.skipIf(harness.SANITIZED, "the sanitizers reserve more address space than the limit")
    @unittest.skipIf(harness.EMULATOR, "the emulator's own memory would count against the limit")
    def test_a_number_takes_constant_memory(self):
        # 10^8 digits under a 64 MiB limit: a valid number with leading zeros, and one too big.
        digits = 100000000
        for stdin, stdout, err in [
            (b"3 " + b"0" * digits + b"4", b"7\n", b""),
            (b"3 " + b"9" * digits, b"", b'gridcount: line 1, column 3: expected integer y from -2147483648 to '
                                          b'2147483647, found "' + b"9" * 40 + b'..."\n'),
        ]:
            with self.subTest(stdout=stdout):
                out, got, rc = harness.run("gridcount", stdin, timeout=120, limit=harness.address_space(64 << 20))
                self.assertEqual((out, got, rc), (stdout, err, 1 if err else 0))

    def test_failed_output_is_an_error(self):
        # A full disk must not pass for success: status 1 and one line saying why.
        for prog in ("gridcount", "birthday2", "birthday3"):
            with self.subTest(prog=prog), open("/dev/full", "wb") as full:
                p = subprocess.run(harness.command(prog), input=b"3 4\n", stdout=full,
                                   stderr=subprocess.PIPE)
                self.assertEqual((p.returncode, harness.from_platform(p.stderr).decode()),
                                 (1, f"{prog}: cannot write standard output: No space left on device\n"))

    @unittest.skipIf(harness.WINDOWS, "a pipe without a reader is another error there, with a reason of its own")
    def test_a_reader_gone_away_is_a_failed_write(self):
        # As a full disk, and not a signal that ends the run without a word.
        for prog in harness.BUILDS:
            with self.subTest(prog=prog):
                read, write = os.pipe()
                os.close(read)
                try:
                    p = subprocess.run(harness.command(prog), input=example(prog), stdout=write, stderr=subprocess.PIPE,
                                       timeout=60)
                finally:
                    os.close(write)
                self.assertEqual((p.returncode, p.stderr.decode()),
                                 (1, f"{prog}: cannot write standard output: Broken pipe\n"))

    @unittest.skipIf(harness.WINDOWS, "Windows has no limit on the size of a file that a process writes")
    def test_a_limit_on_the_file_size_is_a_failed_write(self):
        # No signal either: the output up to the limit, then the message and status 1.
        table = "1 2000 " + "a " * 2000 + "7 " * 2000 + "0"
        for prog, stdin, limit in [(prog, example(prog), 0) for prog in harness.BUILDS] + [("allocate1", table, 1000)]:
            with self.subTest(prog=prog, limit=limit), tempfile.TemporaryFile() as out:
                p = subprocess.run(harness.command(prog), input=harness.data(stdin), stdout=out, stderr=subprocess.PIPE,
                                   timeout=60, preexec_fn=processes.limited(resource.RLIMIT_FSIZE, limit))
                out.seek(0)
                self.assertEqual((p.returncode, p.stderr.decode()),
                                 (1, f"{prog}: cannot write standard output: File too large\n"))
                self.assertEqual(out.read(), b"7 " * 500 if limit else b"")

    @unittest.skipIf(harness.WINDOWS, "Windows sets a program's stack when it is built")
    @unittest.skipIf(harness.EMULATOR, "the emulator's own stack would count against the limit")
    @unittest.skipIf(harness.SANITIZED, "the sanitizers' frames are larger than the limit allows")
    def test_a_small_stack_is_enough(self):
        # Under `ulimit -s 32` every solver answers as without it: its example, its usage text,
        # a message, and allocate1 to allocate4 on many names of every length and a wide table.
        rng = random.Random(36)
        names = ["".join(rng.choice("abcdefghij") for _ in range(rng.choice([1, 2, 5, 9, 17, 40, 300])))
                 for _ in range(5000)]
        counts = " ".join(str(rng.choice([0, 1, 2, 50, 150, -3, 2 ** 31 - 1])) for _ in range(3 * len(names)))
        requests = [f"{rng.randint(1, 3)} {rng.choice(names + ['unlisted'])}" for _ in range(3000)]
        shop = f"3 {len(names)} {' '.join(names)} {counts} {len(requests)} {' '.join(requests)}"
        runs = [(prog, [], example(prog)) for prog in harness.BUILDS]
        runs += [(prog, ["--help"], b"") for prog in harness.BUILDS]
        runs += [(prog, [], shop) for prog in ("allocate1", "allocate2", "allocate3", "allocate4")]
        runs += [("allocate1", [], "1 3 a b c 1 2 x"), ("gridcount", [], "3 99999999999"), ("split", [], "3 2 5")]
        for prog, args, stdin in runs:
            with self.subTest(prog=prog, args=args, stdin=harness.data(stdin)[:40]):
                found = [harness.run(prog, stdin, args, env={}, limit=limit)
                         for limit in (None, processes.limited(resource.RLIMIT_STACK, 32 << 10))]
                self.assertEqual(found[1:], found[:1])

    def test_failed_input_is_an_error(self):
        # The system's reason: Windows refuses the read of a folder as an invalid argument.
        reason = b"Invalid argument" if harness.WINDOWS else b"Is a directory"
        folder = os.open(os.path.dirname(os.path.abspath(__file__)), os.O_RDONLY)
        try:
            p = subprocess.run(harness.command("gridcount"), stdin=folder, capture_output=True)
        finally:
            os.close(folder)
        self.assertEqual((p.returncode, p.stdout, harness.from_platform(p.stderr)),
                         (1, b"", b"gridcount: cannot read standard input: " + reason + b"\n"))


if __name__ == "__main__":
    harness.main()
