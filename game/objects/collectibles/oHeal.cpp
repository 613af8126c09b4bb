// The heal pickup, oHeal: a pickup in a bubble that heals the player who
// takes it (through the collection script), plays its used animation and
// then goes, or, for a regenerating pickup, comes back when it is needed.
// It shows only once the story has reached its point, never in the solo
// modes 1 and 2 and never while heals are switched off. The bubble shows a
// face chosen from the players' state and turns towards the players.
#include "game/objects/collectibles/Collectibles.h"

using game::assets::kSpriteHealUsed;
using game::assets::kSpriteHealBubble;
using game::assets::kSpriteHealBubbleDuck;
using game::assets::kSpriteHealBubbleFace;
using game::assets::kSpriteHealBubbleTurn;
using game::assets::kPlayerOne;
using game::assets::kPlayerTwo;
using game::assets::oGUI_Bonus_Countdown;
using game::assets::oPlayer_Damage;
using game::assets::pPlayer;

namespace {

// The one pickup a room of the game places above the room until the story
// reaches it.
constexpr double kStoryHeal = 100628;
// The story point from which heal pickups show.
constexpr double kStoryPoint = 2;
// The chaos modifier that takes heals away.
constexpr double kModifierNoHeals = 3;
// The room step at which the appearance check settles.
constexpr double kSettleStep = 30;
// Steps of a turn; the facing flips half way.
constexpr double kTurnSteps = 8;
constexpr double kTurnFlip = 4;

bool StoryOpen(kwl::Frame& f) { return Ge(f.global[g::array_Events][0], kStoryPoint); }
bool SoloRemoves(kwl::Frame& f) { return IsTrue(f.global[g::mode_Solo]) && Lt(f.global[g::mode_Solo], 3); }

}  // namespace

KWL_EVENT(kwl_Object_oHeal_Create_0) {
    EventInherited();
    self[startSprite] = self[sprite_index];
    self[isActive] = 0;
    self[regenerates] = 0;
    self[regenerating] = 0;
    self[bubbleSprite] = Spr(kSpriteHealBubble);
    self[bubbleSpriteHeight] = 0;
    self[isTurning] = 0;
    self[sinX] = 0;
    self[sinY] = 0;
    self[intangible] = 0;
    self[save] = 1;
    self[alarm][0] = 30;
    self[visible] = 0;
}

// The appearance check: gone in the solo modes that have no heals; the
// story's pickup waits above the room until the story reaches it.
KWL_EVENT(kwl_Object_oHeal_Alarm_0) {
    if (SoloRemoves(*this)) {
        Call(object_Destroy);
        return;
    }
    if (IsTrue(global[g::pause_All])) {
        self[alarm][0] = 1;
        return;
    }
    if (Eq(self[id], kStoryHeal)) {
        if (StoryOpen(*this) || IsTrue(global[g::mode_Randomizer])) self[y] = self[startY];
        else self[y] = -50;
    }
    self[alarm][0] = 15;
}

KWL_EVENT(kwl_Object_oHeal_Step_0) {
    Val frameCount = global[g::frameCount_Room];
    if (Eq(frameCount, kSettleStep)) {
        EventPerform(2, 0);
        self[alarm][0] = 0;
        if (IsTrue(global[g::isBonus]) && IsTrue(Call(fn::instance_exists, Obj(oGUI_Bonus_Countdown)))) {
            bool companion = false;
            for (auto player : With(Obj(pPlayer))) {
                if (IsTrue(self[isPlayer]) && IsTrue(self[hasCompanion])) companion = true;
            }
            if (companion) Call(object_Destroy);
        }
    } else if (Lt(frameCount, kSettleStep)) {
        self[startY] = self[y];
    } else {
        if (IsTrue(self[regenerating]) && Ne(self[sprite_index], Spr(kSpriteHealUsed))) {
            self[image_alpha] = 0;
            if (Not(Call(player_BothAlive))) {
                self[regenerating] = 0;
                self[image_alpha] = 1;
                self[isActive] = 0;
                self[sprite_index] = self[startSprite];
            }
        }
        if (IsTrue(self[isActive])) self[image_speed] = Call(imageSpeed_Scale);
    }
}

KWL_EVENT(kwl_Object_oHeal_Collision_pPlayer) {
    if (SoloRemoves(*this) || IsTrue(global[g::room_JustStarted])) return;
    if (StoryOpen(*this)) Call(collision_Collectible, other[id], undefined);
}

KWL_EVENT(kwl_Object_oHeal_Collision_oHueTongue) {
    if (StoryOpen(*this)) Call(collision_Collectible, other[object_index], undefined);
}

KWL_EVENT(kwl_Object_oHeal_Other_7) {
    if (Not(self[isActive])) return;
    self[isActive] = 0;
    if (IsTrue(self[regenerates])) self[sprite_index] = self[startSprite];
    else Call(object_Destroy);
}

KWL_EVENT(kwl_Object_oHeal_Step_2) {
    bool draw = Not(global[g::option_Assist_Heal_Remove]) && Not(Call(modifier_Check, kModifierNoHeals)) && StoryOpen(*this);
    self[names::draw] = draw;
    self[visible] = draw;
    if (!draw) return;
    self[drawSquish_X] = self[object_Direction] * global[g::modifier_Chaos_SIZE_X];
    self[drawSquish_Y] = self[image_yscale] * global[g::modifier_Chaos_SIZE_Y];
    self[drawSquish_X2] = Call(chaosMode_ScalePlayer, self[drawSquish_X], undefined);
    self[drawSquish_Y2] = Call(chaosMode_ScalePlayer, self[drawSquish_Y], 0);
    self[drawAlpha] = self[image_alpha] * self[chaos_VISIBILITY];
    Val t = global[g::frameCount_WithoutPauses];
    self[sinX] = Call(fn::sin, t * 0.033);
    self[sinY] = Call(fn::sin, t * 0.1);
    self[absDrawSquish_X] = Abs(self[drawSquish_X]);
    self[drawOffset_X] = self[x] + self[chaos_JIGGLING_X];
    self[drawOffset_Y] = self[y] + self[chaos_JIGGLING_Y];
    self[drawOffset_X2] = self[drawOffset_X] + self[sinX];
    self[drawOffset_Y2] = self[drawOffset_Y] + self[sinY] + self[bubbleSpriteHeight];
    // The bubble's face, chosen afresh from the players' state.
    self[bubbleSprite] = Spr(kSpriteHealBubble);
    self[bubbleSpriteHeight] = 0;
    if (IsTrue(Call(fn::instance_exists, Obj(pPlayer))) && Not(Of(Obj(pPlayer))[hasCompanion]) &&
        Not(Call(fn::instance_exists, Obj(oPlayer_Damage)))) {
        Val duck = undefined;
        if (Ne(global[g::option_Controls_Multiplayer], 1)) {
            duck = Of(Obj(pPlayer))[isDuck];
        } else if (Not(Call(player_BothAlive))) {
            Val shown = Obj(kPlayerOne);
            if (IsTrue(global[g::player_isDead][Of(Obj(kPlayerOne))[player]])) shown = Obj(kPlayerTwo);
            duck = Of(shown)[isDuck];
        }
        if (!IsUndefined(duck)) {
            if (IsTrue(duck)) {
                self[bubbleSprite] = Spr(kSpriteHealBubbleDuck);
                self[bubbleSpriteHeight] = 1;
            } else {
                self[bubbleSprite] = Spr(kSpriteHealBubbleFace);
                self[bubbleSpriteHeight] = 2;
            }
        }
    }
    // Only the second face turns towards the players.
    if (!Eq(self[bubbleSpriteHeight], 2)) return;
    if (Gt(self[isTurning], 0)) {
        self[bubbleSprite] = Spr(kSpriteHealBubbleTurn);
        self[isTurning] -= 1;
        if (Eq(self[isTurning], kTurnFlip)) Call(set_Direction, -self[object_Direction]);
        return;
    }
    Val pickupX = self[x];
    Val facing = self[object_Direction];
    bool turn = false;
    for (auto player : With(Obj(pPlayer))) {
        Val d = self[x] - pickupX;
        if (Gt(Abs(d), 5) && Ne(Sign(d), facing)) turn = true;
    }
    if (turn) self[isTurning] = kTurnSteps;
}

KWL_EVENT(kwl_Object_oHeal_Draw_0) { Call(drawEvent_Heal, undefined, undefined, undefined, undefined); }
