"""The answers of each build by its rules themselves, written plainly from the task's steps and
with no care for speed: what the tests and the tools hold the builds to. Each takes an input
that is valid for its task, as text, with the structure that tools/tasks.py parses from it."""
import heapq

from tasks import TASKS

INT32_MIN = -2**31


def allocate(build, text):
    """The output of an allocate build, as bytes; OverflowError(number of the request) where
    allocate2 would take a unit from a count of -2^31."""
    inst = TASKS["allocate"].parse(text)
    names, stock = inst["names"], [list(row) for row in inst["rows"]]
    n, m = len(stock), len(names)
    index = {w: i for i, w in enumerate(names)}  # a repeated name is its last column
    unmet = [[0] * m for _ in range(n)]
    holds = (lambda v: v != 0) if build == "allocate2" else (lambda v: v > 0)

    def first_holder(j):
        return next((s for s in range(n) if holds(stock[s][j])), None)

    for number, (k, w) in enumerate(inst["requests"], 1):
        r = k - 1
        c = index.get(w, 0)

        def take(s, j):
            if stock[s][j] == INT32_MIN:
                raise OverflowError(number)
            stock[s][j] -= 1

        # Own stock.
        if holds(stock[r][c]):
            take(r, c)
            continue
        if build == "allocate4":
            unmet[r][c] += 1
            continue
        # Another store.
        holder = first_holder(c)
        if holder is not None:
            take(holder, c)
            continue
        # Substitution, then Unmet.
        for j in range(c, m):
            if holds(stock[r][j]):
                take(r, j)
                if build == "allocate3":
                    unmet[r][c] += 1
                break
            holder = first_holder(j)
            if holder is not None:
                take(holder, j)
                break
        else:
            unmet[r][c] += 1
    return "".join("".join(f"{v} " for v in row) + "\n" for row in stock + unmet).encode()


def blocks(*answers):
    """The output of a select build for (delegation name, ids in print order) pairs."""
    return "".join(name + "\n" + "".join(f"{v}\n" for v in ids) + "\n" for name, ids in answers)


def select(build, text):
    """The output of a select build, as text: a stable sort of the whole table, then each rule."""
    inst = TASKS["select"].parse(text)
    people = [(i, word != "male", a, b, score) for i, word, a, b, score in inst["people"]]
    ranking = sorted(people, key=lambda c: -c[4] if build == "select1" else c[4])
    rules = {"IOI": (lambda c: True, 4), "CEOI": (lambda c: True, 4), "EGOI": (lambda c: c[1], 4),
             "EJOI": (lambda c: c[3] <= 15, 4), "BaltOI": (lambda c: True, 4 if build == "select2" else 6),
             "BalkOI": (lambda c: c[2] <= 10, 4), "JBOI": (lambda c: c[2] <= 9, 4)}
    out = []
    for name in inst["names"]:
        meets, most = rules.get(name, (lambda c: False, 0))
        ids = [c[0] for c in ranking if meets(c)][:most]
        out.append((name, ids if build == "select3" else sorted(ids)))
    return blocks(*out)


def parts(x):
    """The larger and the smaller part of a segment of length x: x / 2 truncated toward zero,
    then the same again for odd x (the lowest bit of the two's complement) and one less for
    even x."""
    a = -(-x // 2) if x < 0 else x // 2
    return a, a if x & 1 else a - 1


def split_steps(lengths, k, budget=200000):
    """split's answer by the plain ordered-map loop (a dict with a heap of its keys): every
    segment of the greatest length is retired at once, its entry removed before its parts are
    added. None when it takes more than `budget` steps."""
    mult, keys = {}, []

    def add(x, c):
        if x not in mult:
            mult[x] = 0
            heapq.heappush(keys, -x)
        mult[x] += c

    for x in lengths:
        add(x, 1)
    for _ in range(budget):
        while -keys[0] not in mult:
            heapq.heappop(keys)
        x = -keys[0]
        c = mult[x]
        if k <= c:
            return x
        k -= c
        del mult[x]
        for p in parts(x):
            add(p, c)
    return None


def split_one_at_a_time(lengths, k):
    """split's answer by taking one segment of the greatest length at a time (lengths of 0 or
    more)."""
    heap = [-x for x in lengths]
    heapq.heapify(heap)
    for _ in range(k - 1):
        for p in parts(-heapq.heappop(heap)):
            heapq.heappush(heap, -p)
    return -heap[0]
