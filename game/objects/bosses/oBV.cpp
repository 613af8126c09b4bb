// The BV boss: a table of thirteen poses, each a body sprite and the overlay
// drawn over it while the boss is angry, and the method that keeps the pose
// in step with the sprite its director chose. Its animation end finishes or
// loops the poses' animations; its draw shows the body, then the overlay.
// Its set-up at room start is with the other bosses'.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

bool Showing(kwl::Frame& f, int32_t sprite) { return kwl::Eq(f.self[sprite_index], Spr(sprite)); }

// The pose table as the create writes it, row by row: the body sprite, then
// the angry overlay (-1 where a row has no entry there). Row 10 has no
// overlay; row 11 has no body, so its entry 0 is the number 0 that the
// growth of the row leaves.
constexpr int32_t kNone = -1;
constexpr int32_t kPoses[][2] = {
    {a::kSpriteBVPose0, a::kSpriteBVPose0Angry},   {a::kSpriteBVPose1, a::kSpriteBVPose1Angry},
    {a::kSpriteBVPose2, a::kSpriteBVPose2Angry},   {a::kSpriteBVPose3, a::kSpriteBVPose3Angry},
    {a::kSpriteBVPose4, a::kSpriteBVPose4Angry},   {a::kSpriteBVPose5, a::kSpriteBVPose5Angry},
    {a::kSpriteBVPose6, a::kSpriteBVPose6Angry},   {a::kSpriteBVPose7, a::kSpriteBVPose7Angry},
    {a::kSpriteBVPose8, a::kSpriteBVPose8Angry},   {a::kSpriteBVPose9, a::kSpriteBVPlainOverlay},
    {a::kSpriteBVPose10, kNone},                   {kNone, a::kSpriteBVPlainOverlay},
    {a::kSpriteBVPose12, a::kSpriteBVPlainOverlay},
};

}  // namespace

// Keeps sprite_Pose on the row of the current body sprite; a new sprite
// restarts its animation. The mask is always the first pose's body.
KWL_ROUTINE_NAMED(bv_bossPose, "kwl_Script_boss_Pose@kwl_Object_oBV_Create_0", 0) {
    if (!Eq(self[sprite_index], self[spriteArray][self[sprite_Pose]][0])) {
        Val poses = Call(fn::array_length, self[spriteArray]);
        for (Val i = 0; Lt(i, poses); i = i + 1) {
            if (Eq(self[spriteArray][i][0], self[sprite_index])) {
                self[sprite_Pose] = i;
                break;
            }
        }
        self[image_index] = 0;
    }
    self[mask_index] = Spr(a::kSpriteBVPose0);
}

KWL_EVENT(kwl_Object_oBV_Create_0) {
    EventInherited();
    self[boss_Pose] = Method(bv_bossPose);
    Val facing = Sign(self[image_xscale]);
    Call(set_Direction, facing, facing);
    self[sprite_Pose] = 0;
    self[spriteArray] = -1;
    for (int pose = 0; pose < int(sizeof kPoses / sizeof kPoses[0]); ++pose) {
        for (int entry = 0; entry < 2; ++entry) {
            if (kPoses[pose][entry] != kNone) self[spriteArray][pose][entry] = Spr(kPoses[pose][entry]);
        }
    }
}

KWL_EVENT(kwl_Object_oBV_Other_7) {
    if (Showing(*this, a::kSpriteBVPose9)) {
        self[sprite_index] = Spr(a::kSpriteBVPose0);
        self[image_index] = 0;
    } else if (Showing(*this, a::kSpriteBVPose12)) {
        self[sprite_index] = Spr(a::kSpriteBVPose4);
        self[image_index] = 0;
    } else if (Showing(*this, a::kSpriteBVPose2)) {
        // The opening frames play once; the loop runs on from frame 6.
        self[image_index] = 6;
    } else if (Showing(*this, a::kSpriteBVPose3)) {
        self[sprite_index] = Spr(a::kSpriteBVPose2);
        self[image_index] = 0;
    } else if (Showing(*this, a::kSpriteBVPose6)) {
        self[image_index] = 16;
    } else if (Showing(*this, a::kSpriteBVPose7)) {
        self[image_index] = 12;
    } else if (Showing(*this, a::kSpriteBVPose8)) {
        self[image_index] = 16;
    }
    CallMethod(self[boss_Pose]);
}

KWL_EVENT(kwl_Object_oBV_Draw_0) {
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[drawOffset_X], self[drawOffset_Y],
         self[drawSquish_X], self[drawSquish_Y], self[image_angle], self[image_blend], self[drawAlpha]);
    if (!IsTrue(self[isAngry])) return;
    // A pose without an overlay (pose 10) draws the body alone.
    Val row = self[spriteArray][self[sprite_Pose]];
    if (Lt(Call(fn::array_length, row), 2)) return;
    Call(fn::draw_sprite_ext, row[1], self[image_index], self[drawOffset_X], self[drawOffset_Y], self[drawSquish_X],
         self[drawSquish_Y], self[image_angle], self[image_blend], self[drawAlpha]);
}
