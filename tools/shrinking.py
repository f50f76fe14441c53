"""Search for an input that shows a difference, and shrinking of it to a 1-minimal one.

Shrinking first cuts the input by its structure (tasks.Task.parts: requests, stores, items,
contestants, names, lengths) in rounds that halve it: runs of half the elements of a part are left
out while the difference stays, then runs of a quarter, and so on down to single elements, so
that a large input costs a number of runs logarithmic in its size for each element that the
difference needs. Then it takes the first variant (tasks.Task.variants) that still shows the
difference and starts over from it; it ends when no variant does, so no single step keeps the
difference. A variant's verdict is remembered by a hash of its text, so the variants that failed
before are not run again after each step; a run of the builds is the only cost that counts.
"""
import contextlib
import hashlib
import itertools
import time

import tasks


ROTATED = 100


class Shrunk:
    def __init__(self, inst, steps, minimal):
        self.inst, self.steps, self.minimal = inst, steps, minimal


def shrink(task, inst, shows, deadline=None, stepped=lambda steps, inst: None):
    """The smallest input reached from inst on which shows(text) holds; minimal is False when the
    deadline (a time.monotonic() value) came first. stepped(steps, inst) is told of each step.

    On a large input, the variants after a step are tried from the place of the one taken on,
    around to it again: the variants before it mostly failed just now, and trying them first
    would cost a full pass per step. On a small one (ROTATED tokens or fewer) every pass starts
    from the first variant, the largest cut, which reaches smaller inputs."""
    verdict = {}

    def holds(text):
        key = hashlib.blake2b(text.encode(), digest_size=16).digest()
        if key not in verdict:
            verdict[key] = shows(text)
        return verdict[key]

    def late():
        return deadline is not None and time.monotonic() > deadline

    inst, steps = halved(task, inst, holds, late, stepped)
    if late():
        return Shrunk(inst, steps, False)
    at = 0
    while True:
        for index, variant in rotated(task, inst, at):
            if late():
                return Shrunk(inst, steps, False)
            text = task.text(variant)
            if holds(text):
                size, before = task.tokens(variant), task.tokens(inst)
                inst, steps = variant, steps + 1
                at = index if size > ROTATED and size == before else 0
                stepped(steps, inst)
                break
        else:
            return Shrunk(inst, steps, True)


def halved(task, inst, holds, late, stepped):
    """(inst cut by its structure, steps taken): for each part, runs of 1/2, 1/4, ... of its
    elements are left out in turn, a run whose leaving out keeps the difference staying out, and
    the next run is tried at the same place; a part is done once a pass over single elements
    leaves none out. The parts take turns, a pass each."""
    pieces = {part: 2 for part in task.parts(inst)}
    steps = 0
    while pieces and not late():
        for part in list(pieces):
            length = task.length(inst, part)
            size = max(1, -(-length // pieces[part]))
            start, cut = 0, False
            while start < task.length(inst, part) and not late():
                variant = task.without(inst, part, start, start + size)
                if variant is not None and holds(task.text(variant)):
                    inst, steps, cut = variant, steps + 1, True
                    stepped(steps, inst)
                else:
                    start += size
            if size == 1 and not cut:
                del pieces[part]
            elif not cut:
                pieces[part] *= 2
    return inst, steps


def rotated(task, inst, at):
    """The variants of inst with their places, from place at on, then those before it."""
    yield from itertools.islice(enumerate(task.variants(inst)), at, None)
    yield from itertools.islice(enumerate(task.variants(inst)), at)


def search(task, shows, rng, deadline, tries_per_size=25, largest=12):
    """(input, tries) for the first random input on which shows(text) holds, small sizes first;
    (None, tries) when the deadline comes first."""
    tries = 0
    while time.monotonic() < deadline:
        inst = task.generate(rng, min(1 + tries // tries_per_size, largest))
        tries += 1
        if shows(task.text(inst)):
            return inst, tries
    return None, tries


# Failures shrunk so far in this process. A fault that shows on many random inputs is most
# likely one fault: the first few are shrunk, the others reported as they are, so that a broken
# build fails its tests in seconds rather than minutes.
shrunk_failures = 0
MOST_SHRUNK = 5


@contextlib.contextmanager
def shrunk_on_failure(task_name, text, check, seconds=60):
    """For random tests: when the body fails, shrinks text to a smallest input on which check
    (which runs the test on a given input and raises AssertionError on a fault) still fails, and
    fails with that input and check's message on it."""
    global shrunk_failures
    try:
        yield
    except AssertionError:
        if shrunk_failures >= MOST_SHRUNK:
            raise
        shrunk_failures += 1
        def fails(t):
            try:
                check(t)
            except AssertionError:
                return True
            except Exception:  # the test's model has no answer for this variant
                return False
            return False

        task = tasks.TASKS[task_name]
        if not fails(text):
            raise
        inst = task.parse(text)
        result = shrink(task, inst, fails, time.monotonic() + seconds)
        small = task.text(result.inst)
        try:
            check(small)
        except AssertionError as e:
            message = str(e)
        cut = "" if result.minimal else f"; stopped after {seconds} s, not minimal"
        raise AssertionError(f"shrunk from {task.tokens(inst)} to {task.tokens(result.inst)} tokens{cut}; "
                             f"the fault shows on\n{small}{message}") from None
