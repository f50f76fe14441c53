# The selection solvers on the two loads that matter: many contestants with random scores and
# many names of every kind, and a filter that only three contestants meet, asked again and
# again; each within 0.55 of the parse-only reference's processor time.  Twelve million
# contestants make the reference take 0.3 s or more on a fast machine.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from manifest import FAMILIES  # noqa: E402

SOLVERS = FAMILIES["select"].builds

CASES = [
    {
        "name": "select, 1.2*10^7 random, 2*10^6 names",
        "gen": ["gen_selection", "12000000", "2000000", "-1", "random", "1"],
        "solvers": SOLVERS,
        "runs": 7,
        "target": 0.55,
        "memory_mib": 1000,
    },
    {
        "name": "select, 1.2*10^7, 3 not male, EGOI",
        "gen": ["gen_selection", "12000000", "400000", "3", "EGOI", "2"],
        "solvers": SOLVERS,
        "runs": 7,
        "target": 0.55,
        "memory_mib": 1000,
    },
]
