// Loads one score file and exits: the process whose peak memory
// bench_scorefile reports next to xmllint's. Usage: loadscore FILE.xml
#include "SvScore.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.xml\n", argv[0]);
        return 2;
    }
    const SvScore score{QString::fromLocal8Bit(argv[1])};
    return score.isFileRead() ? 0 : 1;
}
