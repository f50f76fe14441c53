# The stock-allocation builds on the inputs that matter for speed and memory, each against the
# parse-only reference on the same input:
# (a) random requests on a large, mostly stocked table, where every request touches a random cell;
# (b) a table that is empty but for its last cell, with every request asking for column 0, where
#     a request that walked the table would cost n * m;
# (c) names that all share one tag under a key other than the run's (bench/gen_flood.cpp);
# (d) a wide table whose ten of millions of columns all have the same name, where memory must
#     follow the distinct names and not the columns (the tables are 534 MiB);
# (e) many distinct names: short ones with no requests, where building the index is all the work,
#     and 9-byte ones with requests for them.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from manifest import FAMILIES  # noqa: E402

ALLOCATE = FAMILIES["allocate"].builds

CASES = [
    {
        "name": "allocation (a) random 1000x10000",
        "gen": ["gen_allocation", "random", "1000", "10000", "25000000", "1"],
        "solvers": ALLOCATE,
        "runs": 7,
        "target": 2.0,
    },
    {
        "name": "allocation (b) adversarial 4000^2",
        "gen": ["gen_allocation", "adversarial", "4000", "4000", "25000000", "2"],
        "solvers": ALLOCATE,
        "runs": 7,
        "target": 2.2,
    },
    {
        "name": "allocation (c) flooding names",
        "gen": ["gen_flood", "262144", "40000000", "3"],
        "solvers": ALLOCATE,
        "runs": 7,
        "target": 2.8,
    },
    {
        "name": "allocation (d) 7*10^7 cols, 1 name",
        "gen": ["gen_allocation", "wide", "1", "70000000", "0", "4"],
        "solvers": ALLOCATE,
        "runs": 7,
        "target": 4.5,
        "max_peak_mib": 1076,
    },
    {
        "name": "allocation (e) 3*10^7 4-byte names",
        "gen": ["gen_allocation", "names", "4", "30000000", "0", "5"],
        "solvers": ALLOCATE,
        "runs": 7,
        "target": 4.5,
    },
    {
        "name": "allocation (e) 9-byte, requests",
        "gen": ["gen_allocation", "names", "9", "17000000", "8500000", "6"],
        "solvers": ALLOCATE,
        "runs": 7,
        "target": 4.5,
    },
]
