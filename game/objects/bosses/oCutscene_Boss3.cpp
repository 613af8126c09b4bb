// The third boss's encounter director. One invisible instance stands in the
// boss arena; its box is the arena (its sides bound the boss and the stars,
// its bottom is the floor). It stays across room changes: the encounter is a
// chase in which a player's touch only makes the boss dodge, every third
// counted dodge leaves a warp marker the players leave through, and each
// return to the arena plays a short return scene before the fight resumes
// with more snow. After the fifth warp a closing scene plays and one hit
// then defeats the boss.
//
// Nothing advances while the game is paused. Outside the arena the director
// only holds the weather at no snow and a steady wind.
#include "game/objects/bosses/oCutscene_Boss3.h"

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/objects/events/PlacedInstance.h"

namespace a = game::assets;
using stage_events::Placed;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }

// The arena, the anchor that places the boss's double, the double, the
// music controller, and the openings' guide removed once the fight is on.
constexpr int32_t kArena = a::s25;
constexpr int32_t kAnchor = a::kRuzovaAnchor;
constexpr int32_t kDouble = a::kRuzovaDouble;
constexpr int32_t kMusic = a::oMusic;
// The five warp markers, in the order they are used.
constexpr int32_t kWarpMarkers[] = {129050, 129052, 129053, 129054, 129055};

// Rooms of this stage type or lower end the encounter.
constexpr double kLastMenuStageType = 3;
constexpr double kNotPlaced = -9999;
constexpr double kReturnDelay = 5;
constexpr double kAmbienceGain = 0.9;
constexpr double kMarkerHeight = 60;
constexpr double kGroundBelow = 6;
// Weather of a visit: snow and wind grow with the warps; outside the arena
// no snow and this wind.
constexpr double kSnowPerWarp = 20;
constexpr double kWindPerWarp = 7;
constexpr double kLastWarp = 5;
constexpr double kOutsideWind = -20;
// The warp count once the closing scene has ended: dodges stop counting.
constexpr double kClosed = 9999;
// The opening and closing timeline: the turn, the bow, the end; the bow
// loops twice from frame 8 back to frame 5.
constexpr double kTurnAt = 120;
constexpr double kBowAt = 180;
constexpr double kTimelineEnd = 360;
constexpr double kBowPriority = 80;
constexpr double kBowGain = 0.6;
constexpr double kBowLoops = 2;
constexpr double kBowLoopFrom = 8;
constexpr double kBowLoopTo = 5;
// The leap into the fight, and when the boss music starts after it.
constexpr double kLeapSpeedH = 2.175;
constexpr double kLeapSpeedV = -3.5;
constexpr double kMusicDelay = 30;
// The re-armed boss waits this long before its first move.
constexpr double kFirstMoveWait = 120;
constexpr double kCollisionPauseDrop = 2;
constexpr double kLast = 9999;
// The return scenes: the boss's spot in the first and the last, the players
// turned during the first 60 frames, the hidden boss's wait, the leap out.
constexpr double kFirstReturnX = 50;
constexpr double kLastReturnX = 200;
constexpr double kPlayersTurnFor = 60;
constexpr double kHiddenWait = 45;
constexpr double kLeapWait = 5;
constexpr double kLeapOutV = -2;
constexpr double kWideLeap = 1.5;
constexpr double kDoubleAway = -100;
constexpr double kClosingCarry = 5;

// The encounter scenes.
enum Scene { kOpening = 1, kLeapOff, kFight, kDefeat, kDefeated, kClosing, kRelease, kAfterwards };

// What each return scene does differently: the anchor's offset, the
// double's sprite (none for the first and last), its length, and which way
// the boss and the players face.
struct ReturnLook {
    double offsetX, offsetY;
    int32_t doubleSprite;
    double length;
    double bossFacing, playersFacing;
};
const ReturnLook kReturns[] = {
    {0, 0, -1, 150, -1, -1},
    {54, -29, a::kSpriteRuzovaDoubleA, 180, -1, 1},
    {-27, -21, a::kSpriteRuzovaDoubleB, 180, 1, -1},
    {-64, -96, a::kSpriteRuzovaDoubleC, 180, -1, 1},
    {0, 0, -1, 120, -1, 1},
};


}  // namespace

void Boss3Director::Run() {
    me = self[id];
    if (IsTrue(global[g::pause_All])) return;
    if (Ne(self[room], Rm(kArena))) {
        global[g::weather_Snow] = 0;
        global[g::weather_Wind] = kOutsideWind;
        return;
    }
    if (IsTrue(global[g::room_JustStarted])) Weather();
    mx = kNotPlaced;
    my = kNotPlaced;
    Call(fn::instance_activate_object, Obj(kAnchor));
    for (auto anchor : With(Obj(kAnchor))) {
        mx = self[x];
        my = self[y];
    }
    Val returning = self[backgroundScene];
    if (Eq(returning, 0)) {
        ArenaStep();
    } else {
        for (int n = 1; n <= 5; ++n) {
            if (Eq(returning, n)) ReturnScene(n);
        }
    }
    for (auto boss : With(Obj(a::oRuzova))) {
        if (IsTrue(global[g::mothMode][0])) self[canBeJumped] = 1;
        if (Ne(self[lastSprite], self[sprite_index])) {
            self[lastSprite] = self[sprite_index];
            self[image_index] = 0;
        }
    }
}

// The weather of this visit of the arena: more snow with each warp, the wind
// turning from side to side; before the first and after the last warp the
// room keeps its own.
void Boss3Director::Weather() {
    Val w = self[warpCount];
    if (Not(w) || Ge(w, kLastWarp)) return;
    global[g::weather_Snow] = w * kSnowPerWarp;
    global[g::weather_Wind] = w * kWindPerWarp * (Val(1) - Call(isEven, w) * 2);
}

// The arena's own step: the boss waits until a player's touch, which makes
// it untouchable; then the players are tracked and the scene runs.
void Boss3Director::ArenaStep() {
    if (Eq(self[isActive], 0)) {
        for (auto boss : With(Obj(a::oRuzova))) BossGravity();
        return;
    }
    if (Eq(self[isActive], 1)) {
        for (auto boss : With(Obj(a::oRuzova))) {
            self[isUntouchable] = 1;
            BossGravity();
            BossClear();
        }
        self[isActive] += 1;
        return;
    }
    TrackPlayers();
    Val now = self[scene];
    if (Eq(now, kOpening) || Eq(now, kClosing)) {
        Timeline();
    } else if (Eq(now, kLeapOff)) {
        LeapOff();
    } else if (Eq(now, kFight)) {
        for (auto boss : With(Obj(a::oRuzova))) FightStep();
    } else if (Eq(now, kDefeat)) {
        SetUpDefeat();
    } else if (Eq(now, kDefeated)) {
        Defeated();
    } else if (Eq(now, kRelease)) {
        Release();
    } else if (Eq(now, kAfterwards)) {
        Afterwards();
    }
}

// The players' ground is pinned to the arena floor until the defeat or the
// closing; the player visited last is the one tracked.
void Boss3Director::TrackPlayers() {
    px = self[x];
    py = self[y];
    for (auto player : With(Obj(a::pPlayer))) {
        if (Lt(other[scene], kDefeated) && Ne(other[warpCount], kClosed)) {
            Call(set_LastGroundY, undefined, other[bbox_bottom] + kGroundBelow, other[object_index]);
        }
        if (IsTrue(self[isPlayer])) {
            px = self[x];
            py = self[y];
        }
    }
}

// The opening and the closing: the boss turns toward the player, bows, and
// at 360 the light sweep ends the cinematic state and the players stop.
void Boss3Director::Timeline() {
    self[scene_Time] += 1;
    Val time = self[scene_Time];
    if (Eq(time, kTurnAt)) {
        for (auto boss : With(Obj(a::oRuzova))) {
            if (Ne(self[object_Direction], Sign(px - self[x]))) {
                self[sprite_index] = Spr(a::kSpriteRuzovaTurnBack);
            }
        }
    } else if (Eq(time, kBowAt)) {
        for (auto boss : With(Obj(a::oRuzova))) {
            self[sprite_index] = Spr(a::kSpriteRuzovaBow);
            Call(sfx_Play, Snd(a::kSoundRuzovaBow), kBowPriority, 0, kBowGain);
        }
    } else if (Ge(time, kTimelineEnd)) {
        CallMethod(Val(self[event_Clear]), 1);
        for (auto player : With(Obj(a::pPlayer))) {
            Call(reset_Walk);
            self[speed_H] = 0;
        }
        self[scene] += 1;
        self[scene_Time] = 0;
    }
    for (auto boss : With(Obj(a::oRuzova))) {
        BossGravity();
        if (Lt(self[bowCount], kBowLoops) && Ge(self[image_index], kBowLoopFrom)) {
            self[image_index] = kBowLoopTo;
            self[bowCount] += 1;
        }
    }
}

// Scene 2, one frame: the boss leaps away from the player's side and the
// boss music comes 30 frames later.
void Boss3Director::LeapOff() {
    Val side = Sign(px - self[x]);
    for (auto boss : With(Obj(a::oRuzova))) {
        self[dealsDamage] = 1;
        self[speed_H] = side * kLeapSpeedH;
        Call(set_Direction, -side, -side);
        self[speed_V] = kLeapSpeedV;
        BossJump();
    }
    for (auto music : With(Obj(kMusic))) self[alarm][2] = kMusicDelay;
    self[bossFight] = 1;
    self[scene] = kFight;
}


// Scene 4, one frame after the final hit.
void Boss3Director::SetUpDefeat() {
    for (auto player : With(Obj(a::pPlayer))) {
        Call(reset_Walk);
        self[speed_H] = 0;
    }
    for (auto boss : With(Obj(a::oRuzova))) {
        self[sprite_index] = Spr(a::kSpriteRuzovaDefeated);
        self[isUntouchable] = 0;
    }
    self[scene] = kDefeated;
    Call(camera_Unlock);
    Call(cutscene, 1, 0);
    Call(music_Stop);
}

// Scene 5: the defeated boss holds the last frame of its fall.
void Boss3Director::Defeated() {
    for (auto boss : With(Obj(a::oRuzova))) {
        BossGravity();
        Val last = self[image_number] - 1;
        if (Ge(self[image_index], last)) self[image_index] = last;
        self[mask_index] = Spr(a::kSpriteRuzovaDefeated);
        self[collisionPause] = Clamp(self[collisionPause] - kCollisionPauseDrop, 0, kLast);
        self[dealsDamage] = 0;
    }
}

// Scene 7, one frame: the boss becomes hittable and the camera is let go.
void Boss3Director::Release() {
    for (auto boss : With(Obj(a::oRuzova))) {
        self[isUntouchable] = 0;
        Call(squish_Return);
    }
    self[cameraStop] = 0;
    CallMethod(Val(self[event_Clear]));
    Call(camera_Unlock);
    self[warpCount] = kClosed;
    self[scene] = kAfterwards;
}

// Scene 8: the boss keeps facing the player.
void Boss3Director::Afterwards() {
    for (auto boss : With(Obj(a::oRuzova))) {
        Call(squish_Return);
        if (Ne(self[object_Direction], Sign(px - self[x]))) self[sprite_index] = Spr(a::kSpriteRuzovaTurn);
    }
}

// A return scene after the warp of that number: the double stands at the
// anchor while the hidden boss waits there, then the boss leaps out; the
// last one starts the closing.
void Boss3Director::ReturnScene(int n) {
    const ReturnLook& look = kReturns[n - 1];
    mx = mx + look.offsetX;
    my = my + look.offsetY;
    if (look.doubleSprite >= 0 && Eq(self[scene_Time], 0)) {
        for (auto double_ : With(Obj(kDouble))) {
            self[sprite_index] = Spr(look.doubleSprite);
            self[x] = mx;
            self[y] = my;
        }
    }
    self[scene_Time] += 1;
    if (Eq(self[scene_Time], look.length)) {
        ReturnEnd(n);
        return;
    }
    ReturnFrame(n);
    if (n == 5 || Lt(self[scene_Time], kPlayersTurnFor)) {
        for (auto player : With(Obj(a::pPlayer))) Call(set_Direction, look.playersFacing, look.playersFacing);
    }
}

void Boss3Director::ReturnEnd(int n) {
    switch (n) {
        case 1:
            self[backgroundScene] = 0;
            break;
        case 2:
        case 3:
            for (auto boss : With(Obj(a::oRuzova))) {
                if (n == 3) BossClear();
                self[speed_H] = -Val(self[object_Direction]);
                self[speed_V] = kLeapOutV;
                self[pause_Action] = kLeapWait;
                BossJump();
            }
            Call(fn::instance_destroy, Obj(kDouble));
            self[backgroundScene] = 0;
            if (n == 2) self[scene_Time] = 0;
            break;
        case 4:
            self[backgroundScene] = 0;
            for (auto boss : With(Obj(a::oRuzova))) {
                BossClear();
                self[speed_H] = Val(self[object_Direction]) * -kWideLeap;
                self[speed_V] = kLeapOutV;
                BossJump();
                self[pause_Action] = kLeapWait;
            }
            for (auto double_ : With(Obj(kDouble))) self[y] = kDoubleAway;
            break;
        default:
            self[scene_Time] -= kClosingCarry;
            self[scene] = kClosing;
            self[backgroundScene] = 0;
            break;
    }
}

void Boss3Director::ReturnFrame(int n) {
    const ReturnLook& look = kReturns[n - 1];
    if (n == 1) {
        for (auto boss : With(Obj(a::oRuzova))) {
            self[x] = other[bbox_left] + kFirstReturnX;
            Call(set_Direction, look.bossFacing, look.bossFacing);
            self[pause_Action] = kLeapWait;
            BossGravity();
        }
    } else if (n == 5) {
        Call(cutscene, 1, 1);
        for (auto music : With(Obj(kMusic))) Call(music_Stop);
        for (auto boss : With(Obj(a::oRuzova))) {
            BossClear();
            BossGravity();
            self[x] = other[bbox_left] + kLastReturnX;
            self[dealsDamage] = 0;
            Call(set_Direction, look.bossFacing, look.bossFacing);
        }
    } else {
        for (auto boss : With(Obj(a::oRuzova))) {
            if (n == 2) BossClear();
            self[x] = mx;
            self[y] = my;
            self[image_alpha] = 0;
            self[phasedOut] = 1;
            Call(set_Direction, look.bossFacing, look.bossFacing);
            self[pause_Action] = kHiddenWait;
        }
    }
}

KWL_EVENT(kwl_Object_oCutscene_Boss3_Create_0) {
    self[isActive] = 0;
    self[visible] = false;
    self[scene] = kOpening;
    self[scene_Time] = 0;
    self[cameraStop] = 0;
    self[bbox_midx] = self[bbox_left] + (self[bbox_right] - self[bbox_left]) * 0.5;
    self[bbox_midy] = self[bbox_bottom] - kMarkerHeight;
    self[dodgeCount] = 0;
    self[warpCount] = 0;
    self[warpID] = -1;
    for (int i = 4; i >= 0; --i) self[warpID][i] = Placed(kWarpMarkers[i]);
    self[backgroundScene] = 0;
    self[bossFight] = 0;
    self[event_Clear] = Method(kwl_Script_event_Clear_oCutscene_Boss3);
    self[event_Stars] = Method(kwl_Script_event_Stars_oCutscene_Boss3);
    self[event_WarpBoss] = Method(kwl_Script_event_WarpBoss_oCutscene_Boss3);
    CallMethod(Val(self[event_Stars]));
}

KWL_EVENT(kwl_Object_oCutscene_Boss3_Collision_pPlayer) {
    if (IsTrue(other[isPlayer]) && Not(self[isActive])) self[isActive] = 1;
}

// Entering a room: a menu room ends the encounter; otherwise a return to the
// arena during the encounter plays the return scene of the warps so far,
// and the arena's ambience plays. Once the fight has begun the boss music
// resumes and the openings' guide is gone.
KWL_EVENT(kwl_Object_oCutscene_Boss3_Other_4) {
    if (Le(global[g::stageType], kLastMenuStageType)) {
        Call(reset_Persistence);
    } else {
        if (IsTrue(self[isActive])) {
            self[backgroundScene] = self[warpCount];
            self[alarm][0] = kReturnDelay;
        }
        Call(sound_Ambience, Snd(a::kSoundArenaAmbience), undefined, undefined, undefined, kAmbienceGain);
    }
    if (IsTrue(self[bossFight])) {
        for (auto boss : With(Obj(a::oRuzova))) {
            Call(music_Resume);
            Call(music_FocusLayer, 0, 0);
        }
        Call(fn::instance_destroy, Obj(a::kBossCharacter));
    } else {
        Call(music_Stop);
    }
}

// Five frames into a return: the sweep, the counters reset, the boss re-armed
// with a wait before its first move, and in the arena the camera centred and
// fresh stars.
KWL_EVENT(kwl_Object_oCutscene_Boss3_Alarm_0) {
    CallMethod(Val(self[event_Clear]));
    self[scene_Time] = 0;
    self[dodgeCount] = 0;
    Call(fn::instance_activate_object, Obj(a::oRuzova));
    for (auto boss : With(Obj(a::oRuzova))) {
        CallMethod(Val(self[bossClear]));
        self[onGround] = 1;
        self[collisionSuccess] = 0;
        self[pause_Action] = kFirstMoveWait;
        self[isUntouchable] = 1;
    }
    if (Eq(self[room], Rm(kArena))) {
        for (auto camera : With(Obj(a::oCamera))) self[x] = other[bbox_left] + (other[bbox_right] - other[bbox_left]) * 0.5;
        CallMethod(Val(self[event_Stars]));
    }
}

KWL_EVENT_FRAME(kwl_Object_oCutscene_Boss3_Step_0, Boss3Director);
