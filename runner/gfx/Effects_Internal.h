// The filter host of an effect instance: the shader, its uniform handles and
// what a single-layer capture saves between the layer's begin and end.
#pragma once

#include <stdint.h>

#include <vector>

class EffectInstance;
class ZBObjectBase;
struct EffectType;

// The instance of the internal object that the effects' constructor scripts
// run on: made at the first need, kept in the object container until the
// effects shut down.
ZBObjectBase* Effects_ConstructorSelf();

class FilterHost {
public:
    FilterHost(int shader, const EffectType* type);

    void Step();
    void LayerBegin(EffectInstance* fx);
    void LayerEnd(EffectInstance* fx);
    void RoomEnd();
    // Sends the parameters the instance holds as members to the shader.
    void SendParameters(EffectInstance* fx, double seconds);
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
