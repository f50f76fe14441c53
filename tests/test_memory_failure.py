"""A failed allocation, wherever it happens in a run, ends that run with the solver's own
message and status 1, and never with a signal or the runtime's message.  Each solver's small
example run is made again with its k-th allocation failed, and with the k-th and all later ones
failed, as when memory has run out, for k = 1, 2, ... until a run with all from the k-th on
failed is the whole answer: there are no more.  The failures come from
tests/failing_allocation.c, preloaded."""
import glob
import os
import re
import unittest

import harness

SHIM = os.environ.get("SOLVER_FAILING_ALLOCATION", "")
EXAMPLES = os.path.join(harness.ROOT, "examples")


def run(prog, args, stdin, **env):
    return harness.run(prog, stdin, args, env=dict(os.environ, LD_PRELOAD=SHIM, **env))


def runs():
    """(solver, arguments, input) of each small run: the solver's example, and its --help."""
    for path in sorted(glob.glob(os.path.join(EXAMPLES, "*.in"))):
        prog = os.path.basename(path)[:-3]
        stdin = open(path, "rb").read()
        if stdin:  # an empty example belongs to a solver that reads nothing
            yield prog, [], stdin
        yield prog, ["--help"], b""


class AllocationFailure(harness.SolverTest):
    @unittest.skipUnless(SHIM, "needs tests/failing_allocation.c preloaded: a dynamic Linux build without the sanitizers")
    def test_every_failed_allocation_ends_with_the_message(self):
        for prog, args, stdin in runs():
            with self.subTest(prog=prog, args=args):
                whole = run(prog, args, stdin)
                self.assertEqual(whole[1:], (b"", 0))
                message = re.compile(f"^{re.escape(prog)}: line [0-9]+: not enough memory for the input\n\\Z".encode())
                bad = []
                for k in range(1, 10000):
                    for which in (str(k), f"{k}+"):
                        found = run(prog, args, stdin, FAIL_ALLOCATION=which)
                        out, err, status = found
                        # The same answer when the runtime did without that allocation, or it was not made.
                        if found != whole and not (status == 1 and message.match(err) and whole[0].startswith(out)):
                            bad.append(f"FAIL_ALLOCATION={which}: status {status}, stderr {err[:200]!r}")
                    if found == whole:
                        break
                self.assertEqual(bad[:3], [], f"{len(bad)} of the {2 * k} failure points end badly")


if __name__ == "__main__":
    harness.main()
