// The rooms' creation code as the game runs it: the stand-in package started
// through the real start-up (boot room, boot splash, title), a room entered by
// room_goto, whole frames stepped. Hooks stand in for the routines a test
// watches (instance create events, instance and room creation routines, the
// room-start event) and note each call before running the real routine, so a
// test sees the order of the room start; spies stand in for scripts and note
// their arguments.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "tests/game/BootedGame.h"
#include "tests/run/ConsoleCapture.h"

class CRoom;

namespace roomtest {

// What the hooks saw, in order: "create <id>", "code <n> <id>" (instance
// routine n), "room" (the room routine), "room start".
std::vector<std::string>& Log();
// What the spies saw, in order: name(arguments), an argument as u
// (undefined), "text", ref<index> or a number.
std::vector<std::string>& Calls();

// ---- values and packages the room tests share ----

// A placed instance and an object, as game code refers to them.
Val Inst(int32_t id);
Val Obj(int32_t index);
// A value is this text.
bool IsText(const Val& v, const char* text);
// A value is this reference: kind 15, its type code and index.
::testing::AssertionResult IsRef(const Val& v, uint32_t type, int32_t index);
// Instance routines 0 to count - 1, and first to last, in order.
std::vector<int> Upto(int count);
std::vector<int> Routines(int first, int last);
// The creation order of a room whose instances `first` are placed before
// the others: those, then routines 0 to count - 1 but them.
std::vector<int> FirstThen(const std::vector<int>& first, int count);

// A number an instance routine stores: routine n, the variable, the value.
struct Number {
    int n;
    const kwl::Var* var;
    double value;
};
// A reference an instance routine stores.
struct Ref {
    int n;
    const kwl::Var* var;
    uint32_t type;
    int32_t index;
};

// The first player placed in a room, standing on the floor AddFloor lays.
game::assets::InstanceRow PlayerIn(int32_t room);
// The batcher that moves the room's players, and a floor across the room
// under the player.
void AddFloor(std::vector<game::assets::InstanceRow>& instances, int32_t room);
// A player placed in the room, then its batcher and floor.
void AddPlayer(std::vector<game::assets::InstanceRow>& instances, int32_t room);
// The game's package with `instances` as its placed instances.
std::vector<uint8_t> WithInstances(const std::vector<game::assets::InstanceRow>& instances,
                                   const game::PackageOptions& options);
// The game's package with a player placed in each of `rooms` (AddPlayer);
// the rooms' own instances come first, so their creation order is the
// game's.
std::vector<uint8_t> WithPlayers(const std::vector<int32_t>& rooms, const game::PackageOptions& options);

// The hooks and the package options that bind them: for each room its room
// routine ("room") and instance routines 0 .. routines - 1 ("code n"), the
// create events named ("create"), further routines noted by their own name
// (`also`), and the room-start event of the sound manager, which is in every
// room after the boot ("room start").
struct HookedRoom {
    const char* name;
    int routines;
};
game::PackageOptions Hooked(const std::vector<HookedRoom>& rooms, const std::vector<const char*>& creates,
                            const std::vector<const char*>& also = {});

// A script's routine replaced by a spy while this lives; forward runs the
// real routine after noting the call. With a global to watch, the note ends
// with " <global>=<its value>" as the call found it.
class Spy {
public:
    Spy(kwl::Script& script, const char* name, bool forward, kwl::Global* watch = nullptr);
    ~Spy();
    Spy(const Spy&) = delete;
    Spy& operator=(const Spy&) = delete;

private:
    kwl::Script& m_script;
    KwlRoutine m_saved;
    int m_slot;
};

// A script's routine replaced while this lives by one that notes, at each
// call, the stack-trace record of the routine that called it (its name, line
// and file) and then runs the real routine.
class CallerRecord {
public:
    struct Seen {
        std::string name;
        int32_t line;
        const char* file;
    };
    explicit CallerRecord(kwl::Script& script);
    ~CallerRecord();
    CallerRecord(const CallerRecord&) = delete;
    CallerRecord& operator=(const CallerRecord&) = delete;
    const std::vector<Seen>& seen() const;

private:
    kwl::Script& m_script;
    int m_slot;
};

// The calls the record saw came from routine, on these lines within it, in
// order, each record naming no C++ file.
void ExpectCallerLines(const CallerRecord& record, const std::string& routine, const std::vector<int32_t>& lines);

class RoomCode : public ::testing::Test {
protected:
    void TearDown() override;

    // Starts the runner on package as the program does, and runs frames
    // until the game has booted into the title room.
    void Boot(const std::vector<uint8_t>& package);
    void Frames(int n);
    // Frames until the current room is `room` and its start has been heard
    // (the room-start hook), at most limit; the frames taken, or -1.
    int UntilRoom(int32_t room, int limit);
    // Goes to room from wherever the game is, the log cleared first.
    void Enter(int32_t room);
    // The creation order the log shows for instance routines `codes` (in
    // the room's creation order): each right after its instance's create
    // event where that event is hooked, all of them before the room
    // routine, which runs once, before the room-start event.
    void ExpectCreationOrder(const std::vector<int>& codes);
    // The instance instance routine n ran on, from the log.
    Val Placed(int n);
    // Runs the instance routine named routine on inst again, with runtime
    // errors raised as a running game raises them; the innermost entry of
    // the stack of the error it raised, or "" when it raised none.
    std::string RunForError(const std::string& routine, const Val& inst);
    // A frame of game code on the current room's first instance.
    kwl::Frame& F();
    kwl::Target Of(const Val& inst) { return F().Of(inst); }
    double V(const Val& inst, const kwl::VarAt& name) { return ToReal(Of(inst)[name]); }
    bool Has(const Val& inst, const kwl::VarAt& name) { return F().Has(inst, name); }
    bool Exists(const Val& inst) { return IsTrue(F().Call(fn::instance_exists, inst)); }
    int Errors() const;
    // 120 frames in the room, with no runtime error.
    void RunsCleanly();

    // What instance routines store: each number a plain real, each
    // reference the one given.
    void ExpectNumbers(const std::vector<Number>& numbers);
    void ExpectRefs(const std::vector<Ref>& refs);
    // A forced despawn zone's target, which the zone's room start wraps
    // into a one-element array.
    void ExpectZoneTarget(int n, uint32_t type, int32_t index);
    // The coin numbers 1 to 5, each set by the routine given for it; a
    // negative routine leaves its number unchecked.
    void ExpectCoins(const std::vector<int>& routineOfNumber);

    // 120 frames with the room's instance of `object` (a player, or the
    // overworld token), which stays in the room. When the run fails, the
    // console's text (where the runtime reports its errors) is shown from
    // its first error report on, else its end.
    void RunsCleanlyWith(int32_t object);
    // The same with the room's first player.
    void RunsCleanlyWithAPlayer();

    gametest::TempDataHome data{"kw_roomcode"};
    kwl::GlobalScope global;
    ConsoleCapture console;
    std::vector<uint8_t> m_package;
    std::unique_ptr<kwl::Frame> m_frame;
    const CRoom* m_frameRoom = nullptr;
    bool m_booted = false;
    int m_errors = 0;
};

}  // namespace roomtest
