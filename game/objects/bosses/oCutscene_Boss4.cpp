// The boss 4 director's set-up: its variables and bee pattern table, its
// activation by a player, its room end, and the two methods it binds: the
// clear of the encounter's other objects and the clear of the reversed path.
#include "game/objects/bosses/oCutscene_Boss4.h"

using namespace boss4;

namespace {

// The bee patterns: ten columns each, three digits per column (top, middle,
// bottom row). Rows 0 to 2 rotate in the ordinary phases; the last two serve
// the last phase.
constexpr int kPatternCount = 5;
const kwl::Str& Pattern(int row) {
    switch (row) {
        case 0: return "111, 011, 111, 110, 101, 111, 001, 011, 111, 110"_s;
        case 1: return "001, 011, 101, 110, 111, 011, 001, 110, 101, 101"_s;
        case 2: return "101, 001, 011, 001, 101, 011, 110, 011, 110, 111"_s;
        case 3: return "010, 001, 100, 010, 100, 001, 100, 001, 010, 010"_s;
        default: return "101, 110, 011, 101, 011, 100, 001, 100, 101, 101"_s;
    }
}
// Patterns outside the ordinary rotation.
constexpr int kLastPhasePatterns = 2;
// The boss's home point lies this far below the director's top edge.
constexpr double kHomeBelowTop = 90;
// Elements of cutsceneActor, for the defeat's four actors.
constexpr int kActors = 4;
constexpr int kNoInstance = kwl::noone;

}  // namespace

// function event_Clear(keepHitboxes = 0): the encounter's other objects go
// (with a true argument the hitbox family stays), the director counts as
// active, and the cinematic mode is switched off.
KWL_ROUTINE_NAMED(kwl_Script_event_Clear_oCutscene_Boss4, "kwl_Script_event_Clear@kwl_Object_oCutscene_Boss4_Create_0",
                  1) {
    if (Not(arg(0))) {
        for (auto each : With(Obj(a::kHitboxFamily))) {
            if (Ne(self[object_index], Obj(a::oCutscene_Boss4))) Call(fn::instance_destroy);
        }
    }
    for (auto each : With(Obj(a::kInteraction))) Call(fn::instance_destroy);
    for (auto each : With(Obj(a::kCameraUnlock))) Call(fn::instance_destroy);
    if (Not(self[isActive])) self[isActive] = 1;
    Call(cutscene, 1, 0);
}

// function path_Clear(): the reversed copy of a flight path is deleted and
// its handle forgotten, so a second clear finds nothing to delete.
KWL_ROUTINE_NAMED(kwl_Script_path_Clear_oCutscene_Boss4, "kwl_Script_path_Clear@kwl_Object_oCutscene_Boss4_Create_0",
                  0) {
    if (Ne(self[reversePath], -1) && IsTrue(Call(fn::path_exists, self[reversePath]))) {
        Call(fn::path_delete, self[reversePath]);
    }
    self[reversePath] = -1;
}

KWL_EVENT(kwl_Object_oCutscene_Boss4_Create_0) {
    self[isActive] = 0;
    self[visible] = 0;
    self[scene] = 1;
    self[scene_Time] = 0;
    self[cameraStop] = 0;
    self[bbox_midx] = self[bbox_left] + (self[bbox_right] - self[bbox_left]) * 0.5;
    self[bbox_midy] = self[bbox_top] + kHomeBelowTop;
    self[action] = 0;
    self[summonCount] = 0;
    self[summonDirection] = -1;
    self[arrayDirection] = 1;
    // The pattern table: each row's text loses its first blank, is split at
    // the commas, and each piece becomes the number it spells (leading zeros
    // and blanks fall away, so 011 is 11).
    Val texts[kPatternCount];
    for (int i = kPatternCount - 1; i >= 0; --i) texts[i] = Pattern(i);
    self[totalPatterns] = kPatternCount - kLastPhasePatterns;
    for (int i = kPatternCount - 1; i >= 0; --i) {
        Val row = Call(fn::string_replace, texts[i], " "_s, ""_s);
        self[beePattern][i] = Call(fn::string_split, row, ","_s);
        int32_t columns = ToInt(Call(fn::array_length, self[beePattern][i]));
        for (int j = columns - 1; j >= 0; --j) self[beePattern][i][j] = Call(fn::real, self[beePattern][i][j]);
    }
    self[reversePath] = -1;
    self[cannonFlag] = 0;
    self[last_X] = 0;
    self[last_Y] = 0;
    self[isTurning] = 0;
    self[cutsceneActor] = -1;
    for (int i = kActors - 1; i >= 0; --i) self[cutsceneActor][i] = kNoInstance;
    self[popFrames] = 0;
    self[smokeFrame] = 0;
    self[smokeFrames] = -1;
    self[event_Clear] = Method(kwl_Script_event_Clear_oCutscene_Boss4);
    self[path_Clear] = Method(kwl_Script_path_Clear_oCutscene_Boss4);
}

// A player starts the encounter; other instances of the player parent do not.
KWL_EVENT(kwl_Object_oCutscene_Boss4_Collision_pPlayer) {
    if (IsTrue(other[isPlayer]) && Not(self[isActive])) self[isActive] = 1;
}

KWL_EVENT(kwl_Object_oCutscene_Boss4_Other_5) { Of(self).Call(path_Clear); }
