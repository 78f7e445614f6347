// A stand-in for a command-line tool (MinGW's dlltool, the linker): prints
// the arguments it was given, one a line in brackets, as the C runtime
// split its command line.
#include <cstdio>

int main(int argc, char **argv)
{
    for (int k = 1; k < argc; ++k) {
        std::printf("[%s]\n", argv[k]);
    }
    return 0;
}
