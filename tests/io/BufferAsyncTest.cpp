// Asynchronous buffer saves and loads: the file work happens in the next pass
// of the event channel, which then runs one save-and-load event per request.
#include <filesystem>
#include <string>

#include "runner/code/Kwl.h"
#include "runner/run/RoomLife.h"
#include "tests/io/BufferAsyncTestGame.h"

namespace {

// The event type under which the object registers its handler; 72 in the same table entry is the
// subtype.
constexpr uint32_t kOtherEvent = 7;

}  // namespace

// Adds one line to the log each time the event runs, so the size of the log counts the events and
// the text shows what the event's map held. The map is read inside the event, while AsyncLoadMapId
// names it.
KWL_EVENT(kwl_Object_oSaveLoad_Other_72) {
    
    objtest::Log().push_back("id=" + asynctest::MapText(AsyncLoadMapId, "id") +
                             " status=" + asynctest::MapText(AsyncLoadMapId, "status") +
                             " error=" + asynctest::MapText(AsyncLoadMapId, "error"));
}

namespace {

using asynctest::Arg;
using objtest::Log;

// A game with one object and one instance of it, whose event handler writes the log the tests
// read.
class BufferAsync : public asynctest::Game {
protected:
    // The order matters: the base game and the files come first, then the object with its event,
    // then the instance. Without an instance no event would run and the log would stay empty.
    void SetUp() override {
        asynctest::Game::SetUp();
        SetUpFiles();
        ASSERT_TRUE(Load({{"oSaveLoad", -1, {{kOtherEvent, 72, "kwl_Object_oSaveLoad_Other_72"}}}}));
        Create(0);
    }
    // The line the handler is expected to log, in exactly its format. The id is cut to an int so
    // that it prints without decimals. The error is 0 even for a missing file; the status alone
    // tells failure from success.
    static std::string Event(double id, int status) {
        return "id=" + std::to_string(int(id)) + " status=" + std::to_string(status) + " error=0";
    }
};

TEST_F(BufferAsync, ASaveOutsideAGroupGoesToTheDefaultFolderAndALoadFindsItThere) {
    int32_t source = BufferWith("hello");
    // The arguments are the buffer, the file name, the offset and the size, where -1 means all the
    // bytes used.
    double saveId = Call("buffer_save_async", {source, "slot.dat", 0, -1});
    ASSERT_GE(saveId, 0);
    EXPECT_FALSE(std::filesystem::exists(save + "/default/slot.dat"));  // nothing before the pass
    Events_HttpResults();
    EXPECT_EQ(Read(save + "/default/slot.dat"), "hello");
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], Event(saveId, 1));

    Log().clear();
    int32_t target = BufferWith("");
    double loadId = Call("buffer_load_async", {target, "slot.dat", 0, -1});
    // Saves and loads draw their ids from one sequence, so the load gets the number after the
    // save's.
    EXPECT_EQ(loadId, saveId + 1);
    // A waiting load holds one reference on its target, which is given back by the time the pass
    // has finished.
    EXPECT_EQ(Buffer_GetByIndex(target)->refCount, 1);
    Events_HttpResults();
    EXPECT_EQ(BufferText(target), "hello");
    EXPECT_EQ(Buffer_GetByIndex(target)->refCount, 0);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], Event(loadId, 1));
}

// The bytes are copied when the call is made, so the game may reuse the buffer at once. With ten
// bytes in it, offset 7 and size 100 leave the last three, offset -5 counts as 0 and gives 01 for
// size 2, and offset 50 leaves nothing.
TEST_F(BufferAsync, SavesTakeTheUsedBytesAtTheCallWithTheRangeClamped) {
    int32_t source = BufferWith("0123456789");
    struct Case {
        const char* name;
        int offset, size;
        const char* bytes;
    } cases[] = {
        {"all.dat", 0, -1, "0123456789"},
        {"middle.dat", 2, 3, "234"},
        {"pastEnd.dat", 7, 100, "789"},
        {"negativeOffset.dat", -5, 2, "01"},
        {"offsetPastEnd.dat", 50, 4, ""},
    };
    for (const Case& c : cases) Call("buffer_save_async", {source, c.name, c.offset, c.size});
    // Later writes do not reach the files.
    Buffer_GetByIndex(source)->Seek(0, 0);
    Buffer_GetByIndex(source)->WriteBytes("XXXXXXXXXX", 1, 10);
    Events_HttpResults();
    for (const Case& c : cases) EXPECT_EQ(Read(save + "/default/" + c.name), c.bytes) << c.name;
    // Saves outside a group stay separate requests, even when one pass completes all five.
    EXPECT_EQ(Log().size(), 5u);
}

TEST_F(BufferAsync, AGroupOfSavesIsOneRequestWritingIntoTheGroupFolder) {
    int32_t a = BufferWith("first");
    int32_t b = BufferWith("second");
    Call("buffer_async_group_begin", {"slot1"});
    // Within a group the single calls give -1, which here is no failure. The id that the event
    // will carry comes from the end of the group.
    EXPECT_EQ(Call("buffer_save_async", {a, "a.txt", 0, -1}), -1);
    EXPECT_EQ(Call("buffer_save_async", {b, "sub/b.txt", 0, -1}), -1);
    double id = Call("buffer_async_group_end");
    ASSERT_GE(id, 0);
    // The group closes when it ends and not when its files are written, so another one could begin
    // before the pass.
    EXPECT_FALSE(Buffer_IsGroupOpen());
    Events_HttpResults();
    EXPECT_EQ(Read(save + "/slot1/a.txt"), "first");
    // The file name may contain a folder, which is made inside the group's folder when it is
    // missing.
    EXPECT_EQ(Read(save + "/slot1/sub/b.txt"), "second");
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], Event(id, 1));

    // Read back as a group of loads from the same folder.
    Log().clear();
    int32_t ra = BufferWith("");
    int32_t rb = BufferWith("");
    Call("buffer_async_group_begin", {"slot1"});
    EXPECT_EQ(Call("buffer_load_async", {ra, "a.txt", 0, -1}), -1);
    EXPECT_EQ(Call("buffer_load_async", {rb, "sub/b.txt", 0, -1}), -1);
    double loadId = Call("buffer_async_group_end");
    Events_HttpResults();
    EXPECT_EQ(BufferText(ra), "first");
    EXPECT_EQ(BufferText(rb), "second");
    // The two loads finish together: both buffers are filled, and one event reports them.
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], Event(loadId, 1));
}

TEST_F(BufferAsync, TheEmptyGroupNameUsesTheTopOfTheSaveArea) {
    int32_t a = BufferWith("top");
    Call("buffer_async_group_begin", {""});
    Call("buffer_save_async", {a, "top.txt", 0, -1});
    Call("buffer_async_group_end");
    Events_HttpResults();
    EXPECT_EQ(Read(save + "/top.txt"), "top");
}

// The first call in a group decides its kind. A call of the other kind gives -1 and an error, but
// neither closes the group nor drops what it already holds.
TEST_F(BufferAsync, ALoadAfterASaveInOneGroupIsRefusedAndTheSaveStaysPending) {
    int32_t a = BufferWith("kept");
    int32_t b = BufferWith("");
    Call("buffer_async_group_begin", {"g"});
    Call("buffer_save_async", {a, "kept.txt", 0, -1});
    EXPECT_EQ(Call("buffer_load_async", {b, "kept.txt", 0, -1}), -1);
    EXPECT_EQ(LastError(), "mixing async save and loads in the same group");
    // The refused load must not keep a reference, or the buffer could not be deleted later, as no
    // event would come to give it back.
    EXPECT_EQ(Buffer_GetByIndex(b)->refCount, 0);
    double id = Call("buffer_async_group_end");
    ASSERT_GE(id, 0);
    Events_HttpResults();
    EXPECT_EQ(Read(save + "/g/kept.txt"), "kept");

    // And the other way round.
    Call("buffer_async_group_begin", {"h"});
    Call("buffer_load_async", {b, "kept.txt", 0, -1});
    EXPECT_EQ(Call("buffer_save_async", {a, "x.txt", 0, -1}), -1);
    EXPECT_EQ(LastError(), "mixing async save and loads in the same group");
}

// The refusal releases the group's buffers and closes the group, also in the
// running game, where it is thrown and does not return.
TEST_F(BufferAsync, AGroupOfLoadsWithABundleFileIsRefusedAndReleasesItsBuffers) {
    // Written to the bundle alone. The group asks for this file and for saved.txt, which is in
    // neither place and does not count as a bundle file, hence the message with 2 files and 1 from
    // the bundle.
    Write(bundle + "/shipped.txt", "from the game");
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "thrown" : "returned");
        int32_t a = BufferWith("");
        int32_t b = BufferWith("");
        Call("buffer_async_group_begin", {"g"});
        Call("buffer_load_async", {a, "saved.txt", 0, -1});
        Call("buffer_load_async", {b, "shipped.txt", 0, -1});
        // Switched on just before the end of the group, so that the refusal is what throws, and
        // off again before the checks, whose own calls should return normally.
        g_ErrorsThrow = throws;
        bool thrown = false;
        try {
            EXPECT_EQ(Call("buffer_async_group_end"), -1);
        } catch (ZBKWLException&) {
            thrown = true;
        }
        g_ErrorsThrow = false;
        EXPECT_EQ(thrown, throws);
        EXPECT_EQ(LastError(), "Do not mix buffer loads from bundle and savedata in one group.");
        EXPECT_TRUE(console.Has("LOAD: numFiles 2, numBundleFiles 1\n"));
        EXPECT_FALSE(Buffer_IsGroupOpen());
        // The deletion works because the refusal gave back the references. A buffer still pinned
        // by its load would raise an error and stay in the table.
        Call("buffer_delete", {a});
        Call("buffer_delete", {b});
        EXPECT_EQ(LastError(), "");
        EXPECT_EQ(Buffer_GetByIndex(a), nullptr);
        EXPECT_EQ(Buffer_GetByIndex(b), nullptr);
        // The refused group left no request behind, so the pass has nothing to complete and runs
        // no event.
        Events_HttpResults();
        EXPECT_TRUE(Log().empty());
    }
}

TEST_F(BufferAsync, ALoadReadsTheBundleWhenTheSaveAreaLacksTheFileAndPlacesItAtTheOffset) {
    Write(bundle + "/level.txt", "ABCDEF");
    int32_t target = BufferWith("------------");
    // Offset and size apply to the target: three bytes of the file land at positions 4 to 6. That
    // leaves four dashes before ABC and five after it, and the buffer keeps its length of twelve.
    Call("buffer_load_async", {target, "level.txt", 4, 3});
    Events_HttpResults();
    EXPECT_EQ(BufferText(target), "----ABC-----");
}

TEST_F(BufferAsync, APendingLoadPinsItsBufferUntilItsEvent) {
    Write(save + "/default/p.txt", "x");
    int32_t target = BufferWith("");
    Call("buffer_load_async", {target, "p.txt", 0, -1});
    // The deletion is refused while the load waits, since the pass will still write into this
    // buffer. After the event the same call succeeds.
    Call("buffer_delete", {target});
    EXPECT_EQ(LastError(), "Cannot delete buffer, it's in use by 1 others");
    EXPECT_NE(Buffer_GetByIndex(target), nullptr);
    Events_HttpResults();
    Call("buffer_delete", {target});
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(Buffer_GetByIndex(target), nullptr);
}

// A file found nowhere still completes its request. The event runs with status 0, so a game
// waiting for the id gets an answer, and the old content stays.
TEST_F(BufferAsync, AMissingFileCompletesWithStatusZeroAndLeavesTheBufferAlone) {
    int32_t target = BufferWith("same");
    double id = Call("buffer_load_async", {target, "missing.txt", 0, -1});
    Events_HttpResults();
    EXPECT_EQ(BufferText(target), "same");
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], Event(id, 0));
}

// The end of a run closes a group the game left open, so that a next game in
// the process can begin one.
TEST_F(BufferAsync, TheRunsEndClosesAGroupLeftOpen) {
    Write(save + "/g/p.txt", "x");
    int32_t target = BufferWith("");
    Call("buffer_async_group_begin", {"g"});
    // The load is still pending when the run ends, so the group being closed is not an empty one.
    Call("buffer_load_async", {target, "p.txt", 0, -1});
    ASSERT_TRUE(Buffer_IsGroupOpen());
    Runner_Finalise();
    EXPECT_FALSE(Buffer_IsGroupOpen());
    // If the group had stayed open, this call would raise the error that allows one group at a
    // time.
    Call("buffer_async_group_begin", {"next"});
    EXPECT_EQ(LastError(), "");
}

TEST_F(BufferAsync, GroupMisuseRaisesItsErrors) {
    Call("buffer_async_group_end");
    EXPECT_EQ(LastError(), "no matching buffer_group_begin");
    Call("buffer_async_group_begin", {"g"});
    // Ending a group with nothing in it gives -1 and an error but does not close it, so the next
    // begin is refused too.
    EXPECT_EQ(Call("buffer_async_group_end"), -1);
    EXPECT_EQ(LastError(), "no content in group to save");
    EXPECT_TRUE(Buffer_IsGroupOpen());  // the group stays open
    Call("buffer_async_group_begin", {"other"});
    EXPECT_EQ(LastError(), "only one buffer group at a time");
    // Closes the group left open above. The loop expects the error about the name and no open
    // group after each try.
    AsyncBuffer_Reset();
    for (const char* bad : {"a b", "a\tb", "a/b", "a\\b", "a\nb", "a\rb"}) {
        Call("buffer_async_group_begin", {bad});
        EXPECT_EQ(LastError(), "Group name should not contain whitespace or slash characters.") << bad;
        EXPECT_FALSE(Buffer_IsGroupOpen()) << bad;
    }
    // An empty slot of the table is the built-ins' to report; an index
    // outside it the reference conversion's.
    BufferWith("");
    // The last slot of the table is expected to be empty, which the next line makes sure of. It is
    // a valid index without a buffer, unlike the index tried further down.
    const int32_t empty = Buffer_SlotCount() - 1;
    ASSERT_EQ(Buffer_GetByIndex(empty), nullptr);
    EXPECT_EQ(Call("buffer_save_async", {empty, "x", 0, -1}), -1);
    EXPECT_EQ(LastError(), "Illegal Buffer Index " + std::to_string(empty));
    EXPECT_EQ(Call("buffer_load_async", {empty, "x", 0, -1}), -1);
    EXPECT_EQ(LastError(), "Illegal Buffer Index " + std::to_string(empty));
    // The stated maximum is the number of slots, which is empty + 1, and empty + 50 lies well past
    // it.
    const std::string outside = "invalid reference to (buffer) - requested " + std::to_string(empty + 50) +
                                " max is " + std::to_string(empty + 1);
    EXPECT_EQ(Call("buffer_save_async", {empty + 50, "x", 0, -1}), -1);
    // Searches within the message instead of comparing all of it, as the text may have more around
    // this part.
    EXPECT_NE(LastError().find(outside), std::string::npos) << LastError();
    EXPECT_EQ(Call("buffer_load_async", {empty + 50, "x", 0, -1}), -1);
    EXPECT_NE(LastError().find(outside), std::string::npos) << LastError();
}

// The result alone does not tell a known option from an unknown one: savepadindex gives 0 just as
// no_such_option does. The line on the console marks the unknown name.
TEST_F(BufferAsync, GroupOptionsAnswerAsTheirTableSays) {
    struct Case {
        const char* name;
        Arg value;
        double result;
    } cases[] = {
        {"subtitle", "text", 1},       {"ps4_titleid", "CUSA0", 1}, {"ps5_fingerprint", "", 1},
        {"slottitle", "Slot", 1},      {"showdialog", 1, 1},        {"savepadindex", 2, 0},
        {"accountindex", 3, 0},        {"ps5_nospace_dialog", 1, 0}, {"no_such_option", 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call("buffer_async_group_option", {c.name, c.value}), c.result) << c.name;
    }
    EXPECT_TRUE(console.Has("unknown option no_such_option passed to F_BUFFER_Async_Group_Option\n"));
}

TEST_F(BufferAsync, TheTemporaryLocationOptionOpensThatFolderToFileOperations) {
    std::string outside = root + "/elsewhere";
    std::filesystem::create_directories(outside);
    // Before the option is set, a path outside the save area resolves to nothing. Afterwards the
    // same path resolves to itself, though the option call gives 0.
    EXPECT_EQ(Path_ResolveSave((outside + "/f.txt").c_str()), "");
    EXPECT_EQ(Call("buffer_async_group_option", {"temprloc", outside}), 0);
    EXPECT_EQ(Path_ResolveSave((outside + "/f.txt").c_str()), outside + "/f.txt");
}

// The entry the archive code uses: not grouped, with its own completion
// routine and user value, the pending lists untouched.
int32_t g_CompletedWithStatus = -2;
// Kept so that the test can compare it with the address it passed in. The status beside it starts
// at -2, a value no completion in these tests reports, so a routine that did not run shows up.
void* g_CompletedUser = nullptr;
// A completion routine may look at the request's status, sets the map id to hand on, and returns
// the event subtype to run. This one makes no map and asks for no event.
int32_t CustomCompletion(HTTP_REQ_CONTEXT* context, void* user, int32_t* mapId) {
    // The cast is unchecked and holds because the routine is passed to a buffer save, whose
    // context is of this type.
    g_CompletedWithStatus = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(context)->status;
    g_CompletedUser = user;
    *mapId = -1;
    return 0;
}

TEST_F(BufferAsync, UngroupedRequestsRunTheCallersCompletionAndLeaveAnOpenGroupAlone) {
    int32_t source = BufferWith("zip");
    int marker = 0;
    Call("buffer_async_group_begin", {"g"});
    // The false keeps the request out of the group that was just opened. It gets an id of its own
    // at once, and its file goes to the default folder and not to the group's.
    int32_t id = Buffer_SaveAsync(source, "out/z.bin", 0, -1, CustomCompletion, &marker, false, nullptr);
    EXPECT_GE(id, 0);
    // Neither the request nor its start touches the open group, which could still take saves of
    // its own.
    EXPECT_TRUE(Buffer_IsGroupOpen());
    Events_HttpResults();
    EXPECT_EQ(g_CompletedWithStatus, 1);
    // The pointer given with the request comes back unchanged, so the caller can find its own data
    // in the completion routine.
    EXPECT_EQ(g_CompletedUser, &marker);
    EXPECT_EQ(Read(save + "/default/out/z.bin"), "zip");
    EXPECT_TRUE(Log().empty());  // subtype 0 runs no event
}

}  // namespace
