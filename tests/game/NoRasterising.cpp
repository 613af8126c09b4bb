// Linked into a test program whose cases check what the game does, never
// pixels: its frames run the whole draw (every draw event, every call of the
// graphics device) on Mesa's no-op driver, which rasterises nothing. On the
// software rasteriser the game's frames cost ten times as long and more, all
// of it in drawing nobody looks at. Set before main, so before the device
// opens; a value given from outside stays. A case that reads what was drawn
// belongs in a program without this file.
#include <stdlib.h>

namespace {

[[maybe_unused]] const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

}  // namespace
