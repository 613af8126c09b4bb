// The minigame checkpoint: a hidden marker that becomes the respawn point
// when a player first touches it.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

}  // namespace

KWL_EVENT(kwl_Object_oMinigame_Checkpoint_Create_0) {
    self[hide] = 1;
    self[isActive] = 0;
}

// Taken once, by the first player to touch it: the stage manager respawns
// the players here.
KWL_EVENT(kwl_Object_oMinigame_Checkpoint_Collision_pPlayer) {
    if (IsTrue(self[isActive])) return;
    const Val checkpoint = self[id];
    for (auto manager : With(Obj(a::oStage))) self[minigame_Checkpoint] = checkpoint;
    self[isActive] = 1;
}

