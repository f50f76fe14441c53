"""The families of builds as builds.toml lists them, for the tools, the tests, the benchmark and
the fuzzing: each family's builds (its reference first), the rule by which each other build
differs, the builds that read no input, the folders of its tests, its limits of time and memory,
the verdicts that each build and each further solution may get, and the limits of its tests."""
import os
import tomllib
from collections import namedtuple

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

Family = namedtuple("Family", "name folder reference builds differs no_input tests "
                              "time_limit memory_limit verdicts solutions limits")
# A program outside the builds: its path (absolute) and the verdicts it may get.
Solution = namedtuple("Solution", "name path verdicts")

VERDICTS = ("OK", "WA", "TL", "ML", "RE")


def verdict_set(text):
    """The verdicts of "WA|TL" as a frozenset; ValueError for anything else."""
    codes = text.split("|")
    if not text or any(code not in VERDICTS for code in codes):
        raise ValueError(f"verdicts are {', '.join(VERDICTS)} or a set of them joined by |")
    return frozenset(codes)


def load(path=os.path.join(ROOT, "builds.toml")):
    with open(path, "rb") as f:
        table = tomllib.load(f)
    root = os.path.dirname(os.path.abspath(path))
    families = {}
    for name, entry in table.items():
        builds = [entry["reference"], *entry["differs"]]
        verdicts = {build: verdict_set(entry["verdicts"][build]) for build in builds}
        solutions = [Solution(s, os.path.join(root, e["path"]), verdict_set(e["verdicts"]))
                     for s, e in entry.get("solutions", {}).items()]
        families[name] = Family(name, entry["folder"], entry["reference"], builds, entry["differs"],
                                entry["no_input"], [os.path.join(root, t) for t in entry["tests"]],
                                float(entry["time_limit"]), int(entry["memory_limit"]), verdicts, solutions,
                                {part: tuple(bounds) for part, bounds in entry["limits"].items()})
    return families


FAMILIES = load()
BUILDS = [build for family in FAMILIES.values() for build in family.builds]
# The builds that read their input, for whatever feeds builds inputs (fuzzing, the shrinker).
READERS = [build for family in FAMILIES.values() for build in family.builds if build not in family.no_input]


def family_of(build):
    return next((family for family in FAMILIES.values() if build in family.builds), None)


def test_files(paths):
    """The input files that paths name: a file itself, a folder its *.in files and the file "in"
    of each of its subfolders (a case stored with its builds' outputs), in name order."""
    for path in paths:
        if os.path.isdir(path):
            names = sorted(os.listdir(path))
            yield from (os.path.join(path, n) for n in names if n.endswith(".in"))
            yield from (os.path.join(path, n, "in") for n in names if os.path.isfile(os.path.join(path, n, "in")))
        else:
            yield path


def stored_tests(family):
    """The family's stored tests, by path: the examples of its builds that read input, its
    separating cases (tests/separating/A-B/in, A one of its builds) and the files of its test
    folders."""
    examples = [os.path.join(ROOT, "examples", b + ".in") for b in family.builds if b not in family.no_input]
    cases = os.path.join(ROOT, "tests", "separating")
    separating = [os.path.join(cases, pair, "in") for pair in sorted(os.listdir(cases))
                  if pair.split("-")[0] in family.builds]
    return [p for p in examples if os.path.exists(p)] + separating + list(test_files(family.tests))
