# The input layer on its own: io_parse reads every token through it as a 32-bit integer, so
# the ratio to the plain reference reader is the layer's parsing speed, on integers of all
# lengths and on one-digit tokens (the shape of a large, mostly empty stock table).  And a
# word of 256 MiB through a pipe in writes of 64 KiB (the tool piped), against the same solver
# reading it from a file: reading costs the same however the input arrives.
CASES = [
    {
        "name": "io layer, 4*10^7 integers",
        "gen": ["gen_integers", "40000000", "1"],
        "solvers": ["io_parse"],
        "runs": 7,
        "target": 0.42,
        "memory_mib": 100,
    },
    {
        "name": "io layer, 2.4*10^8 one-digit",
        "gen": ["gen_integers", "240000000", "2", "one-digit"],
        "solvers": ["io_parse"],
        "runs": 7,
        "target": 1.0,
        "memory_mib": 100,
    },
] + [
    {
        "name": f"pipe, a 256 MiB word: {solver}",
        "gen": ["gen_long_word", family, "256"],
        "solvers": [["piped", solver]],
        "reference": [solver],
        "runs": 7,
        "target": 1.5,
        "memory_mib": 1600,
    }
    for family, solver in (("select", "select1"), ("allocate", "allocate1"))
]
