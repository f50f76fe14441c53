"""The stored inputs that tell two builds apart (tests/separating/A-B: the input and every build's
output, made by tools/separate --store): every build of the task still answers each as stored,
and the two builds a case is named after still answer it differently."""
import itertools
import os

import harness

from tasks import TASKS

CASES = os.path.join(os.path.dirname(__file__), "separating")
PAIRS = [(task, a, b) for task in TASKS.values() for a, b in itertools.combinations(task.builds, 2)]


def stored(pair, name):
    with open(os.path.join(CASES, pair, name), "rb") as f:
        return f.read()


class Separating(harness.SolverTest):
    def test_every_pair_of_builds_has_a_case(self):
        self.assertEqual(sorted(os.listdir(CASES)), sorted(f"{a}-{b}" for _, a, b in PAIRS))

    def test_every_build_answers_as_stored_and_the_pair_differs(self):
        for task, a, b in PAIRS:
            pair = f"{a}-{b}"
            stdin = stored(pair, "in")
            out = {}
            for build in task.builds:
                with self.subTest(pair=pair, build=build):
                    out[build] = self.answer(build, stdin)
                    self.assertEqual(out[build], stored(pair, build + ".out"), f"{build} on the case of {pair}")
            with self.subTest(pair=pair):
                self.assertNotEqual(out.get(a), out.get(b), f"{a} and {b} no longer differ on their case")


if __name__ == "__main__":
    harness.main()
