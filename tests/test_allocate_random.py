"""The four stock-allocation builds against a plain serving loop written from the serving steps,
and against each other, on many small random inputs."""
import os
import random
import sys

import harness
from test_allocate import ALLOCATE2, ALLOCATE3, ALLOCATE4, BUILDS, CASES

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tools"))
import shrinking  # noqa: E402

INT32_MIN = -2**31


def parse(text):
    t = text.encode().split() if isinstance(text, str) else text.split()
    n, m = int(t[0]), int(t[1])
    names = t[2:2 + m]
    at = 2 + m
    stock = [[int(v) for v in t[at + s * m:at + (s + 1) * m]] for s in range(n)]
    at += n * m
    q = int(t[at])
    requests = [(int(t[at + 1 + 2 * i]), t[at + 2 + 2 * i]) for i in range(max(q, 0))]
    return n, m, names, stock, requests


def reference(prog, text):
    """(stdout, None), or (None, number of the request that cannot be served) for allocate2."""
    n, m, names, stock, requests = parse(text)
    index = {}
    for i, w in enumerate(names):
        index[w] = i
    unmet = [[0] * m for _ in range(n)]
    holds = (lambda v: v != 0) if prog == "allocate2" else (lambda v: v > 0)
    for number, (k, w) in enumerate(requests, 1):
        r = k - 1
        c = index.get(w, 0)

        def take(s, j):
            if stock[s][j] == INT32_MIN:
                raise OverflowError(number)
            stock[s][j] -= 1

        # Own stock.
        if holds(stock[r][c]):
            take(r, c)
            continue
        if prog == "allocate4":
            unmet[r][c] += 1
            continue
        # Another store.
        holder = next((s for s in range(n) if holds(stock[s][c])), None)
        if holder is not None:
            take(holder, c)
            continue
        # Substitution, then Unmet.
        for j in range(c, m):
            if holds(stock[r][j]):
                take(r, j)
                if prog == "allocate3":
                    unmet[r][c] += 1
                break
            holder = next((s for s in range(n) if holds(stock[s][j])), None)
            if holder is not None:
                take(holder, j)
                break
        else:
            unmet[r][c] += 1
    return "".join("".join(f"{v} " for v in row) + "\n" for row in stock + unmet).encode()


def random_input(rng, shape):
    """A random input within the domain; shape picks how the table is stocked."""
    n, m = rng.randint(1, 5), rng.randint(1, 6)
    q = rng.randint(0, 25)
    if shape in ("large", "drained"):
        n, m, q = rng.randint(5, 30), rng.randint(5, 40), rng.randint(100, 600)
    if shape == "wide":
        # Distinct names over several words of 64 columns, which drain one after another.
        n, m, q = rng.randint(1, 3), rng.randint(65, 200), rng.randint(200, 400)
    # Names of 8 and 9, 12 and 13, and 16 and 17 bytes lie on either side of where the index's
    # hash takes more tables or turns to SipHash, and names that differ only in trailing zero
    # bytes, which the short names' hash pads them with.
    pool = ["a", "b", "c", "ab", "ba", "bread", "milk", "seven-c", "eight-ch", "nine-char", "a\0",
            "a\0\0\0\0\0\0\0", "twelve-chars", "longer-name-1", "longer-name-2", "sixteen-chars-16",
            "seventeen-chars17"]
    names = [f"i{j}" for j in range(m)] if shape == "wide" else [rng.choice(pool) for _ in range(m)]
    count = {
        "empty": lambda: 0,
        "sparse": lambda: rng.choice([1, 2]) if rng.random() < 0.1 else 0,
        "mixed": lambda: rng.randint(-2, 3),
        "stocked": lambda: rng.randint(0, 4),
        "large": lambda: rng.choice([0, 0, 0, 1, 2, -1]),
        # Stock runs out long before the requests do, column after column.
        "drained": lambda: rng.choice([1, 3]) if rng.random() < 0.05 else rng.choice([0, 0, -1]),
        "bottom": lambda: rng.choice([0, 1, -2147483647, -2147483648, -2147483646]),
        "wide": lambda: rng.choice([1, 2]) if rng.random() < 0.2 else rng.choice([0, 0, -1]),
    }[shape]
    rows = [" ".join(str(count()) for _ in range(m)) for _ in range(n)]
    asked = names + ["zz", "tea", "a\0\0"]
    requests = [f"{rng.randint(1, n)} {rng.choice(asked)}" for _ in range(q)]
    if q == 0 and rng.random() < 0.5:
        q = rng.randint(-3, -1)
    return f"{n} {m}\n{' '.join(names)}\n" + "\n".join(rows) + f"\n{q}\n" + "\n".join(requests) + "\n"


def inputs():
    rng = random.Random(20240603)
    shapes = ["empty", "sparse", "mixed", "stocked", "large", "drained", "bottom", "wide"]
    return [random_input(rng, shape) for shape in shapes for _ in range(25)]


class AllocateRandom(harness.SolverTest):
    @classmethod
    def setUpClass(cls):
        cls.inputs = inputs()
        cls.outputs = {prog: [harness.run(prog, text) for text in cls.inputs] for prog in BUILDS}

    def test_against_the_serving_steps(self):
        for prog in BUILDS:
            for text, (out, err, rc) in zip(self.inputs, self.outputs[prog]):
                with self.subTest(prog=prog, stdin=text):
                    try:
                        expected = reference(prog, text)
                    except OverflowError as e:
                        self.assertEqual((rc, out), (1, b""))
                        self.assertIn(f"to serve request {e.args[0]}, found -2147483648", err.decode())
                        continue
                    with shrinking.shrunk_on_failure("allocate", text, lambda t: self.assertEqual(
                            harness.run(prog, t), (reference(prog, t), b"", 0))):
                        self.assertEqual((out, err, rc), (expected, b"", 0))

    def test_tables_against_the_serving_steps(self):
        for prog in BUILDS:
            for text, _ in CASES + ALLOCATE2 + ALLOCATE3 + ALLOCATE4:
                with self.subTest(prog=prog, stdin=text):
                    self.assertEqual(self.answer(prog, text), reference(prog, text))

    def test_allocate2_is_allocate1_without_negative_counts(self):
        def same(t):
            self.assertEqual(harness.run("allocate1", t), harness.run("allocate2", t))

        for text, one, two in zip(self.inputs, self.outputs["allocate1"], self.outputs["allocate2"]):
            if all(v >= 0 for row in parse(text)[3] for v in row):
                with self.subTest(stdin=text), shrinking.shrunk_on_failure("allocate", text, same):
                    self.assertEqual(one, two)

    def test_allocate3_ends_with_the_stock_of_allocate1(self):
        def same_stock(t):
            one, three = (harness.run(prog, t)[0].split(b"\n")[:parse(t)[0]] for prog in ("allocate1", "allocate3"))
            self.assertEqual(one, three)

        for text, one, three in zip(self.inputs, self.outputs["allocate1"], self.outputs["allocate3"]):
            n = parse(text)[0]
            with self.subTest(stdin=text), shrinking.shrunk_on_failure("allocate", text, same_stock):
                self.assertEqual(one[0].split(b"\n")[:n], three[0].split(b"\n")[:n])

    def test_allocate4_never_changes_another_stores_row(self):
        # Store s's rows come out the same when only store s's requests are given.
        for text, (out, _, _) in list(zip(self.inputs, self.outputs["allocate4"]))[::5]:
            n, m, names, stock, requests = parse(text)
            rows = out.split(b"\n")
            head = f"{n} {m}\n{' '.join(w.decode() for w in names)}\n" + "\n".join(
                " ".join(map(str, row)) for row in stock) + "\n"
            for s in range(1, n + 1):
                own = [w.decode() for k, w in requests if k == s]
                alone = self.answer("allocate4", head + f"{len(own)}\n" + "".join(f"{s} {w}\n" for w in own))
                with self.subTest(stdin=text, store=s):
                    self.assertEqual(alone.split(b"\n")[s - 1], rows[s - 1])
                    self.assertEqual(alone.split(b"\n")[n + s - 1], rows[n + s - 1])


if __name__ == "__main__":
    harness.main()
