// The fourth boss's bees: the waves it summons start beyond the room's edge
// and fly across the arena, and the bees of its defeat fly off from the
// arena's centre. The fight waits until every bee is gone, so a bee that
// leaves the room after it has set off takes itself out; one that starts
// outside the room is left alone until it has flown in and out again.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

void GoneOnceFlownOut(kwl::Frame& f) {
    if (kwl::Eq(f.self[x], f.self[xstart])) return;
    f.Call(fn::instance_destroy);
}

}  // namespace

KWL_EVENT(kwl_Object_oBeevy_Boss4_Other_0) { GoneOnceFlownOut(*this); }
KWL_EVENT(kwl_Object_oBeevy_Boss4Lead_Other_0) { GoneOnceFlownOut(*this); }
