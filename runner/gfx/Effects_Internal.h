// The filter host of an effect instance: the shader, its uniform handles and
// what a single-layer capture saves between the layer's begin and end.
#pragma once

#include <stdint.h>

#include <vector>

#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"

struct EffectType;

constexpr int32_t kObjectKindFilterHost = 21;

// The instance of the internal object that the effects' constructor scripts
// run on: made at game start, kept in the object container until the
// effects shut down.
ZBObjectBase* Effects_ConstructorSelf();

// A filter's host (object kind 21): a managed object on the shared prototype
// "FilterHostPrototype" that holds the effect's parameters as members, as a
// script effect's struct does, and answers the runner's calls through native
// members: "step", "layer_begin", "layer_end", "room_start", "room_end",
// "cleanup" and "@@Dispose@@". It owns nothing of the device's (its capture
// surface belongs to the temporary-surface pool), so the collector may delete
// it on its own thread.
class FilterHost : public ZBObjectBase {
public:
    FilterHost(int shader, const EffectType* type);

    void Free(bool keepSmallMap) override;
    void FreeToList(bool keepSmallMap, DecrefList* list) override;

    void Step();
    void LayerBegin();
    void LayerEnd();
    void RoomEnd();
    // Sends the parameters the host holds as members to the shader.
    void SendParameters(double seconds);
    // A sampler parameter naming a bitmap sprite: its first frame goes to the
    // parameter's stage with its size and the parameter's sampler options.
    void BindSampler(size_t index, const RValue* value);

    // The value a float parameter sends after time modulation.
    static float Modulate(float value, float modulation, double seconds);

    int shader;
    const EffectType* type;
    int32_t captureSurface = -1;
    int64_t startTime = -1;  // microseconds of the runner clock
    int64_t elapsed = 0;
    int vTime, pTime, surfaceDimensions, surfaceTexelSize, camOffset, preMultiplyAlpha;
    std::vector<int> paramHandles;  // uniform (or sampler slot) per parameter
    // Samplers: the uniforms name + "Dimensions" and name + "TexelSize"; -1
    // for other types.
    std::vector<int> dimensionHandles, texelSizeHandles;
    float savedWorld[16], savedView[16], savedProj[16];
};
