# The input layer on its own: io_parse reads ten million integers through it, so the ratio to
# the plain reference reader is the layer's parsing speed.
CASES = [
    {
        "name": "io layer, 10^7 integers",
        "gen": ["gen_integers", "10000000", "1"],
        "solvers": ["io_parse"],
        "runs": 5,
        "target": 1.2,
    },
]
