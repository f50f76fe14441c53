"""Running builds as processes, measured, and showing what they wrote and where two answers
first differ; a progress line for the long runs; an interrupted tool ends its child and leaves
no file behind (a run's input and outputs are files without a name)."""
import contextlib
import difflib
import itertools
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from collections import namedtuple

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# status is the exit status, or "killed by SIGNAME" / "timed out after S s"; seconds is the
# wall-clock time, peak the largest resident memory in bytes.
Result = namedtuple("Result", "stdout stderr status seconds peak")


def add_options(parser):
    """The options that both tools take: -A and --bin."""
    parser.add_argument("-A", "--show-ends", action="store_true",
                        help='show line ends as "⏎", trailing blanks as "·" and trailing tabs as "→"')
    parser.add_argument("--bin", help="where the builds are (default: $SOLVER_BIN, else build/release/bin)")


def is_path(build):
    """A build named by a path (it holds a slash) rather than by its name in the manifest."""
    return os.sep in build or "/" in build


def programs(parser, args, builds):
    """{build: executable}: a build named by path is that file; the others are in --bin if
    given, else $SOLVER_BIN (as the tests use it), else the release build. A usage error when
    one of them is no executable."""
    directory = args.bin or os.environ.get("SOLVER_BIN") or os.path.join(REPO, "build", "release", "bin")
    found = {}
    for build in builds:
        found[build] = build if is_path(build) else os.path.join(directory, build)
        if not (os.path.isfile(found[build]) and os.access(found[build], os.X_OK)):
            where = "" if is_path(build) else f" in {directory} (make build, or give --bin)"
            parser.error(f"no executable {build}{where}")
    return found


def test_files(paths):
    """The input files that paths name: a file itself, a folder its *.in files and the file "in"
    of each of its subfolders (a case stored with its builds' outputs), in name order."""
    for path in paths:
        if os.path.isdir(path):
            names = sorted(os.listdir(path))
            yield from (os.path.join(path, n) for n in names if n.endswith(".in"))
            yield from (os.path.join(path, n, "in") for n in names if os.path.isfile(os.path.join(path, n, "in")))
        else:
            yield path


def read(path):
    with open(path, "rb") as f:
        return f.read()


def run(program, data, timeout=60):
    return run_together([program], data, timeout)[0]


def run_together(programs, data, timeout=60):
    """Runs every program on data at once and waits at most timeout seconds for each; a child is
    killed when its time runs out or the tool is interrupted."""
    with contextlib.ExitStack() as files:
        started, ends = [], []
        try:
            for program in programs:
                stdin, out, err = (files.enter_context(tempfile.TemporaryFile()) for _ in range(3))
                stdin.write(data)
                stdin.seek(0)
                p = subprocess.Popen([os.path.abspath(program)], stdin=stdin, stdout=out, stderr=err)
                started.append((p, out, err, time.monotonic()))
            for p, _, _, start in started:
                ends.append((waited(p, max(0, start + timeout - time.monotonic())), time.monotonic() - start))
        finally:
            for p, *_ in started:
                if p.returncode is None:
                    p.kill()
                    p.wait()
        return [result(p, out, err, usage, seconds, timeout) for (p, out, err, _), (usage, seconds) in zip(started, ends)]


def result(p, out, err, usage, seconds, timeout):
    out.seek(0)
    err.seek(0)
    stdout, stderr = out.read(), err.read()
    if usage is None:
        return Result(stdout, stderr, f"timed out after {timeout:g} s", seconds, 0)
    peak = usage.ru_maxrss * 1024  # kilobytes on Linux
    if p.returncode < 0:
        return Result(stdout, stderr, f"killed by {signal.Signals(-p.returncode).name}", seconds, peak)
    return Result(stdout, stderr, p.returncode, seconds, peak)


def waited(p, timeout):
    """The resource usage of p once it has ended, or None when timeout seconds pass first."""
    handle = os.pidfd_open(p.pid)
    try:
        if not select.select([handle], [], [], timeout)[0]:
            return None
    finally:
        os.close(handle)
    _, status, usage = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    return usage


def answer(result):
    """What two builds must share to agree: standard output and how the run ended."""
    return result.stdout, result.status


def ended_normally(result):
    return result.status == 0 and not result.stderr


def ending(result):
    """How a run that did not end normally ended, with the first line of its standard error."""
    status = f"exit {result.status}" if isinstance(result.status, int) else result.status
    first = result.stderr.split(b"\n", 1)[0]
    return status + (": " + visible(first, False) if first else "")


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
    status = "" if result.status == reference.status else f"; {ending(result)}"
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
    status = f"exit {result.status}" if isinstance(result.status, int) else result.status
    out = [status + ("" if result.stdout else ", no output")]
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


class Terminated(KeyboardInterrupt):
    signum = signal.SIGTERM


def terminated(signum, frame):
    raise Terminated


def exit_with(main):
    """Runs a tool's main and exits with its status; a reader that stops early (| head) ends it
    quietly, as for other command-line tools, and SIGTERM stops it as Ctrl-C does: the running
    child is killed, and the tool exits with 128 + the signal's number."""
    signal.signal(signal.SIGTERM, terminated)
    try:
        status = main()
        sys.stdout.flush()
    except BrokenPipeError:
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        status = 1
    except KeyboardInterrupt as stop:
        progress.clear()
        status = 128 + getattr(stop, "signum", signal.SIGINT)
    sys.exit(status)
