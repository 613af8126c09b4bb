// The room and view rows of the built-in variable table read and write the
// current room of a package built with the package builder; the frame rate
// behind room_speed; the answers without a room.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/input/IO_Main.h"
#include "runner/run/MainLoop.h"
#include "tests/room/RoomFixture.h"

namespace {

using roomtest::RoomGame;

// The index for a row named without an array index, cast to the int32_t that Number and Set pass
// on.
constexpr int32_t kWhole = static_cast<int32_t>(kIndexWholeValue);

// Holds only the latest report, since each one overwrites the last. Tests clear it before
// installing CaptureError, so a report left by an earlier test cannot satisfy a check.
std::string g_lastError;
void CaptureError(const char* text) { g_lastError = text; }

class RoomVariables : public RoomGame {
protected:
    void SetUp() override {
        RoomGame::SetUp();
        // Neighbouring fields get different values, so a row wired to the wrong field shows up.
        // Views 0 and 1 differ in x (5 and 70), which lets the index tests tell a fallback to view
        // 0 from a real read of view 1.
        pack::RoomInfo room;
        room.name = "rmFirst";
        room.width = 300;
        room.height = 200;
        room.speed = 45;
        room.viewsEnabled = true;
        room.views.resize(8);
        room.views[0].x = 5;
        room.views[1].visible = true;
        room.views[1].x = 70;
        room.views[1].portWidth = 320;
        ASSERT_TRUE(Load({room}));
        ASSERT_NE(Enter(0), nullptr);
    }

    // A failed read is recorded but does not stop the test: out starts zeroed, so it can still be
    // converted and freed.
    static double Number(const char* name, int32_t index = kWhole) {
        RValue out{};
        EXPECT_TRUE(BuiltinVar_Get(nullptr, Variable_FindIdByName(name), index, &out)) << name;
        const double d = Value_ToReal(&out);
        Value_Free(&out);
        return d;
    }
    // Hands back the row's own answer unchecked, so a test can expect a refusal as well as a
    // success.
    static bool Set(const char* name, double d, int32_t index = kWhole) {
        RValue v{};
        Value_InitReal(&v, d);
        return BuiltinVar_Set(nullptr, Variable_FindIdByName(name), index, &v);
    }
};

TEST_F(RoomVariables, RoomRowsReadAndWriteTheCurrentRoom) {
    EXPECT_EQ(Number("room_width"), 300);
    EXPECT_EQ(Number("room_height"), 200);
    EXPECT_EQ(Number("view_enabled"), 1);
    EXPECT_EQ(Number("room_persistent"), 0);
    EXPECT_EQ(Number("room"), 0);
    EXPECT_EQ(Number("room_first"), 0);

    // 512.5 lies midway between 512 and 513; rounding halves up would give 513.
    ASSERT_TRUE(Set("room_width", 512.5));  // ties to even
    EXPECT_EQ(CurrentRoom->width, 512);
    EXPECT_EQ(Number("room_width"), 512);
    // Being nonzero is not enough to count as true: 0.4 switches off the views that SetUp switched
    // on.
    ASSERT_TRUE(Set("view_enabled", 0.4));
    EXPECT_FALSE(CurrentRoom->viewsEnabled);

    RValue caption{};
    Value_InitString(&caption, "Level 1");
    ASSERT_TRUE(BuiltinVar_Set(nullptr, Variable_FindIdByName("room_caption"), kWhole, &caption));
    // The caller's value is released before the checks, so they also show that the room's caption
    // outlives it.
    Value_Free(&caption);
    ASSERT_NE(CurrentRoom->caption, nullptr);
    EXPECT_STREQ(CurrentRoom->caption, "Level 1");
    ASSERT_TRUE(Set("room_caption", 3));  // not a string: cleared
    EXPECT_EQ(CurrentRoom->caption, nullptr);
}

TEST_F(RoomVariables, ViewArraysTakeTheIndexAndFallBackToViewZero) {
    EXPECT_EQ(Number("view_xview", 1), 70);
    EXPECT_EQ(Number("view_wport", 1), 320);
    EXPECT_EQ(Number("view_visible", 1), 1);
    EXPECT_EQ(Number("view_xview", 9), 5);  // outside 0..7: view 0
    EXPECT_EQ(Number("view_xview", -1), 5);

    // 12.25 has an exact float form, so the value survives the trip through the float field and
    // back to double.
    ASSERT_TRUE(Set("view_xview", 12.25, 1));
    EXPECT_EQ(CurrentRoom->views[1]->xview, 12.25f);
    EXPECT_EQ(Number("view_xview", 1), 12.25);
    ASSERT_TRUE(Set("view_hport", 99.5, 1));  // ports are whole numbers
    EXPECT_EQ(CurrentRoom->views[1]->hport, 100);
    // Writes fall back as reads do: index 20 lands on view 0.
    ASSERT_TRUE(Set("view_yview", 3, 20));
    EXPECT_EQ(CurrentRoom->views[0]->yview, 3.0f);
}

TEST_F(RoomVariables, RoomSpeedSetsTheFrameRateAndRefusesZero) {
    // The comparison is exact, so a rate narrowed to float on the way would fail it.
    ASSERT_TRUE(Set("room_speed", 60.3));  // the rate is not rounded
    EXPECT_EQ(g_GameSpeed.framesPerSecond.load(), 60.3);
    EXPECT_EQ(Number("room_speed"), 60.3);
    ASSERT_TRUE(Set("room_speed", 50));
    EXPECT_EQ(g_GameSpeed.framesPerSecond.load(), 50.0);
    EXPECT_EQ(Number("room_speed"), 50);
    g_lastError.clear();
    Error_SetReportHandler(CaptureError);
    // The limit is tested on the rounded value although the stored rate is not rounded: 0.4 is
    // above 0 but is refused, and the 50 set before stays.
    EXPECT_FALSE(Set("room_speed", 0.4));  // rounds to 0
    Error_SetReportHandler(nullptr);
    EXPECT_EQ(g_lastError, "Trying to set the room speed to a value <= 0.");
    EXPECT_EQ(Number("room_speed"), 50);
}

TEST_F(RoomVariables, MouseRowsReadThePointersRoomPositionWholePart) {
    IO_SetDeviceWindowPosition(0, 37, 21);
    // Compared with the input module's own room position, so the test does not depend on how the
    // window maps to the room.
    EXPECT_EQ(Number("mouse_x"), trunc(Input_GetDeviceRoomX(0)));
    EXPECT_EQ(Number("mouse_y"), trunc(Input_GetDeviceRoomY(0)));
    EXPECT_EQ(Number("mouse_x"), trunc(Number("mouse_x")));
}

TEST_F(RoomVariables, ReadOnlyRowsRefuseWrites) {
    g_lastError.clear();
    Error_SetReportHandler(CaptureError);
    EXPECT_FALSE(Set("view_current", 3));
    Error_SetReportHandler(nullptr);
    EXPECT_EQ(g_lastError, "unable to set built in variable view_current\n");
}

// A view's surface is written as a surface reference: a reference of another
// type is reported and leaves no surface id of its own; a number is an id.
TEST_F(RoomVariables, ViewSurfaceTakesASurfaceReference) {
    const int32_t id = Variable_FindIdByName("view_surface_id");
    RValue v{};
    Value_InitRefTyped(&v, REF_SURFACE, 4);
    // This test creates no surface 4; the row takes the index as given.
    ASSERT_TRUE(BuiltinVar_Set(nullptr, id, 1, &v));
    EXPECT_EQ(CurrentRoom->views[1]->surfaceId, 4);
    RValue read{};
    ASSERT_TRUE(BuiltinVar_Get(nullptr, id, 1, &read));
    EXPECT_EQ(Value_Kind(&read), VALUE_REF);
    EXPECT_EQ(Value_RefType(&read), uint32_t(REF_SURFACE));
    EXPECT_EQ(Value_RefIndex(&read), 4);
    EXPECT_TRUE(Set("view_surface_id", 6, 1));
    EXPECT_EQ(CurrentRoom->views[1]->surfaceId, 6);

    g_lastError.clear();
    Error_SetReportHandler(CaptureError);
    Value_InitRefTyped(&v, REF_SPRITE, 4);
    BuiltinVar_Set(nullptr, id, 1, &v);
    Error_SetReportHandler(nullptr);
    EXPECT_NE(g_lastError.find("expecting a surface"), std::string::npos) << g_lastError;
    // Neither the sprite's index 4 nor the earlier surface 6 remains.
    EXPECT_EQ(CurrentRoom->views[1]->surfaceId, -1);
}

TEST_F(RoomVariables, WithoutARoomTheRowsAnswerTheirDefaults) {
    // The room is only set aside. Number and Set use no fatal assertions, so a failed check below
    // still reaches the line that puts it back.
    CRoom* room = CurrentRoom;
    CurrentRoom = nullptr;
    EXPECT_EQ(Number("room_width"), -1);
    EXPECT_EQ(Number("view_enabled"), -1);
    EXPECT_EQ(Number("view_current"), -1);
    EXPECT_EQ(Number("view_xview", 1), -1);
    // The camera row is the exception here: it answers 0 where the others answer -1.
    EXPECT_EQ(Number("view_camera", 1), 0);
    EXPECT_TRUE(Set("room_width", 10));  // nothing to write to
    EXPECT_TRUE(Set("view_xview", 10, 1));
    CurrentRoom = room;
    // The width from SetUp shows that the write of 10 did not reach the room set aside.
    EXPECT_EQ(CurrentRoom->width, 300);
}

}  // namespace
