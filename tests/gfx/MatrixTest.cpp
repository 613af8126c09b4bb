// Matrix maths, the matrix built-ins and the script matrix stack, the device
// matrices and the view area derived from them.
#include <cmath>

#include "runner/gfx/Camera.h"
#include "runner/gfx/Matrix.h"
#include "tests/gfx/GfxFixture.h"

namespace {

using namespace gfxtest;
using vt::Real;

// Exercises the matrix code both through script built-ins run by Call and directly through the
// Matrix_ and GR_ functions. Matrices are sixteen numbers, row by row, with the translation in
// elements 12 to 14. Reals flattens a built-in's result for ExpectNear, while built-in errors
// collect in vt::g_reports, which a test expects to be empty or to hold one exact text. The script
// stack is cleared before each test, and the device matrices are shared state that each test sets
// before reading. The view area tests also follow the reverse path, from matrices back to an area.
std::vector<double> Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// An array value of reals; free with FreeResult.
RValue ArrayValue(const std::vector<double>& d) {
  RValue v = vt::ArrayOf(Array_Create());
  // Indices run down from the last, so the first write already addresses the highest one. The
  // signed index lets the loop stop at -1 and skip an empty vector.
  for (int i = int(d.size()) - 1; i >= 0; --i) {
    RValue e = Real(d[size_t(i)]);
    Value_SetArrayElement(&v, &e, nullptr, i);
  }
  return v;
}

// The size check is fatal so that the loop never indexes past the shorter vector, but it leaves
// only this helper; the calling test carries on.
void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << what << " element " << i;
}

class MatrixTest : public GfxTest {
 protected:
  // The stack tests count levels from an empty stack, so one left over from earlier would shift
  // the point at which a push is refused.
  void SetUp() override {
    GfxTest::SetUp();
    Matrix_StackClear();
  }
};

TEST_F(MatrixTest, BuildersMatchTheirFormulas) {
  const struct {
    const char* name;
    // For matrix_build these are position, rotation in degrees and scale. Rotation comes before
    // scale: with 90 degrees about z and scale (2, 3), the x axis turns to (0, -1) and then
    // stretches to (0, -3), which is the first row expected.
    std::vector<double> args;
    // Ortho 4 by 8 with depth 1 to 3 gives 2/4, 2/8, 1/(3-1) and -1/(3-1). Perspective gives
    // 3/(3-1) = 1.5 and -1*3/(3-1) = -1.5 for depth. A field of view of 90 has y scale 1/tan(45) =
    // 1, halved for x by the aspect of 2.
    std::vector<double> want;
  } cases[] = {
      {"matrix_build_identity", {}, Identity()},
      {"matrix_build", {5, 6, 7, 0, 0, 0, 1, 1, 1}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}},
      {"matrix_build", {0, 0, 0, 0, 0, 90, 2, 3, 1}, {0, -3, 0, 0, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"matrix_build_projection_ortho", {4, 8, 1, 3}, {0.5, 0, 0, 0, 0, 0.25, 0, 0, 0, 0, 0.5, 0, 0, 0, -0.5, 1}},
      {"matrix_build_projection_ortho", {0, 8, 1, 3}, Identity()},
      {"matrix_build_projection_ortho", {4, 8, 2, 2}, Identity()},
      {"matrix_build_projection_perspective", {4, 8, 1, 3}, {0.5, 0, 0, 0, 0, 0.25, 0, 0, 0, 0, 1.5, 1, 0, 0, -1.5, 0}},
      {"matrix_build_projection_perspective", {4, 8, 2, 2}, Identity()},
      {"matrix_build_projection_perspective_fov", {90, 2, 1, 3}, {0.5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.5, 1, 0, 0, -1.5, 0}},
      {"matrix_build_lookat", {0, 0, -10, 0, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1}},
  };
  for (const auto& c : cases) {
    std::vector<RValue> args;
    for (double d : c.args) args.push_back(Real(d));
    ExpectNear(Reals(Call(c.name, args)), c.want, c.name);
  }
  // The degenerate projections in the table, with zero ortho width or equal near and far planes,
  // give the identity without a report.
  EXPECT_TRUE(vt::g_reports.empty());
}

// a x b applies a first: translate by (10, 0, 0), then scale by 2.
TEST_F(MatrixTest, ProductsInversesAndVertices) {
  RValue t = Call("matrix_build", {Real(10), Real(0), Real(0), Real(0), Real(0), Real(0), Real(1), Real(1), Real(1)});
  RValue s = Call("matrix_build", {Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), Real(2), Real(2), Real(2)});
  RValue ts = Call("matrix_multiply", {t, s});
  // (1, 2, 3) moves to (11, 2, 3) and then doubles to (22, 4, 6). Scaling first would have given
  // 12 for x.
  ExpectNear(Reals(Call("matrix_transform_vertex", {ts, Real(1), Real(2), Real(3)})), {22, 4, 6}, "translate, then scale");
  // With w = 0 the translation drops out and only the scale acts. Passing w also makes the result
  // four numbers long instead of three.
  ExpectNear(Reals(Call("matrix_transform_vertex", {ts, Real(1), Real(2), Real(3), Real(0)})), {2, 4, 6, 0}, "w = 0");
  RValue inv = Call("matrix_inverse", {ts});
  ExpectNear(Reals(Call("matrix_transform_vertex", {inv, Real(22), Real(4), Real(6)})), {1, 2, 3}, "inverse");
  FreeResult(&inv);
  // An all-zero matrix has determinant 0 and so no inverse; the built-in answers undefined and
  // reports nothing.
  RValue singular = ArrayValue(std::vector<double>(16, 0));
  RValue none = Call("matrix_inverse", {singular});
  EXPECT_EQ(Value_Kind(&none), uint32_t(VALUE_UNDEFINED));
  RValue id = Call("matrix_build_identity");
  ExpectNear(Reals(Call("matrix_inverse", {id})), Identity(), "inverse of identity");
  EXPECT_TRUE(vt::g_reports.empty());

  RValue shortArray = ArrayValue({1, 2, 3});
  const struct {
    const char* name;
    std::vector<RValue> args;
    // Compared as a whole, so the built-in's name is part of the text only for those errors that
    // carry it.
    const char* text;
  } errors[] = {
      {"matrix_multiply", {t}, "Illegal argument count expected 2 got 1"},
      {"matrix_multiply", {t, Real(1)}, "Illegal argument type expected array"},
      {"matrix_multiply", {t, shortArray}, "Illegal matrix expected array with 16 elements"},
      {"matrix_inverse", {shortArray}, "matrix_inverse: Illegal matrix expected array with 16 elements"},
      {"matrix_transform_vertex", {shortArray, Real(1), Real(2), Real(3)}, "Illegal argument type"},
      {"matrix_get", {Real(3)}, "Illegal matrix type"},
      {"matrix_set", {Real(0), Real(1)}, "Illegal argument type, expecting matrix"},
      {"matrix_set", {Real(0), shortArray}, "Illegal matrix"},
      {"matrix_set", {Real(0)}, "matrix_set: Illegal argument count expected 2 got 1"},
      {"matrix_build_projection_ortho", {Real(1)}, "matrix_build_projection_ortho: Illegal argument count expected 4 got 1"},
      {"matrix_build_projection_perspective", {Real(0), Real(1), Real(1), Real(2)},
       "matrix_build_projection_perspective() - can't have width or height of zero"},
  };
  for (const auto& e : errors) {
    // Cleared for each case so that the count of 1 below speaks for this call alone.
    vt::g_reports.clear();
    RValue r = Call(e.name, e.args);
    ASSERT_EQ(vt::g_reports.size(), 1u) << e.name;
    EXPECT_EQ(vt::g_reports[0], e.text);
    FreeResult(&r);
  }
  // Rows of the error table share t and shortArray, so these have to outlive the loop.
  for (RValue* v : {&t, &s, &ts, &singular, &id, &shortArray}) FreeResult(v);
}

TEST_F(MatrixTest, ScriptStackHoldsFiftyLevels) {
  RValue t = Call("matrix_build", {Real(1), Real(0), Real(0), Real(0), Real(0), Real(0), Real(1), Real(1), Real(1)});
  RValue empty = Call("matrix_stack_is_empty");
  EXPECT_EQ(Value_ToReal(&empty), 1);
  // Each push multiplies its matrix with the current top instead of replacing it, so the
  // translations add up.
  for (int i = 0; i < 50; ++i) Call("matrix_stack_push", {t});
  EXPECT_TRUE(vt::g_reports.empty());
  std::vector<double> top = Reals(Call("matrix_stack_top"));
  EXPECT_NEAR(top[12], 50, 1e-4);  // fifty translations by 1
  // With fifty levels in use even a push without a matrix is refused, with a report.
  Call("matrix_stack_push");
  ASSERT_EQ(vt::g_reports.size(), 1u);
  EXPECT_EQ(vt::g_reports[0], "matrix_stack_push() - stack is full");
  // Ten pops more than there are levels: the surplus ones leave the identity at the bottom in
  // place.
  for (int i = 0; i < 60; ++i) Call("matrix_stack_pop");
  ExpectNear(Reals(Call("matrix_stack_top")), Identity(), "after popping past the bottom");
  empty = Call("matrix_stack_is_empty");
  EXPECT_EQ(Value_ToReal(&empty), 1);
  // Adds a level again, so that set has a pushed entry to overwrite and the later clear has one to
  // remove.
  Call("matrix_stack_push");
  Call("matrix_stack_set", {t});
  ExpectNear(Reals(Call("matrix_stack_top")), Reals(Call("matrix_build", {Real(1), Real(0), Real(0), Real(0), Real(0),
                                                                       Real(0), Real(1), Real(1), Real(1)})),
             "set");
  Call("matrix_stack_clear");
  empty = Call("matrix_stack_is_empty");
  EXPECT_EQ(Value_ToReal(&empty), 1);
  FreeResult(&t);
}

// matrix_get and matrix_set reach the device slots; GR_SetMatrices with only
// a projection keeps world x view.
TEST_F(MatrixTest, DeviceMatricesAndTheirProducts) {
  float world[16], view[16], projection[16], wv[16], before[16];
  Matrix_Build(world, 1, 2, 3, 0, 0, 0, 1, 1, 1);
  // A turn and a scale do not commute with the world's translation, so multiplying in the wrong
  // order would show in the product.
  Matrix_Build(view, 0, 0, 0, 0, 0, 30, 2, 2, 2);
  Matrix_BuildOrtho(projection, 10, 20, 1, 100);
  GR_SetMatrices(world, view, projection);
  GR_GetMatrix(MATRIX_WORLD_VIEW, before);
  Matrix_Multiply(wv, world, view);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(before[i], wv[i]);
  float other[16], full[16], got[16];
  Matrix_BuildOrtho(other, 4, 4, 1, 10);
  // A null pointer leaves that slot as it was, so world x view must equal the copy taken before.
  GR_SetMatrices(nullptr, nullptr, other);
  GR_GetMatrix(MATRIX_WORLD_VIEW, got);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(got[i], before[i]);
  // The full product is built from the old world x view and the new projection.
  Matrix_Multiply(full, wv, other);
  GR_GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, got);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(got[i], full[i]);
  std::vector<double> w = Reals(Call("matrix_get", {Real(MATRIX_WORLD)}));
  EXPECT_NEAR(w[13], 2, 1e-6);
  RValue m = ArrayValue({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 9, 8, 7, 1});
  Call("matrix_set", {Real(MATRIX_WORLD), m});
  EXPECT_FLOAT_EQ(GR_GetMatrixRef(MATRIX_WORLD)[12], 9);
  FreeResult(&m);
}

// View areas: matrices, cull bounds, and the area derived back from matrices.
TEST_F(MatrixTest, ViewAreaMatricesAndCullBounds) {
  GR_SetViewArea(10, 20, 100, 50, 0);
  GR_CullBounds b = GR_GetCullBounds();
  // An unrotated area is widened by 0.999 on each side for culling.
  EXPECT_FLOAT_EQ(b.left, 10 - 0.999f);
  EXPECT_FLOAT_EQ(b.top, 20 - 0.999f);
  EXPECT_FLOAT_EQ(b.right, 110 + 0.999f);
  EXPECT_FLOAT_EQ(b.bottom, 70 + 0.999f);
  // The area's corners land on clip-space corners, top edge at +1.
  float out[4];
  Matrix_TransformVertex(GR_GetMatrixRef(MATRIX_WORLD_VIEW_PROJECTION), 10, 20, 0, 1, out);
  EXPECT_NEAR(out[0] / out[3], -1, 1e-5);
  EXPECT_NEAR(out[1] / out[3], 1, 1e-5);
  Matrix_TransformVertex(GR_GetMatrixRef(MATRIX_WORLD_VIEW_PROJECTION), 110, 70, 0, 1, out);
  EXPECT_NEAR(out[0] / out[3], 1, 1e-5);
  EXPECT_NEAR(out[1] / out[3], -1, 1e-5);

  GR_SetViewArea(0, 0, 100, 50, 90);  // a quarter turn swaps width and height
  b = GR_GetCullBounds();
  // The turn is about the centre (50, 25), so x spans 50 - 25 to 50 + 25 and y spans 25 - 50 to 25
  // + 50. A rotated area gets no 0.999 margin.
  EXPECT_NEAR(b.left, 25, 1e-3);
  EXPECT_NEAR(b.top, -25, 1e-3);
  EXPECT_NEAR(b.right, 75, 1e-3);
  EXPECT_NEAR(b.bottom, 75, 1e-3);

  // The area comes back from its own matrices through matrix_set of the view
  // (which negates the projection's y axis before deriving it).
  const struct {
    float angle;
    bool checkAngle;
  } cases[] = {{0, true}, {30, false}};
  for (const auto& c : cases) {
    GR_SetViewArea(10, 20, 100, 50, c.angle);
    float view[16], projection[16];
    GR_GetMatrix(MATRIX_VIEW, view);
    GR_GetMatrix(MATRIX_PROJECTION, projection);
    // Overwrites the area and both matrices, so the values found below cannot be left over from
    // the first call.
    GR_SetViewArea(0, 0, 1, 1, 0);
    // The projection has to be in place before the view is set, because setting the view is what
    // derives the area from both.
    GR_SetMatrix(MATRIX_PROJECTION, projection);
    RValue m = ArrayValue(std::vector<double>(view, view + 16));
    Call("matrix_set", {Real(MATRIX_VIEW), m});
    FreeResult(&m);
    const GR_ViewArea a = GR_GetViewArea();
    EXPECT_NEAR(a.x, 10, 1e-2) << c.angle;
    EXPECT_NEAR(a.y, 20, 1e-2) << c.angle;
    EXPECT_NEAR(a.w, 100, 1e-2) << c.angle;
    EXPECT_NEAR(a.h, 50, 1e-2) << c.angle;
    if (c.checkAngle) {
      // The remainder makes a full turn count as 0.
      EXPECT_NEAR(std::fmod(a.angle, 360.0f), c.angle, 1e-2);
    }
  }

  // Under an applied camera whose projection turns the image (terms in
  // elements 1 and 4), matrix_set of the view takes the device's flip back
  // off the projection and finds the area applying the camera gave.
  CCamera* camera = g_CameraManager.CreateCamera();
  camera->viewX = 10;
  camera->viewY = 20;
  camera->viewWidth = 100;
  camera->viewHeight = 50;
  camera->Rebuild();
  float turn[16], ortho[16], turned[16];
  Matrix_Build(turn, 0, 0, 0, 0, 0, 30, 1, 1, 1);
  Matrix_BuildOrtho(ortho, 100, 50, 0, 32000);
  // The turn comes first, so its sine of 0.5 is scaled by 2/50 and 2/100, leaving terms of size
  // 0.02 and 0.01 in elements 1 and 4.
  Matrix_Multiply(turned, turn, ortho);
  // Set after Rebuild, so that the turned projection is the one ApplyMatrices uses.
  camera->SetProjMatrix(turned);
  camera->ApplyMatrices();
  const GR_ViewArea applied = GR_GetViewArea();
  RValue view = Call("matrix_get", {Real(MATRIX_VIEW)});
  // The view gets its own value back, so the call serves only to derive the area again.
  Call("matrix_set", {Real(MATRIX_VIEW), view});
  FreeResult(&view);
  const GR_ViewArea derived = GR_GetViewArea();
  EXPECT_NEAR(derived.x, applied.x, 1e-2);
  EXPECT_NEAR(derived.y, applied.y, 1e-2);
  EXPECT_NEAR(derived.w, applied.w, 1e-2);
  EXPECT_NEAR(derived.h, applied.h, 1e-2);
  EXPECT_NEAR(derived.angle, applied.angle, 1e-2);
  EXPECT_TRUE(vt::g_reports.empty());
  Camera_FreeAll();
}

}  // namespace

namespace {

using namespace gfxtest;

// The frustum of a 2D view area: points inside are in front of all six
// planes; a point left of the area is behind the left plane only.
TEST_F(MatrixTest, FrustumPlanesBoundTheViewArea) {
  GR_SetViewArea(0, 0, kSize, kSize, 0);
  EXPECT_TRUE(GR_ViewProjectionStale());
  // Asking for the planes brings the stale view-projection up to date, as the checks on either
  // side show.
  const float* p = GR_GetFrustumPlanes();
  EXPECT_FALSE(GR_ViewProjectionStale());
  auto distance = [&](int plane, float x, float y, float z) {
    // Each plane is four floats, a normal and an offset, so a positive sum means the point is in
    // front.
    const float* q = p + 4 * plane;
    return q[0] * x + q[1] * y + q[2] * z + q[3];
  };
  for (int plane = 0; plane < 6; ++plane) EXPECT_GT(distance(plane, 16, 16, 0), 0) << "plane " << plane;
  EXPECT_LT(distance(0, -5, 16, 0), 0);
  EXPECT_GT(distance(1, -5, 16, 0), 0);
  EXPECT_NEAR(distance(0, 0, 16, 0), 0, 1e-3);  // the left edge lies on the left plane
  EXPECT_NEAR(distance(1, kSize, 16, 0), 0, 1e-3);
}

}  // namespace
