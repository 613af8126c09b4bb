// The demo game's data package: the game header, the code table naming the
// demo's routines, its objects and its two rooms. The build writes it beside
// the demo executable as "data.win"; tests build it in memory.
#pragma once

#include <cstdint>
#include <vector>

namespace pack {
class Builder;
}

namespace demo {

// Adds every chunk of the demo package to the builder.
void WritePackage(pack::Builder& builder);
// The whole package, laid out.
std::vector<uint8_t> BuildPackage();

}  // namespace demo
