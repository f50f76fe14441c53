"""The four stock-allocation builds against a plain serving loop written from the serving steps,
and against each other, on many small random inputs."""
import random

import harness
import models
import shrinking
from tasks import TASKS

BUILDS = harness.FAMILIES["allocate"].builds
ALLOCATE = TASKS["allocate"]


SHAPES = ["empty", "sparse", "mixed", "stocked", "large", "drained", "bottom", "wide"]
SEED = 1


def inputs():
    """{label: text} of 25 random inputs of each shape, each labelled with the command that prints
    it (the fixed shapes take no size)."""
    shapes = [shape for shape in SHAPES for _ in range(25)]
    return {f"generate allocate --shape {shape} --seed {seed}":
            ALLOCATE.text(ALLOCATE.generate(random.Random(seed), 8, shape=shape))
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
                        expected = models.allocate(prog, text)
                    except OverflowError as e:
                        self.assertEqual((rc, out), (1, b""))
                        self.assertIn(f"to serve request {e.args[0]}, found -2147483648", err.decode())
                        continue
                    with shrinking.shrunk_on_failure("allocate", text, lambda t: self.assertEqual(
                            harness.run(prog, t), (models.allocate(prog, t), b"", 0))):
                        self.assertEqual((out, err, rc), (expected, b"", 0))

    def test_allocate2_is_allocate1_without_negative_counts(self):
        def same(t):
            self.assertEqual(harness.run("allocate1", t), harness.run("allocate2", t))

        for label, text, one, two in zip(self.labels, self.inputs, self.outputs["allocate1"], self.outputs["allocate2"]):
            if all(v >= 0 for row in ALLOCATE.parse(text)["rows"] for v in row):
                with self.subTest(label, stdin=text), shrinking.shrunk_on_failure("allocate", text, same):
                    self.assertEqual(one, two)

    def test_allocate3_ends_with_the_stock_of_allocate1(self):
        def same_stock(t):
            n = len(ALLOCATE.parse(t)["rows"])
            one, three = (harness.run(prog, t)[0].split(b"\n")[:n] for prog in ("allocate1", "allocate3"))
            self.assertEqual(one, three)

        for label, text, one, three in zip(self.labels, self.inputs, self.outputs["allocate1"], self.outputs["allocate3"]):
            n = len(ALLOCATE.parse(text)["rows"])
            with self.subTest(label, stdin=text), shrinking.shrunk_on_failure("allocate", text, same_stock):
                self.assertEqual(one[0].split(b"\n")[:n], three[0].split(b"\n")[:n])

    def test_allocate4_never_changes_another_stores_row(self):
        # Store s's rows come out the same when only store s's requests are given.
        for label, text, (out, _, _) in list(zip(self.labels, self.inputs, self.outputs["allocate4"]))[::5]:
            inst = ALLOCATE.parse(text)
            n, rows = len(inst["rows"]), out.split(b"\n")
            head = f"{n} {len(inst['names'])}\n{' '.join(inst['names'])}\n" + "\n".join(
                " ".join(map(str, row)) for row in inst["rows"]) + "\n"
            for s in range(1, n + 1):
                own = [w for k, w in inst["requests"] if k == s]
                alone = self.answer("allocate4", head + f"{len(own)}\n" + "".join(f"{s} {w}\n" for w in own))
                with self.subTest(label, stdin=text, store=s):
                    self.assertEqual(alone.split(b"\n")[s - 1], rows[s - 1])
                    self.assertEqual(alone.split(b"\n")[n + s - 1], rows[n + s - 1])


if __name__ == "__main__":
    harness.main()
