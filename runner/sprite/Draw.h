// The draw state (colour, alpha, circle precision) and the immediate-mode
// primitives: points, lines, rectangles, triangles, circles, ellipses, round
// rectangles, health bars, the clears and the user primitive builder. Every
// primitive goes into the vertex batcher's open batch; main thread only.
#pragma once

#include <stdint.h>

struct RValue;

// ---- state ----

// The colour word restored at game preparation and game end.
extern uint32_t DefaultDrawColour;

// Keeps the alpha byte and replaces the low 24 bits.
void Draw_SetColour(uint32_t colour);
// Clamps to 0..1 and stores trunc(alpha * 255) as the alpha byte.
void Draw_SetAlpha(float alpha);
// The colour word, alpha byte included.
uint32_t Draw_GetColour();
float Draw_GetAlpha();
// n below 4 becomes 4, above 64 becomes 64, else rounded down to a multiple
// of 4; the circle tables are rebuilt.
void Draw_SetCirclePrecision(int n);
int Draw_GetCirclePrecision();
void Draw_InitCircleTables();
// Sets both the draw colour and DefaultDrawColour (the "@@DrawColour" option).
void Draw_SetDefaultColour(uint32_t colour);
// Shaders that number quad corners (shader_enable_corner_id).
void Draw_SetCornerIdMode(bool on);
bool Draw_GetCornerIdMode();

// Four corner colours for a textured quad, valid until the next call.
const uint32_t* Draw_GetQuadColours(uint32_t colour, float alpha);

// ---- clears (each flushes the batch first) ----

void Draw_Clear(uint32_t colour);
void Draw_ClearAlpha(uint32_t colour, float alpha);
void Draw_ClearDepth(float depth);
void Draw_ClearStencil(int32_t stencil);
void Draw_ClearExt(bool hasColour, uint32_t colour, bool hasDepth, float depth, bool hasStencil, int32_t stencil);

// ---- primitives ----

void Draw_Point(float x, float y);
void Draw_PointColour(float x, float y, uint32_t colour);
void Draw_Line(float x1, float y1, float x2, float y2);
void Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2);
void Draw_LineWidth(float x1, float y1, float x2, float y2, float width);
void Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t colour1, uint32_t colour2);
void Draw_Arrow(float x1, float y1, float x2, float y2, float size);
void Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline);
void Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                          bool outline);
void Draw_Button(float x1, float y1, float x2, float y2, bool up);
void Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t backColour, uint32_t minColour,
                    uint32_t midColour, uint32_t maxColour, int direction, bool showBack, bool showBorder);
void Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
void Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2,
                         uint32_t c3, bool outline);
void Draw_Circle(float x, float y, float r, bool outline);
void Draw_CircleColour(float x, float y, float r, uint32_t centre, uint32_t edge, bool outline);
void Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline);
void Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline);
void Draw_RoundRect(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight, bool outline);
void Draw_RoundRectColour(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                          uint32_t centre, uint32_t edge, bool outline);

// ---- the user primitive builder ----

// The most vertices one primitive collects; later ones are dropped.
constexpr int kPrimitiveBuilderVertices = 1001;

// texture: a texture id (-1 none), or a pointer value holding a texture page
// entry. An id that names no texture reports "Illegal texture supplied.".
void Draw_PrimitiveBegin(int kind, const RValue* texture);
void Draw_Vertex(float x, float y);
void Draw_VertexColour(float x, float y, uint32_t colour, float alpha);
void Draw_VertexTexture(float x, float y, float u, float v);
void Draw_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha);
void Draw_PrimitiveEnd();

// The anti-aliasing switch and level (0..1) of vector drawing: kind-1
// vector-shape sprites when `shapes`, else kind-3 vector sprites.
bool Draw_VectorAntialiasing(bool shapes, float* level);
