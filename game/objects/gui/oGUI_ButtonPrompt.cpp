// The prompt object, oGUI_ButtonPrompt: one per stage. Anything that wants a
// prompt shown appends a request (binding code, x, y in the room) to its
// queue_ButtonPrompts during the frame; its end step takes every request of
// the frame, lays out the ones in view as slots 0, 1, 2 ... (each opening over
// a few frames) and its Draw event draws them as key caps or pad icons. A
// timed prompt, started by the bonus transition, rises into the bottom-right
// corner of the screen and is drawn in Draw GUI; once answered it sinks away.
// While the menu is open or in presentation mode nothing is shown and the
// requests wait in the queue.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

constexpr double kWhite = 16777215;
constexpr double kDrawEvent = 8;
constexpr double kDrawGuiEvent = 64;
constexpr double kUnbound = -1;
// A new slot opens from this height, growing by half each frame.
constexpr double kOpeningScale = 0.1;
constexpr double kOpeningGrowth = 1.5;
constexpr double kPressPhase = 12;
// The transition's pause phase: a frame without prompts then keeps the
// slots' animation as it was.
constexpr double kTransitionPause = 0.5;
// The timed prompt's resting place on the GUI, how far below it it starts,
// and how fast it slides.
constexpr double kTimedX = 308;
constexpr double kTimedY = 168;
constexpr double kTimedDrop = 20;
constexpr double kTimedSlide = 2;
// Room prompts are laid out centred, the timed prompt right-aligned.
constexpr double kRoomAlign = 1;
constexpr double kTimedAlign = 2;

// The end step: the frame's requests, the slots' layout, the timed prompt.
struct PromptEndStep : kwl::Frame {
    void Run();
    void LayOut(const Val& n);
    void ResetSlots();
    void Timed();
};

void PromptEndStep::Run() {
    Call(text_Variables, 9999 + global[g::room_JustStarted]);
    Val n = Call(fn::ds_queue_size, self[queue_ButtonPrompts]);
    self[draw] = (Gt(n, 0) || Eq(self[promptTimer], 1)) && Not(Call(fn::instance_exists, Obj(a::oMenu))) &&
                 Not(global[g::option_Debug_Presentation]);
    self[visible] = self[draw];
    if (IsTrue(self[draw])) {
        LayOut(n);
    } else {
        ResetSlots();
    }
    int shown = ToInt(self[aLength]);
    for (int s = 0; s < shown; ++s) {
        Call(store_Binding, self[drawButtons][s][0], self[drawButtons][s][1], s, self[drawButtons][s][2],
             self[bStartFrame][s], self[drawButtons][s][3], kRoomAlign, kDrawEvent, undefined);
    }
    if (Ne(self[promptTimer], 0)) Timed();
    self[bdLength] = Call(fn::array_length, self[bDesign]);
}

// Every request of the frame is taken; those out of view or unbound are
// dropped, the others take the next slot.
void PromptEndStep::LayOut(const Val& n) {
    self[drawButtons] = -1;
    self[aLength] = 0;
    for (Val i = 0; Lt(i, n); i += 3) {
        Val b = Call(fn::ds_queue_dequeue, self[queue_ButtonPrompts]);
        Val px = Call(fn::ds_queue_dequeue, self[queue_ButtonPrompts]);
        Val py = Call(fn::ds_queue_dequeue, self[queue_ButtonPrompts]);
        if (Not(Call(inView, px, py, 0)) || Eq(b, kUnbound)) continue;
        Val slot = self[aLength];
        if (Ge(slot, self[bLength])) {
            self[bStartFrame][slot] = 0;
            self[yScale][slot] = kOpeningScale;
            self[buttonFrame][slot] = 0;
            self[buttonFrameCountdown][slot] = kPressPhase;
            self[buttonFrameLast][slot] = kPressPhase;
            self[bLength] = Call(fn::array_length, self[buttonFrame]);
        }
        self[bStartFrame][slot] = 0;
        if (Lt(self[yScale][slot], 1)) {
            self[yScale][slot] *= kOpeningGrowth;
        } else {
            self[yScale][slot] = 1;
        }
        self[drawButtons][slot][0] = px;
        self[drawButtons][slot][1] = py;
        self[drawButtons][slot][2] = b;
        self[drawButtons][slot][3] = Abs(global[g::pause_All] - 1);
        self[aLength] = slot + 1;
    }
}

// A frame without prompts restarts the slots' opening and press animation,
// unless a screen transition is in its pause phase (the room is changing
// under a covered screen).
void PromptEndStep::ResetSlots() {
    bool reset = true;
    for (auto transition : With(Obj(a::oGUI_ScreenTransition))) reset = Ne(self[isActive], kTransitionPause);
    if (reset) {
        self[buttonFrame][0] = 0;
        self[buttonFrameCountdown][0] = kPressPhase;
        self[yScale][0] = kOpeningScale;
        int last = ToInt(self[aLength]);
        for (int s = 0; s < last; ++s) {
            self[bStartFrame][s] = 0;
            self[buttonFrame][s] = 0;
            self[buttonFrameCountdown][s] = kPressPhase;
        }
    }
    self[aLength] = 0;
}

// The timed prompt waits out its countdown below the screen, then rises to
// its place; answered, it sinks away. It always takes slot 0.
void PromptEndStep::Timed() {
    if (Gt(self[promptTimer], 1)) {
        self[promptY] = kTimedDrop;
        self[promptTimer] -= 1;
    } else {
        if (IsTrue(self[prompted])) {
            self[promptY] += kTimedSlide;
        } else if (Gt(self[promptY], 0)) {
            self[promptY] -= kTimedSlide;
        }
        self[drawOffset_X] = kTimedX;
        self[drawOffset_Y] = kTimedY + self[promptY];
        Val device = global[g::controls_LastDevice] * 2;
        if (Eq(self[promptType], Snd(a::kPromptTypeConfirm))) {
            self[drawBinding] = global[g::binding_Confirm][device];
        } else {
            self[drawBinding] = global[g::binding_Jump][device];
        }
    }
    self[bStartFrame][0] = 0;
    Call(store_Binding, self[drawOffset_X], self[drawOffset_Y], 0, self[drawBinding], self[bStartFrame][0], 1, kTimedAlign,
         kDrawGuiEvent, undefined);
}

}  // namespace

KWL_EVENT(kwl_Object_oGUI_ButtonPrompt_Create_0) {
    Call(object_Variables);
    Call(text_Variables);
    Call(binding_Variables);
    Call(store_Text, 0, 0, " "_s, 1, kWhite, 0, undefined, undefined, undefined, undefined, kDrawEvent);
    Call(store_Text, 0, 0, " "_s, 1, kWhite, 0, undefined, undefined, undefined, undefined, kDrawGuiEvent);
    self[draw] = 0;
    self[drawButtons] = -1;
    self[bdLength] = 0;
    // The countdown's value, so that a layout made before the first showing
    // starts the prompt below its place.
    self[promptY] = kTimedDrop;
}

KWL_EVENT_FRAME(kwl_Object_oGUI_ButtonPrompt_Step_2, PromptEndStep);

KWL_EVENT(kwl_Object_oGUI_ButtonPrompt_Other_4) {
    self[promptTimer] = 0;
    self[prompted] = 0;
}

// Room end: requests do not outlive their room.
KWL_EVENT(kwl_Object_oGUI_ButtonPrompt_Other_5) {
    Call(fn::ds_queue_destroy, self[queue_ButtonPrompts]);
    self[aLength] = 0;
    self[queue_ButtonPrompts] = -1;
    self[queue_ButtonPrompts] = Call(fn::ds_queue_create);
    Call(clear_Surface_Text);
}

KWL_EVENT(kwl_Object_oGUI_ButtonPrompt_Draw_0) {
    int shown = ToInt(self[aLength]);
    for (int s = 0; s < shown; ++s) {
        Call(draw_Binding, self[drawButtons][s][0], self[drawButtons][s][1], s, self[drawButtons][s][2],
             self[bStartFrame][s], self[drawButtons][s][3], kRoomAlign);
    }
    Call(draw_TextSurface);
}

KWL_EVENT(kwl_Object_oGUI_ButtonPrompt_Draw_64) {
    if (Ne(self[promptTimer], 0)) {
        Call(draw_Binding, self[drawOffset_X], self[drawOffset_Y], 0, self[drawBinding], self[bStartFrame][0], 1,
             kTimedAlign);
    }
    Call(draw_TextSurface);
}
