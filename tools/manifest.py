"""The families of builds as builds.toml lists them, for the tools, the tests, the benchmark and
the fuzzing: each family's builds (its reference first), the rule by which each other build
differs, the builds that read no input, and the folders of its tests."""
import os
import tomllib
from collections import namedtuple

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

Family = namedtuple("Family", "name folder reference builds differs no_input tests")


def load(path=os.path.join(ROOT, "builds.toml")):
    with open(path, "rb") as f:
        table = tomllib.load(f)
    return {name: Family(name, entry["folder"], entry["reference"], [entry["reference"], *entry["differs"]],
                         entry["differs"], entry["no_input"], [os.path.join(ROOT, t) for t in entry["tests"]])
            for name, entry in table.items()}


FAMILIES = load()
BUILDS = [build for family in FAMILIES.values() for build in family.builds]
# The builds that read their input, for whatever feeds builds inputs (fuzzing, the shrinker).
READERS = [build for family in FAMILIES.values() for build in family.builds if build not in family.no_input]


def family_of(build):
    return next((family for family in FAMILIES.values() if build in family.builds), None)
