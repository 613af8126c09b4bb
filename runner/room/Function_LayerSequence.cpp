// The built-ins of sequence elements: create, destroy and test, the
// placement the element holds (position, angle, scale) and the playback
// state its running sequence holds (head, direction, speed, pause).
//
// A playback built-in needs the element's running sequence, which exists
// only once the element is set up in a running room; without it the
// built-in keeps its default result.
#include <math.h>

#include "runner/base/Console.h"
#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/room/Function_Layer.h"
#include "runner/room/Room.h"
#include "runner/sequence/Sequence.h"

namespace {

#define LAYER_BUILTIN(name) void name(RValue* r, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args)

// Override bits of a sequence element: what game code set over the sequence.
constexpr uint64_t kOverrideAngle = 0x100;
// The x and y setters share this bit, so setting x alone marks the whole position as overridden.
// The two scale setters share kOverrideScale in the same way.
constexpr uint64_t kOverridePosition = 0x4000;
constexpr uint64_t kOverrideScale = 0x8000;
// This is bit 48, so it needs a 64-bit constant. Narrowed to 32 bits it would become 0 and mark
// nothing.
constexpr uint64_t kOverrideHeadPosition = 0x1000000000000ull;

// After the default result and the count check, the sequence element of
// argument 1 in the target room.
CLayerElement* SequenceElement(RValue* r, double defaultResult, int argc, int wanted, RValue* args, const char* name) {
    // The default is written before anything can fail, so a caller may return on null without
    // touching r.
    Value_InitReal(r, defaultResult);
    if (!Layer_CountIs(argc, wanted, name)) return nullptr;
    return Layer_FindElementArg(Layer_GetTargetRoom(), args, 0, LAYER_ELEMENT_SEQUENCE);
}

// The same, then its running sequence.
CSequenceInstance* Running(RValue* r, double defaultResult, int argc, int wanted, RValue* args, const char* name,
                           CLayerElement** element = nullptr) {
    CLayerElement* e = SequenceElement(r, defaultResult, argc, wanted, args, name);
    if (e == nullptr) return nullptr;
    // The element is handed out before the instance is looked up, so it can be set although the
    // function returns null. Callers test the returned instance, not the element.
    if (element != nullptr) *element = e;
    // The element holds an id, not a pointer, so the instance is looked up afresh on each call.
    // When none is found, null leaves the default result standing.
    return SequenceManager::GetInstance(e->sequence.sequenceInstance);
}

LAYER_BUILTIN(F_SequenceCreate) {
    Value_InitReal(r, -1);
    if (!Layer_CountIs(argc, 4, "layer_sequence_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = Layer_FindArg(room, args, 0);
    if (layer == nullptr) {
        Error_ReportRuntime("layer_sequence_create() - could not find specified layer in current room");
        return;
    }
    // Layer and sequence are both resolved before the element is made, so a refused call has no
    // half-built element to give back.
    CSequence* sequence = Arg_GetSequence(args, 3);
    if (sequence == nullptr) {
        Error_ReportRuntime("layer_sequence_create() - couldn't find specified sequence\n");
        return;
    }
    CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_SEQUENCE);
    e->sequence.x = float(Arg_GetReal(args, 1));
    e->sequence.y = float(Arg_GetReal(args, 2));
    // The element keeps the sequence's index, not its pointer. The coordinates above are narrowed
    // from double to float on the way in.
    e->sequence.sequence = sequence->index;
    // The value Layer_AddNewElement returns replaces the -1, and it is the script's only answer
    // from this call.
    Value_InitReal(r, Layer_AddNewElement(room, layer, e));
}

LAYER_BUILTIN(F_SequenceDestroy) {
    Value_InitReal(r, -1);
    if (!Layer_CountIs(argc, 1, "layer_sequence_destroy")) return;
    CRoom* room = Layer_GetTargetRoom();
    // The room is used directly below, not just passed to a lookup helper, so it needs its own
    // null test here.
    if (room == nullptr) return;
    const int32_t id = Arg_GetInt32(args, 0);
    CLayerElement* e = room->GetLayerElement(id);
    if (e != nullptr && e->kind == LAYER_ELEMENT_SEQUENCE) {
        if (CSequenceInstance* inst = SequenceManager::GetInstance(e->sequence.sequenceInstance)) {
            // The destroy event has to run before the element is removed, while its instance can
            // still be reached. An element without a running sequence gets no event.
            SequenceManager::CallInstanceEvent(inst, kSequenceEventDestroy, 0);
        }
    }
    room->RemoveLayerElementById(id, true, false);
}

LAYER_BUILTIN(F_SequenceExists) {
    Value_InitReal(r, 0);
    if (!Layer_CountIs(argc, 2, "layer_sequence_exists")) return;
    CLayer* layer = Layer_FindArg(Layer_GetTargetRoom(), args, 0);
    // An undefined element argument answers 0 here, before it could be converted to an id.
    if (layer == nullptr || Value_Kind(&args[1]) == VALUE_UNDEFINED) return;
    const CLayerElement* e = Layer_FindElementOnLayer(layer, Arg_GetInt32(args, 1));
    // Only the given layer is searched, so a sequence element on another layer answers 0, as does
    // an element of another kind on this one.
    if (e != nullptr) Value_InitReal(r, e->kind == LAYER_ELEMENT_SEQUENCE ? 1 : 0);
}

// The placement setters say on the console when the element is not found.
CLayerElement* PlacedElement(RValue* r, int argc, RValue* args, const char* name) {
    Value_InitReal(r, -1);
    if (!Layer_CountIs(argc, 2, name)) return nullptr;
    CLayerElement* e = Layer_FindElementArg(Layer_GetTargetRoom(), args, 0, LAYER_ELEMENT_SEQUENCE);
    // A wrong argument count returns earlier, so this line is printed only when the count was
    // right and the element lookup failed.
    if (e == nullptr) Console_Printf("%s() - invalid sequence element specified", name);
    return e;
}

// Each setter stores the value and then adds its override bit to those already set. Setting x to
// 20 stores 20 and sets 0x4000, and an earlier angle override stays. The result is -1 even when
// the call succeeds. No running sequence is needed, because both writes go to the element.
#define SEQ_PLACE(fn, name, field, bit)                                  \
    LAYER_BUILTIN(fn) {                                                  \
        if (CLayerElement* e = PlacedElement(r, argc, args, name)) {     \
            e->sequence.field = Arg_GetFloat(args, 1);                   \
            e->sequence.overrides |= bit;                                \
        }                                                                \
    }
SEQ_PLACE(F_SequenceX, "layer_sequence_x", x, kOverridePosition)
SEQ_PLACE(F_SequenceY, "layer_sequence_y", y, kOverridePosition)
SEQ_PLACE(F_SequenceAngle, "layer_sequence_angle", angle, kOverrideAngle)
SEQ_PLACE(F_SequenceXScale, "layer_sequence_xscale", xScale, kOverrideScale)
SEQ_PLACE(F_SequenceYScale, "layer_sequence_yscale", yScale, kOverrideScale)

#define SEQ_GET(fn, name, field)                                                        \
    LAYER_BUILTIN(fn) {                                                                 \
        if (CLayerElement* e = SequenceElement(r, -1, argc, 1, args, name)) Value_InitReal(r, e->sequence.field); \
    }
SEQ_GET(F_SequenceGetX, "layer_sequence_get_x", x)
SEQ_GET(F_SequenceGetY, "layer_sequence_get_y", y)
SEQ_GET(F_SequenceGetAngle, "layer_sequence_get_angle", angle)
SEQ_GET(F_SequenceGetXScale, "layer_sequence_get_xscale", xScale)
SEQ_GET(F_SequenceGetYScale, "layer_sequence_get_yscale", yScale)

LAYER_BUILTIN(F_SequenceHeadPos) {
    CLayerElement* e = nullptr;
    // The element is asked for as well because the override bit is kept on it, while the head
    // position is kept on the instance.
    CSequenceInstance* inst = Running(r, -1, argc, 2, args, "layer_sequence_headpos", &e);
    if (inst == nullptr) return;
    float p = Arg_GetFloat(args, 1);
    if (!(p > 0)) p = 0;  // NaN too
    if (const CSequence* s = SequenceManager::GetSequence(inst->sequence)) {
        // The head is held between 0 and the length, both included: with a length of 60, -5
        // becomes 0, 75 becomes 60 and 60 stays 60. If the sequence is not found, only the lower
        // limit applies.
        if (!(p < s->length)) p = s->length;
    }
    // A head that is already there returns before the override bit is set, so such a call changes
    // nothing.
    if (inst->headPosition == p && inst->lastHeadPosition == p) return;
    // The previous position moves too, so the jump crosses no moment.
    inst->headPosition = p;
    inst->lastHeadPosition = p;
    e->sequence.overrides |= kOverrideHeadPosition;
}

LAYER_BUILTIN(F_SequenceHeadDir) {
    CSequenceInstance* inst = Running(r, -1, argc, 2, args, "layer_sequence_headdir");
    if (inst == nullptr) return;
    const float d = Arg_GetFloat(args, 1);
    // Only the sign counts: 2.5 gives 1 and -0.5 gives -1. Zero and NaN pass neither test and keep
    // the current direction. The pace is set separately through speedScale.
    if (d > 0) inst->headDirection = 1;
    if (d < 0) inst->headDirection = -1;
}

LAYER_BUILTIN(F_SequencePause) {
    if (CSequenceInstance* inst = Running(r, -1, argc, 1, args, "layer_sequence_pause")) inst->Pause();
}

LAYER_BUILTIN(F_SequencePlay) {
    CSequenceInstance* inst = Running(r, -1, argc, 1, args, "layer_sequence_play");
    if (inst == nullptr) return;
    // Resuming comes first and is enough for a sequence that has not finished, which goes on from
    // where its head stands. Only a finished one is rewound below.
    inst->Resume();
    if (!inst->finished) return;
    const CSequence* s = SequenceManager::GetSequence(inst->sequence);
    // The restart point depends on the direction. Forward play starts at 0, while backward play
    // with a length of 60 starts at 59. Both positions are set together, as in the headpos setter.
    if (inst->headDirection < 0) {
        // If the sequence is not found the head stays where it is, but the finished flag is still
        // cleared below.
        if (s != nullptr) inst->headPosition = inst->lastHeadPosition = s->length - 1;
    } else {
        inst->headPosition = inst->lastHeadPosition = 0;
    }
    // Once this is cleared, layer_sequence_is_finished answers 0, and a second play call resumes
    // without rewinding again.
    inst->finished = false;
}

LAYER_BUILTIN(F_SequenceSpeedScale) {
    if (CSequenceInstance* inst = Running(r, -1, argc, 2, args, "layer_sequence_speedscale")) {
        // The value is stored without limits, so zero and negative scales are kept as given.
        inst->speedScale = Arg_GetFloat(args, 1);
    }
}

LAYER_BUILTIN(F_SequenceGetHeadPos) {
    if (CSequenceInstance* inst = Running(r, -1, argc, 1, args, "layer_sequence_get_headpos")) {
        Value_InitReal(r, inst->headPosition);
    }
}
LAYER_BUILTIN(F_SequenceGetHeadDir) {
    // The default here is 1, the forward direction, where the other playback getters use -1.
    if (CSequenceInstance* inst = Running(r, 1, argc, 1, args, "layer_sequence_get_headdir")) {
        Value_InitReal(r, inst->headDirection);
    }
}
LAYER_BUILTIN(F_SequenceGetSpeedScale) {
    if (CSequenceInstance* inst = Running(r, -1, argc, 1, args, "layer_sequence_get_speedscale")) {
        Value_InitReal(r, inst->speedScale);
    }
}
LAYER_BUILTIN(F_SequenceIsPaused) {
    // There are three answers: 1 when paused, 0 when not, and -1 when the element has no running
    // sequence. layer_sequence_is_finished follows the same pattern.
    if (CSequenceInstance* inst = Running(r, -1, argc, 1, args, "layer_sequence_is_paused")) {
        Value_InitReal(r, inst->paused ? 1 : 0);
    }
}
LAYER_BUILTIN(F_SequenceIsFinished) {
    if (CSequenceInstance* inst = Running(r, -1, argc, 1, args, "layer_sequence_is_finished")) {
        Value_InitReal(r, inst->finished ? 1 : 0);
    }
}
LAYER_BUILTIN(F_SequenceGetInstance) {
    if (CSequenceInstance* inst = Running(r, -1, argc, 1, args, "layer_sequence_get_instance")) {
        // The script receives the running instance as an object value, not as an id.
        Value_InitObject(r, inst);
    }
}
LAYER_BUILTIN(F_SequenceGetSequence) {
    CSequenceInstance* inst = Running(r, -1, argc, 1, args, "layer_sequence_get_sequence");
    if (inst == nullptr) return;
    // Two lookups must succeed, first the instance and then its sequence. If either fails the
    // result stays -1.
    if (CSequence* s = SequenceManager::GetSequence(inst->sequence)) Value_InitObject(r, s);
}
LAYER_BUILTIN(F_SequenceGetLength) {
    CSequenceInstance* inst = Running(r, -1, argc, 1, args, "layer_sequence_get_length");
    if (inst == nullptr) return;
    // The length belongs to the sequence, not to the instance, yet it is reached through the
    // instance. An element without a running sequence therefore answers -1.
    if (const CSequence* s = SequenceManager::GetSequence(inst->sequence)) Value_InitReal(r, s->length);
}

// Each routine checks argc against its own wanted count, so a count changed here must be changed
// there too.
const BuiltinEntry kRows[] = {
    {"layer_sequence_create", F_SequenceCreate, 4},
    {"layer_sequence_destroy", F_SequenceDestroy, 1},
    {"layer_sequence_exists", F_SequenceExists, 2},
    {"layer_sequence_x", F_SequenceX, 2},
    {"layer_sequence_y", F_SequenceY, 2},
    {"layer_sequence_angle", F_SequenceAngle, 2},
    {"layer_sequence_xscale", F_SequenceXScale, 2},
    {"layer_sequence_yscale", F_SequenceYScale, 2},
    {"layer_sequence_get_x", F_SequenceGetX, 1},
    {"layer_sequence_get_y", F_SequenceGetY, 1},
    {"layer_sequence_get_angle", F_SequenceGetAngle, 1},
    {"layer_sequence_get_xscale", F_SequenceGetXScale, 1},
    {"layer_sequence_get_yscale", F_SequenceGetYScale, 1},
    {"layer_sequence_headpos", F_SequenceHeadPos, 2},
    {"layer_sequence_headdir", F_SequenceHeadDir, 2},
    {"layer_sequence_pause", F_SequencePause, 1},
    {"layer_sequence_play", F_SequencePlay, 1},
    {"layer_sequence_speedscale", F_SequenceSpeedScale, 2},
    {"layer_sequence_get_headpos", F_SequenceGetHeadPos, 1},
    {"layer_sequence_get_headdir", F_SequenceGetHeadDir, 1},
    {"layer_sequence_get_speedscale", F_SequenceGetSpeedScale, 1},
    {"layer_sequence_is_paused", F_SequenceIsPaused, 1},
    {"layer_sequence_is_finished", F_SequenceIsFinished, 1},
    {"layer_sequence_get_instance", F_SequenceGetInstance, 1},
    {"layer_sequence_get_sequence", F_SequenceGetSequence, 1},
    {"layer_sequence_get_length", F_SequenceGetLength, 1},
};

}  // namespace

// The count is computed from the table, so a new row needs no second edit. The table has static
// storage, so the returned pointer stays valid after the call.
LayerBuiltinRows LayerSequence_Rows() { return {kRows, int(sizeof kRows / sizeof kRows[0])}; }
