// Writes the game's stand-in package: `game_pack <output file>`. The build
// runs it to put "data.win" beside the game executable. It links the game's
// code, so the package's code entries name exactly the routines that exist.
//
// Exit codes: 0 written, 1 the file could not be written, 2 bad usage.
#include <cstdio>

#include "game/assets/Assets.h"
#include "game/package/GamePackage.h"
#include "tools/pack/Pack.h"

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::fputs("usage: game_pack <output file>\n", stderr);
        return 2;
    }
    try {
        pack::Builder builder;
        game::WritePackage(builder, game::assets::Game());
        builder.WriteFile(argv[1]);
    } catch (const pack::PackError& e) {
        std::fprintf(stderr, "game_pack: %s\n", e.what());
        return 1;
    }
    return 0;
}
