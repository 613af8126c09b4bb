// The hard-mode choice, oHardMode: a trigger placed in a room. The first touch
// of a player opens it: the game pauses, the menu fades in, and the players
// pick one of three options with the menu directions (two side by side, one
// below). Confirm takes the choice: the solo mode, which player plays which
// character, the one-off event flag that stops the choice from being offered
// again, and a save. Cancel closes it with nothing changed. The menu picture
// is drawn elsewhere from this instance's values.
#include "game/assets/Assets.h"
#include "game/objects/frontend/FrontEnd.h"

namespace {

using kwl::Val;
using frontend::Obj;
using frontend::Snd;
using frontend::Spr;

namespace a = game::assets;

constexpr double kFadeFrames = 30;
// The achievements of opening the choice and of moving to the third option.
constexpr int kAchievementOpened = 31;
constexpr int kAchievementThird = 34;
// The one-off event flag of the choice, and its value once taken.
constexpr int kChoiceEvent = 0;
constexpr double kChoiceTaken = 2;
// The option below the two side by side.
constexpr double kOptionBelow = 2;
constexpr double kSideGain = 0.8;
constexpr double kEffectRaise = 10;

}  // namespace

// function clearInputs(up = 1, down = 1, left = 1, right = 1): clears the
// menu directions asked for on the instance it is bound to.
KWL_ROUTINE_NAMED(kwl_Script_clearInputs_oHardMode, "kwl_Script_clearInputs@kwl_Object_oHardMode_Step_1", 4) {
    Val up = arg(0, 1);
    Val down = arg(1, 1);
    Val left = arg(2, 1);
    Val right = arg(3, 1);
    if (IsTrue(up)) self[act_Menu_Up] = 0;
    if (IsTrue(down)) self[act_Menu_Down] = 0;
    if (IsTrue(left)) self[act_Menu_Left] = 0;
    if (IsTrue(right)) self[act_Menu_Right] = 0;
}

KWL_EVENT(kwl_Object_oHardMode_Create_0) {
    Call(object_Variables);
    self[isActive] = 0;
    self[option] = 0;
    self[sprite_index] = Spr(a::kSpriteHardMode);
    self[screenFade_Max] = kFadeFrames;
    self[screenFade] = self[screenFade_Max];
    self[menuOpen] = 0;
    self[dAlpha] = 1;
    self[tAlpha] = 1;
}

KWL_EVENT(kwl_Object_oHardMode_Collision_pPlayer) {
    if (IsTrue(self[isActive])) return;
    Call(achievement_Update, kAchievementOpened, undefined);
    self[isActive] = 1;
}

namespace {

struct HardModeBeginStep : kwl::Frame {
    using kwl::Frame::Frame;

    Val choice;  // this instance

    void Run() {
        self[image_alpha] = 1;
        self[visible] = 1;
        if (Ge(global[g::array_Events][kChoiceEvent], kChoiceTaken)) {
            Call(fn::instance_destroy);
            return;
        }
        if (Not(self[isActive])) return;
        Call(pauseSet, 1, 0);
        choice = self[id];
        for (auto each : With(Obj(a::pPlayer))) {
            self[clearInputs] = Method(kwl_Script_clearInputs_oHardMode);
            if (IsTrue(global[g::player_isDead][self[player]]) || Not(self[isPlayer])) continue;
            if (IsTrue(other[screenFade])) {
                other[screenFade] -= 1;
                if (IsTrue(self[hold_Confirm_Lock])) other[menuOpen] = 0;
                continue;
            }
            Menu();
        }
    }

    // One player's turn at the open menu; self is the player, other the choice.
    void Menu() {
        if (IsTrue(self[act_Menu_Left])) {
            if (Eq(other[option], 1)) {
                other[option] = 0;
                Sound(a::kSoundHardModeBack, kSideGain);
            }
            CallMethod(self[clearInputs], undefined, undefined, 0, undefined);
        }
        if (IsTrue(self[act_Menu_Right])) {
            if (Not(other[option])) {
                other[option] = 1;
                Sound(a::kSoundHardModeOn, kSideGain);
            }
            CallMethod(self[clearInputs], undefined, undefined, undefined, 0);
        }
        if (IsTrue(self[act_Menu_Up])) {
            if (Eq(other[option], kOptionBelow)) {
                other[option] = 0;
                Sound(a::kSoundHardModeBack, undefined);
            }
            CallMethod(self[clearInputs], 0, undefined, undefined, undefined);
        }
        if (IsTrue(self[act_Menu_Down])) {
            if (Ne(other[option], kOptionBelow)) {
                other[option] = kOptionBelow;
                Sound(a::kSoundHardModeDown, undefined);
                Call(achievement_Update, kAchievementThird, undefined);
            }
            CallMethod(self[clearInputs], undefined, 0, undefined, undefined);
        }
        if (IsTrue(self[act_Confirm])) {
            if (IsTrue(other[menuOpen])) Take();
            Call(effect, Obj(a::oEffect), Spr(a::kSpriteHardModeConfirm), self[x], self[y], self[depth] - kEffectRaise,
                 undefined, undefined, undefined, 0);
        } else if (Not(self[act_Cancel])) {
            other[menuOpen] = 1;
        }
        if (IsTrue(self[act_Cancel]) && IsTrue(other[menuOpen])) {
            Sound(a::kSoundHardModeCancel, undefined);
            for (auto each : With(choice)) Call(fn::instance_destroy);
            Call(pauseSet, 0, 0);
        }
    }

    // The confirming player takes the highlighted option.
    void Take() {
        Sound(a::kSoundHardModeConfirm, undefined);
        global[g::array_Events][kChoiceEvent] = kChoiceTaken;
        global[g::mode_Solo] = other[option] + 1;
        Val partner = Of(self[otherPlayer])[player];
        const bool turtle = Eq(other[option], 1);
        global[g::player_Character][self[player]] = turtle ? "Turtle"_s : "Duck"_s;
        global[g::player_Character][partner] = turtle ? "Duck"_s : "Turtle"_s;
        Call(player_SetCharacter);
        Call(pauseSet, 0, 0);
        Call(game_Save, undefined, undefined, undefined);
        for (auto each : With(Obj(a::kSilentHealer))) Call(fn::instance_destroy);
    }

    void Sound(int32_t sound, const Val& gain) {
        Call(sfx_Play, Snd(sound), 100, 0, gain, undefined, undefined, undefined, undefined, undefined);
    }
};

}  // namespace

KWL_EVENT_FRAME(kwl_Object_oHardMode_Step_1, HardModeBeginStep);
