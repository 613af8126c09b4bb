// The overworld token, oOverworldPlayer: the party's piece on a map room. It
// is placed 13 steps after the room starts (on the marker of the stage last
// played, at the return position of a screen transition, or at the start
// instance of the room it came from), and its begin step turns a direction
// press into the first path of a walk, or a confirm press into a request
// that the marker under it takes. Its end step sets the pose, plays the
// stage entry, spreads it and its companion side by side and feeds the
// companion the trail it walks four steps behind.
#include <cmath>

#include "game/assets/Assets.h"
#include "game/objects/overworld/Overworld.h"

using overworld::kNone;
using overworld::Pth;

namespace {

using game::assets::kPathOverworldDown;
using game::assets::kPathOverworldLeft;
using game::assets::kPathOverworldRight;
using game::assets::kPathOverworldUp;
using game::assets::kSpriteTokenDown;
using game::assets::kSpriteTokenEnter;
using game::assets::kSpriteTokenMothDown;
using game::assets::kSpriteTokenMothEnter;
using game::assets::kSpriteTokenMothSide;
using game::assets::kSpriteTokenMothStand;
using game::assets::kSpriteTokenMothUp;
using game::assets::kSpriteTokenSide;
using game::assets::kSpriteTokenStand;
using game::assets::kSpriteTokenTurtleDown;
using game::assets::kSpriteTokenTurtleEnter;
using game::assets::kSpriteTokenTurtleSide;
using game::assets::kSpriteTokenTurtleStand;
using game::assets::kSpriteTokenTurtleUp;
using game::assets::kSpriteTokenUp;
using game::assets::kSoundTokenEnter;
using game::assets::kSoundTokenMothEnter;
using game::assets::kSoundTokenTurtleEnter;
using game::assets::kSpriteTokenMask;
using game::assets::oEvent_Overworld_HidePlayer;
using game::assets::oCamera;
using game::assets::oOverworldCompanion;
using game::assets::oStage;
using game::assets::oGUI_ScreenTransition;
using game::assets::oOverworldPath_Marker;
using game::assets::oOverworldPath_Straight_LR;
using game::assets::oOverworldPath_Straight_UD;
using game::assets::oOverworldPlayer;
using game::assets::pOverworldPath;
using game::assets::pPlayer;
using game::assets::w1;
using game::assets::w2;
using game::assets::w3;
using game::assets::w4;
using game::assets::w5;
using game::assets::w6;
using game::assets::w7;
using game::assets::w8;

// Poses by character: standing, sideways, down, up, entering a stage.
constexpr int32_t kPoses[3][5] = {
    {kSpriteTokenStand, kSpriteTokenSide, kSpriteTokenDown, kSpriteTokenUp, kSpriteTokenEnter},
    {kSpriteTokenTurtleStand, kSpriteTokenTurtleSide, kSpriteTokenTurtleDown, kSpriteTokenTurtleUp, kSpriteTokenTurtleEnter},
    {kSpriteTokenMothStand, kSpriteTokenMothSide, kSpriteTokenMothDown, kSpriteTokenMothUp, kSpriteTokenMothEnter},
};

// The four directions in the order a world entry tries them: the first
// path, the probe offset, the straight object the walk ignores, and whether
// the move is vertical (which sets align to 0).
struct Direction {
    int32_t path;
    double dx, dy;
    int32_t ignore;
    bool vertical;
};
constexpr Direction kDirections[4] = {
    {kPathOverworldUp, 0, -20, oOverworldPath_Straight_LR, true},
    {kPathOverworldDown, 0, 20, oOverworldPath_Straight_LR, true},
    {kPathOverworldLeft, -20, 0, oOverworldPath_Straight_UD, false},
    {kPathOverworldRight, 20, 0, oOverworldPath_Straight_UD, false},
};

// Where the token starts on a map when no marker or return position places
// it: the placed instance that belongs to the room it came from, and the
// first map's start for any other room.
struct MapStart {
    int32_t from;
    double instance;
};
constexpr MapStart kMapStarts[] = {
    {w2, 135742}, {w3, 135575}, {w4, 135890}, {w5, 136119}, {w6, 143619}, {w7, 139168}, {w8, 139274},
};
constexpr double kFirstMapStart = 132534;

// A press count that stands for a confirm.
constexpr double kConfirm = 9999;

// The sound each character makes as the stage entry begins.
constexpr int32_t kEntrySounds[3] = {kSoundTokenEnter, kSoundTokenTurtleEnter, kSoundTokenMothEnter};
// The pose a stage entry shows.
constexpr double kPoseEnter = 4;
// The bounds of the horizontal draw offsets: narrower while walking
// sideways, wider at rest.
constexpr double kOffsetMin = 4;
constexpr double kOffsetMax = 7;
// The steps the spreading goes on after a horizontal move.
constexpr double kSpreadSteps = 4;

}  // namespace

KWL_EVENT(kwl_Object_oOverworldPlayer_Create_0) {
    Call(object_Variables);
    self[isActive] = 0;
    self[drawOffset_X2] = 0;
    self[drawOffset_Y2] = 0;
    self[repeats] = 1;
    self[path] = kNone;
    self[connector] = kNone;
    self[lastPath] = kNone;
    self[lastX] = -1;
    self[lastY] = -1;
    self[align] = 0;
    self[spd] = 3.5 + 0.5 * ToReal(global[g::mothMode][0]);
    self[inputs] = 0;
    self[menuCooldown] = 0;
    self[companion] = kNone;
    self[offsetMax] = 7;
    self[collisionSuccess] = 0;
    self[ignoreDirection] = kNone;
    self[spriteArray] = -1;
    for (int c = 0; c < 3; ++c) {
        for (int p = 0; p < 5; ++p) self[spriteArray][c][p] = Spr(kPoses[c][p]);
    }
    self[enteringWorld] = 0;
    self[enteringStage] = 0;
    self[enteringStageFrames] = ToReal(Call(fn::sprite_get_number, Spr(kSpriteTokenEnter))) - 1;
    self[sprite_Character] = 0;
    self[lastSprite] = -1;
    self[hold_Confirm_Lock] = 0;
    self[alarm][0] = 13;
    if (IsTrue(global[g::mothMode][0])) {
        self[sprite_Character] = 2;
    } else {
        self[alarm][1] = 14;
    }
    self[drawOffset_X2] = -0.5;
}

KWL_EVENT(kwl_Object_oOverworldPlayer_Alarm_0) {
    self[path_position] = 1;
    if (Not(global[g::overworldMode][0])) return;
    double startX = -1;
    double startY = -1;
    Call(game_Totals);
    if (Ne(self[total_Clears], 0) || IsTrue(global[g::mode_Randomizer]) || IsTrue(global[g::mode_Chaos])) {
        Val wanted = global[g::overworldMode][2];
        for (auto marker : With(Obj(oOverworldPath_Marker))) {
            if (Eq(self[stage], wanted) && Not(Call(outOfBounds, undefined, 1))) {
                startX = ToReal(self[x]);
                startY = ToReal(self[y]);
                break;
            }
        }
        for (auto transition : With(Obj(oGUI_ScreenTransition))) {
            if (Ne(self[owMarker], kNone)) {
                startX = ToReal(global[g::player_Return_X]);
                startY = ToReal(global[g::player_Return_Y]);
                global[g::player_Return_X] = 0;
                global[g::player_Return_Y] = 0;
                self[owMarker] = kNone;
            }
        }
    }
    if (startX <= 0 && startY <= 0) {
        double start = kFirstMapStart;
        bool known = false;
        for (const MapStart& entry : kMapStarts) {
            if (Eq(global[g::overworldMode][1], Rm(entry.from))) {
                start = entry.instance;
                known = true;
                break;
            }
        }
        if (!known) global[g::overworldMode][1] = Rm(w1);
        if (IsTrue(Call(fn::instance_exists, start))) {
            startX = ToReal(Of(start)[x]);
            startY = ToReal(Of(start)[y]);
        }
    }
    self[x] = startX;
    self[y] = startY;
    for (auto player : With(Obj(pPlayer))) {
        self[x] = startX;
        self[y] = startY;
        self[visible] = 0;
    }
    for (auto camera : With(Obj(oCamera))) {
        self[x] = startX;
        self[y] = startY;
    }
}

KWL_EVENT(kwl_Object_oOverworldPlayer_Step_1) {
    if (IsTrue(global[g::pause_All]) || IsTrue(global[g::room_JustStarted])) {
        self[menuCooldown] = 15 - 12 * ToReal(global[g::room_JustStarted]);
        return;
    }
    self[menuCooldown] -= Sign(self[menuCooldown]);
    if (IsTrue(global[g::cutscene]) || IsTrue(self[isActive])) return;
    Val chosen = kNone;
    double presses = 0;
    double tries = 1;
    int direction = -1;
    double confirm = 0;
    if (!((IsTrue(self[inputs]) && Eq(self[path_position], 0)) || IsTrue(self[enteringWorld]))) return;
    if (IsTrue(self[enteringWorld])) {
        tries = 4;
        direction = 0;
        presses = 1;
    } else {
        Val cooldown = self[menuCooldown];
        Val lock = self[hold_Confirm_Lock];
        for (auto player : With(Obj(pPlayer))) {
            if (Not(self[isPlayer])) continue;
            const bool holding = IsTrue(self[act_Confirm_Hold]) || IsTrue(self[act_Jump]);
            if (IsTrue(self[act_Menu_Up])) {
                chosen = Pth(kPathOverworldUp);
            } else if (IsTrue(self[act_Menu_Down])) {
                chosen = Pth(kPathOverworldDown);
            } else if (IsTrue(self[act_Menu_Left])) {
                chosen = Pth(kPathOverworldLeft);
            } else if (IsTrue(self[act_Menu_Right])) {
                chosen = Pth(kPathOverworldRight);
            } else if (Eq(cooldown, 0) && Not(lock) && holding) {
                confirm += 1;
                chosen = kNone;
                presses = kConfirm;
                break;
            } else {
                if (holding) confirm = 1;
                continue;
            }
            presses += 1;
            break;
        }
        self[hold_Confirm_Lock] = confirm;
    }
    if (presses == kConfirm) {
        self[isActive] = 1;
        return;
    }
    for (int attempt = 0; attempt < int(tries); ++attempt) {
        if (direction >= 0 && direction < 4) chosen = Pth(kDirections[direction].path);
        direction += 1;
        const Direction* way = nullptr;
        for (const Direction& d : kDirections) {
            if (Eq(chosen, Pth(d.path))) way = &d;
        }
        const double dx = way != nullptr ? way->dx : 0;
        const double dy = way != nullptr ? way->dy : 0;
        if (Not(Call(fn::place_meeting, ToReal(self[x]) + dx, ToReal(self[y]) + dy, Obj(pOverworldPath)))) continue;
        Val token = self[id];
        bool locked = false;
        for (auto piece : With(Obj(pOverworldPath))) {
            if (IsTrue(self[isActive])) continue;
            if (IsTrue(Call(fn::place_meeting, ToReal(self[x]) - dx, ToReal(self[y]) - dy, token))) locked = true;
        }
        if (locked) chosen = kNone;
        if (Ne(chosen, kNone) && way != nullptr) {
            if (way->vertical) self[align] = 0;
            self[ignoreDirection] = Obj(way->ignore);
            Call(cutscene, 0, 1);
            Call(fn::path_start, chosen, self[spd], 0, false);
            self[inputs] = 0;
            break;
        }
    }
}

// The first player's character decides the token's row of poses, and its
// companion, when it has one, follows the token from here on.
KWL_EVENT(kwl_Object_oOverworldPlayer_Alarm_1) {
    bool wanted = false;
    Val character = self[sprite_Character];
    for (auto player : With(Obj(pPlayer))) {
        if (Not(self[isPlayer])) continue;
        character = self[isTurtle];
        wanted = IsTrue(self[hasCompanion]);
        break;
    }
    self[sprite_Character] = character;
    if (wanted) {
        self[companion] = Call(fn::instance_create_depth, self[x], self[y], ToReal(self[depth]) + 1, Obj(oOverworldCompanion));
        Val token = self[id];
        for (auto follower : With(self[companion])) {
            self[sprite_Character] = Eq(Of(token)[sprite_Character], 0);
            self[sprite_Pose] = Of(token)[sprite_Pose];
            self[spriteArray] = Of(token)[spriteArray];
        }
    }
    self[lastX] = self[x];
}

KWL_EVENT(kwl_Object_oOverworldPlayer_Step_2) {
    // Horizontal motion narrows the spread and records the side moved to.
    if (std::abs(ToReal(self[lastX]) - ToReal(self[x])) > 1) {
        self[collisionSuccess] = kSpreadSteps;
        if (Gt(self[offsetMax], kOffsetMin)) self[offsetMax] -= 1;
        self[align] = Gt(self[lastX], self[x]) ? 0 : 2;
    } else if (Lt(self[offsetMax], kOffsetMax)) {
        self[offsetMax] += 1;
    }
    const double dx = ToReal(self[x]) - ToReal(self[lastX]);
    const double dy = ToReal(self[y]) - ToReal(self[lastY]);
    self[image_xscale] = 1;

    // The pose: the stage entry, or the way the token moved.
    if (IsTrue(self[enteringStage])) {
        if (Eq(self[enteringStage], 1)) {
            self[enteringStage] = 2;
            Val character = self[sprite_Character];
            for (auto manager : With(Obj(oStage))) {
                for (int c = 0; c < 3; ++c) {
                    if (Eq(character, c)) Call(sfx_Play, Snd(kEntrySounds[c]), 100, 0);
                }
            }
        }
        self[sprite_Pose] = kPoseEnter;
        if (Gt(self[image_index], self[enteringStageFrames])) self[image_index] = self[enteringStageFrames];
    } else if (std::abs(dx) > std::abs(dy)) {
        self[sprite_Pose] = 1;
        if (dx != 0) self[image_xscale] = Sign(dx);
    } else if (dy > 0) {
        self[sprite_Pose] = 2;
    } else if (dy < 0) {
        self[sprite_Pose] = 3;
    } else {
        self[sprite_Pose] = 0;
    }
    self[lastX] = self[x];
    self[lastY] = self[y];

    // On a node (at a path's end or resting on a marker) the spreading holds;
    // otherwise it runs out a step at a time.
    if (Eq(self[path_position], 1) ||
        (Eq(self[path_position], 0) && IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(oOverworldPath_Marker))))) {
        self[collisionSuccess] = 1;
    } else {
        self[collisionSuccess] = Clamp(ToReal(self[collisionSuccess]) - 1, 0, 9999);
    }

    // Side by side: the token ahead in the direction of its last horizontal
    // move, the companion behind; both close in on the middle once the
    // spreading has run out.
    Val follower = self[companion];
    if (IsTrue(Call(fn::instance_exists, follower))) {
        if (Ne(self[collisionSuccess], 0)) {
            const double side = Eq(self[align], 2) ? 2 : 0;
            const double bound = ToReal(self[offsetMax]);
            self[drawOffset_X2] = Clamp(ToReal(self[drawOffset_X2]) - (1 - side) * 0.5, -bound, bound);
            Of(follower)[drawOffset_X2] = Clamp(ToReal(Of(follower)[drawOffset_X2]) + (1 - side) * 0.5, -bound, bound);
        } else {
            Val token = self[id];
            for (const Val& each : {token, follower}) {
                const double offset = ToReal(Of(each)[drawOffset_X2]);
                if (std::abs(offset) > 0.5) {
                    Of(each)[drawOffset_X2] = offset - ToReal(Sign(offset)) * 0.5;
                } else {
                    Of(each)[drawOffset_X2] = -0.5;
                }
            }
        }
    }

    self[sprite_index] = self[spriteArray][self[sprite_Character]][self[sprite_Pose]];
    if (Ne(self[sprite_index], self[lastSprite])) {
        self[image_index] = 0;
        self[lastSprite] = self[sprite_index];
    }
    self[mask_index] = Spr(kSpriteTokenMask);
    self[drawOffset_X] = ToReal(self[x]) + ToReal(self[drawOffset_X2]);
    self[drawOffset_Y] = ToReal(self[y]) + ToReal(self[drawOffset_Y2]);

    // The companion's trail: this step's state goes in, and once four
    // records wait, the oldest comes out as the companion's.
    if (Ne(follower, kNone)) {
        Val token = self[id];
        for (auto each : With(follower)) {
            Val queue = self[queue_Companion];
            Call(fn::ds_queue_enqueue, queue, Of(token)[x]);
            Call(fn::ds_queue_enqueue, queue, Of(token)[y]);
            Call(fn::ds_queue_enqueue, queue, Of(token)[sprite_Pose]);
            Call(fn::ds_queue_enqueue, queue, Of(token)[image_xscale]);
            Call(fn::ds_queue_enqueue, queue, Of(token)[image_index]);
            if (Ge(Call(fn::ds_queue_size, queue), self[queue_Companion_Max])) {
                self[x] = Call(fn::ds_queue_dequeue, queue);
                self[y] = Call(fn::ds_queue_dequeue, queue);
                self[sprite_Pose] = Call(fn::ds_queue_dequeue, queue);
                self[image_xscale] = Call(fn::ds_queue_dequeue, queue);
                self[image_index] = Call(fn::ds_queue_dequeue, queue);
            }
            self[sprite_index] = self[spriteArray][self[sprite_Character]][self[sprite_Pose]];
            self[drawOffset_X] = ToReal(self[x]) + ToReal(self[drawOffset_X2]);
            self[drawOffset_Y] = ToReal(self[y]) + ToReal(self[drawOffset_Y2]);
            self[depth] = ToReal(Of(token)[depth]) + (Le(self[y], Of(token)[y]) ? 1 : -1);
        }
    }

    // Fading back in once nothing hides the token; the companion matches it.
    if (Not(Call(fn::place_meeting, self[x], self[y], Obj(oEvent_Overworld_HidePlayer)))) {
        self[image_alpha] = Clamp(ToReal(self[image_alpha]) + 0.25, 0, 1);
    }
    Val alpha = self[image_alpha];
    for (auto each : With(Obj(oOverworldCompanion))) self[image_alpha] = alpha;

    // The player characters stay hidden just under the token.
    const double tokenX = ToReal(self[x]);
    const double tokenY = ToReal(self[y]);
    for (auto player : With(Obj(pPlayer))) {
        self[visible] = 0;
        self[x] = tokenX;
        self[y] = tokenY + 5;
    }
}

KWL_EVENT(kwl_Object_oOverworldPlayer_Draw_0) {
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[drawOffset_X], self[drawOffset_Y], self[image_xscale], self[image_yscale],
         self[image_angle], self[image_blend], self[image_alpha]);
}
