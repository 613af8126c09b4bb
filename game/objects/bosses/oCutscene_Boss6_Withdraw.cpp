// The boss 6 director's scenes 7 to 9: after the middle battle the boss
// glides up and out of the room while Capt. Pipt hops aside; the leader of
// the chase learns which characters still live and runs out of the view.
#include "game/objects/bosses/oCutscene_Boss6.h"

using namespace boss6;

namespace {

// Scene 7: the glide toward a point right of the view's centre near its
// top, until frame 120; Capt. Pipt's hop; the leader's next behaviour.
constexpr double kGlideUntil = 120;
constexpr double kLeaderTurnFrame = 150;
constexpr double kGlideRight = 10;
constexpr double kGlideBelowTop = 60;
constexpr double kGlideEaseX = 0.025;
constexpr double kGlideEaseY = 0.02;
constexpr double kHopSpeed = -4.199999999999999;
constexpr double kLeaderReady = 9999;
constexpr double kLeaderLeaping = 2;
// Scene 8: the boss's climb and the height it waits at above the room.
constexpr double kClimbSpeed = 6.3;
constexpr double kClimbTop = -40;
constexpr double kLeaderChases = 4;
// Scene 9: the frame the leader is told who lives; how far past the view's
// left edge it must be.
constexpr double kTellFrame = 30;
constexpr double kLeftMargin = 30;
constexpr double kRunPriority = 80;
constexpr double kRunGain = 0.8;

}  // namespace

void Boss6Step::Withdraw() {
    self[scene_Time] += 1;
    if (Eq(self[scene_Time], kLeaderTurnFrame)) {
        for (auto leader : With(Obj(kLeader))) {
            self[isActive] = kLeaderLeaping;
            self[sprite_index] = Spr(a::kSpriteRuzovaAvatarRam);
        }
        return;
    }
    if (Lt(self[scene_Time], kGlideUntil)) {
        for (auto boss : With(Obj(kBoss))) {
            self[x] += (global[g::view_X1] + kGlideRight - self[x]) * kGlideEaseX;
            self[y] += (global[g::view_Y] + kGlideBelowTop - self[y]) * kGlideEaseY;
        }
        return;
    }
    if (Eq(self[scene_Time], kGlideUntil)) {
        for (auto boss : With(Obj(kBoss))) self[alarm][0] = 1;
        for (auto pipt : With(Obj(kPipt))) {
            if (Eq(self[sprite_index], Spr(a::kSpritePiptAvatarDefeat))) continue;
            self[isActive] = 0;
            self[sprite_index] = Spr(a::kSpritePiptAvatarHop);
            self[image_index] = 0;
            self[speed_V] = kHopSpeed;
            self[onGround] = 0;
            const double d = Lt(self[x], global[g::view_X1]) ? 1 : -1;
            Call(set_Direction, d, d);
        }
    }
    for (auto leader : With(Obj(kLeader))) {
        if (Eq(self[pause_Action], kLeaderReady)) {
            Of(me)[scene] += 1;
            Of(me)[scene_Time] = 0;
        }
    }
}

// The boss climbs out of the top of the room and waits there until the
// leader has landed; then the leader sets off.
void Boss6Step::BossClimbs() {
    bool leaderLanded = false;
    for (auto leader : With(Obj(kLeader))) {
        leaderLanded = Eq(self[sprite_index], Spr(a::kSpriteRuzovaAvatarLanded));
    }
    for (auto boss : With(Obj(kBoss))) {
        self[y] = Clamp(self[y] - kClimbSpeed, kClimbTop, self[room_height]);
        if (Le(self[y], kClimbTop) && leaderLanded) {
            for (auto leader : With(Obj(kLeader))) {
                self[isActive] = kLeaderChases;
                self[pause_Action] = 0;
            }
            Of(me)[scene] += 1;
            Of(me)[scene_Time] = 0;
        }
    }
}

// On frame 30 the leader learns whether a living duck and a living other
// character are left; from the start it may leave past the view's left
// edge, and Capt. Pipt, while hopping, keeps facing it.
void Boss6Step::LeaderLeaves() {
    self[scene_Time] += 1;
    if (Eq(self[scene_Time], kTellFrame)) {
        bool duckLives = false;
        bool otherLives = false;
        for (auto runner : With(Obj(a::pPlayer))) {
            if (IsTrue(global[g::player_isDead][self[player]])) continue;
            if (IsTrue(self[isDuck])) {
                duckLives = true;
            } else {
                otherLives = true;
            }
        }
        for (auto leader : With(Obj(kLeader))) {
            self[sprite_index] = Spr(a::kSpriteRuzovaAvatarRun);
            self[sfx_Action] = Call(sfx_Play, Snd(a::kSoundRuzovaSwoop), kRunPriority, 0, kRunGain, self[sfx_Action]);
            self[duckSprite][0] = duckLives ? 1 : 0;
            self[turtleSprite][0] = otherLives ? 1 : 0;
        }
    }
    for (auto leader : With(Obj(kLeader))) {
        if (Lt(self[x], global[g::view_X] - kLeftMargin)) {
            Of(me)[scene] += 1;
            Of(me)[scene_Time] = 0;
        }
        for (auto pipt : With(Obj(kPipt))) {
            if (Ne(self[sprite_index], Spr(a::kSpritePiptAvatarHop))) continue;
            const double d = Lt(self[x], other[x]) ? 1 : -1;
            Call(set_Direction, d, d);
        }
    }
}
