// The built-in instance variables (x, speed, alarm, image_index, ...) and the
// running event's variables: their rows of the built-in variable table, in
// table order. Getters read the instance's fields; setters go through the
// instance's setters so the recomputations they trigger happen.
#include <math.h>
#include <string.h>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Instances.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/gfx/Graphics.h"
#include "runner/input/IO_Builtins.h"
#include "runner/net/AsyncEvent.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/object/TimeSource.h"
#include "runner/physics/Physics.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Layers.h"
#include "runner/sprite/Sprite.h"

namespace {

// ---- conventions ----

// The number of a value: a number's double, else the conversion.
double NumberOf(const RValue* v) { return Value_Kind(v) == VALUE_REAL ? v->real : Value_ToReal(v); }
float FloatOf(const RValue* v) { return static_cast<float>(NumberOf(v)); }
// Whole numbers: the nearest, ties to even.
int32_t WholeOf(const RValue* v) { return Real_TruncateInt32(nearbyint(NumberOf(v))); }
// visible, solid, persistent: narrowed to float, nearest whole, not 0.
bool FloatTruthOf(const RValue* v) { return nearbyintf(FloatOf(v)) != 0.0f; }
// timeline_running, timeline_loop: nearest whole above 0.5.
bool RoundedTruthOf(const RValue* v) { return nearbyint(NumberOf(v)) > 0.5; }

// The bool that a row's routine returns says whether the access succeeded, not what was read.
// Real, Ref and Undefined return true so that a getter can end with them in one statement; the
// routines here that return false do so after reporting an error.
bool Real(RValue* out, double d) {
    Value_InitReal(out, d);
    return true;
}
bool Ref(RValue* out, uint32_t type, int32_t index) {
    Value_InitRefTyped(out, type, index);
    return true;
}
bool Undefined(RValue* out) {
    Value_InitUndefined(out);
    return true;
}

// Callers turn the value into on by different rules. For visible, 0.5 rounds to 0 and clears the
// bit, while 0.6 and -1 set it; for timeline_running and timeline_loop -1 clears it, because the
// rounded value has to be above 0.5.
void SetFlag(CInstance* inst, uint32_t bit, bool on) {
    if (on) {
        inst->instanceFlags |= bit;
    } else {
        inst->instanceFlags &= ~bit;
    }
}

// A row's routines: the instance behind self, or nothing to do. Per-instance
// rows are only reached through instances; anything else reads undefined and
// ignores writes.
#define INST_GET(name, body)                                             \
    bool name(ZBObjectBase* self, int32_t index, RValue* out) {          \
        CInstance* inst = Instance_From(self);                           \
        if (inst == nullptr) return Undefined(out);                      \
        (void)index;                                                     \
        body                                                             \
    }
// A body returns by itself to stop early or, with false, to fail; otherwise the closing return
// true is reached. The body is a single macro argument: a comma outside parentheses, as in a
// declaration of two variables, would split it.
#define INST_SET(name, body)                                             \
    bool name(ZBObjectBase* self, int32_t index, RValue* value) {        \
        CInstance* inst = Instance_From(self);                           \
        if (inst == nullptr) return true;                                \
        (void)index;                                                     \
        (void)value;                                                     \
        body                                                             \
        return true;                                                     \
    }

// A float field read and stored as it is.
#define FLOAT_FIELD(get, set, field)                                     \
    INST_GET(get, { return Real(out, inst->field); })                    \
    INST_SET(set, { inst->field = FloatOf(value); })

// ---- position and motion ----

INST_GET(GetX, { return Real(out, inst->x); })
INST_SET(SetX, { inst->SetPosition(FloatOf(value), inst->y); })
INST_GET(GetY, { return Real(out, inst->y); })
INST_SET(SetY, { inst->SetPosition(inst->x, FloatOf(value)); })
FLOAT_FIELD(GetXPrevious, SetXPrevious, xPrevious)
FLOAT_FIELD(GetYPrevious, SetYPrevious, yPrevious)
FLOAT_FIELD(GetXStart, SetXStart, xStart)
FLOAT_FIELD(GetYStart, SetYStart, yStart)
INST_GET(GetHSpeed, { return Real(out, inst->hSpeed); })
INST_SET(SetHSpeed, { inst->SetHSpeed(FloatOf(value)); })
INST_GET(GetVSpeed, { return Real(out, inst->vSpeed); })
INST_SET(SetVSpeed, { inst->SetVSpeed(FloatOf(value)); })
INST_GET(GetDirection, { return Real(out, inst->direction); })
INST_SET(SetDirection, { inst->SetDirection(FloatOf(value)); })
INST_GET(GetSpeed, { return Real(out, inst->speed); })
INST_SET(SetSpeed, { inst->SetSpeed(FloatOf(value)); })
FLOAT_FIELD(GetFriction, SetFriction, friction)
FLOAT_FIELD(GetGravity, SetGravity, gravity)
FLOAT_FIELD(GetGravityDirection, SetGravityDirection, gravityDirection)

// ---- identity and flags ----

INST_GET(GetInCollisionTree, { return Real(out, (inst->instanceFlags & kInstInTree) != 0 ? 1 : 0); })
INST_GET(GetObjectIndex, { return Ref(out, REF_OBJECT, inst->objectIndex); })

bool GetId(ZBObjectBase* self, int32_t, RValue* out) {
    CInstance* inst = Instance_From(self);
    if (inst != nullptr) return Ref(out, REF_INSTANCE, inst->id);
    // Something that is no instance but whose class name is exactly Object reads -1, a plain
    // number and not a reference; anything else falls through to undefined. className is tested
    // first because strcmp must not get null.
    if (self != nullptr && self->className != nullptr && strcmp(self->className, "Object") == 0) return Real(out, -1);
    return Undefined(out);
}

// alarm[i]: indices outside 0..11 mean alarm 0; writes take the whole part.
int32_t AlarmIndex(int32_t index) { return index >= 0 && index < kInstanceAlarmCount ? index : 0; }
// Reads and writes share AlarmIndex, so alarm[12] and alarm[-1] reach the same slot as alarm[0].
// The written count is cut, not rounded as WholeOf would do: 2.9 sets 2.
INST_GET(GetAlarm, { return Real(out, inst->GetAlarm(AlarmIndex(index))); })
INST_SET(SetAlarm, { inst->SetAlarm(AlarmIndex(index), Real_TruncateInt32(NumberOf(value))); })

INST_GET(GetSolid, { return Real(out, (inst->instanceFlags & kInstSolid) != 0 ? 1 : 0); })
INST_SET(SetSolid, {
    if (FloatTruthOf(value)) {
        // Becoming solid also makes the box stale and counts as a move, so that what depends on
        // the box looks at the instance again. Writing true to an instance that is solid already
        // does the same work.
        inst->instanceFlags |= kInstSolid | kInstBoxDirty;
        inst->MarkMoved();
    } else {
        inst->ClearSolid();
    }
})
INST_GET(GetVisible, { return Real(out, (inst->instanceFlags & kInstVisible) != 0 ? 1 : 0); })
INST_SET(SetVisible, { SetFlag(inst, kInstVisible, FloatTruthOf(value)); })
INST_GET(GetManaged, { return Real(out, (inst->instanceFlags & kInstManaged) != 0 ? 1 : 0); })
INST_GET(GetPersistent, { return Real(out, (inst->instanceFlags & kInstPersistent) != 0 ? 1 : 0); })
INST_SET(SetPersistent, { SetFlag(inst, kInstPersistent, FloatTruthOf(value)); })

INST_GET(GetDepth, { return Real(out, inst->depth); })
INST_SET(SetDepth, {
    const float depth = FloatOf(value);
    if (depth != inst->depth) {
        inst->depth = depth;
        // Several changes before the list is emptied must leave one entry: going from 100 to 50
        // and then to 20 adds the instance once, and whoever works through the list finds depth
        // 20. Writing the present depth adds nothing.
        bool listed = false;
        for (CInstance* c : g_DepthChanges) listed = listed || c == inst;
        if (!listed) g_DepthChanges.push_back(inst);
    }
})

// The box comes with the sprite subsystem; until then it stays as stored.
INST_GET(GetBBoxLeft, {
    inst->RefreshBoundingBox(true);
    return Real(out, inst->bboxLeft);
})
INST_GET(GetBBoxRight, {
    inst->RefreshBoundingBox(true);
    return Real(out, inst->bboxRight);
})
INST_GET(GetBBoxTop, {
    inst->RefreshBoundingBox(true);
    return Real(out, inst->bboxTop);
})
INST_GET(GetBBoxBottom, {
    inst->RefreshBoundingBox(true);
    return Real(out, inst->bboxBottom);
})

// ---- drawing ----

// No sprite (-1 and below) is a value game code writes on purpose.
bool SpriteIndexIsLive(int32_t index) { return index < 0 || Sprite_Exists(index); }

// The value read as a sprite reference: undefined, a struct, a reference of
// another type or a sprite reference to a sprite that is gone is reported. A
// plain number passes as it is (one naming no sprite leaves no frames).
int32_t SpriteOf(RValue* value) {
    // A reference that names sprite -1 passes too, since SpriteIndexIsLive accepts negative
    // numbers. That lets code read sprite_index from an instance without a sprite and assign it to
    // another, because the getter returns a reference even then.
    if (Value_Kind(value) == VALUE_REF) return Arg_GetRefChecked(value, 0, REF_SPRITE, SpriteIndexIsLive, false, false);
    if (Value_Kind(value) == VALUE_REAL) return WholeOf(value);
    return static_cast<int32_t>(Arg_GetRefIndex(value, 0, REF_SPRITE, false));
}

INST_GET(GetSpriteIndex, { return Ref(out, REF_SPRITE, inst->spriteIndex); })
INST_SET(SetSpriteIndex, { inst->SetSpriteIndex(SpriteOf(value)); })
INST_GET(GetImageIndex, { return Real(out, inst->GetImageIndex()); })
INST_SET(SetImageIndex, {
    inst->imageIndex = FloatOf(value);
    inst->framesWrapped = 0;
})
INST_GET(GetImageSingle, { return Real(out, inst->imageSpeed != 0.0f ? -1.0 : inst->GetImageIndex()); })
INST_SET(SetImageSingle, {
    const float n = FloatOf(value);
    if (n < 0.0f) {
        // A negative number lets the animation run again at speed 1 from the frame it is on. The
        // earlier speed is not restored: after image_speed 0.5, image_single 3 and then
        // image_single -1, the speed is 1.
        inst->imageSpeed = 1.0f;
    } else {
        // Holding a frame takes both the index and a speed of 0. The getter returns the frame
        // while the speed is 0 and -1 otherwise, so the variable stops naming a frame as soon as
        // something sets image_speed to another number.
        inst->imageIndex = n;
        // A direct write of the frame starts the wrap count over, as in SetImageIndex; a count
        // left from the earlier animation would not belong to the new frame.
        inst->framesWrapped = 0;
        inst->imageSpeed = 0.0f;
    }
})
INST_GET(GetImageNumber, { return Real(out, inst->GetImageNumber()); })
// The sprite's size and origin scaled like the instance; 0 without a sprite.
INST_GET(GetSpriteWidth, {
    const CSprite* s = Sprite_Get(inst->spriteIndex);
    return Real(out, s != nullptr ? float(s->width) * inst->imageXScale : 0.0f);
})
INST_GET(GetSpriteHeight, {
    const CSprite* s = Sprite_Get(inst->spriteIndex);
    return Real(out, s != nullptr ? float(s->height) * inst->imageYScale : 0.0f);
})
INST_GET(GetSpriteXOffset, {
    const CSprite* s = Sprite_Get(inst->spriteIndex);
    return Real(out, s != nullptr ? float(s->originX) * inst->imageXScale : 0.0f);
})
INST_GET(GetSpriteYOffset, {
    const CSprite* s = Sprite_Get(inst->spriteIndex);
    return Real(out, s != nullptr ? float(s->originY) * inst->imageYScale : 0.0f);
})
INST_GET(GetImageXScale, { return Real(out, inst->imageXScale); })
INST_SET(SetImageXScale, { inst->SetImageXScale(FloatOf(value)); })
INST_GET(GetImageYScale, { return Real(out, inst->imageYScale); })
INST_SET(SetImageYScale, { inst->SetImageYScale(FloatOf(value)); })
INST_GET(GetImageAngle, { return Real(out, inst->imageAngle); })
INST_SET(SetImageAngle, { inst->SetImageAngle(FloatOf(value)); })
INST_GET(GetImageAlpha, { return Real(out, inst->imageAlpha); })
INST_SET(SetImageAlpha, {
    inst->imageAlpha = FloatOf(value);
    inst->UpdatePlainDrawFlag();
})
INST_GET(GetImageBlend, { return Real(out, inst->imageBlend); })
INST_SET(SetImageBlend, {
    inst->imageBlend = static_cast<uint32_t>(Value_ToInt64(value));
    inst->UpdatePlainDrawFlag();
})
FLOAT_FIELD(GetImageSpeed, SetImageSpeed, imageSpeed)
INST_GET(GetMaskIndex, { return Ref(out, REF_SPRITE, inst->maskIndex); })
INST_SET(SetMaskIndex, { inst->SetMaskIndex(SpriteOf(value)); })

// ---- path and timeline ----

INST_GET(GetPathIndex, { return Ref(out, REF_PATH, inst->pathState != nullptr ? inst->pathState->pathIndex : -1); })

template <float InstancePathState::*Field>
bool GetPathFloat(ZBObjectBase* self, int32_t, RValue* out) {
    // Without path state the field reads 0 and no state is made, so looking at path variables
    // leaves the instance as it was and its save record without a path block.
    CInstance* inst = Instance_From(self);
    if (inst == nullptr) return Undefined(out);
    return Real(out, inst->pathState != nullptr ? inst->pathState->*Field : 0.0f);
}
// Writes go through Path() because pathState may be null. Its result is used without a test, so it
// must return a state for every instance. Even a write of 0 goes this way, unlike a read.
template <float InstancePathState::*Field>
bool SetPathFloat(ZBObjectBase* self, int32_t, RValue* value) {
    CInstance* inst = Instance_From(self);
    if (inst != nullptr) inst->Path()->*Field = FloatOf(value);
    return true;
}
// Positions on a path stay within [0, 1].
template <float InstancePathState::*Field>
bool SetPathPosition(ZBObjectBase* self, int32_t, RValue* value) {
    CInstance* inst = Instance_From(self);
    if (inst == nullptr) return true;
    // Narrowed before the bounds are tested, so what is tested is what is stored: 1.00000001
    // becomes exactly 1 as a float, 1.25 is cut to 1 and -0.5 to 0.
    float p = FloatOf(value);
    if (p < 0.0f) p = 0.0f;
    if (p > 1.0f) p = 1.0f;
    inst->Path()->*Field = p;
    return true;
}

// This getter and the timeline ones stand apart from GetPathFloat for their defaults: without path
// state path_scale reads 1, and the timeline's index, position and speed read -1, where the shared
// getter would give 0. Once there is state, its stored fields are read instead.
INST_GET(GetPathScale, { return Real(out, inst->pathState != nullptr ? inst->pathState->pathScale : 1.0f); })
INST_GET(GetPathEndAction, { return Real(out, inst->pathState != nullptr ? inst->pathState->pathEndAction : 0); })
INST_SET(SetPathEndAction, { inst->Path()->pathEndAction = WholeOf(value); })
INST_GET(GetTimelineIndex,
         { return Real(out, inst->pathState != nullptr ? inst->pathState->timelineIndex : -1); })
INST_SET(SetTimelineIndex, { inst->Path()->timelineIndex = WholeOf(value); })
INST_GET(GetTimelinePosition,
         { return Real(out, inst->pathState != nullptr ? inst->pathState->timelinePosition : -1.0f); })
INST_GET(GetTimelineSpeed,
         { return Real(out, inst->pathState != nullptr ? inst->pathState->timelineSpeed : -1.0f); })
INST_GET(GetTimelineRunning, { return Real(out, (inst->instanceFlags & kInstTimelineRunning) != 0 ? 1 : 0); })
INST_SET(SetTimelineRunning, { SetFlag(inst, kInstTimelineRunning, RoundedTruthOf(value)); })
INST_GET(GetTimelineLoop, { return Real(out, (inst->instanceFlags & kInstTimelineLoop) != 0 ? 1 : 0); })
INST_SET(SetTimelineLoop, { SetFlag(inst, kInstTimelineLoop, RoundedTruthOf(value)); })

// ---- physics: the body of the instance in the current room's world ----

template <PhysicsVar V>
INST_GET(GetPhysics, {
    double d = 0;
    return Physics_GetVariable(inst, V, 0, &d) ? Real(out, d) : Undefined(out);
})

void ReportNoBody(CInstance* inst) {
    Error_ReportRuntime("Can not set the physics property for object \"%s\", as physics have not been enabled for this object.",
                        Object_GetName(inst->objectIndex));
}

// Bullet, fixed rotation, active, the dampings, angle and turn rate.
template <PhysicsVar V>
INST_SET(SetPhysicsProperty, {
    if (!Physics_SetVariable(inst, V, NumberOf(value))) {
        // The write fails with an error, unlike one through something that is no instance, which
        // is dropped silently. The room is not looked at first, so a refusal gives this message
        // even where the room has no world.
        ReportNoBody(inst);
        return false;
    }
})
// Position, velocity and speed: the room must have a world.
template <PhysicsVar V>
INST_SET(SetPhysicsMotion, {
    if (CurrentRoom == nullptr) return true;
    if (!Physics_CurrentRoomHasWorld()) {
        // The order of the tests picks the outcome: with no current room the write is ignored and
        // counts as done, with a room but no world the room is blamed, and when
        // Physics_SetVariable then refuses, the object is.
        Error_ReportRuntime("Can not set any physics properties as physics has not been in this room.");
        return false;
    }
    if (!Physics_SetVariable(inst, V, NumberOf(value))) {
        ReportNoBody(inst);
        return false;
    }
})

template <const char* Name, PhysicsVar V>
bool GetContact(ZBObjectBase* self, int32_t index, RValue* out) {
    // Tested before self, so a negative index is an error even when self is no instance. Any other
    // index that Physics_GetVariable has no answer for is no error and reads undefined.
    if (index < 0) {
        Error_ReportRuntime("Invalid index passed to %s %d", Name, index);
        return false;
    }
    CInstance* inst = Instance_From(self);
    double d = 0;
    return inst != nullptr && Physics_GetVariable(inst, V, index, &d) ? Real(out, d) : Undefined(out);
}
// These are named arrays because a string literal cannot be a template argument. The text appears
// in the error of GetContact and has to be kept equal to the name in the row that uses it.
constexpr char kCollisionX[] = "phy_collision_x";
constexpr char kCollisionY[] = "phy_collision_y";
constexpr char kNormalX[] = "phy_col_normal_x";
constexpr char kNormalY[] = "phy_col_normal_y";

// ---- layers and sequences ----

bool GetWebglEnabled(ZBObjectBase*, int32_t, RValue* out) { return Real(out, 1); }
// A layer of the current room that is not being removed, or null.
CLayer* LiveLayer(int32_t id) {
    // A layer whose removal has begun counts as gone, both for reading the layer and for joining
    // one. Without a current room the answer is null, which is why SetLayer may use CurrentRoom
    // without a test once it holds a layer.
    CLayer* layer = CurrentRoom != nullptr ? CurrentRoom->GetLayer(id) : nullptr;
    return layer != nullptr && !layer->destroyGuard ? layer : nullptr;
}
// The layer the instance stands on, or null.
CLayer* LayerOf(const CInstance* inst) {
    // The flag is asked before layerId, since layerId alone proves nothing: SetLayer stores the id
    // it was given even when no such layer exists.
    return (inst->instanceFlags & kInstOnLayer) != 0 ? LiveLayer(inst->layerId) : nullptr;
}

// Reads -1 when the layer is missing or going away, though layerId still holds a number. Assigning
// an id that names no layer therefore takes the instance off its old one: the setter clears the
// flag, stores the id and finds nothing to join.
INST_GET(GetLayer, { return Ref(out, REF_LAYER, LayerOf(inst) != nullptr ? inst->layerId : -1); })
// The instance leaves its layer and joins the one named, when that exists.
INST_SET(SetLayer, {
    const int32_t id = static_cast<int32_t>(Arg_GetRefIndex(value, 0, REF_LAYER, false));
    if (CurrentRoom != nullptr) CurrentRoom->RemoveInstanceFromLayer(inst);
    SetFlag(inst, kInstOnLayer, false);
    inst->layerId = id;
    if (CLayer* layer = LiveLayer(id)) CurrentRoom->AddInstanceToLayer(layer, inst, 0);
})
// Viewport-space and GUI-space layers are the UI layers.
INST_GET(GetOnUiLayer, {
    const CLayer* layer = LayerOf(inst);
    return Real(out, layer != nullptr && (layer->space == LAYER_SPACE_VIEWPORT || layer->space == LAYER_SPACE_GUI) ? 1 : 0);
})
INST_GET(GetInSequence, { return Real(out, (inst->instanceFlags & kInstInSequence) != 0 ? 1 : 0); })
INST_GET(GetSequenceInstance, {
    if (inst->sequenceInstance == nullptr) return Undefined(out);
    Value_InitObject(out, inst->sequenceInstance);
    return true;
})
INST_GET(GetDrawnBySequence, { return Real(out, (inst->instanceFlags & kInstDrawnBySequence) != 0 ? 1 : 0); })
INST_SET(SetDrawnBySequence, { SetFlag(inst, kInstDrawnBySequence, Arg_GetBool(value, 0)); })

// ---- display and frame ----

// The display's antialias levels: a bit for each sample count offered.
bool GetDisplayAa(ZBObjectBase*, int32_t, RValue* out) { return Real(out, GR_GetAntialiasLevels()); }
// Microseconds between the starts of the last two frames.
bool GetDeltaTime(ZBObjectBase*, int32_t, RValue* out) { return Real(out, double(TimeSource_DeltaTime())); }

// ---- the running event ----

bool GetEventType(ZBObjectBase*, int32_t, RValue* out) { return Real(out, g_EventType); }
// The event getters ignore self and read what the event dispatch keeps in globals, so at a given
// moment they give the same answer through whatever object they are reached.
bool GetEventNumber(ZBObjectBase*, int32_t, RValue* out) { return Real(out, g_EventSubtype); }
bool GetEventObject(ZBObjectBase*, int32_t, RValue* out) { return Ref(out, REF_OBJECT, g_EventObject); }
// Compiled events are one action each.
bool GetEventAction(ZBObjectBase*, int32_t, RValue* out) { return Real(out, 0); }

// Registers the rows in table order, so moving a row changes the table. A null setter leaves a
// variable without a way to write it. The templates make a routine for each field or physics
// variable at compile time, so a further float field of the path state needs a row here but no new
// routine.
void RegisterInstanceRows() {
    // x and y are two variables over one SetPosition: writing x passes the present y along and the
    // other way round, so code that sets both moves the instance twice.
    BuiltinVar_Register("x", GetX, SetX);
    BuiltinVar_Register("y", GetY, SetY);
    // These two and the start position are plain fields: a write changes the number and nothing
    // else, neither the position nor the box.
    BuiltinVar_Register("xprevious", GetXPrevious, SetXPrevious);
    BuiltinVar_Register("yprevious", GetYPrevious, SetYPrevious);
    BuiltinVar_Register("xstart", GetXStart, SetXStart);
    BuiltinVar_Register("ystart", GetYStart, SetYStart);
    // hspeed and vspeed describe the same motion as direction and speed, so these four go through
    // the instance's setters; a plain field write would leave the other pair out of date.
    BuiltinVar_Register("hspeed", GetHSpeed, SetHSpeed);
    BuiltinVar_Register("vspeed", GetVSpeed, SetVSpeed);
    BuiltinVar_Register("direction", GetDirection, SetDirection);
    BuiltinVar_Register("speed", GetSpeed, SetSpeed);
    BuiltinVar_Register("friction", GetFriction, SetFriction);
    BuiltinVar_Register("gravity", GetGravity, SetGravity);
    BuiltinVar_Register("gravity_direction", GetGravityDirection, SetGravityDirection);
    BuiltinVar_Register("in_collision_tree", GetInCollisionTree, nullptr);
    BuiltinVar_Register("object_index", GetObjectIndex, nullptr);
    BuiltinVar_Register("id", GetId, nullptr);
    BuiltinVar_Register("alarm", GetAlarm, SetAlarm);
    BuiltinVar_Register("solid", GetSolid, SetSolid);
    BuiltinVar_Register("visible", GetVisible, SetVisible);
    BuiltinVar_Register("managed", GetManaged, nullptr);
    BuiltinVar_Register("persistent", GetPersistent, SetPersistent);
    BuiltinVar_Register("depth", GetDepth, SetDepth);
    // The box getters refresh the box before they read it, so a move made a statement earlier is
    // seen. The box is a derived value, hence no setters.
    BuiltinVar_Register("bbox_left", GetBBoxLeft, nullptr);
    BuiltinVar_Register("bbox_right", GetBBoxRight, nullptr);
    BuiltinVar_Register("bbox_top", GetBBoxTop, nullptr);
    BuiltinVar_Register("bbox_bottom", GetBBoxBottom, nullptr);
    BuiltinVar_Register("sprite_index", GetSpriteIndex, SetSpriteIndex);
    BuiltinVar_Register("image_index", GetImageIndex, SetImageIndex);
    BuiltinVar_Register("image_single", GetImageSingle, SetImageSingle);
    BuiltinVar_Register("image_number", GetImageNumber, nullptr);
    // Scaled with the sign kept: a sprite 32 wide at image_xscale -2 gives sprite_width -64, and
    // an origin at 16 gives sprite_xoffset -32. Code that needs a size has to take the absolute
    // value.
    BuiltinVar_Register("sprite_width", GetSpriteWidth, nullptr);
    BuiltinVar_Register("sprite_height", GetSpriteHeight, nullptr);
    BuiltinVar_Register("sprite_xoffset", GetSpriteXOffset, nullptr);
    BuiltinVar_Register("sprite_yoffset", GetSpriteYOffset, nullptr);
    BuiltinVar_Register("image_xscale", GetImageXScale, SetImageXScale);
    BuiltinVar_Register("image_yscale", GetImageYScale, SetImageYScale);
    BuiltinVar_Register("image_angle", GetImageAngle, SetImageAngle);
    // The setters of image_alpha and image_blend both call UpdatePlainDrawFlag after the store, so
    // the flag is worked out from the new value. image_blend keeps the low 32 bits of the number,
    // so -1 becomes 4294967295.
    BuiltinVar_Register("image_alpha", GetImageAlpha, SetImageAlpha);
    BuiltinVar_Register("image_blend", GetImageBlend, SetImageBlend);
    BuiltinVar_Register("image_speed", GetImageSpeed, SetImageSpeed);
    BuiltinVar_Register("mask_index", GetMaskIndex, SetMaskIndex);
    BuiltinVar_Register("path_index", GetPathIndex, nullptr);
    BuiltinVar_Register("path_position", GetPathFloat<&InstancePathState::pathPosition>,
                        SetPathPosition<&InstancePathState::pathPosition>);
    BuiltinVar_Register("path_positionprevious", GetPathFloat<&InstancePathState::pathPositionPrevious>,
                        SetPathPosition<&InstancePathState::pathPositionPrevious>);
    BuiltinVar_Register("path_speed", GetPathFloat<&InstancePathState::pathSpeed>,
                        SetPathFloat<&InstancePathState::pathSpeed>);
    BuiltinVar_Register("path_scale", GetPathScale, SetPathFloat<&InstancePathState::pathScale>);
    BuiltinVar_Register("path_orientation", GetPathFloat<&InstancePathState::pathOrientation>,
                        SetPathFloat<&InstancePathState::pathOrientation>);
    BuiltinVar_Register("path_endaction", GetPathEndAction, SetPathEndAction);
    BuiltinVar_Register("timeline_index", GetTimelineIndex, SetTimelineIndex);
    // Written with SetPathFloat, without the clamp of the path positions: a timeline position is
    // not a fraction between 0 and 1, so 90 is stored as 90.
    BuiltinVar_Register("timeline_position", GetTimelinePosition, SetPathFloat<&InstancePathState::timelinePosition>);
    BuiltinVar_Register("timeline_speed", GetTimelineSpeed, SetPathFloat<&InstancePathState::timelineSpeed>);
    BuiltinVar_Register("timeline_running", GetTimelineRunning, SetTimelineRunning);
    BuiltinVar_Register("timeline_loop", GetTimelineLoop, SetTimelineLoop);
    BuiltinVar_Register("async_load", AsyncEvent_GetAsyncLoad, nullptr);
    BuiltinVar_Register("event_data", Input_GetEventData, nullptr);
    BuiltinVar_Register("phy_rotation", GetPhysics<PHY_ROTATION>, SetPhysicsProperty<PHY_ROTATION>);
    BuiltinVar_Register("phy_position_x", GetPhysics<PHY_POSITION_X>, SetPhysicsMotion<PHY_POSITION_X>);
    BuiltinVar_Register("phy_position_y", GetPhysics<PHY_POSITION_Y>, SetPhysicsMotion<PHY_POSITION_Y>);
    BuiltinVar_Register("phy_angular_velocity", GetPhysics<PHY_ANGULAR_VELOCITY>,
                        SetPhysicsProperty<PHY_ANGULAR_VELOCITY>);
    BuiltinVar_Register("phy_linear_velocity_x", GetPhysics<PHY_LINEAR_VELOCITY_X>,
                        SetPhysicsMotion<PHY_LINEAR_VELOCITY_X>);
    BuiltinVar_Register("phy_linear_velocity_y", GetPhysics<PHY_LINEAR_VELOCITY_Y>,
                        SetPhysicsMotion<PHY_LINEAR_VELOCITY_Y>);
    BuiltinVar_Register("phy_speed_x", GetPhysics<PHY_SPEED_X>, SetPhysicsMotion<PHY_SPEED_X>);
    BuiltinVar_Register("phy_speed_y", GetPhysics<PHY_SPEED_Y>, SetPhysicsMotion<PHY_SPEED_Y>);
    BuiltinVar_Register("phy_angular_damping", GetPhysics<PHY_ANGULAR_DAMPING>, SetPhysicsProperty<PHY_ANGULAR_DAMPING>);
    BuiltinVar_Register("phy_linear_damping", GetPhysics<PHY_LINEAR_DAMPING>, SetPhysicsProperty<PHY_LINEAR_DAMPING>);
    BuiltinVar_Register("phy_bullet", GetPhysics<PHY_BULLET>, SetPhysicsProperty<PHY_BULLET>);
    BuiltinVar_Register("phy_fixed_rotation", GetPhysics<PHY_FIXED_ROTATION>, SetPhysicsProperty<PHY_FIXED_ROTATION>);
    BuiltinVar_Register("phy_active", GetPhysics<PHY_ACTIVE>, SetPhysicsProperty<PHY_ACTIVE>);
    // From here to the contact rows the physics variables have no setters. GetPhysics gives
    // undefined, not an error, when Physics_GetVariable has no value for the instance, so game
    // code can read them without knowing whether there is a body.
    BuiltinVar_Register("phy_mass", GetPhysics<PHY_MASS>, nullptr);
    BuiltinVar_Register("phy_inertia", GetPhysics<PHY_INERTIA>, nullptr);
    BuiltinVar_Register("phy_com_x", GetPhysics<PHY_COM_X>, nullptr);
    BuiltinVar_Register("phy_com_y", GetPhysics<PHY_COM_Y>, nullptr);
    BuiltinVar_Register("phy_speed", GetPhysics<PHY_SPEED>, nullptr);
    BuiltinVar_Register("phy_dynamic", GetPhysics<PHY_DYNAMIC>, nullptr);
    BuiltinVar_Register("phy_kinematic", GetPhysics<PHY_KINEMATIC>, nullptr);
    BuiltinVar_Register("phy_sleeping", GetPhysics<PHY_SLEEPING>, nullptr);
    BuiltinVar_Register("phy_position_xprevious", GetPhysics<PHY_POSITION_XPREVIOUS>, nullptr);
    BuiltinVar_Register("phy_position_yprevious", GetPhysics<PHY_POSITION_YPREVIOUS>, nullptr);
    BuiltinVar_Register("phy_collision_points", GetPhysics<PHY_COLLISION_POINTS>, nullptr);
    BuiltinVar_Register("phy_collision_x", GetContact<kCollisionX, PHY_COLLISION_X>, nullptr);
    BuiltinVar_Register("phy_collision_y", GetContact<kCollisionY, PHY_COLLISION_Y>, nullptr);
    BuiltinVar_Register("phy_col_normal_x", GetContact<kNormalX, PHY_COL_NORMAL_X>, nullptr);
    BuiltinVar_Register("phy_col_normal_y", GetContact<kNormalY, PHY_COL_NORMAL_Y>, nullptr);
    BuiltinVar_Register("display_aa", GetDisplayAa, nullptr);
    BuiltinVar_Register("delta_time", GetDeltaTime, nullptr);
    BuiltinVar_Register("webgl_enabled", GetWebglEnabled, nullptr);
    BuiltinVar_Register("layer", GetLayer, SetLayer);
    BuiltinVar_Register("on_ui_layer", GetOnUiLayer, nullptr);
    BuiltinVar_Register("in_sequence", GetInSequence, nullptr);
    BuiltinVar_Register("sequence_instance", GetSequenceInstance, nullptr);
    BuiltinVar_Register("drawn_by_sequence", GetDrawnBySequence, SetDrawnBySequence);
}

void RegisterEventRows() {
    BuiltinVar_Register("event_type", GetEventType, nullptr);
    BuiltinVar_Register("event_number", GetEventNumber, nullptr);
    BuiltinVar_Register("event_object", GetEventObject, nullptr);
    BuiltinVar_Register("event_action", GetEventAction, nullptr);
}

}  // namespace

void Instance_InstallVariableRows() {
    // Just the two function pointers are stored here; the rows come into being when the builder of
    // the table calls them. Installed after that, they would be missing from the table.
    g_InstanceVarRows = RegisterInstanceRows;
    g_EventVarRows = RegisterEventRows;
}
