// The game-data reply: every code entry, object, script slot, built-in and
// variable name, creation code and timeline the debugger names things by.
//
// Code handles are the addresses of an entry's bytecode bytes; code that runs
// as a compiled routine has none and is sent with handle 0 (it takes no
// bytecode breakpoints).
#include <stdint.h>

#include "runner/base/Console.h"
#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Script.h"
#include "runner/code/Code_Variable.h"
#include "runner/debug/Debug_NetworkInterface.h"
#include "runner/debug/Debug_Packet.h"
#include "runner/font/UILayer.h"
#include "runner/io/Buffer.h"
#include "runner/object/Object_Class.h"
#include "runner/object/Timeline.h"
#include "runner/room/Room.h"
#include "runner/run/DebugSymbols.h"

namespace {

// The protocol version the debugger expects.
constexpr uint32_t kGameDataVersion = 21;
uint64_t CodeHandle(const CCode* code) {
    if (code == nullptr || code->bytecode == nullptr) return 0;
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(code->bytecode->code));
}

void Tag(DebugWriter* out, const char tag[5]) {
    out->U32(static_cast<uint32_t>(tag[0]) << 24 | static_cast<uint32_t>(tag[1]) << 16 |
             static_cast<uint32_t>(tag[2]) << 8 | static_cast<uint32_t>(tag[3]));
}

// One event type's entries of an object, in the event map's order: those
// whose event has code.
struct EventBlock {
    DebugWriter* out;
    int32_t type;
    uint32_t count;
};

void WriteEvent(int32_t type, int32_t subtype, CEvent* event, void* user) {
    auto* block = static_cast<EventBlock*>(user);
    CCode* code = event != nullptr ? event->Code() : nullptr;
    if (type != block->type || code == nullptr) return;
    block->out->U32(static_cast<uint32_t>(subtype));
    block->out->U32(static_cast<uint32_t>(event->codeIndex));
    block->out->U64(CodeHandle(code));
    block->out->Text(code->name);
    ++block->count;
}

struct ObjectsBlock {
    DebugWriter* out;
    uint32_t count;
};

void WriteObject(CObject* object, void* user) {
    auto* block = static_cast<ObjectsBlock*>(user);
    if (object == nullptr) return;
    DebugWriter* out = block->out;
    out->U32(static_cast<uint32_t>(object->index));
    out->U32(object->flags);
    out->U32(static_cast<uint32_t>(object->spriteIndex));
    out->U32(static_cast<uint32_t>(object->maskIndex));
    out->U32(static_cast<uint32_t>(object->depth));
    out->U32(static_cast<uint32_t>(object->parentIndex));
    out->Text(object->name);
    // Every subtype the map holds is listed, however large (collision
    // events name objects, other events reach into the asynchronous range).
    for (int32_t type = 0; type < kEventTypeCount; ++type) {
        EventBlock events{out, type, 0};
        const size_t at = out->Count();
        object->ForEachEvent(WriteEvent, &events);
        out->Patch(at, events.count);
    }
    ++block->count;
}

}  // namespace

// The objects in the object table's order.
void DebugGameData_WriteObjects(DebugWriter* out) {
    ObjectsBlock objects{out, 0};
    const size_t at = out->Count();
    Object_ForEach(WriteObject, &objects);
    out->Patch(at, objects.count);
}

void DebugGameData_WriteScripts(DebugWriter* out) {
    out->U32(static_cast<uint32_t>(Script_Count()));
    for (int32_t i = 0; i < Script_Count(); ++i) {
        CScript* script = Script_Get(i);
        if (script == nullptr) {
            out->U32(0xFFFFFFFFu);
            out->Text("<unused>");
            continue;
        }
        int32_t codeIndex = script->codeIndexWord & 0x7FFFFFFF;
        if (script->code != nullptr && script->codeIndexWord != -1) {
            uint64_t handle = CodeHandle(script->code);
            out->U32(static_cast<uint32_t>(codeIndex));
            out->U64(handle);
            int32_t entryOffset = script->code->bytecode != nullptr ? script->code->scriptFlag : 0;
            out->U64(handle != 0 ? handle + static_cast<uint64_t>(entryOffset) : 0);
        } else {
            out->U32(0xFFFFFFFFu);
        }
        out->Text(script->name);
    }
}

void DebugGameData_WriteNames(DebugWriter* out) {
    out->U32(static_cast<uint32_t>(Builtin_Count()));
    for (int32_t i = 0; i < Builtin_Count(); ++i) out->Text(Builtin_Row(i)->name);
    size_t at = out->Count();
    uint32_t n = 0;
    int32_t names = Variable_NameCount();
    for (int32_t i = 0; i < names; ++i) {
        const char* name = Variable_NameAt(i);
        if (name == nullptr) continue;
        out->S32(i + 100000);
        out->Text(name);
        ++n;
    }
    out->Patch(at, n);
    g_DebugVariableIdThreshold = 100000 + names;
}

// Writes the rooms' creation code and gives the number of placed-instance
// entries written: their names take the first entries of the debug-symbol
// file's instance name table, and the UI layers' entries continue after them.
uint32_t DebugGameData_WriteRoomCode(DebugWriter* out) {
    uint32_t named = 0;
    int32_t rooms = Room_GetCount();
    out->U32(static_cast<uint32_t>(rooms));
    for (int32_t r = 0; r < rooms; ++r) {
        CRoom* room = Room_Get(r);
        out->Text(room != nullptr ? Room_GetName(r) : nullptr);
        CCode* code = room != nullptr ? room->creationCode : nullptr;
        if (code != nullptr) {
            out->U32(static_cast<uint32_t>(code->index));
            out->U64(CodeHandle(code));
        } else {
            out->U32(0xFFFFFFFFu);
        }
        size_t at = out->Count();
        uint32_t n = 0;
        if (room != nullptr) {
            for (const RoomPlacedInstance& placed : room->placed) {
                CCode* instanceCode = placed.id >= 0 ? Code_GetByIndex(placed.creationCode) : nullptr;
                if (instanceCode == nullptr) continue;
                out->U32(static_cast<uint32_t>(instanceCode->index));
                out->U64(CodeHandle(instanceCode));
                out->Text(DebugSymbols_InstanceName(named++));
                out->U32(static_cast<uint32_t>(placed.id));
                ++n;
            }
        }
        out->Patch(at, n);
    }
    return named;
}

namespace {

// The UI layers write their instances' creation code into a buffer of their
// own; its bytes are the section's body.
void WriteUILayerCode(DebugWriter* out, uint32_t firstName) {
    IBuffer listing;
    UILayer_WriteDebugData(&listing, static_cast<int32_t>(firstName));
    if (listing.data == nullptr || listing.position < 4) {
        out->U32(0);
        return;
    }
    out->Raw(listing.data, static_cast<size_t>(listing.position));
}

void WriteTimelines(DebugWriter* out) {
    int32_t count = TimeLine_Count();
    out->U32(static_cast<uint32_t>(count));
    for (int32_t t = 0; t < count; ++t) {
        CTimeLine* timeline = TimeLine_Get(t);
        out->Text(timeline != nullptr ? TimeLine_GetName(t) : nullptr);
        int32_t moments = timeline != nullptr ? timeline->GetMomentCount() : 0;
        out->U32(static_cast<uint32_t>(moments));
        for (int32_t m = 0; m < moments; ++m) {
            uintptr_t slot = timeline->GetMoment(m);
            const CEvent* event = slot != 0 && !TimeLine_SlotIsScript(slot) ? reinterpret_cast<const CEvent*>(slot) : nullptr;
            out->U32(static_cast<uint32_t>(timeline->GetMomentTime(m)));
            out->U32(static_cast<uint32_t>(event != nullptr ? event->codeIndex : -1));
            out->U64(CodeHandle(event != nullptr ? event->Code() : nullptr));
        }
    }
}

}  // namespace

void Debug_SendGameData(DebugWriter* out, DebugSend send, void* user) {
    out->BeginReply(kDebugGameData);
    Tag(out, "VER_");
    out->U32(kGameDataVersion);
    out->U32(0);  // the runner's time origin, always 0 (not a platform code)
    Tag(out, "CODE");
    out->U32(static_cast<uint32_t>(Code_ListCount()));
    int32_t written = 0;
    for (CCode* code = Code_ListHead(); code != nullptr; code = code->next) {
        out->U32(static_cast<uint32_t>(code->index));
        out->Text(code->name);
        ++written;
    }
    Console_Printf("%d code buffers added (%d)\n", written, static_cast<int32_t>(out->Size()));
    Tag(out, "OBJ_");
    DebugGameData_WriteObjects(out);
    Tag(out, "SCRT");
    DebugGameData_WriteScripts(out);
    Tag(out, "FUNC");
    DebugGameData_WriteNames(out);
    Tag(out, "CCOD");
    const uint32_t placed = DebugGameData_WriteRoomCode(out);
    Tag(out, "UICC");
    WriteUILayerCode(out, placed);
    Tag(out, "TMLN");
    WriteTimelines(out);
    out->FinishReply();
    if (send != nullptr) send(user, out->Data(), out->Size());
}
