// The script file script_player: the player actions and pose tables
// (respawn, spawn direction, the sprite table, pose choice, animation
// anchors, action and movement locks, invincibility), leaving a minigame, and
// the file's top-level code that publishes its functions. The action
// starters are in script_player_actions.cpp, the player's state scripts in
// script_player_state.cpp, the hurt-and-return scripts in
// script_player_damage.cpp and the rides and extras in
// script_player_mounts.cpp.
#include <vector>

#include "game/names/Names.h"
#include "game/assets/Assets.h"

using game::assets::kRirar;
using game::assets::kRivaza;
using game::assets::kZiv;
using game::assets::oVorido;
using game::assets::oCloudCoin;
using game::assets::oCometCoin;
using game::assets::oCometShard;
using game::assets::oRecord;
using game::assets::kSoundGlide;
using game::assets::kSpriteWakeFirstFrame;
using game::assets::kZader;
using game::assets::oCartridge;
using game::assets::oGoal_Pole;
using game::assets::oSticky_V;
using game::assets::oWater;
using game::assets::pCannon;
using game::assets::pCollision;
using game::assets::pPlayer;

// function reset_Minigame(): no minigame runs any more; every player's sprite
// table is built again for normal play.
KWL_ROUTINE(kwl_Script_reset_Minigame, 0) {
    // The mode has to be cleared before the loop, because player_CreateMatrix reads mode_Minigame
    // to choose its tables. With the old mode still set, each player would get the minigame
    // sprites again.
    global[g::mode_Minigame] = 0;
    // With makes every pPlayer instance self in turn, so each player rebuilds its own spriteArray.
    // The loop variable is not needed for that.
    for (auto each : With(AssetRef(REF_OBJECT, pPlayer))) Call(player_CreateMatrix);
}

namespace {

namespace a = game::assets;

// The blank sprite fills every slot of a table that has no picture of its own.
constexpr int F = a::kSpriteWakeFirstFrame;
// A slot the table leaves unwritten.
constexpr int none = -1;

// The on-foot table of normal play, layer 0: one sprite per pose 0 to 100.
const int32_t kOnFoot[2][101] = {
    {
        // poses 0-9
        F, a::kSpriteDuckPose1, a::kSmearSprite, a::kSpriteDuckPose3, a::kSpriteDuckPose4, a::kSpriteDuckPose5,
        a::kSpriteDuckPose6, a::kSpriteDuckPose7, a::kSpriteDuckPose8, a::kSpriteDuckPose9,
        // poses 10-19
        a::kSpriteDuckPose10, a::kSpriteDuckPose11, a::kSpriteDuckPose12, a::kSpriteDuckPose13, a::kSpriteDuckPose14,
        a::kSpriteDuckPose15, a::kSpriteDuckPose16, a::kSpriteDuckPose17, a::kSpriteDuckPose18, a::kSpriteDuckPose19,
        // poses 20-29
        a::kSpriteDuckPose20, a::kSpriteDuckPose21, a::kSpriteDuckPose22, a::kSpriteDuckPose23, a::kSpriteDuckPose24,
        a::kSpriteDuckPose25, a::kSpriteDuckPose26, a::kSpriteDuckPose27, a::kSpriteDuckPose28, a::kSpriteDuckPose29,
        // poses 30-39
        a::kSpriteDuckPose30, a::kSpriteDuckPose31, a::kSpriteDuckPose32, a::kSpriteDuckPose33, a::kSpriteDuckPose34,
        a::kSpriteDuckPose35, a::kSpriteDuckPose36, a::kSpriteDuckPose37, a::kSpriteDuckPose38, a::kSpriteDuckPose39,
        // poses 40-49
        a::kSpriteDuckPose40, a::kSpriteDuckPose36, a::kHealDuckSprite, a::kSpriteDuckPose43, a::kSpriteDuckPose44,
        a::kSpriteDuckPose45, a::kSpriteDuckPose46, a::kSpriteDuckPose47, a::kSpriteDuckPose48, none,
        // poses 50-59
        a::kSpriteDuckPose50, a::kSpriteDuckPose51, a::kSpriteDuckPose52, a::kSpriteDuckPose53, a::kSpriteDuckPose54,
        a::kSpriteDuckPose55, a::kSpriteDuckPose56, a::kSpriteDuckPose57, a::kSpriteDuckPose58, a::kSpriteDuckPose59,
        // poses 60-69
        a::kSpriteDuckPose60, a::kSpriteDuckPose61, a::kSpriteDuckPose62, a::kSpriteDuckPose63, a::kSpriteDuckPose64,
        a::kSpriteDuckPose65, a::kSpriteDuckPose66, a::kSpriteDuckPose67, a::kSpriteDuckPose68, a::kSpriteDuck,
        // poses 70-79
        a::kSpriteTrapdoorDust, a::kSpriteDuckPose71, a::kSpriteDuckPose72, a::kSpriteDuckPose73,
        a::kSpriteDuckPose74, a::kSpriteDuckPose75, a::kSpriteDuckPose76, a::kSpriteDuckPose77, none, none,
        // poses 80-89
        none, none, none, none, none, none, none, none, none, none,
        // poses 90-99
        a::kSpriteDuckPose90, a::kSpriteDuckPose91, a::kSpriteDuckPose73, a::kSpriteDuckPose93, a::kSpriteDuckPose94,
        a::kSpriteDuckPose95, a::kSpriteDuckPose96, a::kSpriteDuckPose97, a::kSpriteDuckPose98, a::kSpriteDuckPose99,
        // pose 100
        F
    },
    {
        // poses 0-9
        F, a::kSpriteTurtlePose1, a::kSpriteTurtlePose2, a::kSpriteTurtlePose3, a::kSpriteTurtlePose4,
        a::kSpriteTurtlePose5, a::kSpriteTurtlePose6, a::kSpriteTurtlePose7, a::kSpriteTurtlePose8,
        a::kSpriteTurtlePose9,
        // poses 10-19
        a::kSpriteTurtlePose10, a::kSpriteTurtle, a::kSpriteTurtlePose12, a::kSpriteTurtlePose13,
        a::kSpriteTurtlePose14, a::kSpriteTurtlePose15, a::kSpriteTurtlePose16, a::kSpriteTurtlePose17,
        a::kSpriteTurtlePose18, F,
        // poses 20-29
        a::kSpriteTurtlePose20, a::kSpriteTurtlePose21, a::kSpriteTurtlePose22, a::kSpriteTurtleJump,
        a::kSpriteTurtlePose24, a::kSpriteTurtlePose25, F, a::kSpriteTurtleJump, a::kSpriteTurtlePose28,
        a::kSpriteTurtlePose29,
        // poses 30-39
        a::kSpriteTurtlePose30, a::kSpriteTurtlePose31, a::kSpriteTurtlePose32, a::kSpriteTurtlePose33,
        a::kSpriteTurtleLanded, a::kSpriteTurtlePose35, a::kSpriteTurtlePose36, a::kSpriteTurtlePose25, F,
        a::kSpriteTurtlePose39,
        // poses 40-49
        a::kSpriteTurtlePose35, a::kSpriteTurtlePose36, a::kHealTurtleSprite, a::kSpriteTurtlePose43,
        a::kSpriteTurtlePose25, F, a::kSpriteTurtlePose46, a::kSpriteTurtlePose47, a::kSpriteTurtlePose48, none,
        // poses 50-59
        a::kSpriteTurtlePose50, a::kSpriteTurtlePose51, a::kSpriteTurtlePose52, F, a::kSpriteTurtlePose54,
        a::kSpriteTurtlePose55, a::kSpriteTurtlePose56, a::kSpriteTurtlePose57, a::kSpriteTurtlePose58,
        a::kSpriteTurtlePose59,
        // poses 60-69
        a::kSpriteTurtlePose60, a::kSpriteTurtlePose61, a::kSpriteTurtlePose62, a::kSpriteTurtlePose63,
        a::kSpriteTurtlePose64, a::kSpriteTurtlePose59, a::kSpriteTurtlePose66, F, a::kSpriteTurtlePose68,
        a::kSpriteTurtlePose69,
        // poses 70-79
        a::kSpriteTurtlePose69, a::kSpriteTurtlePose71, a::kSpriteTurtlePose72, a::kSpriteTurtlePose52, F,
        a::kSpriteTurtlePose72, a::kSpriteTurtlePose76, a::kSpriteTurtlePose77, none, none,
        // poses 80-89
        none, none, none, none, none, none, none, none, none, none,
        // poses 90-99
        a::kSpriteTurtlePose90, a::kSpriteTurtlePose91, a::kSpriteTurtlePose92, a::kSpriteTurtlePose72,
        a::kSpriteTurtlePose94, a::kSpriteTurtlePose95, a::kSpriteTurtlePose96, a::kSpriteTurtlePose97,
        a::kSpriteTurtlePose98, a::kSpriteTurtlePose99,
        // pose 100
        a::kSpriteTurtlePose100
    },
};

// One mount's tables: its pose list and, per layer and character, a sprite
// for each pose of the list in order. A row shorter than the list is filled
// up with F (an empty row is F throughout).
struct MountTable {
    // Object id that player_CreateMatrix compares with state_MOUNT_ID to find the table of the
    // mount being ridden.
    int object;
    // Copied into the player's bubbleSprite while this mount is ridden; on foot and in the
    // minigames that field is 0 instead.
    int bubbleSprite;
    // Goes into bubbleYOffset together with bubbleSprite, for example 13 for kZiv and 5 for
    // kRirar.
    int bubbleYOffset;
    // The first index is the character, 0 for duck and 1 for turtle, and the second is 0 for dx
    // and 1 for dy. One pair serves all poses of the mount: kZiv moves the duck by (-6, 0) and the
    // turtle by (-5, 0).
    int offset[2][2];  // (dx, dy) per character
    // Pose numbers this mount has pictures for. The position in this list, not the pose number, is
    // the column of every row in rows, so inserting or removing a pose means editing each row that
    // reaches that column.
    std::vector<int> poses;
    // Indexed by layer, then character, then position in poses. In the kZader table column 4
    // belongs to pose 35, because poses[4] is 35. Vectors let a row end early, and MountSprite
    // supplies the missing tail.
    std::vector<int> rows[5][2];
};

// The object ids differ, so the order of the five tables does not affect the search. Every pose
// list ends with 77, which gives each mounted sprite row a length of 78. A short row such as the
// turtle's layer 3 for kZiv holds only the heal sprite for pose 0, and its other 17 poses become
// F.
const MountTable kMounts[5] = {
    {kZader, a::kSpriteZaderBubble, 10, {{-2, 8}, {0, 8}},
     {0, 1, 14, 21, 35, 36, 49, 59, 77},
     {
         // layer 0
         {{F, a::kSpriteZaderL0DuckPose1, F, F, a::kSpriteZaderL0DuckPose35, a::kSpriteZaderL0DuckPose36,
           a::kSpriteZaderL0DuckPose49, F, a::kSpriteZaderL0DuckPose77},
          {}},
         // layer 1
         {{F, a::kSpriteZaderL1DuckPose1, a::kSpriteZaderL1DuckPose14, a::kSpriteZaderL1DuckPose21,
           a::kSpriteZaderL1DuckPose35, a::kSpriteZaderL1DuckPose36, a::kSpriteZaderL1DuckPose49, F,
           a::kSpriteZaderL1DuckPose77},
          {}},
         // layer 2
         {{F, a::kSpriteZaderL2DuckPose1, a::kSpriteZaderL2DuckPose14, F, a::kSpriteZaderL2DuckPose14,
           a::kSpriteZaderL2DuckPose36, a::kSpriteZaderL2DuckPose49, F, a::kSpriteZaderL2DuckPose77},
          {F, a::kSpriteZaderL2TurtlePose1, a::kSpriteZaderL2TurtlePose14, F, a::kSpriteZaderL2TurtlePose14,
           a::kSpriteZaderL2TurtlePose36, a::kSpriteZaderL2TurtlePose49, F, a::kSpriteZaderL2TurtlePose77}},
         // layer 3
         {{a::kHealDuckSprite, a::kSpriteZaderL3DuckPose1, a::kSpriteZaderL3DuckPose14, a::kSpriteZaderL3DuckPose21,
           a::kSpriteZaderL3DuckPose35, a::kSpriteZaderL3DuckPose36, a::kSpriteZaderL3DuckPose49,
           a::kSpriteZaderL3DuckPose59, a::kSpriteZaderL3DuckPose77},
          {a::kHealTurtleSprite}},
         // layer 4
         {{F, F, F, F, F, F, a::kSpriteZaderL4DuckPose49, F, F},
          {}}}},
    {kZiv, a::kSpriteZivBubble, 13, {{-6, 0}, {-5, 0}},
     {0, 1, 14, 21, 23, 24, 32, 33, 34, 35, 36, 42, 43, 47, 49, 59, 72, 77},
     {
         // layer 0
         {{},
          {}},
         // layer 1
         {{F, F, F, F, F, F, a::kSpriteZivL1DuckPose32, a::kSpriteZivL1DuckPose33, a::kSpriteZivL1DuckPose34,
           a::kSpriteZivL1DuckPose35},
          {}},
         // layer 2
         {{F, a::kSpriteZivL2DuckPose1, a::kSpriteZivL2DuckPose14, a::kSpriteZivL2DuckPose21,
           a::kSpriteZivL2DuckPose23, F, F, F, F, a::kSpriteZivL2DuckPose35, F, a::kSpriteZivL2DuckPose42, F,
           a::kSpriteZivL2DuckPose47, a::kSpriteZivL2DuckPose49, F, a::kSpriteZivL2DuckPose72,
           a::kSpriteZivL2DuckPose77},
          {F, F, a::kSpriteZivL2TurtlePose14, a::kSpriteZivL2TurtlePose21, a::kSpriteZivL2TurtlePose23, F, F, F, F,
           a::kSpriteZivL2TurtlePose35, F, a::kSpriteZivL2TurtlePose42, F, a::kSpriteZivL2TurtlePose47,
           a::kSpriteZivL2TurtlePose49, F, a::kSpriteZivL2TurtlePose72, a::kSpriteZivL2TurtlePose77}},
         // layer 3
         {{a::kHealDuckSprite, a::kSpriteZivL3DuckPose1, a::kSpriteZivL3DuckPose14, a::kSpriteZivL3DuckPose21,
           a::kSpriteZivL3DuckPose23, a::kSpriteZivL3DuckPose24, a::kSpriteZivL3DuckPose32, a::kSpriteZivL3DuckPose33,
           a::kSpriteZivL3DuckPose34, a::kSpriteZivL3DuckPose35, a::kSpriteZivL3DuckPose36, a::kSpriteZivL3DuckPose42,
           a::kSpriteZivL3DuckPose43, a::kSpriteZivL3DuckPose47, a::kSpriteZivL3DuckPose49, a::kSpriteZivL3DuckPose59,
           a::kSpriteZivL3DuckPose72, a::kSpriteZivL3DuckPose77},
          {a::kHealTurtleSprite}},
         // layer 4
         {{F, a::kSpriteZivL4DuckPose1, a::kSpriteZivL4DuckPose14, a::kSpriteZivL4DuckPose21,
           a::kSpriteZivL4DuckPose23, a::kSpriteZivL4DuckPose24, F, F, F, a::kSpriteZivL4DuckPose35,
           a::kSpriteZivL4DuckPose36, a::kSpriteZivL4DuckPose42, a::kSpriteZivL4DuckPose43, a::kSpriteZivL4DuckPose47,
           a::kSpriteZivL4DuckPose49, F, a::kSpriteZivL4DuckPose72, a::kSpriteZivL4DuckPose77},
          {F, a::kSpriteZivL4TurtlePose1, a::kSpriteZivL4TurtlePose14, a::kSpriteZivL4TurtlePose21,
           a::kSpriteZivL4TurtlePose23, a::kSpriteZivL4TurtlePose24, F, F, F, a::kSpriteZivL4TurtlePose35,
           a::kSpriteZivL4TurtlePose36, a::kSpriteZivL4TurtlePose42, a::kSpriteZivL4TurtlePose43,
           a::kSpriteZivL4TurtlePose47, a::kSpriteZivL4TurtlePose49, F, a::kSpriteZivL4TurtlePose72,
           a::kSpriteZivL4TurtlePose77}}}},
    {kRirar, a::kSpriteRirarBubble, 5, {{-9, 2}, {-7, 1}},
     {0, 14, 21, 23, 24, 28, 29, 35, 36, 42, 43, 47, 48, 49, 59, 72, 77},
     {
         // layer 0
         {{},
          {}},
         // layer 1
         {{F, F, F, F, F, F, F, a::kSpriteRirarL1DuckPose35},
          {}},
         // layer 2
         {{F, a::kSpriteRirarL2DuckPose14, a::kSpriteRirarL2DuckPose21, a::kSpriteRirarL2DuckPose23,
           a::kSpriteRirarL2DuckPose24, a::kSpriteRirarL2DuckPose28, a::kSpriteRirarL2DuckPose29,
           a::kSpriteRirarL2DuckPose35, a::kSpriteRirarL2DuckPose36, a::kSpriteRirarL2DuckPose42,
           a::kSpriteRirarL2DuckPose43, a::kSpriteRirarL2DuckPose47, a::kSpriteRirarL2DuckPose48, F, F,
           a::kSpriteRirarL2DuckPose72, a::kSpriteRirarL2DuckPose77},
          {F, a::kSpriteRirarL2TurtlePose14, a::kSpriteRirarL2TurtlePose21, a::kSpriteRirarL2TurtlePose23,
           a::kSpriteRirarL2TurtlePose24, a::kSpriteRirarL2TurtlePose28, a::kSpriteRirarL2TurtlePose29,
           a::kSpriteRirarL2TurtlePose35, a::kSpriteRirarL2TurtlePose36, a::kSpriteRirarL2TurtlePose42,
           a::kSpriteRirarL2TurtlePose43, a::kSpriteRirarL2TurtlePose47, a::kSpriteRirarL2TurtlePose48, F, F,
           a::kSpriteRirarL2TurtlePose72, a::kSpriteRirarL2TurtlePose77}},
         // layer 3
         {{a::kHealDuckSprite, a::kSpriteRirarL3DuckPose14, a::kSpriteRirarL3DuckPose21, a::kSpriteRirarL3DuckPose23,
           a::kSpriteRirarL3DuckPose24, a::kSpriteRirarL3DuckPose28, a::kSpriteRirarL3DuckPose29,
           a::kSpriteRirarL3DuckPose35, a::kSpriteRirarL3DuckPose36, a::kSpriteRirarL3DuckPose42,
           a::kSpriteRirarL3DuckPose43, a::kSpriteRirarL3DuckPose47, a::kSpriteRirarL3DuckPose48,
           a::kSpriteRirarL3DuckPose49, a::kSpriteRirarL3DuckPose59, a::kSpriteRirarL3DuckPose72,
           a::kSpriteRirarL3DuckPose77},
          {a::kHealTurtleSprite, F, F, a::kSpriteRirarL3TurtlePose23, a::kSpriteRirarL3TurtlePose24,
           a::kSpriteRirarL3TurtlePose23, a::kSpriteRirarL3TurtlePose24, a::kSpriteRirarL3TurtlePose35,
           a::kSpriteRirarL3TurtlePose36, a::kSpriteRirarL3TurtlePose42, a::kSpriteRirarL3TurtlePose43,
           a::kSpriteRirarL3TurtlePose42, a::kSpriteRirarL3TurtlePose43, F, F, a::kSpriteRirarL3TurtlePose72, F}},
         // layer 4
         {{F, F, F, F, F, F, F, F, F, F, F, F, F, a::kSpriteRirarL4DuckPose49, F, F, a::kSpriteRirarL4DuckPose77},
          {F, F, F, F, F, F, F, F, F, F, F, F, F, a::kSpriteRirarL4TurtlePose49, F, F,
           a::kSpriteRirarL4TurtlePose77}}}},
    {kRivaza, a::kSpriteRivazaBubble, 10, {{-7, 0}, {-3, 0}},
     {0, 1, 14, 21, 23, 35, 42, 49, 59, 72, 73, 77},
     {
         // layer 0
         {{},
          {}},
         // layer 1
         {{F, a::kSpriteRivazaL1DuckPose1, a::kSpriteRivazaL1DuckPose14, a::kSpriteRivazaL1DuckPose21,
           a::kSpriteRivazaL1DuckPose23, a::kSpriteRivazaL1DuckPose35, a::kSpriteRivazaL1DuckPose42,
           a::kSpriteRivazaL1DuckPose49, F, a::kSpriteRivazaL1DuckPose72, a::kSpriteRivazaL1DuckPose72,
           a::kSpriteRivazaL1DuckPose77},
          {}},
         // layer 2
         {{F, a::kSpriteRivazaL2DuckPose1, a::kSpriteRivazaL2DuckPose14, a::kSpriteRivazaL2DuckPose21,
           a::kSpriteRivazaL2DuckPose23, a::kSpriteRivazaL2DuckPose35, a::kSpriteRivazaL2DuckPose42,
           a::kSpriteRivazaL2DuckPose49, F, a::kSpriteRivazaL2DuckPose72, a::kSpriteRivazaL2DuckPose72,
           a::kSpriteRivazaL2DuckPose77},
          {F, a::kSpriteRivazaL2TurtlePose1, a::kSpriteRivazaL2TurtlePose14, a::kSpriteRivazaL2TurtlePose21,
           a::kSpriteRivazaL2TurtlePose23, a::kSpriteRivazaL2TurtlePose35, a::kSpriteRivazaL2TurtlePose42,
           a::kSpriteRivazaL2TurtlePose49, F, a::kSpriteRivazaL2TurtlePose72, a::kSpriteRivazaL2TurtlePose72,
           a::kSpriteRivazaL2TurtlePose77}},
         // layer 3
         {{a::kHealDuckSprite, a::kSpriteRivazaL3DuckPose1, a::kSpriteRivazaL3DuckPose14,
           a::kSpriteRivazaL3DuckPose21, a::kSpriteRivazaL3DuckPose23, a::kSpriteRivazaL3DuckPose35,
           a::kSpriteRivazaL3DuckPose42, a::kSpriteRivazaL3DuckPose49, a::kSpriteRivazaL3DuckPose59,
           a::kSpriteRivazaL3DuckPose72, a::kSpriteRivazaL3DuckPose73, a::kSpriteRivazaL3DuckPose77},
          {a::kHealTurtleSprite}},
         // layer 4
         {{F, F, F, F, F, F, F, F, F, F, F, a::kSpriteRivazaL4DuckPose77},
          {F, F, F, F, F, F, F, F, F, F, F, a::kSpriteRivazaL4TurtlePose77}}}},
    {oVorido, a::kSpriteVoridoBubble, 15, {{0, 0}, {0, 0}},
     {0, 1, 2, 3, 14, 21, 35, 36, 49, 59, 77},
     {
         // layer 0
         {{},
          {}},
         // layer 1
         {{F, F, F, F, F, F, a::kSpriteVoridoL1DuckPose35},
          {}},
         // layer 2
         {{F, a::kSpriteVoridoL2DuckPose1, a::kSpriteVoridoL2DuckPose2, a::kSpriteVoridoL2DuckPose3,
           a::kSpriteVoridoL2DuckPose14, a::kSpriteVoridoL2DuckPose21, a::kSpriteVoridoL2DuckPose35,
           a::kSpriteVoridoL2DuckPose36, a::kSpriteVoridoL2DuckPose35, F, a::kSpriteVoridoL2DuckPose77},
          {F, a::kSpriteVoridoL2TurtlePose1, a::kSpriteVoridoL2TurtlePose2, a::kSpriteVoridoL2TurtlePose3,
           a::kSpriteVoridoL2TurtlePose14, a::kSpriteVoridoL2TurtlePose21, a::kSpriteVoridoL2TurtlePose35,
           a::kSpriteVoridoL2TurtlePose36, a::kSpriteVoridoL2TurtlePose35, F, a::kSpriteVoridoL2TurtlePose77}},
         // layer 3
         {{a::kHealDuckSprite, a::kSpriteVoridoL3DuckPose1, a::kSpriteVoridoL3DuckPose2, a::kSpriteVoridoL3DuckPose3,
           a::kSpriteVoridoL3DuckPose14, a::kSpriteVoridoL3DuckPose21, a::kSpriteVoridoL3DuckPose35,
           a::kSpriteVoridoL3DuckPose36, a::kSpriteVoridoL3DuckPose49, a::kSpriteVoridoL3DuckPose59,
           a::kSpriteVoridoL3DuckPose77},
          {a::kHealTurtleSprite}},
         // layer 4
         {{F, a::kSpriteVoridoL4DuckPose1, a::kSpriteVoridoL4DuckPose2, a::kSpriteVoridoL4DuckPose3,
           a::kSpriteVoridoL4DuckPose14, a::kSpriteVoridoL4DuckPose21, a::kSpriteVoridoL4DuckPose35,
           a::kSpriteVoridoL4DuckPose36, a::kSpriteVoridoL4DuckPose49, F, a::kSpriteVoridoL4DuckPose77},
          {F, a::kSpriteVoridoL4TurtlePose1, a::kSpriteVoridoL4TurtlePose2, a::kSpriteVoridoL4TurtlePose3,
           a::kSpriteVoridoL4TurtlePose14, a::kSpriteVoridoL4TurtlePose21, a::kSpriteVoridoL4TurtlePose35,
           a::kSpriteVoridoL4TurtlePose36, a::kSpriteVoridoL4TurtlePose49, F, a::kSpriteVoridoL4TurtlePose77}}}},
};

// The minigame tables, layer 0: (pose, sprite) pairs per character; an empty
// list is a character the mode does not build.
struct PoseSprite {
    // Used directly as the index into the sprite row, unlike the mount rows, where the column must
    // first be looked up in a pose list.
    int pose;
    // Sprite id as a plain number; player_CreateMatrix wraps it in an AssetRef when it writes the
    // slot.
    int sprite;
};
// The first index is the mode less one, so mode 4 is kMinigames[3], and the second is the
// character. Poses that are missing from a list are not filled with F; player_CreateMatrix does
// not write them at all.
const std::vector<PoseSprite> kMinigames[4][2] = {
    // mode 1
    {{{0, F}, {13, a::kSpriteMinigame1DuckPose13}, {20, a::kSpriteMinigame1DuckPose20},
      {23, a::kSpriteMinigame1DuckPose23}, {35, a::kSpriteMinigame1DuckPose35}, {36, a::kSpriteMinigame1DuckPose36},
      {42, a::kSpriteMinigame1DuckPose13}},
     {}},
    // mode 2
    {{{0, F}, {20, a::kSpriteMinigame2DuckPose20}, {23, a::kSpriteMinigame2DuckPose23},
      {35, a::kSpriteMinigame2DuckPose35}, {36, a::kSpriteMinigame2DuckPose36}, {42, a::kSpriteMinigame2DuckPose42},
      {51, a::kSpriteMinigame2DuckPose51}},
     {{0, F}, {20, a::kSpriteMinigame2DuckPose20}, {23, a::kSpriteMinigame2TurtlePose23},
      {35, a::kSpriteMinigame2TurtlePose35}, {36, a::kSpriteMinigame2TurtlePose36},
      {42, a::kSpriteMinigame2TurtlePose42}, {51, a::kSpriteMinigame2TurtlePose51}}},
    // mode 3
    {{{0, F}, {20, a::kSpriteMinigame3DuckPose20}, {23, a::kSpriteMinigame3DuckPose23},
      {35, a::kSpriteMinigame3DuckPose35}, {42, a::kSpriteMinigame3DuckPose42}},
     {}},
    // mode 4
    {{{0, F}, {20, a::kSpriteMinigame4DuckPose20}, {23, a::kSpriteMinigame4DuckPose23},
      {24, a::kSpriteMinigame4DuckPose24}, {28, a::kSpriteMinigame4DuckPose28}, {29, a::kSpriteMinigame4DuckPose24},
      {35, a::kSpriteMinigame4DuckPose35}, {36, a::kSpriteMinigame4DuckPose36}, {42, a::kSpriteMinigame4DuckPose42},
      {43, a::kSpriteMinigame4DuckPose43}, {47, a::kSpriteMinigame4DuckPose47}, {48, a::kSpriteMinigame4DuckPose43}},
     {}},
};

// The sprite of slot `i` of a mount row.
int MountSprite(const std::vector<int>& row, size_t i) { return i < row.size() ? row[i] : F; }

}  // namespace

// ---- player sprite table ----

// function player_CreateMatrix(): the sprite table of this player for the
// game mode and the mount it rides, with the mount's offsets and bubble.
KWL_ROUTINE(kwl_Script_player_CreateMatrix, 0) {
    // Pose 35 is the same default that player_Pose starts from. Setting it here means the player
    // does not keep a pose number chosen for the previous table while the table is replaced.
    self[object_Sprite] = 35;
    self[object_Hitbox] = 35;
    // Setting the field to -1 drops the old table before anything is written. Without this, poses
    // of the former mode or mount would stay in slots the new table does not cover. The -1 also
    // serves as the mark for an empty table in the test at the end.
    self[spriteArray] = -1;
    self[spriteArray_Max] = 0;
    // Stays at -1 on foot and in the minigames, since only the mount branch writes offsets.
    self[posOffsetArray] = -1;
    self[mountLayer] = -1;
    self[substate_COYOTETIME] = 0;
    self[bubbleYOffset] = 0;
    self[bubbleSprite] = 0;
    // Modes 0 and 5 share the normal tables and look at the mount; modes 1 to 4 use their own
    // tables and ignore it. Any other value writes no sprites, so spriteArray stays -1 and
    // spriteArray_Max stays 0.
    Val mode = global[g::mode_Minigame];
    if (Eq(mode, 0) || Eq(mode, 5)) {
        // Remains null when state_MOUNT_ID matches none of the five tables. That covers a player
        // without a mount, and any other id is handled as on foot too.
        const MountTable* mount = nullptr;
        for (const MountTable& m : kMounts) {
            if (Eq(self[state_MOUNT_ID], AssetRef(REF_OBJECT, m.object))) {
                mount = &m;
                break;
            }
        }
        if (mount == nullptr) {
            // Among the branches here, this one clears the flag and minigames 1 and 2 set it.
            // Riding a mount or playing modes 3 and 4 leaves the value as it was.
            self[collision_Rebounds] = 0;
            for (int c = 0; c < 2; ++c) {
                for (int pose = 0; pose <= 100; ++pose) {
                    // Slots marked none, such as 49 and 78 to 89, are skipped so that the marker
                    // -1 is never wrapped as a sprite reference. Pose 100 is written for both
                    // characters, so each row still reaches a length of 101.
                    if (kOnFoot[c][pose] != none) self[spriteArray][0][c][pose] = AssetRef(REF_SPRITE, kOnFoot[c][pose]);
                }
            }
        } else {
            // These two replace the zeros set at the top of the routine, so only a player with a
            // matched mount gets a bubble picture and height from here.
            self[bubbleSprite] = AssetRef(REF_SPRITE, mount->bubbleSprite);
            self[bubbleYOffset] = mount->bubbleYOffset;
            for (int layer = 0; layer < 5; ++layer) {
                for (int c = 0; c < 2; ++c) {
                    for (size_t i = 0; i < mount->poses.size(); ++i) {
                        // Turns a column into a pose slot. For kZiv, i = 2 is pose 14, so layer 2
                        // of the duck writes kSpriteZivL2DuckPose14 to slot 14. All five layers
                        // are written for both characters, with F where a row is short or empty,
                        // so every listed pose has an entry in each layer.
                        self[spriteArray][layer][c][mount->poses[i]] = AssetRef(REF_SPRITE, MountSprite(mount->rows[layer][c], i));
                    }
                }
            }
            for (int c = 0; c < 2; ++c) {
                for (int pose : mount->poses) {
                    // The same pair is repeated for each listed pose, so a reader can index by
                    // character and pose. Poses outside the mount's list get no offset entry.
                    self[posOffsetArray][c][pose][0] = mount->offset[c][0];
                    self[posOffsetArray][c][pose][1] = mount->offset[c][1];
                }
            }
        }
    } else if (Eq(mode, 1) || Eq(mode, 2) || Eq(mode, 3) || Eq(mode, 4)) {
        // The branch condition has already limited the mode to 1 to 4, which keeps the index m - 1
        // within the four rows of kMinigames. A new mode needs both a new condition and a new row.
        int m = ToInt(mode);
        if (m == 1 || m == 2) self[collision_Rebounds] = 1;
        for (int c = 0; c < 2; ++c) {
            for (const PoseSprite& entry : kMinigames[m - 1][c]) {
                // Minigames fill layer 0 only. For an empty list the loop body does not run, so in
                // modes 1, 3 and 4 no row is created for character 1.
                self[spriteArray][0][c][entry.pose] = AssetRef(REF_SPRITE, entry.sprite);
            }
        }
    }
    // True only if one of the branches above wrote a sprite and so turned the -1 into an array.
    if (Ne(self[spriteArray], -1)) {
        // The length is taken from layer 0 of character 0, a row that every table in use writes.
        // It is the highest written pose plus one, not the number of pictures: 101 on foot, 78 on
        // a mount, and 43 in mode 3, whose last pose is 42.
        Val poses = undefined;
        if (IsTrue(Call(fn::is_array, self[spriteArray][0]))) poses = self[spriteArray][0][0];
        self[spriteArray_Max] = Call(fn::array_length, poses);
    }
}

// ---- pose choice ----

namespace {
// Holds one call of player_Pose. Run reads the arguments into the fields, settles the states with
// a fixed pose, and otherwise hands over to Piggyback or OtherBase, which read the same fields and
// may replace the pose that Run has already chosen.
struct PoseFrame : kwl::Frame {
    // Arguments of the call, kept as fields so that the helper methods see them. Run fills them
    // first, each defaulting to 0.
    Val useSpeed, noGlideSound, runAmount, standPiggyback, keepWalk;
    void Run();
    // Writes the sprite pose alone; object_Hitbox must be set separately where it should differ
    // from 35. A later call simply replaces an earlier one, and Run relies on this when it sets a
    // ground pose first and lets the air poses override it.
    void Pose(int pose) { self[object_Sprite] = pose; }
    void Piggyback();
    void OtherBase();
};
}  // namespace

// function player_Pose(useSpeed, noGlideSound, runAmount, standPiggyback,
// keepWalk): the pose, hitbox pose and loop flag for this frame.
KWL_ROUTINE_FRAME(kwl_Script_player_Pose, PoseFrame, 5);

// Tests run from most to least specific. States with a pose of their own return at once, then
// pushing, then a provisional standing, walking or running pose is set, and last the base state
// may override it. Moving a test changes which pose wins. The method also has side effects: it can
// change speed_V, call set_State and start a sound.
void PoseFrame::Run() {
    useSpeed = arg(0, 0);
    noGlideSound = arg(1, 0);
    runAmount = arg(2, 0);
    standPiggyback = arg(3, 0);
    keepWalk = arg(4, 0);
    // Pose 35 is the fallback for a player with nothing else to show. Any path that returns or
    // falls through without calling Pose keeps it, for instance standing still with no vertical
    // movement.
    self[object_Sprite] = 35;
    self[object_Hitbox] = 35;
    // Looping is the default, and branches whose pose plays once clear the flag again. Because it
    // is set on every call, a flag cleared on an earlier frame does not carry over to a looping
    // pose.
    self[sprite_Loop] = 1;
    Val st = self[state];
    if (Eq(st, 1) || Eq(st, 2) || Eq(st, 3)) {
        Pose(1);
        self[isTurning] = 0;
        return;
    }
    // Leaves the defaults in place: pose 35, hitbox 35, looping. Returning here also keeps the
    // movement and air checks below from changing them.
    if (Eq(st, 5)) return;
    if (Eq(st, 6)) {
        Pose(4);
        self[isTurning] = 0;
        self[hold_Attack_Charge] = 0;
        self[isSmearing] = 0;
        return;
    }
    if (Eq(st, 11)) {
        // Only the input direction counts here, not speed_H, so a player still drifting without
        // input shows pose 5.
        Pose(Eq(self[move_Direction_H], 0) ? 5 : 7);
        return;
    }
    if (Eq(st, 12)) {
        // Pose 9 needs a vertical speed of exactly 0; any movement up or down gives 11.
        Pose(Eq(self[speed_V], 0) ? 9 : 11);
        return;
    }
    if (Eq(st, 13)) {
        Pose(64);
        self[sprite_Loop] = 0;
        self[isTurning] = 0;
        return;
    }
    if (Eq(st, 14) || Eq(st, 15)) {
        Pose(13);
        // One of two places that change the hitbox pose away from 35; the other is state 34 with
        // pose 61.
        self[object_Hitbox] = 13;
        self[sprite_Loop] = 0;
        return;
    }
    if (Eq(st, 16)) {
        Pose(21);
        self[sprite_Loop] = 0;
        self[isTurning] = 0;
        return;
    }
    if (Eq(st, 17)) {
        Pose(22);
        self[isTurning] = 0;
        return;
    }
    if (Eq(st, 19)) {
        self[isTurning] = 0;
        Pose(34);
        return;
    }
    if (Eq(st, 21)) {
        // While this player's entry in player_PauseFrames is set, pose 32 is held and speed_V is
        // left alone. Once it is 0, pose 33 shows and the fall speed goes straight to
        // maxSpeed_Fall on each call, so this branch drives the movement as well as the picture.
        if (IsTrue(global[g::player_PauseFrames][self[player]])) {
            Pose(32);
        } else {
            Pose(33);
            self[speed_V] = self[maxSpeed_Fall];
        }
        self[sprite_Loop] = 0;
        self[isTurning] = 0;
        return;
    }
    if (Eq(st, 34)) {
        // Negative speed_V is upward. At -2 the player is still rising, so pose 63 plays once;
        // from -0.5 on, including all falling speeds, the looping pose 61 is used.
        if (Lt(self[speed_V], -0.5)) {
            Pose(63);
            self[sprite_Loop] = 0;
        } else {
            Pose(61);
        }
        // Both pictures share hitbox pose 61, so the hitbox stays the same when the sprite
        // switches between 63 and 61.
        self[object_Hitbox] = 61;
        return;
    }
    if (Eq(st, 38) || Eq(st, 39)) {
        Pose(71);
        self[sprite_Loop] = 0;
        return;
    }
    if (Eq(st, 40)) {
        self[isTurning] = 0;
        Pose(77);
        return;
    }
    if (IsTrue(self[substate_PUSHING])) {
        // The substate's value selects the picture: 1 gives pose 95 and 2 gives pose 96. Returning
        // here puts pushing ahead of walking, running and every air pose below.
        self[object_Sprite] = self[substate_PUSHING] + 94;
        return;
    }
    // Speed counts as movement only if the caller passes useSpeed. Without it, a player sliding
    // with no direction held is treated as standing and keeps pose 35.
    bool moving = Ne(self[move_Direction_H], 0) || (IsTrue(useSpeed) && Ne(self[speed_H], 0));
    if (moving) {
        // Any one of the three conditions is enough. With useSpeed and speed_H at -1.5, Abs gives
        // 1.5, which is above 1.45, so the player runs; at a speed of 1 with runAmount 0 and no
        // ice it walks. On ice every movement shows the running pose.
        bool running = Gt(runAmount, 0.315) || IsTrue(self[onIce]) || (IsTrue(useSpeed) && Gt(Abs(self[speed_H]), 1.45));
        if (running) {
            Pose(51);
        } else {
            // Sticky floor changes the walking pose only, since the running test comes first.
            Pose(IsTrue(self[substate_STICKY_FLOOR]) ? 94 : 72);
        }
    }
    // From here on the ground pose is provisional. The base state decides whether it is replaced,
    // and when none of the following branches sets a pose, the one chosen above is what shows.
    Val base = self[baseState];
    if (Eq(base, 4) || Eq(base, 7) || Eq(base, 8)) {
        // The value -4 is GameMaker's noone, here meaning no mount. Both 59 and 77 are in every
        // mount's pose list, but a rider gets 77 and a player on foot 59.
        Pose(Ne(self[state_MOUNT_ID], -4) ? 77 : 59);
        self[isTurning] = 0;
    } else if (Eq(base, 26)) {
        Piggyback();
    } else {
        OtherBase();
    }
}

// Handles base state 26. The throw pause comes first, then the air, then the ground. On the ground
// a pose is always set, so the walking or running pose from Run survives only in the air, when
// neither speed test matches.
void PoseFrame::Piggyback() {
    if (IsTrue(self[pause_Piggyback_Throw])) {
        self[isTurning] = 0;
        // The lock is only set here, not cleared, so it outlasts this call.
        self[lock_Pose] = 1;
        Pose(IsTrue(self[isDuck]) ? 65 : 68);
        self[sprite_Loop] = 0;
        return;
    }
    // With standPiggyback the air checks are skipped altogether, so the caller gets the standing
    // pose 40 even when onGround is false.
    if (Not(standPiggyback) && Not(self[onGround])) {
        // Any downward speed counts as falling unless substate_COYOTETIME is set. Besides choosing
        // pose 23 this moves the player to state 30. At speed 0, or when falling with the substate
        // set, neither branch runs and the pose from Run stays.
        if (Gt(self[speed_V], 0) && Not(self[substate_COYOTETIME])) {
            Pose(23);
            Call(set_State, 30);
            self[sprite_Loop] = 0;
        } else if (Lt(self[speed_V], 0)) {
            Pose(46);
            self[sprite_Loop] = 0;
        }
        return;
    }
    if (IsTrue(standPiggyback) || Eq(self[move_Direction_H], 0)) {
        Pose(40);
    } else if (IsTrue(self[isTurtle]) && Gt(runAmount, 0.315)) {
        Pose(51);
    } else if (IsTrue(self[substate_STICKY_FLOOR])) {
        Pose(93);
    } else {
        Pose(75);
    }
}

// Serves every base state that Run does not handle itself. The first matching special case
// returns, so moonwalk beats gliding, gliding beats base state 33, and that beats flag_Style. The
// last block deals with plain rising and falling.
void PoseFrame::OtherBase() {
    if (IsTrue(self[animation_Moonwalk])) {
        // The negative scale mirrors the sprite, whichever way the player was facing before.
        self[image_xscale] = -1;
        Pose(15);
        return;
    }
    // wasGliding keeps the gliding pose available when the base state is no longer 20.
    bool gliding = Eq(self[baseState], 20) || IsTrue(self[wasGliding]);
    // A glider that is moving upward without a gust does not match and falls through to the tests
    // below; at speed_V -1, with no other case matching, it ends with pose 42.
    if (gliding && (Ge(self[speed_V], 0) || IsTrue(self[isGusting]))) {
        Pose(30);
        if (Not(self[sfx_Glide]) && Not(noGlideSound)) {
            // The value returned by sfx_Play is kept in sfx_Glide, and the condition above tests
            // it, so the sound is not started anew on each frame while that value counts as true.
            // Passing noGlideSound gives the pose without starting the sound.
            self[sfx_Glide] = Call(sfx_Play, AssetRef(REF_SOUND, kSoundGlide), 100, 1, Not(self[isDead]), self[sfx_Glide]);
        }
        return;
    }
    if (Eq(self[baseState], 33)) {
        Pose(76);
        self[isTurning] = 0;
        // The state lasts only while the player overlaps an oSticky_V. Once contact is lost, pose
        // 76 is replaced by 23 in the same call, so no frame shows the old pose after the state
        // has changed.
        if (Not(Call(fn::place_meeting, self[x], self[y], AssetRef(REF_OBJECT, oSticky_V)))) {
            Call(set_State, 0);
            // Walking is reset by default, because keepWalk is 0 when omitted. A caller that wants
            // to preserve it passes another value.
            if (Eq(keepWalk, 0)) Call(reset_Walk);
            Pose(23);
        }
        return;
    }
    if (IsTrue(self[flag_Style])) {
        // The falling limit is 1.5 here, far higher than the -0.5 used without flag_Style, so pose
        // 47 stays on past the top of the jump and into the first part of the fall.
        if (Gt(self[speed_V], 1.5) && Not(self[substate_COYOTETIME])) {
            Pose(28);
            Call(set_State, 18);
            self[sprite_Loop] = 0;
        } else if (Lt(self[speed_V], IsTrue(self[isTurtle]) ? 1.8 : 1.5)) {
            Pose(47);
            self[sprite_Loop] = 0;
        }
        return;
    }
    // A speed of 0 counts as falling too, so the standing, walking and running poses chosen in Run
    // get past this test only while substate_COYOTETIME is set. Otherwise the pose becomes 23 and
    // the state 18.
    if (Gt(self[speed_V], -0.5) && Not(self[substate_COYOTETIME])) {
        Pose(23);
        Call(set_State, 18);
        self[sprite_Loop] = 0;
    } else if (Lt(self[speed_V], -0.5)) {
        Pose(42);
        self[sprite_Loop] = 0;
    }
}

// ---- respawn and spawn direction ----

// function player_Respawn(variablesOnly = 0, useCheckpoint = 1): this player
// set up afresh: actor defaults, the player's own variables, its partner,
// and unless variablesOnly its mount, facing, place, ground and hold locks.
KWL_ROUTINE(kwl_Script_player_Respawn, 2) {
    // Omitted arguments give a full respawn at the checkpoint. With variablesOnly set,
    // useCheckpoint has no effect, since the routine returns before reading it.
    Val variablesOnly = arg(0, 0);
    Val useCheckpoint = arg(1, 1);
    // Both calls come before the assignments, so where they touch the same fields, the player
    // values below are the ones that remain.
    Call(object_GloballyLoad, 0, 0);
    Call(object_Variables);
    self[actorType] = 5;
    self[action_Cutscene] = 0;
    self[animation_Player_X] = 0;
    self[animation_Player_Y] = 0;
    self[animation_Companion_X] = 0;
    self[animation_Companion_Y] = 0;
    self[animation_Moonwalk] = 0;
    self[animation_Dance] = 0;
    self[animation_Heal] = 0;
    self[animation_Piggyback] = 0;
    self[animation_TagTeam] = 0;
    self[animation_Counter_1] = 0;
    self[animation_Counter_2] = 0;
    self[animation_HoldingAttack] = 0;
    self[animation_HoldingJump] = 0;
    self[animation_HoldingPiggyback] = 0;
    self[animation_HoldingTagTeam] = 0;
    self[attack_Loop] = 0;
    self[buffer_Attack] = 0;
    self[buffer_Attack_Window] = 35;
    self[buffer_Attack_Jump_Window] = 18;
    self[buffer_PebbleTime] = 0;
    self[buffer_PebbleTime_Window] = 25;
    self[buffer_Pause] = 0;
    self[buffer_Piggyback] = 0;
    self[buffer_Piggyback_Window] = 35;
    self[buffer_PiggybackAttack] = 0;
    self[buffer_PiggybackAttack_Window] = 10;
    self[buffer_TagTeam] = 0;
    self[buffer_TagTeam_Window] = 35;
    self[camera_Centering] = 0;
    self[camera_TravelDistance] = 0;
    self[cannon_Inertia_H] = 0;
    self[cannon_TrailTimer] = 0;
    self[canCollide] = 1;
    self[consecutiveHits] = 0;
    self[cooldown_ClimbingSwitch] = 0;
    self[cooldown_Waterline] = 0;
    self[colourPulse] = 0;
    self[colourPulseDirection] = 1;
    self[particle_Countdown_Gliding] = 1;
    self[particle_Countdown_MaxSpeed] = 1;
    self[flag_AttackJump] = 0;
    self[flag_DropDash] = 0;
    self[flag_Glide] = 0;
    self[flag_GamepadInput] = 0;
    self[force_Piggyback] = 0;
    self[isCeilingDrop] = 0;
    self[isDropDepth] = 0;
    // Taken from the option at the time of the respawn, not read through to the global later.
    self[isHasty] = global[g::option_Gameplay_Hasty];
    self[isPaused] = 0;
    self[isPlayer] = 0;
    self[isSmearing] = 0;
    self[isTrapdoor] = 0;
    self[flag_Style] = 0;
    self[isSpawnedCooldown] = 0;
    self[inactiveCooldown] = 0;
    // Placed between two groups of fields: those above are already cleared when the call runs,
    // while player_Foreground, hasCompanion and hasControl are written after it and so override
    // anything it puts there.
    Call(player_SetPlayer);
    self[player_Foreground] = 0;
    self[hasCompanion] = 0;
    self[hasControl] = 1;
    self[glide_BounceFlag] = 0;
    self[invincibility] = 0;
    self[invincibility_Window] = 90;
    self[lock_Direction_H] = 0;
    // Records the position as it is now. The checkpoint and the height adjustments further down
    // can still move the player, and last_PosX and last_PosY are not updated for them here.
    self[last_PosX] = self[x];
    self[last_PosY] = self[y];
    self[menu_Cooldown] = 0;
    self[move_Direction_H] = 0;
    self[move_Direction_V] = 0;
    self[isNotIdle] = 0;
    self[player_ID] = -4;
    self[pause_Piggyback_Throw] = 0;
    self[release_Attack_Buffer] = 0;
    self[sfx_Action] = -1;
    self[sfx_Glide] = -1;
    self[slipping_Duration] = 0;
    // Negative because y grows downward, so a jump lowers y.
    self[speed_Jump] = -2.8;
    self[speed_Jump_Add] = 0;
    self[speed_Jump_Add_Run] = 0;
    self[speed_Climb_Add_Run] = 0;
    self[throwTrail] = 0;
    self[warpDelay] = 0;
    self[wasAttacking] = 0;
    self[wasClimbing_H] = 0;
    self[wasClimbing_H_Window] = 25;
    self[wasClimbing_H_to_V] = 8;
    self[wasClimbing_V] = 0;
    self[wasGliding] = 0;
    self[wasGliding_Reglide] = 0;
    self[wasGroundPounding] = 0;
    self[wasImpacting] = 0;
    self[wasWarping] = 0;
    // Starts from -1 so that nothing of an earlier array is left, then writes index 1 before 0,
    // which gives the array its full size with the first write.
    self[waterSpouts] = -1;
    self[waterSpouts][1] = -1;
    self[waterSpouts][0] = -1;
    // Built the same way, from the highest index down. Clearing it first makes the length exactly
    // 5, which is then stored in echoObject_ArrayLength. A sixth object needs only another indexed
    // line.
    self[echoObject] = -1;
    self[echoObject][4] = AssetRef(REF_OBJECT, oCometCoin);
    self[echoObject][3] = AssetRef(REF_OBJECT, oCometShard);
    self[echoObject][2] = AssetRef(REF_OBJECT, oCloudCoin);
    self[echoObject][1] = AssetRef(REF_OBJECT, oRecord);
    self[echoObject][0] = AssetRef(REF_OBJECT, oCartridge);
    self[echoObject_ArrayLength] = Call(fn::array_length, self[echoObject]);
    self[collision_H] = 0;
    self[collision_V] = 0;
    // Created ahead of the variablesOnly return, so that kind of respawn also begins with a new,
    // empty queue.
    self[queue_Companion] = Call(fn::ds_queue_create);
    self[queue_Companion_Max] = 75;
    self[offset_X] = 0;
    self[offset_X_Max] = 0;
    self[offset_Y] = 0;
    self[breathTimer] = 0;
    self[idleTimer] = 0;
    self[isExposed] = 0;
    self[throw_Duration] = 0;
    self[throw_Timer] = 0;
    self[throw_Timer_Window] = 120;
    // Looked up by this player's own index, so self[player] must be right before this point.
    // animation_PlayerCoordinates depends on the result to reach the partner.
    self[otherPlayer] = global[g::player_Other][self[player]];
    self[activePlayers] = global[g::activePlayers];
    // The option is converted to a number and reduced to its sign, so 0 stays 0 and every positive
    // setting, such as 1 or 2, becomes 1.
    self[isMultiplayer] = Sign(Call(fn::real, global[g::option_Controls_Multiplayer]));
    self[isSpawned] = 1;
    self[bubbleX] = 0;
    self[bubbleY] = 0;
    self[bubbleYOffset] = 0;
    self[bubbleSprite] = AssetRef(REF_SPRITE, kSpriteWakeFirstFrame);
    self[lastBubbleX] = 0;
    self[frontBubble] = 0;
    self[backBubble] = 0;
    // Stopping here leaves the mount, facing, position, visibility, onGround and all hold locks
    // untouched, so a caller can refresh the variables of a player in mid-game without moving it.
    if (IsTrue(variablesOnly)) return;
    self[mountTransformation] = global[g::player_MountTransformation];
    // Each player's entry is a pair, and both values are handed to set_Mount. This must happen
    // before the height adjustment below, which depends on state_MOUNT_ID.
    Val slot = global[g::player_MountID][self[player]];
    Call(set_Mount, slot[0], slot[1]);
    self[doubleMount] = 0;
    self[drawSticky] = 0;
    self[drawStickySprite] = AssetRef(REF_SPRITE, kSpriteWakeFirstFrame);
    self[drawStickyFrame] = 0;
    // Called without a facing, so the routine works one out from the goal pole or the room. It
    // uses x as it stands before player_Checkpoint_Respawn runs.
    Call(player_SpawnDirection);
    if (IsTrue(useCheckpoint)) Call(player_Checkpoint_Respawn);
    Call(player_SetCharacter);
    Call(player_GetBindings, self);
    // On kZader the player starts 20 pixels higher; otherwise it is pushed 4 pixels down, and the
    // loop below lifts it one pixel at a time until it overlaps no pCollision. A player placed
    // exactly on a floor sinks 4 pixels and is raised 4 again, while one hovering 3 pixels above
    // it ends up resting on it.
    if (Eq(self[state_MOUNT_ID], AssetRef(REF_OBJECT, kZader))) {
        self[y] -= 20;
    } else {
        self[y] += 4;
    }
    while (IsTrue(Call(fn::place_meeting, self[x], self[y], AssetRef(REF_OBJECT, pCollision)))) self[y] -= 1;
    self[challenge_StarSpeed] = 0;
    self[challenge_Dizzy] = 0;
    self[challenge_Glide] = 0;
    self[visible] = 1;
    // Probes 5 pixels below the final position, so it has to follow the loop that settles y.
    // Either solid ground or a cannon underneath counts as support.
    bool airborne = Not(Call(fn::place_meeting, self[x], self[y] + 5, AssetRef(REF_OBJECT, pCollision))) &&
                    Not(Call(fn::place_meeting, self[x], self[y] + 5, AssetRef(REF_OBJECT, pCannon)));
    // Means only that the player does not overlap water. It is combined with airborne for the
    // locks below.
    bool clear = Not(Call(fn::place_meeting, self[x], self[y], AssetRef(REF_OBJECT, oWater)));
    self[onGround] = !airborne;
    self[hold_Attack] = 0;
    // Locked only for a player in the air and out of water. The charge, jump, tag team and
    // piggyback locks copy this value, so it must be set before them.
    self[hold_Attack_Lock] = airborne && clear;
    self[hold_Attack_Charge] = 0;
    self[hold_Attack_Charge_Lock] = self[hold_Attack_Lock];
    self[hold_Attack_Buffer] = 0;
    self[hold_Cancel_Lock] = 0;
    self[hold_Confirm_Lock] = 0;
    self[hold_Glide_Lock] = 0;
    // The opposite case: locked when supported and out of water. On land this lock is 1 and the
    // attack lock 0, in the air it is the reverse, and in water both are 0.
    self[hold_GroundPound_Lock] = !airborne && clear;
    self[hold_Move_Lock] = 0;
    // This lock and hold_Pause_Lock start at 1 wherever the player appears, while the move, glide,
    // up and down locks start at 0.
    self[hold_Menu_Lock] = 1;
    self[hold_Jump] = 0;
    self[hold_Jump_Window] = 30;
    self[hold_Jump_Lock] = self[hold_Attack_Lock];
    self[hold_Jump_Buffer] = 0;
    self[hold_Down_Lock] = 0;
    self[hold_Up_Lock] = 0;
    self[hold_Pause_Lock] = 1;
    self[hold_TagTeam_Lock] = self[hold_Attack_Lock];
    self[hold_Piggyback_Lock] = self[hold_Attack_Lock];
}

// function player_SpawnDirection(facing): the given facing, or towards the
// goal pole (object 427), or towards the middle of the room.
KWL_ROUTINE(kwl_Script_player_SpawnDirection, 1) {
    // No default is given, so an omitted argument arrives as undefined and selects the automatic
    // direction.
    Val facing = arg(0);
    if (IsTrue(Call(fn::is_undefined, facing))) {
        // With skips deactivated instances in GameMaker, so the pole is activated first. Otherwise
        // a pole that is currently deactivated would be missed and the room's middle used instead.
        Call(fn::instance_activate_object, AssetRef(REF_OBJECT, oGoal_Pole));
        // Fallback when the room has no goal pole. In a room 640 wide the target is 320, so a
        // player at x 100 faces right and one at 500 faces left.
        Val target = self[room_width] * 0.5;
        // Inside With, self is the pole, so self[x] reads the pole's position and not the
        // player's. With several poles the last one visited decides.
        for (auto pole : With(AssetRef(REF_OBJECT, oGoal_Pole))) target = self[x];
        // The comparison is strict, so a player standing exactly at the target faces left.
        if (Lt(self[x], target)) {
            Call(set_Direction, 1, 1);
        } else {
            Call(set_Direction, -1, -1);
        }
    } else {
        // The value is passed on as given, for both arguments, without being limited to 1 or -1.
        Call(set_Direction, facing, facing);
    }
}

// ---- animation coordinates ----

// function animation_PlayerCoordinates(): the anchors of a two-player
// animation, the player's shifted by the mount it rides.
KWL_ROUTINE(kwl_Script_animation_PlayerCoordinates, 0) {
    // Shift of the player's anchor for one mount. It is separate from the sprite offsets in
    // kMounts, which player_CreateMatrix stores by pose.
    struct Anchor {
        int mount;
        int back;  // pixels behind the facing
        int down;  // pixels below y
    };
    // Ids are unique, so the order is free. A mount that is missing here is treated as no mount
    // and gets no shift.
    static const Anchor anchors[] = {{oVorido, 17, -1}, {kZiv, 8, -9}, {kRirar, 7, -12}, {kRivaza, 4, -8}, {kZader, 0, 30}};
    bool mounted = false;
    for (const Anchor& a : anchors) {
        if (Eq(self[state_MOUNT_ID], AssetRef(REF_OBJECT, a.mount))) {
            // Multiplying by the facing keeps the shift behind the player on either side. On kZiv
            // at x 100 the anchor is 92 when object_Direction is 1 and 108 when it is -1; its down
            // value of -9 raises the anchor by 9 pixels.
            self[animation_Player_X] = self[x] - self[object_Direction] * a.back;
            self[animation_Player_Y] = self[y] + a.down;
            // Here self is the partner, so it is the partner's offsets that are cleared, not the
            // rider's. This happens only when a mount matched.
            for (auto partner : With(self[otherPlayer])) {
                self[offset_X] = 0;
                self[offset_Y] = 0;
            }
            mounted = true;
            break;
        }
    }
    if (!mounted) {
        self[animation_Player_X] = self[x];
        self[animation_Player_Y] = self[y];
    }
    // The partner's position is used unshifted, whether or not the player rides a mount. Of reads
    // from the partner without changing self.
    self[animation_Companion_X] = Of(self[otherPlayer])[x];
    self[animation_Companion_Y] = Of(self[otherPlayer])[y];
    Call(canNoLonger, 0, 0, 0, undefined, 0, undefined, undefined);
}

// ---- action and movement locks, invincibility ----

// function lock_Actions(attack = 1, groundPound = 1, jump = 1)
KWL_ROUTINE(kwl_Script_lock_Actions, 3) {
    Val attack = arg(0, 1);
    Val groundPound = arg(1, 1);
    Val jump = arg(2, 1);
    // Attack and ground pound take the argument as it is, so passing 0 here releases the lock
    // instead of leaving it alone. The jump argument works differently: 0 skips the block and
    // keeps the present jump lock.
    self[hold_Attack_Lock] = attack;
    self[hold_GroundPound_Lock] = groundPound;
    if (IsTrue(jump)) {
        self[hold_Jump_Lock] = jump;
        // Runs only along with the jump lock. A call such as lock_Actions(1, 1, 0) therefore locks
        // two actions and does not reach canNoLonger.
        Call(canNoLonger, 0, 1, 0, 0, 0, 0, 0);
    }
}

// function unlock_Actions(attack = 1, glide = 1, groundPound = 1, jump = 1)
KWL_ROUTINE(kwl_Script_unlock_Actions, 4) {
    Val attack = arg(0, 1);
    Val glide = arg(1, 1);
    Val groundPound = arg(2, 1);
    Val jump = arg(3, 1);
    // Each argument only says whether to release that lock; 0 leaves it as it is and never sets
    // it. Unlike lock_Actions, this routine also covers gliding, so a default call clears
    // hold_Glide_Lock too.
    if (IsTrue(attack)) self[hold_Attack_Lock] = 0;
    if (IsTrue(glide)) self[hold_Glide_Lock] = 0;
    if (IsTrue(groundPound)) self[hold_GroundPound_Lock] = 0;
    if (IsTrue(jump)) {
        self[hold_Jump_Lock] = 0;
        // Cleared together with the lock, so that no jump buffered while jumping was locked is
        // left over once it is allowed again.
        self[buffer_Jump] = 0;
    }
}

// function lock_Movements()
KWL_ROUTINE(kwl_Script_lock_Movements, 0) {
    self[isTurning] = 0;
    // Dropping the direction makes player_Pose see no input, but speed_H is not touched, so a
    // player already moving is not stopped here. unlock_Movements releases only hold_Move_Lock and
    // does not restore the direction.
    self[move_Direction_H] = 0;
    self[hold_Move_Lock] = 1;
}

// function unlock_Movements()
KWL_ROUTINE(kwl_Script_unlock_Movements, 0) { self[hold_Move_Lock] = 0; }

// function set_Invincibility(value, target = id)
KWL_ROUTINE(kwl_Script_set_Invincibility, 2) {
    Val value = arg(0);
    // Taken before With changes self, so the default is the instance that called the routine.
    Val target = arg(1, self[id]);
    // The target may be one instance or an object, in which case With visits all its active
    // instances and each gets the same value.
    for (auto inst : With(target)) self[invincibility] = value;
}

// ---- the file's top-level code ----

namespace {

// The file's functions in the order the file defines them, each published as
// a global variable of its own name holding a method bound to the global
// object.
struct Binding {
    // A reference to the global's descriptor, not a copy, so the descriptor must live as long as
    // the table.
    const kwl::Global& name;
    // Its routine member is read only when the top-level routine runs, not while this table is
    // being built.
    const kwl::Script& script;
};

// Each row must pair a global with the script of the same name; the compiler cannot detect a
// mix-up, since all rows have the same types. The qualified name is the global variable and the
// bare one the script. A function added to the script files but not listed here gets no global
// from this table.
const Binding kBindings[] = {
    {g::player_Respawn, player_Respawn},
    {g::animation_PlayerCoordinates, animation_PlayerCoordinates},
    {g::player_SpawnDirection, player_SpawnDirection},
    {g::player_CreateMatrix, player_CreateMatrix},
    {g::player_ChangePlaces, player_ChangePlaces},
    {g::player_ChangeStates, player_ChangeStates},
    {g::player_Pose, player_Pose},
    {g::action_Attack, action_Attack},
    {g::action_Attack_Dolphin, action_Attack_Dolphin},
    {g::action_Attack_Success, action_Attack_Success},
    {g::action_Bounce, action_Bounce},
    {g::action_DropDash, action_DropDash},
    {g::action_Glide, action_Glide},
    {g::action_Jump, action_Jump},
    {g::cancel_Jump_Add, cancel_Jump_Add},
    {g::action_Jump_Add, action_Jump_Add},
    {g::player_Uncollide, player_Uncollide},
    {g::action_TagTeam, action_TagTeam},
    {g::action_Shoot, action_Shoot},
    {g::action_Throw, action_Throw},
    {g::lock_Actions, lock_Actions},
    {g::lock_Movements, lock_Movements},
    {g::unlock_Actions, unlock_Actions},
    {g::unlock_Movements, unlock_Movements},
    {g::set_Invincibility, set_Invincibility},
    {g::player_Damage, player_Damage},
    {g::player_DamageToKill, player_DamageToKill},
    {g::player_Animation, player_Animation},
    {g::player_ClearSounds, player_ClearSounds},
    {g::player_Heal, player_Heal},
    {g::reset_Actions, reset_Actions},
    {g::reset_Attack, reset_Attack},
    {g::reset_Climb, reset_Climb},
    {g::reset_DropDash, reset_DropDash},
    {g::reset_Fired, reset_Fired},
    {g::reset_Glide, reset_Glide},
    {g::reset_GroundPound, reset_GroundPound},
    {g::reset_Jump, reset_Jump},
    {g::reset_Movement, reset_Movement},
    {g::reset_Piggyback, reset_Piggyback},
    {g::reset_MountState, reset_MountState},
    {g::reset_PlayerState, reset_PlayerState},
    {g::reset_PlayerReturn, reset_PlayerReturn},
    {g::reset_Squish, reset_Squish},
    {g::reset_Walk, reset_Walk},
    {g::player_TagTeam, player_TagTeam},
    {g::player_CancelRespawn, player_CancelRespawn},
    {g::player_SetPlayer, player_SetPlayer},
    {g::player_SetCharacter, player_SetCharacter},
    {g::player_TeamOrder, player_TeamOrder},
    {g::player_Checkpoint_Respawn, player_Checkpoint_Respawn},
    {g::player_Checkpoint_Clear, player_Checkpoint_Clear},
    {g::effect_DirectionChange, effect_DirectionChange},
    {g::effect_Dropdash, effect_Dropdash},
    {g::effect_Jump, effect_Jump},
    {g::effect_Impact_Jump, effect_Impact_Jump},
    {g::effect_Impact_Attack, effect_Impact_Attack},
    {g::effect_Impact_Groundpound, effect_Impact_Groundpound},
    {g::companion_DeQueue, companion_DeQueue},
    {g::companion_ReQueue, companion_ReQueue},
    {g::set_LastGroundY, set_LastGroundY},
    {g::set_Direction, set_Direction},
    {g::tradeControl, tradeControl},
    {g::player_MultiplayerTagCheck, player_MultiplayerTagCheck},
    {g::player_InheritStats, player_InheritStats},
    {g::player_WarpToOtherPlayer, player_WarpToOtherPlayer},
    {g::companion_ResetOffset, companion_ResetOffset},
    {g::player_CanCollide, player_CanCollide},
    {g::isSinglePlayer, isSinglePlayer},
    {g::player_Solo, player_Solo},
    {g::player_BothAlive, player_BothAlive},
    {g::player_BothDead, player_BothDead},
    {g::player_WarpMovement, player_WarpMovement},
    {g::player_CeilingDrop, player_CeilingDrop},
    {g::canNoLonger, canNoLonger},
    {g::clear_Checkpoint, clear_Checkpoint},
    {g::clear_CheckpointLockout, clear_CheckpointLockout},
    {g::clear_PlayerSpeed, clear_PlayerSpeed},
    {g::reset_Animation, reset_Animation},
    {g::player_Bucket, player_Bucket},
    {g::player_GroundPoundLanding, player_GroundPoundLanding},
    {g::player_AddSmear, player_AddSmear},
    {g::player_ButtonPrompt, player_ButtonPrompt},
    {g::clear_AerialAttack, clear_AerialAttack},
    {g::set_State_Conditionally, set_State_Conditionally},
    {g::set_State, set_State},
    {g::set_LastState, set_LastState},
    {g::check_State_BUCKET, check_State_BUCKET},
    {g::set_State_BUCKET, set_State_BUCKET},
    {g::clear_State_BUCKET, clear_State_BUCKET},
    {g::companion_Offset_X_Max_Decrement, companion_Offset_X_Max_Decrement},
    {g::player_KillPlane, player_KillPlane},
    {g::player_PauseHandler, player_PauseHandler},
    {g::player_Minigame_SetSprite, player_Minigame_SetSprite},
    {g::set_MountTransformation, set_MountTransformation},
    {g::set_Mount, set_Mount},
    {g::player_Mount, player_Mount},
    {g::player_Dismount, player_Dismount},
    {g::player_Petting, player_Petting},
    {g::player_Buffer_Jump, player_Buffer_Jump},
    {g::player_ShellJump, player_ShellJump},
    {g::pause_LiftActions, pause_LiftActions},
    {g::pause_BufferActions, pause_BufferActions},
    {g::player_CanInteract, player_CanInteract},
    {g::player_ProximityFlag, player_ProximityFlag},
    {g::player_Door_Enter, player_Door_Enter},
    {g::player_Door_Coordinates, player_Door_Coordinates},
    {g::player_Rirar_Deflate, player_Rirar_Deflate},
    {g::player_Hue_Grapple, player_Hue_Grapple},
    {g::moth_Position, moth_Position},
    {g::reset_Minigame, reset_Minigame},
    {g::cutscene_HoldToSkip, cutscene_HoldToSkip},
    {g::cutscene_SkipCheck, cutscene_SkipCheck},
    {g::player_PushPose, player_PushPose},
    {g::player_LockOut, player_LockOut},
};

}  // namespace

// Has to run before anything looks these functions up through their global variables. The routines
// above do not depend on it, since they pass the script objects straight to Call.
KWL_ROUTINE(kwl_GlobalScript_script_player, 0) {
    // Writes the globals in table order. Running it again stores new methods for the same routines
    // and replaces whatever the globals held in between.
    for (const Binding& binding : kBindings) global[binding.name] = Method(binding.script.routine);
}
