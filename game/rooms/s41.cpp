// Stage 41, s41: the storm stage. It keeps the storm's enemies active and
// plays the wind's ambience. The instance routines set a droplet emitter that
// drops dirt, the water, a background layer, the storm's two weather zones, a
// camera stop, three shots set up as in flight, and the three projectile
// triggers that each hold one of those shots until a player touches it.
#include "game/assets/Assets.h"
#include "game/rooms/RoomCode.h"

namespace a = game::assets;

namespace {

Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

}  // namespace

KWL_ROOM(kwl_Room_s41_Create) {
    Call(room_Enter, 4, 0);
    global[g::keepActive] = Obj(a::oViraz);
    Call(sound_Ambience, Snd(a::kSoundWindAmbience), undefined, undefined, undefined, 0.7, undefined);
}

KWL_ROOM_CC(kwl_RoomCC_s41_0_Create) { self[type] = "DIRT"_s; }
KWL_ROOM_CC(kwl_RoomCC_s41_1_Create) { self[waterType] = 1; }
KWL_ROOM_CC(kwl_RoomCC_s41_2_Create) { self[scrollSpeedX] = -0.25; }
KWL_ROOM_CC(kwl_RoomCC_s41_3_Create) {
    self[rain] = 100;
    self[speed_Rain] *= 50;
    self[wind] = -30;
    self[speed_Wind] *= 50;
    self[lightning] = 2;
    self[darkness] = 30;
    self[speed_Darkness] *= 0.1;
    self[spotlight] = 0;
    self[dontDestroy] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s41_4_Create) {
    self[backgroundColour] = 3808542;
    self[newTime] = 0.058823529411764705;
    self[rain] = 0;
    self[wind] = -10;
    self[lightning] = 0;
    self[spotlight] = 0;
    self[dontDestroy] = 1;
}
KWL_ROOM_CC(kwl_RoomCC_s41_5_Create) { self[ignoreY] = 1; }
// Routines 6 to 8: the three shots the triggers hold, each set up alike as a
// shot in flight, so that it flies once its trigger lets it go.
namespace {
struct FlyingShot final : kwl::Frame {
    void Run() {
        Lines();
        self[regionVariant] = 3;
        Call(set_Direction, -1, -1);
        self[shoot_Direction] = 1;
        self[shoot_Speed] = -1.16;
        self[dealsDamage] = 2;
        self[saved_DealsDamage] = 2;
        self[canBeJumped] = 0;
        self[canBeGroundPounded] = 0;
        self[soundLoops] = 1;
        self[trailSprite] = Spr(a::kSpriteFlyingShotTrail);
        self[isInView] = 1;
        self[isSpawned] = 1;
        self[despawns] = 0;
    }
};
}  // namespace
KWL_ROOM_CC_FRAME(kwl_RoomCC_s41_6_Create, FlyingShot);
KWL_ROOM_CC_FRAME(kwl_RoomCC_s41_7_Create, FlyingShot);
KWL_ROOM_CC_FRAME(kwl_RoomCC_s41_8_Create, FlyingShot);
// Routines 9 to 11: each projectile trigger's shot.
KWL_ROOM_CC(kwl_RoomCC_s41_9_Create) { self[target_Object] = Inst(143185); }
KWL_ROOM_CC(kwl_RoomCC_s41_10_Create) { self[target_Object] = Inst(143186); }
KWL_ROOM_CC(kwl_RoomCC_s41_11_Create) { self[target_Object] = Inst(143184); }
