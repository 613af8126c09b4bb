// Matrix maths (see Matrix.h for the layout and product order).
#include "runner/gfx/Matrix.h"

#include <cmath>
#include <cstring>

// Builds, multiplies and inverts 4x4 matrices stored row by row for row vectors, so translation
// sits in elements 12 to 14 and a product applies its left factor first. The projection builders
// map view z from near to far onto depths 0 to 1, and start from the identity so that a zero size
// or an empty depth range leaves a usable matrix. Angles are in degrees for the rotation builders
// and in radians for the field of view.
void Matrix_Identity(float* out) {
  std::memset(out, 0, 16 * sizeof(float));
  out[0] = out[5] = out[10] = out[15] = 1.0f;
}

// out must not be the same array as a or b, because elements are written while both are still
// being read.
void Matrix_Multiply(float* out, const float* a, const float* b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      out[4 * r + c] = a[4 * r] * b[c] + a[4 * r + 1] * b[4 + c] + a[4 * r + 2] * b[8 + c] + a[4 * r + 3] * b[12 + c];
}

namespace {
// Determinant of the 3x3 minor of m without row r and column c.
float Minor(const float* m, int r, int c) {
  // Lists the indices that remain: leaving out row 1 gives rows 0, 2 and 3.
  int rows[3], cols[3];
  for (int i = 0, n = 0; i < 4; ++i)
    if (i != r) rows[n++] = i;
  for (int i = 0, n = 0; i < 4; ++i)
    if (i != c) cols[n++] = i;
  auto at = [&](int i, int j) { return m[4 * rows[i] + cols[j]]; };
  return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) - at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
         at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
}
}  // namespace

// Inverts in place; all cofactors are taken before m is overwritten. A determinant of exactly 0
// returns false and leaves m unchanged.
bool Matrix_Invert(float* m) {
  float cof[16];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) cof[4 * r + c] = (((r + c) & 1) ? -1.0f : 1.0f) * Minor(m, r, c);
  // Expansion along the first row.
  const float det = m[0] * cof[0] + m[1] * cof[1] + m[2] * cof[2] + m[3] * cof[3];
  if (det == 0.0f) return false;
  const float inv = 1.0f / det;
  // The inverse is the adjugate (the cofactors transposed) over the determinant.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[4 * r + c] = cof[4 * c + r] * inv;
  return true;
}

namespace {
// A zero vector stays zero instead of being divided by 0.
void Normalise(float v[3]) {
  const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (len > 0) {
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
  }
}
void Cross(float out[3], const float a[3], const float b[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
}  // namespace

// Forward is z, right is up x z, and the true up is z x right, so up need not be perpendicular to
// the view direction. It must not be parallel to it, or the right axis collapses to zero. The last
// row moves the eye to the origin.
void Matrix_BuildLookAt(float* out, const float eye[3], const float at[3], const float up[3]) {
  float z[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
  Normalise(z);
  float u[3] = {up[0], up[1], up[2]};
  Normalise(u);
  float x[3], y[3];
  Cross(x, u, z);
  Normalise(x);
  Cross(y, z, x);
  Normalise(y);
  const float m[16] = {x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0,
                       -Dot(x, eye), -Dot(y, eye), -Dot(z, eye), 1};
  std::memcpy(out, m, sizeof m);
}

// A negative h flips the vertical axis, which the 2D view relies on. With w = 640, view x 320
// lands at clip x 1.
void Matrix_BuildOrtho(float* out, float w, float h, float zNear, float zFar) {
  Matrix_Identity(out);
  if (w == 0 || h == 0 || zNear == zFar) return;
  out[0] = 2.0f / w;
  out[5] = 2.0f / h;
  out[10] = 1.0f / (zFar - zNear);
  out[14] = zNear / (zNear - zFar);
  out[15] = 1.0f;
}

// w and h are the size of the view at the near plane. Element 11 copies view z into clip w, so
// after the divide by w depth is 0 at zNear and 1 at zFar.
void Matrix_BuildPerspective(float* out, float w, float h, float zNear, float zFar) {
  Matrix_Identity(out);
  if (w == 0 || h == 0 || zNear == zFar) return;
  std::memset(out, 0, 16 * sizeof(float));
  out[0] = 2.0f * zNear / w;
  out[5] = 2.0f * zNear / h;
  out[10] = zFar / (zFar - zNear);
  out[11] = 1.0f;
  out[14] = -zNear * zFar / (zFar - zNear);
}

void Matrix_BuildPerspectiveFov(float* out, float fov, float aspect, float zNear, float zFar) {
  Matrix_Identity(out);
  if (fov == 0 || aspect == 0 || zNear == zFar) return;
  std::memset(out, 0, 16 * sizeof(float));
  // fov is the vertical angle. At 90 degrees (pi / 2) s is 1, and an aspect of 2 then halves the
  // horizontal scale.
  const float s = 1.0f / std::tan(fov / 2.0f);
  out[0] = s / aspect;
  out[5] = s;
  out[10] = zFar / (zFar - zNear);
  out[11] = 1.0f;
  out[14] = -zNear * zFar / (zFar - zNear);
}

// Turns anticlockwise on a screen where y grows downwards: 90 degrees takes (1, 0) to (0, -1).
void Matrix_BuildRotationZ(float* out, float degrees) {
  const float a = degrees * kDegToRad;
  Matrix_Identity(out);
  out[0] = out[5] = std::cos(a);
  out[1] = -std::sin(a);
  out[4] = std::sin(a);
}

void Matrix_Build(float* out, float x, float y, float z, float xrot, float yrot, float zrot, float xscale,
                  float yscale, float zscale) {
  const float ax = -xrot * kDegToRad, ay = -yrot * kDegToRad, az = -zrot * kDegToRad;
  const float sx = std::sin(ax), cx = std::cos(ax), sy = std::sin(ay), cy = std::cos(ay), sz = std::sin(az),
              cz = std::cos(az);
  // Rotates about y, then x, then z, scales after that, and translates last. The scale therefore
  // acts along the fixed axes: with zrot 90 and xscale 2, (1, 0, 0) goes to (0, -1, 0) and (0, 1,
  // 0) to (2, 0, 0).
  const float m[16] = {(cz * cy - sz * sx * sy) * xscale, (sz * cy + sx * cz * sy) * yscale, -sy * cx * zscale, 0,
                       -sz * cx * xscale, cz * cx * yscale, sx * zscale, 0,
                       (sz * sx * cy + cz * sy) * xscale, (-sx * cz * cy + sz * sy) * yscale, cy * cx * zscale, 0,
                       x, y, z, 1};
  std::memcpy(out, m, sizeof m);
}

// Does not divide by w, so callers with a perspective matrix must do so. Pass w = 1 for a point; w
// = 0 leaves out the translation.
void Matrix_TransformVertex(const float* m, float x, float y, float z, float w, float out[4]) {
  out[0] = x * m[0] + y * m[4] + z * m[8] + w * m[12];
  out[1] = x * m[1] + y * m[5] + z * m[9] + w * m[13];
  out[2] = x * m[2] + y * m[6] + z * m[10] + w * m[14];
  out[3] = x * m[3] + y * m[7] + z * m[11] + w * m[15];
}
