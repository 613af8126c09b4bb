// The player parent, pPlayer: the object both player objects inherit from.
// Its alarm plays the mount sound a moment after mounting; its draw events
// draw the player (once per copy) and, over opaque water, a flat silhouette of it.
#include "game/names/Names.h"

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// The screen object the GUI and collectible-counter scripts address.
constexpr int32_t kScreenObject = 1123;
constexpr int32_t kCanvasSprite = 513;
constexpr int32_t kEchoSprite = 244;
// The mount sound, by the mount object ridden; anything else plays the last.
struct MountSound {
    int32_t mount;
    int32_t sound;
};
const MountSound kMountSounds[] = {{1099, 284}, {476, 280}, {547, 281}, {549, 282}, {199, 279}};
constexpr int32_t kOtherMountSound = 389;
// The silhouette's fog colour: a dark violet.
constexpr int32_t kSilhouetteColour = 1575439;
constexpr int32_t kWhite = 16777215;

}  // namespace

KWL_EVENT(kwl_Object_pPlayer_Alarm_0) {
    int32_t sound = kOtherMountSound;
    for (const MountSound& each : kMountSounds) {
        if (Eq(self[state_MOUNT_ID], Obj(each.mount))) {
            sound = each.sound;
            break;
        }
    }
    Call(sfx_Play, Snd(sound), 100, 0, undefined, undefined, undefined, undefined, undefined, undefined);
}

KWL_EVENT(kwl_Object_pPlayer_Draw_73) {
    if (Ne(self[draw], 2)) return;
    Call(fn::gpu_set_fog, 1, kSilhouetteColour, 0, 1);
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[drawOffset_X], self[drawOffset_Y],
         self[drawSquish_X], self[drawSquish_Y], 0, self[image_blend], self[silhouetteAlpha]);
    Call(fn::gpu_set_fog, 0, kWhite, 0, 0);
}

// Draws the player once per entry of its copy list, from the last entry down
// to the first: 1 the plain copy, 2 a copy shifted sideways, 3 a copy shifted
// vertically (the copies that show a player wrapping across the room edge).
KWL_EVENT(kwl_Object_pPlayer_Draw_0) {
    Val i = self[drawDoubleLength];
    for (int64_t n = ToInt(i) + 1; n > 0; --n) {
        Val kind = self[drawDouble][i];
        bool mounted = IsTrue(self[doubleMount]);
        if (Eq(kind, 1)) {
            if (mounted) {
                Call(drawEvent_Player, undefined, undefined, self[drawMountX], self[drawMountY], undefined, undefined);
            } else {
                Call(drawEvent_Player, undefined, undefined, undefined, undefined, undefined, undefined);
            }
        } else if (Eq(kind, 2)) {
            if (mounted) {
                Call(drawEvent_Player, self[drawDouble_X], undefined, self[drawDoubleMountX], self[drawMountY], undefined,
                     undefined);
            } else {
                Call(drawEvent_Player, self[drawDouble_X], undefined, self[drawDouble_X2], undefined, undefined,
                     undefined);
            }
        } else if (Eq(kind, 3)) {
            if (mounted) {
                Call(drawEvent_Player, undefined, self[drawDouble_Y], self[drawMountX], self[drawDoubleMountY], undefined,
                     undefined);
            } else {
                Call(drawEvent_Player, undefined, self[drawDouble_Y], undefined, self[drawDouble_Y2], undefined,
                     undefined);
            }
        }
        i = i - 1;
    }
}
