// The object batcher's create, room start and alarm events and the frames of
// its begin step, step and end step: the order of every pass, the pause
// hand-off to the platforms, the pause-change pass, and the passes that keep
// wheels, pillars, scenery, covers, breakable walls and checkpoints going and
// work out the draw values of collectibles, checkpoints, cannons and crates.
#include "game/objects/stage/oInstanceBatcher_Objects.h"

#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// The objects that own a particle system, stored from the last entry down.
constexpr int32_t kParticleObjects[] = {a::kParticleHolder,   a::kObjectsFrontController, a::kParticles,
                                        a::kSpeedParticles,   a::kWaterLayerController,   a::oParticles_Water_Front};
// The objects whose animations stop and restart with a pause; from entry
// kActivateFrom on they are also brought back when deactivated.
constexpr int32_t kUnpauseObjects[] = {a::kSceneryFamily, a::pCollectible,      a::pScenery_CloudPlatform,
                                       a::pBreakableWall, a::pEnemy_1_Collision, a::kPausedSprites,
                                       a::oSalamancerPlatform, a::oWaterSpout,       a::oWaterFountain,
                                       a::oParticle_Bubble, a::oBubble,          a::oDandelion_Fluff,
                                       a::kAlwaysActiveC, a::kSawTarget0,        a::kSawTarget3,
                                       a::oConveyor};
constexpr int kActivateFrom = 12;
// The collectibles whose draw values the end step works out; the first, third
// and fourth are coins, which take the shared coin frame.
constexpr int32_t kCollectibleTargets[] = {a::oCoin,      a::oCoin_Cluster, a::oBonus_Collectible, a::oMinigame_Collectible,
                                           a::oCloudCoin, a::kCollectibleE, a::oCometShard,        a::kCollectibleF,
                                           a::oCometCoin, a::oMoonCoin,     a::oSunCoin,           a::oCartridge,
                                           a::oRecord};
// Drawn further back once a room has started.
constexpr int32_t kSetBack[] = {a::pCrate, a::pBreakableWall, a::kStatues, a::oSalamancerPlatform};

// The covers that fade while a player stands behind them.
constexpr int32_t kCovers = a::pScenery_Train_Front;
// While an instance of this object is in the room, the scenery animates.
constexpr int32_t kSceneryWind = a::oBackground_5_Tornado_1;
// The platforms told of the pause cause.
constexpr int32_t kPausablePlatforms[] = {a::kTargetedObject, a::kReturnsToOrigin, a::oPlatform_Move};
// The crates' gravity when nothing changes it.
constexpr double kCrateGravity = 0.03375;

// The draw values of the end step's common rule: position with the chaos
// jiggle, scale with the chaos size factors, alpha with the chaos visibility.
void DrawValues(kwl::Frame& f, const Val& width, const Val& height) {
    auto& self = f.self;
    self[drawOffset_X] = self[x] + self[chaos_JIGGLING_X];
    self[drawOffset_Y] = self[y] + self[chaos_JIGGLING_Y];
    self[drawSquish_X] = self[image_xscale] * width;
    self[drawSquish_Y] = self[image_yscale] * height;
    self[drawAlpha] = self[image_alpha] * self[chaos_VISIBILITY];
}

void JiggleOffsets(kwl::Frame& f) {
    auto& self = f.self;
    self[drawOffset_X] = self[x] + self[chaos_JIGGLING_X];
    self[drawOffset_Y] = self[y] + self[chaos_JIGGLING_Y];
}

}  // namespace

KWL_EVENT(kwl_Object_oInstanceBatcher_Objects_Create_0) {
    EventInherited();
    self[mountBlend] = 150;
    self[pSound] = -1;
    self[ropebridgeReturn] = 0;
    self[pause_Last] = -1;
    self[stingrayFrames] = Call(fn::sprite_get_number, Spr(a::kSpriteStingray)) - 1;
    self[setCrateDepth] = 0;
    self[leafThrottle] = 35;
    for (int i = 5; i >= 0; --i) self[particleObject][i] = Obj(kParticleObjects[i]);
    self[particles_ArrayLength] = Call(fn::array_length, self[particleObject]);
    int i = 0;
    for (int32_t object : kUnpauseObjects) self[unpauseObject][i++] = Obj(object);
    self[activateFrom] = kActivateFrom;
    self[unpauseObject_ArrayLength] = Call(fn::array_length, self[unpauseObject]);
    i = 0;
    for (int32_t object : kCollectibleTargets) self[collectibleTarget][i++] = Obj(object);
    self[collectibleTarget_ArrayLength] = Call(fn::array_length, self[collectibleTarget]);
    self[xblLOAD] = false;
    self[pCountdown_Last] = -1;
    self[pStart] = 0;
}

KWL_EVENT(kwl_Object_oInstanceBatcher_Objects_Other_4) {
    self[pCountdown_Last] = -1;
    self[pStart] = 0;
    self[alarm][0] = 1;
}

KWL_EVENT(kwl_Object_oInstanceBatcher_Objects_Alarm_0) {
    for (int32_t object : kSetBack) {
        for (auto each : With(Obj(object))) self[depth] += 50;
    }
}

// ---- begin step ----

KWL_EVENT_FRAME(kwl_Object_oInstanceBatcher_Objects_Step_1, ObjectBatcherBeginStep);

void ObjectBatcherBeginStep::Run() {
    EventInherited();
    paused = global[g::pause_All];
    playerPaused = global[g::pause_Player];
    crateGravity = kCrateGravity;
    objectDepth = global[g::layer_Objects];
    wind = global[g::weather_Wind];
    psychic = global[g::platform_Psychic];
    pauseCause = Call(pause_CausedByPlayer);
    bonus = global[g::isBonus];
    speedScale = Call(imageSpeed_Scale);
    self[g_RoomJustStarted] = global[g::room_JustStarted];

    if (Eq(global[g::frameCount_Room], 10)) PathLinks();
    if (Not(paused)) {
        Weather();
        Anemometers();
        AnemometerTargets();
        Crates();
        CrateDepths();
        PsychicCountdown();
        Collected();
        Torrents();
    }
    if (IsTrue(Call(fn::instance_exists, Obj(a::kGrappleFlower)))) MountBlocks();
    PausePlatforms();
    if (IsTrue(paused) || IsTrue(pauseCause)) {
        StingrayParts();
    } else {
        PillarPlatforms();
        FallingPlatforms();
        TimedPlatforms();
        Floaters();
        Stingrays();
    }
}

// The platforms hear of the pause cause every frame, paused or not; the
// moving platforms also stop their animation and count down their hit pause,
// paused or not. Pillar platforms are moving platforms too: this count-down
// is theirs as well, and their own pass counts them once more while nothing
// is paused, so a strike's pause runs out twice as fast while they run.
void ObjectBatcherBeginStep::PausePlatforms() {
    for (int32_t object : kPausablePlatforms) {
        for (auto platform : With(Obj(object))) self[pausePlatforms] = pauseCause;
    }
    for (auto platform : With(Obj(a::kMovingPlatforms))) {
        Call(pause_Sprite, pauseCause, true);
        self[pausePlatforms] = pauseCause;
        self[collisionPause] = Clamp(self[collisionPause] - 1, 0, 9999);
    }
}

// ---- step ----

KWL_EVENT_FRAME(kwl_Object_oInstanceBatcher_Objects_Step_0, ObjectBatcherStep);

void ObjectBatcherStep::Run() {
    EventInherited();
    paused = global[g::pause_All];
    frontDepth = global[g::layer_Objects_Front];
    WheelsAtRest();
    if (IsTrue(paused)) FreezeCheckpointAlarms();
    if (Not(paused)) {
        Pillars();
        Wheels();
        Cannons();
        if (Eq(global[g::timer_Wave_5], 1) && IsTrue(Call(fn::instance_exists, Obj(kSceneryWind)))) SceneryAnimation();
        SceneryOffsets();
        Covers();
        BreakableWalls();
        Checkpoints();
    }
    if (Ne(self[pause_Last], paused)) PauseChange();
}

// The wheels never animate by themselves; their speed level is worked out
// again below while the game runs.
void ObjectBatcherStep::WheelsAtRest() {
    for (auto wheel : With(Obj(a::pAttackWheel))) {
        self[image_speed] = Call(imageSpeed_Scale, 0);
        self[wheelSpeed] = 0;
    }
}

// While paused, a checkpoint's running alarms are put aside so that its save
// does not go off during the pause.
void ObjectBatcherStep::FreezeCheckpointAlarms() {
    for (auto checkpoint : With(Obj(a::oCheckpoint))) {
        if (Eq(self[alarmArray], -1)) {
            for (int i = 11; i >= 0; --i) self[alarmArray][i] = -1;
        }
        int count = ToInt(Call(fn::array_length, self[alarmArray]));
        for (int i = 0; i < count; ++i) {
            if (Ne(self[alarm][i], -1)) {
                self[alarmArray][i] = self[alarm][i];
                self[alarm][i] = -1;
            }
        }
    }
}

void ObjectBatcherStep::Pillars() {
    for (auto pillar : With(Obj(a::pAttackPillar))) {
        if (Not(self[dingTime])) self[image_index] = 0;
    }
}

// A struck wheel turns fast, then slower, then drifts back to rest; its
// frame wraps around the sprite's frames either way.
void ObjectBatcherStep::Wheels() {
    for (auto wheel : With(Obj(a::pAttackWheel))) {
        self[collisionPause] = Clamp(self[collisionPause] - 1, 0, 9999);
        if (IsTrue(self[isSpinning])) {
            self[isSpinning] -= 1;
            if (Ge(self[isSpinning], 54)) {
                self[frame] += self[object_Direction] * 0.75;
                self[wheelSpeed] = 3;
            } else if (Ge(self[isSpinning], 36)) {
                self[frame] += self[object_Direction] * 0.55;
                self[wheelSpeed] = 2;
            } else if (Ge(self[isSpinning], 18)) {
                self[frame] += self[object_Direction] * 0.35;
                self[wheelSpeed] = 1;
            } else {
                CallMethod(self[frameReset]);
            }
        }
        if (Not(self[isSpinning])) CallMethod(self[frameReset]);
        if (Lt(self[frame], self[image_number])) {
            if (Lt(self[frame], 0)) self[frame] = self[image_number] - 1;
        } else {
            self[frame] = 0;
        }
    }
}

void ObjectBatcherStep::SceneryAnimation() {
    for (auto piece : With(Obj(a::kSceneryFamily))) {
        if (Gt(self[image_index], self[frameCap])) {
            self[image_index] = 0;
        } else {
            self[image_speed] = Call(imageSpeed_Scale, 2.5);
        }
    }
}

void ObjectBatcherStep::SceneryOffsets() {
    for (auto piece : With(Obj(a::kSceneryFamily))) JiggleOffsets(*this);
}

// A cover fades out while the player under control stands behind it and in
// again once it has left. The found flag is shared by every cover of the
// frame: once one cover has lost its player, later covers look only at the
// first character.
void ObjectBatcherStep::Covers() {
    bool found = false;
    for (auto cover : With(Obj(kCovers))) {
        if (IsTrue(self[ignorePlayer])) continue;
        if (Eq(self[player_ID], -4)) {
            self[image_alpha] = Clamp(self[image_alpha] + 0.1, 0, 1);
            continue;
        }
        Val coverId = self[id];
        for (auto character : With(Obj(a::pPlayer))) {
            if (IsTrue(self[isPlayer])) {
                Val who = self[id];
                for (auto again : With(coverId)) {
                    if (IsTrue(Call(fn::place_meeting, self[x], self[y], who))) {
                        self[image_alpha] = Clamp(self[image_alpha] - 0.075, 0, 1);
                    } else {
                        self[player_ID] = -4;
                        found = true;
                    }
                }
            }
            if (found) break;
        }
    }
}

// A struck wall is revealed once: the secret sound, its broken frame, the
// depth of its end layer (or the front objects' layer), its broken mask and
// a burst of debris.
void ObjectBatcherStep::BreakableWalls() {
    for (auto wall : With(Obj(a::pBreakableWall))) {
        if (IsTrue(self[drawFlash]) && Lt(self[image_index], self[frames])) {
            Call(sound_SecretFound);
            self[image_index] = self[frames] + 1;
            if (Ne(self[endLayerName], ""_s)) {
                self[depth] = Call(fn::layer_get_depth, Call(fn::layer_get_id, self[endLayerName]));
            } else {
                self[depth] = frontDepth;
            }
            self[mask_index] = self[breakMask];
            Call(effect_Crate_Explode, undefined, undefined, self[material], "Screen"_s);
        } else if (Lt(self[frames], self[image_index]) && Lt(self[image_index], self[frames] + 1)) {
            self[image_index] = 0;
        }
        self[drawOffset_X] = self[x];
        self[drawOffset_Y] = self[y];
    }
}

// A checkpoint's alarms come back after a pause; it hovers, turns its star,
// and of checkpoints stacked on one another only the last one visited stays.
void ObjectBatcherStep::Checkpoints() {
    for (auto checkpoint : With(Obj(a::oCheckpoint))) {
        if (Ne(self[alarmArray], -1)) {
            int count = ToInt(Call(fn::array_length, self[alarmArray]));
            for (int i = 0; i < count; ++i) {
                if (Ne(self[alarmArray][i], -1)) {
                    self[alarm][i] = self[alarmArray][i];
                    self[alarmArray][i] = -1;
                }
            }
            self[alarmArray] = -1;
        }
        Call(hover_Update);
        self[starFrame] += self[starFrameRate];
        if (Ge(self[starFrame], self[starFrames])) self[starFrame] = 0;
        if (Not(global[g::room_JustStarted]) && IsTrue(Call(fn::place_meeting, self[x], self[y], self[object_index]))) {
            self[x] = -9999;
            self[y] = -9999;
            Call(object_Destroy);
        }
    }
}

// On the frame the pause state changes (and on the batcher's first step),
// the listed objects' animations stop or start again, the last few are
// brought back when deactivated, conveyors take up their speed and the
// particle and weather systems stop or run.
void ObjectBatcherStep::PauseChange() {
    Val startFrom = self[activateFrom];
    int count = ToInt(self[unpauseObject_ArrayLength]);
    for (int i = 0; i < count; ++i) {
        Val target = self[unpauseObject][i];
        if (Ge(i, startFrom)) Call(fn::instance_activate_object, target);
        for (auto each : With(target)) Call(pause_Sprite, paused, true);
    }
    Val automatic = false;
    if (Not(paused)) {
        for (auto conveyor : With(Obj(a::oConveyor))) {
            self[image_speed] = Call(imageSpeed_Scale, self[scrollSpeed] / self[baseSpeed]);
        }
        automatic = true;
    }
    count = ToInt(self[particles_ArrayLength]);
    for (int i = 0; i < count; ++i) {
        Val target = self[particleObject][i];
        for (auto each : With(target)) Call(fn::part_system_automatic_update, self[particle_System], automatic);
    }
    for (auto rain : With(Obj(a::oRain))) Call(fn::part_system_automatic_update, self[weather_System], automatic);
    self[pause_Last] = paused;
}

// ---- end step ----

KWL_EVENT_FRAME(kwl_Object_oInstanceBatcher_Objects_Step_2, ObjectBatcherEndStep);

void ObjectBatcherEndStep::Run() {
    EventInherited();
    if (Not(self[xblLOAD]) && Eq(global[g::_platform], "XBOX"_s)) return;
    batcher = self[id];
    checkpointRemoval = global[g::option_Assist_Checkpoint_Remove];
    chaosWidth = global[g::modifier_Chaos_SIZE_X];
    chaosHeight = global[g::modifier_Chaos_SIZE_Y];
    coinFrame = global[g::frame_Coin];
    paused = global[g::pause_All];
    earlyRoom = Le(global[g::frameCount_Room], 60);
    wind = global[g::weather_Wind];
    viewLeft = global[g::view_X];
    viewRight = global[g::view_X2];
    viewBottom = global[g::view_Y2];
    particles = global[g::option_Gameplay_Particles];
    chaos5 = Call(modifier_Check, 5);
    index = 0;
    speedScale = Call(imageSpeed_Scale);

    bool firstFrame = IsTrue(self[g_RoomJustStarted]);
    Collectibles();
    CheckpointDraw();
    if (Eq(global[g::timer_Wave_3], 1)) CloudLayers();
    if (firstFrame) {
        BridgesFirstFrame();
    } else {
        if (Not(paused)) {
            FallingStars();
            Bridges();
            SinkingFluff();
            SinkingObjects();
            CannonDraw();
        }
        IconFrame();
        FileCards();
        if (IsTrue(earlyRoom)) ActorHolders();
        Waterfalls();
    }
    Leaves();
    CrateDraw();
    PathReveal();
    ScreenWrap();
}

// Coins show the shared coin frame from their start frame; the other
// collectibles slow their animation down to the scaled speed.
void ObjectBatcherEndStep::Collectibles() {
    index = 0;
    int count = ToInt(self[collectibleTarget_ArrayLength]);
    for (int n = 0; n < count; ++n) {
        Val target = self[collectibleTarget][index];
        bool coin = Eq(target, Obj(a::oCoin)) || Eq(target, Obj(a::oBonus_Collectible)) ||
                    Eq(target, Obj(a::oMinigame_Collectible));
        for (auto each : With(target)) {
            if (coin) {
                self[image_index] = self[startFrame] + coinFrame;
            } else if (Gt(self[image_speed], speedScale)) {
                self[image_speed] -= 0.05;
            }
            DrawValues(*this, chaosWidth, chaosHeight);
        }
        index += 1;
    }
}

void ObjectBatcherEndStep::CheckpointDraw() {
    for (auto checkpoint : With(Obj(a::oCheckpoint))) {
        self[draw] = Not(checkpointRemoval) && Not(chaos5);
        if (IsTrue(self[draw])) DrawValues(*this, chaosWidth, chaosHeight);
    }
}

// Cannons and the squished prop draw with their squish scales; they keep
// their values while paused.
void ObjectBatcherEndStep::CannonDraw() {
    for (auto cannon : With(Obj(a::pCannon))) {
        JiggleOffsets(*this);
        self[drawSquish_X] = self[squish_XScale] * global[g::modifier_Chaos_SIZE_X];
        self[drawSquish_Y] = self[squish_YScale] * global[g::modifier_Chaos_SIZE_Y];
    }
    for (auto prop : With(Obj(a::kSquishedProp))) {
        self[drawSquish_X] = self[squish_XScale] * global[g::modifier_Chaos_SIZE_X];
        self[drawSquish_Y] = self[squish_YScale] * global[g::modifier_Chaos_SIZE_Y];
        JiggleOffsets(*this);
    }
}

void ObjectBatcherEndStep::IconFrame() {
    iconFrame = Call(fn::round, Of(Obj(a::oGUI_BehindTransition))[gui_Icon_Frame]);
    lastCardFrame = Call(fn::sprite_get_number, Spr(a::kSpriteCardFrames)) - 1;
}

// In a room's first second, an actor holder left with no actors goes.
void ObjectBatcherEndStep::ActorHolders() {
    for (auto holder : With(Obj(a::oMovement_SpawnLink))) {
        if (Eq(Call(fn::ds_list_size, self[list_actors]), 0)) Call(fn::instance_destroy);
    }
}

// Every waterfall of one water type shows the same frame.
void ObjectBatcherEndStep::Waterfalls() {
    for (int32_t object : {a::kStillWater, a::kWaterfallB}) {
        for (auto fall : With(Obj(object))) self[image_index] = global[g::frame_Waterfall][self[waterType]];
    }
}

// A crate is drawn only while in view; then it faces its direction, scales
// with the chaos size and flashes when struck unless told not to.
void ObjectBatcherEndStep::CrateDraw() {
    for (auto crate : With(Obj(a::pCrate))) {
        self[visible] = self[isInView];
        if (Not(self[visible])) continue;
        self[drawSquish_X] = self[object_Direction] * global[g::modifier_Chaos_SIZE_X];
        self[drawSquish_Y] = self[image_yscale] * global[g::modifier_Chaos_SIZE_Y];
        self[drawAlpha] = self[image_alpha] * self[chaos_VISIBILITY];
        self[absDrawSquish_X] = Abs(self[drawSquish_X]);
        JiggleOffsets(*this);
        self[flash] = IsTrue(self[drawFlash]) && Not(self[noFlash]);
    }
}
