"""Every example of the README, run as a reader would paste it: the text after "$ " (and the lines
after one that ends with a backslash, which the shell joins to it) is a shell command run in the
source folder with the solvers on PATH, and the lines after it are what it writes. A line that starts with a solver's name and a colon is its line on standard
error (and the run must end with status 1); the others are standard output, where "⏎" marks a
line feed and "·" a trailing blank, and a last line without "⏎" has no line end."""
import os
import re
import subprocess
import unittest

import harness

README = os.path.join(harness.ROOT, "README.md")
STDERR_LINE = re.compile("^(" + "|".join(harness.BUILDS) + "): ")


def examples():
    """(line number, command, expected stdout, expected stderr) of every example."""
    found = []
    block_at = None
    for number, line in enumerate(open(README, encoding="utf-8").read().split("\n"), 1):
        text = line[4:] if line.startswith("    ") else None
        if text is None:
            block_at = None
        elif text.startswith("$ "):
            found.append([number, text[2:], [], []])
            block_at = number
        elif block_at is not None and found[-1][1].endswith("\\") and not found[-1][2] and not found[-1][3]:
            found[-1][1] += "\n" + text
        elif block_at is not None:
            found[-1][3 if STDERR_LINE.match(text) else 2].append(text)
    return [(number, command, "".join(out).replace("⏎", "\n").replace("·", " ").encode(),
             "".join(e + "\n" for e in err).encode()) for number, command, out, err in found]


@unittest.skipIf(harness.EMULATOR, "the examples call the solvers by name, as built for this machine")
class Readme(harness.SolverTest):
    def test_every_example_gives_what_the_readme_shows(self):
        env = dict(os.environ, PATH=os.path.abspath(harness.BIN) + os.pathsep + os.environ.get("PATH", ""))
        cases = examples()
        self.assertGreater(len(cases), 10)
        for number, command, stdout, stderr in cases:
            with self.subTest(f"README.md line {number}: {command}"):
                p = subprocess.run(["sh", "-c", command], cwd=harness.ROOT, env=env, capture_output=True, timeout=60)
                report = harness.mismatch(1 if stderr else 0, stdout, stderr, (p.stdout, p.stderr, p.returncode))
                if report:
                    self.fail(report)


if __name__ == "__main__":
    harness.main()
