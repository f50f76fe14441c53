"""The input of each task as a structure: read from text, written back, drawn at random, and made
smaller one step at a time.

An input is a dict of fields (numbers, words, lists of them, tables). Every smaller variant stays
within its task's input domain: store numbers stay within 1..n, there are no requests without
stores and items, split keeps n and k at 1 or more, fixed groups keep their count. So whatever
tells two builds apart on a variant is a difference of their rules, never of how they refuse bad
input. Each variant is smaller by a well-founded measure (fewer tokens, else a number nearer its
floor, else a shorter or lower word), so shrinking always ends.
"""
import itertools

import manifest
import validation


def toward(v, floor):
    """Numbers between floor and v, the farthest from v first: the floor, halfway, one step."""
    if v == floor:
        return []
    half = floor + (v - floor) // 2 if v > floor else floor - (floor - v) // 2
    step = v - 1 if v > floor else v + 1
    return list(dict.fromkeys(w for w in (floor, half, step) if w != v))


def word(j):
    """The j-th of the words a, b, ..., y, ba, bb, ... (j from 0); "z" stays free for a name that
    is not listed."""
    return (word(j // 25) if j >= 25 else "") + "abcdefghijklmnopqrstuvwxy"[j % 25]


def word_key(w):
    return len(w), w


def shorter(w):
    """Shorter words from w, and for a one-letter word other than "a", "a"."""
    if len(w) == 1:
        return ["a"] if w > "a" else []
    return list(dict.fromkeys(u for u in (w[:1], w[:-1], w[1:]) if u != w))


def without_runs(items, keep=0):
    """items with one run of consecutive elements left out, the longest runs first (halves,
    quarters, ... single elements), never leaving fewer than keep."""
    size = len(items) // 2 or 1
    while True:
        for start in range(0, len(items), size):
            if len(items) - len(items[start:start + size]) >= keep:
                yield items[:start] + items[start + size:]
        if size == 1:
            return
        size //= 2


def get(inst, path):
    for key in path:
        inst = inst[key]
    return inst


def replaced(inst, path, value):
    """A copy of inst with the field at path set to value; only the containers along the path are
    copied, the rest is shared (variants are never changed in place)."""
    if not path:
        return value
    top = dict(inst) if isinstance(inst, dict) else list(inst)
    top[path[0]] = replaced(inst[path[0]], path[1:], value)
    return top


class Task:
    """What every task provides: parse, text, generate, and for the shrinker drops (smaller lists),
    numbers [(role, path, floor)] and words [(role, path)]. Its builds are the manifest's.

    generate(rng, size, **options) draws an input whose parts grow with size; options (those in
    the task's `options`: name -> (type, least value, help), or (names, None, help) for one of a
    few names) fix parts of it instead or pick its shape."""
    name = ""
    options = {}
    # The part of the package's limits (builds.toml) that bounds the numbers or words of each
    # role, and the lists whose lengths a limit bounds: {part: key of the list}.
    limited = {}
    sized = {}

    @property
    def builds(self):
        return manifest.FAMILIES[self.name].builds

    @property
    def reference(self):
        return manifest.FAMILIES[self.name].reference

    def parse(self, text):
        """The structure of an input of the task, from its text (the strict reader of
        tools/validation.py)."""
        return validation.parsed(self.name, text)

    def drops(self, inst):
        return iter(())

    def parts(self, inst):
        """The lists of elements that the shrinker first cuts runs out of."""
        return []

    def length(self, inst, part):
        return len(inst[part])

    def without(self, inst, part, start, stop):
        """inst with elements start to stop (not included) of part left out, or None where that
        would leave the task's domain."""
        return dict(inst, **{part: inst[part][:start] + inst[part][stop:]})

    def words(self, inst):
        return []

    def within(self, inst, limits):
        """inst moved into the package's limits: each list cut to its largest length, each number
        of a limited role into its range, each such word cut or lengthened with "a"s. What the
        limits leave as it was is not touched, so that the same seed gives the same input."""
        for part, key in self.sized.items():
            if len(inst[key]) > limits[part][1]:
                inst = self.without(inst, key, limits[part][1], len(inst[key])) or inst
        for role, path, _ in self.numbers(inst):
            if role in self.limited:
                low, high = limits[self.limited[role]]
                if not low <= get(inst, path) <= high:
                    inst = replaced(inst, path, min(max(get(inst, path), low), high))
        for role, path in self.words(inst):
            if role in self.limited:
                low, high = limits[self.limited[role]]
                w = get(inst, path)
                if not low <= len(w) <= high:
                    inst = replaced(inst, path, (w + "a" * low)[:max(low, min(len(w), high))])
        return inst

    def tokens(self, inst):
        return len(self.text(inst).split())

    def variants(self, inst):
        """Every one-step smaller input: dropped elements, numbers lowered toward their floor,
        shortened words, then a number or a word replaced by a smaller one of the same role."""
        yield from self.drops(inst)
        numbers = self.numbers(inst)
        for _, path, floor in numbers:
            for w in toward(get(inst, path), floor):
                yield replaced(inst, path, w)
        words = self.words(inst)
        for _, path in words:
            for w in shorter(get(inst, path)):
                yield replaced(inst, path, w)
        values = {}  # the values of each role, nearest the floor first
        for role, path, floor in numbers:
            values.setdefault((role, floor), set()).add(get(inst, path))
        values = {key: sorted(vs, key=lambda u, floor=key[1]: (abs(u - floor), u)) for key, vs in values.items()}
        for role, path, floor in numbers:
            v = get(inst, path)
            for u in itertools.takewhile(lambda u: abs(u - floor) < abs(v - floor), values[role, floor]):
                if u not in toward(v, floor):
                    yield replaced(inst, path, u)
        names = {}
        for role, path in words:
            names.setdefault(role, set()).add(get(inst, path))
        names = {role: sorted(ws, key=word_key) for role, ws in names.items()}
        for role, path in words:
            w = get(inst, path)
            for u in itertools.takewhile(lambda u: word_key(u) < word_key(w), names[role]):
                if u not in shorter(w):
                    yield replaced(inst, path, u)


class Allocate(Task):
    """n m, m item names, n rows of m counts, q, q requests "store item". Dropping a store drops
    its requests and renumbers the later stores; dropping an item leaves requests for its name in
    place (they then name another column or none). q of 0 or less is kept as "quiet" while there
    are no requests.

    A shape sets the ranges of n, m and q and how counts and names are drawn. "varied", the
    search's, grows with size, with counts of every sign and mostly distinct names; the others
    have fixed ranges and the names of EDGE_NAMES (distinct ones for "wide")."""
    name = "allocate"
    limited = {"count": "count", "name": "name_length", "q": "q"}
    sized = {"n": "rows", "m": "names", "q": "requests"}
    # Names of 8 and 9, 12 and 13, and 16 and 17 bytes lie on either side of where the index's
    # hash takes more tables or turns to SipHash, and names that differ only in trailing zero
    # bytes, which the short names' hash pads them with.
    EDGE_NAMES = ["a", "b", "c", "ab", "ba", "bread", "milk", "seven-c", "eight-ch", "nine-char", "a\0",
                  "a\0\0\0\0\0\0\0", "twelve-chars", "longer-name-1", "longer-name-2", "sixteen-chars-16",
                  "seventeen-chars17"]
    UNLISTED = ["zz", "tea", "a\0\0"]
    SMALL, LARGE = ((1, 5), (1, 6), (0, 25)), ((5, 30), (5, 40), (100, 600))
    # shape: (ranges of n, m and q, or None for those of size; count(rng, size))
    shapes = {
        "varied": (None, lambda rng, size: rng.choice([-1, 1, 1, 2, size])),
        "empty": (SMALL, lambda rng, size: 0),
        "sparse": (SMALL, lambda rng, size: rng.choice([1, 2]) if rng.random() < 0.1 else 0),
        "mixed": (SMALL, lambda rng, size: rng.randint(-2, 3)),
        "stocked": (SMALL, lambda rng, size: rng.randint(0, 4)),
        "large": (LARGE, lambda rng, size: rng.choice([0, 0, 0, 1, 2, -1])),
        # Stock runs out long before the requests do, column after column.
        "drained": (LARGE, lambda rng, size: rng.choice([1, 3]) if rng.random() < 0.05 else rng.choice([0, 0, -1])),
        "bottom": (SMALL, lambda rng, size: rng.choice([0, 1, -2147483647, -2147483648, -2147483646])),
        # Distinct names over several words of 64 columns, which drain one after another.
        "wide": (((1, 3), (65, 200), (200, 400)),
                 lambda rng, size: rng.choice([1, 2]) if rng.random() < 0.2 else rng.choice([0, 0, -1])),
    }
    options = {"shape": (list(shapes), None, "varied (the default, which alone grows with --size), or a table of "
                                             "fixed ranges: small and empty, sparse, mixed, stocked (counts 0 to 4) "
                                             "or bottom (counts near -2^31); large, or drained of its stock; wide "
                                             "(65 to 200 items). All but varied draw names near the hash's length "
                                             "boundaries"),
               "stores": (int, 1, "the number of stores n"), "items": (int, 1, "the number of items m"),
               "requests": (int, 0, "the number of requests q"),
               "zeros": (float, 0, "the share of counts made 0 before the shape draws the others, "
                                   "from 0 to 1 (default 2/7 for varied, none for the other shapes)")}

    def __init__(self):
        # The text of each row, by the row's identity: variants share the rows they do not change,
        # so that the text of a variant of a large table costs only its new rows.
        self.lines = {}

    def line(self, row):
        known = self.lines.get(id(row))
        if known is None or known[0] is not row:
            known = self.lines[id(row)] = (row, " ".join(map(str, row)) + "\n")
        return known[1]

    def text(self, inst):
        names, rows, requests = inst["names"], inst["rows"], inst["requests"]
        q = len(requests) or inst["quiet"]
        text = (f"{len(rows)} {len(names)}\n{' '.join(names)}\n" + "".join(self.line(r) for r in rows)
                + f"{q}\n" + "".join(f"{k} {w}\n" for k, w in requests))
        if len(self.lines) > 4 * len(rows) + 1000:
            self.lines = {id(r): self.lines[id(r)] for r in rows if id(r) in self.lines}
        return text

    def tokens(self, inst):
        return 3 + len(inst["names"]) * (1 + len(inst["rows"])) + 2 * len(inst["requests"])

    def parts(self, inst):
        return ["requests", "rows", "names"]

    def without(self, inst, part, start, stop):
        names, rows, requests = inst["names"], inst["rows"], inst["requests"]
        if part == "requests":
            return dict(inst, requests=requests[:start] + requests[stop:])
        if part == "rows":
            # The requests of the stores left out go too; the later stores are renumbered.
            kept = [[k - (k > stop) * (stop - start), w] for k, w in requests if not start < k <= stop]
            return dict(inst, rows=rows[:start] + rows[stop:], requests=kept)
        if len(names) - (stop - start) < 1 and requests:
            return None
        return dict(inst, names=names[:start] + names[stop:], rows=[r[:start] + r[stop:] for r in rows])

    def generate(self, rng, size, shape="varied", stores=None, items=None, requests=None, zeros=None):
        ranges, count = self.shapes[shape]
        ranges = ranges or ((1, size), (1, size), (0, 2 * size))
        n, m = stores or rng.randint(*ranges[0]), items or rng.randint(*ranges[1])
        if shape == "varied":
            # Mostly distinct names, sometimes a repeated one; now and then a request for an unlisted name.
            names = []
            for j in range(m):
                names.append(rng.choice(names) if names and rng.random() < 0.2 else word(j))
            zeros = 2 / 7 if zeros is None else zeros

            def asked():
                return rng.choice(names) if rng.random() < 0.9 else "z"
        else:
            names = [word(j) for j in range(m)] if shape == "wide" else [rng.choice(self.EDGE_NAMES) for _ in range(m)]

            def asked():
                return rng.choice(names + self.UNLISTED)
        rows = [[0 if zeros is not None and rng.random() < zeros else count(rng, size) for _ in range(m)]
                for _ in range(n)]
        q = rng.randint(*ranges[2]) if requests is None else requests
        requests = [[rng.randint(1, n), asked()] for _ in range(q)]
        # A q below 0 asks for no requests too; varied keeps q at 0 or more, so that its seeds give
        # the inputs they always gave.
        quiet = rng.randint(-3, -1) if shape != "varied" and q == 0 and rng.random() < 0.5 else 0
        return {"names": names, "rows": rows, "requests": requests, "quiet": quiet}

    def drops(self, inst):
        names, rows, requests = inst["names"], inst["rows"], inst["requests"]
        for fewer in without_runs(requests):
            yield dict(inst, requests=fewer)
        for s in range(len(rows)):
            kept = [[k - (k > s + 1), w] for k, w in requests if k != s + 1]
            yield dict(inst, rows=rows[:s] + rows[s + 1:], requests=kept)
        if len(names) > 1 or not requests:
            for j in range(len(names)):
                yield dict(inst, names=names[:j] + names[j + 1:], rows=[r[:j] + r[j + 1:] for r in rows])

    def numbers(self, inst):
        quiet = [] if inst["requests"] else [("q", ("quiet",), 0)]
        return (quiet + [("count", ("rows", s, j), 0)
                         for s, r in enumerate(inst["rows"]) for j in range(len(r))]
                + [("store", ("requests", i, 0), 1) for i in range(len(inst["requests"]))])

    def words(self, inst):
        return ([("name", ("names", j)) for j in range(len(inst["names"]))]
                + [("name", ("requests", i, 1)) for i in range(len(inst["requests"]))])


class Select(Task):
    """n, n contestants "id word eligibility_a eligibility_b score", q, q olympiad names.

    A shape sets the ranges of the fields and the names asked. "varied", the search's, grows with
    size and asks one to three names; "crowded" has up to 40 contestants whose scores tie often and
    whose ids repeat, eligibilities on either side of every bound and words like "male", and asks
    every olympiad, three of them twice, among names that only look like one."""
    name = "select"
    limited = {"id": "id", "a": "eligibility_a", "b": "eligibility_b", "score": "score", "word": "word_length",
               "olympiad": "name_length", "q": "q"}
    sized = {"n": "people", "q": "names"}
    olympiads = ["IOI", "CEOI", "EGOI", "EJOI", "BaltOI", "BalkOI", "JBOI"]
    # shape: (for a size: the most contestants and the ranges of id, eligibility a and b and score;
    # the words; the names that are not an olympiad's)
    shapes = {
        "varied": (lambda size: (2 * size, (0, size), (8, 11), (14, 16), (0, size)), ["male", "a"], ["a"]),
        "crowded": (lambda size: (40, (-5, 30), (7, 12), (13, 18), (-3, 3)), ["male", "Male", "female", "m"],
                    ["ioi", "X"]),
    }
    options = {"shape": (list(shapes), None, "varied (the default, which grows with --size) or crowded (up to 40 "
                                             "contestants, ties, every olympiad asked)"),
               "contestants": (int, 0, "the number of contestants n"),
               "names": (int, 1, "the number of names q, drawn at random")}
    fields = ["id", "word", "a", "b", "score"]

    def text(self, inst):
        people, names = inst["people"], inst["names"]
        return (f"{len(people)}\n" + "".join(" ".join(map(str, p)) + "\n" for p in people)
                + f"{len(names) or inst['quiet']}\n" + "".join(w + "\n" for w in names))

    def generate(self, rng, size, shape="varied", contestants=None, names=None):
        ranges, words, others = self.shapes[shape]
        most, ids, a, b, scores = ranges(size)
        n = rng.randint(0, most) if contestants is None else contestants
        people = [[rng.randint(*ids), rng.choice(words), rng.randint(*a), rng.randint(*b), rng.randint(*scores)]
                  for _ in range(n)]
        if shape == "crowded" and names is None:
            asked = self.olympiads + rng.sample(self.olympiads, 3) + others
            rng.shuffle(asked)
        else:
            asked = [rng.choice(self.olympiads + others) for _ in range(names or rng.randint(1, 3))]
        return {"people": people, "names": asked, "quiet": 0}

    def tokens(self, inst):
        return 2 + 5 * len(inst["people"]) + len(inst["names"])

    def parts(self, inst):
        return ["names", "people"]

    def drops(self, inst):
        for fewer in without_runs(inst["people"]):
            yield dict(inst, people=fewer)
        for fewer in without_runs(inst["names"]):
            yield dict(inst, names=fewer)

    def numbers(self, inst):
        quiet = [] if inst["names"] else [("q", ("quiet",), 0)]
        return quiet + [(self.fields[f], ("people", i, f), 0)
                        for i in range(len(inst["people"])) for f in (0, 2, 3, 4)]

    def words(self, inst):
        return ([("word", ("people", i, 1)) for i in range(len(inst["people"]))]
                + [("olympiad", ("names", i)) for i in range(len(inst["names"]))])


INT64_MAX, INT64_MIN = 2**63 - 1, -2**63


class Split(Task):
    """n k, then n lengths; n and k stay 1 or more.

    A shape sets how lengths and k are drawn: "varied", the search's, grows with size; "short" has
    one to six lengths of 0 or more, mostly small, and k up to a little past their sum; "extremes"
    has one to eight lengths of one kind (near 0, within a million, near the ends of 64 bits or
    2^62, or anywhere in 64 bits) and k of every magnitude up to 2^63 - 1."""
    name = "split"
    limited = {"k": "k", "length": "length"}
    sized = {"n": "lengths"}
    options = {"shape": (["varied", "short", "extremes"], None,
                         "varied (the default, which grows with --size), short (small lengths of 0 or more) "
                         "or extremes (lengths and k across 64 bits)"),
               "lengths": (int, 1, "the number of lengths n"), "k": (int, 1, "the pick k")}

    def text(self, inst):
        return f"{len(inst['lengths'])} {inst['k']}\n" + " ".join(map(str, inst["lengths"])) + "\n"

    def generate(self, rng, size, shape="varied", lengths=None, k=None):
        if shape == "varied":
            drawn = [rng.randint(-size, 4 * size) for _ in range(lengths or rng.randint(1, size))]
            k = k or rng.randint(1, max(1, sum(drawn)) + len(drawn) + 2)
        elif shape == "short":
            drawn = [rng.choice([0, 1, 2, 3, 5, 8, rng.randint(0, 40)]) for _ in range(lengths or rng.randint(1, 6))]
            k = k or rng.randint(1, sum(drawn) + len(drawn) + 3)
        else:
            kind = rng.choice([
                lambda: rng.randint(-20, 20),
                lambda: rng.randint(-(10**6), 10**6),
                # Half of them moved by up to 2 either way; those beyond 64 bits are held at its ends.
                lambda: (rng.choice([INT64_MAX, INT64_MAX - 1, INT64_MIN, INT64_MIN + 1, 2**62, -(2**62)])
                         + rng.randint(-2, 2) * (rng.random() < 0.5)),
                lambda: rng.randint(INT64_MIN, INT64_MAX),
            ])
            drawn = [min(max(kind(), INT64_MIN), INT64_MAX) for _ in range(lengths or rng.randint(1, 8))]
            k = k or rng.choice([rng.randint(1, 100), rng.randint(1, 10**6), rng.randint(1, INT64_MAX), INT64_MAX])
        return {"k": k, "lengths": drawn}

    def tokens(self, inst):
        return 2 + len(inst["lengths"])

    def parts(self, inst):
        return ["lengths"]

    def without(self, inst, part, start, stop):
        lengths = inst["lengths"][:start] + inst["lengths"][stop:]
        return dict(inst, lengths=lengths) if lengths else None

    def drops(self, inst):
        for fewer in without_runs(inst["lengths"], keep=1):
            yield dict(inst, lengths=fewer)

    def numbers(self, inst):
        return [("k", ("k",), 1)] + [("length", ("lengths", i), 0) for i in range(len(inst["lengths"]))]


class Fixed(Task):
    """A fixed group of integers; none can be dropped, each is lowered toward 0."""

    def __init__(self, name, roles, spread):
        self.name, self.roles, self.spread = name, roles, spread
        self.limited = {role: role for role in roles}

    def text(self, inst):
        return " ".join(map(str, inst["values"])) + "\n"

    def generate(self, rng, size):
        return {"values": [rng.choice(self.spread(rng, size)) for _ in self.roles]}

    def numbers(self, inst):
        return [(role, ("values", i), 0) for i, role in enumerate(self.roles)]


def small(rng, size):
    return [rng.randint(-size, size), rng.randint(0, size), 0, 1, 13]


TASKS = {task.name: task for task in [
    Allocate(),
    Select(),
    Split(),
    # Weights, then the side marks (1 or anything else).
    Fixed("balance", ["weight"] * 4 + ["mark"] * 4,
          lambda rng, size: small(rng, size) + [2, -1]),
    Fixed("birthday", ["x"] * 4, small),
    Fixed("gridcount", ["x", "y"], small),
]}


def task_of(build):
    family = manifest.family_of(build)
    return family and TASKS[family.name]
