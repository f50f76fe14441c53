"""Running builds as processes, measured as a judge measures them and stopped at their limits,
and showing what they wrote and where two answers first differ; a progress line for the long
runs; messages of at most 80 columns that echo what they are given escaped and cut; an
interrupted tool ends its runs and leaves no file behind (a run's input and outputs are files
without a name)."""
import argparse
import concurrent.futures
import contextlib
import difflib
import itertools
import os
import re
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from collections import namedtuple

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# status is the exit status, or None after a signal, whose name signal then holds; cpu is the
# processor time (user + system) and peak the largest resident memory in bytes, both from the
# run's own resource usage as its wait reports it; wall is the wall-clock time. killed says
# why the tool ended the run: "time" (processor time over its limit), "memory" (resident memory
# over its limit), "timeout" (wall-clock time out), else None.
Result = namedtuple("Result", "stdout stderr status signal cpu peak wall killed")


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


def floor():
    """The least peak a run can show: none through the launcher, else the tool's own, which a
    child forked from it starts from."""
    return 0 if runner.launcher else resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024


def add_options(parser):
    """The options that both tools take: -A and --bin."""
    parser.add_argument("-A", "--show-ends", action="store_true",
                        help='show line ends as "⏎", trailing blanks as "·" and trailing tabs as "→"')
    parser.add_argument("--bin", help="where the builds are (default: $SOLVER_BIN, else build/release/bin)")


def is_path(build):
    """A build named by a path (it holds a slash) rather than by its name in the manifest."""
    return os.sep in build or "/" in build


def shown_name(build):
    """How a message names a build: by its name, or by its path, escaped and cut at its start to
    32 columns (its end tells most)."""
    if not is_path(build):
        return build
    path = visible(os.fsencode(build), False)
    return path if len(path) <= 32 else "…" + path[-31:]


def programs(parser, args, builds):
    """{build: executable}: a build named by path is that file; the others are in --bin if
    given, else $SOLVER_BIN (as the tests use it), else the release build. A usage error when
    one of them is no executable. The folder is passed on as $SOLVER_BIN, so that a solution of
    one's own can run a build."""
    directory = args.bin or os.environ.get("SOLVER_BIN") or os.path.join(REPO, "build", "release", "bin")
    os.environ["SOLVER_BIN"] = os.path.abspath(directory)
    found = {}
    for build in builds:
        found[build] = build if is_path(build) else os.path.join(directory, build)
        if not (os.path.isfile(found[build]) and os.access(found[build], os.X_OK)):
            where = "" if is_path(build) else f" in {quoted(directory)} (make build, or give --bin)"
            parser.error(f"no executable {quoted(build)}{where}")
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


class Runner:
    """Runs children, each in a worker thread that starts it, watches it and waits for it. Only
    the workers start children and only the main thread takes signals, so a stop (Ctrl-C,
    SIGTERM) always finds every child started so far in `live`, and no worker starts another
    after it. Each run is started through the launcher (tools/launch.c), which reports the
    run's own resource usage; stop() asks each launcher to kill its run, and the launcher waits
    for it before it ends. Where no launcher can be built, the run is started directly and
    stop() kills it. Either way a run leads a process group of its own, so that what it starts
    ends with it."""
    POLL = 0.01  # seconds between looks at a run's processor time and memory

    def __init__(self):
        self.lock = threading.Lock()
        self.live = set()
        self.stopping = False
        self.pool = None
        self.launcher = None

    def start(self, jobs):
        self.launcher = built_launcher()
        self.pool = concurrent.futures.ThreadPoolExecutor(jobs)

    def submit(self, program, data, timeout, cpu_limit=None, memory_limit=None):
        if self.pool is None:
            self.start(os.cpu_count() or 1)
        return self.pool.submit(self.run, program, data, timeout, cpu_limit, memory_limit)

    def stop(self):
        with self.lock:
            self.stopping = True
            for p in self.live:
                with contextlib.suppress(ProcessLookupError):
                    os.kill(p.pid, signal.SIGTERM) if p.launched else kill(p.pid)
        if self.pool is not None:
            self.pool.shutdown(wait=True, cancel_futures=True)

    def run(self, program, data, timeout, cpu_limit, memory_limit):
        with contextlib.ExitStack() as files:
            stdin, out, err = (files.enter_context(tempfile.TemporaryFile()) for _ in range(3))
            stdin.write(data)
            stdin.seek(0)
            command, keep = [os.path.abspath(program)], ()
            if self.launcher:
                report, keep = os.pipe()
                files.enter_context(open(report, "rb"))
                command, keep = [self.launcher, str(keep), *command], (keep,)
            with self.lock:
                if self.stopping:
                    raise KeyboardInterrupt
                p = subprocess.Popen(command, stdin=stdin, stdout=out, stderr=err, process_group=0, pass_fds=keep)
                p.launched = bool(keep)
                self.live.add(p)
            try:
                if keep:
                    os.close(keep[0])
                    said = os.fdopen(report, "rb", closefd=False)
                    line = said.readline()
                    killed, wall = watched(p, int(line) if line.strip() else None, timeout, cpu_limit, memory_limit)
                    last = said.readline().split()
                else:
                    killed, wall = watched(p, p.pid, timeout, cpu_limit, memory_limit)
            finally:
                with self.lock:
                    self.live.discard(p)
            status, usage = p.waited
            if keep and len(last) == 4:
                status, cpu, peak = int(last[0]), (int(last[1]) + int(last[2])) / 1e6, int(last[3]) * 1024
            else:
                cpu, peak = usage.ru_utime + usage.ru_stime, usage.ru_maxrss * 1024
            code = os.waitstatus_to_exitcode(status)
            out.seek(0)
            err.seek(0)
            return Result(out.read(), err.read(), code if code >= 0 else None,
                          signal.Signals(-code).name if code < 0 else None, cpu, peak, wall, killed)


LAUNCH = os.path.join(REPO, "tools", "launch.c")


def built_launcher():
    """The launcher, built from tools/launch.c into build/tools/ when it is missing or older
    than its source; None where the system's C compiler cannot build it."""
    target = os.path.join(REPO, "build", "tools", "launch")
    with contextlib.suppress(OSError):
        if os.path.getmtime(target) >= os.path.getmtime(LAUNCH):
            return target
    made = f"{target}.{os.getpid()}"
    try:
        os.makedirs(os.path.dirname(target), exist_ok=True)
        subprocess.run(["cc", "-O2", "-o", made, LAUNCH], check=True, capture_output=True, timeout=300)
        os.replace(made, target)  # whole, even where other tools build it at the same time
    except (OSError, subprocess.SubprocessError):
        return None
    finally:
        with contextlib.suppress(OSError):
            os.remove(made)
    return target


def kill(group):
    with contextlib.suppress(ProcessLookupError, PermissionError):
        os.killpg(group, signal.SIGKILL)


def watched(p, pid, timeout, cpu_limit, memory_limit):
    """Waits for p, killing the run (process pid, None if it never started) when it runs out of
    wall-clock time or passes a limit; (why it was killed or None, wall-clock seconds). p.waited
    is then p's wait status and resource usage."""
    start = time.monotonic()
    handle = os.pidfd_open(p.pid)
    killed = None
    try:
        while not select.select([handle], [], [], min(Runner.POLL, max(0, start + timeout - time.monotonic())))[0]:
            if time.monotonic() >= start + timeout:
                killed = "timeout"
            elif pid is not None:
                cpu, resident = sampled(pid)
                killed = "time" if cpu_limit is not None and cpu > cpu_limit else \
                    "memory" if memory_limit is not None and resident > memory_limit else None
            if killed:
                kill(pid if pid is not None else p.pid)
                break
    finally:
        os.close(handle)
    _, status, usage = os.wait4(p.pid, 0)
    if pid is not None:
        kill(pid)  # whatever the run started and left behind
    p.returncode = os.waitstatus_to_exitcode(status)
    p.waited = status, usage
    return killed, time.monotonic() - start


TICK = os.sysconf("SC_CLK_TCK")
PAGE = os.sysconf("SC_PAGE_SIZE")


def sampled(pid):
    """(processor seconds, resident bytes) of a running process, or (0, 0) once it is gone."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            fields = f.read().rsplit(b")", 1)[1].split()
        with open(f"/proc/{pid}/statm", "rb") as f:
            resident = int(f.read().split()[1]) * PAGE
    except (OSError, IndexError):
        return 0, 0
    return (int(fields[11]) + int(fields[12])) / TICK, resident


runner = Runner()


def run(program, data, timeout=60):
    return run_together([program], data, timeout)[0]


def run_together(programs, data, timeout=60):
    """Runs every program on data at once and waits at most timeout seconds for each."""
    return [f.result() for f in [runner.submit(program, data, timeout) for program in programs]]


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
        runner.stop()
        progress.clear()
        status = 128 + getattr(stop, "signum", signal.SIGINT)
    sys.exit(status)
