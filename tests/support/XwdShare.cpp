// xwd_share <file> <rrggbb>: prints how many pixels in a thousand of an XWD
// screenshot have the colour (every fourth pixel of every fourth row), so that
// a script taking shots of a window can stop once what it waits for shows.
// Exit codes: 0 printed; 1 the file is no 32-bit XWD screenshot; 2 bad usage.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/Xwd.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: xwd_share <file> <rrggbb>\n", stderr);
        return 2;
    }
    char* end = nullptr;
    const unsigned long rgb = std::strtoul(argv[2], &end, 16);
    if (end == argv[2] || *end != '\0' || rgb > 0xFFFFFF) {
        std::fputs("xwd_share: the colour is six hexadecimal digits\n", stderr);
        return 2;
    }
    xwdtest::Screenshot shot;
    std::string why;
    if (!xwdtest::ReadXwd(argv[1], &shot, &why)) {
        std::fprintf(stderr, "xwd_share: %s: %s\n", argv[1], why.c_str());
        return 1;
    }
    std::printf("%d\n", xwdtest::SharePerMille(shot, uint32_t(rgb)));
    return 0;
}
