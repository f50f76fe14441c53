# The stock-allocation builds on the two inputs that matter for speed: (a) random requests on a
# large, mostly stocked table, where every request touches a random cell; (b) a table that is
# empty but for its last cell, with every request asking for column 0, where a request that
# walked the table would cost n * m.
ALLOCATE = ["allocate1", "allocate2", "allocate3", "allocate4"]

CASES = [
    {
        "name": "allocation (a) random 1000x10000",
        "gen": ["gen_allocation", "random", "1000", "10000", "5000000", "1"],
        "solvers": ALLOCATE,
        "runs": 5,
        "target": 3.0,
    },
    {
        "name": "allocation (b) adversarial 2000^2",
        "gen": ["gen_allocation", "adversarial", "2000", "2000", "200000", "2"],
        "solvers": ALLOCATE,
        "runs": 5,
        "target": 3.0,
    },
]
