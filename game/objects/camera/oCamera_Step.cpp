// The camera's step and draw-end events. The step asks the stage manager for
// an activation wave and for an in-view rebuild as the view travels, and every
// fifth step refreshes the player characters' flags, tints and draw depths.
// The draw end outlines the focus column and the view in the debug modes.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::kOverlaySprite;
using game::assets::kZiv;
using game::assets::oStage;
using game::assets::pPlayer;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// The step does nothing during a room's first steps.
constexpr double kQuietSteps = 5;
// Activation waves: the period of a still view and the travel that asks for
// one at once.
constexpr double kWavePeriod = 30;
constexpr double kWaveTravelX = 40;
constexpr double kWaveTravelY = 20;
// The in-view lists are rebuilt after this much travel.
constexpr double kInViewTravelX = 20;
constexpr double kInViewTravelY = 10;
// Steps between refreshes of the player characters.
constexpr double kPlayerPeriod = 5;
constexpr int32_t kStateLeader = 26;
constexpr int32_t kStateLocked = 34;

// Colours of the debug overlay, red in the low byte.
constexpr double kWhite = 16777215;
constexpr double kOuterColour = 15789713;
constexpr double kInnerColour = 8052214;

}  // namespace

// Depth and tint of a player character in normal play (self = the character).
struct CameraStep : kwl::Frame {
    void Run();
    void Refresh();
    void NormalPlay();
    void PartnerDepth(const Val& depthValue);
};

void CameraStep::Run() {
    if (!Gt(global[g::frameCount_Room], kQuietSteps)) return;
    Val vx = global[g::view_X];
    Val vy = global[g::view_Y];
    self[timer_DEACTIVATE] = self[timer_DEACTIVATE] - 1;
    bool wave = Not(self[timer_DEACTIVATE]);
    if (!wave) wave = Gt(Call(fn::point_distance, vx, 0, self[deactivateX], 0), kWaveTravelX);
    if (!wave) wave = Gt(Call(fn::point_distance, 0, vy, 0, self[deactivateY]), kWaveTravelY);
    if (wave) {
        self[timer_DEACTIVATE] = kWavePeriod;
        self[deactivateX] = vx;
        self[deactivateY] = vy;
        global[g::timer_DeactivationWave] = 1;
    }
    self[timer_PLAYER] = self[timer_PLAYER] - 1;
    if (Not(self[timer_PLAYER])) {
        self[timer_PLAYER] = kPlayerPeriod;
        Refresh();
    }
    bool rebuild = Gt(Call(fn::point_distance, vx, 0, self[inViewX], 0), kInViewTravelX);
    if (!rebuild) rebuild = Gt(Call(fn::point_distance, 0, vy, 0, self[inViewY]), kInViewTravelY);
    if (rebuild) {
        self[inViewX] = vx;
        self[inViewY] = vy;
        for (auto stage : With(Obj(oStage))) self[inViewTimer] = self[inViewTimerMax] - 1;
    }
}

void CameraStep::Refresh() {
    for (auto p : With(Obj(pPlayer))) {
        Val mode = global[g::mode_Minigame];
        if (Eq(mode, 0) || Eq(mode, 5)) {
            NormalPlay();
        } else if (Ne(mode, 3) && Eq(global[g::water_Speed_H], 0)) {
            self[depth] = IsTrue(self[isDying]) ? Val(global[g::layer_Screen] + 50) : Val(global[g::layer_Player]);
            self[image_blend] = Call(fn::make_colour_hsv, 0, 0, 255);
        }
    }
}

// The partner's depth is written only when the partner exists.
void CameraStep::PartnerDepth(const Val& depthValue) {
    for (auto partner : With(self[otherPlayer])) self[depth] = depthValue;
}

void CameraStep::NormalPlay() {
    Call(player_SetCharacter);
    if (IsTrue(self[isDuck]) || Not(self[flag_DropDash])) {
        bool grey = Not(self[isPlayer]) && Ne(Of(self[otherPlayer])[baseState], kStateLeader) &&
                    Not(Of(self[otherPlayer])[substate_THROW_PLAYER]) && Not(Of(self[otherPlayer])[animation_Dance]);
        self[image_blend] = Call(fn::make_colour_hsv, 0, 0, grey ? 175 : 255);
    }
    if (IsTrue(self[isPlayer])) {
        bool doubled = IsTrue(self[hasCompanion]) && Not(Of(self[otherPlayer])[visible]) &&
                       Not(Of(self[otherPlayer])[isPlayer]);
        self[doubleMount] = doubled ? 1 : 0;
        if (Not(Call(fn::instance_exists, self[onMovingPlatform]))) self[onMovingPlatform] = -4;
        self[isHasty] = global[g::option_Gameplay_Hasty];
        self[gravity_Direction] = global[g::gravity_Direction];
        Val drop = self[isDropDepth];
        bool dropping = Gt(Abs(drop), 0.5);
        if (IsTrue(self[isDying])) {
            self[depth] = global[g::layer_Objects_Front] + 50;
        } else if (dropping && IsTrue(drop)) {
            self[depth] = global[g::layer_Collision];
            PartnerDepth(IsTrue(self[substate_THROW_PLAYER]) ? Val(global[g::layer_Player] + 1) : Val(self[depth] + 1));
        } else if (dropping) {
            self[depth] = global[g::layer_Water_Front] + 100;
            PartnerDepth(IsTrue(self[substate_THROW_PLAYER]) ? Val(global[g::layer_Player] + 1) : Val(self[depth] + 1));
        } else if (Eq(self[state_MOUNT_ID], Obj(kZiv)) && IsTrue(self[substate_GROUNDPOUND_LANDING])) {
            if (Ne(self[baseState], kStateLocked)) self[depth] = global[g::layer_Objects] + 25;
            self[image_blend] = Call(fn::make_colour_hsv, 0, 0, 200);
        } else if (Eq(global[g::water_Speed_H], 0)) {
            self[depth] = global[g::layer_Player];
            PartnerDepth(global[g::layer_Player] + 1);
        }
    }
    if (Not(self[isPlayer]) && IsTrue(self[isCompanion])) Call(reset_Walk);
}

KWL_EVENT_FRAME(kwl_Object_oCamera_Step_0, CameraStep);

namespace {

void Line(kwl::Frame& f, const Val& lx, const Val& ly, double w, double h, double colour, double alpha) {
    f.Call(fn::draw_sprite_ext, Spr(kOverlaySprite), 0, lx, ly, w, h, 0, colour, alpha);
}

}  // namespace

KWL_EVENT(kwl_Object_oCamera_Draw_73) {
    if (IsTrue(global[g::option_Debug_Collision])) {
        Line(*this, self[x] - 15, self[y] - 300, 1, 600, kWhite, 0.25);
        Line(*this, self[x] + 14, self[y] - 300, 1, 600, kWhite, 0.25);
    }
    if (!IsTrue(global[g::option_Debug_Camera])) return;
    Val vx = global[g::view_X];
    Val vy = global[g::view_Y];
    Val vx2 = global[g::view_X2];
    Val vy2 = global[g::view_Y2];
    Line(*this, vx - 320, vy - 180, 960, 1, kOuterColour, 1);
    Line(*this, vx - 320, vy2 + 180, 960, 1, kOuterColour, 1);
    Line(*this, vx - 320, vy - 180, 1, 540, kOuterColour, 1);
    Line(*this, vx2 + 320, vy - 180, 1, 540, kOuterColour, 1);
    Line(*this, vx + 1, vy + 1, 318, 1, kInnerColour, 1);
    Line(*this, vx + 1, vy2 - 1, 318, 1, kInnerColour, 1);
    Line(*this, vx + 1, vy + 1, 1, 178, kInnerColour, 1);
    Line(*this, vx2 - 1, vy + 1, 1, 178, kInnerColour, 1);
}
