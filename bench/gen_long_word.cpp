// gen_long_word FAMILY MIB: an input of the select or allocate builds whose one long word, of MIB
// MiB of letters, takes many reads to arrive (the bench's pipe case): for select, one contestant
// with that word in place of the gender and one olympiad name; for allocate, one store and one
// item named by it, and one request for it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string word(static_cast<std::size_t>(std::atol(argv[2])) << 20, 'q');
    if (std::strcmp(argv[1], "select") == 0) {
        std::printf("1\n5 %s 1 1 1\n1\nIOI\n", word.c_str());
    } else if (std::strcmp(argv[1], "allocate") == 0) {
        std::printf("1 1\n%s\n1\n1\n1 %s\n", word.c_str(), word.c_str());
    } else {
        return 2;
    }
}
