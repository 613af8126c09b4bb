// The boss 6 director's scenes 10 to 12: behind a screen transition the
// stage is rebuilt for the chase; the chase runs with a wave of enemies from
// the left every 150 frames until the boss is beaten; then the leader rises
// away and the scenery is handed over to the closing scenes.
#include "game/objects/bosses/oCutscene_Boss6.h"

using namespace boss6;

namespace {

constexpr double kFarAway = 9999;
constexpr double kCoverHold = 9999;
// Scene 10: the bars' slide, the cover, the rebuild, the starting points and
// the frozen refill of the left bar.
constexpr double kBarsOutFrom = 30;
constexpr double kBarsInFrom = 210;
constexpr double kBarsSpeed = 5;
constexpr double kBarsLiftMax = 100;
constexpr double kCoverFrame = 30;
constexpr double kCinematicFrame = 60;
constexpr double kRebuildFrame = 90;
constexpr double kStartFrame = 150;
constexpr double kRefillFrame = 240;
constexpr double kCoverRest = 60;
constexpr double kCoverDirection = 1;
constexpr double kCoverMove = -1;
constexpr double kScrollTurn = -2;
constexpr double kChaseWind = 50;
constexpr double kPlayersRight = 40;
constexpr double kPlayersBelowTop = 10;
constexpr double kCameraLeft = 160 + 50 + 3;
constexpr double kBossWait = 120;
constexpr double kLeaderRight = 60;
constexpr double kLeaderBelow = 10;
constexpr double kLeaderBehind = 10;
constexpr double kBossPastRight = 100;
constexpr double kBossBelow = 30;
constexpr double kChaseMode = 5;
constexpr double kLeaderRuns = 1;
// The layers that turn for the chase, those that go and the one that comes.
constexpr int32_t kChaseScroll[] = {143963, 143968};
constexpr int32_t kChaseLayersOut[] = {143966, 143970};
constexpr int32_t kChaseLayerIn = 143976;
// Where the players are put for the chase.
constexpr int32_t kChaseAnchor = 143958;

// Scene 11: the boss's pull toward the leader and its caps, the enemies'
// wave, their height beside the leader and their push to the right.
constexpr double kPull = 0.05;
constexpr double kPullMaxX = 0.725;
constexpr double kPullMaxY = 0.3625;
constexpr double kWaveFrames = 150;
constexpr double kEnemyLeft = 50;
constexpr double kEnemyBeside = 20;
constexpr double kEnemyMargin = 20;
constexpr double kEnemyStepMin = 2;
constexpr double kEnemyStepMax = 3;
constexpr double kEnemyPush = 2.9;
constexpr double kAfterDefeat = 2;
constexpr double kLeaderLeaves = 10;
// A spawned enemy's variants: the beetle's three looks; the region enemy's
// tracker variants and how far in front of the enemy the tracker is drawn.
constexpr double kArmouredLook = 1;
constexpr double kShelledLook = 2;
constexpr double kLooksCount = 3;
constexpr double kTrackerVariants = 4;
constexpr double kTrackerInFront = 10;

// Scene 12: the leader's resting point, its rise, the bars' lift, the cover
// and the hand-over.
constexpr double kRestBelow = 30;
constexpr double kRestSide = 50;
constexpr double kRestSpeed = 0.5;
constexpr double kRiseFrom = 120;
constexpr double kRiseFrame = 13;
constexpr double kRiseSpeed = 7;
constexpr double kLiftFrom = 210;
constexpr double kDepartCover = 210;
constexpr double kHandOverFrame = 330;
constexpr double kDepartCoverDirection = 2;
constexpr double kLeaveFrame = 8;
constexpr double kDepartPriority = 80;
constexpr double kDepartGain = 0.8;
constexpr double kRisePriority = 100;
constexpr double kMusicOutMs = 2000;
constexpr double kDepartCoverRest = 30;
constexpr double kClosingBossLeft = 10;
constexpr double kClosingBossY = 280;
constexpr double kLayerLower = 50;
constexpr double kCloudLower = 360;
constexpr int32_t kDepartRemoved = 143938;
struct LayerSpeed {
    int32_t id;
    double speed;
};
constexpr LayerSpeed kClosingScroll[] = {{143963, 0.05}, {143968, 0.025}};
constexpr int32_t kClosingLayersOut[] = {143966, 143970};
constexpr int32_t kClosingLayerIn = 143978;
constexpr int32_t kClosingScenery = 143955;
constexpr int32_t kClosingClouds[] = {143953, 143954};

}  // namespace

// ---- scene 10 ----

void Boss6Step::Changeover() {
    self[scene_Time] += 1;
    if (Ge(self[scene_Time], kBarsInFrom)) {
        self[healthBarOffsetY] = Clamp(self[healthBarOffsetY] - kBarsSpeed, 0, kBarsLiftMax);
    } else if (Ge(self[scene_Time], kBarsOutFrom)) {
        self[healthBarOffsetY] = Clamp(self[healthBarOffsetY] + kBarsSpeed, 0, kBarsLiftMax);
    }
    if (Eq(self[scene_Time], kCoverFrame)) {
        SlideCover(kCoverDirection);
    } else if (Eq(self[scene_Time], kCinematicFrame)) {
        Call(cutscene, 1, 1);
    } else if (Eq(self[scene_Time], kRebuildFrame)) {
        ChaseArena();
    } else if (Eq(self[scene_Time], kStartFrame)) {
        ChaseStart();
    } else if (Eq(self[scene_Time], kRefillFrame)) {
        for (auto leader : With(Obj(kLeader))) self[isActive] = kLeaderRuns;
        self[scene_Time] = kHeld;
        self[healthBarFreeze] = 1;
        global[g::pause_All] = 1;
    }
}

// Behind the cover: the left bar becomes the chase's, empty; Capt. Pipt
// goes, the chase's scenery comes in, the wind rises, and the players, the
// camera and the boss take their places.
void Boss6Step::ChaseArena() {
    self[healthBar][kRowSprite][kLeftBar] = Spr(a::sBoss6Bar_Chase);
    self[healthBar][kRowFrame][kLeftBar] = self[healthBarFrames];
    for (auto cover : With(Val(self[transition]))) self[transitionPause] = kCoverRest;
    Call(camera_Unlock);
    for (auto pipt : With(Obj(kPipt))) Call(fn::instance_destroy);
    Call(fn::instance_activate_object, Obj(a::pParallax));
    for (auto camera : With(Obj(a::oCamera))) self[forceParallax] = 5;
    for (int32_t id : kChaseScroll) {
        for (auto layer : With(Inst(id))) {
            self[scrollSpeedX] *= kScrollTurn;
            CallMethod(Val(self[update_Scroll]));
        }
    }
    for (int32_t id : kChaseLayersOut) {
        for (auto layer : With(Inst(id))) self[startY] -= kFarAway;
    }
    for (auto layer : With(Inst(kChaseLayerIn))) self[startY] += kFarAway;
    global[g::weather_Wind] = kChaseWind;
    global[g::weather_Lightning] = 1;
    Call(fn::instance_activate_object, Inst(kChaseAnchor));
    for (auto anchor : With(Inst(kChaseAnchor))) {
        for (auto runner : With(Obj(a::pPlayer))) {
            self[x] = other[bbox_right] + kPlayersRight;
            self[y] = other[bbox_top] + kPlayersBelowTop;
            Call(set_LastGroundY, undefined, 0, undefined);
        }
        for (auto camera : With(Obj(a::oCamera))) {
            self[x] = other[bbox_right] - kCameraLeft;
            for (auto runner : With(Obj(a::pPlayer))) {
                other[y] = self[y];
                break;
            }
        }
        for (auto boss : With(Obj(kBoss))) {
            self[x] = 0;
            self[y] = 0;
            self[total_Actions] = 0;
            self[pause_Action] = kBossWait;
            self[isActive] = 0;
        }
        for (auto prop : With(Obj(a::kBoss6ArenaProp))) Call(fn::instance_destroy);
    }
}

// The leader stands right of the view's centre facing left; the boss waits
// past the view's right edge.
void Boss6Step::ChaseStart() {
    for (auto leader : With(Obj(kLeader))) {
        self[x] = global[g::view_X1] + kLeaderRight;
        self[y] = global[g::view_Y1] + kLeaderBelow;
        self[pause_Action] = 0;
        self[speed_H] = 0;
        self[speed_V] = 0;
        self[isActive] = kChaseMode;
        Call(set_Direction, -1, -1);
        self[depth] = global[g::layer_Player] + kLeaderBehind;
    }
    for (auto boss : With(Obj(kBoss))) {
        self[x] = global[g::view_X2] + kBossPastRight;
        self[y] = global[g::view_Y2] + kBossBelow;
        self[sprite_index] = Spr(a::kSpriteStormRest);
        self[isActive] = kChaseMode;
        Call(set_Direction, 1, 1);
    }
}

// ---- scene 11 ----

void Boss6Step::Chase() {
    for (auto runner : With(Obj(a::pPlayer))) Call(set_LastGroundY, undefined, 0, Of(me)[object_index]);
    Val followX = global[g::view_X1];
    Val followY = global[g::view_Y1];
    for (auto leader : With(Obj(kLeader))) {
        followX = self[x];
        followY = self[y];
    }
    for (auto boss : With(Obj(kBoss))) {
        Val dx = followX - self[x];
        Val dy = followY - self[y];
        if (Ne(dx, 0)) {
            self[x] += Clamp(Abs(dx) * kPull, 0, kPullMaxX) * Sign(dx);
        }
        if (Ne(dy, 0)) {
            self[y] += Clamp(Abs(dy) * kPull, 0, kPullMaxY) * Sign(dy);
        }
        if (Le(self[hp], 0)) {
            for (auto director : With(me)) ChaseDefeat();
        }
    }
    if (IsTrue(self[enemyCountdown])) {
        self[enemyCountdown] -= 1;
        if (Not(self[enemyCountdown])) SpawnEnemy();
    }
    for (auto enemy : With(Obj(a::pEnemy_1_Collision))) {
        if (IsTrue(self[isProjectile])) continue;
        self[x] += kEnemyPush;
        self[isTurning] = 0;
        Call(set_Direction, -1, -1);
        self[facesPlayer] = 0;
    }
}

// The boss is beaten: the leader flies off, the looping effects end, the
// cinematic state comes back and every enemy is hit once.
void Boss6Step::ChaseDefeat() {
    self[scene_Time] = 0;
    self[scene] += 1;
    for (auto leader : With(Obj(kLeader))) {
        self[isActive] = kLeaderLeaves;
        self[sprite_index] = Spr(a::kSpriteRuzovaAvatarFly);
    }
    for (auto flyer : With(Obj(a::oEffect))) self[sprite_Loop] = 0;
    Call(cutscene, 1, 1);
    self[enemyCountdown] = kAfterDefeat;
    for (auto enemy : With(Obj(a::pEnemy_1_Collision))) Call(enemy_Damage, self[id], 0, 0);
}

// One enemy of the wave enters 50 px left of the view, beside the leader,
// dressed by its kind; the next one skips one or two entries of the list.
void Boss6Step::SpawnEnemy() {
    self[enemyCountdown] = kWaveFrames;
    Val height = global[g::view_Y1];
    for (auto leader : With(Obj(kLeader))) {
        height = Clamp(self[y] + Sign(self[speed_V]) * kEnemyBeside,
                      global[g::view_Y] + kEnemyMargin, global[g::view_Y2] - kEnemyMargin);
    }
    Val enemy = Call(fn::instance_create_layer, global[g::view_X] - kEnemyLeft, height, "Enemies"_s,
                     self[enemyType][self[enemyValue]]);
    for (auto each : With(enemy)) {
        Call(spawn_out, 1);
        if (Eq(self[baseObject], Obj(a::oBeevy))) {
            Val look = IRandomRange(1, kLooksCount);
            if (Eq(look, kArmouredLook)) {
                self[accessoryVariants][0] = 3;
                self[canBeGroundPounded] = 0;
                self[canBeJumped] = 0;
                self[accessoryVariants][2] = 4;
                self[canBeAttacked_Front] = 0;
                self[canBeAttacked_Back] = 1;
            } else if (Eq(look, kShelledLook)) {
                self[accessoryVariants][2] = 4;
                self[canBeAttacked_Front] = 0;
                self[canBeAttacked_Back] = 1;
            } else {
                self[accessoryVariants][3] = 2;
            }
        } else if (Eq(self[baseObject], Obj(a::kRegionEnemyB))) {
            Val variant = IRandomRange(0, kTrackerVariants);
            if (Eq(self[trackTarget], -4)) {
                self[trackTarget] =
                    Call(fn::instance_create_depth, self[x], self[y], self[depth] - kTrackerInFront, Obj(a::oBalloon));
                Val owner = self[id];
                for (auto tracker : With(Val(self[trackTarget]))) {
                    self[regionVariant] = variant;
                    self[trackTarget] = owner;
                }
            }
        }
        Call(spawn_in);
    }
    self[enemyValue] += IRandomRange(kEnemyStepMin, kEnemyStepMax);
    if (Ge(self[enemyValue], self[aLength])) self[enemyValue] -= self[aLength];
}

// ---- scene 12 ----

void Boss6Step::Departure() {
    self[scene_Time] += 1;
    for (auto boss : With(Obj(kBoss))) {
        self[damageLoops] = 0;
        self[isActive] = 0;
    }
    if (Gt(self[scene_Time], kRiseFrom)) {
        if (Gt(self[scene_Time], kLiftFrom)) {
            self[healthBarOffsetY] = Clamp(self[healthBarOffsetY] + kBarsSpeed, 0, kBarsLiftMax);
        }
        for (auto leader : With(Obj(kLeader))) {
            if (!Gt(self[image_index], kRiseFrame)) continue;
            self[y] -= kRiseSpeed;
            if (Not(self[sfx_Action])) {
                self[sfx_Action] = Call(sfx_Play, Snd(a::kSoundRuzovaStarShower), kDepartPriority, 0, kDepartGain,
                                        self[sfx_Action]);
                self[sfx_Action2] =
                    Call(sfx_Play, Snd(a::kSoundRuzovaRiseAway), kRisePriority, 0, undefined, self[sfx_Action2]);
            }
        }
    } else {
        for (auto leader : With(Obj(kLeader))) {
            double side = 0;
            for (auto boss : With(Obj(kBoss))) side = Gt(self[x], global[g::view_X1]) ? -kRestSide : kRestSide;
            Val dx = global[g::view_X1] + side - self[x];
            Val dy = global[g::view_Y1] + kRestBelow - self[y];
            if (Ge(Abs(dx), 1)) {
                self[x] += Sign(dx) * kRestSpeed;
            } else {
                self[x] = global[g::view_X1] + side;
            }
            if (Ge(Abs(dy), 1)) {
                self[y] += Sign(dy) * kRestSpeed;
            } else {
                self[y] = global[g::view_Y1] + kRestBelow;
            }
        }
    }
    if (Eq(self[scene_Time], kRiseFrom)) {
        for (auto leader : With(Obj(kLeader))) {
            self[sprite_index] = Spr(a::kSpriteRuzovaAvatarRam);
            self[sfx_Action2] =
                Call(sfx_Play, Snd(a::kSoundRuzovaStarShower), kDepartPriority, 0, kDepartGain, self[sfx_Action2]);
            self[image_index] = kLeaveFrame;
            self[sfx_Action] = -1;
            self[duckSprite][1] = Spr(a::kSpriteRuzovaAvatarDuckLeave);
            self[turtleSprite][1] = Spr(a::kSpriteRuzovaAvatarTurtleLeave);
        }
    } else if (Eq(self[scene_Time], kDepartCover)) {
        self[transition] = Call(screenTransition, undefined, undefined, kCoverHold, Spr(a::kSpriteTransitionSlide),
                                Spr(a::kSpriteTransitionSlide), undefined, undefined, kDepartCoverDirection,
                                undefined, kCoverMove, undefined, undefined, undefined, undefined, undefined,
                                undefined);
        Call(music_Fade, 0, kMusicOutMs);
        Call(sound_Ambience, Snd(a::kSoundBoss6Ambience), undefined, undefined, undefined, 0, undefined);
    } else if (Eq(self[scene_Time], kHandOverFrame)) {
        DepartureArena();
    }
}

// Behind the cover: the closing scenery comes in, the boss is put below the
// view for its fall, the camera is released and the cover lifts.
void Boss6Step::DepartureArena() {
    for (auto removed : With(Inst(kDepartRemoved))) Call(fn::instance_destroy);
    Call(fn::instance_activate_object, Obj(a::pParallax));
    for (auto camera : With(Obj(a::oCamera))) self[forceParallax] = 5;
    for (const LayerSpeed& layer : kClosingScroll) {
        for (auto each : With(Inst(layer.id))) {
            self[scrollSpeedX] = layer.speed;
            self[scroll] = 0;
            self[scrollX] = 0;
            CallMethod(Val(self[update_Scroll]));
            self[startY] -= kLayerLower;
        }
    }
    for (int32_t id : kClosingLayersOut) {
        for (auto layer : With(Inst(id))) self[startY] += kFarAway;
    }
    for (auto layer : With(Inst(kClosingLayerIn))) self[startY] -= kFarAway;
    Call(fn::instance_activate_object, Inst(kClosingScenery));
    for (auto scenery : With(Inst(kClosingScenery))) self[y] += kCloudLower;
    for (int32_t id : kClosingClouds) {
        Call(fn::instance_activate_object, Inst(id));
        for (auto cloud : With(Inst(id))) {
            self[y] += kCloudLower;
            for (auto front : With(Val(self[frontCloud]))) self[y] = other[y];
        }
    }
    for (auto boss : With(Obj(kBoss))) {
        self[x] = global[g::view_X1] - kClosingBossLeft;
        self[y] = kClosingBossY;
        Call(set_Direction, 1, 1);
        self[depth] = global[g::layer_Objects_Front];
        self[canHover] = 0;
    }
    Call(camera_Unlock);
    for (auto cover : With(Val(self[transition]))) self[transitionPause] = kDepartCoverRest;
    self[scene] += 1;
    self[scene_Time] = 0;
}
