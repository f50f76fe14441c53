# The item index under names crafted against its key: 2^19 names of 8 bytes (4 MB), all of one
# tag, or all of one home bucket, built and looked up under the key they were crafted against,
# against the same names under a key drawn for the run, for which they are as good as random.
CASES = [
    {
        "name": "index flood: one tag, 4 MB of names",
        "gen": ["gen_flood", "524288", "0", "1"],
        "solvers": ["index_flood"],
        "reference": ["index_flood", "drawn"],
        "runs": 7,
        "target": 2.0,
    },
    {
        "name": "index flood: one home bucket, 4 MB of names",
        "gen": ["gen_flood", "524288", "0", "2", "home"],
        "solvers": ["index_flood"],
        "reference": ["index_flood", "drawn"],
        "runs": 7,
        "target": 2.0,
    },
]
