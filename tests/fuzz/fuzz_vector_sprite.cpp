// Kind-3 vector sprite blocks: the reader, then a sprite loading the block.
#include "runner/sprite/Sprite.h"
#include "runner/sprite/VectorSprite.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    VectorData d;
    VectorData_Parse(data, size, &d);
    CSprite s;
    s.LoadVectorData(data, size, 1, 1);
    return 0;
}
