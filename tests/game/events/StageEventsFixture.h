// The stage events' fixture: the stage test fixture with the scripts whose
// effects lie elsewhere (sounds, music, prompts, transitions, the menu)
// swapped for recorders, players that can use doors, and the runner's event
// dispatch at hand for the touches a test makes itself.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runner/object/Event_Dispatch.h"
#include "tests/game/CallRecord.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"

namespace evtest {

// Every recorded call, in order, as name(arguments); the object index of
// each caller alongside.
extern std::vector<std::string> calls;
extern std::vector<int> callers;
// What a recorder answers, by script name.
extern std::map<std::string, Val> answers;

// The calls whose name starts with prefix; those made by instances of
// object.
std::vector<std::string> CallsOf(const std::string& prefix);
std::vector<std::string> CallsBy(int object, const std::string& prefix);
// Swaps the recorded scripts for their recorders and clears the record.
void Install(std::vector<std::unique_ptr<gametest::ScriptSwap>>& swaps);

}  // namespace evtest

namespace {

// Event kinds and subkinds of the runner's dispatch.
constexpr int kCreateEvent = 0;
constexpr int kAlarmEvent = 2;
constexpr int kStepEvent = 3;
constexpr int kCollisionEvent = 4;
constexpr int kOtherEvent = 7;
constexpr int kRoomStart = 4;
constexpr int kRoomEnd = 5;
constexpr int kAnimationEnd = 7;

class Events : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        evtest::Install(swaps);
        PlainPlayerFrame();
        global[g::timer_Stop] = 0;
    }
    void TearDown() override {
        swaps.clear();
        evtest::answers.clear();
        Stage::TearDown();
    }

    // Runs an event of inst with other as the other instance.
    void Fire(const Val& inst, const Val& with, int type, int subtype) {
        ASSERT_TRUE(Event_PerformOnInstance(Instance_FindById(ToInt(inst)), Instance_FindById(ToInt(with)), type,
                                            subtype));
    }
    // A controlled player standing on the ground, able to use doors.
    Val DoorPlayer(double x, double y, int number) {
        Val p = Player(x, y, number);
        Of(p)[isDead] = 0;
        Of(p)[onGround] = 1;
        Of(p)[act_Up] = 0;
        Of(p)[action_Cutscene] = 0;
        Of(p)[state_MOUNT_ID] = -4;
        return p;
    }
    Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
    Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }
    bool Exists(const Val& inst) { return IsTrue(frame->Call(fn::instance_exists, inst)); }
    double Count(int32_t object) { return Real(frame->Call(instance_number, Obj(object))); }

    std::vector<std::unique_ptr<gametest::ScriptSwap>> swaps;
};

}  // namespace
