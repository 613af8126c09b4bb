#include "runner/function/Function_Debug.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "runner/audio/AudioFrontEnd.h"
#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"
#include "runner/code/VM_Exec.h"
#include "runner/debug/Debug_NetworkInterface.h"
#include "runner/debug/Error_Report.h"
#include "runner/font/Font.h"
#include "runner/function/Ds.h"
#include "runner/gfx/VertexFormat.h"
#include "runner/function/Function_String.h"
#include "runner/io/BufferManager.h"
#include "runner/object/Instance.h"
#include "runner/object/MPGrid.h"
#include "runner/object/Object_Class.h"
#include "runner/object/Path.h"
#include "runner/object/TimeSource.h"
#include "runner/object/Timeline.h"
#include "runner/room/Room.h"
#include "runner/run/RoomLife.h"
#include "runner/sequence/Particle.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Surface.h"

uint32_t DebugOverlay_OpenWindows = 0;
uint32_t DebugOverlay_CollapsedWindows = 0;
float DebugOverlay_Scale = 1.0f;
float DebugOverlay_Alpha = 0.8f;

bool Debug_VMTrace = false;

namespace {

// A message of at most this many bytes goes out in one piece.
constexpr size_t kWholeMessageBytes = 1024;
// Longer messages go out in pieces of this many bytes, the last with the newline.
constexpr size_t kMessagePieceBytes = 1023;
// The first block of the text buffer non-string values are written into.
constexpr size_t kMessageFirstBlock = 256;

constexpr float kOverlayScaleMin = 0.5f;
constexpr float kOverlayScaleMax = 4.0f;

void WriteText(const char* text) {
    const size_t length = strlen(text);
    if (length <= kWholeMessageBytes) {
        OutputConsole->Output("%s\n", text);
    } else {
        const size_t pieces = (length - 1) / kMessagePieceBytes;
        for (size_t i = 0; i < pieces; ++i) {
            OutputConsole->Output("%.*s", int(kMessagePieceBytes), text + i * kMessagePieceBytes);
        }
        OutputConsole->Output("%s\n", text + pieces * kMessagePieceBytes);
    }
    // The whole text once, for a connected debugger.
    if (!Debug_LinkDisabled()) Debug_QueueMessage(kDebugMessageOutput, "%s", text);
}

void WriteFormatted(const char* format, const char* const* texts, int n) {
    RValue message;
    Value_InitUndefined(&message);
    String_FormatPlaceholders(&message, format, texts, n);
    Debug_WriteMessage(&message);
    Value_Free(&message);
}

bool IsPresent(const RValue* args, int argc, int i) { return i < argc && Value_Kind(&args[i]) != VALUE_UNDEFINED; }

// ---- debug_event ----

struct Report {
    ZBObjectBase* result;
    bool silent;
};

int AddMemoryMember(void* user, const char* name, int64_t value) {
    static_cast<ZBObjectBase*>(user)->AddInt64(name, value, 0);
    return 0;
}

void DumpMemory(const Report& report) {
    Memory_ReportUsage(AddMemoryMember, report.result, true);
    if (report.silent) return;
    int64_t total = 0, freeBytes = 0, peak = 0;
    Memory_GetUsage(&total, &freeBytes, &peak);
    const struct {
        const char* format;
        int64_t value;
    } lines[] = {{"Total memory used = %lld (0x%08llx) bytes %.2fMB\n", total},
                 {"Free memory = %lld (0x%08llx) bytes %.2fMB\n", freeBytes},
                 {"Peak memory used = %lld (0x%08llx) bytes %.2fMB\n", peak}};
    for (const auto& line : lines) {
        if (line.value == 0) continue;
        OutputConsole->Output(line.format, (long long)line.value, (unsigned long long)line.value,
                              line.value / 1048576.0);
    }
}

void AddTable(const Report& report, const char* const names[3], const char* format, int32_t count, int32_t highest,
              int32_t size) {
    report.result->AddReal(names[0], count, 0);
    report.result->AddReal(names[1], highest, 0);
    report.result->AddReal(names[2], size, 0);
    if (!report.silent) DebugConsole->Output(format, count, highest, size);
}

void AddCount(const Report& report, const char* name, const char* format, int32_t count) {
    report.result->AddReal(name, count, 0);
    if (!report.silent) DebugConsole->Output(format, count);
}

typedef int32_t (*DsStats)(int32_t* highest, int32_t* size);

int32_t SurfaceCount() {
    int32_t n = 0;
    Surface_ForEach([](const SurfaceRecord*, void* user) { ++*static_cast<int32_t*>(user); }, &n);
    return n;
}

// Counts of the resource tables.
void ResourceCounts(const Report& report) {
    if (!report.silent) DebugConsole->Output("Resource Counts\n");
    const struct {
        const char* names[3];
        const char* format;
        DsStats stats;
    } dsTables[] = {
        {{"listCount", "listMaxIndex", "listArrayAllocatedSize"}, "DS Lists: %d (Max Index %d Allocated Size %d)\n",
         DsList_GetStats},
        {{"mapCount", "mapMaxIndex", "mapArrayAllocatedSize"}, "DS Maps: %d (Max Index %d Allocated Size %d)\n",
         DsMap_GetStats},
        {{"queueCount", "queueMaxIndex", "queueArrayAllocatedSize"}, "DS Queues: %d (Max Index %d Allocated Size %d)\n",
         DsQueue_GetStats},
        {{"gridCount", "gridMaxIndex", "gridArrayAllocatedSize"}, "DS Grids: %d (Max Index %d Allocated Size %d)\n",
         DsGrid_GetStats},
        {{"priorityCount", "priorityMaxIndex", "priorityArrayAllocatedSize"},
         "DS Priority: %d (Max Index %d Allocated Size %d)\n", DsPriority_GetStats},
        {{"stackCount", "stackMaxIndex", "stackArrayAllocatedSize"}, "DS Stacks: %d (Max Index %d Allocated Size %d)\n",
         DsStack_GetStats},
    };
    for (const auto& table : dsTables) {
        int32_t highest = -1, size = 0;
        const int32_t count = table.stats(&highest, &size);
        AddTable(report, table.names, table.format, count, highest, size);
    }
    {
        static const char* const names[3] = {"mpGridCount", "mpGridMaxIndex", "mpGridArrayAllocatedSize"};
        int32_t count = 0, highest = -1, size = 0;
        MotionGrid_GetStats(&count, &highest, &size);
        AddTable(report, names, "MPGrids : %d (Max Index %d Allocated Size %d)\n", count, highest, size);
    }
    {
        static const char* const names[3] = {"bufferCount", "bufferMaxIndex", "bufferArrayAllocatedSize"};
        int32_t highest = -1, size = 0;
        const int32_t count = Buffer_CountLive(&highest, &size);
        AddTable(report, names, "Buffers : %d (Max Index %d Allocated Size %d)\n", count, highest, size);
    }
    {
        static const char* const names[3] = {"vertexBufferCount", "vertexBufferMaxIndex",
                                             "vertexBufferArrayAllocatedSize"};
        int32_t highest = -1, size = 0;
        const int32_t count = VertexBuffer_GetStats(&highest, &size);
        AddTable(report, names, "VertexBuffers : %d (Max Index %d Allocated Size %d)\n", count, highest, size);
    }
    const int32_t surfaces = SurfaceCount();
    report.result->AddReal("surfaceCount", surfaces, 0);
    {
        static const char* const names[3] = {"audioEmitterCount", "audioEmitterMaxIndex",
                                             "audioEmitterArrayAllocatedSize"};
        // Through the audio front end, asked only while sound runs (its
        // guard would print a warning into a silent report): with sound off
        // or ended the table reads as empty.
        int32_t highest = -1, size = 0;
        const int32_t active = Audio_GetState() == kAudioRunning ? Audio_EngineGetNumEmitters(&highest, &size) : 0;
        AddTable(report, names, "Audio Emitters : %d (Max Index %d Allocated Size %d)\n", active, highest, size);
    }
    {
        static const char* const systems[3] = {"partSystemCount", "partSystemMaxIndex", "partSystemArrayAllocatedSize"};
        int32_t highest = -1, size = 0;
        const int32_t count = Particles_CountSystems(&highest, &size);
        AddTable(report, systems, "Particle Systems : %d (Max Index %d Allocated Size %d)\n", count, highest, size);
    }
    report.result->AddReal("partEmitterCount", ParticleEmitter_LiveCount(), 0);
    {
        static const char* const types[3] = {"partTypeCount", "partTypeMaxIndex", "partTypeArrayAllocatedSize"};
        int32_t highest = -1, size = 0;
        const int32_t count = Particles_CountTypes(&highest, &size);
        AddTable(report, types, "Particle Types : %d (Max Index %d Allocated Size %d)\n", count, highest, size);
    }
    if (!report.silent) DebugConsole->Output("Surfaces: %d\n", surfaces);
    if (!report.silent) DebugConsole->Output("Particle Emitters: %d\n", ParticleEmitter_LiveCount());
    AddCount(report, "timeSourceCount", "Time Sources: %d\n", TimeSource_Count());
    AddCount(report, "spriteCount", "Sprites: %d\n", Sprite_Count());
    AddCount(report, "pathCount", "Paths: %d\n", Path_CountUsed());
    AddCount(report, "fontCount", "Fonts: %d\n", Font_CountLive());
    AddCount(report, "roomCount", "Rooms: %d\n", Room_CountExisting());
    AddCount(report, "timelineCount", "Timelines: %d\n", TimeLine_CountExisting());
    if (CurrentRoom != nullptr) AddCount(report, "instanceCount", "Instances: %d\n", CurrentRoom->activeCount);
}

void DumpInstances() {
    if (CurrentRoom == nullptr) return;
    int32_t i = 0;
    for (CInstance* inst = CurrentRoom->activeHead; inst != nullptr; inst = inst->roomNext, ++i) {
        if (Object_Exists(inst->objectIndex)) {
            DebugConsole->Output("Instance %d of type %s\n", i, Object_GetName(inst->objectIndex));
        } else {
            DebugConsole->Output("Instance %d of unknown type \n", i);
        }
    }
}

// The process's private memory from the kernel's memory map summary; -1 when
// it cannot be read.
void GetUsedMem(const Report& report) {
    FILE* file = fopen("/proc/self/smaps_rollup", "r");
    int64_t total = 0;
    bool found = false;
    if (file != nullptr) {
        char line[256];
        while (fgets(line, sizeof line, file) != nullptr) {
            long long kilobytes = 0;
            if (sscanf(line, "Private_Clean: %lld kB", &kilobytes) == 1 ||
                sscanf(line, "Private_Dirty: %lld kB", &kilobytes) == 1) {
                total += kilobytes * 1024;
                found = true;
            }
        }
        fclose(file);
    }
    if (found) {
        report.result->AddInt64("usedMem", total, 0);
    } else {
        report.result->AddReal("usedMem", -1, 0);
    }
}

enum class Command {
    DumpMemory,
    CrashNow,
    Callback,
    GlDebug,
    VMTraceOn,
    VMTraceOff,
    BadRefsIgnore,
    BadRefsCrash,
    GCThreadOn,
    GCThreadOff,
    OutputDebugOn,
    OutputDebugOff,
    BreakOnError,
    ResourceCounts,
    DumpInstances,
    GetUsedMem,
};

// Commands are matched on a fixed number of leading characters, in this order.
const struct {
    const char* name;
    size_t compared;
    Command command;
} kCommands[] = {
    {"DumpMemory", 6, Command::DumpMemory},
    {"CrashNow", 8, Command::CrashNow},
    {"gg_callback", 11, Command::Callback},
    {"glDebug", 7, Command::GlDebug},
    {"VMTraceOn", 9, Command::VMTraceOn},
    {"VMTraceOff", 10, Command::VMTraceOff},
    {"VMBadRefsIgnore", 15, Command::BadRefsIgnore},
    {"VMBadRefsCrash", 14, Command::BadRefsCrash},
    {"MultithreadGCOn", 15, Command::GCThreadOn},
    {"MultithreadGCOff", 15, Command::GCThreadOff},
    {"OutputDebugOn", 13, Command::OutputDebugOn},
    {"OutputDebugOff", 14, Command::OutputDebugOff},
    {"BreakOnError", 12, Command::BreakOnError},
    {"ResourceCounts", 14, Command::ResourceCounts},
    {"DumpInstances", 10, Command::DumpInstances},
    {"GetUsedMem", 10, Command::GetUsedMem},
};

void Run(Command command, const Report& report) {
    switch (command) {
        case Command::DumpMemory: DumpMemory(report); break;
        // Recognised, and refused: a game command must not be able to crash
        // the runner on purpose.
        case Command::CrashNow: break;
        case Command::Callback: break;
        case Command::GlDebug: break;
        case Command::VMTraceOn: Debug_VMTrace = true; break;
        case Command::VMTraceOff: Debug_VMTrace = false; break;
        case Command::BadRefsIgnore: VM_BadRefsIgnore = true; break;
        case Command::BadRefsCrash: VM_BadRefsIgnore = false; break;
        case Command::GCThreadOn: GC_SetThreadRequested(true); break;
        case Command::GCThreadOff: GC_SetThreadRequested(false); break;
        case Command::OutputDebugOn: Console_SetSystemDebugOutput(true); break;
        case Command::OutputDebugOff: Console_SetSystemDebugOutput(false); break;
        case Command::BreakOnError: Debug_BreakOnError = true; break;
        case Command::ResourceCounts: ResourceCounts(report); break;
        case Command::DumpInstances: DumpInstances(); break;
        case Command::GetUsedMem: GetUsedMem(report); break;
    }
}

#define KW_BUILTIN(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)

}  // namespace

void Debug_WriteMessage(const RValue* value) {
    if (Value_Kind(value) == VALUE_STRING) {
        const char* text = Value_GetText(value);
        WriteText(text != nullptr ? text : "");
        return;
    }
    ScopedTextSink sink(kMessageFirstBlock);
    Value_AppendAsText(&sink.position, &sink.start, &sink.capacity, value);
    WriteText(sink.start != nullptr ? sink.start : "");
}

// With a string first and further values, the first is a format whose "{n}"
// placeholders take the further values' texts; otherwise the first value alone.
KW_BUILTIN(F_ShowDebugMessage) {
    (void)result, (void)self, (void)other;
    if (argc < 1) {
        WriteText("");
        return;
    }
    if (Value_Kind(&args[0]) != VALUE_STRING || argc < 2) {
        Debug_WriteMessage(&args[0]);
        return;
    }
    std::vector<const char*> texts;
    for (int i = 1; i < argc; ++i) texts.push_back(Arg_GetString(args, i));
    const char* format = Value_GetText(&args[0]);
    WriteFormatted(format != nullptr ? format : "", texts.data(), int(texts.size()));
}

KW_BUILTIN(F_ShowDebugMessageExt) {
    (void)result, (void)self, (void)other;
    if (argc < 1 || Value_Kind(&args[0]) != VALUE_STRING) {
        Error_ReportRuntime("show_debug_message_ext :: argument 0 is not a string");
        return;
    }
    if (argc < 2 || Value_Kind(&args[1]) != VALUE_ARRAY) {
        Error_ReportRuntime("show_debug_message_ext :: argument 1 is not an array");
        return;
    }
    const ArrayData* array = args[1].arr;
    const int32_t n = array != nullptr ? array->length : 0;
    std::vector<const char*> texts;
    for (int32_t i = 0; i < n; ++i) texts.push_back(Arg_GetString(array->elements, i));
    const char* format = Value_GetText(&args[0]);
    WriteFormatted(format != nullptr ? format : "", texts.data(), int(texts.size()));
}

KW_BUILTIN(F_ShowDebugOverlay) {
    (void)result, (void)self, (void)other;
    if (argc < 1) return;
    if (Arg_GetBool(args, 0)) {
        DebugOverlay_OpenWindows |= kOverlayShown | kOverlayFps;
        DebugOverlay_CollapsedWindows |= kOverlayShown | kOverlayFps;
    } else {
        DebugOverlay_OpenWindows &= ~kOverlayShown;
    }
    if (IsPresent(args, argc, 1)) {
        if (Arg_GetBool(args, 1)) {
            DebugOverlay_CollapsedWindows |= kOverlayShown | kOverlayFps;
        } else {
            DebugOverlay_CollapsedWindows &= ~kOverlayFps;
        }
    }
    if (IsPresent(args, argc, 2)) {
        double scale = Arg_GetReal(args, 2);
        if (!(scale >= kOverlayScaleMin)) scale = kOverlayScaleMin;
        if (scale > kOverlayScaleMax) scale = kOverlayScaleMax;
        DebugOverlay_Scale = float(scale);
    }
    if (IsPresent(args, argc, 3)) {
        double alpha = Arg_GetReal(args, 3);
        if (!(alpha >= 0)) alpha = 0;
        if (alpha > 1) alpha = 1;
        DebugOverlay_Alpha = float(alpha);
    }
}

KW_BUILTIN(F_IsDebugOverlayOpen) {
    (void)self, (void)other, (void)argc, (void)args;
    Value_SetBool(result, (DebugOverlay_OpenWindows & kOverlayShown) != 0 ? 1 : 0);
}

KW_BUILTIN(F_ShowDebugLog) {
    (void)result, (void)self, (void)other, (void)argc;
    if (Arg_GetBool(args, 0)) {
        DebugOverlay_OpenWindows |= kOverlayShown | kOverlayLog;
    } else {
        DebugOverlay_OpenWindows &= ~(kOverlayShown | kOverlayLog);
    }
}

KW_BUILTIN(F_DebugEvent) {
    (void)self, (void)other;
    const char* command = argc > 0 ? Arg_GetString(args, 0) : "";
    Value_MakeStruct(result);
    const Report report{result->obj, argc == 2 && Arg_GetBool(args, 1)};
    for (const auto& row : kCommands) {
        if (strncmp(command, row.name, row.compared) == 0) {
            Run(row.command, report);
            break;
        }
    }
    // Every command, known or not, is told to a connected debugger.
    if (!Debug_LinkDisabled()) Debug_QueueMessage(kDebugMessageOutput, "%s", command);
}
