// Writes the demo package: `demo_pack <output file>`. The build runs it to
// put "data.win" beside the demo executable.
//
// Exit codes: 0 written, 1 the file could not be written, 2 bad usage.
#include <cstdio>

#include "demo/DemoPackage.h"
#include "tools/pack/Pack.h"

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::fputs("usage: demo_pack <output file>\n", stderr);
        return 2;
    }
    try {
        pack::Builder builder;
        demo::WritePackage(builder);
        builder.WriteFile(argv[1]);
    } catch (const pack::PackError& e) {
        std::fprintf(stderr, "demo_pack: %s\n", e.what());
        return 1;
    }
    return 0;
}
