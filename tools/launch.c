/* Runs one program and reports how it ended, with the resource usage of that program alone.

   The peak resident memory that a child's wait reports starts at the size of the process it was
   forked from: forked from the tools (Python, some 20 MiB) no run would show less. This launcher
   is small, so a run forked from it shows its own peak from about 1 MiB. The tools build it with
   the system's C compiler on first use (tools/processes.py) and do without it where they cannot.

   Usage: launch FD PROGRAM. PROGRAM runs with the launcher's standard streams, in a process group
   of its own. File descriptor FD gets "PID\n" once it is started, then "STATUS USER_US SYSTEM_US
   MAXRSS_KIB\n" once it has ended (STATUS as wait gives it). SIGTERM to the launcher kills the
   program's group, and the launcher then waits for it and reports as ever, so that a stopped run
   leaves nothing behind; the program dies with the launcher, however that ends. */
#define _GNU_SOURCE
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

static volatile sig_atomic_t child;

static void stop(int signum) {
    (void)signum;
    if (child > 0) kill(-child, SIGKILL);
}

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    int report = atoi(argv[1]);
    struct sigaction on_term = {0};
    on_term.sa_handler = stop;
    sigaction(SIGTERM, &on_term, NULL);
    /* SIGTERM waits while the child is made, so that the handler always knows it. */
    sigset_t term, before;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, &before);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) return 3;
    if (pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127); /* the launcher ended before the line above */
        signal(SIGTERM, SIG_DFL);
        sigprocmask(SIG_SETMASK, &before, NULL);
        close(report);
        execv(argv[2], argv + 2);
        _exit(127);
    }
    setpgid(pid, pid); /* as the child does: the group exists before anyone is told of it */
    child = pid;
    sigprocmask(SIG_SETMASK, &before, NULL);
    dprintf(report, "%d\n", (int)pid);
    int status;
    struct rusage usage;
    while (wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR) return 4;
    dprintf(report, "%d %lld %lld %ld\n", status, (long long)usage.ru_utime.tv_sec * 1000000 + usage.ru_utime.tv_usec,
            (long long)usage.ru_stime.tv_sec * 1000000 + usage.ru_stime.tv_usec, usage.ru_maxrss);
    return 0;
}
