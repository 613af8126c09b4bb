/*
 * Boots the whole game in-process for room tests, on a clock that moves with the frames it runs,
 * and checks what rooms and instances do as they are created. Hooked builds package options that
 * put numbered hooks in place of compiled routines. Each hook notes its call in Log and then runs
 * the real routine. Boot loads such a package and runs it to the title, Enter changes room with a
 * fresh log, and checks such as Placed and ExpectCreationOrder read that log back. Spy and
 * CallerRecord swap a script's routine while they live, noting its calls in Calls or the lines it
 * was called from.
 */
#include "tests/game/rooms/RoomCodeFixture.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <utility>

#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Function.h"
#include "runner/gfx/Graphics.h"
#include "runner/input/IO_Main.h"
#include "runner/io/SaveArea.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/game/TableCopy.h"
#include "tests/game/rooms/StartedGame.h"
#include "tests/io/FileStateReset.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"

namespace roomtest {

namespace a = game::assets;

// The room tests check what the rooms' code does, never pixels: their frames
// run the whole draw on Mesa's no-op driver, which takes every call of the
// graphics device and rasterises nothing. On the software rasteriser a room's
// frames cost ten times as long, all of it in drawing nobody looks at. Set
// before main, so before the device opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// The size of the application surface the frames are drawn on.
constexpr double kDrawWidth = 320;
constexpr double kDrawHeight = 180;

// Entries read "code 3 100021" or "create 100021", a label and an instance id, or just "room" and
// "room start". A function-local static is built on first use, so it does not depend on the order
// of static initialisation.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

namespace {

// ---- hooks: event-style routines standing in for the package's routines ----

// Enough for the level select's 230 instance routines and the rest.
constexpr size_t kHooks = 260;

// One hook's target. Slots are filled by Hooked and read by number when the hook fires.
struct HookSlot {
    std::string real;   // the routine the hook runs after noting the call
    std::string label;  // what the log says of a call
};
std::array<HookSlot, kHooks>& Slots() {
    static std::array<HookSlot, kHooks> slots;
    return slots;
}

// The call is noted before the real routine runs, so a routine that triggers another hooked one
// appears ahead of it in the log. ExpectCreationOrder depends on this.
void Heard(size_t k, ZBObjectBase* self, ZBObjectBase* other) {
    const HookSlot& slot = Slots()[k];
    CInstance* inst = Instance_From(self);
    // The room-start event is noted once per room start, from the first
    // instance that hears it.
    if (slot.label == "room start") {
        if (std::find(Log().begin(), Log().end(), slot.label) == Log().end()) Log().push_back(slot.label);
    } else {
        // The id is appended only when self is an instance. ExpectCreationOrder looks for a bare
        // "room", so the room routine's entry must come through without one.
        Log().push_back(inst != nullptr ? slot.label + " " + std::to_string(inst->id) : slot.label);
    }
    // Looked up by name at each call. If no such routine is registered the call is still noted and
    // nothing else runs.
    const CompiledCodeRow* row = CompiledCode_Find(slot.real.c_str());
    if (row != nullptr) reinterpret_cast<KwlEventRoutine>(row->routine)(self, other);
}

// An event routine is handed only self and other, with no room for a slot number, so the number is
// compiled into a function of its own for each slot.
template <size_t K>
void Hook(ZBObjectBase* self, ZBObjectBase* other) {
    Heard(K, self, other);
}

std::string HookName(size_t k) { return "roomtest_hook_" + std::to_string(k); }

template <size_t... K>
bool RegisterHooks(std::index_sequence<K...>) {
    // Static, so the name pointers given to the registration stay valid after this function
    // returns.
    static std::array<std::string, kHooks> names;
    // The hooks in a table, then registered in a loop: a fold over every hook
    // nests one expression a hook, past what a compiler must allow.
    const std::array<void*, kHooks> hooks{reinterpret_cast<void*>(&Hook<K>)...};
    for (size_t k = 0; k < kHooks; ++k) {
        names[k] = HookName(k);
        CompiledCode_Register(names[k].c_str(), hooks[k], kRoutineStyleEvent);
    }
    return true;
}
// Initialising this at namespace scope registers the hooks as a side effect; Hooked checks the
// flag before it hands out their names.
const bool g_hooksRegistered = RegisterHooks(std::make_index_sequence<kHooks>{});

// ---- spies: script routines standing in for the game's scripts ----

constexpr int kSpies = 8;
// One spy's record. A null name marks the slot free, so a spy has to be given a name.
struct SpySlot {
    const char* name = nullptr;
    KwlRoutine real = nullptr;
    bool forward = false;
    kwl::Global* watch = nullptr;
};
std::array<SpySlot, kSpies>& SpySlots() {
    static std::array<SpySlot, kSpies> slots;
    return slots;
}

// Numbers print with 17 significant digits, enough to tell any two doubles apart: 3 gives "3", but
// 0.1 gives "0.10000000000000001", which an expected call must spell the same way. A reference
// prints its index without its type, so an object and an instance of equal index look alike here.
std::string Describe(const RValue* v) {
    switch (Value_Kind(v)) {
    case 5:
        return "u";
    case 1:
        return std::string("\"") + Value_GetText(v) + "\"";
    case 15:
        return "ref" + std::to_string(Value_RefIndex(v));
    default: {
        char text[32];
        snprintf(text, sizeof text, "%.17g", Value_AsReal(v));
        return text;
    }
    }
}

// Builds one line per call, for instance name(3,"hi",u) for a number, a text and an undefined
// value. It is stored before any forwarding, so nested spied calls follow their caller in Calls.
RValue* Spied(int k, ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv) {
    const SpySlot& slot = SpySlots()[size_t(k)];
    std::string call = std::string(slot.name) + "(";
    for (int i = 0; i < argc; ++i) call += (i > 0 ? "," : "") + Describe(argv[i]);
    call += ")";
    // The watched global is read before the real routine runs, so the line shows the value at the
    // moment of the call, not what the script makes of it.
    if (slot.watch != nullptr) {
        kwl::GlobalScope global;
        Val seen = global[*slot.watch];
        call += std::string(" ") + slot.watch->text + "=" + Describe(seen.get());
    }
    Calls().push_back(call);
    if (slot.forward && slot.real != nullptr) return slot.real(self, other, result, argc, argv);
    // Without forwarding, the result is returned as the caller passed it in; the spy writes no
    // value to it.
    return result;
}

template <int K>
RValue* SpyRoutine(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv) {
    return Spied(K, self, other, result, argc, argv);
}
// Written out by hand, one entry per slot. Raising kSpies alone would leave null routines at the
// end of this table, and a Spy taking such a slot would install null in the script.
constexpr KwlRoutine kSpyRoutines[kSpies] = {SpyRoutine<0>, SpyRoutine<1>, SpyRoutine<2>, SpyRoutine<3>,
                                             SpyRoutine<4>, SpyRoutine<5>, SpyRoutine<6>, SpyRoutine<7>};

// ---- caller records ----

constexpr int kCallerSlots = 2;
struct CallerSlot {
    KwlRoutine real = nullptr;  // null: the slot is free
    std::vector<CallerRecord::Seen> seen;
};
std::array<CallerSlot, kCallerSlots>& CallerSlots() {
    static std::array<CallerSlot, kCallerSlots> slots;
    return slots;
}

template <int K>
RValue* NoteCaller(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv) {
    CallerSlot& slot = CallerSlots()[size_t(K)];
    // This routine pushes no record of its own: the head is the caller's.
    const StackTraceRecord* r = g_StackTraceHead;
    // A call made with no stack record at all is not noted. A null name becomes empty text, while
    // the file pointer is kept as it is so that ExpectCallerLines can test it for null.
    if (r != nullptr) slot.seen.push_back({r->name != nullptr ? r->name : "", r->line, r->file});
    return slot.real(self, other, result, argc, argv);
}
constexpr KwlRoutine kCallerRoutines[kCallerSlots] = {NoteCaller<0>, NoteCaller<1>};

// ---- the clock: it moves only as frames run, so no frame waits ----

int64_t& Now() {
    // The time in microseconds, shared by the clock, the sleep and Frames.
    static int64_t now = 0;
    return now;
}
int64_t FakeClock() { return Now(); }
// A sleep advances the clock at once by the time asked for, so a wait in the main loop ends
// without real time passing.
void FakeSleep(int64_t micros) { Now() += micros; }

// The test runs without a window: the game's window counts as focused.
void Focused(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_SetReal(result, 1); }
// The built-in's own routine, kept from Boot until TearDown binds it back.
BuiltinRoutine g_focus = nullptr;

// The splash, its scene and the title's arrival take a few hundred frames.
constexpr int kBootFrames = 1000;
// A room change takes effect at the end of the frame that asks for it; a
// warp's screen transition takes longer.
constexpr int kEnterFrames = 10;

}  // namespace

Val Inst(int32_t id) { return kwl::Frame::AssetRef(REF_INSTANCE, id); }

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

bool IsText(const Val& v, const char* text) { return IsString(v) && std::string(Value_GetText(v.get())) == text; }

::testing::AssertionResult IsRef(const Val& v, uint32_t type, int32_t index) {
    // The kind is tested first, since type and index mean something only for a reference. Both
    // must match, as equal indices of different types name different things. The type is printed
    // in hexadecimal on failure.
    if (Value_Kind(v.get()) != 15) return ::testing::AssertionFailure() << "kind " << Value_Kind(v.get());
    if (Value_RefType(v.get()) != type || Value_RefIndex(v.get()) != index) {
        return ::testing::AssertionFailure() << "ref " << std::hex << Value_RefType(v.get()) << std::dec << " "
                                             << Value_RefIndex(v.get());
    }
    return ::testing::AssertionSuccess();
}

// Upto(3) gives 0, 1, 2; Upto(0) gives an empty list, because the range then ends at -1.
std::vector<int> Upto(int count) { return Routines(0, count - 1); }

std::vector<int> Routines(int first, int last) {
    std::vector<int> all;
    for (int n = first; n <= last; ++n) all.push_back(n);
    return all;
}

// Puts the given numbers first, in their order, then the remaining ones below count in rising
// order: FirstThen({4, 2}, 5) gives 4, 2, 0, 1, 3.
std::vector<int> FirstThen(const std::vector<int>& first, int count) {
    std::vector<int> order = first;
    for (int n = 0; n < count; ++n) {
        if (std::find(first.begin(), first.end(), n) == first.end()) order.push_back(n);
    }
    return order;
}

// The player is placed at 592, 16 above the 608 at which AddFloor places the solid.
a::InstanceRow PlayerIn(int32_t room) { return {room, 0, a::kPlayerOne, a::noCode, true, 96, 592}; }

void AddFloor(std::vector<a::InstanceRow>& instances, int32_t room) {
    instances.push_back({room, 0, a::oInstanceBatcher_Player, a::noCode, true, 0, 0});
    instances.push_back({room, 0, a::pSolid, a::noCode, true, 0, 608, 80, 7});
}

void AddPlayer(std::vector<a::InstanceRow>& instances, int32_t room) {
    instances.push_back(PlayerIn(room));
    AddFloor(instances, room);
}

std::vector<uint8_t> WithInstances(const std::vector<a::InstanceRow>& instances, const game::PackageOptions& options) {
    gametest::TableCopy copy;
    // The table is given a pointer and a size into the caller's list, so the package has to be
    // built before that list goes away.
    copy.table.instances = {instances.data(), instances.size()};
    return copy.Package(options);
}

// Keeps the game's own instance rows in their order and appends the players and floors after them,
// so existing rows keep their positions in the table.
std::vector<uint8_t> WithPlayers(const std::vector<int32_t>& rooms, const game::PackageOptions& options) {
    std::vector<a::InstanceRow> instances(a::Game().instances.begin(), a::Game().instances.end());
    for (int32_t room : rooms) AddPlayer(instances, room);
    return WithInstances(instances, options);
}

// Slots are filled from 0 on every call, so the labels of an earlier call are overwritten and only
// a package built from the latest options logs correctly. Each room takes one hook plus one per
// routine, and the room start takes one more: a room of 230 routines uses 232 before creates and
// also, out of kHooks. A routine named twice keeps its later hook.
game::PackageOptions Hooked(const std::vector<HookedRoom>& rooms, const std::vector<const char*>& creates,
                            const std::vector<const char*>& also) {
    EXPECT_TRUE(g_hooksRegistered);
    game::PackageOptions options;
    size_t k = 0;
    auto hook = [&](const std::string& real, const std::string& label) {
        EXPECT_LT(k, kHooks);
        Slots()[k] = {real, label};
        options.standIns[real] = HookName(k);
        ++k;
    };
    for (const HookedRoom& room : rooms) {
        const std::string name = room.name;
        hook("kwl_Room_" + name + "_Create", "room");
        for (int n = 0; n < room.routines; ++n) {
            hook("kwl_RoomCC_" + name + "_" + std::to_string(n) + "_Create", "code " + std::to_string(n));
        }
    }
    for (const char* create : creates) hook(create, "create");
    for (const char* routine : also) hook(routine, routine);
    // UntilRoom waits for this entry, so Boot and Enter succeed only with a package built from
    // these options.
    hook("kwl_Object_oSoundManager_Other_4", "room start");
    return options;
}

// Takes the lowest free slot and saves the routine the script has now. Two spies on one script
// therefore nest: the later one saved the earlier one's routine, and they must be destroyed in
// reverse order to restore the real one. The slot keeps the name pointer, which has to outlive the
// spy.
Spy::Spy(kwl::Script& script, const char* name, bool forward, kwl::Global* watch)
    : m_script(script), m_saved(script.routine) {
    m_slot = -1;
    for (int k = 0; k < kSpies; ++k) {
        if (SpySlots()[size_t(k)].name == nullptr) {
            m_slot = k;
            break;
        }
    }
    EXPECT_GE(m_slot, 0) << "no spy slot is free";
    if (m_slot < 0) return;
    SpySlots()[size_t(m_slot)] = {name, m_saved, forward, watch};
    script.routine = kSpyRoutines[m_slot];
}

Spy::~Spy() {
    // Without a slot the constructor left the script alone, so there is nothing to restore.
    if (m_slot < 0) return;
    m_script.routine = m_saved;
    SpySlots()[size_t(m_slot)] = {};
}

CallerRecord::CallerRecord(kwl::Script& script) : m_script(script), m_slot(-1) {
    for (int k = 0; k < kCallerSlots; ++k) {
        if (CallerSlots()[size_t(k)].real == nullptr) {
            m_slot = k;
            break;
        }
    }
    EXPECT_GE(m_slot, 0) << "no caller slot is free";
    // A script with no routine is left as it is, since NoteCaller would have nothing to call on
    // to.
    if (m_slot < 0 || script.routine == nullptr) return;
    CallerSlots()[size_t(m_slot)] = {script.routine, {}};
    script.routine = kCallerRoutines[m_slot];
}

CallerRecord::~CallerRecord() {
    if (m_slot < 0 || CallerSlots()[size_t(m_slot)].real == nullptr) return;
    m_script.routine = CallerSlots()[size_t(m_slot)].real;
    // Frees the slot and drops what was seen, so the list from seen() must be read while the
    // record lives.
    CallerSlots()[size_t(m_slot)] = {};
}

const std::vector<CallerRecord::Seen>& CallerRecord::seen() const {
    static const std::vector<Seen> none;
    // With no slot, a shared empty list stands in, so the returned reference is valid either way.
    return m_slot >= 0 ? CallerSlots()[size_t(m_slot)].seen : none;
}

void ExpectCallerLines(const CallerRecord& record, const std::string& routine, const std::vector<int32_t>& lines) {
    std::vector<int32_t> seen;
    for (const CallerRecord::Seen& s : record.seen()) {
        EXPECT_EQ(s.name, routine);
        EXPECT_TRUE(s.file == nullptr) << s.file;
        seen.push_back(s.line);
    }
    EXPECT_EQ(seen, lines);
}

void RoomCode::Boot(const std::vector<uint8_t>& package) {
    static bool initialised = false;
    // The subsystems are set up once per process, while the rest of Boot runs for each test.
    if (!initialised) {
        Runner_InitSubsystems();
        initialised = true;
    }
    ASSERT_TRUE(data.ok());
    ASSERT_TRUE(GR_D3D_Init(nullptr, 1280, 720, 0));
    // Each boot starts from the same time, one second, so timing does not depend on the tests run
    // before.
    Now() = 1000000;
    MainLoop_SetClock(FakeClock, FakeSleep);
    g_MainLoopTiming = MainLoopTiming();
    g_MainLoopTiming.method = 0;
    // The package is loaded from the fixture's own copy, so the caller's bytes may go once Boot
    // returns.
    m_package = package;
    Runner_Reset();
    ASSERT_TRUE(LoadPackageReportsReturn(m_package.data(), m_package.size())) << console.text;
    IO_Init(nullptr, false, false);
    // Cleared so that the check after Run_Start proves this start chose a room, rather than
    // finding one left by an earlier test.
    CurrentRoom = nullptr;
    Room_Current = -1;
    Game_Prepare();
    Run_Start();
    ASSERT_TRUE(Run_IsRunning());
    ASSERT_NE(CurrentRoom, nullptr);
    Builtin_GetEntry(fn::window_has_focus.id, nullptr, &g_focus, nullptr);
    Builtin_Rebind("window_has_focus", Focused);
    // Set before the wait for the title, so that TearDown still shuts the game down if that wait
    // fails.
    m_booted = true;
    Log().clear();
    Calls().clear();
    // The baseline for Errors: reports made while loading and starting are not counted against the
    // room under test.
    m_errors = Error_ReportCount();
    ASSERT_GT(UntilRoom(a::sTitle, kBootFrames), 0)
        << Error_LastText() << " room " << (CurrentRoom != nullptr ? CurrentRoom->index : -1) << " log " << Log().size()
        << (Log().empty() ? "" : " first " + Log().front());
    // The splash flies off over the title, holding the game still: a room
    // is entered once it is gone, as a player enters one.
    for (int n = 0; n < kBootFrames && gametest::SplashShows(); ++n) Frames(1);
}

void RoomCode::TearDown() {
    // Dropped first, because the frame was built on instances of the room that is about to be
    // destroyed.
    m_frame.reset();
    if (m_booted) {
        if (g_focus != nullptr) Builtin_Rebind("window_has_focus", g_focus);
        IO_Shutdown();
        Runner_Finalise();
    }
    MainLoop_SetClock(nullptr, nullptr);
    g_MainLoopTiming = MainLoopTiming();
    Runner_Reset();
    Error_ClearLast();
    iotest::ClearSaveArea();
    GR_Shutdown();
    Log().clear();
    Calls().clear();
}

void RoomCode::Frames(int n) {
    // The game draws on an application surface six times its base size; on
    // the tests' software device that makes every frame's drawing slow. The
    // frames draw the same things at the base size: what the draw events run
    // and report is unchanged.
    if (n > 1) {
        // Done only for runs of more than one frame, so the single steps of UntilRoom skip it.
        // Only the width is compared: once it is 320 the surface is left alone.
        const Val surface = Of(F().AssetRef(REF_OBJECT, a::kPlayerOne))[names::application_surface];
        if (IsTrue(F().Call(fn::surface_exists, surface)) && ToReal(F().Call(fn::surface_get_width, surface)) > kDrawWidth) {
            F().Call(fn::surface_resize, surface, kDrawWidth, kDrawHeight);
        }
    }
    for (int i = 0; i < n; ++i) {
        // One sixtieth of a second in microseconds, added before the frame so that the main loop
        // finds its next frame due.
        Now() += 16667;
        MainLoop_Frame();
        // A frame can destroy instances or change the room, so the cached script frame is rebuilt
        // on next use. A reference taken from F() must not be kept across this call.
        m_frame.reset();
    }
}

// Returns how many frames it took, counting from 1, or -1 when the limit runs out, which is why
// callers test for more than 0.
int RoomCode::UntilRoom(int32_t room, int limit) {
    for (int n = 1; n <= limit; ++n) {
        Frames(1);
        const bool started = std::find(Log().begin(), Log().end(), "room start") != Log().end();
        if (CurrentRoom != nullptr && CurrentRoom->index == room && started) return n;
    }
    return -1;
}

void RoomCode::Enter(int32_t room) {
    // Emptied before the change, because a "room start" left from the previous room would satisfy
    // UntilRoom too early.
    Log().clear();
    Calls().clear();
    F().Call(fn::room_goto, kwl::Frame::AssetRef(REF_ROOM, room));
    ASSERT_GT(UntilRoom(room, kEnterFrames), 0) << Error_LastText();
}

// Expects a log such as "create 100", "code 0 100", "create 101", "code 1 101", "room", "room
// start": each instance's create just before its own routine, the routines in the given order, and
// the room routine once, after them.
void RoomCode::ExpectCreationOrder(const std::vector<int>& codes) {
    const std::vector<std::string>& log = Log();
    // Gives the log's size for an entry that is absent, an index past every real one.
    auto at = [&](const std::string& entry) { return std::find(log.begin(), log.end(), entry) - log.begin(); };
    const auto room = at("room");
    ASSERT_LT(room, std::ptrdiff_t(log.size())) << "the room routine did not run";
    EXPECT_EQ(std::count(log.begin(), log.end(), "room"), 1);
    EXPECT_LT(room, at("room start"));
    std::ptrdiff_t last = -1;
    for (int n : codes) {
        // The closing space keeps routine 1 from matching the entry of routine 12.
        const std::string prefix = "code " + std::to_string(n) + " ";
        auto code = std::find_if(log.begin(), log.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
        ASSERT_NE(code, log.end()) << "instance routine " << n << " did not run";
        const std::ptrdiff_t index = code - log.begin();
        EXPECT_GT(index, last) << "instance routine " << n << " ran out of creation order";
        EXPECT_LT(index, room) << "instance routine " << n << " ran after the room routine";
        const std::string id = code->substr(prefix.size());
        const auto create = at("create " + id);
        // Creates are hooked only for the objects a test names, so a missing create entry is not a
        // failure.
        if (create < std::ptrdiff_t(log.size())) {
            EXPECT_EQ(create, index - 1) << "instance " << id;
        }
        last = index;
    }
}

// Finds the instance through the log, taking the id after the prefix: "code 3 100021" gives
// instance 100021. It works only for instances created since the log was last cleared.
Val RoomCode::Placed(int n) {
    const std::string prefix = "code " + std::to_string(n) + " ";
    for (const std::string& e : Log()) {
        if (e.rfind(prefix, 0) == 0) return kwl::Frame::AssetRef(REF_INSTANCE, std::stoi(e.substr(prefix.size())));
    }
    ADD_FAILURE() << "instance routine " << n << " did not run";
    return Val();
}

// Runs a routine directly on an instance, as both self and other, and returns the first stack
// trace entry of the error it throws. The result is empty if nothing is thrown or the error
// carries no stack trace.
std::string RoomCode::RunForError(const std::string& routine, const Val& inst) {
    const CompiledCodeRow* row = CompiledCode_Find(routine.c_str());
    CInstance* object = Instance_FindById(Value_RefIndex(inst.get()));
    EXPECT_NE(row, nullptr) << routine;
    EXPECT_NE(object, nullptr) << routine;
    if (row == nullptr || object == nullptr) return "";
    std::string top;
    const bool throws = g_ErrorsThrow;
    // Makes errors arrive as exceptions that can be caught here; the previous setting is put back
    // afterwards.
    g_ErrorsThrow = true;
    try {
        reinterpret_cast<KwlEventRoutine>(row->routine)(object, object);
    } catch (ZBKWLException& e) {
        const RValue* error = e.GetValue();
        RValue* stack = Value_Kind(error) == VALUE_OBJECT ? error->obj->FindVarByName("stacktrace") : nullptr;
        if (stack != nullptr && Value_Kind(stack) == VALUE_ARRAY && stack->arr->length > 0) {
            top = Value_GetText(&stack->arr->elements[0]);
        }
    }
    g_ErrorsThrow = throws;
    return top;
}

kwl::Frame& RoomCode::F() {
    // Rebuilt after each frame run and on a change of room. Self and other are both the head of
    // the room's active instances, so a current room is required.
    if (m_frame == nullptr || m_frameRoom != CurrentRoom) {
        m_frame = std::make_unique<kwl::Frame>("roomtest", CurrentRoom->activeHead, CurrentRoom->activeHead);
        m_frameRoom = CurrentRoom;
    }
    return *m_frame;
}

int RoomCode::Errors() const { return Error_ReportCount() - m_errors; }

void RoomCode::RunsCleanly() {
    const int32_t room = CurrentRoom->index;
    // Two seconds of play at 60 frames a second, after which the game must still be in the same
    // room.
    Frames(120);
    EXPECT_EQ(Errors(), 0) << Error_LastText();
    ASSERT_NE(CurrentRoom, nullptr);
    EXPECT_EQ(CurrentRoom->index, room);
}

void RoomCode::ExpectNumbers(const std::vector<Number>& numbers) {
    for (const Number& c : numbers) {
        const Val inst = Placed(c.n);
        // Checked first, so that a variable never set is reported as missing and not as a wrong
        // value.
        ASSERT_TRUE(Has(inst, *c.var)) << "routine " << c.n << " " << c.var->text;
        const Val v = Of(inst)[*c.var];
        // Kind 0 is a plain number; the value after it is compared exactly, with no tolerance.
        EXPECT_EQ(Value_Kind(v.get()), 0) << "routine " << c.n << " " << c.var->text;
        EXPECT_EQ(ToReal(v), c.value) << "routine " << c.n << " " << c.var->text;
    }
}

void RoomCode::ExpectRefs(const std::vector<Ref>& refs) {
    for (const Ref& c : refs) {
        EXPECT_TRUE(IsRef(Of(Placed(c.n))[*c.var], c.type, c.index)) << "routine " << c.n << " " << c.var->text;
    }
}

void RoomCode::ExpectZoneTarget(int n, uint32_t type, int32_t index) {
    Val target = Of(Placed(n))[target_Object];
    // The target has to be an array, whose first element holds the reference.
    ASSERT_EQ(Value_Kind(target.get()), 2) << "routine " << n;
    EXPECT_TRUE(IsRef(target[0], type, index)) << "routine " << n;
}

// The position in the list gives the coin's number, counted from 1, and a negative entry skips
// one: {5, -1, 9} expects number 1 on routine 5 and number 3 on routine 9.
void RoomCode::ExpectCoins(const std::vector<int>& routineOfNumber) {
    for (size_t k = 0; k < routineOfNumber.size(); ++k) {
        if (routineOfNumber[k] < 0) continue;
        EXPECT_EQ(V(Placed(routineOfNumber[k]), coinNumber), double(k + 1)) << "number " << k + 1;
    }
}

void RoomCode::RunsCleanlyWith(int32_t object) {
    const Val player = F().AssetRef(REF_OBJECT, object);
    ASSERT_TRUE(Exists(player));
    // Remembered so that console text is added only for a failure that arose in this run.
    const bool failedBefore = HasFailure();
    RunsCleanly();
    EXPECT_TRUE(Exists(player));
    if (failedBefore || !HasFailure()) return;
    // The first errors reported name what went wrong first.
    const std::string& text = console.text;
    const size_t first = text.find("ERROR");
    // Shows up to 3000 characters from the first "ERROR" on, or the last 3000 of the console if it
    // holds none.
    ADD_FAILURE() << (first == std::string::npos ? text.substr(text.size() > 3000 ? text.size() - 3000 : 0)
                                                 : text.substr(first, 3000));
}

void RoomCode::RunsCleanlyWithAPlayer() { RunsCleanlyWith(a::kPlayerOne); }

}  // namespace roomtest
