// The intro cutscenes of the five arcade minigames. Each counts its steps
// down once the room has settled and, at fixed counts, holds the players'
// jump, walks them in or turns them right. When the count runs out it waits
// 30 steps, restarts the room's music at full level, marks where the
// controlled player stands, clears the despawn zone under that player (three
// of the five), lets the stage timer run and removes itself. The five differ
// only in the numbers of their member record below.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// What a cue does when the count reaches its value.
enum class Cue { JumpOn, JumpOff, SkipToEnd, Close };

struct CueAt {
    double value;  // the count after the step's subtraction
    Cue action;
};

// The most cues an intro has.
constexpr int kMostCues = 6;

// One intro.
struct Member {
    double start;                      // the count at create
    bool locksLanding;                 // the players' landing check is held off
    bool turnsFirst;                   // the first step turns the players right and does not count
    bool walksIn;                      // the controlled players walk right between the walk-in counts
    bool clearsDespawn;                // the closing step removes the despawn zone under the player
    CueAt cues[kMostCues];             // at most one matches a count
    int cueCount;
};

// The landing check is held off with a value no landing reaches.
constexpr double kLandingOff = 9999;
// The steps between the end of the count and the closing step.
constexpr int kCloseDelay = 30;
// The walk-in runs for the counts strictly between these.
constexpr double kWalkInFirst = 150;
constexpr double kWalkInLast = 50;

const Member kChimeRunners{90, true, false, false, false, {{0, Cue::Close}}, 1};
const Member kHopPrince{125, false, false, false, true, {{15, Cue::JumpOn}, {9, Cue::JumpOff}, {0, Cue::Close}}, 3};
const Member kQuickPipRunner{180,
                             false,
                             false,
                             false,
                             true,
                             {{120, Cue::JumpOn},
                              {119, Cue::JumpOff},
                              {90, Cue::JumpOn},
                              {89, Cue::JumpOff},
                              {60, Cue::SkipToEnd},
                              {0, Cue::Close}},
                             6};
const Member kReadyAimFiranha{155, true, false, true, true, {{40, Cue::JumpOn}, {35, Cue::JumpOff}, {0, Cue::Close}}, 3};
const Member kVozudiMyBeloved{210, false, true, false, false, {{150, Cue::JumpOn}, {60, Cue::JumpOff}, {0, Cue::Close}}, 3};

struct MinigameIntro : kwl::Frame {
    void Create(const Member& m);
    void Step(const Member& m);
    void Close(const Member& m);
    void Jump(double held);
};

void MinigameIntro::Jump(double held) {
    for (auto player : With(Obj(a::pPlayer))) self[action_Cutscene] = held;
}

void MinigameIntro::Create(const Member& m) {
    EventInherited();
    self[timeRemaining] = m.start;
    if (m.locksLanding) {
        for (auto player : With(Obj(a::pPlayer))) self[check_LANDING] = kLandingOff;
    }
    if (m.turnsFirst) self[isActive] = 0;
}

void MinigameIntro::Step(const Member& m) {
    if (m.turnsFirst && Eq(self[isActive], 0)) {
        self[isActive] += 1;
        for (auto player : With(Obj(a::pPlayer))) Call(set_Direction, 1, 1);
        return;
    }
    if (Not(self[timeRemaining]) || IsTrue(global[g::room_JustStarted])) return;
    self[timeRemaining] -= 1;
    Val left = self[timeRemaining];
    if (m.walksIn && Lt(left, kWalkInFirst) && Gt(left, kWalkInLast)) {
        // Companions (isPlayer 0) stay where they are.
        for (auto player : With(Obj(a::pPlayer))) self[x] += self[isPlayer];
        Call(camera_BringOnScreen);
    }
    for (int i = 0; i < m.cueCount; ++i) {
        const CueAt& cue = m.cues[i];
        if (!Eq(left, cue.value)) continue;
        switch (cue.action) {
            case Cue::JumpOn: Jump(1); break;
            case Cue::JumpOff: Jump(0); break;
            case Cue::SkipToEnd: self[timeRemaining] = 1; break;
            case Cue::Close: self[alarm][0] = kCloseDelay; break;
        }
        break;
    }
}

void MinigameIntro::Close(const Member& m) {
    Call(music_setTrack, 1, 0);
    Call(music_FocusLayer, 0, 0);
    Call(music_Fade, 1, 0, 1);
    for (auto player : With(Obj(a::pPlayer))) {
        if (Not(self[isPlayer])) continue;
        Val controlled = self[id];
        Call(fn::instance_create_depth, self[x], self[y], self[depth], Obj(a::oMovement_Finish));
        if (m.clearsDespawn) {
            for (auto zone : With(Obj(a::oForcedDespawn))) {
                if (IsTrue(Call(fn::place_meeting, self[x], self[y], controlled))) {
                    Call(object_Destroy);
                    break;
                }
            }
        }
        break;
    }
    global[g::timer_Stop] = 0;
    Call(object_Destroy);
}

template <const Member& M>
struct IntroCreate : MinigameIntro {
    void Run() { Create(M); }
};
template <const Member& M>
struct IntroStep : MinigameIntro {
    void Run() { Step(M); }
};
template <const Member& M>
struct IntroClose : MinigameIntro {
    void Run() { Close(M); }
};

}  // namespace

KWL_EVENT_FRAME(kwl_Object_oCutscene_MINIGAME_CHIME_RUNNERS_Create_0, IntroCreate<kChimeRunners>);
KWL_EVENT_FRAME(kwl_Object_oCutscene_MINIGAME_CHIME_RUNNERS_Step_0, IntroStep<kChimeRunners>);
KWL_EVENT_FRAME(kwl_Object_oCutscene_MINIGAME_CHIME_RUNNERS_Alarm_0, IntroClose<kChimeRunners>);
KWL_EVENT_FRAME(kwl_Object_oCutscene_MINIGAME_HOP_PRINCE_Create_0, IntroCreate<kHopPrince>);
KWL_EVENT_FRAME(kwl_Object_oCutscene_MINIGAME_HOP_PRINCE_Step_0, IntroStep<kHopPrince>);
KWL_EVENT_FRAME(kwl_Object_oCutscene_MINIGAME_HOP_PRINCE_Alarm_0, IntroClose<kHopPrince>);
KWL_EVENT_FRAME(kwl_Object_oCutscene_MINIGAME_QUICK_PIP_RUNNER_Create_0, IntroCreate<kQuickPipRunner>);
KWL_EVENT_FRAME(kwl_Object_oCutscene_MINIGAME_QUICK_PIP_RUNNER_Step_0, IntroStep<kQuickPipRunner>);
KWL_EVENT_FRAME(kwl_Object_oCutscene_MINIGAME_QUICK_PIP_RUNNER_Alarm_0, IntroClose<kQuickPipRunner>);
KWL_EVENT_FRAME(kwl_Object_oCutscene_MINIGAME_READY_AIM_FIRANHA_Create_0, IntroCreate<kReadyAimFiranha>);
KWL_EVENT_FRAME(kwl_Object_oCutscene_MINIGAME_READY_AIM_FIRANHA_Step_0, IntroStep<kReadyAimFiranha>);
KWL_EVENT_FRAME(kwl_Object_oCutscene_MINIGAME_READY_AIM_FIRANHA_Alarm_0, IntroClose<kReadyAimFiranha>);
KWL_EVENT_FRAME(kwl_Object_oCutscene_MINIGAME_VOZUDI_MY_BELOVED_Create_0, IntroCreate<kVozudiMyBeloved>);
KWL_EVENT_FRAME(kwl_Object_oCutscene_MINIGAME_VOZUDI_MY_BELOVED_Step_0, IntroStep<kVozudiMyBeloved>);
KWL_EVENT_FRAME(kwl_Object_oCutscene_MINIGAME_VOZUDI_MY_BELOVED_Alarm_0, IntroClose<kVozudiMyBeloved>);
