// The title background: the parallax controller's pointer deflection and
// progress dressing, the title pictures' layers and the title text's split
// and bob; the text box and the floating text.
#include <cmath>

#include "runner/code/Code_Function.h"
#include "tests/game/StageFixture.h"

namespace {

// The window as the parallax reads it: its size and the pointer.
struct FakeWindow {
    double width = 1280, height = 720, mouseX = 640, mouseY = 360;
};
FakeWindow g_window;

void Width(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_SetReal(r, g_window.width); }
void Height(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_SetReal(r, g_window.height); }
void MouseX(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_SetReal(r, g_window.mouseX); }
void MouseY(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_SetReal(r, g_window.mouseY); }
void NoPads(RValue* r, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_SetReal(r, 0); }

class Picture : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        if (HasFatalFailure()) return;
        g_window = FakeWindow();
        struct Fake {
            const char* name;
            int32_t id;
            BuiltinRoutine routine;
        } fakes[] = {{"window_get_width", fn::window_get_width.id, Width},
                     {"window_get_height", fn::window_get_height.id, Height},
                     {"window_mouse_get_x", fn::window_mouse_get_x.id, MouseX},
                     {"window_mouse_get_y", fn::window_mouse_get_y.id, MouseY},
                     {"gamepad_get_device_count", fn::gamepad_get_device_count.id, NoPads}};
        for (const auto& [name, id, routine] : fakes) {
            BuiltinRoutine saved = nullptr;
            Builtin_GetEntry(id, nullptr, &saved, nullptr);
            m_saved.push_back({name, saved});
            Builtin_Rebind(name, routine);
        }
        global[g::targetPlatform] = 0;
    }
    void TearDown() override {
        for (const auto& [name, routine] : m_saved) Builtin_Rebind(name, routine);
        Stage::TearDown();
    }
    // A title picture resting at (100, 50) that moves 5 pixels at full
    // deflection.
    Val Picture100() {
        Val p = Create(100, 50, a::oPicture_TitleScreenText_1);
        return p;
    }
    void EndStep(const Val& parallax) {
        for (auto each : frame->With(parallax)) frame->Call(fn::event_perform, 3, 2);
    }
    std::vector<std::pair<const char*, BuiltinRoutine>> m_saved;
};

// The pointer's place eases every picture a fifteenth of the way to its
// resting place shifted by the deflection times its displacement; the
// deflection is clamped, and a zero coordinate or size keeps the last one.
TEST_F(Picture, PointerDeflectionEasesThePictures) {
    Val picture = Picture100();
    EXPECT_EQ(V(picture, maxOffset), 5);
    Val parallax = Create(0, 0, a::oCutscene_TitleParallax);
    struct Case {
        const char* name;
        double width, mouseX;
        double target;  // the picture's target x
    } cases[] = {
        {"centre", 1280, 640, 100},
        {"right edge", 1280, 1280, 105},
        {"far left, clamped", 1280, -500, 95},
        {"pointer at 0 keeps the last x", 1280, 0, 95},
        {"window of no size keeps the last size", 0, 1280, 105},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Of(picture)[x] = 100;
        g_window.width = c.width;
        g_window.mouseX = c.mouseX;
        EndStep(parallax);
        EXPECT_NEAR(V(picture, x), 100 + (c.target - 100) / 15, 1e-4);  // single precision
    }
    // On a console the pointer moves nothing.
    global[g::targetPlatform] = 2;
    Of(picture)[x] = 100;
    g_window.mouseX = 1280;
    EndStep(parallax);
    EXPECT_EQ(V(picture, x), 100);
}

// Five steps after it is made outside the first room, the pictures are
// dressed by the current file's progress.
TEST_F(Picture, ProgressDressesThePictures) {
    struct Case {
        bool stage25, stage34;
        double paid;
        int32_t sprite668, sprite665;
        bool shown669;
    } cases[] = {
        {false, false, 10, -1, a::kSpriteTitleHutPaid, false},
        {true, false, 9, a::kSpriteTitle668Cleared, a::kSpriteTitleHutShortCleared, false},
        {true, true, 10, a::kSpriteTitle668AllCleared, a::kSpriteTitleHutPaidCleared, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stage25) + std::to_string(c.stage34));
        for (int n = 0; n < 140; ++n) global[g::array_StageClears][n] = 0;
        global[g::array_StageClears][(25 - 1) * 2] = c.stage25 ? 1 : 0;
        global[g::array_StageClears][(34 - 1) * 2] = c.stage34 ? 1 : 0;
        global[g::array_MothHut][0][0] = c.paid;
        global[g::array_MothHut][0][1] = 10;
        global[g::saveFile] = -1;
        Val p665 = Create(0, 0, a::kTitlePicture665);
        Val p668 = Create(0, 0, a::kTitlePicture668);
        Val p669 = Create(0, 0, a::kTitlePicture669);
        Of(p668)[sprite_index] = -1;
        Val parallax = Create(0, 0, a::oCutscene_TitleParallax);
        EXPECT_EQ(ToReal(Of(parallax)[names::alarm][0]), 5);
        for (auto each : frame->With(parallax)) frame->Call(fn::event_perform, 2, 0);
        EXPECT_EQ(ToReal(frame->Call(fn::real, Of(p668)[sprite_index])), c.sprite668);
        EXPECT_EQ(ToReal(frame->Call(fn::real, Of(p665)[sprite_index])), c.sprite665);
        EXPECT_EQ(IsTrue(Of(p669)[visible]), c.shown669);
        for (const Val& each : {p665, p668, p669, parallax}) frame->Call(fn::instance_destroy, each);
    }
}

// The title text splits once into nine instances, one frame each, each one
// depth further back, and bobs on a travelling wave.
TEST_F(Picture, TheTitleTextSplitsOnceAndBobs) {
    Val text = Picture100();
    const double depth0 = V(text, depth);
    for (int n = 0; n < 3; ++n) {
        for (auto each : frame->With(Obj(a::oPicture_TitleScreenText_1))) frame->Call(fn::event_perform, 3, 1);
    }
    ASSERT_EQ(ToReal(frame->Call(fn::instance_number, Obj(a::oPicture_TitleScreenText_1))), 9);
    global[g::frameCount_Room] = 0;
    for (auto each : frame->With(Obj(a::oPicture_TitleScreenText_1))) {
        const double word = ToReal(frame->self[isWord]);
        EXPECT_EQ(ToReal(frame->self[depth]), depth0 + word - 1);
        if (word > 1) {
            EXPECT_EQ(ToReal(frame->self[image_index]), word - 1);
        }
        frame->Call(fn::event_perform, 3, 0);
        EXPECT_NEAR(ToReal(frame->self[offsetY]), 2 * std::sin(word * 0.6), 1e-9);
    }
}

// The text box's defaults; a floating text moving up one pixel a step with
// 90 to travel and no end sprite goes in its 92nd begin step.
TEST_F(Picture, TextBoxAndFloatingText) {
    Val box = Create(10, 20, a::oTextBox);
    EXPECT_EQ(V(box, x), 12);
    EXPECT_EQ(V(box, y), 28);
    EXPECT_TRUE(IsString(Of(box)[text]));
    EXPECT_EQ(V(box, align), 1);
    EXPECT_EQ(V(box, colour), 16777215);

    Val floating = Create(50, 100, a::oTextEffect);
    Of(floating)[deleteDistance] = 90;
    Of(floating)[speed_V] = -1;
    int steps = 0;
    while (Active(floating) && steps < 200) {
        for (auto each : frame->With(floating)) frame->Call(fn::event_perform, 3, 1);
        ++steps;
    }
    EXPECT_EQ(steps, 92);
}

}  // namespace
