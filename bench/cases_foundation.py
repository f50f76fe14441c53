# The input layer on its own: io_parse reads every token through it as a 32-bit integer, so
# the ratio to the plain reference reader is the layer's parsing speed, on integers of all
# lengths and on one-digit tokens (the shape of a large, mostly empty stock table).
CASES = [
    {
        "name": "io layer, 2*10^7 integers",
        "gen": ["gen_integers", "20000000", "1"],
        "solvers": ["io_parse"],
        "runs": 7,
        "target": 0.55,
    },
    {
        "name": "io layer, 1.2*10^8 one-digit",
        "gen": ["gen_integers", "120000000", "2", "one-digit"],
        "solvers": ["io_parse"],
        "runs": 7,
        "target": 1.0,
    },
]
