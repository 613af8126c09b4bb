// The boss 6 director's end step: while the game is paused it plays the
// pending health-bar fill instead of the scenes; otherwise it runs the
// current scene. Every frame ends with the bars' sideways slide.
#include "game/objects/bosses/oCutscene_Boss6.h"

using namespace boss6;

namespace {

// The fill runs a quarter frame of the bar sprite a frame, ticking every
// third frame.
constexpr double kFillStep = 0.25;
constexpr double kTickEvery = 2;
constexpr double kTickPriority = 100;
constexpr double kTickGain = 0.5;
constexpr double kTickPitch = 1.25;
// The music controller's alarm that starts the boss track; the event kind
// of an alarm.
constexpr int kBossTrackAlarm = 2;
constexpr int kAlarmEvent = 2;
// The scenes whose fill moves the encounter on.
constexpr double kSurfacingScene = 4;
constexpr double kChangeoverScene = 10;
constexpr int kSceneCount = 15;

// The scrolling layers of the first arena and their speeds once the fight
// begins.
struct LayerSpeed {
    int32_t id;
    double speed;
};
constexpr LayerSpeed kArenaScroll[] = {
    {143650, -0.7}, {143964, -0.4}, {143969, -0.3}, {143967, -0.3},
    {143971, -0.2}, {143973, -0.1}, {143977, -0.05},
};

}  // namespace

KWL_EVENT_FRAME(kwl_Object_oCutscene_Boss6_Step_2, Boss6Step);

void Boss6Step::Run() {
    me = self[id];
    if (IsTrue(global[g::pause_All])) {
        FillStep();
    } else {
        Dispatch();
    }
    self[healthBarOffsetX] += self[healthBarOff];
}

void Boss6Step::Dispatch() {
    static void (Boss6Step::*const scenes[kSceneCount])() = {
        &Boss6Step::FlyIn,       &Boss6Step::ArenaEntry, &Boss6Step::Sinking, &Boss6Step::Surfacing,
        &Boss6Step::TentacleRelease, &Boss6Step::BossReturns, &Boss6Step::Withdraw, &Boss6Step::BossClimbs, &Boss6Step::LeaderLeaves,
        &Boss6Step::Changeover,  &Boss6Step::Chase,      &Boss6Step::Departure, &Boss6Step::Fall,
        &Boss6Step::Revival,     &Boss6Step::Farewell,
    };
    for (int i = 0; i < kSceneCount; ++i) {
        if (Eq(self[scene], i + 1)) {
            // The handler is read into a local before the call: with the
            // table element inside the member call, the bounds check of the
            // sanitizer build (gcc 12) tests an index it only loads on the
            // virtual-call path, which these non-virtual handlers never take.
            const auto run = scenes[i];
            if (run != nullptr) (this->*run)();
            return;
        }
    }
}

// One frame of a pending fill: the left bar climbs toward full (in the
// surfacing scene the right one climbs with it), ticking as it goes; a full
// bar ends the pause.
void Boss6Step::FillStep() {
    if (Not(self[healthBarFreeze]) || Ne(self[scene_Time], kHeld)) return;
    if (Ne(self[healthBar][kRowFrame][kLeftBar], 0)) {
        self[healthBar][kRowFrame][kLeftBar] =
            Clamp(self[healthBar][kRowFrame][kLeftBar] - kFillStep, 0, self[healthBarFrames]);
        if (Eq(self[scene], kSurfacingScene)) {
            self[healthBar][kRowFrame][kRightBar] = self[healthBar][kRowFrame][kLeftBar];
        }
        if (Ne(self[healthBarSFX], kTickEvery)) {
            self[healthBarSFX] += 1;
        } else {
            self[healthBarSFX] = 0;
            for (auto sound : With(Obj(a::oStage))) {
                Call(sfx_Play, Snd(a::kSoundMenuNext), kTickPriority, 0, kTickGain, undefined, undefined, undefined,
                     undefined, kTickPitch);
            }
        }
    }
    if (Eq(self[healthBar][kRowFrame][kLeftBar], 0)) FillDone();
}

// The bar is full: the game runs again. The surfacing scene's fill also
// starts the boss music and the arena's scrolling.
void Boss6Step::FillDone() {
    global[g::pause_All] = 0;
    self[healthBarFreeze] = 0;
    if (Eq(self[scene], kSurfacingScene)) {
        for (auto music : With(Obj(a::oMusic))) EventPerform(kAlarmEvent, kBossTrackAlarm);
        Call(music_setJukebox, undefined, 1, undefined);
        for (const LayerSpeed& layer : kArenaScroll) {
            for (auto each : With(Inst(layer.id))) {
                self[scrollSpeedX] = layer.speed;
                CallMethod(Val(self[update_Scroll]));
            }
        }
    }
    if (Eq(self[scene], kSurfacingScene) || Eq(self[scene], kChangeoverScene)) {
        self[scene] += 1;
        self[scene_Time] = 0;
    }
    Call(cutscene, 1, 0);
}
