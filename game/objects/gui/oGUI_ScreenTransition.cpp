// The screen-transition object: covers the screen, makes the pending room
// change while covered (holding for the soul-link animation when two linked
// players are alive) and uncovers it. Its instance is persistent, so it
// finishes in the new room. This file holds its variables, the phase machine
// (begin step), the request step, room start and end, destroy, and the two
// particle methods of the soul-link burst.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The largest scales of the zoom kinds and of the shape mask.
constexpr double kMaskMax = 18;
// Growth of the zoom kinds per frame.
constexpr double kWarpEase = 0.145;
// A pause of this length never counts down.
constexpr double kNoPause = 9999;
// The centre of the 320 x 180 GUI space.
constexpr double kCentreX = 160;
constexpr double kCentreY = 90;
// The soul-link animation's finished stage.
constexpr double kLinkDone = 9999;
// Particle records: sprite, frame, x, y, horizontal and vertical speed, live.
constexpr int kParticleSlots = 10;
enum { kPSprite, kPFrame, kPX, kPY, kPSpeedX, kPSpeedY, kPLive };

}  // namespace

// createParticles(slot, live = 0): one burst particle at the GUI centre with
// a random frame and a speed of at least 0.5 on each axis.
KWL_ROUTINE_NAMED(kwl_Script_createParticles_oGUI_ScreenTransition,
                  "kwl_Script_createParticles@kwl_Object_oGUI_ScreenTransition_Create_0", 2) {
    Val slot = arg(0);
    Val live = arg(1, 0);
    self[animation_SoulLinkParticle][slot][kPLive] = live;
    self[animation_SoulLinkParticle][slot][kPSprite] = Spr(a::kSpriteSoulLinkParticle);
    self[animation_SoulLinkParticle][slot][kPFrame] = IRandomRange(0, 2);
    self[animation_SoulLinkParticle][slot][kPX] = kCentreX;
    self[animation_SoulLinkParticle][slot][kPY] = kCentreY;
    Val v = IRandomRange(-10, 10) * 0.5;
    if (Eq(v, 0)) v = 1;
    self[animation_SoulLinkParticle][slot][kPSpeedX] = v;
    v = IRandomRange(-10, 10) * 0.5;
    if (Eq(v, 0)) v = -1;
    self[animation_SoulLinkParticle][slot][kPSpeedY] = v;
}

// moveParticles(): animates and moves every live particle one frame (a
// particle whose animation ends still moves this once); returns how many
// were not live.
KWL_ROUTINE_NAMED(kwl_Script_moveParticles_oGUI_ScreenTransition,
                  "kwl_Script_moveParticles@kwl_Object_oGUI_ScreenTransition_Create_0", 0) {
    Val finished = 0;
    Val slots = self[animation_SoulLinkParticles];
    for (Val i = 0; Lt(i, slots); i += 1) {
        if (IsTrue(self[animation_SoulLinkParticle][i][kPLive])) {
            self[animation_SoulLinkParticle][i][kPFrame] += self[animation_SoulLinkParticleFrameRate];
            if (Ge(self[animation_SoulLinkParticle][i][kPFrame], self[animation_SoulLinkParticleFrames])) {
                self[animation_SoulLinkParticle][i][kPLive] = 0;
            }
            self[animation_SoulLinkParticle][i][kPX] += self[animation_SoulLinkParticle][i][kPSpeedX];
            self[animation_SoulLinkParticle][i][kPY] += self[animation_SoulLinkParticle][i][kPSpeedY];
        } else {
            finished += 1;
        }
    }
    Return(finished);
}

KWL_EVENT(kwl_Object_oGUI_ScreenTransition_Create_0) {
    Call(object_Variables);
    Call(text_Variables);
    self[owMarker] = -4;
    self[canDrawText] = 1;
    Call(store_Text, 0, 0, " "_s, 1, 16777215, 0, undefined, undefined, undefined, undefined, 64);

    // Phases.
    self[isActive] = 0;
    self[tInit] = 0;
    self[tTimeRemaining] = 0;
    self[transitionPause] = kNoPause;
    for (int p = 0; p < 2; ++p) {
        self[transitionTime][p] = 30;
        self[transition][p] = Spr(a::kSpriteTransitionRetry);
        self[transitionFrame][p] = 0;
        self[transitionDir][p] = 0;
        self[transitionAlpha][p] = 0;
        self[transitionMove][p] = 0;
        self[transitionWarpEase][p] = kWarpEase;
    }
    self[transitionAlphaFade] = -1;
    self[transitionShapeEase][0] = 0.3 + 0.05 * global[g::option_Gameplay_Hasty];
    self[transitionShapeEase][1] = 0.17;

    // Drawing.
    self[drawSprite] = self[transition][0];
    self[drawIndex] = self[transitionFrame][0];
    self[drawAlpha] = self[transitionAlpha][0];
    self[drawOffset] = 1;
    self[progressX] = 0;
    self[progressY] = 0;
    self[tDistance] = 0;
    self[tDistancePerFrame] = 0;
    self[tAlphaPerFrame] = 0;
    self[image_xscale] = 1;
    self[image_yscale] = 1;
    self[tWarpMax] = kMaskMax;
    self[tShapeMax] = kMaskMax;
    self[tShapeMask] = 0;
    self[tBonusMask] = 0;
    self[mask_surface] = -1;
    self[transitionTarget] = Obj(a::pPlayer);

    // Room change.
    self[warp] = -1;
    self[warpCount] = 0;
    self[returnX] = 0;
    self[returnY] = 0;
    self[bonus] = 0;
    self[fadeMusic] = -1;

    // Soul-link animation.
    self[soloMode] = IsTrue(global[g::mode_Solo]) ? Val(global[g::mode_Solo] - 1) : Val(-1);
    self[animation_SoulLink] = 0;
    self[animation_SoulLinkSprite][0] = Spr(a::kSpriteSoulLinkDuck);
    self[animation_SoulLinkSprite][1] = Spr(a::kSpriteSoulLinkTurtle);
    for (auto one : With(Obj(a::kPlayerOne))) {
        if (IsTrue(self[isTurtle])) {
            Of(other)[animation_SoulLinkSprite][0] = Spr(a::kSpriteSoulLinkTurtle);
            Of(other)[animation_SoulLinkSprite][1] = Spr(a::kSpriteSoulLinkDuck);
        }
    }
    for (int k = 0; k < 2; ++k) {
        self[animation_SoulLinkFrame][k] = 0;
        self[animation_SoulLinkX][k] = 0;
        self[animation_SoulLinkY][k] = 0;
        self[animation_SoulLinkXScale][k] = 1;
        self[animation_SoulLinkYScale][k] = 1;
    }
    self[animation_SoulLinkFrames] = Call(fn::sprite_get_number, Spr(a::kSpriteSoulLinkDuck)) - 1;
    self[animation_SoulLinkFrameRate] = global[g::FPS][20];
    self[animation_SoulLinkHeartRate] = global[g::FPS][8];
    self[animation_SoulLinkSpeed] = 0;
    self[animation_SoulLinkAlpha] = 0;
    self[animation_Timer] = 0;
    self[destX] = -1;
    self[destY] = -1;
    self[destEase] = 0;
    self[animation_SoulLinkParticles] = kParticleSlots;
    self[animation_SoulLinkParticle] = -1;
    self[animation_SoulLinkSpawner] = 0;
    self[animation_SoulLinkSpawnTimer] = 1;
    self[animation_SoulLinkParticleFrameRate] = global[g::FPS][16];
    self[animation_SoulLinkParticleFrames] = Call(fn::sprite_get_number, Spr(a::kSpriteSoulLinkParticle));

    // Bonus title card: four space layers, the card and its ten pieces.
    const int32_t layers[] = {a::kSpriteSpaceLayer1, a::kSpriteSpaceLayer2, a::kSpriteSpaceLayer3,
                              a::kSpriteSpaceLayer4};
    for (int k = 0; k < 4; ++k) {
        self[sprite][k] = Spr(layers[k]);
        self[sW][k] = Call(fn::sprite_get_width, Spr(layers[k]));
        self[sH][k] = Call(fn::sprite_get_height, Spr(layers[k]));
        self[mX][k] = 0;
        self[mY][k] = 0;
    }
    self[card] = Spr(a::kSpriteBonusCardNone);
    for (int k = 0; k < 10; ++k) {
        self[layerX][k] = 160;
        self[layerY][k] = 80;
    }

    self[returnRoom] = self[room];
    self[createParticles] = Method(kwl_Script_createParticles_oGUI_ScreenTransition);
    self[moveParticles] = Method(kwl_Script_moveParticles_oGUI_ScreenTransition);
}

KWL_EVENT(kwl_Object_oGUI_ScreenTransition_Destroy_0) {
    if (IsTrue(Call(fn::surface_exists, self[mask_surface]))) Call(fn::surface_free, self[mask_surface]);
    Call(clear_Surface_Text);
}

namespace {

// What a zoom kind does each frame: grows (in) while below the largest
// scale or shrinks (out) while above 0.1, each axis on its own.
void Zoom(kwl::Frame& f, int p) {
    Val ease = f.self[transitionWarpEase][p] + 1;
    if (p == 0) {
        if (Lt(f.self[image_xscale], f.self[tWarpMax])) f.self[image_xscale] *= ease;
        if (Lt(f.self[image_yscale], f.self[tWarpMax])) f.self[image_yscale] *= ease;
    } else {
        if (Gt(f.self[image_xscale], 0.1)) f.self[image_xscale] /= ease;
        if (Gt(f.self[image_yscale], 0.1)) f.self[image_yscale] /= ease;
    }
}

// One frame of the phase's kind (p 0 in, 1 out).
void KindStep(kwl::Frame& f, int p) {
    const auto& self = f.self;
    const auto& global = f.global;
    Val kind = self[transitionDir][p];
    if (Eq(kind, 0)) {
        if (p == 0 && Lt(self[drawAlpha], self[transitionAlpha][1])) self[drawAlpha] += self[tAlphaPerFrame];
        if (p == 1 && Gt(self[drawAlpha], 0)) self[drawAlpha] -= self[tAlphaPerFrame];
    } else if (Eq(kind, 1)) {
        self[progressX] += self[tDistancePerFrame] * self[transitionMove][p];
    } else if (Eq(kind, 2)) {
        self[progressY] += self[tDistancePerFrame] * self[transitionMove][p];
    } else if (Eq(kind, 3) || Eq(kind, 4) || Eq(kind, 5) || Eq(kind, 7)) {
        if (Eq(kind, 7)) {
            for (auto point : f.With(Obj(a::kTransitionZoomPoint))) {
                f.Of(f.other)[drawOffset_X] = self[x] + 3 - global[g::view_X];
                f.Of(f.other)[drawOffset_Y] = self[y] - 2 - global[g::view_Y];
            }
        }
        Zoom(f, p);
    } else if (Eq(kind, 6)) {
        self[tShapeMask] = 1;
        Val ease = self[transitionShapeEase][p] + 1;
        for (kwl::Var* scale : {&image_xscale, &image_yscale}) {
            Val v = p == 0 ? Val(self[*scale] / ease) : Val(self[*scale] * ease);
            v = Clamp(v, 0, self[tShapeMax]);
            if (p == 0 && Lt(v, 0.1)) v = 0;
            self[*scale] = v;
        }
    }
}

}  // namespace

// Begin step: the phase machine. In: prepare, then cover frame by frame.
// Pause: make the room change on its first frame, then hold (for the
// soul-link animation, or the pause's count). Out: prepare, uncover, end.
KWL_EVENT(kwl_Object_oGUI_ScreenTransition_Step_1) {
    Call(text_Variables, 9999 + global[g::room_JustStarted]);
    if (Eq(self[isActive], 0)) {
        if (Not(self[tInit])) {
            Call(screenTransition_tInit_In);
        } else {
            self[drawAlpha] += self[tAlphaPerFrame] * self[transitionAlphaFade][0] *
                               (Lt(self[drawAlpha], self[transitionAlpha][1]) ? 1 : 0);
            self[tTimeRemaining] -= 1;
            self[tShapeMask] = 0;
            KindStep(*this, 0);
            if (Le(self[tTimeRemaining], 0.5)) {
                self[tInit] = 0;
                self[isActive] = 0.5;
                self[drawAlpha] = self[transitionAlpha][1];
            }
        }
    } else if (Eq(self[isActive], 0.5)) {
        if (Not(self[tInit])) {
            Call(screenTransition_tInit_Out, 1);
            self[drawAlpha] = self[transitionAlpha][1];
            self[drawIndex] = self[transitionFrame][1];
            if (Eq(global[g::mode_Minigame], 0)) {
                for (auto actor : With(Obj(a::pEnemy_1_Collision))) Call(spawn_out, 1);
            } else {
                for (auto camera : With(Obj(a::oCamera))) self[forceParallax] = 30;
            }
            self[tInit] = 1;
        } else {
            bool hold = IsTrue(global[g::isSoulLinked]) && Not(global[g::isBonus]) &&
                        Not(global[g::mothMode][0]) && Not(global[g::SoulLinkTransition]) &&
                        IsTrue(global[g::gameplay_Player_BothAlive]) && Eq(self[soloMode], -1) &&
                        Ne(self[animation_SoulLink], kLinkDone);
            if (hold) {
                if (Eq(self[animation_SoulLink], 0)) {
                    self[animation_SoulLink] = -1;
                    self[animation_SoulLinkX][0] = 80;
                    self[animation_SoulLinkY][0] = kCentreY;
                    self[animation_SoulLinkXScale][0] = 1;
                    self[animation_SoulLinkX][1] = 240;
                    self[animation_SoulLinkY][1] = kCentreY;
                    self[animation_SoulLinkXScale][1] = -1;
                    Call(music_Pause);
                }
            } else if (Ne(self[transitionPause], kNoPause) && Not(global[g::room_JustStarted])) {
                self[transitionPause] -= 1;
            }
            if (Le(self[transitionPause], 0.5)) {
                self[tInit] = 0;
                self[isActive] = 1;
            }
        }
    } else if (Eq(self[isActive], 1)) {
        if (Not(self[tInit])) {
            Call(screenTransition_tInit_Out);
            self[tInit] = 1;
        } else {
            if (Gt(global[g::frameCount_Room], 120)) {
                for (auto effect : With(Obj(a::oEffect))) Call(object_Destroy);
            }
            self[drawAlpha] -= self[tAlphaPerFrame] * self[transitionAlphaFade][1] *
                               (Gt(self[drawAlpha], 0) ? 1 : 0);
            self[tTimeRemaining] -= 1;
            self[tShapeMask] = 0;
            KindStep(*this, 1);
            if (Le(self[tTimeRemaining], 0.5)) {
                Call(object_Destroy, undefined, 1);
                return;
            }
        }
    }
    if (IsTrue(self[drawOffset])) {
        self[drawOffset_X] = self[progressX] + kCentreX;
        self[drawOffset_Y] = self[progressY] + kCentreY;
    }
}

// Step: a requested soul-link animation starts in this frame's end step.
KWL_EVENT(kwl_Object_oGUI_ScreenTransition_Step_0) {
    if (Eq(self[animation_SoulLink], -1)) self[animation_SoulLink] = 1;
}

// Room start: the overworld marker chosen for the new room gives the return
// point.
KWL_EVENT(kwl_Object_oGUI_ScreenTransition_Other_4) {
    if (Eq(self[owMarker], -4)) return;
    for (auto marker : With(self[owMarker])) {
        global[g::player_Return_X] = self[x];
        global[g::player_Return_Y] = self[y];
    }
}

// Room end: the screen stays covered across the change.
KWL_EVENT(kwl_Object_oGUI_ScreenTransition_Other_5) {
    self[drawAlpha] = self[transitionAlpha][1];
}
