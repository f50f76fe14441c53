"""Running builds as processes and showing what they wrote."""
import difflib
import os
import signal
import subprocess
import sys
from collections import namedtuple

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# status is the exit status, or "killed by SIGNAME" / "timed out after S s".
Result = namedtuple("Result", "stdout stderr status")


def add_options(parser):
    """The options that both tools take: -A and --bin."""
    parser.add_argument("-A", "--show-ends", action="store_true",
                        help='show line ends as "⏎", trailing blanks as "·" and trailing tabs as "→"')
    parser.add_argument("--bin", help="where the builds are (default: $SOLVER_BIN, else build/release/bin)")


def bin_dir(parser, args, builds):
    """--bin if given, else $SOLVER_BIN (as the tests use it), else the release build; a usage
    error when one of the builds has no executable there."""
    directory = args.bin or os.environ.get("SOLVER_BIN") or os.path.join(REPO, "build", "release", "bin")
    for build in builds:
        if not os.access(os.path.join(directory, build), os.X_OK):
            parser.error(f"no executable {build} in {directory} (make build, or give --bin)")
    return directory


def run(directory, build, data, timeout=60):
    try:
        p = subprocess.run([os.path.join(directory, build)], input=data, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired as e:
        return Result(e.stdout or b"", e.stderr or b"", f"timed out after {timeout:g} s")
    if p.returncode < 0:
        return Result(p.stdout, p.stderr, f"killed by {signal.Signals(-p.returncode).name}")
    return Result(p.stdout, p.stderr, p.returncode)


def answer(result):
    """What two builds must share to agree: standard output and how the run ended."""
    return result.stdout, result.status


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


def exit_with(main):
    """Runs a tool's main and exits with its status; a reader that stops early (| head) ends it
    quietly, as for other command-line tools."""
    try:
        status = main()
        sys.stdout.flush()
    except BrokenPipeError:
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        status = 1
    sys.exit(status)
