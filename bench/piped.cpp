// piped PROGRAM [ARGS...]: runs PROGRAM with its standard input a pipe, into which a child
// process copies this program's standard input in writes of 64 KiB, as a producer of the input
// would.  PROGRAM takes this process's place (exec), so that the measure tool times it alone,
// and not the copying.
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    int ends[2];
    if (pipe(ends) != 0) return 2;
    pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) {
        close(ends[0]);
        std::vector<char> buf(std::size_t{1} << 16);
        for (;;) {
            ssize_t r = read(0, buf.data(), buf.size());
            if (r <= 0) _exit(r == 0 ? 0 : 1);
            for (ssize_t at = 0; at < r;) {
                ssize_t w = write(ends[1], buf.data() + at, static_cast<std::size_t>(r - at));
                if (w <= 0) _exit(1);
                at += w;
            }
        }
    }
    close(ends[1]);
    if (dup2(ends[0], 0) < 0) return 2;
    close(ends[0]);
    execv(argv[1], argv + 1);
    return 127;
}
