# split on lengths near 10^18, with k just below 2^63 (n + k = 2^63 - 1: some 7 * 10^7 classes
# for a loop over them) and with k = 10^15, and on lengths in [2^62, 2^63), whose 19 digits
# are the widest the input layer reads.  Against two references, in processor time: the plain
# ordered-map step loop on a million or two lengths (split at least 150 times faster; the loop
# takes 20-50 s, so it is timed once), and the parse-only reader on inputs large enough for it
# to take 0.3 s on a fast machine (split at most 2.1 times its time, its peak memory at most 16
# bytes a length and 8 MiB besides).  Each beside bound_split, the input layer and one write of
# each positive length alone.
MAX = 2**63 - 1
TOP = [str(2**62), str(MAX)]


def case(name, n, k, *bounds):
    return {"name": name, "gen": ["gen_splitting", str(n), str(k), "5", *bounds], "solvers": ["split"], "runs": 7,
            "bound": ["bound_split"], "memory_mib": 32 * n / 2**20 + 100}


def against_the_loop(*args):
    return {**case(*args), "reference": ["split_ref"], "reference_runs": 1, "same_answer": True, "target": 1 / 150}


def against_parsing(name, n, *args):
    return {**case(name, n, *args), "target": 2.1, "max_peak_mib": 16 * n / 2**20 + 8}


CASES = [
    against_the_loop("split, 10^6 lengths, k=2^63-1-n", 10**6, MAX - 10**6),
    against_the_loop("split, 10^6 lengths, k=10^15", 10**6, 10**15),
    against_the_loop("split, 2*10^6 lengths in [2^62, 2^63)", 2 * 10**6, MAX - 2 * 10**6, *TOP),
    against_parsing("split, 3.2*10^7 lengths, k=2^63-1-n", 32 * 10**6, MAX - 32 * 10**6),
    against_parsing("split, 3.2*10^7 lengths, k=10^15", 32 * 10**6, 10**15),
    against_parsing("split, 3.2*10^7 lengths in [2^62, 2^63)", 32 * 10**6, MAX - 32 * 10**6, *TOP),
]
