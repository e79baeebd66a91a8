// Converts 1e300 to an integer, which is undefined. The sanitizer build must
// report it; its test passes only on that report.

#include <cstdio>

int main()
{
    volatile double huge = 1e300;
    const int converted = static_cast<int>(huge);
    std::printf("converted without a report: %d\n", converted);
    return 0;
}
