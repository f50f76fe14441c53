"""Every process that the tests, the tools, the benchmark and the fuzzing start, started in one way.

A build is named by its name (found in $SOLVER_BIN, else the release build) or by a path; built
for another system, it runs through that system's emulator, a command line in $SOLVER_EMULATOR
($SOLVER_SYSTEM names the system; ctest sets both), and on Windows its line ends are CR LF.

- run(): one run to its end, with its input as bytes (through a pipe, or as a regular file),
  limits on its resources and an environment of its own; (stdout, stderr, status), stdout as
  the Linux build writes it.
- streamed(): one run whose output is not kept but handed on in pieces (it may be gigabytes).
- runner: runs measured as a judge measures them (processor time, peak memory), at once, each
  stopped at its limits; and runs to their end (runner.to_end(): the benchmark's, which its
  measure tool times, a test plan's own generators, the fuzzing's build and minimiser), or
  begun and waited for later (runner.begin(): the fuzzers, each for minutes). After
  stop_on_signals(), a Ctrl-C or SIGTERM raises Stopped, and runner.stop() then ends every run
  started so far, with all that it started, and waits for it.
"""
import concurrent.futures
import contextlib
import os
import resource
import select
import shlex
import signal
import subprocess
import tempfile
import threading
import time
from collections import namedtuple

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BIN = os.environ.get("SOLVER_BIN") or os.path.join(REPO, "build", "release", "bin")
EMULATOR = shlex.split(os.environ.get("SOLVER_EMULATOR", ""))
WINDOWS = os.environ.get("SOLVER_SYSTEM") == "Windows"


def data(text):
    return text if isinstance(text, bytes) else text.encode()


def is_path(build):
    """A build named by a path (it holds a slash) rather than by its name in the manifest."""
    return os.sep in build or "/" in build


def program(build):
    """The executable of a build named by its name, or the file of one named by a path."""
    if is_path(build):
        return build
    return os.path.join(BIN, build + (".exe" if WINDOWS else ""))


def command(build, *args):
    """The command line that runs one build with these arguments."""
    return [*EMULATOR, program(build), *args]


def to_platform(text):
    """The bytes that a build writes on stdout or stderr where the Linux build writes `text`.
    Both are text streams: on Windows each line feed reaches the reader as CR LF."""
    return data(text).replace(b"\n", b"\r\n") if WINDOWS else data(text)


def from_platform(written):
    """What the Linux build writes where a build wrote `written`; a failure when its line ends
    are not exactly the platform's (no build writes a CR of its own)."""
    if not WINDOWS:
        return written
    lines = written.split(b"\r\n")
    if any(b"\r" in line or b"\n" in line for line in lines):
        shown = "".join(chr(c) if 0x20 <= c < 0x7f else f"\\x{c:02x}" for c in written[:200])
        raise AssertionError(f"line ends other than CR LF in {shown}")
    return b"\n".join(lines)


def address_space(limit):
    """A limit for run() (a preexec_fn of subprocess): the run may reserve at most limit bytes
    of address space."""
    return lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit))


def limited(kind, soft):
    """A limit for run() (a preexec_fn of subprocess): the run may use at most soft of the
    resource kind, its hard limit kept."""
    return lambda: resource.setrlimit(kind, (soft, resource.getrlimit(kind)[1]))


Ran = namedtuple("Ran", "stdout stderr status")


def run(build, stdin=b"", args=(), timeout=60, limit=None, env=None, from_file=False):
    """One run of a build on stdin (bytes or text) with these arguments, within a limit
    (address_space(), limited()) and env (None: this process's); from_file gives the input as a
    regular file, so that every read but the last fills the reader's whole buffer. Ran(stdout,
    stderr, status), both outputs as the Linux build writes them."""
    with contextlib.ExitStack() as files:
        if from_file:
            f = files.enter_context(tempfile.TemporaryFile())
            f.write(data(stdin))
            f.seek(0)
            feed = {"stdin": f}
        else:
            feed = {"input": data(stdin)}
        p = subprocess.run(command(build, *args), capture_output=True, timeout=timeout, env=env,
                           preexec_fn=limit, **feed)
    return Ran(from_platform(p.stdout), from_platform(p.stderr), p.returncode)


def streamed(path, input_path, timeout, take, env=None):
    """Runs the executable at path on the file input_path, handing its standard output to
    take(piece) as it comes rather than keeping it; killed after timeout seconds. (status, or
    "timeout"; the first 4096 bytes of standard error)."""
    with open(input_path, "rb") as stdin, tempfile.TemporaryFile() as err:
        p = subprocess.Popen([path], stdin=stdin, stdout=subprocess.PIPE, stderr=err, env=env)
        timer = threading.Timer(timeout, p.kill)
        timer.start()
        try:
            while piece := p.stdout.read(1 << 20):
                take(piece)
        finally:
            p.stdout.close()
            status = p.wait()
            timed_out = not timer.is_alive()
            timer.cancel()
        err.seek(0)
        return ("timeout" if timed_out else status), err.read(4096)


# status is the exit status, or None after a signal, whose name signal then holds; cpu is the
# processor time (user + system) and peak the largest resident memory in bytes, both from the
# run's own resource usage as its wait reports it; wall is the wall-clock time. killed says
# why the tool ended the run: "time" (processor time over its limit), "memory" (resident memory
# over its limit), "timeout" (wall-clock time out), else None.
Result = namedtuple("Result", "stdout stderr status signal cpu peak wall killed")


class Stopped(KeyboardInterrupt):
    """A stop by Ctrl-C (SIGINT) or SIGTERM; signum is the signal's number."""

    def __init__(self, signum):
        super().__init__(signum)
        self.signum = signum


STOPS = (signal.SIGINT, signal.SIGTERM)


def stop_on_signals():
    """From now on SIGINT and SIGTERM raise Stopped in the main thread. The first of them sets
    both to be ignored, so that no later signal cuts the clean-up (runner.stop()) short and
    leaves a run behind."""
    def stopped(signum, _frame):
        for s in STOPS:
            signal.signal(s, signal.SIG_IGN)
        raise Stopped(signum)
    for s in STOPS:
        signal.signal(s, stopped)


class Runner:
    """Runs children, each in a worker thread that starts it, watches it and waits for it. Only
    the workers start children and only the main thread takes signals, so a stop (Ctrl-C,
    SIGTERM) always finds every child started so far in `live`, and no worker starts another
    after it: no signal can land between a child's start and its entry in `live`. Each measured
    run is started through the launcher (tools/launch.c), which reports the run's own resource
    usage; stop() asks each launcher to kill its run, and the launcher waits for it before it
    ends. Where no launcher can be built, and for the runs of to_end(), the run is started
    directly and stop() kills it. Either way a run leads a process group of its own, so that
    what it starts ends with it."""
    POLL = 0.01  # seconds between looks at a run's processor time and memory
    # Seconds at most that the main thread waits on a run at a time. A signal that arrives just as
    # it starts to wait on a lock has its handler run only once the wait ends (the handler runs
    # between bytecodes, and the wait is not cut short), so no wait may be endless: a stop of the
    # benchmark hung for a minute in 3 of 120 loaded runs while it waited for the measure tool.
    WAKE = 0.1

    def __init__(self):
        self.lock = threading.Lock()
        self.live = set()
        self.stopping = False
        self.pool = None
        self.launcher = None

    def start(self, jobs):
        """Readies jobs workers, and the launcher, which a worker builds too: a stop then waits
        for the compiler rather than leaving it running."""
        self.pool = concurrent.futures.ThreadPoolExecutor(jobs)
        self.launcher = self.pool.submit(built_launcher).result()

    def submit(self, program, data, timeout, cpu_limit=None, memory_limit=None):
        if self.pool is None:
            self.start(os.cpu_count() or 1)
        return self.pool.submit(self.run, program, data, timeout, cpu_limit, memory_limit)

    def to_end(self, command, stdout, timeout=None, **how):
        """Runs command to its end, its standard output to stdout (a file, DEVNULL, or None for
        this process's), its standard input empty, and how as for begin(); (exit status,
        standard error), or TimeoutExpired once it has been ended after timeout seconds. A stop
        while it runs stops the runner at once, so that the caller's clean-up finds the run ended
        (a file that it would open by name is not made again after the caller removed it)."""
        try:
            run = self.begin(command, stdout, timeout, **how)
            while not concurrent.futures.wait([run], timeout=Runner.WAKE).done:
                pass
            return run.result()
        except Stopped:
            self.stop()
            raise

    def begin(self, command, stdout, timeout=None, stderr=subprocess.PIPE, env=None, grace=None):
        """Starts command in a worker as to_end() does, its standard error to stderr (PIPE:
        kept, STDOUT: with its standard output, None: this process's), with env (None: this
        process's); a future of what to_end() returns. A run given a grace in seconds is ended
        as a program that cleans up after itself wants: SIGTERM to it alone, and only once it
        has not ended within the grace, SIGKILL to its group. Once it has ended, what is left of
        its process group is killed and waited for, so that nothing it started outlives it."""
        if self.pool is None:
            self.start(os.cpu_count() or 1)
        return self.pool.submit(self.ended, command, stdout, timeout, stderr, env, grace)

    def stop(self):
        """Ends every run started so far (a run with a grace as begin() says), waits for each,
        and lets no other start."""
        with self.lock:
            self.stopping = True
            for p in self.live:
                with contextlib.suppress(ProcessLookupError):
                    os.kill(p.pid, signal.SIGTERM) if p.launched or p.grace else kill(p.pid)
            gentle = [p for p in self.live if p.grace]
        if gentle:
            deadline = time.monotonic() + max(p.grace for p in gentle)
            while time.monotonic() < deadline and any(p.returncode is None for p in gentle):
                time.sleep(Runner.POLL)
            for p in gentle:
                if p.returncode is None:
                    kill(p.pid)  # its worker waits for it
        if self.pool is not None:
            self.pool.shutdown(wait=True, cancel_futures=True)

    @contextlib.contextmanager
    def started(self, command, launched=False, grace=None, **streams):
        """A child leading a process group of its own, in `live` while it runs."""
        with self.lock:
            if self.stopping:
                raise KeyboardInterrupt
            p = subprocess.Popen(command, process_group=0, **streams)
            p.launched, p.grace = launched, grace
            self.live.add(p)
        try:
            yield p
        finally:
            with self.lock:
                self.live.discard(p)

    def ended(self, command, stdout, timeout, stderr, env, grace):
        with self.started(command, grace=grace, stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr,
                          env=env) as p:
            try:
                _, err = p.communicate(timeout=timeout)
            finally:
                if grace and p.poll() is None:
                    p.terminate()
                    with contextlib.suppress(subprocess.TimeoutExpired):
                        p.wait(grace)
                kill(p.pid)
                p.wait()
                emptied(p.pid)
            return p.returncode, err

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
            with self.started(command, bool(keep), stdin=stdin, stdout=out, stderr=err, pass_fds=keep) as p:
                if keep:
                    os.close(keep[0])
                    said = os.fdopen(report, "rb", closefd=False)
                    line = said.readline()
                    killed, wall, seen = watched(p, int(line) if line.strip() else None, timeout, cpu_limit, memory_limit)
                    last = said.readline().split()
                else:
                    killed, wall, seen = watched(p, p.pid, timeout, cpu_limit, memory_limit)
            status, usage = p.waited
            if keep and len(last) == 4:
                status, cpu, peak = int(last[0]), (int(last[1]) + int(last[2])) / 1e6, int(last[3]) * 1024
            else:
                cpu, peak = usage.ru_utime + usage.ru_stime, usage.ru_maxrss * 1024
            peak = max(peak, seen)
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


def emptied(group, patience=10):
    """Kills what is left of a process group whose leader has ended and waits, at most patience
    seconds, until none of it runs. A member that was left to this process is reaped here; one
    left to another waits for that one (a zombie no longer runs)."""
    deadline = time.monotonic() + patience
    while True:
        kill(group)
        with contextlib.suppress(ChildProcessError):
            while os.waitid(os.P_PGID, group, os.WEXITED | os.WNOHANG):
                pass
        if not running_in(group) or time.monotonic() > deadline:
            return
        time.sleep(Runner.POLL)


def running_in(group):
    """Whether a process of the group runs (is there and no zombie)."""
    try:
        os.killpg(group, 0)
    except (ProcessLookupError, PermissionError):
        return False
    for pid in filter(str.isdigit, os.listdir("/proc")):
        with contextlib.suppress(OSError, IndexError, ValueError):
            with open(f"/proc/{pid}/stat", "rb") as f:
                fields = f.read().rsplit(b")", 1)[1].split()
            if int(fields[2]) == group and fields[0] not in (b"Z", b"X"):
                return True
    return False


def watched(p, pid, timeout, cpu_limit, memory_limit):
    """Waits for p, killing the run (process pid, None if it never started) when it runs out of
    wall-clock time or passes a limit; (why it was killed or None, wall-clock seconds, the most
    resident memory seen). p.waited is then p's wait status and resource usage. The kernel counts
    a process's resident pages in batches, so the peak that its wait reports may lie a little
    below what a sample saw: the run's peak is the larger of the two, and a run stopped for
    memory never shows a peak within the limit."""
    start = time.monotonic()
    handle = os.pidfd_open(p.pid)
    killed = None
    highest = 0
    try:
        while not select.select([handle], [], [], min(Runner.POLL, max(0, start + timeout - time.monotonic())))[0]:
            if time.monotonic() >= start + timeout:
                killed = "timeout"
            elif pid is not None:
                cpu, resident = sampled(pid)
                highest = max(highest, resident)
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
    return killed, time.monotonic() - start, highest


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


def floor():
    """The least peak a run can show: none through the launcher, else the tool's own, which a
    child forked from it starts from."""
    return 0 if runner.launcher else resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024


def measured(program, data, timeout=60):
    return measured_together([program], data, timeout)[0]


def measured_together(programs, data, timeout=60):
    """Runs every program on data at once and waits at most timeout seconds for each."""
    return [f.result() for f in [runner.submit(program, data, timeout) for program in programs]]
