# The input layer on its own: gridcount reads two numbers, so a large input measures only the
# start-up; the layer's parsing speed is measured by parse_bench on ten million integers.
CASES = [
    {
        "name": "io layer, 10^7 integers",
        "gen": ["gen_integers", "10000000", "1"],
        "solvers": ["io_parse"],
        "runs": 5,
        "target": 1.2,
    },
]
