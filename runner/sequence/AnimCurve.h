// Animation curves: an asset that maps a position in [0, 1] to a value. A
// curve holds named channels; a channel holds control points, a type (linear,
// Catmull-Rom or bezier) and a sampling density, and is turned on demand into
// a polyline of samples that evaluation interpolates on.
//
// Curves come from the package ("ACRV", and embedded in sequence data) or are
// made by scripts. The curve table keeps a curve alive through the object
// container; a curve keeps its channels and a channel its points through the
// collector's marking.
//
// Sampling is lazy and cached per channel: a channel re-samples only when its
// sample list was emptied or one of its points took a newer stamp.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include <vector>

#include "runner/sequence/SequenceBase.h"

struct DataPackage_Chunk;
struct SeqCursor;
class CSequenceParameterTrack;

// AnimCurveType: 1 Catmull-Rom, 2 bezier, anything else linear.
constexpr int32_t kCurveTypeCatmullRom = 1;
constexpr int32_t kCurveTypeBezier = 2;

struct CurveSample {
    float x;
    float y;
};

class CCurvePoint : public CSequenceBaseClass {
public:
    CCurvePoint();
    float posx = 0;   // position on the curve, normally in [0, 1]
    float value = 0;
    float inX = 0, inY = 0;    // bezier handle towards the previous point, relative
    float outX = 0, outY = 0;  // bezier handle towards the next point, relative
};

class CAnimCurveChannel : public CSequenceBaseClass {
public:
    CAnimCurveChannel();
    ~CAnimCurveChannel() override;
    bool Mark() override;
    void Refresh() override;

    // Value at x (clamped to [0, 1]); re-samples first when needed. A channel
    // with fewer than two samples gives the one sample's value, or 0.
    float Evaluate(float x);
    bool NeedsResample();
    void Resample();
    CurveSample* AddSample();
    void SetPoints(std::vector<CCurvePoint*> list);

    char* name = nullptr;  // owned; may be null
    int32_t type = 0;
    int32_t iterations = 16;  // samples per segment (doubled for bezier)
    std::vector<CCurvePoint*> points;
    std::vector<CurveSample> samples;  // cache; emptied when rebuilt
};

class CAnimCurve : public CSequenceBaseClass {
public:
    CAnimCurve();
    ~CAnimCurve() override;
    bool Mark() override;
    void Free(bool keepSmallMap) override;
    void ClearWeakRefs() override;
    void Refresh() override;

    // Appends the channel's samples, mapped to {xScale * x + xOffset,
    // yScale * y}, to one sample row of a parameter track.
    void AppendChannelSamples(CSequenceParameterTrack* track, int32_t channelIndex, int32_t row, float xOffset,
                              float xScale, float yScale);
    void SetChannels(std::vector<CAnimCurveChannel*> list);

    int32_t tableIndex = -1;  // slot in the curve table; -1 outside it
    char* name = nullptr;     // owned; may be null
    std::vector<CAnimCurveChannel*> channels;  // entries may be null
    bool fromPackage = false;  // read from the package: scripts cannot destroy it
};

namespace AnimCurveManager {
// A new curve in the first empty slot of the table (the table doubles when
// full); null when it cannot be placed.
CAnimCurve* Create();
CAnimCurve* Get(int32_t index);  // null outside the table or for an empty slot
bool Contains(const CAnimCurve* curve);
// Empties the curve's slot and lets it go (nothing when not in the table).
void Destroy(CAnimCurve* curve);
// Slots of the table.
int32_t Capacity();
// Empties and frees the table and forgets the classes' prototypes (game end).
void Clear();
}  // namespace AnimCurveManager

bool AnimCurve_Exists(int32_t index);
int32_t AnimCurve_Find(const char* name);        // lowest index with that exact name, or -1
const char* AnimCurve_GetName(int32_t index);   // null outside the table or for an empty slot
void AnimCurve_ListIds(std::vector<int32_t>* out);

// Reads the package's "ACRV" chunk into the curve table. A chunk whose
// records run past the package is refused (false, with a console line).
bool AnimCurve_LoadChunk(const DataPackage_Chunk& chunk);
// Reads a curve embedded in sequence data at the cursor ({a word not
// interpreted, channel count, channel records}) and leaves the cursor after
// its last point; with inTable the curve goes into the curve table. Null
// (cursor failed) when the data runs past the package.
CAnimCurve* AnimCurve_LoadEmbedded(SeqCursor* cursor, bool inTable);
