// The package command: `pack demo <output file>` writes a small package: a
// game header and a code table naming one script, no room. The demo game's
// own package, with its objects and rooms, is written by demo/demo_pack
// beside the demo executable, whose routines it names.
//
// Exit codes: 0 written, 1 the package could not be written, 2 bad usage.
#include <cstdio>
#include <cstring>

#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"

namespace {

const char kUsage[] =
    "usage: pack demo <output file>\n"
    "  demo   write the demo package to <output file>\n";

// Display name of the demo game.
const char kDisplayName[] = "Kilnworks Demo";

// The script the code table names.
const char kDemoScript[] = "kwl_Script_demo_hello";

// The package: the game header naming the demo, with the window size and
// frame rate the runner opens with, the code table naming one script, and the
// string pool its texts live in.
void BuildDemo(pack::Builder& b) {
  pack::GeneralInfo general;
  general.fileName = kDisplayName;
  general.configName = "Default";
  general.projectName = kDisplayName;
  general.displayName = kDisplayName;
  general.windowWidth = 640;
  general.windowHeight = 480;
  general.frameRate = 60.0f;
  pack::WriteGeneral(b, general);
  pack::WriteCode(b, {kDemoScript}, general.formatVersion);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "demo") != 0 || argv[2][0] == '\0') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    pack::Builder b;
    BuildDemo(b);
    b.WriteFile(argv[2]);
  } catch (const pack::PackError& e) {
    std::fprintf(stderr, "pack: %s\n", e.what());
    return 1;
  }
  return 0;
}
