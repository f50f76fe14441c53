// birthday3: writes "Same birthday!" and a line end, whatever the input; it reads nothing.
#include <cstdio>

int main() {
    if (std::fputs("Same birthday!\n", stdout) >= 0 && std::fflush(stdout) == 0) return 0;
    std::perror("birthday3: cannot write standard output");
    return 1;
}
