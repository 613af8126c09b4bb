// The fifth boss director's step: every unpaused frame keeps the boss
// hovering, and once a player has touched the director it runs the current
// scene: the opening (1), the barrage (2), the retreat to the finish line
// (3), the departure (4) and the hand-back to the stage (5). The encounter
// moves on by positions, frame counts and the boss's animations; it never
// reads a health value. Scene 6, after the hand-back, runs no scene.
#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/objects/events/PlacedInstance.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
using stage_events::Placed;

// The fifth boss.
constexpr int32_t kBoss = a::oViraz;
// The boss's poses: resting after its summon (which skips a shot), shooting
// (the action figures show the same two sprites), and what the encounter
// itself sets.
constexpr int32_t kSpriteSummon = a::kSpriteFigure54Pose3;
constexpr int32_t kSpriteShoot = a::kSpriteFigure54Pose2;
// The boss's shot sound, the storm's too.
constexpr int32_t kSoundShot = a::kSoundStormShot;

// The gate placed in the boss room: while it stands the boss does not flee.
constexpr int32_t kGateInstance = 143256;

// Opening: the two jolts, the ready pose, and the hand-over to the barrage.
constexpr double kFirstJolt = 120;
constexpr double kSecondJolt = 180;
constexpr double kReadyPose = 240;
constexpr double kOpeningEnd = 270;
constexpr double kJoltShift = 2;
constexpr double kJoltPitch = 0.7;
// The barrage's first shot comes after half the usual wait.
constexpr double kFirstShotWait = 60;

// Barrage: frames between shots, the shooting pose's frame that fires, and
// the horizontal distance at which a player makes the boss flee.
constexpr double kShotWait = 120;
constexpr double kFireFrame = 3.5;
constexpr double kShotSpeed = -1.45;
constexpr double kShotOffset = 5;
constexpr double kShotDepthBehind = 10;
constexpr int kShotRegion = 3;
constexpr double kShotDamage = 2;
constexpr double kFleeDistance = 90;
constexpr double kFleeGain = 0.7;

// Retreat: the boss's flight speed, how far past the view it turns, where
// it waits beyond the arena's old end, and what the arena loses.
constexpr double kFleeSpeed = 2.175;
constexpr double kPastView = 20;
constexpr double kEndWithoutArena = 80;
constexpr double kWaitBeyondEnd = 30;
constexpr double kArenaShortening = 41;
constexpr double kRestDrop = 11;
// The two columns near the arena's old end: a sprite 10 pixels high scaled
// to the room's height plus 20, standing 10 pixels below the room.
constexpr double kColumnSpriteHeight = 10;
constexpr double kColumnOverhang = 20;
constexpr double kColumnBelowRoom = 10;
constexpr double kColumnBack = 100;
constexpr double kColumnFront = 90;
constexpr double kMusicFadeMs = 300;

// Departure: the display frame, the held count that flies the boss off, its
// speed and how far past the room it must be.
constexpr double kDisplayFrame = 150;
constexpr double kHeld = 9999;
constexpr double kDisplayGain = 0.8;
constexpr double kFlightSpeed = 4.35;
constexpr double kPastRoom = 100;

// Upkeep while the boss makes its display: it holds still before this frame
// of the display and then rises, never above this y.
constexpr double kRiseFrame = 6;
constexpr double kRiseTop = 80;

// The music controller's alarms: the boss track, and the room's own track.
constexpr int kAlarmRoomTrack = 0;
constexpr int kAlarmBossTrack = 2;

bool Showing(kwl::Frame& f, int32_t sprite) { return kwl::Eq(f.self[sprite_index], Spr(sprite)); }

}  // namespace

struct Boss5Step : kwl::Frame {
    Val director;  // the director's own id, for code inside loops over others
    Val endX;      // retreat turn: the arena's old right edge
    Val columnScale;
    Val column;

    void Run();
    void Upkeep();
    void Opening();
    void Barrage();
    void Fire();
    void FleeTest();
    void Retreat();
    void Turn();
    void FinishLine();
    void Departure();
    void HandBack();
};
KWL_EVENT_FRAME(kwl_Object_oCutscene_Boss5_Step_0, Boss5Step);

void Boss5Step::Run() {
    director = self[id];
    if (IsTrue(global[g::pause_All])) return;
    Upkeep();
    if (Eq(self[isActive], 0)) return;
    if (Eq(self[scene], 1)) {
        Opening();
    } else if (Eq(self[scene], 2)) {
        Barrage();
    } else if (Eq(self[scene], 3)) {
        Retreat();
    } else if (Eq(self[scene], 4)) {
        Departure();
    } else if (Eq(self[scene], 5)) {
        HandBack();
    }
}

// The boss hovers and eases its squash back every frame. During the
// departure its display holds it still until frame 6 of the display
// sprite; past that frame it rises a pixel a frame, facing right. A resting
// boss holds still.
void Boss5Step::Upkeep() {
    for (auto boss : With(Obj(kBoss))) {
        if (Eq(other[scene], 4)) {
            if (Showing(*this, a::kSpriteBoss5Rest)) continue;
            if (Showing(*this, a::kSpriteBoss5Display) && Lt(self[image_index], kRiseFrame)) continue;
            if (Showing(*this, a::kSpriteBoss5Display) && Gt(self[image_index], kRiseFrame)) {
                self[y] = Clamp(self[y] - 1, kRiseTop, self[room_height]);
                Call(set_Direction, 1, 1);
            }
        }
        Call(hover_Update);
        Call(squish_Return);
    }
}

// ---- scene 1: the opening ----

// Two jolts of the boss with its pose changes, then the opening's objects go,
// the players stop and the boss music starts.
void Boss5Step::Opening() {
    self[scene_Time] += 1;
    if (Eq(self[scene_Time], kFirstJolt)) {
        for (auto boss : With(Obj(kBoss))) {
            Call(squish_Set, 1.3, 0.8);
            self[sprite_index] = Spr(a::kSpriteBoss5Jolt);
            self[image_index] = 0;
            Call(sfx_Play, Snd(a::kSoundBoss5Jolt), 100, 0, undefined, undefined, undefined, undefined, undefined,
                 kJoltPitch);
            self[x] += kJoltShift;
        }
    } else if (Eq(self[scene_Time], kSecondJolt)) {
        for (auto boss : With(Obj(kBoss))) {
            Call(squish_Set, 0.9, 1.1);
            self[sprite_index] = Spr(a::kSpriteBoss5Pose);
            self[image_index] = 0;
            self[x] -= kJoltShift;
        }
    } else if (Eq(self[scene_Time], kReadyPose)) {
        for (auto boss : With(Obj(kBoss))) self[sprite_index] = Spr(a::kSpriteBoss5Ready);
    } else if (Eq(self[scene_Time], kOpeningEnd)) {
        for (auto heal : With(Obj(a::oHeal))) Call(object_Destroy);
        CallMethod(self[event_Clear], 1);
        for (auto player : With(Obj(a::pPlayer))) {
            Call(reset_Walk);
            self[speed_H] = 0;
        }
        for (auto music : With(Obj(a::oMusic))) self[alarm][kAlarmBossTrack] = 1;
        self[pause_Action] = kFirstShotWait;
        self[scene] = 2;
        self[scene_Time] = 0;
        Call(cutscene, 1, 0);
    }
}

// ---- scene 2: the barrage ----

// The boss fires about every 120 frames until the gate is gone and a player
// comes close; scene_Time is left alone.
void Boss5Step::Barrage() {
    if (Eq(self[pause_Action], kShotWait)) {
        for (auto boss : With(Obj(kBoss))) {
            if (Showing(*this, kSpriteSummon)) {
                Of(director)[pause_Action] = 0;
            } else if (Showing(*this, kSpriteShoot)) {
                if (Ge(self[image_index], kFireFrame)) Fire();
            } else {
                self[sprite_index] = Spr(kSpriteShoot);
                self[image_index] = 0;
            }
        }
    } else {
        self[pause_Action] += 1;
    }
    FleeTest();
}

// As the boss: one shot to the left, which hurts twice and cannot be jumped
// on or pounded.
void Boss5Step::Fire() {
    Call(sfx_Play, Snd(kSoundShot), 100, 0, 1, undefined, undefined, undefined, 1);
    Val shot = Call(action_Shoot, Obj(a::kNoBonusC), 1, kShotSpeed, self[x] - kShotOffset, self[y] - kShotOffset,
                    global[g::layer_Objects_Front] + kShotDepthBehind, -1, kShotRegion);
    for (auto projectile : With(shot)) {
        Call(set_Direction, -1, -1);
        self[dealsDamage] = kShotDamage;
        self[saved_DealsDamage] = kShotDamage;
        self[canBeJumped] = 0;
        self[canBeGroundPounded] = 0;
        self[soundLoops] = 1;
    }
    Of(director)[pause_Action] = 0;
}

// Once the gate is gone, the first controlled player within 90 pixels of the
// boss horizontally sends it off.
void Boss5Step::FleeTest() {
    if (IsTrue(Call(fn::instance_exists, Placed(kGateInstance)))) return;
    for (auto player : With(Obj(a::pPlayer))) {
        if (Not(self[isPlayer])) continue;
        Val bossX = Of(Obj(kBoss))[x];
        if (Lt(Call(fn::point_distance, self[x], self[y], bossX, self[y]), kFleeDistance)) {
            for (auto boss : With(Obj(kBoss))) {
                self[sprite_index] = Spr(a::kSpriteBoss5Flee);
                Call(sfx_Play, Snd(a::kSoundBoss5Jolt), 100, 0, kFleeGain);
            }
            Of(director)[scene] += 1;
            break;
        }
    }
}

// ---- scene 3: the retreat ----

// Phase 0: the boss flies right until it is past the view, then waits beyond
// the arena's old end. Phase 1: the first controlled player past the
// shortened end ends the scene.
void Boss5Step::Retreat() {
    for (auto boss : With(Obj(kBoss))) {
        if (Eq(other[scene_Time], 0)) {
            Call(set_Direction, 1, 1);
            self[x] += kFleeSpeed;
            if (Gt(self[x], global[g::view_X2] + kPastView)) Turn();
        } else if (Eq(other[scene_Time], 1)) {
            FinishLine();
        }
    }
}

// As the boss: the arena loses its end, the encounter's helpers go, the
// camera is released and two columns close the arena's old end.
void Boss5Step::Turn() {
    endX = Of(director)[bbox_right] + kEndWithoutArena;
    for (auto arenaEnd : With(Obj(a::kBoss5ArenaEnd))) {
        endX = self[bbox_right];
        self[image_xscale] -= kArenaShortening;
    }
    self[x] = endX + kWaitBeyondEnd;
    Call(set_Direction, -1, -1);
    columnScale = (self[room_height] + kColumnOverhang) / kColumnSpriteHeight;
    for (auto me : With(director)) {
        CallMethod(self[event_Clear]);
        Call(camera_Unlock);
        self[scene_Time] += 1;
    }
    Val columnY = self[room_height] + kColumnBelowRoom;
    column = Call(fn::instance_create_depth, endX - kColumnBack, columnY, global[g::layer_Movements],
                  Obj(a::kMarkerStop));
    Of(column)[image_yscale] = columnScale;
    column = Call(fn::instance_create_depth, endX - kColumnFront, columnY, global[g::layer_Movements],
                  Obj(a::kCameraUnlock));
    Of(column)[image_yscale] = columnScale;
    self[sprite_index] = Spr(a::kSpriteBoss5Rest);
    self[y] = self[origin_Y] + kRestDrop;
    Call(set_Direction, -1, -1);
}

// Only the first controlled player is tested; each arena end it has passed
// moves the scene on and starts the fade.
void Boss5Step::FinishLine() {
    for (auto player : With(Obj(a::pPlayer))) {
        if (Not(self[isPlayer])) continue;
        for (auto arenaEnd : With(Obj(a::kBoss5ArenaEnd))) {
            if (Gt(other[x], self[bbox_right])) {
                Of(director)[scene] += 1;
                Of(director)[scene_Time] = 0;
                Call(music_Fade, 0, kMusicFadeMs);
            }
        }
        break;
    }
}

// ---- scenes 4 and 5: departure and hand-back ----

// The count runs only while a cutscene state is on. At 150 the boss starts
// its display; the boss moves the count on when the display ends, and at
// the held count it flies out of the room.
void Boss5Step::Departure() {
    if (Not(global[g::cutscene])) return;
    self[scene_Time] = Clamp(self[scene_Time] + 1, 0, kHeld);
    if (Eq(self[scene_Time], kDisplayFrame)) {
        for (auto boss : With(Obj(kBoss))) {
            self[sprite_index] = Spr(a::kSpriteBoss5Display);
            Call(sfx_Play, Snd(a::kSoundBoss5Display), 100, 0, kDisplayGain);
        }
    } else if (Eq(self[scene_Time], kHeld)) {
        for (auto boss : With(Obj(kBoss))) {
            Call(set_Direction, -1, -1);
            self[x] += kFlightSpeed;
            if (Ge(self[x], self[room_width] + kPastRoom)) other[scene] += 1;
        }
    }
}

// In one frame: the camera (if scene 3 could not release it), the room's own
// music and the end of the cinematic state.
void Boss5Step::HandBack() {
    self[scene] += 1;
    Call(camera_Unlock);
    for (auto music : With(Obj(a::oMusic))) self[alarm][kAlarmRoomTrack] = 1;
    Call(cutscene, 1, 0);
}
