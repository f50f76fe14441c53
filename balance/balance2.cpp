// balance2: writes "-1" with no line end, whatever it reads.  It takes up to eight tokens,
// as many as the input has, and looks at none of them: no input is an error.  O(1).
#include "io.hpp"

int main() {
    io::console io("balance2");
    for (int i = 0; i < 8 && io.more(); ++i) io.word("a token");
    io.put("-1");
}
