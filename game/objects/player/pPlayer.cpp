// The player parent, pPlayer: the object both player objects inherit from.
// Its create event sets a new player up; its alarm plays the mount sound a
// moment after mounting; its animation end finishes one-shot poses; its room
// end stops the player's rumble and sounds; its draw events draw the player
// (once per copy) and, over opaque water, a flat silhouette of it.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// The screen object the GUI and collectible-counter scripts address.
using game::assets::kRirar;
using game::assets::kRivaza;
using game::assets::kZader;
using game::assets::oVorido;
using game::assets::oStage;
using game::assets::kCanvasSprite;
using game::assets::kEchoSprite;
// The mount whose ground-pound landing the animation end advances.
using game::assets::kZiv;
// A checkpoint number that means "none chosen yet".
constexpr int32_t kNoCheckpoint = 9999;
// The mount sound, by the mount object ridden; anything else plays the last.
struct MountSound {
    int32_t mount;
    int32_t sound;
};
const MountSound kMountSounds[] = {{kZader, 284}, {kZiv, 280}, {kRirar, 281}, {kRivaza, 282}, {oVorido, 279}};
using game::assets::kOtherMountSound;
// The silhouette's fog colour: a dark violet.
constexpr int32_t kSilhouetteColour = 1575439;
constexpr int32_t kWhite = 16777215;

}  // namespace

KWL_EVENT(kwl_Object_pPlayer_Create_0) {
    EventInherited();
    if (Eq(global[g::player_Checkpoint], kNoCheckpoint)) global[g::player_Checkpoint] = 0;
    Call(player_Respawn, undefined, undefined);
    self[mothMode] = 1;
    // The first player made also makes the screen object.
    if (Not(Call(fn::instance_exists, Obj(oStage)))) {
        Call(fn::instance_create_layer, -9999, -9999, "Screen"_s, Obj(oStage));
    }
    Call(emitter_Create);
    self[pEmitter] = 1;
    // The overlays drawEvent_Player may add, all off.
    self[drawCanvas] = -1;
    self[drawCanvas][0] = 0;
    self[canvasFrame] = -1;
    self[canvasRange] = Call(fn::sprite_get_number, Spr(kCanvasSprite)) - 1;
    self[drawRirar] = 0;
    self[drawPip] = 0;
    self[drawSticky] = 0;
    // The echo: on flag, sprite, frame, frame advance, last frame, alpha.
    self[drawEcho] = -1;
    self[drawEcho][0] = 0;
    self[drawEcho][1] = Spr(kEchoSprite);
    self[drawEcho][2] = 0;
    self[drawEcho][3] = global[g::FPS][10];
    self[drawEcho][4] = Call(fn::sprite_get_number, self[drawEcho][1]) - 1;
    self[drawEcho][5] = 0;
}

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

// The animation has passed its last frame: a looping pose starts again
// (counting idle loops), a petting pose replays while its count lasts, and a
// one-shot pose holds its last frame and ends what it stood for.
KWL_EVENT(kwl_Object_pPlayer_Other_7) {
    if (IsTrue(self[sprite_Loop])) {
        Val pose = self[object_Sprite];
        if (Eq(pose, 35) || Eq(pose, 50)) {
            self[idleTimer] += 1;
        } else if (Eq(pose, 90) || Eq(pose, 91)) {
            self[idleTimer] = 0;
        }
        self[image_index] = 0;
    } else if (IsTrue(self[isPetting])) {
        self[isPetting] -= 1;
        self[image_index] = 0;
    } else {
        self[image_speed] = Call(imageSpeed_Scale, 0, undefined);
        self[image_index] = self[image_number] - 1;
        if (Eq(self[state_MOUNT_ID], Obj(kZiv))) {
            Val landing = self[substate_GROUNDPOUND_LANDING];
            if (IsTrue(landing) && (Lt(landing, 2) || Eq(landing, 3))) self[substate_GROUNDPOUND_LANDING] += 1;
        } else if (Eq(self[state], 13) || Eq(self[state], 38)) {
            Call(set_State, 0);
        }
        if (Ge(self[animation_Dance], 6)) self[animation_Dance] = 0;
    }
    self[lock_Pose] = 0;
}

KWL_EVENT(kwl_Object_pPlayer_Other_5) {
    EventInherited();
    Call(gamepad_Vibrate_Stop, 1);
    Call(player_ClearSounds, undefined, undefined);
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
