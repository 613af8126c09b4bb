// The camera and view built-ins: results, defaults and their error texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/gfx/Camera.h"
#include "runner/room/Room.h"
#include "tests/gfx/GfxFixture.h"

namespace {

using gfxtest::FreeResult;
using gfxtest::Reals;
using vt::Real;

// Looks a built-in up by name, fetches its routine from the function table and runs it on argv.
// Tests use this directly when the kind of the result matters, as with references and undefined;
// Number below serves where a plain number is enough.
RValue Call(const char* name, std::vector<RValue> argv = {}) {
    int32_t id = -1;
    // Finding camera_create tells whether the camera built-ins are already in the table, so they
    // are registered on the first call that misses it and not again for every call.
    if (!Function_FindIdByName("camera_create", &id)) Camera_RegisterBuiltins();
    BuiltinRoutine routine = nullptr;
    EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
    Builtin_GetEntry(id, nullptr, &routine, nullptr);
    // The result starts as undefined, so a routine that writes nothing to it gives undefined, not
    // a leftover value.
    RValue result = vt::Undefined();
    // An unknown name has already failed the test above without ending it, hence the null check
    // before the jump.
    if (routine) routine(&result, nullptr, nullptr, int(argv.size()), argv.data());
    return result;
}

// Calls a built-in and keeps only the numeric value of its result. The number must be read before
// the result is freed.
double Number(const char* name, std::vector<RValue> argv = {}) {
    RValue r = Call(name, std::move(argv));
    const double d = Value_ToReal(&r);
    FreeResult(&r);
    return d;
}

// Builds a script array of n rising numbers: ArrayValue(16, 1) holds 1 to 16. It is filled from
// the last index down, so the first store is already at the highest index. The tests release the
// array with FreeResult.
RValue ArrayValue(int n, double first) {
    RValue v = vt::ArrayOf(Array_Create());
    for (int i = n - 1; i >= 0; --i) {
        RValue e = Real(first + i);
        Value_SetArrayElement(&v, &e, nullptr, i);
    }
    return v;
}

class CameraBuiltinsTest : public ::testing::Test {
protected:
    // Cameras, the active and default choice and the list of reports live outside the fixture, so
    // each test first drops what an earlier one may have left. Reports are then captured as text
    // for the tests to compare.
    void SetUp() override {
        Camera_FreeAll();
        vt::g_reports.clear();
        Error_SetReportHandler(vt::CaptureReport);
    }
    void TearDown() override {
        Error_SetReportHandler(nullptr);
        Camera_FreeAll();
        // A test may leave this pointing at a room local to its own body, which must not be seen
        // by the next test.
        CurrentRoom = nullptr;
    }
};

// Each row makes one bad call and expects exactly its own text and a result of -1.
TEST_F(CameraBuiltinsTest, WrongArgumentsReportTheirTextsAndGiveTheDefault) {
    const double id = Number("camera_create");
    RValue text = vt::Text("x");
    RValue number = Real(3);
    // One entry short of the 16 a matrix needs, and its first entry is 0, which differs from the 1
    // checked in the projection after the loop.
    RValue shortArray = ArrayValue(15, 0);
    // The rows share text and shortArray, so these are freed once, after the loop has used them
    // all.
    const struct {
        const char* name;
        std::vector<RValue> args;
        const char* report;
    } cases[] = {
        {"camera_create", {Real(1)}, "camera_create() - doesn't take any arguments"},
        {"camera_create_view", {Real(0), Real(0), Real(10)}, "camera_create_view() - must have at least 4 arguments"},
        {"camera_apply", {}, "camera_apply() - wrong number of arguments"},
        {"camera_destroy", {Real(id), Real(1)}, "camera_destroy() - wrong number of arguments"},
        {"camera_set_view_pos", {Real(id), Real(1)}, "camera_set_view_pos() - wrong number of arguments"},
        {"camera_get_view_x", {}, "camera_get_view_x() - wrong number of arguments"},
        {"view_get_camera", {}, "view_get_camera() - wrong number of arguments"},
        {"view_set_xport", {Real(0)}, "view_set_xport() - wrong number of arguments"},
        {"camera_set_view_mat", {Real(id), number}, "camera_set_view_mat() - array invalid (has it been created properly?)"},
        {"camera_set_proj_mat", {Real(id), shortArray}, "camera_set_proj_mat() - must be 16 entries in array"},
        {"camera_copy_transforms", {Real(99), Real(id)}, "camera_copy_transforms() - camera to copy to doesn't exist"},
        {"camera_copy_transforms", {Real(id), Real(99)}, "camera_copy_transforms() - camera to copy from doesn't exist"},
        {"camera_copy_transforms", {Real(id), Real(id)},
         "camera_copy_transforms() - source and destination cameras are the same"},
        {"camera_set_begin_script", {Real(id), text}, "camera_set_begin_script :: invalid script reference"},
    };
    for (const auto& c : cases) {
        vt::g_reports.clear();
        RValue r = Call(c.name, std::vector<RValue>(c.args));
        // Comparing the whole list, not just its first entry, makes a missing report or a second
        // one fail as well.
        EXPECT_EQ(vt::g_reports, std::vector<std::string>{c.report}) << c.name;
        EXPECT_EQ(Value_ToReal(&r), -1) << c.name;
        FreeResult(&r);
    }
    // Nothing was changed by the refused calls.
    CCamera* cam = Camera_Get(int32_t(id));
    EXPECT_EQ(Value_ToReal(&cam->beginScript), -1);
    // Element 0 is still the 1 of a new camera; had the short array been copied before its length
    // was checked, it would be 0.
    EXPECT_FLOAT_EQ(cam->projection[0], 1);
    FreeResult(&text);
    FreeResult(&shortArray);

    // An id that names no camera does nothing, without a report.
    vt::g_reports.clear();
    EXPECT_EQ(Number("camera_get_view_x", {Real(42)}), -1);
    EXPECT_EQ(Number("camera_set_view_pos", {Real(42), Real(1), Real(2)}), -1);
    EXPECT_TRUE(vt::g_reports.empty());
}

TEST_F(CameraBuiltinsTest, CreateViewSetsTheRectangleAndFollowSettings) {
    // With only four arguments the rest take defaults: angle 0, no target (-1), speed -1 and
    // border 0.
    const double a = Number("camera_create_view", {Real(10), Real(20), Real(320), Real(240)});
    EXPECT_EQ(Number("camera_get_view_x", {Real(a)}), 10);
    EXPECT_EQ(Number("camera_get_view_height", {Real(a)}), 240);
    EXPECT_EQ(Number("camera_get_view_angle", {Real(a)}), 0);
    EXPECT_EQ(Number("camera_get_view_speed_x", {Real(a)}), -1);
    EXPECT_EQ(Number("camera_get_view_border_y", {Real(a)}), 0);
    EXPECT_EQ(Number("camera_get_view_target", {Real(a)}), -1);

    // The full order is x, y, width, height, angle, target, speed x, speed y, border x, border y.
    // The distinct values 3 to 7 show up any two that get swapped.
    const double b = Number("camera_create_view", {Real(0), Real(0), Real(100), Real(50), Real(45), Real(3), Real(4),
                                                   Real(5), Real(6), Real(7)});
    EXPECT_EQ(Number("camera_get_view_angle", {Real(b)}), 45);
    EXPECT_EQ(Number("camera_get_view_speed_x", {Real(b)}), 4);
    EXPECT_EQ(Number("camera_get_view_speed_y", {Real(b)}), 5);
    EXPECT_EQ(Number("camera_get_view_border_x", {Real(b)}), 6);
    EXPECT_EQ(Number("camera_get_view_border_y", {Real(b)}), 7);
    // A target that is an object index comes back as an instance reference.
    RValue target = Call("camera_get_view_target", {Real(b)});
    EXPECT_EQ(Value_Kind(&target), uint32_t(VALUE_REF));
    EXPECT_EQ(Value_RefType(&target), uint32_t(REF_INSTANCE));
    EXPECT_EQ(Value_RefIndex(&target), 3);

    // Setters of the rectangle mark the camera dirty; reading a matrix rebuilds it.
    Call("camera_set_view_pos", {Real(b), Real(40), Real(60)});
    // The angle goes from 45 back to 0 so that the view matrix is a plain move. Its centre is then
    // 40 + 100 / 2 = 90 and 60 + 50 / 2 = 85.
    Call("camera_set_view_angle", {Real(b), Real(0)});
    // This must be checked before the matrix is read, because the read clears the flag.
    EXPECT_TRUE(Camera_Get(int32_t(b))->dirty);
    std::vector<double> view = Reals(Call("camera_get_view_mat", {Real(b)}));
    ASSERT_EQ(view.size(), 16u);
    EXPECT_FALSE(Camera_Get(int32_t(b))->dirty);
    EXPECT_NEAR(view[12], -90, 1e-4);  // the centre (90, 85) moved to the origin
    EXPECT_NEAR(view[13], -85, 1e-4);
    // The projection as the device gets it: flipped vertically.
    std::vector<double> proj = Reals(Call("camera_get_proj_mat", {Real(b)}));
    ASSERT_EQ(proj.size(), 16u);
    // The scale is 2 over the view's size: 2 / 100 = 0.02 across and 2 / 50 = 0.04 down, the
    // latter negated by the flip.
    EXPECT_NEAR(proj[0], 2.0 / 100, 1e-6);
    EXPECT_NEAR(proj[5], -2.0 / 50, 1e-6);

    // A matrix set by script is kept as given.
    RValue m = ArrayValue(16, 1);
    Call("camera_set_view_mat", {Real(a), m});
    // Releasing the array before reading back shows that the camera's matrix does not depend on
    // the caller still holding it.
    FreeResult(&m);
    std::vector<double> set = Reals(Call("camera_get_view_mat", {Real(a)}));
    ASSERT_EQ(set.size(), 16u);
    EXPECT_EQ(set[0], 1);
    EXPECT_EQ(set[15], 16);

    // Copying takes the rectangle and matrices, not the target.
    Call("camera_copy_transforms", {Real(a), Real(b)});
    // Camera a began at x 10 with border 0 and now has b's 40 and 6, so the borders travel with
    // the rectangle. Its target stays -1 although b's is 3.
    EXPECT_EQ(Number("camera_get_view_x", {Real(a)}), 40);
    EXPECT_EQ(Number("camera_get_view_border_x", {Real(a)}), 6);
    EXPECT_EQ(Number("camera_get_view_target", {Real(a)}), -1);
    // The matrix set by script had 13 here; the copy replaces it with b's.
    EXPECT_NEAR(Reals(Call("camera_get_view_mat", {Real(a)}))[12], -90, 1e-4);
    EXPECT_TRUE(vt::g_reports.empty());
}

TEST_F(CameraBuiltinsTest, ActiveDefaultAndScripts) {
    const double a = Number("camera_create");
    const double b = Number("camera_create");
    EXPECT_EQ(Number("camera_get_active"), -1);
    // The active camera is set directly here, not through a built-in.
    Camera_SetActive(Camera_Get(int32_t(b)));
    EXPECT_EQ(Number("camera_get_active"), b);
    Call("camera_destroy", {Real(b)});
    // Destroying the active camera must also clear the active choice, or it would go on naming a
    // freed camera.
    EXPECT_EQ(Number("camera_get_active"), -1);
    EXPECT_EQ(Camera_Get(int32_t(b)), nullptr);

    EXPECT_EQ(Number("camera_get_default"), -1);
    RValue r = Call("camera_set_default", {Real(a)});
    EXPECT_EQ(Value_Kind(&r), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Number("camera_get_default"), a);
    Call("camera_set_default", {Real(b)});  // destroyed: the default stays
    EXPECT_EQ(Number("camera_get_default"), a);

    // A script given as a number reads back as a number, while one given as a reference, as below,
    // keeps its type and index.
    Call("camera_set_end_script", {Real(a), Real(4)});
    EXPECT_EQ(Number("camera_get_end_script", {Real(a)}), 4);
    RValue ref = vt::Ref(REF_SCRIPT, 2);
    Call("camera_set_update_script", {Real(a), ref});
    RValue got = Call("camera_get_update_script", {Real(a)});
    EXPECT_EQ(Value_RefType(&got), uint32_t(REF_SCRIPT));
    EXPECT_EQ(Value_RefIndex(&got), 2);
    EXPECT_EQ(Number("camera_get_begin_script", {Real(a)}), -1);
    EXPECT_TRUE(vt::g_reports.empty());
}

TEST_F(CameraBuiltinsTest, ViewsOfTheCurrentRoom) {
    // Without a room: getters give -1 (0 for the camera), setters do nothing.
    EXPECT_EQ(Number("view_get_xport", {Real(0)}), -1);
    EXPECT_EQ(Number("view_get_camera", {Real(0)}), 0);
    // With no room there is nothing to store into, so this call only has to return without a
    // report.
    Call("view_set_visible", {Real(0), Real(1)});

    CRoom room;
    CurrentRoom = &room;
    Call("view_set_xport", {Real(2), Real(10.6)});
    EXPECT_EQ(room.views[2]->xport, 11);  // the nearest integer
    EXPECT_EQ(Number("view_get_xport", {Real(2)}), 11);
    // View numbers outside 0..7 address view 0.
    for (double v : {8.0, -1.0}) {
        Call("view_set_hport", {Real(v), Real(123)});
        EXPECT_EQ(room.views[0]->hport, 123) << v;
        // Cleared so that the second pass, with -1, cannot succeed on the 123 left by the first.
        room.views[0]->hport = 0;
    }
    // Visibility is not a test for nonzero: 0.6 turns the view on and 0.4 turns it off.
    Call("view_set_visible", {Real(3), Real(0.6)});
    EXPECT_TRUE(room.views[3]->visible);
    EXPECT_EQ(Number("view_get_visible", {Real(3)}), 1);
    Call("view_set_visible", {Real(3), Real(0.4)});
    EXPECT_FALSE(room.views[3]->visible);

    const double cam = Number("camera_create");
    Call("view_set_camera", {Real(1), Real(cam)});
    EXPECT_EQ(Number("view_get_camera", {Real(1)}), cam);
    // The manager's list is one ahead of the view number: the camera of view 1 sits in slot 2.
    EXPECT_EQ(g_CameraManager.viewCameras[2], Camera_Get(int32_t(cam)));

    Call("view_set_surface_id", {Real(4), vt::Ref(REF_SURFACE, 6)});
    EXPECT_EQ(room.views[4]->surfaceId, 6);
    Call("view_set_surface_id", {Real(4), Real(2.6)});
    EXPECT_EQ(room.views[4]->surfaceId, 3);  // a number: its nearest integer
    // View 5 was given no surface, and the getter still answers with a surface reference, of index
    // -1.
    RValue s = Call("view_get_surface_id", {Real(5)});
    EXPECT_EQ(Value_RefType(&s), uint32_t(REF_SURFACE));
    EXPECT_EQ(Value_RefIndex(&s), -1);
    EXPECT_TRUE(vt::g_reports.empty());
}

// A camera with a perspective projection, applied, gives a view area of the
// whole current room; without a room a unit one.
TEST_F(CameraBuiltinsTest, APerspectiveCameraAppliedViewsTheWholeRoom) {
    int32_t id = -1;
    // The matrix built-in used below is not among those that Call registers, so this group has to
    // be registered before it is looked up.
    if (!Function_FindIdByName("gpu_push_state", &id)) Graphics3D_RegisterBuiltins();
    const double cam = Number("camera_create");
    RValue proj = Call("matrix_build_projection_perspective", {Real(4), Real(3), Real(1), Real(100)});
    Call("camera_set_proj_mat", {Real(cam), proj});
    FreeResult(&proj);
    CRoom room;
    room.width = 300;
    room.height = 200;
    // The cast gives both entries of the list one type, which the loop needs. The room comes
    // first, so the unit area of the second pass cannot be mistaken for the 300 by 200 left by the
    // first.
    for (CRoom* current : {&room, static_cast<CRoom*>(nullptr)}) {
        CurrentRoom = current;
        Call("camera_apply", {Real(cam)});
        const GR_ViewArea area = GR_GetViewArea();
        EXPECT_EQ(area.x, 0);
        EXPECT_EQ(area.y, 0);
        EXPECT_EQ(area.w, current != nullptr ? 300 : 1);
        EXPECT_EQ(area.h, current != nullptr ? 200 : 1);
    }
    EXPECT_TRUE(vt::g_reports.empty());
}

}  // namespace
