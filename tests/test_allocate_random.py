"""The four stock-allocation builds against a plain serving loop written from the serving steps,
and against each other, on many small random inputs."""
import random

import harness
import shrinking
from tasks import TASKS
from test_allocate import ALLOCATE2, ALLOCATE3, ALLOCATE4, BUILDS, CASES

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


SHAPES = ["empty", "sparse", "mixed", "stocked", "large", "drained", "bottom", "wide"]
SEED = 1


def inputs():
    """{label: text} of 25 random inputs of each shape, each labelled with the command that prints
    it (the fixed shapes take no size)."""
    allocate = TASKS["allocate"]
    shapes = [shape for shape in SHAPES for _ in range(25)]
    return {f"generate allocate --shape {shape} --seed {seed}":
            allocate.text(allocate.generate(random.Random(seed), 8, shape=shape))
            for seed, shape in enumerate(shapes, SEED)}


class AllocateRandom(harness.SolverTest):
    @classmethod
    def setUpClass(cls):
        cls.labels, cls.inputs = zip(*inputs().items())
        cls.outputs = {prog: [harness.run(prog, text) for text in cls.inputs] for prog in BUILDS}

    def test_against_the_serving_steps(self):
        for prog in BUILDS:
            for label, text, (out, err, rc) in zip(self.labels, self.inputs, self.outputs[prog]):
                with self.subTest(label, prog=prog, stdin=text):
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

        for label, text, one, two in zip(self.labels, self.inputs, self.outputs["allocate1"], self.outputs["allocate2"]):
            if all(v >= 0 for row in parse(text)[3] for v in row):
                with self.subTest(label, stdin=text), shrinking.shrunk_on_failure("allocate", text, same):
                    self.assertEqual(one, two)

    def test_allocate3_ends_with_the_stock_of_allocate1(self):
        def same_stock(t):
            one, three = (harness.run(prog, t)[0].split(b"\n")[:parse(t)[0]] for prog in ("allocate1", "allocate3"))
            self.assertEqual(one, three)

        for label, text, one, three in zip(self.labels, self.inputs, self.outputs["allocate1"], self.outputs["allocate3"]):
            n = parse(text)[0]
            with self.subTest(label, stdin=text), shrinking.shrunk_on_failure("allocate", text, same_stock):
                self.assertEqual(one[0].split(b"\n")[:n], three[0].split(b"\n")[:n])

    def test_allocate4_never_changes_another_stores_row(self):
        # Store s's rows come out the same when only store s's requests are given.
        for label, text, (out, _, _) in list(zip(self.labels, self.inputs, self.outputs["allocate4"]))[::5]:
            n, m, names, stock, requests = parse(text)
            rows = out.split(b"\n")
            head = f"{n} {m}\n{' '.join(w.decode() for w in names)}\n" + "\n".join(
                " ".join(map(str, row)) for row in stock) + "\n"
            for s in range(1, n + 1):
                own = [w.decode() for k, w in requests if k == s]
                alone = self.answer("allocate4", head + f"{len(own)}\n" + "".join(f"{s} {w}\n" for w in own))
                with self.subTest(label, stdin=text, store=s):
                    self.assertEqual(alone.split(b"\n")[s - 1], rows[s - 1])
                    self.assertEqual(alone.split(b"\n")[n + s - 1], rows[n + s - 1])


if __name__ == "__main__":
    harness.main()
