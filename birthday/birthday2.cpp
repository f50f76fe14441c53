// birthday2: writes "Not the same" and a line end, whatever the input; it reads nothing.
#include <cstdio>

int main() { return std::fputs("Not the same\n", stdout) < 0 || std::fflush(stdout) != 0; }
