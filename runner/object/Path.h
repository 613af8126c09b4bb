// Paths: control points with a speed factor each, and the polyline computed
// from them that instances follow, that is drawn, and that the motion
// planners fill. The path table holds every path of the game, those of the
// "PATH" chunk and those made at run time, by index.
//
// Invariant: after every change of the control points, kind, closedness or
// precision, the computed points and the length describe the current control
// points (each change ends in Compute).
//
// Main thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

struct DataPackage_Chunk;

struct PathPoint {
    float x, y, speed;
};

struct PathComputedPoint {
    float x, y, speed;
    float distance;  // polyline length from the first computed point to this one
};

class CPath {
public:
    int32_t AddPoint(float x, float y, float speed);
    void InsertPoint(int32_t index, float x, float y, float speed);
    void ChangePoint(int32_t index, float x, float y, float speed);
    void DeletePoint(int32_t index);
    void Clear();
    void SetKind(int32_t kind);
    void SetClosed(bool closed);
    void SetPrecision(int32_t precision);
    void Append(const CPath& other);
    void Assign(const CPath& other);
    void Shift(float dx, float dy);
    void Flip();
    void Mirror();
    void Rotate(float degrees);
    void Scale(float sx, float sy);
    void Reverse();

    // Draws the path as one line strip in the draw colour and alpha: where it
    // lies when absolute, else moved so that it starts at (x, y).
    void Draw(float x, float y, bool absolute) const;

    // x, y and speed factor at relative position t in [0, 1].
    void GetPosition(float t, float* x, float* y, float* speed) const;
    float GetX(float t) const;
    float GetY(float t) const;
    float GetSpeed(float t) const;

    int32_t GetKind() const { return m_kind; }
    bool GetClosed() const { return m_closed; }
    int32_t GetPrecision() const { return m_precision; }
    int32_t GetPointCount() const { return static_cast<int32_t>(m_points.size()); }
    float GetLength() const { return m_length; }
    // Control point i; out of range: (0, 0) with speed 1.
    PathPoint GetPoint(int32_t i) const;
    int32_t GetComputedCount() const { return static_cast<int32_t>(m_computed.size()); }
    const PathComputedPoint& GetComputed(int32_t i) const { return m_computed[static_cast<size_t>(i)]; }

    // Kind and precision as the chunk stores them (not clamped), then Compute.
    void Load(int32_t kind, bool closed, int32_t precision, std::vector<PathPoint> points);
    void Compute();

private:
    void SubdivideCurve(int32_t depth, PathPoint p0, PathPoint p1, PathPoint p2);
    void AddComputed(PathPoint p);
    void Centre(float* cx, float* cy) const;

    std::vector<PathPoint> m_points;
    std::vector<PathComputedPoint> m_computed;
    int32_t m_kind = 0;       // 0 straight, 1 smooth
    bool m_closed = true;     // a new path is closed
    int32_t m_precision = 4;  // subdivision depth of smooth paths
    float m_length = 0;
};

// ---- the path table ----

bool Path_LoadChunk(const DataPackage_Chunk& chunk);
int32_t Path_Add();
int32_t Path_Duplicate(int32_t index);
bool Path_Assign(int32_t destination, int32_t source);
bool Path_Delete(int32_t index);
CPath* Path_Get(int32_t index);  // null for an index outside the table or an empty slot
bool Path_Exists(int32_t index);
const char* Path_GetName(int32_t index);  // "<undefined>" when missing
int32_t Path_FindByName(const char* name);
int32_t Path_GetCount();
void Path_CollectIds(std::vector<int32_t>* out);
void Path_FreeAll();
int32_t Path_CountUsed();

// Registers the path_* asset built-ins.
void Path_RegisterBuiltins();
