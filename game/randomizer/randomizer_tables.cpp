// The randomizer's run state and room orders, routines of the script file
// script_globals: the option defaults and the seed, the stage, bonus and
// explorer order tables with their shuffled copies, and the overworld each
// stage room returns to. Nothing here draws random numbers: the save loader
// seeds the generator with the run's seed and shuffles the copies, so the
// same seed and options always give the same orders.
#include <cstdint>

#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

// The rooms the stage order exchanges for one another, in row order.
constexpr int32_t kStageRooms[] = {
    a::s1,  a::s2,  a::s3,  a::s4,  a::s5,   a::s6,   a::s7,   a::s8,   a::m1,   a::s10,
    a::s11, a::s12, a::s13, a::s14, a::s15,  a::s16,  a::s17,  a::s18,  a::m2,   a::s20,
    a::s21, a::s22, a::s23, a::s24, a::s25,  a::m3,   a::s27,  a::s28,  a::s29,  a::s30,
    a::s31, a::s32, a::s33, a::s34, a::m4,   a::s36,  a::s37,  a::s38,  a::s39,  a::s40,
    a::s41, a::m5,  a::s43, a::s44, a::s45x, a::s46x, a::s47x, a::s48x, a::s49x, a::s50,
    a::s51, a::s52, a::s53, a::s54, a::s55,  a::s56,  a::s57,  a::s58,  a::s59,  a::s60,
};

// A bonus room and the condition that goes with it wherever it is played.
struct BonusRow {
    int32_t room;
    int32_t condition;
};
constexpr int32_t Coins = a::kBonusCondition_Coins;
constexpr int32_t Enemies = a::kBonusCondition_Enemies;
constexpr int32_t Default = a::kBonusCondition_Default;
constexpr int32_t Puzzle = a::kBonusCondition_Puzzle;

// The rooms the bonus order exchanges for one another, in row order.
constexpr BonusRow kBonusRooms[] = {
    {a::s1b1, Default},   {a::s1b2, Coins},     {a::s1b3, Default},   {a::s2b1, Enemies},   {a::s2b2, Default},
    {a::s2b3, Coins},     {a::s3b1, Default},   {a::s3b2, Coins},     {a::s3b3, Default},   {a::s4b1, Coins},
    {a::s4b2, Enemies},   {a::s5b1, Default},   {a::s5b2, Coins},     {a::s5b3, Default},   {a::s6b1, Enemies},
    {a::s6b2, Coins},     {a::s7b1, Coins},     {a::s7b2, Enemies},   {a::s9b1, Puzzle},    {a::s10b1, Default},
    {a::s10b2, Coins},    {a::s11b1, Enemies},  {a::s11b2, Default},  {a::s12b1, Coins},    {a::s12b2, Default},
    {a::s13b1, Enemies},  {a::s13b2, Default},  {a::s14b1, Enemies},  {a::s14b2, Coins},    {a::s14b3, Default},
    {a::s15b1, Puzzle},   {a::s15b2, Coins},    {a::s15b3, Enemies},  {a::s16b1, Enemies},  {a::s16b2, Default},
    {a::s16b3, Puzzle},   {a::s17b1, Enemies},  {a::s17b2, Default},  {a::s19b1, Coins},    {a::s20b1, Default},
    {a::s20b2, Coins},    {a::s22b1, Enemies},  {a::s22b2, Coins},    {a::s23b1, Puzzle},   {a::s23b2, Coins},
    {a::s23b3, Enemies},  {a::s24b1, Default},  {a::s24b2, Coins},    {a::s25b1, Enemies},  {a::s25b2, Enemies},
    {a::s25b3, Coins},    {a::s25b4, Default},  {a::s25b5, Enemies},  {a::s26b1, Enemies},  {a::s27b1, Coins},
    {a::s27b2, Default},  {a::s28b1, Enemies},  {a::s28b2, Coins},    {a::s28b3, Default},  {a::s29b1, Default},
    {a::s29b2, Enemies},  {a::s30b1, Default},  {a::s30b2, Coins},    {a::s31b1, Enemies},  {a::s31b2, Puzzle},
    {a::s32b1, Puzzle},   {a::s32b2, Coins},    {a::s33b1, Enemies},  {a::s33b2, Default},  {a::s35b1, Enemies},
    {a::s36b1, Coins},    {a::s36b2, Coins},    {a::s36b3, Coins},    {a::s37b1, Default},  {a::s37b2, Puzzle},
    {a::s38b1, Coins},    {a::s38b2, Enemies},  {a::s39b1, Puzzle},   {a::s39b2, Default},  {a::s40b1, Coins},
    {a::s40b2, Puzzle},   {a::s42b1, Enemies},  {a::s44b1, Default},  {a::s45b1, Coins},    {a::s46b1, Coins},
    {a::s47b1, Coins},    {a::s48b1, Enemies},  {a::s49b1, Puzzle},   {a::s50b1, Puzzle},   {a::s51b1, Enemies},
    {a::s52b1, Puzzle},   {a::s53b1, Coins},    {a::s54b1, Enemies},  {a::s55b1, Coins},    {a::s56b1, Coins},
    {a::s57b1, Enemies},  {a::s58b1, Default},
};

// The overworld of each world and the stage rooms that belong to it, in the
// order they are tested.
struct World {
    int32_t overworld;
    int32_t first;  // position of the world's first room in kWorldRooms
    int32_t count;
};
constexpr int32_t kWorldRooms[] = {
    a::s1,  a::s2,   a::s3,  a::s4,   a::s5,  a::s6,   a::s7,  a::s8,   a::s9,  a::s61,          // w1
    a::s10, a::s11,  a::s12, a::s13,  a::s14, a::s15,  a::s16, a::s17,  a::s18, a::s19,          // w2
    a::s20, a::s21,  a::s22, a::s23,  a::s24, a::s25,  a::s26,                                   // w3
    a::s27, a::s28,  a::s29, a::s30,  a::s31, a::s32,  a::s33, a::s34,  a::s35,                  // w4
    a::s36, a::s37,  a::s38, a::s39,  a::s40, a::s41,  a::s42,                                   // w5
    a::s43, a::s44,                                                                              // w6
    a::s45, a::s45x, a::s46, a::s46x, a::s47, a::s47x, a::s48, a::s48x, a::s49, a::s49x,         // w7
    a::s50, a::s51,  a::s52, a::s53,  a::s54, a::s55,  a::s56, a::s57,  a::s58, a::s59, a::s60,  // w8
};
constexpr World kWorlds[] = {
    {a::w1, 0, 10}, {a::w2, 10, 10}, {a::w3, 20, 7}, {a::w4, 27, 9},
    {a::w5, 36, 7}, {a::w6, 43, 2},  {a::w7, 45, 10}, {a::w8, 55, 11},
};
static_assert(sizeof(kStageRooms) / sizeof(kStageRooms[0]) == 60);
static_assert(sizeof(kBonusRooms) / sizeof(kBonusRooms[0]) == 97);
static_assert(sizeof(kWorldRooms) / sizeof(kWorldRooms[0]) == 66);

}  // namespace

// function randomizer_DefaultOptions(): what a new randomizer file starts
// with; the seed and the mode are left alone.
KWL_ROUTINE(kwl_Script_randomizer_DefaultOptions, 0) {
    global[g::option_Randomizer_Explorer] = 0;
    global[g::option_Randomizer_Order_Bonuses] = 1;
    global[g::option_Randomizer_Order_Stages] = 1;
    global[g::option_Randomizer_Position_Collectibles] = 1;
    global[g::option_Randomizer_Position_Enemies] = 1;
    global[g::option_Randomizer_Position_Warps] = 1;
    global[g::option_Randomizer_Music] = 1;
}

// function randomizer_SetSeed(seed = 10000): the seed is kept as given.
KWL_ROUTINE(kwl_Script_randomizer_SetSeed, 1) {
    Val seed = arg(0, 10000);
    global[g::fileSeed] = seed;
    Return(seed);
}

// function randomizer_StageArray(): the stage order, rows [room, -4], and a
// copy holding the same rows, which the loader shuffles. The caller's i is
// the counter, as in the game's script.
KWL_ROUTINE(kwl_Script_randomizer_StageArray, 0) {
    global[g::array_StageID] = -1;
    global[g::array_StageID_Shuffled] = -1;
    global[g::array_StageID_Shuffled][0] = -4;
    self[i] = 59;
    // Last row first, so the table reaches its full length with the first write.
    for (int32_t row = 59; row >= 0; --row) {
        Val at = self[i];
        global[g::array_StageID][at][0] = AssetRef(REF_ROOM, kStageRooms[row]);
        global[g::array_StageID][at][1] = -4;
        self[i] -= 1;
    }
    self[i] = 0;
    const int32_t count = ToInt(Call(fn::array_length, global[g::array_StageID]));
    for (int32_t n = 0; n < count; ++n) {
        Val at = self[i];
        self[i] += 1;
        Call(fn::array_push, global[g::array_StageID_Shuffled], global[g::array_StageID][at]);
    }
    Call(fn::array_delete, global[g::array_StageID_Shuffled], 0, 1);
}

// function randomizer_BonusArray(): the bonus order, rows [room, condition
// object], and a copy holding the same rows, which the loader shuffles; a
// room keeps its condition wherever it is played.
KWL_ROUTINE(kwl_Script_randomizer_BonusArray, 0) {
    global[g::array_BonusID] = -1;
    global[g::array_BonusID_Shuffled] = -1;
    global[g::array_BonusID_Shuffled][0] = -4;
    self[i] = 96;
    for (int32_t row = 96; row >= 0; --row) {
        Val at = self[i];
        global[g::array_BonusID][at][0] = AssetRef(REF_ROOM, kBonusRooms[row].room);
        global[g::array_BonusID][at][1] = AssetRef(REF_OBJECT, kBonusRooms[row].condition);
        self[i] -= 1;
    }
    self[i] = 0;
    const int32_t count = ToInt(Call(fn::array_length, global[g::array_BonusID]));
    for (int32_t n = 0; n < count; ++n) {
        Val at = self[i];
        self[i] += 1;
        Call(fn::array_push, global[g::array_BonusID_Shuffled], global[g::array_BonusID][at]);
    }
    Call(fn::array_delete, global[g::array_BonusID_Shuffled], 0, 1);
}

// function randomizer_ExplorerArray(index): every stage row, then every bonus
// row (the same row arrays), and a copy the loader shuffles in explorer mode.
// A table that is not an array adds no rows.
KWL_ROUTINE(kwl_Script_randomizer_ExplorerArray, 1) {
    Val index = arg(0, 0);
    global[g::array_ExplorerID] = -1;
    global[g::array_ExplorerID][0] = -4;
    global[g::array_ExplorerID_Shuffled] = -1;
    global[g::array_ExplorerID_Shuffled][0] = -4;
    index = 0;
    const int32_t stages = ToInt(Call(fn::array_length, global[g::array_StageID]));
    for (int32_t n = 0; n < stages; ++n) {
        Call(fn::array_push, global[g::array_ExplorerID], global[g::array_StageID][index]);
        index += 1;
    }
    index = 0;
    const int32_t bonuses = ToInt(Call(fn::array_length, global[g::array_BonusID]));
    for (int32_t n = 0; n < bonuses; ++n) {
        Call(fn::array_push, global[g::array_ExplorerID], global[g::array_BonusID][index]);
        index += 1;
    }
    Call(fn::array_delete, global[g::array_ExplorerID], 0, 1);
    index = 0;
    const int32_t rows = ToInt(Call(fn::array_length, global[g::array_ExplorerID]));
    for (int32_t n = 0; n < rows; ++n) {
        Call(fn::array_push, global[g::array_ExplorerID_Shuffled], global[g::array_ExplorerID][index]);
        index += 1;
    }
    Call(fn::array_delete, global[g::array_ExplorerID_Shuffled], 0, 1);
}

// function randomizer_GetOverworld(room): the overworld of the world the room
// belongs to; a room of no world (a bonus room, a moth hut, undefined) gives
// the overworld the run returns to now.
KWL_ROUTINE(kwl_Script_randomizer_GetOverworld, 1) {
    Val room = arg(0);
    for (const World& world : kWorlds) {
        for (int32_t n = world.first; n < world.first + world.count; ++n) {
            if (Eq(room, AssetRef(REF_ROOM, kWorldRooms[n]))) {
                Return(AssetRef(REF_ROOM, world.overworld));
                return;
            }
        }
    }
    Return(global[g::overworldMode][1]);
}
