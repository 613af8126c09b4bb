// The stage manager's world effects and HUD: the chaos-mode modifiers turned
// into per-frame state (begin step and step), the ice floor surface and the
// debug views (end step and draw events), the HUD values and the GUI
// collectible animation (end step), the GUI pass, the water set-up of alarm 4,
// the minigame life loss of alarm 3 and the small deferred jobs of alarms 2,
// 9, 10 and 11.
#include <initializer_list>

#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

using game::assets::oBucket;
using game::assets::pCannon;
using game::assets::pParallax;
using game::assets::kBonusWarp;
using game::assets::kHeadMask;
using game::assets::kSceneryFamily;
using game::assets::kSpriteMinigameLife1;
using game::assets::kSpriteMinigameLife2;
using game::assets::kSpriteMinigameLife4;
using game::assets::kSpriteMinigameMarker1;
using game::assets::kSpriteMinigameMarker2;
using game::assets::pActor;
using game::assets::kHitboxFamily;
using game::assets::pAttackPillar;
using game::assets::pAttackWheel;
using game::assets::oCheckpoint;
using game::assets::oHeal;
using game::assets::oPlayer_Damage;
using game::assets::kSoulLinkLock;
using game::assets::kSilentHealer;
using game::assets::pEnemyDeath;
using game::assets::pCrate;
using game::assets::kTargetedObject;
using game::assets::kStatues;
using game::assets::kGrappleFlower;

using game::assets::kBehindWaterActor;
using game::assets::oCometCoin;
using game::assets::kEnemy;
using game::assets::kHeadSprite;
using game::assets::oStage_InView;
using game::assets::kMovingPlatforms;
using game::assets::kMovingWater;
using game::assets::kPlayerOne;
using game::assets::kSpawnController;
using game::assets::kSpriteConditionMet;
using game::assets::kSpriteGuiCollectible;
using game::assets::kSpriteHudBar;
using game::assets::kSpriteHudCoin;
using game::assets::kSpriteHudCollectible;
using game::assets::kSpriteIceBack;
using game::assets::kSpriteIceBackground;
using game::assets::kSpriteIceFront;
using game::assets::kSpriteIceMiddle;
using game::assets::kSpriteMinigameBell;
using game::assets::kSpriteMinigameTimer;
using game::assets::kSpriteMinigameTimerBar;
using game::assets::kSpriteProgressH;
using game::assets::kSpriteProgressMarker;
using game::assets::kSpriteProgressV;
using game::assets::kSpriteStarCoin;
using game::assets::kSpriteTimeUpBanner;
using game::assets::kSpriteTimerHeader;
using game::assets::kStillWater;
using game::assets::kWaterBodies;
using game::assets::kWaterChaseEvent;
using game::assets::kWaterfall;
using game::assets::oBell;
using game::assets::oCamera;
using game::assets::oGUI_Bonus_Countdown;
using game::assets::oGUI_ChaosMode;
using game::assets::oGUI_Overworld;
using game::assets::oMenu;
using game::assets::oMoonCoin;
using game::assets::oMovement_SpawnLink;
using game::assets::oWater;
using game::assets::oWaterFountain;
using game::assets::oWater_BackgroundEffect;
using game::assets::pCollectible;
using game::assets::pPlayer;

namespace {

// The drawn object families the chaos jiggle and visibility act on, in the
// order every loop visits them; group is the visibility modifier that hides
// the family (0: none).
struct Family {
    int32_t object;
    int32_t group;
};
// Jiggle draws one random number for each instance it meets while walking this table, so moving a
// row changes which instance gets which number from the generator.
const Family kFamilies[] = {
    {pParallax, 0},        {pCollectible, 91}, {pCrate, 91},          {kSceneryFamily, 0}, {pCannon, 91},
    {kStatues, 91},        {kGrappleFlower, 91}, {oBell, 91},         {oBucket, 91},       {kEnemy, 90},
    {pEnemyDeath, 90},     {pPlayer, 89},      {kTargetedObject, 91}, {oHeal, 89},         {oPlayer_Damage, 89},
    {kSoulLinkLock, 89},   {kSilentHealer, 89},
};
using game::assets::pParallax;
using game::assets::pCannon;
using game::assets::oBucket;
// The families of each visibility group, in the group's own order.
const int32_t kGroup91[] = {pCollectible, pCrate, kTargetedObject, pCannon, kStatues, kGrappleFlower, oBell, oBucket};
const int32_t kGroup90[] = {kEnemy, pEnemyDeath};
const int32_t kGroup89[] = {pPlayer, oHeal, oPlayer_Damage, kSoulLinkLock, kSilentHealer};

// Objects whose hitboxes the hitbox debug view draws, in order.
const int32_t kHitboxObjects[] = {pActor, oBucket, kHitboxFamily, pAttackPillar, pAttackWheel, kMovingPlatforms,
                                  pCannon, oCheckpoint};

// The timed minigame's tiers: above `above` seconds left, the multiplier and
// the fill and highlight colours.
struct TimerTier {
    // The test against this bound is strict, so a clock standing exactly on it falls through to
    // the next row: at 25 seconds the multiplier is 5, not 6.
    double above;
    int32_t multiplier;
    int32_t fill;
    int32_t highlight;
};
// Rows run from the highest bound down because MinigameTimer stops at the first row that matches.
// The last bound is far below any clock value, so there is a match even at 0 seconds, and its
// multiplier of 1 also marks it as the row that flashes.
const TimerTier kTimerTiers[] = {
    {25, 6, 11560500, 15789713}, {20, 5, 5677637, 6352574}, {15, 4, 8052214, 8840701},
    {10, 3, 3975152, 8052214},   {5, 2, 2055116, 3975152},  {-1e300, 1, 3618745, 7763681},
};

// Bell sounds by height band, highest band first.
using game::assets::kSoundHighestBell;

// Mount objects and the sound of their transformation.
using game::assets::oVorido;
using game::assets::kZiv;
using game::assets::kRirar;
using game::assets::kRivaza;
using game::assets::kZader;
using game::assets::kSoundCryVorido;
using game::assets::kSoundCryZiv;
using game::assets::kSoundCryRirar;
using game::assets::kSoundCryRivaza;
using game::assets::kSoundCryZader;
// Each pair is the mount object and its cry. Alarm 9 compares the object itself, so a mount that
// has no row here stays silent.
const int32_t kMountSounds[][2] = {{oVorido, kSoundCryVorido},
                                   {kZiv, kSoundCryZiv},
                                   {kRirar, kSoundCryRirar},
                                   {kRivaza, kSoundCryRivaza},
                                   {kZader, kSoundCryZader}};

// The comet sound the fifth shard waits on, and its length in seconds.
using game::assets::kCometSound;
using game::assets::kCometWholeSound;
// CometAssembly takes one frame off this length before dividing by it. At 60 steps a second the
// divisor is 1.93 - 0.0167 = 1.9133, so the played fraction can reach 1 while the sound is still
// reporting a position.
constexpr double kCometSoundSeconds = 1.93;
// Frames the assembly of the whole comet waits for the comet sound to start
// before it takes the sound for one that cannot play (no audio device, or
// audio switched off): a playing sound reports a position within a frame or
// two. Below 60, so the timer stays under the 120 that means "assembled".
constexpr int32_t kCometSilentFrames = 30;

using game::assets::oCometShard;

}  // namespace

// ---- begin step: chaos-mode sizes, visibility and jiggle ----

void StageBeginStep::ChaosEffects() {
    // Both ChaosSizes and ChaosVisibility read this value, so it is fetched before either runs.
    // The off value of -1 has to count as false in IsTrue and Not, as it does in a GameMaker truth
    // test.
    jiggle = Call(modifier_Check, 86);
    // The two halves run on different values of the wave timer, which spreads the loops over
    // separate frames. It also alternates the jiggle: value 1 refreshes the horizontal offsets and
    // value 2 the vertical ones.
    if (Eq(global[g::timer_Wave_2], 1)) {
        ChaosSizes();
    } else if (Eq(global[g::timer_Wave_2], 2)) {
        ChaosVisibility();
    }
    // The reset runs once, on the frame the check turns false. Without it the last offsets would
    // stay on the instances, because Jiggle, which halves them, is no longer called.
    if (Ne(self[last_Chaos_JIGGLING], jiggle)) {
        self[last_Chaos_JIGGLING] = jiggle;
        if (Not(jiggle)) JiggleReset();
    }
}

// Rebuilds the size factors from 1 every time it runs, so a modifier that has gone off needs no
// undoing. Gravity differs: it is scaled from whatever value it holds on entry.
void StageBeginStep::ChaosSizes() {
    // Low gravity wins when both checks are on. The factor multiplies the current value in place,
    // so two runs without the base being set again in between would give 0.75 * 0.75 = 0.5625 of
    // it.
    if (IsTrue(Call(modifier_Check, 21))) {
        global[g::gravity] *= 0.75;
    } else if (IsTrue(Call(modifier_Check, 22))) {
        global[g::gravity] *= 1.5;
    }
    // Both axes start at 1 and the two checks multiply, so having both on cancels out: 1 * 2 * 0.5
    // = 1.
    global[g::modifier_Chaos_SIZE_X] = 1;
    global[g::modifier_Chaos_SIZE_Y] = 1;
    if (IsTrue(Call(modifier_Check, 82))) {
        global[g::modifier_Chaos_SIZE_X] *= 2;
        global[g::modifier_Chaos_SIZE_Y] *= 2;
    }
    if (IsTrue(Call(modifier_Check, 83))) {
        global[g::modifier_Chaos_SIZE_X] *= 0.5;
        global[g::modifier_Chaos_SIZE_Y] *= 0.5;
    }
    // The single size is the mean of the axes but does not go below 1. With only the halving
    // modifier on, the axes are 0.5 each, the mean is 0.5, and 1 is stored.
    global[g::modifier_Chaos_SIZE] = (global[g::modifier_Chaos_SIZE_X] + global[g::modifier_Chaos_SIZE_Y]) * 0.5;
    if (Lt(global[g::modifier_Chaos_SIZE], 1)) global[g::modifier_Chaos_SIZE] = 1;
    // The players have factors of their own: check 85 doubles the width and check 84 the height,
    // independently, so both together double the whole figure.
    global[g::modifier_Chaos_SIZE_PLAYER_X] = 1;
    global[g::modifier_Chaos_SIZE_PLAYER_Y] = 1;
    if (IsTrue(Call(modifier_Check, 85))) global[g::modifier_Chaos_SIZE_PLAYER_X] *= 2;
    if (IsTrue(Call(modifier_Check, 84))) global[g::modifier_Chaos_SIZE_PLAYER_Y] *= 2;
    if (IsTrue(jiggle)) Jiggle(true);
}

void StageBeginStep::ChaosVisibility() {
    // Turns a check into a visibility: 1 becomes |1 - 1| = 0, hidden, while 0 and -1 are both
    // clamped to 0 and become 1, shown. Without the clamp, -1 would give 2.
    Val shown = Abs(1 - Clamp(Call(modifier_Check, 91), 0, 1));
    for (int32_t object : kGroup91) {
        for (auto inst : With(Obj(object))) {
            self[chaos_VISIBILITY] = shown;
            // Some families carry separate instances for their other parts, which have to be
            // hidden along with them. A cannon's back images take the same chaos_VISIBILITY value,
            // while a bucket's back and sail have their visible flag set directly.
            if (object == pCannon) {
                for (auto back : With(self[backImage])) self[chaos_VISIBILITY] = shown;
            } else if (object == oBucket) {
                for (auto back : With(self[backImage])) self[visible] = shown;
                for (auto sail : With(self[sailImage])) self[visible] = shown;
            }
        }
    }
    shown = Abs(1 - Clamp(Call(modifier_Check, 90), 0, 1));
    for (int32_t object : kGroup90) {
        for (auto inst : With(Obj(object))) self[chaos_VISIBILITY] = shown;
    }
    shown = Abs(1 - Clamp(Call(modifier_Check, 89), 0, 1));
    for (int32_t object : kGroup89) {
        for (auto inst : With(Obj(object))) self[chaos_VISIBILITY] = shown;
    }
    if (IsTrue(jiggle)) Jiggle(false);
}

// One axis gets a fresh offset from the manager's table, the other is halved;
// the foreground layers scale both by their backlight factor, and a cannon's
// back images copy the cannon's offsets.
void StageBeginStep::Jiggle(bool horizontal) {
    // The keys are chosen once, so a single loop serves both axes. An offset of 4 set on one axis
    // in this call is halved to 2 by the next call for the other axis, unless its layer's
    // backlight scales it further.
    const kwl::Var& fresh = horizontal ? chaos_JIGGLING_X : chaos_JIGGLING_Y;
    const kwl::Var& halved = horizontal ? chaos_JIGGLING_Y : chaos_JIGGLING_X;
    // The last valid index, since IRandomRange includes both of its ends. Using the length itself
    // could read one entry past the table.
    Val last = Call(fn::array_length, self[chaos_JIGGLE]) - 1;
    for (const Family& family : kFamilies) {
        for (auto inst : With(Obj(family.object))) {
            // Drawn inside the instance loop, so members of one family shake independently instead
            // of moving as a block.
            Val i = IRandomRange(0, last);
            if (family.object == pParallax) {
                self[fresh] = other[chaos_JIGGLE][i] * self[bgBacklight];
                self[halved] *= 0.5 * self[bgBacklight];
            } else {
                self[fresh] = other[chaos_JIGGLE][i];
                self[halved] *= 0.5;
            }
            // The copy has to follow the writes above, since inside the nested loop other is the
            // cannon, whose two offsets were only just set. Copying both keeps the back images
            // aligned with the barrel on either axis.
            if (family.object != pCannon) continue;
            for (auto back : With(self[backImage])) {
                self[chaos_JIGGLING_X] = other[chaos_JIGGLING_X];
                self[chaos_JIGGLING_Y] = other[chaos_JIGGLING_Y];
            }
        }
    }
}

// Walks the same families as Jiggle, and the cannons' back images too, because those hold copies
// of the offsets that nothing else here would clear.
void StageBeginStep::JiggleReset() {
    for (const Family& family : kFamilies) {
        for (auto inst : With(Obj(family.object))) {
            self[chaos_JIGGLING_X] = 0;
            self[chaos_JIGGLING_Y] = 0;
            if (family.object != pCannon) continue;
            for (auto back : With(self[backImage])) {
                self[chaos_JIGGLING_X] = 0;
                self[chaos_JIGGLING_Y] = 0;
            }
        }
    }
}

// ---- step: chaos-mode world state ----

void StageStep::ChaosWorld() {
    // The global is written only when the check differs from the stored one. A value that other
    // code puts there between two changes is therefore not overwritten on every step.
    Val r = Call(modifier_Check, 77);
    if (Ne(r, self[last_Chaos_ICE])) {
        global[g::everythingIsIce] = r;
        self[last_Chaos_ICE] = r;
    }
    r = Call(modifier_Check, 79);
    if (Ne(r, self[last_Chaos_WIND])) {
        global[g::everythingIsGust] = r;
        self[last_Chaos_WIND] = r;
    }
    // With check 78 off, each controlled player who is not touching water gets this conditional
    // state call on every step; one who overlaps water is skipped. Instances of the family that
    // are not controlled by a player are left out.
    if (Not(Call(modifier_Check, 78))) {
        for (auto each : With(Obj(pPlayer))) {
            if (Not(self[isPlayer])) continue;
            if (Not(Call(fn::place_meeting, self[x], self[y], Obj(oWater)))) Call(set_State_Conditionally, 0, 0, 34);
        }
    }
    ChaosWeather();
    ChaosMagnets();
    ChaosSpriteSwap();
}

// One weather change per check at most: lightning, then rain, then snow.
void StageStep::ChaosWeather() {
    // A branch that handles a change returns at once. The later stored states are then still out
    // of date, so their changes are noticed on the following steps instead of being lost:
    // lightning and snow switched on together take two steps.
    Val r = Call(modifier_Check, 61);
    if (Ne(r, self[last_Chaos_WEATHER_LIGHTNING])) {
        if (IsTrue(r)) {
            // Lightning brings rain and wind of its own. It shares those two globals with the rain
            // branch, and the wind with the snow branch as well, so the latest change decides
            // their values. The wind may be negative or come out as 0.
            global[g::modifier_Chaos_LIGHTNING] = 1;
            global[g::modifier_Chaos_RAIN] = IRandomRange(2, 40);
            global[g::modifier_Chaos_WIND] = IRandomRange(-50, 50);
        } else {
            global[g::modifier_Chaos_LIGHTNING] = 0;
            global[g::modifier_Chaos_RAIN] = 0;
            global[g::modifier_Chaos_WIND] = 0;
        }
        // Stored before returning. If it were left out, the same change would be seen again on the
        // next step, and the random strengths would be drawn anew every step.
        self[last_Chaos_WEATHER_LIGHTNING] = r;
        return;
    }
    r = Call(modifier_Check, 62);
    if (Ne(r, self[last_Chaos_WEATHER_RAIN])) {
        if (IsTrue(r)) {
            global[g::modifier_Chaos_RAIN] = IRandomRange(2, 40);
            global[g::modifier_Chaos_WIND] = IRandomRange(-50, 50);
        } else {
            global[g::modifier_Chaos_RAIN] = 0;
            global[g::modifier_Chaos_WIND] = 0;
        }
        self[last_Chaos_WEATHER_RAIN] = r;
        return;
    }
    r = Call(modifier_Check, 63);
    if (Ne(r, self[last_Chaos_WEATHER_SNOW])) {
        if (IsTrue(r)) {
            global[g::modifier_Chaos_SNOW] = IRandomRange(2, 40);
            global[g::modifier_Chaos_WIND] = IRandomRange(-50, 50);
        } else {
            global[g::modifier_Chaos_SNOW] = 0;
            global[g::modifier_Chaos_WIND] = 0;
        }
        self[last_Chaos_WEATHER_SNOW] = r;
    }
}

// Collectibles and bonus warps pulled towards or pushed away from the
// players; the flags change only when a modifier's state changes.
void StageStep::ChaosMagnets() {
    Val mc = Call(modifier_Check, 31);
    Val rc = Call(modifier_Check, 32);
    Val mw = Call(modifier_Check, 41);
    Val rw = Call(modifier_Check, 42);
    // The players' positions are needed only while one of the four steers;
    // the blocks below still run when none does, so that a modifier that has
    // just gone off clears its flags and velocities (left set, a coin pulled
    // before would start its next pull, or a repel, from the old velocity).
    Val p1x = 9999, p1y = 9999, p2x = 9999, p2y = 9999;
    // A player who is not present keeps the 9999 coordinates, which lie far from ordinary room
    // positions. Anyone who is not the first player object goes into the second pair.
    if (IsTrue(mc) || IsTrue(rc) || IsTrue(mw) || IsTrue(rw)) {
        for (auto each : With(Obj(pPlayer))) {
            if (Not(self[isPlayer])) continue;
            if (Eq(self[object_index], Obj(kPlayerOne))) {
                p1x = self[x];
                p1y = self[y];
            } else {
                p2x = self[x];
                p2y = self[y];
            }
        }
    }
    // The rows hold references to the four local checks and to the variable keys, so the table
    // must not outlive this call. The address of the last key also serves to tell the rows apart
    // further down.
    struct Block {
        const Val& check;
        int32_t object;
        const kwl::Var& flag;
        const kwl::Var& last;
        bool warp;
    };
    const Block blocks[] = {
        {mc, pCollectible, chaos_Magnet, last_Chaos_MAGNET_COLLECTIBLES, false},
        {rc, pCollectible, chaos_Repel, last_Chaos_REPEL_COLLECTIBLES, false},
        {mw, kBonusWarp, chaos_Magnet, last_Chaos_MAGNET_WARPS, true},
        {rw, kBonusWarp, chaos_Repel, last_Chaos_REPEL_WARPS, true},
    };
    for (const Block& b : blocks) {
        // Collectibles outside the sprite table are left alone; bonus warps
        // stand still while a player is warping.
        bool steer = IsTrue(b.check) && (!b.warp || Not(global[g::player_Warping]));
        // Steering runs on every step while the check is on, whereas the part below acts on
        // changes only. On the step a modifier comes on, the pull is therefore applied before its
        // flag has been set.
        if (steer) {
            for (auto inst : With(Obj(b.object))) {
                if (!b.warp && Lt(self[spriteNumber], 0)) continue;
                Call(chaosMode_Magnetism, p1x, p1y, p2x, p2y);
            }
        }
        // Everything below is work for the moment of change. Skipping it otherwise avoids
        // activating every instance of the family on each step.
        if (Eq(b.check, self[b.last])) continue;
        // A with loop passes over deactivated instances, so those outside the active area are
        // activated first. Otherwise they would come back later with the old flag and velocity.
        Call(fn::instance_activate_object, Obj(b.object));
        // Larger depths are drawn further back, so the offset of 50 puts the pulled objects just
        // behind the named layer. Attracted warps use the screen layer, the other three rows the
        // front water layer.
        Val depthOn = global[g::layer_Water_Front] + 50;
        if (&b.last == &last_Chaos_MAGNET_WARPS) depthOn = global[g::layer_Screen] + 50;
        for (auto inst : With(Obj(b.object))) {
            if (!b.warp && Lt(self[spriteNumber], 0)) continue;
            if (IsTrue(b.check)) {
                self[b.flag] = 1;
                self[depth] = depthOn;
                if (b.warp) self[drawAlpha] = 1;
            } else {
                // Only the flag and the velocity are cleared; the depth and the alpha set by the
                // other branch are left as they are.
                self[b.flag] = 0;
                self[mH] = 0;
                self[mV] = 0;
            }
        }
        self[b.last] = b.check;
    }
}

// Every collectible shows another sprite of the table, all shifted by one
// random step; switched off, each gets its own sprite back.
void StageStep::ChaosSpriteSwap() {
    Val r = Call(modifier_Check, 88);
    if (Eq(r, self[last_Chaos_SPRITESWAP_COLLECTIBLE])) return;
    Call(fn::instance_activate_object, Obj(pCollectible));
    Val n = 0;
    // A manager without a table leaves n at 0 instead of asking for the length of something that
    // is not an array.
    if (IsTrue(Call(fn::is_array, self[coinArray]))) n = Call(fn::array_length, self[coinArray]);
    // Drawn once, before the loop, so the whole room shifts alike. The range leaves out 0 and n,
    // either of which would give every collectible its own sprite back.
    Val shift = IRandomRange(1, n - 1);
    for (auto inst : With(Obj(pCollectible))) {
        if (IsTrue(r)) {
            if (Lt(self[spriteNumber], 0)) continue;
            // Wraps round the table: with 10 sprites and a shift of 7, number 5 becomes 12 and
            // then 2. One subtraction is enough, because the number and the shift are both below
            // n.
            Val s = self[spriteNumber] + shift;
            if (Ge(s, n)) s -= n;
            self[sprite_index] = other[coinArray][s];
            // The flag goes to 0 together with the changed sprite and back to 1 with startSprite,
            // so the two have to be changed as a pair.
            self[isActive] = 0;
        } else {
            self[sprite_index] = self[startSprite];
            self[isActive] = 1;
        }
    }
    self[last_Chaos_SPRITESWAP_COLLECTIBLE] = r;
}

// ---- end step: the ice floor and the debug views ----

void StageEndStep::IceAndDebug() {
    // The box has no movement of its own here; it is placed on the manager in each end step, so it
    // follows wherever the manager has been put.
    for (auto box : With(Obj(oStage_InView))) {
        self[x] = other[x];
        self[y] = other[y];
    }
    if (IsTrue(global[g::option_Debug_FPS])) {
        Call(fn::show_debug_overlay, 1);
        Val text = Call(fn::string, "{0} / {1}"_s, self[fps], self[fps_real]);
        Call(store_Text, 5, 175, text, Call(font_Set, 1), 5752309, 0, undefined, undefined, undefined, undefined, 64);
    } else {
        // Called on every step with the option off as well, so switching the option off in play
        // closes the overlay without any separate change check.
        Call(fn::show_debug_overlay, 0);
    }
    // The decision has to come first because it sets draw, which chooses between preparing the
    // surface and freeing it. A surface is video memory that is not released by itself, so it is
    // given back when no ice is near.
    IceDecision();
    if (IsTrue(self[draw])) {
        IceValues();
    } else if (IsTrue(Call(fn::surface_exists, self[surface_Ice]))) {
        Call(fn::surface_free, self[surface_Ice]);
    }
    // These edges are kept for the draw end event, which runs later in the frame. The additions of
    // 160 and 90 give the middle of a 320 by 180 view, and the 5-pixel values lie just beyond the
    // room's far edges.
    self[sgX] = viewX;
    self[sgXR] = viewX2;
    self[sgXW] = self[sgX] + 160;
    self[sgY] = viewY;
    self[sgYB] = viewY2;
    self[sgYH] = self[sgY] + 90;
    self[rh5] = self[room_height] + 5;
    self[rw5] = self[room_width] + 5;
}

// Every fifth frame (and through the opening frames) a 10-pixel grid 40
// pixels around the view is probed for an ice tile.
void StageEndStep::IceDecision() {
    Val ice = global[g::layer_Foreground_Ice];
    if (Not(ice) || Not(global[g::option_Gameplay_Shaders])) {
        self[draw] = 0;
        return;
    }
    // Returns before draw is touched, so the answer of the last probe holds on the frames in
    // between.
    if (Not(justStarted) && Ne(global[g::timer_Wave_5], 4)) return;
    self[draw] = 0;
    Val map = Call(fn::layer_tilemap_get_id, Call(fn::layer_get_id, "FG_Ice"_s));
    // The first hit ends the search. Without ice, a view of 320 by 180 costs 40 columns by 26
    // rows, or 1040 look-ups, which is why the probe is not made on every frame.
    for (Val px = viewX - 40; Lt(px, viewX2 + 40); px += 10) {
        for (Val py = viewY - 40; Lt(py, viewY2 + 40); py += 10) {
            if (IsTrue(Call(fn::tilemap_get_at_pixel, map, px, py))) {
                self[draw] = 1;
                return;
            }
        }
    }
}

void StageEndStep::IceValues() {
    // Surfaces can be lost at any time, for example when the graphics device is reset, so
    // existence is checked on each call. The size is the view of 320 by 180 plus a margin of 10
    // pixels on every side.
    if (Not(Call(fn::surface_exists, self[surface_Ice]))) self[surface_Ice] = Call(fn::surface_create, 340, 200);
    // Rounds the view down to the 10-pixel grid, so 437 becomes 430. The remainder goes into
    // fracVX below, which lets the prepared picture stay put while the view moves within a cell.
    self[floorVX] = Call(fn::floor, viewX / 10) * 10;
    self[floorVY] = Call(fn::floor, viewY / 10) * 10;
    // Both sides are multiples of 10, so crossing a grid line on either axis is already enough to
    // move the stored corner.
    if (Ge(Abs(self[floorVX] - self[last_VX]), 10) || Ge(Abs(self[floorVY] - self[last_VY]), 10) || IsTrue(justStarted)) {
        self[last_VX] = self[floorVX];
        self[last_VY] = self[floorVY];
    }
    // Zero when the room has no tile map list, which skips the loop below without indexing
    // anything.
    self[aLength] = 0;
    if (IsTrue(Call(fn::is_array, self[tileMaps]))) self[aLength] = Call(fn::array_length, self[tileMaps]);
    self[sX] = self[last_VX] - 10;
    self[sY] = self[last_VY] - 10;
    self[vX] = viewX + 100;
    self[vY] = viewY + 100;
    self[uniform_Position] = Call(fn::floor, (self[vX] + self[vY]) * 0.0001);
    // Overwriting the lists with a plain value drops the old arrays, so the indexed writes in the
    // loop start new ones and no entries remain from a longer list.
    self[tileLayerDepth] = -1;
    self[tileLayerX] = 0;
    self[tileLayerY] = 0;
    self[drawTileMap1] = -1;
    self[drawTileMap2] = -1;
    self[drawTileMap3] = -1;
    self[drawTileMap4] = -1;
    Val ice = global[g::layer_Foreground_Ice];
    Val objects = global[g::layer_Objects];
    Val objectsFront = global[g::layer_Objects_Front];
    Val screen = global[g::layer_Screen];
    for (Val i = 0; Lt(i, self[aLength]); i += 1) {
        Val layer = self[tileMapLayers][i];
        self[tileLayerDepth][i] = Call(fn::layer_get_depth, layer);
        Val d = self[tileLayerDepth][i];
        // Converts the layer's position to surface coordinates, whose origin is 10 pixels left of
        // the rounded view: a layer at 0 with the view at 430 lies at 0 - 430 + 10 = -420.
        self[tileLayerX][i] = Call(fn::layer_get_x, layer) - self[floorVX] + 10;
        self[tileLayerY][i] = Call(fn::layer_get_y, layer) - self[floorVY] + 10;
        bool hasMap = IsTrue(self[tileMaps][i]);
        // Sorts each layer by depth into the passes of the ice drawing: behind the objects,
        // between the ice and the front objects, between the screen layer and the ice, and the ice
        // itself. The tests are made separately, and an entry without a tile map is false in all
        // of them.
        self[drawTileMap1][i] = hasMap && Ne(d, ice) && Gt(d, objects);
        self[drawTileMap2][i] = hasMap && Gt(d, ice) && Lt(d, objectsFront);
        self[drawTileMap3][i] = hasMap && Lt(d, ice) && Gt(d, screen);
        self[drawTileMap4][i] = hasMap && Eq(d, ice);
    }
    // The view's corner inside the surface: for a view at 437 this is 7 + 10 = 17, the same as 437
    // - 430 plus the margin.
    self[fracVX] = Call(fn::frac, viewX / 10) * 10 + 10;
    self[fracVY] = Call(fn::frac, viewY / 10) * 10 + 10;
    self[sIceBackground] = Spr(kSpriteIceBackground);
    self[sIceBack] = Spr(kSpriteIceBack);
    self[sIceMiddle] = Spr(kSpriteIceMiddle);
    self[sIceFront] = Spr(kSpriteIceFront);
    self[sIceW] = Call(fn::sprite_get_width, self[sIceBackground]);
    self[sIceH] = Call(fn::sprite_get_height, self[sIceBackground]);
    // Moves the ice pictures with the view's progress through the room. A view at 400 in a room
    // 1600 wide, with a picture 100 wide, gives 0.25 * 100 * 2.5 = 62.5 pixels.
    self[vPX] = viewX / self[room_width] * self[sIceW] * 2.5;
    self[vPY] = viewY / self[room_height] * self[sIceH] * 2.5;
    self[speedUpX] = 1;
    self[speedUpY] = 1;
    self[baseAlpha] = 0.1;
    self[halfBaseAlpha] = 0.05;
    self[quarterBaseAlpha] = 0.025;
    // Holds references to the variable keys in the order x1, x2, y1, y2. The rows below are filled
    // by position, so swapping two names there would swap the edges without any complaint from the
    // compiler.
    struct Band {
        const kwl::Var &x1, &x2, &y1, &y2;
        double factor;
    };
    const Band bands[] = {{gloss1X1, gloss1X2, gloss1Y1, gloss1Y2, 1.1},
                          {gloss2X1, gloss2X2, gloss2Y1, gloss2Y2, 1.15},
                          {gloss3X1, gloss3X2, gloss3Y1, gloss3Y2, 1.2},
                          {gloss4X1, gloss4X2, gloss4Y1, gloss4Y2, 1.25}};
    // Each band slides a little faster than the one before, which separates them in depth. With a
    // corner of 17 and a shift of 62.5, the first band gets 17 - 62.5 = -45.5 and 17 - 68.75 =
    // -51.75 horizontally.
    for (int n = 0; n < 4; ++n) {
        const Band& b = bands[n];
        self[b.x1] = self[fracVX] - self[vPX] * self[speedUpX];
        self[b.x2] = self[fracVX] - self[vPX] * self[speedUpX] * b.factor;
        self[b.y1] = self[fracVY] - self[vPY] * self[speedUpY];
        self[b.y2] = self[fracVY] - self[vPY] * self[speedUpY] * 0.5;
        // The factors are not raised after the last band, so they finish at 1.3 and 1.15, the
        // values that band was computed with.
        if (n < 3) {
            self[speedUpX] += 0.1;
            self[speedUpY] += 0.05;
        }
    }
    self[debug_Hitboxes] = global[g::option_Debug_Hitboxes];
    self[floorVX_Offset] = self[floorVX] - 10;
    self[floorVY_Offset] = self[floorVY] - 10;
    // In play the two instance layers are prepared on different frames of the five-step wave to
    // share the cost. While paused both are done on each frame. This stays after sX and sY are
    // set, since both calls use that corner.
    if (IsTrue(paused)) {
        Call(preDraw_Instances, "Background_Static_1"_s, self[sX], self[sY], 0);
        Call(preDraw_Instances, "Objects"_s, self[sX], self[sY], 1);
    } else if (Eq(global[g::timer_Wave_5], 1)) {
        Call(preDraw_Instances, "Background_Static_1"_s, self[sX], self[sY], 0);
    } else if (Eq(global[g::timer_Wave_5], 3)) {
        Call(preDraw_Instances, "Objects"_s, self[sX], self[sY], 1);
    }
}

// Draw: the ice floor over the room, the manager's marker in the camera
// debug view, then the texts queued for this pass.
KWL_EVENT(kwl_Object_oStage_Draw_0) {
    Call(draw_IceMap);
    if (IsTrue(global[g::option_Debug_Camera])) Call(fn::draw_self);
    Call(draw_TextSurface, undefined);
}

// Draw end: the bars just outside the room edges the view has reached, the
// queued texts, and the hitboxes of the debug view.
KWL_EVENT(kwl_Object_oStage_Draw_73) {
    Val hitboxes = global[g::option_Debug_Hitboxes];
    Val bar = Spr(kSpriteHudBar);
    // The edges were stored by the end step. Only one side of each axis gets a bar, so in a room
    // no wider than the view the left one is drawn and the right one is not.
    if (Le(self[sgX], 0)) {
        Call(fn::draw_sprite_ext, bar, 0, -5, self[sgYH], 1, 20, 0, 16777215, 1);
    } else if (Ge(self[sgXR], self[room_width])) {
        Call(fn::draw_sprite_ext, bar, 0, self[rw5], self[sgYH], 1, 20, 0, 16777215, 1);
    }
    if (Le(self[sgY], 0)) {
        Call(fn::draw_sprite_ext, bar, 0, self[sgXW], -5, 34, 1, 0, 16777215, 1);
    } else if (Ge(self[sgYB], self[room_height])) {
        Call(fn::draw_sprite_ext, bar, 0, self[sgXW], self[rh5], 34, 1, 0, 16777215, 1);
    }
    Call(draw_TextSurface, undefined);
    // The option decides only about the hitboxes; the bars and the queued text above are drawn
    // either way. The hitboxes come last, so they lie over both.
    if (Not(hitboxes)) return;
    for (int32_t object : kHitboxObjects) {
        for (auto inst : With(Obj(object))) {
            if (object == 1199) {
                Call(draw_Hitbox, 0.35);
            } else {
                Call(draw_Hitbox);
            }
        }
    }
}

KWL_EVENT(kwl_Object_oStage_Draw_75) { Call(draw_TextSurface, undefined); }

// The in-view box shows itself only in the camera debug view.
KWL_EVENT(kwl_Object_oStage_InView_Step_2) { self[visible] = global[g::option_Debug_Camera]; }

// ---- end step: the HUD values ----

void StageEndStep::HudValues() {
    StarCoins();
    MinigameHud();
    VersionText();
    // The collectible animation stands still during a pause. The other parts still run, because
    // they queue their texts again on every step and would otherwise vanish from the paused
    // screen.
    if (Not(paused)) GuiCollectible();
    ModifierPrompt();
    WindowFocus();
}

void StageEndStep::StarCoins() {
    // At -50 or higher up the counter is off the screen, so neither its text nor its icon is
    // wanted. The GUI pass looks only at drawStarCoins and csY.
    if (Not(Gt(self[coin_Star_Y], -50))) {
        self[drawStarCoins] = 0;
        return;
    }
    self[drawStarCoins] = 1;
    self[csY] = self[coin_Star_Y] - 0.5;
    Call(store_Text, self[coin_Star_X] + 9, self[coin_Star_Y] + 2, global[g::coins], Call(font_Set, 1), 16777215, 0, undefined, 2, self[squish_XScale], self[squish_YScale], 64);
    Call(squish_Return, 1, 1, undefined);
}

void StageEndStep::MinigameHud() {
    Val m = global[g::mode_Minigame];
    if (Not(m)) {
        self[drawMinigame] = 0;
        return;
    }
    self[drawMinigame] = 1;
    self[mcY] = self[collectible_Y] - 0.5;
    self[mcX9] = self[collectible_X] + 9;
    self[mcY2] = self[collectible_Y] + 2;
    self[vW2] = 318;
    // One call is made after 60 counted steps, then the count starts over. Minigame 3 adds only
    // 0.1 a step, so there it takes about 600. Nothing is added while paused.
    if (Ge(self[minigame_ScoreTimer], 60)) {
        Call(minigame_UpdateScore, -1, undefined, undefined, 0);
        self[minigame_ScoreTimer] = 0;
    } else if (Not(paused)) {
        self[minigame_ScoreTimer] += Eq(m, 3) ? 0.1 : 1;
    }
    Call(store_Text, self[mcX9], self[mcY2], global[g::coins_Minigame], Call(font_Set, 1), 16777215, 0, undefined, 2, self[squish_XScale], self[squish_YScale], 64);
    Call(store_Text, self[vW2], self[mcY2], self[minigame_ScoreString], Call(font_Set, 1), 16777215, 2, undefined, 2, self[squish_XScale], self[squish_YScale], 64);
    Call(squish_Return, 1, 1, undefined);
    Val direction = self[minigame_Progress_Direction];
    if (Eq(direction, 1)) {
        self[mcY6] = self[collectible_Y] + 6;
        self[mcY13] = self[collectible_Y] + 13;
        if (Eq(m, 1) || Eq(m, 4) || Eq(m, 2)) {
            MinigameMarker(Eq(m, 2));
            Val w = self[minigame_Progress_H_Width];
            // Progress 0 lies at the left end of the bar and 1 at the right, with the centre at
            // 160. For a half width of 50 and a progress of 0.25 this is 160 - 50 + 25 + 2 = 137.
            self[mpX] = Call(fn::floor, 160 - w + self[minigame_Progress] * w * 2 + 2);
        } else if (Eq(m, 5)) {
            // The clock stops in a pause, but the multiplier text below is still queued. In play
            // the order matters: the text shows the multiplier and colour the timer has just
            // chosen.
            if (Not(paused)) MinigameTimer();
            Call(store_Text, self[minigame_Timer_X] + 7, self[minigame_Timer_Y] + 2, Call(fn::string, "x{0}"_s, global[g::multiplier_Minigame]), Call(font_Set, 1), self[minigame_TimerHighlightColour], 0, undefined, 2, 1, self[minigame_Bell_SquishY], 64);
        }
    } else if (Eq(direction, 2)) {
        self[mcX6] = self[collectible_X] + 6;
        self[mcY15] = self[collectible_Y] + 15;
        if (Eq(m, 3)) {
            // The defaults stand when no controlled player is found. With two players, the one
            // visited last decides the marker, because each pass writes to the same two variables
            // of the manager.
            self[markerFrame] = 0;
            self[markerDir] = 1;
            for (auto each : With(Obj(pPlayer))) {
                if (Not(self[isPlayer])) continue;
                other[markerDir] = self[object_Direction];
                if (IsTrue(self[isDying])) {
                    other[markerFrame] = 2;
                } else if (Eq(self[state], 18)) {
                    other[markerFrame] = 1;
                }
            }
            Val v = self[minigame_Progress_V_Height];
            // The vertical bar runs from the bottom up, so progress is subtracted. With a half
            // height of 40 the marker goes from 90 + 40 + 3 = 133 at the start to 53 at the end.
            self[mpY] = Call(fn::floor, 90 + v - self[minigame_Progress] * v * 2 + 3);
        }
    }
}

// The progress marker follows the player's pose: minigames 1 and 4 (and 2,
// whose cannon has frames of its own).
void StageEndStep::MinigameMarker(bool cannon) {
    self[markerFrame] = 0;
    self[markerDir] = 1;
    for (auto each : With(Obj(pPlayer))) {
        if (Not(self[isPlayer])) continue;
        other[markerDir] = self[object_Direction];
        if (!cannon) {
            if (IsTrue(self[isDying])) {
                other[markerFrame] = 3;
            } else if (Not(self[onGround])) {
                // Upward speed is negative. Above 0 and up to 0.5 neither test is true, so frame 0
                // stays around the top of a jump.
                if (Le(self[speed_V], 0)) other[markerFrame] = 1;
                if (Gt(self[speed_V], 0.5)) other[markerFrame] = 2;
            }
        } else if (IsTrue(self[isDying])) {
            other[markerFrame] = 4;
        } else if (IsTrue(self[substate_CANNON_POUNDLOCK])) {
            // The order of the tests is the priority: dying hides the pound lock, and the lock
            // hides the airborne frames. A player in coyote time counts as still standing, so the
            // marker does not flicker at a ledge.
            other[markerFrame] = 1;
        } else if (Not(self[onGround]) && Not(self[substate_COYOTETIME])) {
            if (Le(self[speed_V], 0)) other[markerFrame] = 2;
            if (Gt(self[speed_V], 0.5)) other[markerFrame] = 3;
        }
    }
}

// The timed minigame: the clock, its bar, the multiplier tier and its
// colours, the bell, and the player's death when the time is out.
void StageEndStep::MinigameTimer() {
    // The clock counts steps, not seconds, and holds still during a cutscene and while the room is
    // starting. The clamp keeps it from passing below 0.
    if (Not(global[g::room_JustStarted]) && Not(global[g::cutscene])) {
        global[g::timer_Minigame] = Clamp(global[g::timer_Minigame] - 1, 0, 9999);
    }
    // Cuts the time to hundredths of a second: 1234 steps are 20.566 seconds, stored as 20.56.
    self[minigame_Timer] = Call(fn::floor, global[g::timer_Minigame] / 60 * 100) * 0.01;
    // The bar is full from 25 seconds upwards, the same point at which the highest tier begins. At
    // 20.56 seconds it is 0.8224 of its full width.
    Val fill = Clamp(self[minigame_Timer] / 25, 0, 1);
    self[minigame_Timer_BarWidth] = self[minigame_Timer_MaxBarWidth] * fill;
    // The drawn width grows by at most 0.2 a step but is cut to the real width at once. Time
    // gained therefore slides in, while time lost shows immediately.
    self[minigame_Timer_BarWidthTransition] += 0.2;
    if (Gt(self[minigame_Timer_BarWidthTransition], self[minigame_Timer_BarWidth])) self[minigame_Timer_BarWidthTransition] = self[minigame_Timer_BarWidth];
    Val oldMultiplier = global[g::multiplier_Minigame];
    self[minigame_TimerBarFrame] = 0;
    // Limits the clock to 2400 steps, which is 40 seconds. The seconds already computed above keep
    // the larger value until the next step, which makes no difference to the bar or the tier.
    if (Gt(self[minigame_Timer], 40)) global[g::timer_Minigame] = 2400;
    // The first match wins: 20.56 seconds is not above 25 but is above 20, so the multiplier is 5.
    for (const TimerTier& tier : kTimerTiers) {
        if (!Gt(self[minigame_Timer], tier.above) && tier.multiplier != 1) continue;
        global[g::multiplier_Minigame] = tier.multiplier;
        self[minigame_TimerColour2] = tier.fill;
        self[minigame_TimerHighlightColour] = tier.highlight;
        if (tier.multiplier == 1) {
            self[minigame_TimerBarFrame] = 2;
            // With flashes switched off the lowest tier keeps the fixed frame 2, so the warning
            // remains visible without blinking.
            if (IsTrue(global[g::option_Gameplay_Flashes])) self[minigame_TimerBarFrame] = self[minigame_TimerFrame];
        }
        break;
    }
    // A new tier starts the colour blend again. It takes about ten steps, and at its end the
    // colour reached becomes the starting point of the next blend.
    if (Ne(global[g::multiplier_Minigame], oldMultiplier)) self[minigame_TimerColourProgress] = 0;
    if (Lt(self[minigame_TimerColourProgress], 1)) {
        self[minigame_TimerColourProgress] = Clamp(self[minigame_TimerColourProgress] + 0.1, 0, 1);
        self[minigame_TimerColour] = Call(fn::merge_colour, self[minigame_TimerColour1], self[minigame_TimerColour2], self[minigame_TimerColourProgress]);
        if (Ge(self[minigame_TimerColourProgress], 1)) self[minigame_TimerColour1] = self[minigame_TimerColour];
    }
    self[drawFlashes] = Clamp(self[drawFlashes] - 0.05, 0, 9999);
    self[minigame_TimerFrame] += self[minigame_TimerFrameRate];
    if (Gt(self[minigame_TimerFrame], self[minigame_TimerFrames])) self[minigame_TimerFrame] = 0;
    // The bell's animation runs once: the frame is held at its end and the rate goes to 0, so the
    // bell rests until something sets the rate again.
    self[minigame_BellFrame] = Clamp(self[minigame_BellFrame] + self[minigame_BellFrameRate], 0, self[minigame_BellFrames]);
    if (Ge(self[minigame_BellFrame], self[minigame_BellFrames])) self[minigame_BellFrameRate] = 0;
    for (const kwl::Var* squish : {&minigame_Bell_SquishX, &minigame_Bell_SquishY}) {
        const double step = 0.1;
        if (Lt(self[*squish], 1)) {
            self[*squish] += step;
        } else if (Gt(self[*squish], 1)) {
            self[*squish] -= step;
        }
        // The snap keeps a scale from swinging around 1 for ever. From 1.25 it goes to 1.15, then
        // to 1.05, which is within one step of 1 and becomes exactly 1.
        if (Le(Abs(self[*squish] - 1), step)) self[*squish] = 1;
    }
    if (Le(self[minigame_Timer], 0)) {
        for (auto each : With(Obj(pPlayer))) {
            if (Not(self[isPlayer])) continue;
            Call(player_Damage, Call(player_DamageToKill), undefined);
            // Only the first controlled player found is damaged, even when two are playing. The
            // test is repeated on each unpaused step for as long as the clock stands at 0.
            break;
        }
    }
}

void StageEndStep::VersionText() {
    if (Ne(global[g::stageType], 0) || Not(Call(fn::instance_exists, Obj(oMenu)))) return;
    Call(store_Text, 1, 174, "1.0.8"_s, Call(font_Set, 0), 16777215, 0, undefined, undefined, undefined, undefined, 64);
    // A build that never names its platform is the desktop one.
    if (Has(g::_platform) && Eq(global[g::_platform], "XBOX"_s)) {
        Val tag = "Y: "_s + Call(fn::xboxone_modern_gamertag_for_user, global[g::xbox_user_id]);
        Call(store_Text, 319, 5, tag, Call(font_Set, 0), 16777215, 2, undefined, undefined, undefined, undefined, 64);
    }
}

// The name of the chaos modifier that has just come in, under the view's
// centre while its prompt lasts: each frame of the alert counts the prompt
// down, and once it has run out the name is no longer queued.
void StageEndStep::ModifierPrompt() {
    for (auto hud : With(Obj(oGUI_ChaosMode))) {
        // Skipping comes before the countdown, so an open menu or switched-off alerts hold the
        // prompt's remaining time instead of using it up.
        if (IsTrue(Call(fn::instance_exists, Obj(oMenu))) || Not(global[g::option_Chaos_Alerts])) continue;
        if (Not(self[textPrompt])) continue;
        self[textPrompt] -= 1;
        Val text = ""_s;
        // An icon value of 0 or below has no entry to look up, so the text stays empty.
        if (Gt(self[modifierIcon][1], 0)) text = Call(translate, global[g::modifierText][self[modifierIcon][1]], undefined, undefined);
        Val font = Call(font_Set, 2);
        // Moves the name up by 10 pixels when both speedrun options are on; one of them alone does
        // not move it.
        Val shift = IsTrue(global[g::option_Gameplay_Speedrun_Game]) && IsTrue(global[g::option_Gameplay_Speedrun_Stage]) ? 1 : 0;
        Val y = 160 - 10 * shift + self[offset_Y] + Call(text_LineBreakShift, text, font);
        // Inside the outer loop self is the chaos panel. Going back through other makes the
        // manager self again for store_Text, as it is for the other calls of it here.
        for (auto back : With(other)) Call(store_Text, 160, y, text, font, 16777215, 1, undefined, undefined, undefined, undefined, 64);
    }
}

// A window that gains or loses the focus may have lost its textures.
void StageEndStep::WindowFocus() {
    if (Ne(global[g::targetPlatform], 0) || Ne(global[g::timer_Wave_5], 1)) return;
    // Compared once in every five steps, which is often enough for a change of focus and spares
    // the window query on the rest.
    if (Ne(self[windowFocus], Call(fn::window_has_focus))) {
        Call(fn::draw_texture_flush);
        self[windowFocus] = Call(fn::window_has_focus);
    }
}

// ---- end step: the GUI collectible animation ----

void StageEndStep::GuiCollectible() {
    // A small state machine: 0 idle, 1 flight, 2 landing, 3 flash, 4 a short wait, 5 the icons
    // sliding out. The handlers move guiCollectible_Animation on and reset guiCollectible_Timer,
    // so the same timer means something else in each state.
    Val state = self[guiCollectible_Animation];
    if (Eq(state, 0)) return;
    self[lastCollectible_Frame] += global[g::FPS][60];
    if (Gt(self[lastCollectible_Frame], self[lastCollectible_Frames])) self[lastCollectible_Frame] = 0;
    // The rate is rounded up because it is an index into the table, while the handlers speed it up
    // and slow it down as they go.
    self[guiCollectible_Frame] += global[g::FPS][Call(fn::ceil, self[guiCollectible_FPS])];
    if (Gt(self[guiCollectible_Frame], self[guiCollectible_Frames])) {
        self[guiCollectible_Frame] = 0;
        // The way out of the finished comet: the timer at 120 means that it is assembled, and the
        // wait begins only when its animation has run to the end. Starting the wait at 9 makes it
        // shorter than after an ordinary collectible, which starts at 0.
        if (Eq(self[guiCollectible_Animation], 3) && Eq(self[guiCollectible_Timer], 120)) {
            self[guiCollectible_Animation] = 4;
            self[guiCollectible_FlashAlpha] = 0;
            self[guiCollectible_Timer] = 9;
        }
    }
    self[guiCollectible_X] += self[guiSpeed_H];
    self[guiCollectible_Y] += self[guiSpeed_V];
    if (Ne(self[guiSpeed_V], 0) && Eq(self[guiCollectible_Type], Obj(oCometShard))) {
        // The shards move against the collectible's vertical speed, and those with a lower index
        // go slightly faster. At a speed of 2, shard 4 rises by 2 and shard 0 by 2.4, so the row
        // spreads out.
        for (int i = 4; i >= 0; --i) self[guiComet_Y][i] -= self[guiSpeed_V] + (4 - i) * 0.1;
    }
    // Read again because the frame wrap above may just have changed it to 4; the copy from the top
    // would send the step to the wrong handler.
    state = self[guiCollectible_Animation];
    if (Eq(state, 1)) {
        GuiFlight();
    } else if (Eq(state, 2)) {
        GuiLanding();
    } else if (Eq(state, 3)) {
        GuiFlash();
    } else if (Eq(state, 4)) {
        if (Gt(self[guiCollectible_Timer], 30)) {
            self[guiCollectible_Animation] = 5;
            self[guiCollectible_Timer] = 0;
        } else {
            self[guiCollectible_Timer] += 1;
        }
    } else if (Eq(state, 5)) {
        // The distance grows faster with each step, from 0 to 1.05 to about 2.15, and stops at 50.
        // GuiFlight brings it back to 0 with the opposite formula.
        self[guiIconsY] = Clamp((self[guiIconsY] + 1) * 1.05, 0, 50);
        if (Gt(self[guiCollectible_Timer], 60)) {
            self[guiCollectible_Animation] = 0;
            self[guiCollectible_Timer] = 0;
        } else {
            self[guiCollectible_Timer] += 1;
        }
    }
}

void StageEndStep::GuiFlight() {
    // Stages and shards are numbered from 1 but stored from 0, so shard 5 of stage 1 is entry
    // [0][4].
    Val stageIndex = global[g::stageNumber] - 1;
    Val shard = self[guiCollectible_Number] - 1;
    bool comet = Eq(self[guiCollectible_Type], Obj(oCometShard));
    self[guiIconsY] = Clamp((self[guiIconsY] - 1) * 0.95, 0, 50);
    // The value -4 is GameMaker's noone, meaning that no earlier collectible is still on show.
    // Otherwise that one is eased up to -50, out of sight, while the new one comes in.
    if (Ne(self[lastCollectible_Type], -4)) {
        self[guiIconsBlink] = Clamp(self[guiIconsBlink] + global[g::FPS][20], 0, 6);
        Val d = -50 - self[lastCollectible_Y];
        // Easing by a share of the distance would never quite arrive, so the last half pixel is
        // snapped. From 16 the distance is -66 and the first step is -1.98.
        if (Ge(Abs(d), 0.5)) {
            self[lastCollectible_Y] += d * 0.03;
        } else {
            self[lastCollectible_Y] = -50;
        }
        if (Eq(self[lastCollectible_Type], Obj(oCometShard))) {
            for (int i = 4; i >= 0; --i) {
                if (Not(global[g::array_CometShards][stageIndex][i])) continue;
                Val dc = -50 - self[lastCollectible_CometY][i];
                if (Ge(Abs(dc), 0.5)) {
                    self[lastCollectible_CometY][i] += dc * 0.03;
                } else {
                    self[lastCollectible_CometY][i] = -50;
                }
            }
        }
    }
    Val ty = self[guiCollectible_Height] - 16;
    Val tx = 160;
    // The shards stand in a row around the centre, with the third in the middle: with a spacing of
    // 20, number 5 goes to 160 + 20 * 2 = 200.
    if (comet) tx = 160 + self[guiCollectible_Width] * (self[guiCollectible_Number] - 3);
    Val dx = tx - self[guiCollectible_X];
    // The direction is taken while it is still 0 and then kept, so it records the side the flight
    // came from even after the distance has shrunk away.
    if (Eq(self[guiDirection_H], 0)) self[guiDirection_H] = Sign(dx);
    Val dy = ty - self[guiCollectible_Y];
    int arrived = 0;
    if (Ge(Abs(dx), 0.5)) {
        self[guiCollectible_X] += dx * 0.075;
    } else {
        self[guiCollectible_X] = tx;
        arrived += 1;
    }
    if (Ge(Abs(dy), 0.5)) {
        self[guiCollectible_Y] += dy * 0.075;
    } else {
        self[guiCollectible_Y] = ty;
        arrived += 1;
    }
    if (Gt(self[guiCollectible_FPS], 15)) self[guiCollectible_FPS] -= 1;
    // Both axes must have arrived and more than 30 steps must have passed, so a collectible picked
    // up close to its target is still shown for a while. The panels get the type and number before
    // the landing starts.
    if (arrived == 2 && Gt(self[guiCollectible_Timer], 30)) {
        self[guiIconsBlink] = 0;
        for (auto panel : With(Obj(oGUI_Overworld))) {
            self[gui_Icon_Type] = other[guiCollectible_Type];
            self[gui_Icon_Number] = other[guiCollectible_Number];
        }
        self[guiCollectible_Animation] = 2;
        self[guiCollectible_Timer] = 0;
    } else {
        self[guiCollectible_Timer] += 1;
    }
    if (!comet) return;
    for (int i = 4; i >= 0; --i) {
        if (Not(global[g::array_CometShards][stageIndex][i])) continue;
        // The value -9999 marks a slot that has not been placed. Each one starts above the screen,
        // 15 pixels further up per index, which would stagger the entries.
        if (Eq(self[guiComet_Y][i], -9999)) {
            self[guiComet_X][i] = 160 + self[guiCollectible_Width] * (i - 2);
            self[guiComet_Y][i] = -ty - 15 * i;
        } else if (Ne(shard, i)) {
            self[guiComet_Y][i] = Clamp(self[guiComet_Y][i] - (self[guiComet_Y][i] - ty) * 0.1, -50, ty);
        }
    }
}

void StageEndStep::GuiLanding() {
    self[guiCollectible_FlashAlpha] = Clamp(self[guiCollectible_FlashAlpha] - 0.2, 0, 3);
    Val wait = 75;
    if (Eq(self[guiCollectible_Type], Obj(oMoonCoin))) wait = 15;
    // Saving waits until the timer has run out, and the timer counts only while both speeds are 0,
    // so a collectible that is still falling is not saved yet.
    if (Gt(self[guiCollectible_Timer], wait)) {
        Call(collectible_Save, undefined);
        Call(game_Totals, undefined);
        if (Eq(self[guiCollectible_Type], Obj(oCometShard))) {
            Val stageIndex = global[g::stageNumber] - 1;
            for (int i = 0; i < 5; ++i) {
                // Adds to the value already there, so the sum has to be 0 on entry for five
                // collected shards to give exactly 5. GuiFlash, CometAssembly and the GUI pass all
                // test for that number.
                if (IsTrue(global[g::array_CometShards][stageIndex][i])) self[guiComet_Sum] += 1;
            }
            if (Eq(self[guiComet_Sum], 5)) {
                for (auto panel : With(Obj(oGUI_Overworld))) self[gui_Icon_Type] = Obj(oCometCoin);
            }
        }
        for (auto panel : With(Obj(oGUI_Overworld))) self[squish_YScale] = 1.33;
        self[guiCollectible_Animation] = 3;
        self[guiCollectible_Timer] = 0;
    } else if (Eq(self[guiSpeed_V], 0) && Eq(self[guiSpeed_H], 0)) {
        self[guiCollectible_Timer] += 1;
    } else {
        // Friction slows the sideways movement, while gravity pulls down within fixed limits: no
        // faster than 5 pixels a step up or 6 down.
        self[guiSpeed_H] *= 0.99;
        self[guiSpeed_V] = Clamp(self[guiSpeed_V] + global[g::gravity], -5, 6);
    }
}

void StageEndStep::GuiFlash() {
    // The spin speeds up again after the flight slowed it to 15, but not at 120, where the whole
    // comet plays at its own rate.
    if (Lt(self[guiCollectible_FPS], 55) && Ne(self[guiCollectible_Timer], 120)) self[guiCollectible_FPS] += 5;
    self[guiIconsBlink] = Clamp(self[guiIconsBlink] + global[g::FPS][20], 0, 6);
    // Nothing but the spin and the blink changes until the timer reaches 9. CometAssembly takes
    // exactly that value as its signal to start the sound.
    if (Lt(self[guiCollectible_Timer], 9)) {
        self[guiCollectible_Timer] += 1;
        return;
    }
    bool comet = Eq(self[guiCollectible_Type], Obj(oCometShard));
    if (comet && Eq(self[guiComet_Sum], 5)) {
        CometAssembly();
        return;
    }
    self[guiCollectible_FlashAlpha] = Clamp(self[guiCollectible_FlashAlpha] + 0.1, 0, 1);
    self[guiCollectible_Y] -= 2;
    if (comet) {
        for (int i = 4; i >= 0; --i) self[guiComet_Y][i] -= 2;
    }
    // The timer moves on only when the flash is full. About ten steps of brightening and three
    // more lead from 9 to 13, and the collectible rises by 2 pixels in each, about 26 in all.
    if (Ge(self[guiCollectible_FlashAlpha], 1)) self[guiCollectible_Timer] += 1;
    if (Gt(self[guiCollectible_Timer], 12)) {
        self[guiCollectible_Animation] = 4;
        self[guiCollectible_Timer] = 0;
    }
}

// The fifth shard: the five shards close in on the centre in time with the
// comet sound, then turn into the whole comet. The timer counts 60, 61, ...
// while the shards move, so a sound that cannot play (no audio device) ends
// the assembly after a fixed time instead of holding it for ever.
void StageEndStep::CometAssembly() {
    // True on the first call only, since the timer jumps from 9 to 60 here. The flash flag makes
    // the GUI pass draw the brightening in white.
    if (Eq(self[guiCollectible_Timer], 9)) {
        self[sfx_Action] = Call(sfx_Play, Snd(kCometSound), 90, 0, undefined, self[sfx_Action], undefined, undefined, undefined, undefined);
        self[guiCollectible_Timer] = 60;
        self[drawFlashes] = 1;
    } else {
        // Stands before the check for 120 on purpose: the whole comet is drawn with this alpha, so
        // it has to keep growing after the assembly is done.
        self[guiCollectible_FlashAlpha] = Clamp(self[guiCollectible_FlashAlpha] + 0.1, 0, 1);
    }
    if (Ge(self[guiCollectible_Timer], 120)) return;
    // The part of the sound already heard, used as the clock of the movement. A position of 0.96
    // seconds at 60 steps a second gives about 0.5.
    Val played = Call(fn::audio_sound_get_track_position, self[sfx_Action]) / (kCometSoundSeconds - 1 / self[room_speed]);
    // Remembers that the sound has been heard. Later a position of 0 can then be read as finished,
    // and not as not yet started.
    if (Gt(played, 0)) self[guiCollectible_End] = 1;
    for (int i = 4; i >= 0; --i) {
        Val d = self[guiComet_X][i] - 160;
        if (Ge(Abs(d), 0.5)) {
            // The pull gets stronger as the sound goes on: at a distance of 40 and half the sound
            // played it is 3 pixels. At 0 nothing moves, so without sound the shards stay where
            // they are until the comet replaces them.
            self[guiComet_X][i] -= d * played * 0.15;
        } else {
            self[guiComet_X][i] = 160;
        }
    }
    Val d = self[guiCollectible_X] - 160;
    if (Ge(Abs(d), 0.5)) {
        self[guiCollectible_X] -= d * played * 0.15;
    } else {
        self[guiCollectible_X] = 160;
    }
    bool ended = Ge(played, 1) || (Eq(played, 0) && IsTrue(self[guiCollectible_End]));
    bool silent = Not(self[guiCollectible_End]) && Ge(self[guiCollectible_Timer], 60 + kCometSilentFrames);
    if (!ended && !silent) {
        // Counts only as long as nothing has been heard. Once the sound plays, the timer stops
        // short of the silent limit of 90, and the sound alone decides the end.
        if (Not(self[guiCollectible_End])) self[guiCollectible_Timer] += 1;
        return;
    }
    self[sfx_Action] = Call(sfx_Play, Snd(kCometWholeSound), 90, 0, undefined, self[sfx_Action], undefined, undefined, undefined, undefined);
    self[guiCollectible_Sprite] = Spr(kSpriteGuiCollectible);
    self[guiCollectible_FPS] = 15;
    self[guiCollectible_Frame] = 9;
    self[guiCollectible_Frames] = Call(fn::sprite_get_number, Spr(kSpriteGuiCollectible));
    self[guiCollectible_X] += 5;
    self[guiCollectible_Y] -= 13;
    // Set last, after sprite, frame and position have been changed. From here CometAssembly
    // returns early and the frame wrap in GuiCollectible ends the state.
    self[guiCollectible_Timer] = 120;
}

// ---- draw GUI: the manager's part of the HUD ----

namespace {

// The minigame marker and life sprites of the horizontal minigames, by
// minigame number.
struct MinigameSprites {
    int32_t mode;
    int32_t marker;
    int32_t life;
};
// Minigames 3 and 5 have no row because StageGui::Minigame draws them in branches of their own.
// The markers here use the pose frames chosen by MinigameMarker.
const MinigameSprites kMinigameSprites[] = {
    {1, kSpriteMinigameMarker1, kSpriteMinigameLife1},
    {2, kSpriteMinigameMarker2, kSpriteMinigameLife2},
    {4, kHeadMask, kSpriteMinigameLife4},
};

struct StageGui : kwl::Frame {
    void Run();
    void Minigame();
    void BonusCountdown();
    void Collectible();
    void Shards(const Val& alpha);
    void Whole(const Val& alpha);
    void Flash(bool shards, bool whole);
};

}  // namespace

KWL_EVENT_FRAME(kwl_Object_oStage_Draw_64, StageGui);

void StageGui::Run() {
    // Fixes the GUI at 320 by 180 before anything is drawn, so the coordinates worked out in the
    // end step do not depend on the window size.
    Call(fn::display_set_gui_size, 320, 180);
    if (IsTrue(global[g::isSoulLinked])) {
        Call(fn::draw_sprite_ext, self[soulLink_HeartSprite], self[soulLink_Frame], self[soulLink_X] + self[soulLink_XOffset], self[soulLink_Y], self[soulLink_XScale], 1, 0, 16777215, 1);
    }
    if (IsTrue(self[drawStarCoins])) Call(fn::draw_sprite, Spr(kSpriteStarCoin), global[g::frame_Coin], self[coin_Star_X], self[csY]);
    if (IsTrue(self[drawMinigame])) Minigame();
    BonusCountdown();
    Collectible();
    // The text comes last so that it lies over the icons and bars drawn above.
    Call(draw_TextSurface, undefined);
}

void StageGui::Minigame() {
    Val m = global[g::mode_Minigame];
    Call(fn::draw_sprite, Spr(kSpriteHudCollectible), global[g::frame_Coin], self[collectible_X], self[mcY]);
    Val direction = self[minigame_Progress_Direction];
    // The life being played is not shown: with 3 lives there are 2 icons. With 0 the count is -1
    // and the loops draw nothing.
    Val lives = global[g::lives_Minigame] - 1;
    if (Eq(direction, 1)) {
        for (const MinigameSprites& row : kMinigameSprites) {
            if (Ne(m, row.mode)) continue;
            Call(fn::draw_sprite, Spr(kSpriteProgressH), 0, 160, self[mcY6]);
            Call(fn::draw_sprite_ext, Spr(row.marker), self[markerFrame], self[mpX], self[mcY2], self[markerDir], 1, 0, 16777215, 1);
            for (Val i = 0; Lt(i, lives); i += 1) Call(fn::draw_sprite, Spr(row.life), 0, 12, self[mcY13] + 11 * i);
        }
        if (Eq(m, 5)) {
            // The layers build on each other: the full bar, the coloured fill at its gliding
            // width, the same fill in white with the flash strength as alpha, and the bell on top.
            Call(fn::draw_sprite_ext, Spr(kSpriteMinigameTimerBar), self[minigame_TimerBarFrame], self[minigame_Timer_X], self[minigame_Timer_Y], self[minigame_Timer_MaxBarWidth], 1, 0, 16777215, 1);
            Call(fn::draw_sprite_ext, Spr(kSpriteMinigameTimer), self[minigame_TimerFrame], self[minigame_Timer_X], self[minigame_Timer_Y], self[minigame_Timer_BarWidthTransition], 1, 0, self[minigame_TimerColour], 1);
            Call(fn::draw_sprite_ext, Spr(kSpriteMinigameTimer), self[minigame_TimerFrame], self[minigame_Timer_X], self[minigame_Timer_Y], self[minigame_Timer_BarWidthTransition], 1, 0, 16777215, self[drawFlashes]);
            Call(fn::draw_sprite_ext, Spr(kSpriteMinigameBell), self[minigame_BellFrame], self[minigame_Timer_X], self[minigame_Timer_Y], self[minigame_Bell_SquishX], self[minigame_Bell_SquishY], 0, 16777215, 1);
        }
    } else if (Eq(direction, 2) && Eq(m, 3)) {
        Call(fn::draw_sprite, Spr(kSpriteProgressV), 0, self[mcX6], 90);
        Call(fn::draw_sprite_ext, Spr(kSpriteProgressMarker), self[markerFrame], self[mcX6], self[mpY], self[markerDir], 1, 0, 16777215, 1);
        for (Val i = 0; Lt(i, lives); i += 1) Call(fn::draw_sprite, Spr(kHeadSprite), 0, self[mcX6] + 16 * i, self[mcY15]);
    }
}

// The bonus room's countdown draws in the manager's GUI pass, with its own
// variables.
void StageGui::BonusCountdown() {
    for (auto countdown : With(Obj(oGUI_Bonus_Countdown))) {
        if (Not(global[g::mode_Randomizer])) Call(fn::draw_sprite, Spr(kSpriteTimerHeader), self[drawTimer], 0, self[drawHeaderY]);
        if (IsTrue(self[drawConditionMet])) Call(fn::draw_sprite, Spr(kSpriteConditionMet), self[conditionMet], self[drawConditionMetX], self[drawConditionMetY]);
        if (IsTrue(self[drawCounter])) Call(fn::draw_sprite, Spr(kSpriteHudCoin), global[g::frame_Coin], self[current_Collectible_X], self[drawCounterIconY]);
        if (IsTrue(self[drawTimeUp])) {
            Call(fn::draw_sprite_ext, Spr(kSpriteTimeUpBanner), 0, 320, self[drawTimeUpBannerY], self[timeBannerXScale], self[timeBannerYScale], self[image_angle], 1575439, 1);
        }
    }
}

void StageGui::Whole(const Val& alpha) {
    Call(fn::draw_sprite_ext, self[guiCollectible_Sprite], self[guiCollectible_Frame], self[guiCollectible_X], self[guiCollectible_Y], 1, 1, 0, 16777215, alpha);
}

void StageGui::Shards(const Val& alpha) {
    // Runs downwards, so shard 0 is drawn last and lies on top where the shards overlap.
    for (int i = 4; i >= 0; --i) {
        Call(fn::draw_sprite_ext, self[guiComet_Sprite][i], self[guiCollectible_Frame], self[guiComet_X][i], self[guiComet_Y][i], 1, 1, 0, 16777215, alpha);
    }
}

// The white flash over the collectible (and its shards): under white fog
// while the HUD flashes, else in the sprites' own colours.
void StageGui::Flash(bool shards, bool whole) {
    bool fog = IsTrue(self[drawFlashes]);
    // Fog with start and end at 0 paints every pixel in the fog colour and leaves the sprite's
    // transparency alone. It has to be switched off again afterwards, or everything drawn later
    // would be white too.
    if (fog) Call(fn::gpu_set_fog, true, 16777215, 0, 0);
    if (shards) Shards(self[guiCollectible_FlashAlpha]);
    if (whole) Whole(self[guiCollectible_FlashAlpha]);
    if (fog) Call(fn::gpu_set_fog, false, 16777215, 0, 0);
}

void StageGui::Collectible() {
    Val state = self[guiCollectible_Animation];
    bool comet = Eq(self[guiCollectible_Type], Obj(oCometShard));
    if (Eq(state, 1) && Ne(self[lastCollectible_Type], -4)) {
        Call(fn::draw_sprite_ext, self[lastCollectible_Sprite], self[lastCollectible_Frame], self[lastCollectible_X], self[lastCollectible_Y], 1, 1, 0, 16777215, 1);
        if (Eq(self[lastCollectible_Type], Obj(oCometShard))) {
            for (int i = 4; i >= 0; --i) {
                Call(fn::draw_sprite_ext, self[lastCollectible_CometSprite][i], self[lastCollectible_Frame], self[lastCollectible_CometX][i], self[lastCollectible_CometY][i], 1, 1, 0, 16777215, 1);
            }
        }
    }
    if (Eq(state, 1) || Eq(state, 2)) {
        if (comet) Shards(1);
        Whole(1);
        Flash(false, true);
    } else if (Eq(state, 3)) {
        // After the assembly only the whole comet remains, fading in with the flash alpha. The
        // test comes first, because the next branch would also be true and would keep drawing the
        // separate shards.
        if (comet && Eq(self[guiComet_Sum], 5) && Ge(self[guiCollectible_Timer], 120)) {
            Whole(self[guiCollectible_FlashAlpha]);
        } else if (comet) {
            Shards(1);
            Whole(1);
            Flash(true, true);
        } else {
            Whole(1);
            Flash(false, true);
        }
    }
}

// ---- alarm 4: the room's water, bells and tile layers ----

KWL_EVENT(kwl_Object_oStage_Alarm_4) {
    // Removes the sign, so the rest of the room finds a checkpoint value of 0 or more.
    global[g::player_Checkpoint] = Abs(global[g::player_Checkpoint]);
    if (IsTrue(Call(fn::instance_exists, Obj(oBell)))) {
        Val top = 9999;
        Val bottom = 0;
        for (auto bell : With(Obj(oBell))) {
            top = Min(top, self[y]);
            bottom = Max(bottom, self[y]);
        }
        Val span = bottom - top;
        // A single bell, or several at one height, have no span. They keep the sound they already
        // have, and the division below cannot be by zero.
        if (Gt(span, 0)) {
            // Eight bands from the top down: the highest bell rings the
            // highest sound.
            for (auto bell : With(Obj(oBell))) {
                Val p = (self[y] - top) / span;
                // The start value is the lowest sound, for bells below the seventh band. A bell at
                // 0.3 of the way down is first caught by band 3, at 0.375, and gets the highest
                // sound minus 2, so the eight sounds must have consecutive numbers.
                int32_t sound = kSoundHighestBell - 7;
                for (int band = 1; band <= 7; ++band) {
                    if (Le(p, band * 0.125)) {
                        sound = kSoundHighestBell - (band - 1);
                        break;
                    }
                }
                self[bellSFX] = Snd(sound);
            }
        }
    }
    Call(use_Tilemaps, 1, self[isFront]);
    // The setting 0 comes before all the water objects, 1 is called once in the scope of each one,
    // and 2 closes the sequence after the loops.
    Call(water_Settings, 0);
    for (auto water : With(Obj(kStillWater))) Call(water_Settings, 1);
    for (auto water : With(Obj(kMovingWater))) Call(water_Settings, 1);
    for (auto body : With(Obj(kWaterBodies))) {
        Call(water_Settings, 1);
        // Smaller depths are nearer the viewer, so a body at the front water layer or before it
        // counts as front water.
        self[isFront] = Le(self[depth], global[g::layer_Water_Front]);
        if (IsTrue(self[isFront])) {
            Call(use_Tilemaps, 2, self[isFront]);
            // Compares the exact object, so other members of the family, including descendants of
            // oWater, get the tile maps but no background effect.
            if (Ne(self[object_index], Obj(oWater))) continue;
            self[offset_Y] = 1;
            // A body that already has an effect keeps it, so running the alarm again does not
            // stack a second one on it.
            if (IsTrue(self[backgroundEffect])) continue;
            self[backgroundEffect] = Call(fn::instance_create_depth, self[x], self[y], global[g::layer_Water], Obj(oWater_BackgroundEffect));
            Of(self[backgroundEffect])[customSettings] = self[customSettings];
            for (auto effect : With(self[backgroundEffect])) {
                // Inside this loop other is the water body, so the effect takes over its movement,
                // scale and surface values and can find the body again through tracker.
                self[tracker] = other[id];
                self[transparencyBufferHeight] = 10;
                self[tileSurface] = -1;
                self[speed_H] = other[speed_H];
                self[image_xscale] = other[image_xscale];
                self[image_yscale] = other[image_yscale];
                self[surfaceWidth] = other[surfaceWidth];
                self[surfaceHeight] = other[surfaceHeight];
                self[surfaceStrength] = other[surfaceStrength];
                self[waterType] = other[waterType];
                // Reads the effect's own waterType, so it has to follow the line that copies it
                // from the body.
                self[returnWaterType] = self[waterType];
            }
        } else if (Ne(self[object_index], Obj(kWaterfall)) && Ne(self[object_index], Obj(oWaterFountain))) {
            Call(surface_Water, 1);
            Call(object_Destroy);
        }
    }
    Call(water_Settings, 2);
    global[g::platform_Psychic] = 1;
}

// ---- alarm 3, minigame branch: a life lost ----

void StageAlarm3::MinigameLifeLoss() {
    for (auto wipe : With(self[transition])) self[transitionPause] = 6;
    global[g::lives_Minigame] -= 1;
    // Without a life left, or without a checkpoint to return to, the minigame ends here and
    // nothing is respawned. The life has been taken off in either case.
    if (Not(global[g::lives_Minigame]) || Not(Call(fn::instance_exists, self[minigame_Checkpoint]))) {
        Call(WarpBack, 1);
        return;
    }
    Val checkpoint = self[minigame_Checkpoint];
    // Kept in a local because kill_Target is cleared to noone on the next line, while the respawn
    // and the camera move at the end still need the instance.
    Val killed = self[kill_Target];
    self[kill_Target] = -4;
    bool chase = Eq(global[g::mode_Minigame], 4);
    for (auto respawned : With(killed)) {
        global[g::player_isDead][self[player]] = 0;
        self[isDying] = 0;
        Call(player_Respawn);
        Call(reset_PlayerState);
        Call(set_Direction, 1, 1);
        self[x] = Of(checkpoint)[x];
        // The bottom of the checkpoint's box puts the player at its foot. In minigame 4 the player
        // is placed 15 pixels higher.
        self[y] = Of(checkpoint)[bbox_bottom];
        if (chase) self[y] -= 15;
        Call(pause_Target, 1, 0, 0, 5);
        // A with loop does not reach deactivated instances, so the families are activated before
        // the loops below sort them.
        for (int32_t object : {oMovement_SpawnLink, kEnemy, kMovingPlatforms}) {
            Call(fn::instance_activate_object, Obj(object));
        }
        for (auto link : With(Obj(oMovement_SpawnLink))) {
            // The player has already been moved, so the distance is measured from the checkpoint
            // and not from the place of death. The limit of 320 is one screen width, and exactly
            // 320 still counts as near.
            if (Le(Call(fn::distance_to_object, Obj(pPlayer)), 320)) {
                Call(spawn_in, 1);
            } else {
                Call(spawn_out, 1);
            }
        }
        for (auto enemy : With(Obj(kEnemy))) {
            if (Le(Call(fn::distance_to_object, Obj(pPlayer)), 320)) {
                Call(spawn_in, undefined);
            } else {
                Call(spawn_out, 1);
            }
        }
        for (auto controller : With(Obj(kSpawnController))) Call(spawn_out, 1);
        for (auto inst : With(Obj(kMovingPlatforms))) Call(spawn_in, undefined);
        if (!chase) continue;
        self[check_LANDING] = 0;
        for (auto event : With(Obj(kWaterChaseEvent))) {
            self[canDeactivate] = 1;
            // Fetched before the actor loop, because in there self is the actor and no longer the
            // event that holds target_Water.
            Val water = self[target_Water];
            for (auto actor : With(self[target_Object])) {
                // The chasing actor starts again 60 pixels to the right of the checkpoint with its
                // view and phase flags cleared, so the chase does not go on from where the player
                // died.
                self[x] = Of(checkpoint)[x] + 60;
                Call(set_Direction, 1, 1);
                self[isInView] = 0;
                self[phasedOut] = 0;
                // A larger depth is further back, so this actor lies just behind its water surface
                // again.
                if (Eq(self[object_index], Obj(kBehindWaterActor))) self[depth] = Of(water)[depth] + 50;
            }
        }
    }
    // Done after the respawn, so the camera jumps straight to the checkpoint instead of showing
    // the place of death.
    for (auto camera : With(Obj(oCamera))) {
        self[x] = Of(killed)[x];
        self[y] = Of(killed)[y];
    }
    for (auto each : With(Obj(pPlayer))) Call(set_Direction, 1, 1);
    Call(camera_Demagnetise, 1);
}

// ---- alarms 2, 9, 10 and 11: deferred jobs ----

// Alarm 2: the in-game menu opens as soon as no menu is open.
KWL_EVENT(kwl_Object_oStage_Alarm_2) {
    if (IsTrue(Call(fn::instance_exists, Obj(oMenu)))) {
        // Tries again on the next step, so the request is put off until the menu is gone and not
        // dropped.
        self[alarm][2] = 1;
        return;
    }
    Call(menu_Open, Obj(pPlayer));
}

// Alarm 9: the sound of the mount transformation a room asked for.
KWL_EVENT(kwl_Object_oStage_Alarm_9) {
    // In a bonus room the sound is left out altogether.
    if (IsTrue(global[g::isBonus])) return;
    for (const auto& row : kMountSounds) {
        if (Eq(self[mountTransformationObject], Obj(row[0]))) {
            Call(sfx_Play, Snd(row[1]), 100, 0, 0.7);
            return;
        }
    }
}

// Alarm 10: the cartridge sound last chosen.
KWL_EVENT(kwl_Object_oStage_Alarm_10) { Call(sfx_Play, self[cartridgeSound], 90, 0, 0.7); }

// Alarm 11: the room's mount transformation once more, after its first frame.
KWL_EVENT(kwl_Object_oStage_Alarm_11) { Call(set_MountTransformation, self[mountTransformation], self[mountTransformationObject]); }
