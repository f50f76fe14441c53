// birthday2: writes "Not the same" and a line end, whatever the input; it reads nothing.
#include <cstdio>

int main() {
    if (std::fputs("Not the same\n", stdout) >= 0 && std::fflush(stdout) == 0) return 0;
    std::perror("birthday2: cannot write standard output");
    return 1;
}
