// Vector sprite blocks of both kinds: the readers, then sprites loading the
// block. The first byte chooses the kind.
#include "runner/sprite/Sprite.h"
#include "runner/sprite/VectorSprite.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    if (size == 0) return 0;
    CSprite s;
    if (data[0] % 2 == 0) {
        VectorData d;
        VectorData_Parse(data + 1, size - 1, &d);
        s.LoadVectorData(data + 1, size - 1, 1, 1);
    } else {
        VectorShapes v;
        VectorShapes_Parse(data + 1, size - 1, &v);
        s.LoadVectorShapes(data + 1, size - 1, 1, 1);
    }
    return 0;
}
