// The script file script_player: the player actions and pose tables
// (respawn, spawn direction, the sprite table, pose choice, animation
// anchors, action and movement locks, invincibility) and the player's state
// scripts. Of the state scripts, here so far: the setters and resets the
// collision and action scripts call and leaving a minigame, in their least
// forms.
#include <vector>

#include "game/names/Names.h"

#include "game/scripts/CollisionObjects.h"

// function set_State(n): requests player state n; carrying the partner
// turns the airborne requests into their carrying forms.
KWL_ROUTINE(kwl_Script_set_State, 1) {
    Val request = arg(0, 0);
    if (Eq(self[baseState], 26)) {
        if (Eq(request, 4)) request = 28;
        else if (Eq(request, 5)) request = 29;
        else if (Eq(request, 18)) request = 30;
        else if (Eq(request, 24)) request = 31;
    } else if (Eq(self[baseState], 5) && Eq(request, 14)) {
        request = 15;
    }
    self[state] = request;
    self[baseState] = request;
}

// function set_State_Conditionally(new = 0, useBase = 1, from = 0): the new
// state when baseState (or state) is from; 1 when it was set.
KWL_ROUTINE(kwl_Script_set_State_Conditionally, 3) {
    Val request = arg(0, 0);
    Val useBase = arg(1, 1);
    Val from = arg(2, 0);
    bool matches = IsTrue(useBase) ? Eq(self[baseState], from) : Eq(self[state], from);
    if (!matches) return Return(0);
    Call(set_State, request);
    Return(1);
}

// function check_State_BUCKET(target = self): how many of the target's
// instances are in the bucket states.
KWL_ROUTINE(kwl_Script_check_State_BUCKET, 1) {
    Val target = arg(0, Val(self));
    Val count = 0;
    for (auto inst : With(target)) {
        if (Eq(self[baseState], 5) || Eq(self[state], 29)) count += 1;
    }
    Return(count);
}

// function reset_Walk(): the walking accelerations back to 0.
KWL_ROUTINE(kwl_Script_reset_Walk, 0) {
    self[accel_Move] = 0;
    self[accel_Run] = 0;
    self[accel_Attack] = 0;
}

// function clear_PlayerSpeed(): every horizontal acceleration back to 0.
KWL_ROUTINE(kwl_Script_clear_PlayerSpeed, 0) {
    self[accel_Move] = 0;
    self[accel_Attack] = 0;
    self[accel_Deflect] = 0;
    self[accel_DropDash] = 0;
    self[accel_Run] = 0;
}

// function set_LastGroundY(offset = 0, height = y, object = object_index):
// records the last ground height, unless the camera holds the player's
// height while magnetised.
KWL_ROUTINE(kwl_Script_set_LastGroundY, 3) {
    Val offset = arg(0, 0);
    Val height = arg(1, self[y]);
    Val object = arg(2, self[object_index]);
    if (Eq(object, self[object_index])) {
        for (auto camera : With(game::collision::kCamera)) {
            if (IsTrue(self[isMagnetised]) && Not(self[ignoreY])) return;
        }
    }
    self[last_GroundY] = height - offset;
}

// function reset_DropDash(speed = 0)
KWL_ROUTINE(kwl_Script_reset_DropDash, 1) {
    self[accel_DropDash] = arg(0, 0);
    self[flag_DropDash] = 0;
    Call(set_LastGroundY);
}

// function reset_PlayerState(...): ends the drop-dash and swimming states.
KWL_ROUTINE(kwl_Script_reset_PlayerState, 10) {
    if (IsTrue(arg(2, 1))) Call(reset_DropDash);
    Call(set_State_Conditionally, 0, undefined, 34);
}

// function canNoLonger(attack = 1, jump = 1, third = 1, fourth = 1, fifth = 1, piggyback = 1, tagTeam = 1):
// the present presses can no longer start their actions.
KWL_ROUTINE(kwl_Script_canNoLonger, 7) {
    if (IsTrue(arg(0, 1))) self[hold_Attack] = self[buffer_Attack_Jump_Window];
    if (IsTrue(arg(1, 1))) {
        self[hold_Jump] = self[buffer_Jump_Window];
        self[buffer_Jump] = self[buffer_Jump_Window];
    }
    if (IsTrue(arg(5, 1))) self[buffer_Piggyback] = self[buffer_Piggyback_Window];
    if (IsTrue(arg(6, 1))) self[buffer_TagTeam] = self[buffer_TagTeam_Window];
}

// function player_GroundPoundLanding(): the ground pound ends on touch-down.
KWL_ROUTINE(kwl_Script_player_GroundPoundLanding, 0) {
    Call(reset_DropDash);
    Call(set_State_Conditionally, 0, 1, 21);
}

// function player_WarpToOtherPlayer(...): the player joins its partner.
KWL_ROUTINE(kwl_Script_player_WarpToOtherPlayer, 2) {
    Val partner = self[otherPlayer];
    if (Not(Call(fn::instance_exists, partner))) return;
    self[x] = Of(partner)[x];
    self[y] = Of(partner)[y];
}

// function reset_Minigame(): no minigame runs any more; every player's sprite
// table is built again for normal play.
KWL_ROUTINE(kwl_Script_reset_Minigame, 0) {
    global[g::mode_Minigame] = 0;
    for (auto each : With(AssetRef(REF_OBJECT, 1224))) Call(player_CreateMatrix);
}

namespace {

// Sprite 1381 fills every slot of a table that has no picture of its own.
constexpr int F = 1381;
// A slot the table leaves unwritten.
constexpr int none = -1;

// The on-foot table of normal play, layer 0: one sprite per pose 0 to 100.
const int kOnFoot[2][101] = {
    {F,    869,  868,  867,  870,  874,  873,  872,  871,  878,
     877,  876,  875,  879,  880,  916,  882,  883,  884,  885,
     886,  887,  888,  895,  894,  890,  889,  891,  893,  892,
     897,  896,  899,  898,  900,  908,  907,  903,  901,  902,
     906,  907,  915,  914,  910,  909,  911,  913,  912,  none,
     917,  920,  919,  918,  925,  921,  924,  922,  923,  927,
     926,  929,  928,  930,  931,  932,  934,  933,  935,  937,
     936,  938,  944,  940,  939,  942,  947,  948,  none, none,
     none, none, none, none, none, none, none, none, none, none,
     905,  904,  940,  941,  943,  946,  945,  864,  865,  866,
     F},
    {F,    2315, 2314, 2313, 2316, 2320, 2319, 2318, 2317, 2324,
     2323, 2322, 2321, 2325, 2326, 2354, 2328, 2329, 2330, F,
     2331, 2332, 2333, 2337, 2336, 2344, F,    2337, 2335, 2334,
     2339, 2338, 2341, 2340, 2342, 2348, 2347, 2344, F,    2343,
     2348, 2347, 2353, 2352, 2344, F,    2349, 2351, 2350, none,
     2355, 2356, 2373, F,    2361, 2357, 2360, 2358, 2359, 2363,
     2362, 2365, 2364, 2366, 2367, 2363, 2368, F,    2369, 2370,
     2370, 2371, 2375, 2373, F,    2375, 2378, 2379, none, none,
     none, none, none, none, none, none, none, none, none, none,
     2346, 2345, 2372, 2375, 2374, 2377, 2376, 2309, 2310, 2311,
     2312},
};

// One mount's tables: its pose list and, per layer and character, a sprite
// for each pose of the list in order. A row shorter than the list is filled
// up with F (an empty row is F throughout).
struct MountTable {
    int object;
    int bubbleSprite;
    int bubbleYOffset;
    int offset[2][2];  // (dx, dy) per character
    std::vector<int> poses;
    std::vector<int> rows[5][2];
};

const MountTable kMounts[5] = {
    {1099, 237, 10, {{-2, 8}, {0, 8}},
     {0, 1, 14, 21, 35, 36, 49, 59, 77},
     {{{F, 233, F, F, 248, 252, 259, F, 265}, {}},
      {{F, 232, 239, 242, 247, 251, 258, F, 264}, {}},
      {{F, 234, 249, F, 249, 253, 261, F, 266}, {F, 236, 256, F, 256, 255, 263, F, 268}},
      {{915, 235, 240, 243, 250, 254, 262, 238, 267}, {2353}},
      {{F, F, F, F, F, F, 260, F, F}, {}}}},
    {476, 511, 13, {{-6, 0}, {-5, 0}},
     {0, 1, 14, 21, 23, 24, 32, 33, 34, 35, 36, 42, 43, 47, 49, 59, 72, 77},
     {{{}, {}},
      {{F, F, F, F, F, F, 521, 519, 517, 547}, {}},
      {{F, 507, 524, 530, 535, F, F, F, F, 549, F, 559, F, 543, 567, F, 577, 572},
       {F, F, 527, 533, 541, F, F, F, F, 556, F, 565, F, 546, 570, F, 580, 575}},
      {{915, 508, 525, 531, 536, 538, 522, 520, 518, 550, 552, 560, 562, 544, 568, 512, 578, 573}, {2353}},
      {{F, 506, 523, 529, 534, 537, F, F, F, 548, 551, 558, 561, 542, 566, F, 576, 571},
       {F, 509, 526, 532, 540, 539, F, F, F, 555, 553, 564, 563, 545, 569, F, 579, 574}}}},
    {547, 668, 5, {{-9, 2}, {-7, 1}},
     {0, 14, 21, 23, 24, 28, 29, 35, 36, 42, 43, 47, 48, 49, 59, 72, 77},
     {{{}, {}},
      {{F, F, F, F, F, F, F, 683}, {}},
      {{F, 670, 674, 677, 679, 706, 708, 684, 686, 692, 694, 712, 714, F, F, 718, 701},
       {F, 672, 676, 682, 681, 711, 710, 690, 688, 697, 696, 717, 716, F, F, 720, 704}},
      {{915, 671, 675, 678, 680, 707, 709, 685, 687, 693, 695, 713, 715, 699, 669, 719, 703},
       {2353, F, F, 722, 723, 722, 723, 724, 725, 726, 727, 726, 727, F, F, 732, F}},
      {{F, F, F, F, F, F, F, F, F, F, F, F, F, 698, F, F, 702},
       {F, F, F, F, F, F, F, F, F, F, F, F, F, 700, F, F, 705}}}},
    {549, 769, 10, {{-7, 0}, {-3, 0}},
     {0, 1, 14, 21, 23, 35, 42, 49, 59, 72, 73, 77},
     {{{}, {}},
      {{F, 765, 771, 776, 780, 784, 789, 793, F, 804, 804, 798}, {}},
      {{F, 766, 772, 777, 781, 785, 790, 794, F, 805, 805, 800},
       {F, 768, 774, 779, 783, 787, 792, 796, F, 807, 807, 803}},
      {{915, 767, 773, 778, 782, 786, 791, 795, 770, 806, 797, 801}, {2353}},
      {{F, F, F, F, F, F, F, F, F, F, F, 799}, {F, F, F, F, F, F, F, F, F, F, F, 802}}}},
    {199, 814, 15, {{0, 0}, {0, 0}},
     {0, 1, 2, 3, 14, 21, 35, 36, 49, 59, 77},
     {{{}, {}},
      {{F, F, F, F, F, F, 837}, {}},
      {{F, 810, 828, 830, 817, 823, 839, 842, 839, F, 854}, {F, 813, 836, 833, 820, 826, 848, 845, 848, F, 857}},
      {{915, 811, 834, 831, 818, 824, 840, 843, 851, 815, 855}, {2353}},
      {{F, 809, 827, 829, 816, 822, 838, 841, 850, F, 853}, {F, 812, 835, 832, 819, 825, 847, 844, 852, F, 856}}}},
};

// The minigame tables, layer 0: (pose, sprite) pairs per character; an empty
// list is a character the mode does not build.
struct PoseSprite {
    int pose;
    int sprite;
};
const std::vector<PoseSprite> kMinigames[4][2] = {
    {{{0, F}, {13, 1028}, {20, 1026}, {23, 1027}, {35, 1030}, {36, 1029}, {42, 1028}}, {}},
    {{{0, F}, {20, 1339}, {23, 1340}, {35, 1350}, {36, 1349}, {42, 1341}, {51, 1348}},
     {{0, F}, {20, 1339}, {23, 1343}, {35, 1347}, {36, 1346}, {42, 1344}, {51, 1345}}},
    {{{0, F}, {20, 1221}, {23, 1222}, {35, 1231}, {42, 1228}}, {}},
    {{{0, F}, {20, 965}, {23, 966}, {24, 968}, {28, 967}, {29, 968}, {35, 980}, {36, 979}, {42, 975}, {43, 977},
      {47, 976}, {48, 977}},
     {}},
};

// The sprite of slot `i` of a mount row.
int MountSprite(const std::vector<int>& row, size_t i) { return i < row.size() ? row[i] : F; }

}  // namespace

// ---- player sprite table ----

// function player_CreateMatrix(): the sprite table of this player for the
// game mode and the mount it rides, with the mount's offsets and bubble.
KWL_ROUTINE(kwl_Script_player_CreateMatrix, 0) {
    self[object_Sprite] = 35;
    self[object_Hitbox] = 35;
    self[spriteArray] = -1;
    self[spriteArray_Max] = 0;
    self[posOffsetArray] = -1;
    self[mountLayer] = -1;
    self[substate_COYOTETIME] = 0;
    self[bubbleYOffset] = 0;
    self[bubbleSprite] = 0;
    Val mode = global[g::mode_Minigame];
    if (Eq(mode, 0) || Eq(mode, 5)) {
        const MountTable* mount = nullptr;
        for (const MountTable& m : kMounts) {
            if (Eq(self[state_MOUNT_ID], AssetRef(REF_OBJECT, m.object))) {
                mount = &m;
                break;
            }
        }
        if (mount == nullptr) {
            self[collision_Rebounds] = 0;
            for (int c = 0; c < 2; ++c) {
                for (int pose = 0; pose <= 100; ++pose) {
                    if (kOnFoot[c][pose] != none) self[spriteArray][0][c][pose] = AssetRef(REF_SPRITE, kOnFoot[c][pose]);
                }
            }
        } else {
            self[bubbleSprite] = AssetRef(REF_SPRITE, mount->bubbleSprite);
            self[bubbleYOffset] = mount->bubbleYOffset;
            for (int layer = 0; layer < 5; ++layer) {
                for (int c = 0; c < 2; ++c) {
                    for (size_t i = 0; i < mount->poses.size(); ++i) {
                        self[spriteArray][layer][c][mount->poses[i]] = AssetRef(REF_SPRITE, MountSprite(mount->rows[layer][c], i));
                    }
                }
            }
            for (int c = 0; c < 2; ++c) {
                for (int pose : mount->poses) {
                    self[posOffsetArray][c][pose][0] = mount->offset[c][0];
                    self[posOffsetArray][c][pose][1] = mount->offset[c][1];
                }
            }
        }
    } else if (Eq(mode, 1) || Eq(mode, 2) || Eq(mode, 3) || Eq(mode, 4)) {
        int m = ToInt(mode);
        if (m == 1 || m == 2) self[collision_Rebounds] = 1;
        for (int c = 0; c < 2; ++c) {
            for (const PoseSprite& entry : kMinigames[m - 1][c]) {
                self[spriteArray][0][c][entry.pose] = AssetRef(REF_SPRITE, entry.sprite);
            }
        }
    }
    if (Ne(self[spriteArray], -1)) {
        Val poses = undefined;
        if (IsTrue(Call(fn::is_array, self[spriteArray][0]))) poses = self[spriteArray][0][0];
        self[spriteArray_Max] = Call(fn::array_length, poses);
    }
}

// ---- pose choice ----

namespace {
struct PoseFrame : kwl::Frame {
    Val useSpeed, noGlideSound, runAmount, standPiggyback, keepWalk;
    void Run();
    void Pose(int pose) { self[object_Sprite] = pose; }
    void Piggyback();
    void OtherBase();
};
}  // namespace

// function player_Pose(useSpeed, noGlideSound, runAmount, standPiggyback,
// keepWalk): the pose, hitbox pose and loop flag for this frame.
KWL_ROUTINE_FRAME(kwl_Script_player_Pose, PoseFrame, 5);

void PoseFrame::Run() {
    useSpeed = arg(0, 0);
    noGlideSound = arg(1, 0);
    runAmount = arg(2, 0);
    standPiggyback = arg(3, 0);
    keepWalk = arg(4, 0);
    self[object_Sprite] = 35;
    self[object_Hitbox] = 35;
    self[sprite_Loop] = 1;
    Val st = self[state];
    if (Eq(st, 1) || Eq(st, 2) || Eq(st, 3)) {
        Pose(1);
        self[isTurning] = 0;
        return;
    }
    if (Eq(st, 5)) return;
    if (Eq(st, 6)) {
        Pose(4);
        self[isTurning] = 0;
        self[hold_Attack_Charge] = 0;
        self[isSmearing] = 0;
        return;
    }
    if (Eq(st, 11)) {
        Pose(Eq(self[move_Direction_H], 0) ? 5 : 7);
        return;
    }
    if (Eq(st, 12)) {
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
        if (Lt(self[speed_V], -0.5)) {
            Pose(63);
            self[sprite_Loop] = 0;
        } else {
            Pose(61);
        }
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
        self[object_Sprite] = self[substate_PUSHING] + 94;
        return;
    }
    bool moving = Ne(self[move_Direction_H], 0) || (IsTrue(useSpeed) && Ne(self[speed_H], 0));
    if (moving) {
        bool running = Gt(runAmount, 0.315) || IsTrue(self[onIce]) || (IsTrue(useSpeed) && Gt(Call(fn::abs, self[speed_H]), 1.45));
        if (running) {
            Pose(51);
        } else {
            Pose(IsTrue(self[substate_STICKY_FLOOR]) ? 94 : 72);
        }
    }
    Val base = self[baseState];
    if (Eq(base, 4) || Eq(base, 7) || Eq(base, 8)) {
        Pose(Ne(self[state_MOUNT_ID], -4) ? 77 : 59);
        self[isTurning] = 0;
    } else if (Eq(base, 26)) {
        Piggyback();
    } else {
        OtherBase();
    }
}

void PoseFrame::Piggyback() {
    if (IsTrue(self[pause_Piggyback_Throw])) {
        self[isTurning] = 0;
        self[lock_Pose] = 1;
        Pose(IsTrue(self[isDuck]) ? 65 : 68);
        self[sprite_Loop] = 0;
        return;
    }
    if (Not(standPiggyback) && Not(self[onGround])) {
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

void PoseFrame::OtherBase() {
    if (IsTrue(self[animation_Moonwalk])) {
        self[image_xscale] = -1;
        Pose(15);
        return;
    }
    bool gliding = Eq(self[baseState], 20) || IsTrue(self[wasGliding]);
    if (gliding && (Ge(self[speed_V], 0) || IsTrue(self[isGusting]))) {
        Pose(30);
        if (Not(self[sfx_Glide]) && Not(noGlideSound)) {
            self[sfx_Glide] = Call(sfx_Play, AssetRef(REF_SOUND, 182), 100, 1, Not(self[isDead]), self[sfx_Glide]);
        }
        return;
    }
    if (Eq(self[baseState], 33)) {
        Pose(76);
        self[isTurning] = 0;
        if (Not(Call(fn::place_meeting, self[x], self[y], AssetRef(REF_OBJECT, 1128)))) {
            Call(set_State, 0);
            if (Eq(keepWalk, 0)) Call(reset_Walk);
            Pose(23);
        }
        return;
    }
    if (IsTrue(self[flag_Style])) {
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
    Val variablesOnly = arg(0, 0);
    Val useCheckpoint = arg(1, 1);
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
    self[isHasty] = global[g::option_Gameplay_Hasty];
    self[isPaused] = 0;
    self[isPlayer] = 0;
    self[isSmearing] = 0;
    self[isTrapdoor] = 0;
    self[flag_Style] = 0;
    self[isSpawnedCooldown] = 0;
    self[inactiveCooldown] = 0;
    Call(player_SetPlayer);
    self[player_Foreground] = 0;
    self[hasCompanion] = 0;
    self[hasControl] = 1;
    self[glide_BounceFlag] = 0;
    self[invincibility] = 0;
    self[invincibility_Window] = 90;
    self[lock_Direction_H] = 0;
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
    self[waterSpouts] = -1;
    self[waterSpouts][1] = -1;
    self[waterSpouts][0] = -1;
    self[echoObject] = -1;
    self[echoObject][4] = AssetRef(REF_OBJECT, 264);
    self[echoObject][3] = AssetRef(REF_OBJECT, 266);
    self[echoObject][2] = AssetRef(REF_OBJECT, 256);
    self[echoObject][1] = AssetRef(REF_OBJECT, 707);
    self[echoObject][0] = AssetRef(REF_OBJECT, 242);
    self[echoObject_ArrayLength] = Call(fn::array_length, self[echoObject]);
    self[collision_H] = 0;
    self[collision_V] = 0;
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
    self[otherPlayer] = global[g::player_Other][self[player]];
    self[activePlayers] = global[g::activePlayers];
    self[isMultiplayer] = Call(fn::sign, Call(fn::real, global[g::option_Controls_Multiplayer]));
    self[isSpawned] = 1;
    self[bubbleX] = 0;
    self[bubbleY] = 0;
    self[bubbleYOffset] = 0;
    self[bubbleSprite] = AssetRef(REF_SPRITE, 1381);
    self[lastBubbleX] = 0;
    self[frontBubble] = 0;
    self[backBubble] = 0;
    if (IsTrue(variablesOnly)) return;
    self[mountTransformation] = global[g::player_MountTransformation];
    Val slot = global[g::player_MountID][self[player]];
    Call(set_Mount, slot[0], slot[1]);
    self[doubleMount] = 0;
    self[drawSticky] = 0;
    self[drawStickySprite] = AssetRef(REF_SPRITE, 1381);
    self[drawStickyFrame] = 0;
    Call(player_SpawnDirection);
    if (IsTrue(useCheckpoint)) Call(player_Checkpoint_Respawn);
    Call(player_SetCharacter);
    Call(player_GetBindings, self);
    if (Eq(self[state_MOUNT_ID], AssetRef(REF_OBJECT, 1099))) {
        self[y] -= 20;
    } else {
        self[y] += 4;
    }
    while (IsTrue(Call(fn::place_meeting, self[x], self[y], AssetRef(REF_OBJECT, 1181)))) self[y] -= 1;
    self[challenge_StarSpeed] = 0;
    self[challenge_Dizzy] = 0;
    self[challenge_Glide] = 0;
    self[visible] = 1;
    bool airborne = Not(Call(fn::place_meeting, self[x], self[y] + 5, AssetRef(REF_OBJECT, 1181))) &&
                    Not(Call(fn::place_meeting, self[x], self[y] + 5, AssetRef(REF_OBJECT, 1177)));
    bool clear = Not(Call(fn::place_meeting, self[x], self[y], AssetRef(REF_OBJECT, 1156)));
    self[onGround] = !airborne;
    self[hold_Attack] = 0;
    self[hold_Attack_Lock] = airborne && clear;
    self[hold_Attack_Charge] = 0;
    self[hold_Attack_Charge_Lock] = self[hold_Attack_Lock];
    self[hold_Attack_Buffer] = 0;
    self[hold_Cancel_Lock] = 0;
    self[hold_Confirm_Lock] = 0;
    self[hold_Glide_Lock] = 0;
    self[hold_GroundPound_Lock] = !airborne && clear;
    self[hold_Move_Lock] = 0;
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
    Val facing = arg(0);
    if (IsTrue(Call(fn::is_undefined, facing))) {
        Call(fn::instance_activate_object, AssetRef(REF_OBJECT, 427));
        Val target = self[room_width] * 0.5;
        for (auto pole : With(AssetRef(REF_OBJECT, 427))) target = self[x];
        if (Lt(self[x], target)) {
            Call(set_Direction, 1, 1);
        } else {
            Call(set_Direction, -1, -1);
        }
    } else {
        Call(set_Direction, facing, facing);
    }
}

// ---- animation coordinates ----

// function animation_PlayerCoordinates(): the anchors of a two-player
// animation, the player's shifted by the mount it rides.
KWL_ROUTINE(kwl_Script_animation_PlayerCoordinates, 0) {
    struct Anchor {
        int mount;
        int back;  // pixels behind the facing
        int down;  // pixels below y
    };
    static const Anchor anchors[] = {{199, 17, -1}, {476, 8, -9}, {547, 7, -12}, {549, 4, -8}, {1099, 0, 30}};
    bool mounted = false;
    for (const Anchor& a : anchors) {
        if (Eq(self[state_MOUNT_ID], AssetRef(REF_OBJECT, a.mount))) {
            self[animation_Player_X] = self[x] - self[object_Direction] * a.back;
            self[animation_Player_Y] = self[y] + a.down;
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
    self[hold_Attack_Lock] = attack;
    self[hold_GroundPound_Lock] = groundPound;
    if (IsTrue(jump)) {
        self[hold_Jump_Lock] = jump;
        Call(canNoLonger, 0, 1, 0, 0, 0, 0, 0);
    }
}

// function unlock_Actions(attack = 1, glide = 1, groundPound = 1, jump = 1)
KWL_ROUTINE(kwl_Script_unlock_Actions, 4) {
    Val attack = arg(0, 1);
    Val glide = arg(1, 1);
    Val groundPound = arg(2, 1);
    Val jump = arg(3, 1);
    if (IsTrue(attack)) self[hold_Attack_Lock] = 0;
    if (IsTrue(glide)) self[hold_Glide_Lock] = 0;
    if (IsTrue(groundPound)) self[hold_GroundPound_Lock] = 0;
    if (IsTrue(jump)) {
        self[hold_Jump_Lock] = 0;
        self[buffer_Jump] = 0;
    }
}

// function lock_Movements()
KWL_ROUTINE(kwl_Script_lock_Movements, 0) {
    self[isTurning] = 0;
    self[move_Direction_H] = 0;
    self[hold_Move_Lock] = 1;
}

// function unlock_Movements()
KWL_ROUTINE(kwl_Script_unlock_Movements, 0) { self[hold_Move_Lock] = 0; }

// function set_Invincibility(value, target = id)
KWL_ROUTINE(kwl_Script_set_Invincibility, 2) {
    Val value = arg(0);
    Val target = arg(1, self[id]);
    for (auto inst : With(target)) self[invincibility] = value;
}

// ---- player state scripts, least form ----

// function set_Direction(direction = object_Direction, xscale = image_xscale)
KWL_ROUTINE(kwl_Script_set_Direction, 2) {
    Val direction = arg(0);
    if (IsUndefined(direction)) direction = self[object_Direction];
    Val xscale = arg(1);
    if (IsUndefined(xscale)) xscale = self[image_xscale];
    self[object_Direction] = direction;
    self[image_xscale] = xscale;
}

// function player_SetPlayer(): the player number (1 for the second
// character's object) and the partner.
KWL_ROUTINE(kwl_Script_player_SetPlayer, 0) {
    self[player] = Eq(self[object_index], 698) ? 1 : 0;
    self[otherPlayer] = global[g::player_Other][self[player]];
}

// function player_SetCharacter(): the character of this player's slot.
KWL_ROUTINE(kwl_Script_player_SetCharacter, 0) {
    Val character = global[g::player_Character][self[player]];
    self[isDuck] = Eq(character, "Duck"_s);
    self[isTurtle] = Eq(character, "Turtle"_s);
    self[player_Character] = character;
}

// function player_Checkpoint_Respawn(): at the recorded checkpoint, when one
// is recorded, facing as a spawned player does.
KWL_ROUTINE(kwl_Script_player_Checkpoint_Respawn, 0) {
    if (Not(global[g::player_Checkpoint])) return;
    self[x] = global[g::player_Checkpoint_X];
    self[y] = global[g::player_Checkpoint_Y];
    Call(player_SpawnDirection);
}

// function set_Mount(mount = -4, flag, keepState = 0): this player (and its
// companion) rides the mount; the slot records it and the sprite table is
// built again.
KWL_ROUTINE(kwl_Script_set_Mount, 3) {
    Val mount = arg(0, -4);
    Val flag = arg(1);
    Val keepState = arg(2, 0);
    if (IsUndefined(flag)) flag = Ne(mount, -4);
    if (Not(keepState)) self[state_MOUNT_ID] = mount;
    global[g::player_MountID][self[player]][0] = mount;
    global[g::player_MountID][self[player]][1] = flag;
    Call(player_CreateMatrix);
    if (Eq(global[g::option_Controls_Multiplayer], 1) && Not(global[g::option_Controls_Multiplayer_TagTeam])) return;
    if (Not(Call(fn::instance_exists, self[otherPlayer]))) return;
    if (IsTrue(self[substate_THROW_PLAYER])) return;
    for (auto partner : With(self[otherPlayer])) {
        if (Not(Has(self, isCompanion)) || Not(self[isCompanion])) continue;
        if (Not(keepState)) self[state_MOUNT_ID] = mount;
        global[g::player_MountID][self[player]][0] = mount;
        global[g::player_MountID][self[player]][1] = flag;
        Call(player_CreateMatrix);
    }
}

// ---- least forms the stage manager relies on ----

// function player_BothAlive(): neither player is dead.
KWL_ROUTINE(kwl_Script_player_BothAlive, 0) {
    Return(Eq(global[g::player_isDead][0] + global[g::player_isDead][1], 0));
}

// function player_BothDead().
KWL_ROUTINE(kwl_Script_player_BothDead, 0) {
    Return(Ge(global[g::player_isDead][0] + global[g::player_isDead][1], 2));
}

// function isSinglePlayer(): 1 unless two-player play is on.
KWL_ROUTINE(kwl_Script_isSinglePlayer, 0) {
    Return(Eq(global[g::option_Controls_Multiplayer], 1) ? 0 : 1);
}

// function player_Solo(): 0 while both players play.
KWL_ROUTINE(kwl_Script_player_Solo, 0) {
    Val count = Call(isSinglePlayer);
    if (Not(global[g::gameplay_Player_BothAlive])) count += 1;
    for (auto each : With(AssetRef(REF_OBJECT, 1224))) {
        if (Eq(self[baseState], 26)) {
            count += 1;
            break;
        }
    }
    if (Eq(count, 0)) {
        for (auto each : With(AssetRef(REF_OBJECT, 1224))) {
            if (Not(self[hasControl])) {
                count = 9999;
                break;
            }
        }
    }
    Return(count);
}

// function player_Door_Coordinates(door, x = x, y = y): the door record.
KWL_ROUTINE(kwl_Script_player_Door_Coordinates, 3) {
    Val door = arg(0);
    global[g::player_Door] = Call(fn::array_create, 3, 0);
    global[g::player_Door][0] = door;
    global[g::player_Door][1] = arg(1, self[x]);
    global[g::player_Door][2] = arg(2, self[y]);
    Return(door);
}

// function player_TeamOrder(): the second player's character follows from the
// first's.
KWL_ROUTINE(kwl_Script_player_TeamOrder, 0) {
    if (Ne(global[g::player_Character][0], global[g::array_Characters][0])) {
        global[g::option_Controls_Multiplayer_Order] = 1;
        global[g::player_Character][1] = global[g::array_Characters][0];
    } else {
        global[g::option_Controls_Multiplayer_Order] = 0;
        global[g::player_Character][1] = global[g::array_Characters][1];
    }
}

// function tradeControl(...): control passes between the caller and its partner.
KWL_ROUTINE(kwl_Script_tradeControl, 3) {
    Val mine = self[hasControl];
    Val partner = self[otherPlayer];
    self[hasControl] = Of(partner)[hasControl];
    Of(partner)[hasControl] = mine;
}

// function player_MultiplayerTagCheck(): who leads in tag-team play; it comes
// with the player scripts.
KWL_ROUTINE(kwl_Script_player_MultiplayerTagCheck, 0) {}

// ---- least forms the action starters and the contact scripts rely on ----

// function player_Damage(severity, player = object_index): hurts the player.
// Least form: the hit is taken without effect.
KWL_ROUTINE(kwl_Script_player_Damage, 2) {}

// function player_DamageToKill(): whether a hit must kill: soul-linked, not
// invincible, and on foot or on a mount that does not shield.
KWL_ROUTINE(kwl_Script_player_DamageToKill, 0) {
    if (IsTrue(self[invincibility])) return Return(false);
    if (Not(global[g::isSoulLinked]) && Not(global[g::option_Assist_SoulLink])) return Return(false);
    Val mount = self[state_MOUNT_ID];
    Return(Eq(mount, noone) || Eq(mount, AssetRef(REF_OBJECT, 549)) || Eq(mount, AssetRef(REF_OBJECT, 1099)));
}

// function player_CanCollide(player): whether the player can take contacts.
KWL_ROUTINE(kwl_Script_player_CanCollide, 1) {
    Val target = arg(0);
    if (IsTrue(global[g::mothMode][0])) return Return(0);
    for (auto inst : With(target)) {
        if (IsTrue(global[g::player_Warping]) && Not(self[isMagnetised])) return Return(0);
        if (IsTrue(self[isPlayer]) && (Ne(self[baseState], 40) || IsTrue(self[isMultiplayer_FreeRoam]))) return Return(1);
        if (IsTrue(self[isCompanion]) && IsTrue(Of(self[otherPlayer])[substate_THROW_PLAYER])) return Return(1);
        if (Ne(self[state_MOUNT_ID], noone) && Ne(self[player_ID], noone)) return Return(1);
    }
    Return(0);
}

// function player_Heal(player, amount = 1, flag = 0, save = 1): 1 when it
// healed. Least form: nothing to heal.
KWL_ROUTINE(kwl_Script_player_Heal, 4) { Return(0); }

// function reset_Actions(): ends the glide, the piggyback and the ground pound.
KWL_ROUTINE(kwl_Script_reset_Actions, 0) {
    Call(reset_Glide);
    Call(reset_Piggyback, undefined, 0);
    Call(reset_GroundPound);
    self[isTurning] = 0;
}

// function reset_Attack(): the attack press is used up and the smear ends.
KWL_ROUTINE(kwl_Script_reset_Attack, 0) {
    self[hold_Attack] = self[buffer_Attack_Jump_Window];
    self[buffer_Attack] = 0;
    self[hold_Attack_Buffer] = 0;
    self[isSmearing] = 0;
}

// function reset_Glide(armRegrab = 1): a glide ends; the flags that bar the
// next glide clear.
KWL_ROUTINE(kwl_Script_reset_Glide, 1) {
    Val armRegrab = arg(0, 1);
    if (IsTrue(Call(set_State_Conditionally, 0, 1, 20)) && IsTrue(armRegrab)) self[wasGliding] = 15;
    self[flag_Glide] = 0;
    self[glide_BounceFlag] = 0;
}

// function reset_Jump(clearBuffer = 1): the jump hold and lock clear.
KWL_ROUTINE(kwl_Script_reset_Jump, 1) {
    if (IsTrue(arg(0, 1))) self[buffer_Jump] = 0;
    self[hold_Jump_Lock] = 0;
    self[hold_Jump] = 0;
    self[hold_Jump_Buffer] = 0;
}

// function reset_Climb(horizontal = 1, vertical = 1): a climb ends and the
// re-grab windows are armed.
KWL_ROUTINE(kwl_Script_reset_Climb, 2) {
    Val horizontal = arg(0, 1);
    Val vertical = arg(1, 1);
    if (IsTrue(horizontal) && IsTrue(Call(set_State_Conditionally, 0, 0, 11)) && Not(self[wasClimbing_H])) {
        self[wasClimbing_H] = self[wasClimbing_H_Window];
    }
    if (IsTrue(vertical) && IsTrue(Call(set_State_Conditionally, 0, 0, 12)) && Not(self[wasClimbing_V])) {
        self[wasClimbing_V] = 15;
    }
}

// function reset_GroundPound(clearBuffer = 1): a ground pound ends.
KWL_ROUTINE(kwl_Script_reset_GroundPound, 1) {
    Val clearBuffer = arg(0, 1);
    Call(set_State_Conditionally, 0, undefined, 21);
    if (IsTrue(clearBuffer)) self[buffer_DropDash] = 0;
}

// function player_AddSmear(reset = 0): with reset, the smear trail is off.
KWL_ROUTINE(kwl_Script_player_AddSmear, 1) {
    if (Not(arg(0, 0))) return;
    self[isSmearing] = 0;
    self[drawSmear] = 0;
}

// function player_Animation(name, value = 1): a two-player animation starts;
// the players show and the partner takes the player's gravity.
KWL_ROUTINE(kwl_Script_player_Animation, 2) {
    Val name = arg(0);
    Val value = arg(1, 1);
    self[animation_Counter_1] = 0;
    self[animation_Counter_2] = 0;
    self[animation_Heal] = 0;
    self[animation_Piggyback] = 0;
    self[animation_TagTeam] = 0;
    if (Eq(name, "TAGTEAM"_s)) self[animation_TagTeam] = value;
    if (Eq(name, "HEAL"_s)) self[animation_Heal] = value;
    if (Eq(name, "PIGGYBACK"_s)) self[animation_Piggyback] = value;
    for (auto player : With(AssetRef(REF_OBJECT, 1224))) self[visible] = 1;
    self[isAnimating] = value;
    for (auto partner : With(self[otherPlayer])) self[direction_V] = other[direction_V];
    Call(collision_PositionCorrection);
}

// function player_ClearSounds(actions = 1, glide = 1): the action sounds and
// the glide sound stop.
KWL_ROUTINE(kwl_Script_player_ClearSounds, 2) {
    if (IsTrue(arg(0, 1))) {
        Call(sfxAction_Stop);
        Call(sfxAction2_Stop);
    }
    if (IsTrue(arg(1, 1))) self[sfx_Glide] = Call(sfx_Play, -1, 100, 0, undefined, self[sfx_Glide]);
}

// function effect_Dropdash(layer, force, colour = 16777215, fourth = 0): the
// drop-dash splash; it comes with the effect scripts.
KWL_ROUTINE(kwl_Script_effect_Dropdash, 4) {}

// function reset_Piggyback(first, second, third): ends a piggyback.
KWL_ROUTINE(kwl_Script_reset_Piggyback, 3) {
    Call(set_State_Conditionally, 0, 1, 26);
    self[substate_THROW_PLAYER] = 0;
}

// The impact effects of attacks, jumps and ground pounds. Least form: none.
KWL_ROUTINE(kwl_Script_effect_Impact_Attack, 4) {}
KWL_ROUTINE(kwl_Script_effect_Impact_Jump, 4) {}
KWL_ROUTINE(kwl_Script_effect_Impact_Groundpound, 4) {}

// ---- least forms room entry relies on ----

// function set_MountTransformation(transformation = 0, object = -4): the
// players' transformation, outside the moth hunt; applying it to the players
// comes with the player state scripts.
KWL_ROUTINE(kwl_Script_set_MountTransformation, 2) {
    Val transformation = arg(0, 0);
    if (IsTrue(global[g::mothMode][0])) return;
    global[g::player_MountTransformation] = transformation;
}

// function player_Checkpoint_Clear(all = 0): no checkpoint, full health;
// with all, no checkpoint stage either.
KWL_ROUTINE(kwl_Script_player_Checkpoint_Clear, 1) {
    Val all = arg(0, 0);
    global[g::player_Checkpoint] = 0;
    global[g::player_HP] = 2;
    if (Not(all)) return;
    global[g::player_Checkpoint_Stage][0] = -4;
    for (int i = 1; i <= 16; ++i) global[g::player_Checkpoint_Stage][i] = 0;
}
