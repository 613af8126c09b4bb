// The package command: `pack demo <output file>` writes the demo package the
// runner is started on.
//
// Exit codes: 0 written, 1 the package could not be written, 2 bad usage.
#include <cstdio>
#include <cstring>

#include "tools/pack/Pack.h"

namespace {

const char kUsage[] =
    "usage: pack demo <output file>\n"
    "  demo   write the demo package to <output file>\n";

// Display name of the demo game.
const char kDisplayName[] = "Kilnworks Demo";

// The demo package: the string pool holding the display name, and a "DEMO"
// chunk listing two records that each name a string, so the runner has
// chunks, offsets and strings to walk.
void BuildDemo(pack::Builder& b) {
  const char* const recordNames[] = {kDisplayName, "Hello from the data package"};
  pack::Chunk demo = b.AddChunk("DEMO");
  std::vector<pack::Label> slots = demo.OffsetList(2, "DEMO record");
  for (size_t i = 0; i < slots.size(); ++i) {
    demo.Bind(slots[i]);
    demo.Str(recordNames[i]);
  }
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
