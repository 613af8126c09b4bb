// The script built-ins: script_exists, script_get_name, script_execute and
// script_execute_ext, on scripts of a package and rows of the registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/Code_Call.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Kwl.h"
#include "tests/room/AssetFixture.h"

using namespace assettest;

namespace {

// What the scripts saw: their argument count and the armed `new` counter.
int g_seenCount = -1;
int32_t g_seenPendingNew = -1;

}  // namespace

// Gives the sum of its arguments.
KWL_ROUTINE(kwl_Script_scr_add, 0) {
    g_seenCount = argc();
    kwl::Val sum = 0.0;
    for (int32_t i = 0; i < argc(); ++i) sum = sum + arg(i);
    Return(sum);
}

KWL_ROUTINE(kwl_Script_Maker, 0) {
    g_seenPendingNew = g_PendingNew;
    using namespace kwl::literals;
    Return("made"_s);
}

namespace {

class ScriptRows : public AssetGame {
protected:
    void SetUp() override {
        AssetGame::SetUp();
        ASSERT_TRUE(Load()) << console.text;
        g_seenCount = -1;
        g_seenPendingNew = -1;
    }
    static Arg Script(int32_t index) { return Arg::Ref(REF_SCRIPT, 100000 + index); }
    static Arg Builtin(const char* name) {
        int32_t id = -1;
        Function_FindIdByName(name, &id);
        return Arg(double(id));
    }
};

TEST_F(ScriptRows, ExistsAndNames) {
    EXPECT_EQ(Call("script_exists", {Script(kAddScript)}).Real(), 1);
    EXPECT_EQ(Call("script_exists", {Arg(double(kAddScript))}).Real(), 1);  // a plain index
    EXPECT_EQ(Call("script_exists", {Script(kEmptyScript)}).Real(), 0);
    EXPECT_EQ(Call("script_exists", {Arg::Undefined()}).Real(), 0);

    EXPECT_EQ(Call("script_get_name", {Script(kAddScript)}).Text(), "scr_add");
    EXPECT_EQ(Call("script_get_name", {Script(kEmptyScript)}).Text(), "<undefined>");
    EXPECT_EQ(Call("script_get_name", {Builtin("sprite_exists")}).Text(), "sprite_exists");
    EXPECT_EQ(Call("script_get_name", {Arg(double(Builtin_Count()))}).Text(), "<unknown>");
    EXPECT_EQ(Call("script_get_name", {Arg(-4.0)}).Text(), "<undefined>");
    EXPECT_EQ(Reports(), 0);
}

TEST_F(ScriptRows, ExecuteRunsScriptsAndBuiltinsWithTheRestOfTheArguments) {
    Arg sum = Call("script_execute", {Script(kAddScript), Arg(2.0), Arg(5.0)});
    EXPECT_EQ(sum.Real(), 7);
    EXPECT_EQ(g_seenCount, 2);

    // An id below 100000 runs that registry row.
    Arg exists = Call("script_execute", {Builtin("sprite_exists"), Arg(double(kOnlySprite))});
    EXPECT_EQ(exists.Real(), 1);

    // A constructor run this way finds `new` armed; the counter is put back.
    const int32_t before = g_PendingNew;
    EXPECT_EQ(Call("script_execute", {Script(kMakerScript)}).Text(), "made");
    EXPECT_EQ(g_seenPendingNew, 1);
    EXPECT_EQ(g_PendingNew, before);

    Error_ClearLast();
    EXPECT_EQ(Call("script_execute", {Script(kEmptyScript), Arg(1.0)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(LastError(), "Trying to execute non-existing script.");
    Error_ClearLast();
    Call("script_execute", {Arg::Ref(REF_SCRIPT, 200000 + kAddScript)});  // not a script id of this table
    EXPECT_EQ(LastError(), "Trying to execute non-existing script.");
}

TEST_F(ScriptRows, ExecuteExtTakesArgumentsFromAnArray) {
    auto five = [] { return Arg::Array({Arg(1.0), Arg(2.0), Arg(3.0), Arg(4.0), Arg(5.0)}); };
    const struct {
        std::vector<Arg> args;  // after the script
        double sum;
        int count;
        const char* error;
    } cases[] = {
        {{}, 0, 0, ""},
        {{five()}, 15, 5, ""},
        {{five(), Arg(3.0)}, 9, 2, ""},
        {{five(), Arg(1.0), Arg(2.0)}, 5, 2, ""},
        {{five(), Arg(1.0), Arg(-3.0)}, 0, 0, ""},  // a negative count passes nothing
        {{five(), Arg(5.0)}, 0, 0, ""},
        {{five(), Arg(6.0)}, -1, -1, "array base offset 6 is out of range 0..5"},
        {{five(), Arg(-1.0)}, -1, -1, "array base offset -1 is out of range 0..5"},
        {{Arg(4.0)}, -1, -1, "script_execute_ext : argument 2 is not an array"},
        {{Arg(4.0), Arg(1.0)}, -1, -1, "array base offset 1 is out of range 0..0"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(i);
        Error_ClearLast();
        g_seenCount = -1;
        std::vector<Arg> args = {Script(kAddScript)};
        for (const Arg& a : cases[i].args) args.push_back(a);
        Arg result = Call("script_execute_ext", args);
        EXPECT_EQ(LastError(), cases[i].error);
        EXPECT_EQ(g_seenCount, cases[i].count);
        if (cases[i].count >= 0) EXPECT_EQ(result.Real(), cases[i].sum);
        else EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
    }
}

// A built-in run with fewer values than it declares reads undefined for the
// rest; a method value names and runs the script it calls.
TEST_F(ScriptRows, MissingArgumentsAndMethodValues) {
    Arg none = Call("script_execute", {Builtin("asset_get_index")});
    EXPECT_EQ(none.Real(), -1);  // looked up as "undefined"
    Arg method = Call("method", {Arg::Undefined(), Script(kAddScript)});
    ASSERT_EQ(method.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Call("script_get_name", {method}).Text(), "scr_add");
    EXPECT_EQ(Call("script_execute", {method, Arg(4.0), Arg(5.0)}).Real(), 9);
    EXPECT_EQ(Call("script_execute_ext", {method, Arg::Array({Arg(1.0), Arg(2.0)})}).Real(), 3);
}

// The array's elements are copied for the call: the caller's array keeps its
// values, and a built-in run this way sees the elements as its arguments.
TEST_F(ScriptRows, ExecuteExtRunsBuiltinsOnCopies) {
    Arg names = Arg::Array({Arg("sOnly")});
    Arg found = Call("script_execute_ext", {Builtin("asset_get_index"), names});
    EXPECT_EQ(found.RefType(), REF_SPRITE);
    EXPECT_EQ(found.RefIndex(), kOnlySprite);
    EXPECT_EQ(names.At(0).Text(), "sOnly");
}

}  // namespace
