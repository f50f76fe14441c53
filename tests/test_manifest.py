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
            rule += " (reads no input)" * (build in family.no_input)
            rows.append(f"| `{family.name}` | `{build}` | {rule} |")
    return "\n".join(rows) + "\n"


class Manifest(harness.SolverTest):
    def test_the_folders_hold_the_builds_and_nothing_else(self):
        for family in harness.FAMILIES.values():
            with self.subTest(family.name):
                found = glob.glob(os.path.join(harness.ROOT, family.folder, "*.cpp"))
                sources = sorted(os.path.basename(p).removesuffix(".cpp") for p in found)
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

    def test_help_and_readme_section_tell_the_build_apart(self):
        # What a build answers, as its usage says it, is its own: a variant's is not the
        # reference's; its family's section of the README names it.
        sections = re.findall(r"^### (.+)$", README, re.M)
        for family in harness.FAMILIES.values():
            title = ", ".join(family.builds)
            self.assertIn(title, sections, "a README section named by the family's builds")
            section = README.split(f"\n### {title}\n", 1)[1].split("\n## ", 1)[0].split("\n### ", 1)[0]
            for build in family.differs:
                self.assertIn(f"`{build}`", section, f"the README section {title} on {build}")
            said = {}
            for build in family.builds:
                with self.subTest(build):
                    out, err, status = harness.run(build, b"", ["--help"])
                    usage = out.decode()
                    self.assertEqual((status, err), (0, b""))
                    self.assertTrue(usage.startswith(f"Usage: {build}"), "the usage line")
                    self.assertIn(f'Details: the README, section "{title}".', usage)
                    said[build] = usage.split(f"\n{build}: ", 1)[1].split("\nInput")[0].split("\nOptions")[0]
            for build in family.differs:
                self.assertNotEqual(said[build], said[family.reference], f"what {build} answers, by its --help")

    def test_the_readme_table_is_the_manifest(self):
        self.assertIn(builds_table(), README, "the README's table of builds, as builds.toml gives it")


if __name__ == "__main__":
    harness.main()
