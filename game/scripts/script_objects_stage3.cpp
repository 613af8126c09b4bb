// The stage scripts of the script file script_objects that serve gadgets and
// links: the tilemap bands an instance draws itself, the parallax shift, the
// cannon's aim, and the links between stages, the overworld, the bonus rooms,
// the secret rooms, the goal and the tutorial.
#include <initializer_list>

#include "game/names/Names.h"
#include "game/assets/Assets.h"

using game::assets::kSoundLockedDefeat;
using game::assets::kObjectFamily;
using game::assets::pActor;
using game::assets::kMovingPlatforms;
using game::assets::kRoomEndFamily;
using game::assets::kSoundCombo16;
using game::assets::kSoundCombo32;
using game::assets::kSoundCombo4;
using game::assets::kSoundLockedHp1;
using game::assets::kSoundLockedHp2;
using game::assets::kSoundLockedHp3;
using game::assets::m1;
using game::assets::m2;
using game::assets::m3;
using game::assets::m4;
using game::assets::m5;
using game::assets::s18;
using game::assets::s18x;
using game::assets::s19;
using game::assets::s26;
using game::assets::s35;
using game::assets::s42;
using game::assets::s45;
using game::assets::s46;
using game::assets::s47;
using game::assets::s48;
using game::assets::s49;
using game::assets::s9;
using game::assets::s45x;
using game::assets::s46x;
using game::assets::s47x;
using game::assets::s48x;
using game::assets::s49x;

using game::assets::m0;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }

using game::assets::pParallax;  // animates at its own isAnimated factor
using game::assets::kBonusGateSprite;
using game::assets::oGUI_Bonus_Countdown;  // present only while a bonus stage runs
using game::assets::kGoalMaskMeasure;
using game::assets::kGoalMask;
using game::assets::pCollision;
constexpr int32_t kTutorialInstance = 101087;
constexpr int32_t kGroundColumns = 32;
constexpr double kGroundStep = 5;

// The minigame combo steps: the factor of an award, the floating text's
// colours and the sound it plays.
struct ComboStep {
    double factor, colour, flickerColour;
    int32_t sound;
    double gain;
};
constexpr ComboStep kComboSteps[] = {
    {2, 16777215, 12295806, kSoundLockedHp3, 1},  {4, 15789713, 11560500, kSoundCombo4, 1}, {8, 13531548, 12524896, kSoundLockedHp2, 1},
    {16, 7763681, 3618745, kSoundCombo16, 1},   {32, 3975152, 2055116, kSoundCombo32, 1},  {64, 8052214, 3975152, kSoundLockedHp1, 1},
    {128, 6352574, 5677637, kSoundLockedDefeat, 0.5}};
using game::assets::oStage;
using game::assets::oTextEffect;
using game::assets::kSpriteFloatingTextEnd;
using game::assets::kSoundLockedDefeat;
constexpr int32_t kExtraLifeText = 470;
constexpr double kMaxLives = 11;
constexpr double kMaxScore = 999999;

// The moth-hunt huts and the ordinary huts: hut room, stage, moth room.
struct Hut {
    int32_t hut, stage, mothRoom;
};
constexpr Hut kMothHuts[] = {{s18x, 18, s18}, {s45x, 45, s45}, {s46x, 46, s46}, {s47x, 47, s47}, {s48x, 48, s48}, {s49x, 49, s49}};
constexpr Hut kHuts[] = {{m1, 9, s9}, {m2, 19, s19}, {m3, 26, s26}, {m4, 35, s35}, {m5, 42, s42}};
// The moth-hunt huts that count as main rooms and clear the randomizer grid.
constexpr int32_t kRandomizerHuts[] = {s45x, s46x, s47x, s48x, s49x};

}  // namespace

// ---- tilemaps and parallax ----

// function use_Tilemaps(mode, filter = 0): mode 0 resets the caller's tilemap
// bookkeeping; mode 1 collects the tilemaps of one band of layers (all,
// behind the objects, or between the front water and the players); mode 2
// collects the band in front of the water up to the front objects and hides
// the layers the caller draws in their place. Each collection runs once per
// reset.
KWL_ROUTINE(kwl_Script_use_Tilemaps, 2) {
    Val mode = arg(0);
    Val filter = arg(1, 0);
    if (Eq(mode, 0)) {
        self[layers] = Call(fn::layer_get_all);
        self[tileMaps] = -1;
        self[tileMapOffset] = -1;
        self[tileMapLayers] = -1;
        self[tileMapLayerDepth] = -1;
        self[isSetUp] = false;
        self[isFront] = filter;
        self[resizeSurface] = -1;
        self[last_VX] = -9999;
        self[last_VY] = -9999;
        return;
    }
    bool front = Eq(mode, 2);
    if (!front && !Eq(mode, 1)) return;
    if (Has(self, isSetUp) && IsTrue(self[isSetUp])) return;
    if (front) self[inOutSplit] = self[depth];
    self[isSetUp] = true;
    // An instance that never reset has no layer list and collects nothing.
    Val all = Has(self, layers) ? Val(self[layers]) : Val(-1);
    Val count = IsTrue(Call(fn::is_array, all)) ? Call(fn::array_length, all) : Val(0);
    int32_t j = 0;
    for (Val i = count - 1; Ge(i, 0); i -= 1) {
        Val layer = all[i];
        Val d = IsTrue(Call(fn::layer_exists, layer)) ? Call(fn::layer_get_depth, layer) : Val(-1);
        bool qualifies;
        if (front) {
            qualifies = Lt(global[g::layer_Water_Front], d) && Lt(d, global[g::layer_Objects_Front]);
        } else {
            qualifies = Eq(filter, -1) || (Eq(filter, 0) && Gt(d, global[g::layer_Objects])) ||
                        (IsTrue(filter) && Lt(global[g::layer_Water_Front], d) && Lt(d, global[g::layer_Player]));
        }
        if (!qualifies) continue;
        self[tileMaps][j] = Call(fn::layer_tilemap_get_id, layer);
        self[tileMapOffset][j][0] = Call(fn::layer_get_x, layer);
        self[tileMapOffset][j][1] = Call(fn::layer_get_y, layer);
        self[tileMapLayers][j] = layer;
        if (front) {
            self[tileMapLayerDepth][j] = d;
            if (Ne(d, self[depth])) Call(fn::layer_set_visible, layer, false);
        }
        ++j;
    }
}

// function parallax_VerticalShift(baseY, layerHeight, positionY, shiftTiles):
// a parallax layer's height for a position in the room, never above a sixth
// of the layer's height, and raised a little for a base above the room's
// bottom.
KWL_ROUTINE(kwl_Script_parallax_VerticalShift, 4) {
    Val baseY = arg(0);
    Val layerHeight = arg(1);
    Val roomHeight = self[room_height];
    Val r = arg(2) / roomHeight;
    Val v = (baseY - layerHeight) - Call(tiles, arg(3)) * (r - 0.5) * (layerHeight * 2 / roomHeight);
    if (Lt(v, layerHeight / 6)) v = layerHeight / 6;
    if (Lt(baseY, roomHeight)) v = v - 30;
    Return(v);
}

// ---- pause and sprite helpers ----

// function pause_Objects(pauseOn): the animated stage objects stop, or go on at
// their own pace; the caller's own animation follows the same switch.
KWL_ROUTINE(kwl_Script_pause_Objects, 1) {
    Val speed = IsTrue(arg(0)) ? Val(0) : Val(1);
    for (int32_t object : {kObjectFamily, pActor, kMovingPlatforms, kRoomEndFamily}) {
        for (auto each : With(Obj(object))) self[image_speed] = Call(imageSpeed_Scale, speed);
    }
    for (auto each : With(Obj(pParallax))) {
        self[image_speed] = Call(imageSpeed_Scale, Eq(speed, 1) ? Val(self[isAnimated]) : speed);
    }
    self[image_speed] = Call(imageSpeed_Scale, speed);
}

// function sprite_Reset(): the caller's sprite back on its first frame.
KWL_ROUTINE(kwl_Script_sprite_Reset, 0) { self[image_index] = 0; }

// function object_ScreenStartRespawn(): 1 in the room's first two frames.
KWL_ROUTINE(kwl_Script_object_ScreenStartRespawn, 0) { Return(Lt(global[g::frameCount_Room], 2) ? 1 : 0); }

// ---- minigame lives and score ----

// function minigame_UpdateLives(amount = 1): more lives while below 11, and
// the extra-life sound from the stage manager.
KWL_ROUTINE(kwl_Script_minigame_UpdateLives, 1) {
    Val amount = arg(0, 1);
    if (Lt(global[g::lives_Minigame], kMaxLives)) global[g::lives_Minigame] += amount;
    for (auto manager : With(Obj(oStage))) Call(sfx_Play, Snd(kSoundLockedDefeat), 100, false, 0.5);
}

// function minigame_UpdateScore(points = 0, useCombo = 0, mode = mode_Minigame,
// showText = 1): the points, times the combo step, added to the score (kept
// between 0 and 999999), the score text rebuilt and the display bumped; the
// floating text at the caller shows what was awarded in the combo's colours.
KWL_ROUTINE(kwl_Script_minigame_UpdateScore, 4) {
    Val points = arg(0, 0);
    Val useCombo = arg(1, 0);
    Val mode = arg(2, global[g::mode_Minigame]);
    Val showText = arg(3, 1);
    if (Not(mode)) return;
    self[pointsAwarded] = 1;
    for (auto manager : With(Obj(oStage))) {
        Val factor = 1;
        if (IsTrue(useCombo)) {
            Val cap = Eq(mode, 5) ? Val(64) : Val(128);
            if (Not(self[minigame_Multiplier])) {
                self[minigame_Multiplier] = 2;
                factor = self[minigame_Multiplier] * 0.5;
            } else if (Ge(self[minigame_Multiplier], cap)) {
                self[minigame_Multiplier] = cap;
                if (!Eq(mode, 5)) Call(minigame_UpdateLives);
                factor = cap;
            } else {
                factor = self[minigame_Multiplier];
                self[minigame_Multiplier] *= 2;
            }
            points *= global[g::multiplier_Minigame];
        }
        points *= factor;
        self[minigame_Score] = Clamp(self[minigame_Score] + points, 0, kMaxScore);
        Val score = self[minigame_Score];
        Val padding = ""_s;
        if (Lt(score, 10)) padding = "00000"_s;
        else if (Lt(score, 100)) padding = "0000"_s;
        else if (Lt(score, 1000)) padding = "000"_s;
        else if (Lt(score, 10000)) padding = "00"_s;
        else if (Lt(score, 100000)) padding = "0"_s;
        self[minigame_ScoreString] = padding + Call(fn::string, "{0}"_s, score);
        if (Gt(score, 0) || Gt(points, 0)) self[squish_YScale] = 1.33;
        if (Not(showText)) continue;
        Val floating = Call(fn::instance_create_layer, other[x], other[y], "Effects"_s, Obj(oTextEffect));
        for (auto text_ : With(floating)) {
            self[endSprite] = Spr(kSpriteFloatingTextEnd);
            if (Ge(factor, 128)) {
                self[text] = Call(translate, kExtraLifeText);
            } else {
                self[text] = points;
            }
            self[textFlicker] = global[g::option_Gameplay_Flashes];
            self[textFont] = Call(font_Set, 1);
            self[textColour] = 16777215;
            for (const ComboStep& step : kComboSteps) {
                if (!Eq(factor, step.factor)) continue;
                self[textColour] = step.colour;
                self[textFlickerColour] = step.flickerColour;
                Call(sfx_Play, Snd(step.sound), 100, false, step.gain);
                break;
            }
            self[deleteDistance] = 90;
            self[speed_V] = -1;
        }
    }
}

// ---- cannon aim ----

// function cannon_FireDirection(): the cannon's angle brought into one turn,
// its firing directions from it, and the matching frame (one per 22.5
// degrees) on the cannon and its back image.
KWL_ROUTINE(kwl_Script_cannon_FireDirection, 0) {
    self[angle_Current] = Call(angle_Correction, self[angle_Current]);
    Val angle = self[angle_Current];
    if (Eq(angle, 180) || Eq(angle, 360)) {
        self[fire_Direction_H] = 0;
    } else {
        self[fire_Direction_H] = Sign(angle - 180);
    }
    if (Eq(angle, 90) || Eq(angle, 270)) {
        self[fire_Direction_V] = 0;
    } else if (Lt(angle, 90) || Gt(angle, 270)) {
        self[fire_Direction_V] = -1;
    } else {
        self[fire_Direction_V] = 1;
    }
    Val aimFrame = angle / 22.5;
    self[image_index] = aimFrame;
    self[image_speed] = Call(imageSpeed_Scale, 0);
    for (auto back : With(self[backImage])) {
        self[image_index] = aimFrame;
        self[image_speed] = Call(imageSpeed_Scale, 0);
        self[isInView] = other[isInView];
    }
}

// ---- overworld, bonus and secret-room links ----

// function overworld_HutToStage(hutRoom, mothHunt = mothMode[0]): the stage a
// hut leads to, with the caller's stage and moth room set; room 53 answers
// itself, and a room that is no hut gives -4.
KWL_ROUTINE(kwl_Script_overworld_HutToStage, 2) {
    Val hut = arg(0);
    Val mothHunt = arg(1);
    if (IsUndefined(mothHunt)) mothHunt = global[g::mothMode][0];
    auto match = [&](const Hut& each) {
        if (!Eq(hut, Rm(each.hut))) return false;
        self[stage] = each.stage;
        self[moth_Room] = Rm(each.mothRoom);
        Return(self[stage]);
        return true;
    };
    if (IsTrue(mothHunt)) {
        for (const Hut& each : kMothHuts) {
            if (match(each)) return;
        }
    }
    if (Eq(hut, Rm(m0))) return Return(hut);
    for (const Hut& each : kHuts) {
        if (match(each)) return;
    }
    Return(-4);
}

// function bonus_Activate(frame = 0): the bonus gate switched on.
KWL_ROUTINE(kwl_Script_bonus_Activate, 1) {
    self[isActive] = 1;
    self[image_index] = arg(0, 0);
    self[sprite_index] = Spr(kBonusGateSprite);
}

// function check_SecretRoom(room = room, returnRoom = false): true for a main
// stage room, false for a secret room (a name with an "x" part); with
// returnRoom, the main room a room belongs to. The moth-hunt huts clear the
// randomizer grid and count as main rooms.
KWL_ROUTINE(kwl_Script_check_SecretRoom, 2) {
    Val which = arg(0, self[room]);
    Val returnRoom = arg(1, 0);
    Val parts = Call(fn::string_split, Call(fn::room_get_name, which) + "x"_s, "x"_s);
    for (int32_t hut : kRandomizerHuts) {
        if (Eq(which, Rm(hut))) {
            Call(randomizer_ClearGrid);
            return IsTrue(returnRoom) ? Return(which) : Return(1);
        }
    }
    if (IsTrue(returnRoom)) return Return(Call(fn::asset_get_index, parts[0]));
    Return(Lt(Call(fn::array_length, parts), 3));
}

// function isInBonusStage(): whether a bonus stage's countdown is running.
KWL_ROUTINE(kwl_Script_isInBonusStage, 0) { Return(Call(fn::instance_exists, Obj(oGUI_Bonus_Countdown))); }

// function goal_GroundMap(lookUp = 0): on the goal pole, measures once how far
// below its bottom edge the ground lies in 32 columns to its right; on a
// confetti piece, the ground offset under where it has travelled to.
KWL_ROUTINE(kwl_Script_goal_GroundMap, 1) {
    if (IsTrue(arg(0, 0))) {
        Val i = Call(fn::ceil, self[distanceTravelled] / kGroundStep);
        if (Gt(i, kGroundColumns - 1)) i = kGroundColumns - 1;
        // A piece that has moved left of its start reads the first column.
        if (Lt(i, 0)) i = 0;
        return Return(Of(self[tracker])[groundMap][i] * kGroundStep - kGroundStep);
    }
    self[mask_index] = Spr(kGoalMaskMeasure);
    self[groundMap] = -1;
    for (int32_t i = kGroundColumns - 1; i >= 0; --i) {
        Val xx = self[x] + i * kGroundStep + 60;
        int32_t j = 0;
        while (j < kGroundColumns && Not(Call(fn::place_meeting, xx, self[bbox_bottom] + j * kGroundStep, Obj(pCollision)))) ++j;
        self[groundMap][i] = j;
    }
    self[mask_index] = Spr(kGoalMask);
    Return(0);
}

// function tutorial_Outcome(save = 1): once the tutorial's flag is set, its
// placed instance goes, the camera lets go and, when asked, the game saves.
KWL_ROUTINE(kwl_Script_tutorial_Outcome, 1) {
    if (Not(global[g::array_Events][0])) return;
    Val tutorial = kTutorialInstance;
    Call(fn::instance_activate_object, tutorial);
    for (auto each : With(tutorial)) Call(fn::instance_destroy);
    Call(camera_Demagnetise);
    if (IsTrue(arg(0, 1))) Call(game_Save);
}
