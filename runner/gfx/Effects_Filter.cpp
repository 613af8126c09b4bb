// Filter hosts and the pool of temporary surfaces they draw through.
//
// Full mode: at the layer's end the surface bound as target (A) is drawn
// through the shader into a pooled surface T, and T is drawn back over A.
// Single-layer mode: the layer is drawn into a cleared capture surface, which
// is then drawn through the shader, blended as premultiplied colour, onto the
// target that was bound before.
#include <math.h>
#include <string.h>

#include <vector>

#include "runner/base/Console.h"
#include "runner/base/Timing.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Internal.h"
#include "runner/code/Code_Property.h"
#include "runner/code/Code_Value.h"
#include "runner/gfx/Camera.h"
#include "runner/gfx/Effects.h"
#include "runner/gfx/Effects_Internal.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Graphics_BuiltinsCommon.h"
#include "runner/code/Code_Main.h"
#include "runner/sprite/Sprite.h"
#include "runner/gfx/Shader.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Draw.h"
#include "runner/run/Window.h"
#include "runner/room/Room_Layers.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/SpriteDraw.h"
#include "runner/sprite/Surface.h"

namespace {

struct TempSurface {
    int32_t width;
    int32_t height;
    int32_t id;
    // Value of g_frame at the last release; -1 until then, which does no harm because the sweep
    // tests inUse first.
    int32_t releasedFrame;
    bool inUse;
};

std::vector<TempSurface> g_pool;
// Counts calls of EffectsManager::Step. It dates the releases in the pool and also marks which
// instances have already stepped, so both depend on it rising once per step.
int32_t g_frame = 0;

void SweepTempSurfaces() {
    for (size_t i = 0; i < g_pool.size();) {
        const TempSurface& t = g_pool[i];
        // A free surface lasts through the frame after its release: released at 10, it survives
        // the sweeps at 10 and 11 and goes at 12. An entry whose surface was freed elsewhere is
        // dropped even while marked in use.
        if ((t.inUse || g_frame - t.releasedFrame <= 1) && Surface_Exists(t.id)) {
            ++i;
            continue;
        }
        if (Surface_Exists(t.id)) Surface_Free(t.id, false);
        // The last entry fills the hole and i stays put, so the moved entry is tested next. The
        // reference t must not be used from here on.
        g_pool[i] = g_pool.back();
        g_pool.pop_back();
    }
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Draws surface id over the whole clip space (identity matrices) and flushes.
void DrawOverClipSpace(int32_t id, int w, int h) {
    // Starts at the top left corner of clip space and scales the surface to a span of 2, with y
    // running down: at 320 by 180, the x scale is 0.00625 and 320 * 0.00625 = 2. The flush makes
    // the draw happen under the shader and states set now, before the caller changes them.
    Draw_SurfaceExt(id, -1.0f, 1.0f, 2.0f / float(w), -2.0f / float(h), 0.0f, 0xFFFFFF, 1.0f);
    VertexBuilder_Flush();
}

// With the room's views on, the filter reaches only the current view's area.
void ScissorToCurrentView() {
    const CRoom* room = CurrentRoom;
    if (room == nullptr || !room->viewsEnabled) return;
    const int32_t v = g_RoomDraw.currentView;
    // An index outside 0 to 7 falls back to view 0, so the array is not read out of bounds.
    const CRoomView* view = room->views[v >= 0 && v < 8 ? v : 0];
    // A view with its own surface fills that surface from its corner, so its port position and the
    // port scale do not apply.
    if (view->surfaceId != -1 && Surface_Exists(view->surfaceId)) {
        GR_SetScissorRect(0, 0, Surface_GetWidth(view->surfaceId), Surface_GetHeight(view->surfaceId));
        return;
    }
    GR_SetScissorRect(int(float(view->xport) * g_PortScaleX), int(float(view->yport) * g_PortScaleY),
                      int(float(view->wport) * g_PortScaleX), int(float(view->hport) * g_PortScaleY));
}

void SetFloat(int handle, float value) {
    if (handle >= 0) Shader_SetUniformF(handle, 1, &value);
}

void SetVec2(int handle, float a, float b) {
    if (handle < 0) return;
    const float v[2] = {a, b};
    Shader_SetUniformF(handle, 2, v);
}

// For a value that is no number, *out is left untouched, so callers set it to 0 beforehand or drop
// the value on false.
bool ReadFloat(const RValue* v, float* out) {
    switch (Value_Kind(v)) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL: *out = float(Value_AsReal(v)); return true;
        default: return false;
    }
}

// An int or bool parameter's value, read as an int32 straight from the
// number, so that ints past 2^24 reach the shader whole.
bool ReadInt32(const RValue* v, int32_t* out) {
    switch (Value_Kind(v)) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL: *out = Value_AsInt32(v); return true;
        default: return false;
    }
}

// The shared prototype of the filter hosts, kept alive by the object
// container; made again once that container is a new one (a new run).
ZBObjectBase* g_hostPrototype = nullptr;
const void* g_hostPrototypeContainer = nullptr;

// The methods are script-visible and may run with another object as self. The kind is tested
// before the cast, and the methods do nothing for a null result.
FilterHost* HostSelf(ZBObjectBase* self) {
    return self != nullptr && self->kind == kObjectKindFilterHost ? static_cast<FilterHost*>(self) : nullptr;
}

// A filter runs in the layers' draw event only: the layer calls come in
// every pass, and a filter applied after each would run several times a frame.
bool InLayerDraw() { return g_EventType == EVENT_DRAW && g_EventSubtype == 0; }

#define HOST_MEMBER(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue*)

HOST_MEMBER(HostStep) {
    Value_InitUndefined(result);
    if (FilterHost* host = HostSelf(self)) host->Step();
}
// LayerBegin and LayerEnd sit behind the same event test, so a capture opened in the draw event is
// closed in it and other passes leave the host alone.
HOST_MEMBER(HostLayerBegin) {
    Value_InitUndefined(result);
    FilterHost* host = HostSelf(self);
    if (host != nullptr && InLayerDraw()) host->LayerBegin();
}
HOST_MEMBER(HostLayerEnd) {
    Value_InitUndefined(result);
    FilterHost* host = HostSelf(self);
    if (host != nullptr && InLayerDraw()) host->LayerEnd();
}
HOST_MEMBER(HostRoomStart) { Value_InitUndefined(result); }
HOST_MEMBER(HostRoomEnd) {
    Value_InitUndefined(result);
    if (FilterHost* host = HostSelf(self)) host->RoomEnd();
}
// "cleanup" and "@@Dispose@@": the capture is forgotten; the surface stays
// in the pool, which frees it.
HOST_MEMBER(HostCleanup) {
    Value_InitUndefined(result);
    if (FilterHost* host = HostSelf(self)) host->captureSurface = -1;
}

#undef HOST_MEMBER

}  // namespace

// ---- the host ----

FilterHost::FilterHost(int shader_, const EffectType* type_)
    : ZBObjectBase(0, VALUE_UNSET), shader(shader_), type(type_) {
    GC_RegisterObject(this);
    kind = kObjectKindFilterHost;
    // A prototype that belonged to an earlier container is forgotten here, so that the setup below
    // does not reuse a pointer from the previous run.
    if (g_hostPrototypeContainer != g_ObjectContainer) g_hostPrototype = nullptr;
    SetupAccessorPrototype(&g_hostPrototype, "FilterHost", "FilterHostPrototype", nullptr, 0);
    g_hostPrototypeContainer = g_ObjectContainer;
    struct Member {
        const char* name;
        BuiltinRoutine routine;
        int32_t arguments;
    };
    static const Member kMembers[] = {
        {"cleanup", HostCleanup, 0},     {"step", HostStep, 0},          {"layer_begin", HostLayerBegin, 1},
        {"layer_end", HostLayerEnd, 1},  {"room_start", HostRoomStart, 0}, {"room_end", HostRoomEnd, 0},
        {"@@Dispose@@", HostCleanup, 0},
    };
    // Nothing refers to the new host yet, so it is held as a root while further objects are
    // created. Each function is held likewise until it has been added as a member.
    RootHold keep(this);
    for (const Member& m : kMembers) {
        ZBObjectBase* function = FunctionObject_Create(m.routine, m.arguments, false);
        RootHold holdFunction(function);
        AddObject(m.name, function, kPropertyPut);
        GC_WriteBarrier(this, function);
    }
    vTime = Shader_GetUniform(shader, "kw_vTime");
    pTime = Shader_GetUniform(shader, "kw_pTime");
    surfaceDimensions = Shader_GetUniform(shader, "kw_pSurfaceDimensions");
    surfaceTexelSize = Shader_GetUniform(shader, "kw_pSurfaceTexelSize");
    camOffset = Shader_GetUniform(shader, "kw_pCamOffset");
    preMultiplyAlpha = Shader_GetUniform(shader, "kw_pPreMultiplyAlpha");
    // All three lists grow by one for each parameter, with -1 as filler for non-samplers, so that
    // index i matches type->parameters[i] in SendParameters and BindSampler. For a sampler,
    // paramHandles holds its texture stage. A sampler "mask" also looks up "maskDimensions" and
    // "maskTexelSize".
    for (const EffectParameter& p : type->parameters) {
        const bool sampler = p.type == EFFECT_PARAM_SAMPLER;
        paramHandles.push_back(sampler ? Shader_GetSamplerIndex(shader, p.name.c_str())
                                       : Shader_GetUniform(shader, p.name.c_str()));
        dimensionHandles.push_back(sampler ? Shader_GetUniform(shader, (p.name + "Dimensions").c_str()) : -1);
        texelSizeHandles.push_back(sampler ? Shader_GetUniform(shader, (p.name + "TexelSize").c_str()) : -1);
    }
    memcpy(savedWorld, kIdentity, sizeof savedWorld);
    memcpy(savedView, kIdentity, sizeof savedView);
    memcpy(savedProj, kIdentity, sizeof savedProj);
}

// The base class lets go of its contents first, then the object deletes itself; callers must not
// touch it afterwards.
void FilterHost::Free(bool keepSmallMap) {
    ZBObjectBase::Free(keepSmallMap);
    delete this;
}

void FilterHost::FreeToList(bool keepSmallMap, DecrefList* list) {
    ZBObjectBase::FreeToList(keepSmallMap, list);
    delete this;
}

// A value of 2 with modulation 10 has a period of 5 seconds: at 12 seconds fmod gives 2 and the
// result is 0.4, or -0.4 for a value of -2. A value of 0 is returned early, as it would divide by
// zero.
float FilterHost::Modulate(float value, float modulation, double seconds) {
    if (modulation <= 0 || value == 0) return value;
    const double period = double(modulation) / fabs(double(value));
    const double phase = fmod(seconds, period) / period;
    return float(value < 0 ? -phase : phase);
}

// The first call only sets the start. Later ones measure from it in microseconds, so time spent on
// a hidden or disabled layer is included and the effect jumps ahead when it steps again.
void FilterHost::Step() {
    const int64_t now = Timing_Time();
    if (startTime < 0) startTime = now;
    else elapsed = now - startTime;
}

// The surface is freed directly, leaving its pool entry behind; the next sweep drops that entry
// because the surface no longer exists.
void FilterHost::RoomEnd() {
    if (captureSurface >= 0) Surface_Free(captureSurface, false);
    captureSurface = -1;
}

void FilterHost::LayerBegin() {
    // The flag is read from the host at each layer start, so a script can switch modes between
    // frames.
    RValue* single = FindVarByName(kEffectSingleLayerParameter);
    if (single == nullptr || !Value_AsBool(single)) return;
    int w = 0, h = 0;
    const int32_t target = Surface_GetTarget();
    if (target >= 0 && Surface_Exists(target)) {
        w = Surface_GetWidth(target);
        h = Surface_GetHeight(target);
    } else {
        GR_GetBackBufferSize(&w, &h);
    }
    const int32_t capture = EffectsManager::GetTempSurface(w, h);
    // Without a capture the layer draws onto the target as usual, and LayerEnd, finding
    // captureSurface at -1, takes the full-mode path.
    if (capture < 0) return;
    captureSurface = capture;
    // The matrices are saved while the layer's own target is still bound. They are used twice:
    // below, to place the layer in the capture as on the target, and in LayerEnd, to restore them.
    GR_GetMatrix(2, savedWorld);
    GR_GetMatrix(0, savedView);
    GR_GetMatrix(1, savedProj);
    // Cameras flip the projection they hand the device (projection x
    // diag(1, -1, 1, 1)); the same product takes the flip off, an off-centre
    // projection's y translation (element 13) included.
    Camera_FlipProjection(savedProj);
    Surface_SetTarget(captureSurface, -1);
    Draw_ClearAlpha(0, 0);
    GR_SetMatrix(2, savedWorld);
    if (CCamera* camera = g_CameraManager.GetActiveCamera()) {
        camera->SetViewMatrix(savedView);
        camera->SetProjMatrix(savedProj);
        camera->ApplyMatrices();
    }
    // Pushed whether or not the blend state is changed below, because LayerEnd pops once for each
    // capture. Blending that differs from the tested combination is left as it is.
    RenderStateManager::PushState();
    // Straight-alpha blending into the cleared capture keeps colour scaled by
    // alpha and builds the layer's coverage in the alpha channel, so the
    // capture can be composited as premultiplied colour.
    if (RenderStateManager::GetState(RS_SEPARATEALPHABLENDENABLE) == 0 &&
        RenderStateManager::GetState(RS_SRCBLEND) == 5 && RenderStateManager::GetState(RS_DESTBLEND) == 6) {
        RenderStateManager::SetState(RS_SEPARATEALPHABLENDENABLE, 1);
        RenderStateManager::SetState(RS_SRCBLENDALPHA, 8);
        RenderStateManager::SetState(RS_DESTBLENDALPHA, 2);
    }
}

void FilterHost::LayerEnd() {
    // In single-layer mode this is the capture bound by LayerBegin, in full mode the surface the
    // layer was drawn on. With no surface bound there is nothing to read from, so the filter is
    // left out.
    const int32_t source = Surface_GetTarget();
    if (source < 0 || !Surface_Exists(source)) return;
    // The mode follows from the capture, not from the flag, so a script that changes the flag
    // while the layer draws cannot upset the pairing of pushes and pops.
    const bool singleLayer = captureSurface >= 0;
    const int w = Surface_GetWidth(source), h = Surface_GetHeight(source);
    int32_t temp = -1;
    // Both pops bind texture stages 0-7 again to what they held at the push,
    // so that a sampler parameter's texture does not stay on its stage for
    // the draws after the filter.
    if (singleLayer) {
        RenderStateManager::PopState(true);
        Surface_ResetTarget();
        GR_SetMatrix(2, savedWorld);
        CCamera* fallback = g_CameraManager.GetFallbackCamera();
        fallback->SetViewMatrix(savedView);
        fallback->SetProjMatrix(savedProj);
        fallback->ApplyMatrices();
    } else {
        temp = EffectsManager::GetTempSurface(w, h);
        // Nothing has been pushed or rebound yet in full mode, so returning here leaves the
        // drawing state as it was.
        if (temp < 0) return;
    }

    const int previousShader = Shader_Current();
    RenderStateManager::PushState();
    float world[16], view[16], proj[16];
    // Read after the single-layer branch has put the saved matrices back, so the last line of this
    // method restores those of the target and not those of the capture.
    GR_GetMatrix(2, world);
    GR_GetMatrix(0, view);
    GR_GetMatrix(1, proj);
    const float depth = GR_GetDrawDepth();
    float camX = 0, camY = 0;
    if (CCamera* camera = g_CameraManager.GetActiveCamera()) {
        camX = camera->viewX;
        camY = camera->viewY;
    }
    // A surface cannot be sampled reliably while it is also the render target, hence the detour
    // through temp. In single-layer mode the earlier target is already bound again and differs
    // from the source.
    if (!singleLayer) Surface_SetTarget(temp, -1);

    // The shader has to be committed before the uniforms are sent, since they go to the shader in
    // force.
    Shader_SetPending(shader);
    Shader_Commit();
    RenderStateManager::SetState(RS_ZTESTENABLE, 0);
    RenderStateManager::SetState(RS_ZWRITEENABLE, 0);
    RenderStateManager::SetState(RS_ALPHABLENDENABLE, 0);
    RenderStateManager::SetState(RS_COLORWRITEENABLE, 0xFFFFFFFFu);
    RenderStateManager::SetState(RS_CULLMODE, 0);
    GR_SetMatrices(kIdentity, kIdentity, kIdentity);

    const double seconds = double(elapsed) / 1000000.0;
    SetFloat(vTime, float(seconds));
    SetFloat(pTime, float(seconds));
    SetVec2(surfaceDimensions, float(w), float(h));
    SetVec2(surfaceTexelSize, w > 0 ? 1.0f / float(w) : 0.0f, h > 0 ? 1.0f / float(h) : 0.0f);
    SetVec2(camOffset, camX, camY);
    SetFloat(preMultiplyAlpha, singleLayer ? 1.0f : 0.0f);
    SendParameters(seconds);

    // The capture is blended over what the target already holds. In full mode blending stays off,
    // so the filtered pixels replace the old ones, alpha included, in both draws.
    if (singleLayer) {
        RenderStateManager::SetState(RS_ALPHABLENDENABLE, 1);
        RenderStateManager::SetState(RS_SEPARATEALPHABLENDENABLE, 0);
        RenderStateManager::SetState(RS_SRCBLEND, 2);
        RenderStateManager::SetState(RS_DESTBLEND, 6);
    }
    GR_SetDrawDepth(0);
    ScissorToCurrentView();
    DrawOverClipSpace(source, w, h);

    if (singleLayer) {
        // The draw has been flushed by now, so the surface may be handed out again. Resetting
        // captureSurface keeps the next LayerEnd from taking this layer for a captured one.
        EffectsManager::ReleaseTempSurface(captureSurface);
        captureSurface = -1;
    } else {
        Surface_ResetTarget();
        GR_SetViewport(0, 0, w, h);
        GR_SetMatrices(kIdentity, kIdentity, kIdentity);
        // The copy back must run without the filter's shader, or the filter would be applied a
        // second time.
        Shader_SetPending(-1);
        Shader_Commit();
        DrawOverClipSpace(temp, w, h);
        EffectsManager::ReleaseTempSurface(temp);
    }

    RenderStateManager::PopState(true);
    Shader_SetPending(previousShader);
    Shader_Commit();
    GR_SetDrawDepth(depth);
    GR_SetMatrices(world, view, proj);
}

void FilterHost::SendParameters(double seconds) {
    for (size_t i = 0; i < type->parameters.size(); ++i) {
        const EffectParameter& p = type->parameters[i];
        const int handle = paramHandles[i];
        RValue* v = FindVarByName(p.name.c_str());
        // Parameters are read from the host's members at each draw, so script changes show up
        // without further calls. One with no member or no handle is skipped.
        if (v == nullptr || handle < 0) continue;
        const bool isFloat = p.type == EFFECT_PARAM_FLOAT;
        const bool isInt = p.type == EFFECT_PARAM_INT || p.type == EFFECT_PARAM_BOOL;
        if (Value_Kind(v) == VALUE_ARRAY) {
            const int32_t n = Array_LengthOf(v);
            if (n <= 0 || !(isFloat || isInt)) continue;
            std::vector<float> floats(isFloat ? size_t(n) : 0);
            std::vector<int32_t> ints(isInt ? size_t(n) : 0);
            for (int32_t k = 0; k < n; ++k) {
                // A missing or non-numeric element is sent as 0 and keeps its place. Floats are
                // modulated one by one, each with a period from its own value.
                const RValue* element = Value_ArrayElementOrNull(v, k);
                if (isInt) {
                    if (element != nullptr) ReadInt32(element, &ints[size_t(k)]);
                    continue;
                }
                float f = 0;
                if (element != nullptr) ReadFloat(element, &f);
                floats[size_t(k)] = Modulate(f, p.timeModulation, seconds);
            }
            // The length sent is that of the array the host holds now, not the one declared by
            // elements and arraySize.
            if (isFloat) Shader_SetUniformFArray(handle, n, floats.data());
            else Shader_SetUniformIArray(handle, n, ints.data());
            continue;
        }
        if (p.type == EFFECT_PARAM_SAMPLER) {
            BindSampler(i, v);
            continue;
        }
        if (isInt) {
            int32_t sent = 0;
            if (ReadInt32(v, &sent)) Shader_SetUniformI(handle, 1, &sent);
            continue;
        }
        float f = 0;
        if (isFloat && ReadFloat(v, &f)) {
            const float sent = Modulate(f, p.timeModulation, seconds);
            Shader_SetUniformF(handle, 1, &sent);
        }
    }
}

void FilterHost::BindSampler(size_t index, const RValue* value) {
    const int stage = paramHandles[index];
    const EffectParameter& p = type->parameters[index];
    const int32_t spriteIndex = int32_t(Arg_GetRefIndex(value, 0, REF_SPRITE, true));
    const CSprite* sprite = Sprite_Get(spriteIndex);
    // Unless the value names a bitmap sprite with at least one frame, the stage and the size
    // uniforms are left as they are.
    if (sprite == nullptr || sprite->kind != kSpriteKindBitmap || sprite->frameCount <= 0) return;
    RValue frame;
    Value_InitUndefined(&frame);
    // Frame 0's page entry is wrapped as a pointer value, because Builtin_TextureArg expects its
    // texture as a script argument.
    frame.kind = VALUE_PTR;
    frame.ptr = reinterpret_cast<void*>(sprite->GetTPE(0));
    bool known = false;
    int id = -1;
    GpuTexture* texture = Builtin_TextureArg(&frame, 0, &known, &id);
    if (texture != nullptr) GR_SetTexture(stage, texture);
    // These are the sprite's own dimensions, not those of the texture bound above: a sprite 64
    // wide sends a texel width of 0.015625.
    const float w = float(sprite->width), h = float(sprite->height);
    SetVec2(dimensionHandles[index], w, h);
    SetVec2(texelSizeHandles[index], w > 0 ? 1.0f / w : 0.0f, h > 0 ? 1.0f / h : 0.0f);
    const uint32_t address = p.repeat ? 0 : 1, filter = p.filter ? 1 : 0;
    RenderStateManager::SetSamplerState(stage, SS_ADDRESSU, address);
    RenderStateManager::SetSamplerState(stage, SS_ADDRESSV, address);
    RenderStateManager::SetSamplerState(stage, SS_MAGFILTER, filter);
    RenderStateManager::SetSamplerState(stage, SS_MINFILTER, filter);
}

// ---- the manager's side ----

void EffectsManager::Step(CRoom* room) {
    if (room != nullptr) {
        // A "step" method may change the list (layer_set_fx, layer_clear_fx): walk a copy.
        const std::vector<int32_t> ids = room->effectLayerIds;
        for (int32_t id : ids) {
            CLayer* layer = room->GetLayer(id);
            if (layer == nullptr) continue;
            // The requested flag is taken over before the visibility test, so hidden layers pick
            // it up too.
            layer->effectEnabled = layer->effectToBeEnabled;
            if (!layer->visible || !layer->effectEnabled || !Value_IsEffectStruct(&layer->effect)) continue;
            EffectInstance* fx = static_cast<EffectInstance*>(layer->effect.obj);
            // Two layers can share one instance. The first visible, enabled one steps it and
            // stamps the frame; the second finds the stamp and passes on.
            if (fx->lastStepFrame == g_frame) continue;
            fx->lastStepFrame = g_frame;
            fx->CallHost("step");
        }
    }
    // The count rises after the stepping, so instances stamped in this call are due again in the
    // next.
    SweepTempSurfaces();
    ++g_frame;
}

void EffectsManager::RoomEnd(CRoom* room) {
    if (room != nullptr) CallOnLayers("room_end", room, false);
}

int32_t EffectsManager::GetTempSurface(int width, int height) {
    for (TempSurface& t : g_pool) {
        // Sizes must match exactly. A reused surface still holds its old pixels, which is why
        // LayerBegin clears its capture.
        if (!t.inUse && t.width == width && t.height == height && Surface_Exists(t.id)) {
            t.inUse = true;
            return t.id;
        }
    }
    const int32_t id = Surface_Create(width, height, -1, SURFACE_RGBA8UNORM);
    if (id < 0) return -1;
    g_pool.push_back({width, height, id, -1, true});
    return id;
}

void EffectsManager::ReleaseTempSurface(int32_t id) {
    for (TempSurface& t : g_pool) {
        if (t.id != id) continue;
        // A second release is logged and leaves releasedFrame alone, so it does not lengthen the
        // surface's stay. An id that is not in the pool is ignored silently.
        if (!t.inUse) {
            Console_Printf("Trying to release temp surface %d which isn't in use\n", int(id));
            continue;
        }
        t.inUse = false;
        t.releasedFrame = g_frame;
    }
}

// Surfaces marked in use are freed as well, so this must not run between a layer's begin and end.
void EffectsManager::FreeTempSurfaces() {
    for (const TempSurface& t : g_pool) {
        if (Surface_Exists(t.id)) Surface_Free(t.id, false);
    }
    g_pool.clear();
}
