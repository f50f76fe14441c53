// balance1: reads four weights w1..w4 and four marks s1..s4 (mark 1 puts its weight on side B,
// any other value on side A) and writes, with no line end, the lowest-numbered weight whose
// move to the other side gives the lightest heavier side, or -1 when no move makes the
// heavier side lighter.  Loads are summed in 64 bits, so no 32-bit input can overflow.  O(1).
#include <algorithm>

#include "console.hpp"

constexpr io::about usage{
    "writes which of four weights, moved to the other side, leaves the heavier side "
    "lightest, or -1.",
    "four weights, then four side marks",
    "balance1, balance2",
};

int main(int argc, char** argv) {
    io::console io(argc, argv, SOLVERS_PROGRAM, usage);
    std::int64_t w[4], la = 0, lb = 0;
    bool on_b[4];
    for (int i = 0; i < 4; ++i) w[i] = io.i32([i] { return "weight " + std::to_string(i + 1); });
    for (int i = 0; i < 4; ++i) {
        on_b[i] = io.i32([i] { return "side mark " + std::to_string(i + 1); }) == 1;
        (on_b[i] ? lb : la) += w[i];
    }
    std::int64_t best = std::max(la, lb);
    int answer = -1;
    for (int i = 0; i < 4; ++i) {
        std::int64_t d = on_b[i] ? w[i] : -w[i];  // what side A gains
        std::int64_t peak = std::max(la + d, lb - d);
        if (peak < best) {
            best = peak;
            answer = i + 1;
        }
    }
    io.put(answer);
}
