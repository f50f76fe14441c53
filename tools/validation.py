"""Checks a test against its task's input format and the package's limits of builds.toml: what
the reference refuses is refused, and so are tokens after the last one needed. A limit narrows a
part of the test (n, a count, the length of a name) within what the reference reads; by default
the limits are that whole domain.

Each refusal is one line, "line L, column C: expected ..., found ...", with the token escaped and
cut as the solvers show it; at the end of the input, the column is the one after its last byte.

The same reading gives the structure of a test that tools/tasks.py works on (parsed()): it is
the one parser of each task's input.
"""
import collections
import math
import re

import manifest
import cli

TOKEN = re.compile(rb"[^ \t\n\v\f\r]+")
INTEGER = re.compile(rb"[+-]?[0-9]+")


class Invalid(Exception):
    pass


class Reader:
    """The tokens of a test, each with its line and column; seen[part] is the least and largest
    value (or length) of each limited part read so far, for the coverage."""

    def __init__(self, data, limits):
        self.data, self.limits, self.last = data, limits, None
        self.tokens = TOKEN.finditer(data)
        self.line, self.line_start, self.counted = 1, 0, 0
        self.seen = {}

    def place(self, at):
        self.line += self.data.count(b"\n", self.counted, at)
        newline = self.data.rfind(b"\n", self.counted, at)
        if newline >= 0:
            self.line_start = newline + 1
        self.counted = at
        return f"line {self.line}, column {at - self.line_start + 1}"

    def next(self, what):
        token = next(self.tokens, None)
        if token is None:
            raise Invalid(f"{self.place(len(self.data))}: expected {what}, found end of input")
        return token

    def refuse(self, token, what):
        raise Invalid(f"{self.place(token.start())}: expected {what}, found {cli.quoted(token.group())}")

    def note(self, part, value):
        low, high = self.seen.get(part, (value, value))
        self.seen[part] = (min(low, value), max(high, value))

    def integer(self, what, part=None, low=None, high=None):
        """An integer within the limits of part, and within low..high where those are given."""
        token = self.last = self.next(what)
        bounds = self.limits[part] if part else (low, high)
        low = bounds[0] if low is None else max(low, bounds[0])
        high = bounds[1] if high is None else min(high, bounds[1])
        if not INTEGER.fullmatch(token.group()):
            self.refuse(token, what)
        value = int(token.group())
        if not low <= value <= high:
            self.refuse(token, f"{what} from {low} to {high}")
        if part:
            self.note(part, value)
        return value

    def word(self, what, part):
        """A word within the limits of part, as text (bytes that are not UTF-8 kept as surrogates)."""
        token = self.next(what)
        low, high = self.limits[part]
        if not low <= len(token.group()) <= high:
            self.refuse(token, f"{what}, of {low} to {high} bytes")
        self.note(part, len(token.group()))
        return token.group().decode("utf-8", "surrogateescape")

    def end(self):
        token = next(self.tokens, None)
        if token is not None:
            self.refuse(token, "end of input")


def allocate(r):
    n = r.integer("a number of stores n", "n")
    m = r.integer("a number of items m", "m")
    names = [r.word(f"item name {j} of {m}", "name_length") for j in range(1, m + 1)]
    # A count is named with the name of its item where that name stands for it: at its last listing.
    last = {name: j for j, name in enumerate(names, 1)}
    items = [f"item {j} ({cli.quoted(name.encode('utf-8', 'surrogateescape'))})" if last[name] == j
             else f"item {j}" for j, name in enumerate(names, 1)]
    rows = [[r.integer(f"the count of store {s}, {item}", "count") for item in items] for s in range(1, n + 1)]
    q = r.integer("a number of requests q", "q")
    if q >= 1 and (n == 0 or m == 0):
        r.refuse(r.last, f"no requests, as there are no {'stores' if n == 0 else 'items'}")
    requests = [[r.integer(f"the store number of request {i}", low=1, high=n),
                 r.word(f"the item name of request {i}", "name_length")] for i in range(1, q + 1)]
    return {"names": names, "rows": rows, "requests": requests, "quiet": min(q, 0)}


def select(r):
    n = r.integer("the number of contestants", "n")
    people = [[r.integer(f"the id of contestant {i}", "id"), r.word(f"the word of contestant {i}", "word_length"),
               r.integer(f"the eligibility a of contestant {i}", "eligibility_a"),
               r.integer(f"the eligibility b of contestant {i}", "eligibility_b"),
               r.integer(f"the score of contestant {i}", "score")] for i in range(1, n + 1)]
    q = r.integer("the number of names", "q")
    names = [r.word(f"olympiad name {i} of {q}", "name_length") for i in range(1, q + 1)]
    return {"people": people, "names": names, "quiet": min(q, 0)}


def split(r):
    n = r.integer("the number of lengths n", "n")
    k = r.integer("the pick number k", "k")
    return {"k": k, "lengths": [r.integer(f"length {i} of {n}", "length") for i in range(1, n + 1)]}


def balance(r):
    return {"values": [r.integer(f"weight {i}", "weight") for i in range(1, 5)]
            + [r.integer(f"side mark {i}", "mark") for i in range(1, 5)]}


def birthday(r):
    return {"values": [r.integer(f"integer {i}", "x") for i in range(1, 5)]}


def gridcount(r):
    return {"values": [r.integer("integer x", "x"), r.integer("integer y", "y")]}


FORMATS = {"allocate": allocate, "select": select, "split": split, "balance": balance,
           "birthday": birthday, "gridcount": gridcount}


def check(family, data):
    """The limits' parts as the test reaches them, {part: (least, largest)}; Invalid with its
    message when the test is not one of the family."""
    reader = Reader(data, manifest.FAMILIES[family].limits)
    FORMATS[family](reader)
    reader.end()
    return reader.seen


def problem(family, data):
    """The message on a test that is not valid, or None."""
    try:
        check(family, data)
    except Invalid as e:
        return str(e)
    return None


# Every part unlimited: the whole domain that the reference reads.
DOMAIN = collections.defaultdict(lambda: (-math.inf, math.inf))


def parsed(family, text):
    """The structure of an input of the family, from its text: {field: numbers, words, lists of
    them, tables}, as tools/tasks.py works on it; tokens after the last one needed are left.
    Invalid with its message where the text is not an input of the family."""
    return FORMATS[family](Reader(text.encode("utf-8", "surrogateescape"), DOMAIN))
