"""builds.toml against what it describes: the sources that CMake builds from it, each build's
header comment and --help, and the README's table of builds and its sections."""
import glob
import os
import re

import harness

README = open(os.path.join(harness.ROOT, "README.md"), encoding="utf-8").read()


def header(family, build):
    """The comment that opens a build's source, as one line of text."""
    lines = []
    with open(os.path.join(harness.ROOT, family.folder, build + ".cpp"), encoding="utf-8") as f:
        for line in f:
            if not line.startswith("//"):
                break
            lines.append(line[2:].strip())
    return " ".join(lines)


def builds_table():
    """The README's table of builds as the manifest gives it."""
    rows = ["| family | build | rule by which it differs from the reference |", "|---|---|---|"]
    for family in harness.FAMILIES.values():
        for build in family.builds:
            rule = "the reference" if build == family.reference else family.differs[build]
            rows.append(f"| `{family.name}` | `{build}` | {rule}" + " (reads no input)" * (build in family.no_input) + " |")
    return "\n".join(rows) + "\n"


class Manifest(harness.SolverTest):
    def test_the_folders_hold_the_builds_and_nothing_else(self):
        for family in harness.FAMILIES.values():
            with self.subTest(family.name):
                sources = sorted(os.path.basename(p)[:-4] for p in glob.glob(os.path.join(harness.ROOT, family.folder, "*.cpp")))
                self.assertEqual(sources, sorted(family.builds), f"the .cpp files of {family.folder}/")

    def test_each_header_names_the_build_and_compares_it_with_the_reference(self):
        for family in harness.FAMILIES.values():
            for build in family.builds:
                with self.subTest(build):
                    text = header(family, build)
                    self.assertTrue(text.startswith(f"{build}: "), f"the header comment starts with \"{build}: \"")
                    # A build that answers alike whatever its input describes itself whole instead.
                    compared = set(re.findall(r"[Dd]iffers from (\w+)", text))
                    self.assertLessEqual(compared, set() if build == family.reference else {family.reference},
                                         "what the header says the build differs from")

    def test_help_names_its_family_section_of_the_readme(self):
        sections = re.findall(r"^### (.+)$", README, re.M)
        for family in harness.FAMILIES.values():
            title = ", ".join(family.builds)
            self.assertIn(title, sections, "a README section named by the family's builds")
            for build in family.builds:
                with self.subTest(build):
                    usage = harness.run(build, b"", ["--help"])
                    self.assertEqual(usage.status, 0)
                    self.assertIn(f'Details: the README, section "{title}".', usage.stdout.decode())
                    self.assertTrue(usage.stdout.decode().startswith(f"Usage: {build}"))

    def test_the_readme_table_is_the_manifest(self):
        self.assertIn(builds_table(), README, "the README's table of builds, as builds.toml gives it")


if __name__ == "__main__":
    harness.main()
