"""Install and uninstall: a staged install goes under DESTDIR and its uninstall removes exactly
what it put there, leaving files of the same names under the real prefix alone, and refuses to
remove anything when its DESTDIR and prefix are not the install's or an installed file changed.

The build under test is installed with its cmake_install.cmake, the record kept in a temporary
folder so that the build's own record of a real install is left as it is."""
import os
import subprocess
import tempfile

import harness

BUILD = os.path.dirname(os.path.abspath(harness.BIN))
UNINSTALL = os.path.join(harness.ROOT, "install", "uninstall.sh")
# The README and the pages of docs/ that it links, as installed.
DOCS = [os.path.join("share", "doc", "solvers", "README.md")] + sorted(
    os.path.join("share", "doc", "solvers", "docs", page) for page in os.listdir(os.path.join(harness.ROOT, "docs")))


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(d, f), folder) for d, _, fs in os.walk(folder) for f in fs)


class Install(harness.SolverTest):
    def setUp(self):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        self.stage, self.prefix = os.path.join(work.name, "stage"), os.path.join(work.name, "prefix")
        self.record = os.path.join(work.name, "record.txt")
        # The real prefix holds files of the names that the install uses.
        self.real = {os.path.join("libexec", "solvers", s): f"the real {s}\n" for s in ("split", "gridcount")}
        self.real[os.path.join("share", "doc", "solvers", "README.md")] = "the real README\n"
        for name, text in self.real.items():
            os.makedirs(os.path.dirname(os.path.join(self.prefix, name)), exist_ok=True)
            with open(os.path.join(self.prefix, name), "w") as f:
                f.write(text)
        os.mkdir(self.stage)
        p = subprocess.run(["cmake", f"-DCMAKE_INSTALL_PREFIX={self.prefix}", f"-Drecord_file={self.record}",
                            "-P", os.path.join(BUILD, "cmake_install.cmake")],
                           env=dict(os.environ, DESTDIR=self.stage), capture_output=True, text=True)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.staged = os.path.join(self.stage, self.prefix.lstrip(os.sep))

    def uninstall(self, destdir, status):
        p = subprocess.run(["sh", UNINSTALL, self.record, destdir, self.prefix], capture_output=True, text=True)
        self.assertEqual(p.returncode, status, p.stdout + p.stderr)
        return p.stderr

    def assert_real_prefix_untouched(self):
        for name, text in self.real.items():
            with open(os.path.join(self.prefix, name)) as f:
                self.assertEqual(f.read(), text, name)

    def test_a_staged_uninstall_empties_the_stage_and_leaves_the_real_prefix(self):
        self.assertEqual(files_under(self.staged),
                         sorted([os.path.join("libexec", "solvers", s) for s in harness.BUILDS] + DOCS))
        os.remove(os.path.join(self.staged, "libexec", "solvers", "balance1"))  # already gone: passed over
        self.uninstall(self.stage, 0)
        self.assertEqual(os.listdir(self.stage), [])
        self.assert_real_prefix_untouched()
        self.assertFalse(os.path.exists(self.record))

    def test_an_uninstall_that_does_not_match_the_install_removes_nothing(self):
        changed = os.path.join(self.staged, "libexec", "solvers", "split")
        with open(changed, "ab") as f:
            f.write(b"\n")
        cases = [
            ("", "the last install went to DESTDIR="),  # the real prefix, not the stage
            (self.stage, f"{changed} is not the file installed there"),
        ]
        for destdir, message in cases:
            with self.subTest(destdir=destdir):
                self.assertIn(message, self.uninstall(destdir, 1))
                self.assertEqual(len(files_under(self.staged)), len(harness.BUILDS) + len(DOCS))
                self.assert_real_prefix_untouched()


if __name__ == "__main__":
    harness.main()
