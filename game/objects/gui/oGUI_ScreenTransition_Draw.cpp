// The screen transition's end step and GUI drawing. The end step keeps the
// shape mask's surface and centre, scrolls and drifts the bonus title card
// and queues its title, holds a soul-linked run's room clock and steps the
// soul-link animation (the two characters meet, burst into a heart that
// flies to its place on the HUD). The draw GUI event draws the picture (shape
// mask, bonus card inside the zooming shape, or the plain sprite) and the
// soul-link animation over it.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

constexpr double kCentreX = 160;
constexpr double kCentreY = 90;
constexpr double kLinkDone = 9999;
// Distance of the bonus shape's rim copies from its centre.
constexpr double kRim = 3;
// Where the heart ends: its place on the HUD.
constexpr double kHeartX = 309;
constexpr double kHeartY = 172;
// Where a piece goes that is not shown.
constexpr double kParked = 9999;

// One drifting piece of a bonus card.
struct Drift {
    int entry;
    double dx, dy;
};

// A bonus condition's card: its condition object, title key, card sprite and
// the drift of its pieces.
struct CardRow {
    int32_t condition;
    int titleKey;
    int32_t card;
    Drift drift[7];
    int drifts;
};

const CardRow kCards[] = {
    {a::kBonusCondition_Coins, 442, a::kSpriteBonusCardCoins,
     {{0, -0.01, -0.01}, {1, 0.02, -0.01}, {2, 0.01, 0.01}, {3, -0.01, -0.02}, {4, -0.02, 0.01}, {5, -0.01, 0.01},
      {6, 0.01, -0.01}},
     7},
    {a::kBonusCondition_Enemies, 441, a::kSpriteBonusCardEnemies,
     {{0, -0.02, -0.02}, {1, -0.01, 0.02}, {2, 0.01, -0.02}, {3, -0.02, -0.01}, {4, 0.02, 0.01}, {5, 0.01, 0.02}},
     6},
    {a::kBonusCondition_Default, 440, a::kSpriteBonusCardGoal, {{0, 0.02, -0.01}, {1, 0.02, 0}, {2, -0.02, 0}}, 3},
    {a::kBonusCondition_Puzzle, 443, a::kSpriteBonusCardPuzzle,
     {{0, -0.02, 0}, {1, 0.02, 0}, {2, -0.02, 0}, {3, 0, -0.02}},
     4},
};
constexpr int kFailureKey = 444;

// The pieces each card draws, in order: frame, entry and which solo player
// leaves it out (-1 none).
struct Piece {
    int frame, entry, hiddenFor;
};
const Piece kPiecesCoins[] = {{5, 5, -1}, {6, 6, -1}, {0, 0, 1}, {1, 1, 0}, {2, 2, -1}, {3, 3, -1}, {4, 4, -1}};
const Piece kPiecesEnemies[] = {{4, 0, 1}, {3, 2, -1}, {1, 4, 0}, {2, 1, -1}, {0, 3, 1}, {5, 5, -1}};
const Piece kPiecesGoal[] = {{3, 2, -1}, {1, 0, 1}, {2, 1, 0}, {0, 0, 1}};
const Piece kPiecesPuzzle[] = {{3, 3, -1}, {2, 2, -1}, {1, 1, 0}, {0, 0, 1}};
const Piece kPiecesFailure[] = {{1, 1, -1}, {0, 0, -1}};

}  // namespace

// End step: mask or card, the skip multiplier and the held room clock, one
// step of the soul-link animation, and the heart handed to the stage manager.
KWL_EVENT(kwl_Object_oGUI_ScreenTransition_Step_2) {
    if (IsTrue(self[tShapeMask])) {
        if (Not(Call(fn::surface_exists, self[mask_surface]))) self[mask_surface] = Call(fn::surface_create, 320, 180);
        // The mask follows its player. A room without that player (the boot
        // room a quit to the title leads through) has no position to read:
        // there the mask stays where the player last was, rather than
        // reading a missing instance on every frame of the uncovering half.
        if (IsTrue(Call(fn::instance_exists, self[transitionTarget]))) {
            self[drawOffset_X] = Of(self[transitionTarget])[x] - global[g::view_X];
            self[drawOffset_Y] = Of(self[transitionTarget])[y] - global[g::view_Y] - 10;
        }
    } else if (IsTrue(self[tBonusMask])) {
        self[vX] = global[g::view_X];
        self[vY] = global[g::view_Y];
        for (int i = 3; i >= 0; --i) {
            self[mX][i] = self[vX] * 0.2 * (i + 1) - self[vX];
            self[mY][i] = self[vY] * 0.2 * (i + 1) - self[vY];
            // The offset is wrapped into one tile of the layer's sprite. A
            // tile of no size (a layer without a sprite) cannot wrap it, and
            // adding it would never end the loop: such a layer keeps its
            // offset unwrapped.
            if (Gt(self[sW][i], 0)) {
                while (Lt(self[mX][i], 0)) self[mX][i] += self[sW][i];
            }
            if (Gt(self[sH][i], 0)) {
                while (Lt(self[mY][i], 0)) self[mY][i] += self[sH][i];
            }
        }
        for (auto behind : With(Obj(a::oGUI_BehindTransition))) Of(other)[bsf] = self[background_Space_Frame];
        const bool bothTimers =
            IsTrue(global[g::option_Gameplay_Speedrun_Game]) && IsTrue(global[g::option_Gameplay_Speedrun_Stage]);
        self[tY] = 155 - 10 * (bothTimers ? 1 : 0);
        self[xx1] = self[drawOffset_X] - kRim;
        self[xx2] = self[drawOffset_X] + kRim;
        self[yy1] = self[drawOffset_Y] - kRim;
        self[yy2] = self[drawOffset_Y] + kRim;
        self[tText] = ""_s;
        self[bonusType] = global[g::Bonus_Condition];
        if (Eq(self[tBonusMask], 5)) {
            bool duck = false;
            bool turtle = false;
            for (auto actor : With(Obj(a::pPlayer))) {
                if (IsTrue(self[isPlayer]) || IsTrue(self[isCompanion])) {
                    if (IsTrue(self[isDuck])) duck = true;
                    if (IsTrue(self[isTurtle])) turtle = true;
                }
            }
            if (duck) {
                self[layerX][0] += -0.02;
                self[layerY][0] += 0.01;
            } else {
                self[layerX][0] = kParked;
            }
            if (turtle) {
                self[layerX][1] += 0.02;
                self[layerY][1] += -0.01;
            } else {
                self[layerX][1] = kParked;
            }
            self[card] = Spr(a::kSpriteBonusCardFailure);
            self[tText] = Call(translate, kFailureKey) + "!"_s;
        } else if (Eq(self[tBonusMask], 4)) {
            for (const CardRow& row : kCards) {
                if (!Eq(self[bonusType], Obj(row.condition))) continue;
                self[tText] = Call(translate, row.titleKey);
                for (int d = 0; d < row.drifts; ++d) {
                    self[layerX][row.drift[d].entry] += row.drift[d].dx;
                    self[layerY][row.drift[d].entry] += row.drift[d].dy;
                }
                self[card] = Spr(row.card);
                break;
            }
            self[tText] += "!"_s;
        }
        Val font = Call(font_Set, 4);
        const int narrow = (Eq(font, 10) || Eq(font, 13)) ? 1 : 0;
        Call(store_Text, kCentreX, self[tY], self[tText], font, 16777215, 1, -2 + narrow, 1, 4, 1, 64);
    }

    // The skip buttons run the animation at double speed; a linked run that
    // has not yet seen it keeps its room clock at 0.
    Val m = Call(cutscene_HoldToSkip) + 1;
    if (IsTrue(global[g::isSoulLinked]) && Not(global[g::SoulLinkTransition]) && Not(global[g::mothMode][0])) {
        global[g::frameCount_Room] = 0;
    }

    Val stage = self[animation_SoulLink];
    if (Eq(stage, kLinkDone)) {
        self[animation_SoulLinkFrame][0] += self[animation_SoulLinkHeartRate];
    } else if (Eq(stage, 1)) {
        // Fade in, then the meeting frames.
        if (Lt(self[animation_SoulLinkAlpha], 1)) {
            self[animation_SoulLinkAlpha] += 0.1 * m;
        } else {
            self[animation_SoulLinkFrame][0] += self[animation_SoulLinkFrameRate] * m;
            self[animation_SoulLinkFrame][1] += self[animation_SoulLinkFrameRate] * m;
            if (Ge(self[animation_SoulLinkFrame][0], self[animation_SoulLinkFrames])) {
                self[animation_SoulLink] += 1;
                self[animation_SoulLinkSpeed] = 0.5;
                for (auto stageManager : With(Obj(a::oStage))) Call(sfx_Play, Snd(a::kSoundSoulLinkMeet), 100, 0);
            }
        }
    } else if (Eq(stage, 2)) {
        // The rush together, squashed and stretched by speed.
        Val s = self[animation_SoulLinkSpeed] * 0.025;
        self[animation_SoulLinkSpeed] = Clamp(self[animation_SoulLinkSpeed] * 1.5, 0, 10);
        self[animation_SoulLinkX][0] += self[animation_SoulLinkSpeed] * m;
        self[animation_SoulLinkX][1] -= self[animation_SoulLinkSpeed] * m;
        self[animation_SoulLinkXScale][0] = s + 1;
        self[animation_SoulLinkYScale][0] = 1 - s;
        self[animation_SoulLinkXScale][1] = -1 - s;
        self[animation_SoulLinkYScale][1] = 1 - s;
        if (Gt(self[animation_SoulLinkX][0], kCentreX)) {
            self[animation_SoulLinkX][0] = kCentreX;
            self[animation_SoulLinkX][1] = kCentreX;
            self[animation_SoulLinkXScale][0] = 1;
            self[animation_SoulLinkXScale][1] = -1;
            self[animation_SoulLinkYScale][0] = 1;
            self[animation_SoulLinkYScale][1] = 1;
            self[animation_SoulLinkSpeed] = 3;
            self[animation_SoulLink] += 1;
            for (Val k = 0; Lt(k, self[animation_SoulLinkParticles]); k += 1) CallMethod(self[createParticles], k);
        }
    } else if (Eq(stage, 3)) {
        // The burst: a fast beat that slows, particles one by one.
        self[animation_SoulLinkAlpha] -= Sign(self[animation_SoulLinkAlpha]) * 0.05 * m;
        self[animation_SoulLinkFrame][0] += self[animation_SoulLinkHeartRate] * self[animation_SoulLinkSpeed] * m;
        self[animation_SoulLinkSpeed] -= (Gt(self[animation_SoulLinkSpeed], 1) ? 1 : 0) * 0.1 * m;
        if (Le(self[animation_SoulLinkSpeed], 1)) self[animation_SoulLinkSpeed] = 1;
        if (IsTrue(self[animation_SoulLinkSpawnTimer])) {
            self[animation_SoulLinkSpawnTimer] -= m;
            if (Not(self[animation_SoulLinkSpawnTimer])) {
                self[animation_SoulLinkSpawnTimer] = IRandomRange(2, 4);
                CallMethod(self[createParticles], self[animation_SoulLinkSpawner], 1);
                self[animation_SoulLinkSpawner] += 1;
                if (Ge(self[animation_SoulLinkSpawner], self[animation_SoulLinkParticles])) {
                    self[animation_SoulLinkSpawner] = 0;
                }
            }
        }
        CallMethod(self[moveParticles]);
        self[animation_Timer] += m;
        if (Ge(self[animation_Timer], 60) && Not(self[animation_SoulLinkAlpha])) self[animation_SoulLink] += 1;
    } else if (Eq(stage, 4)) {
        // The particles settle; the heart's path is laid out once.
        self[animation_SoulLinkFrame][0] += self[animation_SoulLinkHeartRate] * m;
        Val finished = CallMethod(self[moveParticles]);
        self[animation_SoulLink] += Ge(finished, self[animation_SoulLinkParticles]) ? 1 : 0;
        if (Eq(self[destX], -1)) {
            self[destX][1] = kHeartX - self[animation_SoulLinkX][0];
            self[destY][1] = kHeartY - self[animation_SoulLinkY][0];
            self[destX][0] = self[destX][1] * 0.5;
            self[destY][0] = self[destY][1] * 0.5;
            self[destX][0] += kCentreX;
            self[destX][1] += kCentreX;
            self[destY][0] += kCentreY;
            self[destY][1] += kCentreY;
            self[destEase] = 5;
        }
    } else if (Eq(stage, 5) || Eq(stage, 6)) {
        // The flight: speeding up to the midpoint, slowing down to the end.
        const int goal = Eq(stage, 5) ? 0 : 1;
        self[animation_SoulLinkFrame][0] += self[animation_SoulLinkHeartRate] * m;
        Val ratio = self[destX][1] / self[destY][1];
        self[destEase] = Clamp(self[destEase] + (goal == 0 ? -0.2 : 0.2) * m, 0.5, 5);
        self[animation_SoulLinkX][0] += 5 / self[destEase] * ratio * m;
        self[animation_SoulLinkY][0] += 5 / self[destEase] * m;
        if (Gt(self[animation_SoulLinkX][0], self[destX][goal])) {
            self[animation_SoulLinkX][0] = self[destX][goal];
            self[animation_SoulLinkY][0] = self[destY][goal];
            if (goal == 0) {
                self[animation_SoulLink] += 1;
            } else {
                self[animation_SoulLink] = kLinkDone;
                global[g::SoulLinkTransition] = 1;
                global[g::frameCount_Room] = -1;
                Call(music_Resume);
                for (auto checkpoint : With(Obj(a::oCheckpoint))) {
                    if (Gt(self[alarm][2], 0)) {
                        self[alarm][2] = 60;
                        self[alarm][3] = 60;
                    }
                }
            }
        }
    }

    // The stage manager's HUD carries the heart's beat on.
    Val now = self[animation_SoulLink];
    if (IsTrue(now)) {
        for (auto stageManager : With(Obj(a::oStage))) {
            self[soulLink_Frame] = Of(other)[animation_SoulLinkFrame][0];
            self[soulLink_FrameRate] = Of(other)[animation_SoulLinkHeartRate];
        }
    }
}

namespace {

// The transition sprite at a GUI position.
void DrawShape(kwl::Frame& f, const Val& px, const Val& py) {
    const auto& self = f.self;
    f.Call(fn::draw_sprite_ext, self[drawSprite], self[drawIndex], px, py, self[image_xscale], self[image_yscale],
           self[image_angle], self[image_blend], self[drawAlpha]);
}

void DrawPieces(kwl::Frame& f, const Piece* pieces, int count) {
    const auto& self = f.self;
    for (int i = 0; i < count; ++i) {
        const Piece& p = pieces[i];
        if (p.hiddenFor >= 0 && Eq(self[soloMode], p.hiddenFor)) continue;
        f.Call(fn::draw_sprite, self[card], p.frame, self[layerX][p.entry], self[layerY][p.entry]);
    }
}

}  // namespace

// Draw GUI: the transition picture, then the soul-link animation over it.
KWL_EVENT(kwl_Object_oGUI_ScreenTransition_Draw_64) {
    if (IsTrue(self[tShapeMask])) {
        // Black everywhere but a window in the sprite's shape.
        if (IsTrue(Call(fn::surface_exists, self[mask_surface]))) {
            Call(fn::surface_set_target, self[mask_surface]);
            Call(fn::draw_clear_alpha, 0, 0);
            Call(fn::draw_clear, 0);
            Call(fn::gpu_set_blendmode, 3);
            DrawShape(*this, self[drawOffset_X], self[drawOffset_Y]);
            Call(fn::gpu_set_blendmode, 0);
            Call(fn::surface_reset_target);
            Call(fn::draw_surface, self[mask_surface], 0, 0);
        }
    } else if (IsTrue(self[tBonusMask])) {
        // The rim, then the shape as an alpha stencil that the card shows
        // through.
        DrawShape(*this, self[xx1], self[drawOffset_Y]);
        DrawShape(*this, self[xx2], self[drawOffset_Y]);
        DrawShape(*this, self[drawOffset_X], self[yy1]);
        DrawShape(*this, self[drawOffset_X], self[yy2]);
        Call(fn::gpu_set_blendenable, 0);
        Call(fn::gpu_set_colorwriteenable, 0, 0, 0, 1);
        Call(fn::draw_sprite_ext, Spr(a::sPixel), 0, -10, -10, 640, 360, 0, 16777215, 0);
        DrawShape(*this, self[drawOffset_X], self[drawOffset_Y]);
        Call(fn::gpu_set_blendenable, 1);
        Call(fn::gpu_set_colorwriteenable, 1, 1, 1, 1);
        Call(fn::gpu_set_blendmode_ext, 7, 8);
        Call(fn::gpu_set_alphatestenable, 1);
        Call(fn::draw_sprite_tiled_ext, self[sprite][0], 0, self[mX][0], self[mY][0], 1, 1, 3808542, 1);
        for (int k = 1; k < 4; ++k) Call(fn::draw_sprite_tiled, self[sprite][k], self[bsf], self[mX][k], self[mY][k]);
        if (Eq(self[tBonusMask], 5)) {
            DrawPieces(*this, kPiecesFailure, 2);
        } else if (Eq(self[tBonusMask], 4)) {
            if (Eq(self[bonusType], Obj(a::kBonusCondition_Coins))) {
                DrawPieces(*this, kPiecesCoins, 7);
            } else if (Eq(self[bonusType], Obj(a::kBonusCondition_Enemies))) {
                DrawPieces(*this, kPiecesEnemies, 6);
            } else if (Eq(self[bonusType], Obj(a::kBonusCondition_Default))) {
                DrawPieces(*this, kPiecesGoal, 4);
            } else if (Eq(self[bonusType], Obj(a::kBonusCondition_Puzzle))) {
                DrawPieces(*this, kPiecesPuzzle, 4);
            }
        }
        Call(draw_textQueue);
        Call(fn::gpu_set_alphatestenable, 0);
        Call(fn::gpu_set_blendmode, 0);
    } else {
        DrawShape(*this, self[drawOffset_X], self[drawOffset_Y]);
    }

    Val stage = self[animation_SoulLink];
    const bool characters = Eq(stage, 1) || Eq(stage, 2);
    const bool particles = Eq(stage, 3) || Eq(stage, 4);
    const bool heart = particles || Eq(stage, 5) || Eq(stage, 6) || Eq(stage, kLinkDone);
    if (characters) {
        for (int k = 0; k < 2; ++k) {
            Call(fn::draw_sprite_ext, self[animation_SoulLinkSprite][k], self[animation_SoulLinkFrame][k],
                 self[animation_SoulLinkX][k], self[animation_SoulLinkY][k], self[animation_SoulLinkXScale][k],
                 self[animation_SoulLinkYScale][k], self[image_angle], self[image_blend], self[animation_SoulLinkAlpha]);
        }
    }
    if (particles) {
        for (Val i = 0; Lt(i, self[animation_SoulLinkParticles]); i += 1) {
            if (IsTrue(self[animation_SoulLinkParticle][i][6])) {
                Call(fn::draw_sprite, self[animation_SoulLinkParticle][i][0], self[animation_SoulLinkParticle][i][1],
                     self[animation_SoulLinkParticle][i][2], self[animation_SoulLinkParticle][i][3]);
            }
        }
    }
    if (heart) {
        Call(fn::draw_sprite_ext, Spr(a::kSpriteSoulLinkHeartFull), self[animation_SoulLinkFrame][0],
             self[animation_SoulLinkX][0], self[animation_SoulLinkY][0], self[animation_SoulLinkXScale][0],
             self[animation_SoulLinkYScale][0], self[image_angle], self[image_blend], self[image_alpha]);
        Call(fn::draw_sprite_ext, Spr(a::kSpriteSoulLinkHeartBack), self[animation_SoulLinkFrame][0],
             self[animation_SoulLinkX][0], self[animation_SoulLinkY][0], self[animation_SoulLinkXScale][0],
             self[animation_SoulLinkYScale][0], self[image_angle], self[image_blend], self[animation_SoulLinkAlpha]);
    }
}
