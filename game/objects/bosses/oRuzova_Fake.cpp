// Ruzova met in an ordinary stage: it faces the first player and, once that
// player has come within reach, runs off toward increasing x, speeding up to
// its top speed. It has no health and never acts on the players.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// How near the player must come to make it run, and how it speeds up.
constexpr double kReach = 60;
constexpr double kRunAccel = 0.1;
constexpr double kRunSpeed = 2.35;

}  // namespace

KWL_EVENT(kwl_Object_oRuzova_Fake_Create_0) {
    EventInherited();
    Call(emitter_Create);
    self[move_Direction] = 0;
    self[accel_Move] = 0;
    Call(hover_Start, 0.05, undefined, 1);
}

// No pause test: it turns, sways and runs while the game is paused too.
KWL_EVENT(kwl_Object_oRuzova_Fake_Step_1) {
    // With no player in the room there is nobody to face or flee; it keeps
    // its facing and its speed. Reading the first player's position with no
    // player at all would stop the game with a runtime error in every frame
    // a room holds this actor without a player, so that read is skipped.
    const bool anyPlayer = IsTrue(Call(fn::instance_exists, Obj(a::pPlayer)));
    if (anyPlayer) self[image_xscale] = Sign(Of(Obj(a::pPlayer))[x] - self[x]);
    Call(hover_Update);
    if (anyPlayer && Lt(Call(fn::point_distance, self[x], self[y], Of(Obj(a::pPlayer))[x], Of(Obj(a::pPlayer))[y]),
                        kReach)) {
        self[accel_Move] = Clamp(self[accel_Move] + kRunAccel, 0, kRunSpeed);
    }
    self[x] += self[accel_Move];
}

KWL_EVENT(kwl_Object_oRuzova_Fake_Other_7) {
    Call(sfx_Play, Snd(a::kSoundRuzovaSpin), 100, 0, 0.7, undefined, undefined, undefined, 1);
}

KWL_EVENT(kwl_Object_oRuzova_Fake_Draw_0) {
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[x], self[y], self[image_xscale],
         self[image_yscale], self[image_angle], self[image_blend], self[image_alpha]);
}
