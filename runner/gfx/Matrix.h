// 4x4 float matrices: row-major, element i at row i / 4, column i % 4; points
// are row vectors multiplied on the left, so a translation sits in elements
// 12..14. A product A x B applies A first, then B.
#pragma once

// Degrees to radians, as a 32-bit float as every builder here uses it.
constexpr float kDegToRad = 0.017453292f;

void Matrix_Identity(float* out);
// out = a x b; out must be neither a nor b.
void Matrix_Multiply(float* out, const float* a, const float* b);
// Replaces m by its inverse; false (m unchanged) when the determinant is 0.
bool Matrix_Invert(float* m);
// Left-handed look-at from eye towards at with the given up vector.
void Matrix_BuildLookAt(float* out, const float eye[3], const float at[3], const float up[3]);
// The projections give the identity for a zero size or near == far.
void Matrix_BuildOrtho(float* out, float w, float h, float zNear, float zFar);
void Matrix_BuildPerspective(float* out, float w, float h, float zNear, float zFar);
void Matrix_BuildPerspectiveFov(float* out, float fovRadians, float aspect, float zNear, float zFar);
void Matrix_BuildRotationZ(float* out, float degrees);
// Scale, then rotate (angles in degrees), then translate: matrix_build's matrix.
void Matrix_Build(float* out, float x, float y, float z, float xrot, float yrot, float zrot, float xscale,
                  float yscale, float zscale);
// (x, y, z, w) x m.
void Matrix_TransformVertex(const float* m, float x, float y, float z, float w, float out[4]);

// The script matrix stack: 51 levels, level 0 the identity after clearing.
constexpr int kMatrixStackLevels = 51;
