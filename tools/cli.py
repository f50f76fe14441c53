"""What the tools share on their command line, besides running builds (tools/processes.py):
finding the builds they are given, showing what a run wrote and where two answers first differ,
a progress line for the long runs, messages of at most 80 columns that echo what they are given
escaped and cut, and an end on Ctrl-C or SIGTERM that stops every run and leaves no file behind
(a run's input and outputs are files without a name)."""
import argparse
import difflib
import itertools
import os
import re
import shutil
import sys
import time

import processes

WIDTH = 80  # every message of the tools fits this many columns


def cut(text, width):
    """text cut to width characters, its end as "…" where it was cut."""
    return text if len(text) <= width else text[:width - 1] + "…"


def one_line(text):
    """text with every character that is not printable (a line feed, an escape) as \\xHH, so
    that it can never split a message or reach the terminal as a command."""
    return "".join(c if c.isprintable() else f"\\x{ord(c):02x}" if ord(c) < 256 else f"\\u{ord(c):04x}"
                   for c in text)


def headed(path, message, width=WIDTH):
    """ "PATH: MESSAGE" in 80 columns (or width): the path escaped, and cut at its start where
    the line would be longer (the message too, where it alone is)."""
    name = visible(os.fsencode(path), False)
    room = max(12, width - 2 - len(message))
    if len(name) > room:
        name = "…" + name[len(name) - room + 1:]
    return cut(f"{name}: {message}", width)


class Parser(argparse.ArgumentParser):
    """An argument parser whose error is one line of at most 80 columns, whatever the arguments
    it echoes hold."""

    def error(self, message):
        self.print_usage(sys.stderr)
        print(cut(one_line(f"{self.prog}: error: {message}"), WIDTH), file=sys.stderr)
        sys.exit(2)


def plural(count, noun):
    return f"{count} {noun}" + "s" * (count != 1)


def add_options(parser):
    """The options that both tools take: -A and --bin."""
    parser.add_argument("-A", "--show-ends", action="store_true",
                        help='show line ends as "⏎", trailing blanks as "·" and trailing tabs as "→"')
    parser.add_argument("--bin", help="where the builds are (default: $SOLVER_BIN, else build/release/bin)")


def shown_name(build):
    """How a message names a build: by its name, or by its path, escaped and cut at its start to
    32 columns (its end tells most)."""
    if not processes.is_path(build):
        return build
    path = visible(os.fsencode(build), False)
    return path if len(path) <= 32 else "…" + path[-31:]


def programs(parser, args, builds):
    """{build: executable}: a build named by path is that file; the others are in --bin if
    given, else $SOLVER_BIN (as the tests use it), else the release build. A usage error when
    one of them is no executable. The folder is passed on as $SOLVER_BIN, so that a solution of
    one's own can run a build."""
    directory = args.bin or processes.BIN
    os.environ["SOLVER_BIN"] = os.path.abspath(directory)
    found = {}
    for build in builds:
        found[build] = build if processes.is_path(build) else os.path.join(directory, build)
        if not (os.path.isfile(found[build]) and os.access(found[build], os.X_OK)):
            where = "" if processes.is_path(build) else f" in {quoted(directory)} (make build, or give --bin)"
            parser.error(f"no executable {quoted(build)}{where}")
    return found


def read(path):
    with open(path, "rb") as f:
        return f.read()


def answer(result):
    """What two builds must share to agree: standard output and how the run ended."""
    return result.stdout, result.status, result.signal


def ended_normally(result):
    return result.status == 0 and not result.stderr


def ending(result):
    """How a run that did not end normally ended, with the first line of its standard error."""
    first = result.stderr.split(b"\n", 1)[0]
    return status_of(result) + (": " + visible(first, False) if first else "")


def status_of(result):
    if result.killed == "timeout":
        return f"timed out after {result.wall:.0f} s"
    return f"exit {result.status}" if result.signal is None else f"killed by {result.signal}"


def lines(output):
    return re.findall(rb"[^\n]*\n|[^\n]+$", output)


def tokens(line):
    """The words of a line of output, and "⏎" for its line feed."""
    return [visible(word, False) for word in line.split()] + ["⏎"] * line.endswith(b"\n")


def first_difference(expected, found):
    """(L, T, expected token, found token) where found first differs from expected, line L and
    token T counted from 1, "" for a token that is not there; T is None where only the blanks
    between the tokens of line L differ. None when the two are equal."""
    for line, (a, b) in enumerate(itertools.zip_longest(lines(expected), lines(found), fillvalue=b""), 1):
        if a != b:
            for token, (x, y) in enumerate(itertools.zip_longest(tokens(a), tokens(b), fillvalue=""), 1):
                if x != y:
                    return line, token, x, y
            return line, None, "", ""
    return None


def said(token):
    return "a line feed" if token == "⏎" else f'"{token}"' if token else "nothing"


def difference(reference, result, ref_name, name):
    """One line saying how result differs from the reference's, or "agrees"."""
    if answer(result) == answer(reference):
        return "agrees"
    if result.stdout == reference.stdout:
        return f"the same output, but {ending(result)} where {ref_name} gives {ending(reference)}"
    line, token, mine, theirs = first_difference(reference.stdout, result.stdout)
    where = f"line {line}, token {token}: {ref_name} has {said(mine)}, {name} has {said(theirs)}" if token \
        else f"line {line}, in the blanks between tokens"
    status = "" if result[2:4] == reference[2:4] else f"; {ending(result)}"
    return f"differs at {where}{status}"


class Progress:
    """One line on standard error, rewritten in place at most ten times a second, when standard
    error is a terminal; nothing otherwise."""

    def __init__(self):
        self.live = sys.stderr.isatty()
        self.shown_at = None

    def show(self, text):
        if self.live and (self.shown_at is None or time.monotonic() - self.shown_at > 0.1):
            width = shutil.get_terminal_size().columns - 1
            sys.stderr.write("\r\x1b[K" + text[:width])
            sys.stderr.flush()
            self.shown_at = time.monotonic()

    def clear(self):
        if self.shown_at is not None:
            sys.stderr.write("\r\x1b[K")
            sys.stderr.flush()
            self.shown_at = None


progress = Progress()


QUOTE_CUT = 40


def quoted(token):
    """A token or an argument as a message echoes it, as the solvers echo tokens: in double
    quotes, every byte that is not printable ASCII as \\xHH, a quote or a backslash escaped with
    a backslash, and cut after 40 bytes with "...", so that it is one short line whatever it
    holds."""
    data = token if isinstance(token, bytes) else os.fsencode(token)
    shown = "".join("\\" + chr(c) if c in b'"\\' else chr(c) if 32 <= c < 127 else f"\\x{c:02x}"
                    for c in data[:QUOTE_CUT])
    return f'"{shown}' + ("..." if len(data) > QUOTE_CUT else "") + '"'


def visible(line, ends):
    """A line of output as text; bytes that are not printable ASCII as \\xHH, and with ends, a
    trailing blank as "·", a trailing tab as "→" and the line feed as "⏎"."""
    feed = line.endswith(b"\n")
    body = line[:-1] if feed else line
    text = "".join(chr(c) if 32 <= c < 127 or c == 9 else f"\\x{c:02x}" for c in body)
    if ends:
        core = text.rstrip(" \t")
        text = core + text[len(core):].replace(" ", "·").replace("\t", "→") + ("⏎" if feed else "")
    return text


def shown(result, ends=False, indent="  "):
    """Lines showing a result: how it ended, its output, "(no line end)" where the output stops
    short of one, and what it wrote to standard error."""
    out = [status_of(result) + ("" if result.stdout else ", no output")]
    out += [indent + visible(line, ends) for line in result.stdout.splitlines(keepends=True)]
    if result.stdout and not result.stdout.endswith(b"\n") and not ends:
        out.append(indent + "(no line end)")
    out += [indent + "stderr: " + visible(line, False) for line in result.stderr.splitlines(keepends=True)]
    return out


def report(build, result, ends):
    lines = shown(result, ends)
    print(f"{build}: {lines[0]}", *lines[1:], sep="\n")


def diff(first, other, a, b, ends=False):
    """A unified diff of two outputs, "\\ No line end" after a line that has none."""
    out = []
    for line in difflib.diff_bytes(difflib.unified_diff, first.splitlines(keepends=True),
                                   other.splitlines(keepends=True), a.encode(), b.encode(), lineterm=b""):
        if line[:3] in (b"---", b"+++", b"@@ "):
            out.append(line.decode("utf-8", "replace"))
            continue
        out.append(line[:1].decode() + visible(line[1:], ends))
        if not line.endswith(b"\n") and not ends:
            out.append("\\ No line end")
    return out


def exit_with(main):
    """Runs a tool's main and exits with its status; a reader that stops early (| head) ends it
    quietly, as for other command-line tools, and SIGTERM stops it as Ctrl-C does: the running
    children are killed, and the tool exits with 128 + the signal's number."""
    processes.stop_on_signals()
    try:
        status = main()
        sys.stdout.flush()
    except BrokenPipeError:
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        status = 1
    except processes.Stopped as stop:
        processes.runner.stop()
        progress.clear()
        status = 128 + stop.signum
    sys.exit(status)
