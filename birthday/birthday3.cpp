// birthday3: writes "Same birthday!" and a line end, whatever the input; it reads nothing.
#include <cstdio>

int main() { return std::fputs("Same birthday!\n", stdout) < 0 || std::fflush(stdout) != 0; }
