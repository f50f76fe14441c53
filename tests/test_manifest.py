"""builds.toml against what it describes: the sources that CMake builds from it, each build's
header comment and --help, and the README's table of builds and its sections, which give each
build's rule as the manifest words it."""
import glob
import os
import re

import harness

README = open(os.path.join(harness.ROOT, "README.md"), encoding="utf-8").read()


def words(text):
    """text with every run of blanks and line ends as one blank: the same words however wrapped."""
    return " ".join(text.split())


def header(family, build):
    """The comment that opens a build's source, without its comment markers, as one line of text."""
    lines = []
    with open(os.path.join(harness.ROOT, family.folder, build + ".cpp"), encoding="utf-8") as f:
        for line in f:
            if not line.startswith("//"):
                break
            lines.append(line[2:])
    return words(" ".join(lines))


def section(family):
    """The family's section of the README (named by its builds), without its code marks, as
    one line of text."""
    title = ", ".join(family.builds)
    return words(README.split(f"\n### {title}\n", 1)[1].split("\n## ", 1)[0].split("\n### ", 1)[0].replace("`", ""))


def carries(text, said):
    """Whether text holds said word for word, as a whole: not as the start of a longer word."""
    return re.search(re.escape(said) + r"(?!\w)", text) is not None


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

    def test_each_header_and_help_gives_the_rule_of_the_manifest_word_for_word(self):
        # A variant says "Differs from REFERENCE: RULE", the rule as builds.toml words it, and
        # compares itself with nothing else; the reference compares itself with nothing.
        for family in harness.FAMILIES.values():
            title = ", ".join(family.builds)
            for build in family.builds:
                with self.subTest(build):
                    out, err, status = harness.run(build, b"", ["--help"])
                    self.assertEqual((status, err), (0, b""))
                    usage = words(out.decode())
                    self.assertTrue(usage.startswith(f"Usage: {build}"), "the usage line")
                    self.assertIn(f'Details: the README, section "{title}".', usage)
                    text = header(family, build)
                    self.assertTrue(text.startswith(f"{build}: "), f"the header comment starts with \"{build}: \"")
                    for where, said in [("the header comment", text), ("--help", usage)]:
                        compared = set(re.findall(r"[Dd]iffers from (\w+)", said))
                        self.assertLessEqual(compared, set() if build == family.reference else {family.reference},
                                             f"what {where} says the build differs from")
                        if build in family.differs:
                            rule = f"Differs from {family.reference}: {family.differs[build]}"
                            self.assertTrue(carries(said, rule), f"{where} says \"{rule}\"")

    def test_each_readme_section_gives_the_rules_of_the_manifest_word_for_word(self):
        # In its family's section a variant's rule follows its name, as in "`select2` ranks ..."
        # or "`allocate2`: any ...".
        sections = re.findall(r"^### (.+)$", README, re.M)
        for family in harness.FAMILIES.values():
            self.assertIn(", ".join(family.builds), sections, "a README section named by the family's builds")
            text = section(family)
            for build, rule in family.differs.items():
                with self.subTest(build):
                    self.assertTrue(carries(text, f"{build} {rule}") or carries(text, f"{build}: {rule}"),
                                    f"the README section of {family.name} says \"{build} {rule}\"")

    def test_the_readme_table_is_the_manifest(self):
        self.assertIn(builds_table(), README, "the README's table of builds, as builds.toml gives it")


if __name__ == "__main__":
    harness.main()
