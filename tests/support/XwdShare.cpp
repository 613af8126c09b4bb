// xwd_share <file> <rrggbb> [<left> <top> <right> <bottom>]: prints how many
// pixels in a thousand of an XWD screenshot, or of the part given in
// thousandths of its width and height, have the colour, so that a script
// taking shots of a window can stop once what it waits for shows.
// Exit codes: 0 printed; 1 the file is no 32-bit XWD screenshot; 2 bad usage.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/Xwd.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 7) {
        std::fputs("usage: xwd_share <file> <rrggbb> [<left> <top> <right> <bottom>]\n", stderr);
        return 2;
    }
    char* end = nullptr;
    const unsigned long rgb = std::strtoul(argv[2], &end, 16);
    if (end == argv[2] || *end != '\0' || rgb > 0xFFFFFF) {
        std::fputs("xwd_share: the colour is six hexadecimal digits\n", stderr);
        return 2;
    }
    xwdtest::Region part;
    if (argc == 7) {
        int* sides[] = {&part.left, &part.top, &part.right, &part.bottom};
        for (int i = 0; i < 4; ++i) {
            const long v = std::strtol(argv[3 + i], &end, 10);
            if (end == argv[3 + i] || *end != '\0' || v < 0 || v > 1000) {
                std::fputs("xwd_share: the part's sides are thousandths, 0 to 1000\n", stderr);
                return 2;
            }
            *sides[i] = int(v);
        }
        if (part.left >= part.right || part.top >= part.bottom) {
            std::fputs("xwd_share: the part is empty\n", stderr);
            return 2;
        }
    }
    xwdtest::Screenshot shot;
    std::string why;
    if (!xwdtest::ReadXwd(argv[1], &shot, &why)) {
        std::fprintf(stderr, "xwd_share: %s: %s\n", argv[1], why.c_str());
        return 1;
    }
    std::printf("%d\n", xwdtest::SharePerMille(shot, uint32_t(rgb), part));
    return 0;
}
