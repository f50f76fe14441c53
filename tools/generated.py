"""Tests drawn by the generators and written by plans: one generate command as an input, a plan
read line by line, and the record that a plan leaves in its folder (generated.json: for each
test its plan line and the hashes of the test and of the reference's answer), by which a test
that changed since, or whose line now gives another, is named.

A plan line is one of
    generate FAMILY --seed N [options]   the input that `tools/generate` prints for these
    run FAMILY PATH [ARGUMENTS...]       what a generator of one's own writes on standard output
    copy FAMILY PATH                     a test written by hand
with paths from the plan's folder; blank lines and text from "#" on are skipped."""
import argparse
import hashlib
import json
import os
import random
import shlex
import subprocess
import tempfile

import manifest
import processes
import cli
from tasks import TASKS

RECORD = "generated.json"


class UsageError(Exception):
    pass


class Parser(argparse.ArgumentParser):
    """Raises rather than exits, so that a bad line of a plan is reported with its number."""

    def error(self, message):
        raise UsageError(message)


def at_least(kind, least):
    def value(text):
        v = kind(text)
        if v < least or (kind is float and v > 1):
            raise ValueError
        return v
    value.__name__ = f"{kind.__name__} from {least}" + (" to 1" if kind is float else "")
    return value


def family_parser(task, description=None):
    parser = Parser(prog=f"generate {task.name}", description=description)
    parser.add_argument("--seed", type=int, help="seed of the draw (default: a random one, shown on standard error)")
    parser.add_argument("--size", type=at_least(int, 1), default=8, help="how large the parts not fixed are (default 8)")
    for name, (kind, least, text) in task.options.items():
        if isinstance(kind, list):
            parser.add_argument("--" + name, choices=kind, help=text)
        else:
            parser.add_argument("--" + name, type=at_least(kind, least), help=text)
    return parser


def family(name):
    if name not in TASKS:
        raise UsageError(f"unknown family {cli.quoted(name)}; the families are " + ", ".join(TASKS))
    return TASKS[name]


def drawn(args, said=lambda seed: None):
    """The input that one generate command line (without the program's name) asks for; said(seed)
    is told the seed drawn when none is given."""
    if not args:
        raise UsageError("name a family: " + ", ".join(TASKS))
    task = family(args[0])
    options = vars(family_parser(task).parse_args(args[1:]))
    seed, size = options.pop("seed"), options.pop("size")
    if seed is None:
        seed = random.randrange(10**6)
        said(seed)
    given = {name: value for name, value in options.items() if value is not None}
    inst = task.generate(random.Random(seed), size, **given)
    return task.text(task.within(inst, manifest.FAMILIES[task.name].limits)).encode()


def plan_lines(plan):
    """(line number, its words, its family) of every test of the plan; a UsageError for a line
    that is not one of the three kinds."""
    lines = []
    with open(plan) as f:
        for number, line in enumerate(f, 1):
            try:
                words = shlex.split(line, comments=True)
            except ValueError as e:
                raise UsageError(f"{plan}: line {number}: {e}") from None
            if not words:
                continue
            if os.path.basename(words[0]) == "generate":
                words[0] = "generate"
            if words[0] not in ("generate", "run", "copy") or len(words) < 2:
                raise UsageError(f"{plan}: line {number}: expected generate, run or copy and a family")
            try:
                family(words[1])
            except UsageError as e:
                raise UsageError(f"{plan}: line {number}: {e}") from None
            if words[0] == "generate" and "--seed" not in words:
                raise UsageError(f"{plan}: line {number}: a plan gives every generated test its --seed")
            if words[0] == "copy" and len(words) != 3:
                raise UsageError(f"{plan}: line {number}: expected copy FAMILY PATH")
            if words[0] == "run" and len(words) < 3:
                raise UsageError(f"{plan}: line {number}: expected run FAMILY PATH [ARGUMENTS...]")
            lines.append((number, words, words[1]))
    return lines


def produced(words, folder):
    """The test that a plan line gives; OSError or RuntimeError where it cannot be made."""
    if words[0] == "generate":
        return drawn(words[1:])
    path = os.path.join(folder, words[2])
    if words[0] == "copy":
        return cli.read(path)
    with tempfile.TemporaryFile() as out:
        status, _ = processes.runner.to_end([os.path.abspath(path), *words[3:]], out, timeout=600)
        if status != 0:
            raise RuntimeError(f"{cli.quoted(words[2])} ended with status {status}")
        out.seek(0)
        return out.read()


def digest(data):
    return hashlib.sha256(data).hexdigest()


def record_of(folder):
    try:
        with open(os.path.join(folder, RECORD)) as f:
            return json.load(f)
    except FileNotFoundError:
        return None


def changed(path, data):
    """Why a test of a folder that a plan wrote no longer is what it wrote, or None (also for a
    test of another folder)."""
    folder, name = os.path.split(path)
    record = record_of(folder)
    if record is None:
        return None
    entry = record["tests"].get(name)
    if entry is None:
        return f"not written by the plan of {RECORD}"
    if digest(data) != entry["test"]:
        return "changed since its plan wrote it"
    answer = os.path.join(folder, name[:-3] + ".out")
    if not os.path.exists(answer) or digest(cli.read(answer)) != entry["answer"]:
        return "its answer changed since its plan wrote it"
    words = shlex.split(entry["line"])
    try:
        again = produced(words, os.path.join(folder, record["plan_folder"]))
    except (OSError, RuntimeError, UsageError, subprocess.TimeoutExpired):
        return "its plan line no longer gives a test"
    if digest(again) != entry["test"]:
        return "its plan line now gives another test"
    return None
