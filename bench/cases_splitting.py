# split against the plain ordered-map step loop, on a million lengths near 10^18: with k just
# below 2^63 (n + k = 2^63 - 1, about 7 * 10^7 classes retired) and with k = 10^15.
CASES = [
    {
        "name": "split, 10^6 lengths, k=2^63-1-n",
        "gen": ["gen_splitting", "1000000", "9223372036853775807", "5"],
        "solvers": ["split"],
        "reference": ["split_ref"],
        "same_answer": True,
        "runs": 5,
        "target": 1 / 30,
    },
    {
        "name": "split, 10^6 lengths, k=10^15",
        "gen": ["gen_splitting", "1000000", "1000000000000000", "5"],
        "solvers": ["split"],
        "reference": ["split_ref"],
        "same_answer": True,
        "runs": 5,
        "target": 1 / 30,
    },
]
