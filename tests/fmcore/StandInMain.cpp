// Stands in for tagrove and tagrove-desktop. With an argument "hang" it never answers, "flood" writes
// without end, "fail" exits as the tool does on a bad file; else it prints its arguments NUL-separated.
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

bool HasArgument(int argc, char** argv, const char* word)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], word) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (HasArgument(argc, argv, "hang")) {
        for (;;)
            pause();
    }
    if (HasArgument(argc, argv, "flood")) {
        for (;;)
            std::fputs("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n", stdout);
    }
    if (HasArgument(argc, argv, "fail")) {
        std::fputs("\ntagrove: bad.jpg: the file is not an image\nsecond line\n", stderr);
        return 1;
    }
    for (int i = 1; i < argc; ++i)
        std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, stdout);
    return 0;
}
