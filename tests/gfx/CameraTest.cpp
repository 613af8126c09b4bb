// The camera table: slot placement and growth, destroying, the matrices a
// camera builds for its rectangle, and the table in saved games.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runner/code/Code_Call.h"
#include "runner/code/Code_Main.h"
#include "runner/gfx/Camera.h"
#include "runner/gfx/Matrix.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferValue.h"
#include "runner/room/Room.h"

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { Camera_FreeAll(); }
    void TearDown() override { Camera_FreeAll(); }

    CCameraManager& m = g_CameraManager;
};

// Where a room point lands in clip space through the camera.
void ToClip(const CCamera* c, float x, float y, float out[4]) {
    Matrix_TransformVertex(c->viewProjection, x, y, 0, 1, out);
}

TEST_F(CameraTest, NewCamerasTakeFreeSlotsAndTheTableDoubles) {
    EXPECT_EQ(m.CreateCamera()->id, 0);
    EXPECT_EQ(m.capacity, 1);
    EXPECT_EQ(m.CreateCamera()->id, 1);
    EXPECT_EQ(m.capacity, 2);
    EXPECT_EQ(m.CreateCamera()->id, 2);
    EXPECT_EQ(m.capacity, 4);
    m.DestroyCamera(1);
    EXPECT_EQ(Camera_Get(1), nullptr);
    EXPECT_EQ(m.CreateCamera()->id, 1);  // the freed slot is reused

    // Slots below the first-free start stay for the package's cameras.
    m.firstFreeStart = 3;
    m.DestroyCamera(0);
    EXPECT_EQ(m.CreateCamera()->id, 3);
    EXPECT_EQ(m.CreateCamera()->id, 4);
    EXPECT_EQ(m.capacity, 8);
}

// The search for a free slot skips the taken ones below the lowest free slot;
// whatever frees a slot (one camera, every camera, a room's end) lets the
// next camera take the lowest free slot again.
TEST_F(CameraTest, EveryFreedSlotIsFoundAgainLowestFirst) {
    for (int i = 0; i < 6; ++i) m.CreateCamera();
    m.DestroyCamera(4);
    m.DestroyCamera(2);
    EXPECT_EQ(m.CreateCamera()->id, 2);
    EXPECT_EQ(m.CreateCamera()->id, 4);
    EXPECT_EQ(m.CreateCamera()->id, 6);
    // A camera placed at an id fills that slot only.
    m.DestroyCamera(1);
    ASSERT_TRUE(m.InsertAt(new CCamera(), 0));
    EXPECT_EQ(m.CreateCamera()->id, 1);
    m.DestroyCameras();
    EXPECT_EQ(m.CreateCamera()->id, 0);
    EXPECT_EQ(m.CreateCamera()->id, 1);
    // Package views take slots 0..2, a room's copies the next ones: after the
    // room's end its copies' slots are taken again.
    CRoomView view;
    view.wview = 64;
    view.hview = 48;
    m.DestroyCameras();
    for (int i = 0; i < 3; ++i) m.CreateFromView(view);
    m.firstFreeStart = m.cachedSlot;
    EXPECT_EQ(m.CloneForView(0)->id, 3);
    EXPECT_EQ(m.CloneForView(1)->id, 4);
    m.RoomEnd();
    EXPECT_EQ(m.CreateCamera()->id, 3);
}

// A camera rebuilt for the same rectangle as the one before takes the same
// matrices; one that differs from it in anything (position, size, angle,
// a negative zero, the projection's kind) gets the matrices a rebuild from
// scratch gives.
TEST_F(CameraTest, ARebuildMatchesAFreshBuildWhateverWasBuiltBefore) {
    auto place = [](CCamera* c, float x, float y, float w, float h, float angle, bool perspective) {
        c->viewX = x;
        c->viewY = y;
        c->viewWidth = w;
        c->viewHeight = h;
        c->angle = angle;
        c->projection[11] = perspective ? 1.0f : 0.0f;
    };
    // Bit for bit: a zero's sign counts.
    auto matrices = [](const CCamera* c) {
        std::vector<uint32_t> all;
        for (const float* mx : {c->projection, c->view, c->viewProjection, c->invProjection, c->invView,
                                c->invViewProjection}) {
            for (int i = 0; i < 16; ++i) {
                uint32_t bits;
                memcpy(&bits, &mx[i], sizeof bits);
                all.push_back(bits);
            }
        }
        all.push_back(c->plain2D ? 1 : 0);
        return all;
    };
    struct Case {
        float x, y, w, h, angle;
        bool perspective;
    };
    const Case base{10, 20, 320, 180, 0, false};
    const Case cases[] = {
        base,
        {11, 20, 320, 180, 0, false},
        {10, 21, 320, 180, 0, false},
        {10, 20, 330, 180, 0, false},
        {10, 20, 320, 190, 0, false},
        {10, 20, 320, 180, 30, false},
        {10, 20, 320, 180, -0.0f, false},
        {10, 20, 320, 180, 0, true},
    };
    for (const Case& c : cases) {
        // The rectangle after the base one, and after an unrelated one.
        CCamera* before = m.CreateCamera();
        place(before, base.x, base.y, base.w, base.h, base.angle, base.perspective);
        before->Rebuild();
        CCamera* afterBase = m.CreateCamera();
        place(afterBase, c.x, c.y, c.w, c.h, c.angle, c.perspective);
        afterBase->Rebuild();
        CCamera* other = m.CreateCamera();
        place(other, 500, 600, 64, 64, 45, !c.perspective);
        other->Rebuild();
        CCamera* fresh = m.CreateCamera();
        place(fresh, c.x, c.y, c.w, c.h, c.angle, c.perspective);
        fresh->Rebuild();
        EXPECT_EQ(matrices(afterBase), matrices(fresh)) << c.x << " " << c.y << " " << c.w << " " << c.h << " "
                                                        << c.angle << " " << c.perspective;
        EXPECT_FALSE(afterBase->dirty);
    }
}

TEST_F(CameraTest, InsertAtGrowsAndReplaces) {
    m.CreateCamera();
    // Beyond the table: twice the capacity, or the id + 16 when that is short.
    ASSERT_TRUE(m.InsertAt(new CCamera(), 1));
    EXPECT_EQ(m.capacity, 2);
    ASSERT_TRUE(m.InsertAt(new CCamera(), 10));
    EXPECT_EQ(m.capacity, 26);
    EXPECT_EQ(Camera_Get(10)->id, 10);

    auto* replacement = new CCamera();
    replacement->viewX = 7;
    Camera_SetActive(Camera_Get(10));
    ASSERT_TRUE(m.InsertAt(replacement, 10));
    EXPECT_EQ(Camera_Get(10), replacement);
    EXPECT_EQ(Camera_GetActive(), nullptr);  // the camera it replaced was active

    EXPECT_FALSE(m.InsertAt(new CCamera(), -2));
    EXPECT_EQ(m.InsertAt(new CCamera(), -1), true);
    EXPECT_NE(Camera_Get(2), nullptr);  // -1 places like a new camera
}

TEST_F(CameraTest, DestroyingClearsActiveAndFallback) {
    CCamera* fallback = m.GetFallbackCamera();
    EXPECT_EQ(m.GetFallbackCamera(), fallback);
    Camera_SetActive(fallback);
    EXPECT_EQ(Camera_GetActive(), fallback);
    m.DestroyCamera(fallback->id);
    EXPECT_EQ(Camera_GetActive(), nullptr);
    EXPECT_NE(m.GetFallbackCamera(), nullptr);
    m.DestroyCamera(-1);  // nothing
}

TEST_F(CameraTest, RectangleCornersMapToTheClipCorners) {
    CCamera* c = m.CreateCamera();
    c->viewX = 100;
    c->viewY = 50;
    c->viewWidth = 200;
    c->viewHeight = 100;
    c->Rebuild();
    EXPECT_TRUE(c->plain2D);
    EXPECT_FALSE(c->dirty);
    float p[4];
    ToClip(c, 200, 100, p);  // the centre
    EXPECT_NEAR(p[0], 0, 1e-5);
    EXPECT_NEAR(p[1], 0, 1e-5);
    ToClip(c, 300, 150, p);
    EXPECT_NEAR(std::fabs(p[0]), 1, 1e-5);
    EXPECT_NEAR(std::fabs(p[1]), 1, 1e-5);
    float back[4];
    Matrix_TransformVertex(c->invViewProjection, p[0], p[1], p[2], 1, back);
    EXPECT_NEAR(back[0] / back[3], 300, 1e-3);
    EXPECT_NEAR(back[1] / back[3], 150, 1e-3);

    // What the window's point mapping reads: port corners (y down) to room
    // corners and back.
    float m[16];
    EXPECT_FALSE(Camera_GetViewProjection(c->id + 1, true, m));
    ASSERT_TRUE(Camera_GetViewProjection(c->id, true, m));
    Matrix_TransformVertex(m, -1, -1, 0, 1, p);
    EXPECT_NEAR(p[0], 100, 1e-3);
    EXPECT_NEAR(p[1], 50, 1e-3);
    Matrix_TransformVertex(m, 1, 1, 0, 1, p);
    EXPECT_NEAR(p[0], 300, 1e-3);
    EXPECT_NEAR(p[1], 150, 1e-3);
    ASSERT_TRUE(Camera_GetViewProjection(c->id, false, m));
    Matrix_TransformVertex(m, 100, 150, 0, 1, p);  // bottom-left of the rectangle
    EXPECT_NEAR(p[0], -1, 1e-5);
    EXPECT_NEAR(p[1], 1, 1e-5);

    // Turned by 90 degrees, the rectangle's x axis lies along clip y.
    c->angle = 90;
    c->Rebuild();
    ToClip(c, 300, 100, p);  // right of the centre by half the width
    EXPECT_NEAR(p[0], 0, 1e-4);
    EXPECT_NEAR(std::fabs(p[1]), 2, 1e-4);  // half the width over half the height

    // A perspective projection stays perspective when the camera is rebuilt.
    float persp[16];
    Matrix_BuildPerspective(persp, 1, -0.5f, 1, 32000);
    c->SetProjMatrix(persp);
    EXPECT_FALSE(c->plain2D);
    c->viewX = 0;
    c->Rebuild();
    EXPECT_NE(c->projection[11], 0);
    EXPECT_FLOAT_EQ(c->view[14], 200);  // the eye stands the view width away
}

TEST_F(CameraTest, PerRoomCopiesEndWithTheirRoomUnlessKept) {
    CRoomView view;
    view.xview = 10;
    view.yview = 20;
    view.wview = 64;
    view.hview = 48;
    view.hborder = 8;
    view.hspeed = 3;
    view.object = 5;
    CCamera* packaged = m.CreateFromView(view);
    EXPECT_FLOAT_EQ(packaged->invView[12], 42);  // built around the centre
    EXPECT_EQ(packaged->target, 5);
    EXPECT_FLOAT_EQ(packaged->speedX, 3);
    m.firstFreeStart = m.cachedSlot;

    EXPECT_EQ(m.CloneForView(77), nullptr);
    CCamera* copy = m.CloneForView(packaged->id);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->madeForView);
    EXPECT_FLOAT_EQ(copy->borderX, 8);
    EXPECT_EQ(std::vector<float>(copy->view, copy->view + 16), std::vector<float>(packaged->view, packaged->view + 16));
    CCamera* kept = m.CloneForView(packaged->id);
    kept->kept = true;
    const int32_t copyId = copy->id, keptId = kept->id;
    m.RoomEnd();
    EXPECT_EQ(Camera_Get(copyId), nullptr);
    EXPECT_EQ(Camera_Get(keptId), kept);
    EXPECT_EQ(Camera_Get(packaged->id), packaged);  // the package's own camera stays
}

// ---- saved games ----

class CameraStateTest : public CameraTest {
protected:
    // Writes the table into a fresh buffer.
    void Save() {
        BufferValueStream out(&m_buffer);
        m.WriteState(&out);
    }
    bool Load(int32_t bytes = -1) {
        IBuffer cut(bytes < 0 ? m_buffer.usedSize : bytes, eBuffer_Grow, 1);
        m_buffer.CopyTo(0, cut.size, &cut, 0, false);
        BufferValueStream in(&cut);
        return m.ReadState(&in);
    }

    IBuffer m_buffer{0, eBuffer_Grow, 1};
};

void SetUpCamera(CCamera* c, float x) {
    c->viewX = x;
    c->viewY = 20;
    c->viewWidth = 320;
    c->viewHeight = 240;
    c->speedX = 4;
    c->speedY = -1;
    c->borderX = 32;
    c->borderY = 16;
    c->angle = 30;
    c->target = 100005;
    c->Rebuild();
}

TEST_F(CameraStateTest, RoundTripKeepsIdsFieldsAndFreeSlots) {
    CCamera* a = m.CreateCamera();
    m.CreateCamera();
    CCamera* c = m.CreateCamera();
    m.DestroyCamera(1);
    SetUpCamera(a, 10);
    SetUpCamera(c, 99.5f);
    c->dirty = true;
    RValue script;
    Value_InitReal(&script, 7);
    script.flags = 0;
    ASSERT_TRUE(a->SetScript(&a->beginScript, &script, "camera_set_begin_script"));
    RValue method;
    Value_InitUndefined(&method);
    method.flags = 0;
    Value_MakeEmptyMethod(&method);
    ASSERT_TRUE(c->SetScript(&c->updateScript, &method, "camera_set_update_script"));
    ASSERT_TRUE(c->SetScript(&c->endScript, &script, "camera_set_end_script"));
    std::vector<float> viewBefore(c->view, c->view + 16);
    std::vector<float> ivpBefore(a->invViewProjection, a->invViewProjection + 16);
    Save();
    Value_Free(&method);

    // Changes after the save are undone by the load.
    m.DestroyCamera(0);
    m.CreateCamera()->viewX = 5;
    m.CreateCamera();
    ASSERT_TRUE(Load());

    EXPECT_EQ(m.capacity, 4);
    ASSERT_NE(Camera_Get(0), nullptr);
    EXPECT_EQ(Camera_Get(1), nullptr);
    ASSERT_NE(Camera_Get(2), nullptr);
    EXPECT_EQ(Camera_Get(3), nullptr);
    const CCamera* ra = Camera_Get(0);
    const CCamera* rc = Camera_Get(2);
    EXPECT_EQ(ra->id, 0);
    EXPECT_EQ(rc->id, 2);
    EXPECT_FLOAT_EQ(rc->viewX, 99.5f);
    EXPECT_FLOAT_EQ(rc->viewY, 20);
    EXPECT_FLOAT_EQ(rc->viewWidth, 320);
    EXPECT_FLOAT_EQ(rc->viewHeight, 240);
    EXPECT_FLOAT_EQ(rc->speedX, 4);
    EXPECT_FLOAT_EQ(rc->speedY, -1);
    EXPECT_FLOAT_EQ(rc->borderX, 32);
    EXPECT_FLOAT_EQ(rc->borderY, 16);
    EXPECT_FLOAT_EQ(rc->angle, 30);
    EXPECT_EQ(rc->target, 100005);
    EXPECT_TRUE(rc->dirty);
    EXPECT_FALSE(ra->dirty);
    EXPECT_TRUE(rc->plain2D);
    EXPECT_EQ(std::vector<float>(rc->view, rc->view + 16), viewBefore);
    EXPECT_EQ(std::vector<float>(ra->invViewProjection, ra->invViewProjection + 16), ivpBefore);
    // Script ids come back as numbers; a method value comes back as none.
    EXPECT_EQ(Value_Kind(&ra->beginScript), uint32_t(VALUE_REAL));
    EXPECT_EQ(Value_ToReal(&ra->beginScript), 7);
    EXPECT_EQ(Value_ToReal(&rc->endScript), 7);
    EXPECT_EQ(Value_Kind(&rc->updateScript), uint32_t(VALUE_REAL));
    EXPECT_EQ(Value_ToReal(&rc->updateScript), -1);
    EXPECT_EQ(rc->proxy, nullptr);

    // New cameras go to the free slots of the loaded table.
    EXPECT_EQ(m.CreateCamera()->id, 1);
}

TEST_F(CameraStateTest, CutShortOrCorruptSaveLeavesTheTableAlone) {
    SetUpCamera(m.CreateCamera(), 1);
    SetUpCamera(m.CreateCamera(), 2);
    Save();
    m.DestroyCamera(0);
    CCamera* live = Camera_Get(1);
    live->viewX = 42;
    for (int32_t bytes : {0, 3, 8, 100, m_buffer.usedSize - 1}) {
        EXPECT_FALSE(Load(bytes)) << bytes;
        EXPECT_EQ(Camera_Get(1), live) << bytes;
        EXPECT_EQ(Camera_Get(0), nullptr) << bytes;
        EXPECT_FLOAT_EQ(live->viewX, 42) << bytes;
    }

    // A huge slot count or an id past the table is no saved camera table.
    IBuffer bad(0, eBuffer_Grow, 1);
    RValue n;
    Value_InitReal(&n, 1000000);
    n.flags = 0;
    bad.Write(eBuffer_S32, &n);
    BufferValueStream in(&bad);
    bad.Seek(eBufferSeek_Start, 0);
    EXPECT_FALSE(m.ReadState(&in));

    m_buffer.Seek(eBufferSeek_Start, 4 + 4);  // the first record's id
    Value_InitReal(&n, 5);
    m_buffer.Write(eBuffer_S32, &n);
    EXPECT_FALSE(Load());
    EXPECT_EQ(Camera_Get(1), live);
}

TEST_F(CameraStateTest, EmptyTableRoundTrips) {
    Save();
    m.CreateCamera();
    ASSERT_TRUE(Load());
    EXPECT_EQ(Camera_Get(0), nullptr);
    EXPECT_EQ(m.CreateCamera()->id, 0);
}

}  // namespace
