// The scenery script file: which moth hut an instance is. A hut and the
// overworld's marker of the same hut share a row of the hut table.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

struct HutObject {
    int32_t object;
    double number;
};
// Compared in this order.
constexpr HutObject kHuts[] = {
    {a::kMothHut1, 1}, {a::kMothHutMarker1, 1}, {a::kMothHut2, 2}, {a::kMothHutMarker2, 2},
    {a::kMothHut3, 3}, {a::kMothHutMarker3, 3}, {a::kMothHut4, 4}, {a::kMothHutMarker4, 4},
    {a::kMothHut5, 5}, {a::kMothHutMarker5, 5},
};

}  // namespace

// function scenery_MothHutNumber(): the shared stage-object variables, then
// hutNumber from the caller's object; an object not in the table keeps its
// hutNumber.
KWL_ROUTINE(kwl_Script_scenery_MothHutNumber, 0) {
    Call(object_Variables);
    for (const HutObject& hut : kHuts) {
        if (Eq(self[object_index], AssetRef(REF_OBJECT, hut.object))) {
            self[hutNumber] = hut.number;
            return;
        }
    }
}

// Runs once at start-up: the file's function becomes a global of its name.
KWL_ROUTINE(kwl_GlobalScript_script_scenery, 0) {
    global[g::scenery_MothHutNumber] = Method(scenery_MothHutNumber.routine);
}
