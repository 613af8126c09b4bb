// Button prompts on the stand-in package: the trigger's activation window,
// what its step queues and when it lets go, its mute decision and clearing
// rules; the prompt object's layout of a frame's requests (opening scale,
// dropped requests, resets), the timed prompt's slide, the room end, and a
// room prompt drawn where it was asked for.
#include <string>
#include <vector>

#include "tests/game/StageDraw.h"

namespace {

constexpr double kKey = 38;

class Prompts : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        if (HasFatalFailure()) return;
        global[g::pause_All] = 0;
        global[g::room_JustStarted] = 0;
        global[g::option_Debug_Presentation] = 0;
        global[g::stageType_OnEntry] = 4;
        global[g::controls_LastDevice] = 0;
        global[g::binding_Up][0] = kKey;
        global[g::binding_Jump][0] = 32;
        global[g::binding_Confirm][0] = 13;
        prompt = Create(0, 0, a::oGUI_ButtonPrompt);
    }
    Val Trigger(double x, double y) {
        Val t = Create(x, y, a::oButtonPrompt);
        Of(t)[sprite_index] = Spr(kBox);
        return t;
    }
    Val Grounded(double x, double y) {
        Val p = Player(x, y, 0);
        Of(p)[onGround] = 1;
        Of(p)[state_MOUNT_ID] = -4;
        Of(p)[isDuck] = 0;
        return p;
    }
    // One frame of the player's contact with the trigger.
    void Touch(const Val& trigger, const Val& player) {
        for (auto t : frame->With(trigger)) {
            for (auto p : frame->With(player)) frame->Call(fn::event_perform, 4, a::oButtonPrompt);
        }
    }
    void Run(const Val& inst, int kind, int subtype) {
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, kind, subtype);
    }
    void EndStep() { Run(prompt, 3, 2); }
    void Request(double binding, double px, double py) {
        for (double v : {binding, px, py}) frame->Call(fn::ds_queue_enqueue, Of(prompt)[queue_ButtonPrompts], v);
    }
    double Queued() { return Real(frame->Call(fn::ds_queue_size, Of(prompt)[queue_ButtonPrompts])); }
    Val prompt;
};

// The default window activates in the 37th qualifying frame; a window set to
// 1 after creation still counts 36 the first time, then 1. While active, the
// trigger's step queues the binding above its player; a player off the
// ground lets it go and re-arms it; a player gone leaves it as it is.
TEST_F(Prompts, TriggerActivatesAfterItsWindowAndQueuesWhileItsPlayerStays) {
    Val t = Trigger(100, 100);
    Of(t)[collisionClear_Window] = 1;
    Val p = Grounded(100, 100);
    for (int n = 0; n < 36; ++n) Touch(t, p);
    EXPECT_FALSE(IsTrue(Of(t)[isActive]));
    Touch(t, p);
    EXPECT_TRUE(IsTrue(Of(t)[isActive]));
    EXPECT_TRUE(Eq(Of(t)[collisionTarget], Of(p)[id]));

    Run(t, 3, 0);
    ASSERT_EQ(Queued(), 3);
    Val q = Of(prompt)[queue_ButtonPrompts];
    EXPECT_EQ(Real(frame->Call(fn::ds_queue_dequeue, q)), kKey);
    EXPECT_EQ(Real(frame->Call(fn::ds_queue_dequeue, q)), 100);
    EXPECT_EQ(Real(frame->Call(fn::ds_queue_dequeue, q)), 70);

    Of(p)[onGround] = 0;
    Of(p)[baseState] = 0;
    Run(t, 3, 0);
    EXPECT_EQ(Queued(), 0);
    EXPECT_FALSE(IsTrue(Of(t)[isActive]));
    EXPECT_EQ(Real(Of(t)[collisionClear]), 1);
    Of(p)[onGround] = 1;
    Touch(t, p);
    EXPECT_FALSE(IsTrue(Of(t)[isActive]));
    Touch(t, p);
    EXPECT_TRUE(IsTrue(Of(t)[isActive]));

    // Its player gone, it queues nothing and stays active.
    frame->Call(fn::instance_destroy, p);
    Run(t, 3, 0);
    EXPECT_EQ(Queued(), 0);
    EXPECT_TRUE(IsTrue(Of(t)[isActive]));
}

// A, B, C made together and visited in that order (the runner's order of a
// with over the object), B overlapping A and C
// only B: B is muted (A before it is audible and overlaps it), C stays
// audible (its visit stops at the muted B). In quiet stages every trigger is
// muted.
TEST_F(Prompts, MuteDecisionSilencesOnlyTriggersOverlappingAnAudibleOne) {
    for (int n = 0; n < 3; ++n) Trigger(0, 0);
    std::vector<Val> t;
    for (auto each : frame->With(Obj(a::oButtonPrompt))) t.push_back(frame->self[id]);
    ASSERT_EQ(t.size(), 3u);
    const double at[] = {0, 10, 24};
    for (int n = 0; n < 3; ++n) Of(t[n])[x] = at[n];
    for (const Val& each : t) Run(each, 2, 0);
    EXPECT_EQ(Real(Of(t[0])[mute]), 0);
    EXPECT_EQ(Real(Of(t[1])[mute]), 1);
    EXPECT_EQ(Real(Of(t[2])[mute]), 0);
    global[g::stageType_OnEntry] = 3;
    Run(t[0], 2, 0);
    EXPECT_EQ(Real(Of(t[0])[mute]), 1);
}

// Each condition's clearing rule retires the trigger, but only where it
// overlaps the in-view region.
TEST_F(Prompts, ClearingRulesRetireTheTriggerInView) {
    struct Case {
        const char* name;
        Val condition, clearing;
        double mount, state, attack, facing;
        bool cleared;
    };
    const Val none = -4;
    const Val vorido = Obj(a::oVorido);
    const Case cases[] = {
        {"state reached", -1, 5, -4, 5, 0, 1, true},
        {"state not reached", -1, 5, -4, 4, 0, 1, false},
        {"duck condition never clears", 7, 7, -4, 7, 0, 1, false},
        {"mount attack", vorido, 35, a::oVorido, 0, 35, 1, true},
        {"mount attack, other mount", vorido, 35, a::kZiv, 0, 35, 1, false},
        {"mount facing left", vorido, -9999, a::oVorido, 0, 0, -1, true},
        {"mount facing right", vorido, -9999, a::oVorido, 0, 0, 1, false},
        {"never cleared", Obj(a::kRivaza), 5, -4, 5, 0, 1, false},
        {"projectile exists", Obj(a::kRirar), Obj(a::kFallingShot), -4, 0, 0, 1, true},
        {"projectile missing", Obj(a::kZader), Obj(a::kBouncingShot), -4, 0, 0, 1, false},
    };
    Val region = Create(200, 100, a::oStage_InView);
    Of(region)[sprite_index] = Spr(kBox);
    Create(-500, -500, a::kFallingShot);
    Val p = Grounded(400, 400);
    for (const Case& c : cases) {
        Of(p)[state_MOUNT_ID] = c.mount < 0 ? none : Obj(int32_t(c.mount));
        Of(p)[state] = c.state;
        Of(p)[substate_ATTACK] = c.attack;
        Of(p)[object_Direction] = c.facing;
        for (double at : {100.0, 200.0}) {
            Val t = Trigger(at, 100);
            Of(t)[condition] = c.condition;
            Of(t)[clearCondition] = c.clearing;
            Run(t, 3, 0);
            EXPECT_EQ(Active(t), !(c.cleared && at == 200)) << c.name << " at " << at;
            if (Active(t)) frame->Call(fn::instance_destroy, t);
        }
    }
}

// A new prompt opens over six frames; requests out of view or unbound are
// taken and dropped; a frame without prompts restarts only slot 0 (unless a
// transition is in its pause phase); while the menu is open nothing shows
// and the requests wait.
TEST_F(Prompts, LaysOutAFramesRequestsIntoSlots) {
    const double opening[] = {0.15, 0.225, 0.3375, 0.50625, 0.759375, 1.1390625, 1};
    for (double scale : opening) {
        Request(-1, 100, 100);
        Request(kKey, 1000, 1000);
        Request(kKey, 100, 100);
        Request(kKey, 200, 50);
        EndStep();
        EXPECT_NEAR(Real(Of(prompt)[yScale][0]), scale, 1e-9);
    }
    EXPECT_EQ(Queued(), 0);
    EXPECT_TRUE(IsTrue(Of(prompt)[visible]));
    ASSERT_EQ(Real(Of(prompt)[aLength]), 2);
    const double row[] = {200, 50, kKey, 1};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Real(Of(prompt)[drawButtons][1][k]), row[k]) << k;

    Val cover = Create(0, 0, a::oGUI_ScreenTransition);
    Of(cover)[isActive] = 0.5;
    EndStep();
    EXPECT_EQ(Real(Of(prompt)[yScale][0]), 1);
    frame->Call(fn::instance_destroy, cover);
    EndStep();
    EXPECT_FALSE(IsTrue(Of(prompt)[visible]));
    EXPECT_NEAR(Real(Of(prompt)[yScale][0]), 0.1, 1e-9);
    EXPECT_EQ(Real(Of(prompt)[yScale][1]), 1);

    Val menu = Create(-9999, -9999, a::oMenu);
    Request(kKey, 100, 100);
    EndStep();
    EXPECT_FALSE(IsTrue(Of(prompt)[visible]));
    EXPECT_EQ(Queued(), 3);
    frame->Call(fn::instance_destroy, menu);
}

// Set to 60, the timed prompt stays hidden for 59 frames, shows at y 186,
// rests at 168 nine frames later and, answered, sinks 2 pixels a frame. Only
// the confirm prompt type shows the confirm binding. Room start ends it;
// room end drops pending requests.
TEST_F(Prompts, TimedPromptSlidesInAndOut) {
    Of(prompt)[promptType] = kwl::Frame::AssetRef(REF_SOUND, a::kSoundPromptType);
    Of(prompt)[promptTimer] = 60;
    for (int n = 0; n < 59; ++n) {
        EndStep();
        EXPECT_FALSE(IsTrue(Of(prompt)[visible])) << n;
    }
    EndStep();
    EXPECT_TRUE(IsTrue(Of(prompt)[visible]));
    EXPECT_EQ(Real(Of(prompt)[drawOffset_X]), 308);
    EXPECT_EQ(Real(Of(prompt)[drawOffset_Y]), 186);
    EXPECT_EQ(Real(Of(prompt)[drawBinding]), 32);
    for (int n = 0; n < 9; ++n) EndStep();
    EXPECT_EQ(Real(Of(prompt)[drawOffset_Y]), 168);
    EndStep();
    EXPECT_EQ(Real(Of(prompt)[drawOffset_Y]), 168);
    Of(prompt)[prompted] = 1;
    Of(prompt)[promptType] = kwl::Frame::AssetRef(REF_SOUND, a::kPromptTypeConfirm);
    EndStep();
    EndStep();
    EXPECT_EQ(Real(Of(prompt)[drawOffset_Y]), 172);
    EXPECT_EQ(Real(Of(prompt)[drawBinding]), 13);

    Run(prompt, 7, 4);
    EXPECT_EQ(Real(Of(prompt)[promptTimer]), 0);
    EXPECT_EQ(Real(Of(prompt)[prompted]), 0);
    Request(kKey, 100, 100);
    Run(prompt, 7, 5);
    EXPECT_EQ(Queued(), 0);
    EXPECT_EQ(Real(Of(prompt)[aLength]), 0);
}

// A room prompt laid out at (100, 100) is drawn there by the Draw event.
TEST_F(Prompts, DrawsARoomPromptWhereItWasAsked) {
    auto covered = [&](int32_t s) {
        int count = 0;
        for (int py = 80; py < 120; py += 2) {
            for (int px = 80; px < 130; px += 2) {
                Val v = frame->Call(surface_getpixel_ext, kwl::Frame::AssetRef(REF_SURFACE, s), px, py);
                count += (uint32_t(ToReal(v)) >> 24) != 0;
            }
        }
        return count;
    };
    for (int n = 0; n < 8; ++n) {
        Request(kKey, 100, 100);
        EndStep();
    }
    EXPECT_GT(covered(DrawnOn(prompt, 8, 0, 320, 180, SURFACE_RGBA8UNORM, 0)), 0);
    Request(kKey, 250, 20);
    EndStep();
    EXPECT_EQ(covered(DrawnOn(prompt, 8, 0, 320, 180, SURFACE_RGBA8UNORM, 0)), 0);
}

}  // namespace
