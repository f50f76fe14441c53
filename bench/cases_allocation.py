# The stock-allocation builds on the inputs that matter for speed and memory, each against the
# parse-only reference on the same input:
# (a) random requests on a large, mostly stocked table, where every request touches a random cell;
# (b) a table that is empty but for its last cell, with every request asking for column 0, where
#     a request that walked the table would cost n * m;
# (c) names that all share one tag under a key other than the run's (bench/gen_flood.cpp);
# (d) a wide table whose hundred of millions of columns all have the same name, where memory
#     must follow the distinct names and not the columns (the tables are 1068 MiB);
# (e) many distinct names: short ones with no requests, where building the index is all the work,
#     and 9-byte ones with requests for them.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from manifest import FAMILIES  # noqa: E402

ALLOCATE = FAMILIES["allocate"].builds

# Each is timed beside bound_allocation, the least work that its input asks of any solution.
# The memory asked for is the largest peak of a build or the bound with room to spare.
CASES = [
    {
        "name": "allocation (a) random 2000x10000",
        "gen": ["gen_allocation", "random", "2000", "10000", "50000000", "1"],
        "target": 1.65,
        "memory_mib": 800,
    },
    {
        "name": "allocation (b) adversarial 5600^2",
        "gen": ["gen_allocation", "adversarial", "5600", "5600", "50000000", "2"],
        "target": 2.0,
        "memory_mib": 1000,
    },
    {
        "name": "allocation (c) flooding names",
        "gen": ["gen_flood", "524288", "80000000", "3"],
        "target": 2.6,
        "memory_mib": 300,
    },
    {
        "name": "allocation (d) 1.4*10^8 cols, 1 name",
        "gen": ["gen_allocation", "wide", "1", "140000000", "0", "4"],
        "target": 2.5,
        "max_peak_mib": 2144,
        "memory_mib": 2200,
    },
    {
        "name": "allocation (e) 7*10^7 4-byte names",
        "gen": ["gen_allocation", "names", "4", "70000000", "0", "5"],
        "target": 4.0,
        "memory_mib": 3300,
    },
    {
        "name": "allocation (e) 9-byte, requests",
        "gen": ["gen_allocation", "names", "9", "37000000", "18500000", "6"],
        "target": 4.0,
        "memory_mib": 2700,
    },
]
for case in CASES:
    case.update(solvers=ALLOCATE, bound=["bound_allocation"], runs=7)
