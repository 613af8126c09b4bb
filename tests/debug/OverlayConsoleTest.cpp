// The overlay console's language (splitting, running lines, completion and
// history), the log text's trimming, debug references and the debug-view
// built-ins that build views, sections and controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/VM_Exec.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/debug/DebugOverlay.h"
#include "runner/debug/DebugOverlay_Internal.h"
#include "runner/debug/DebugRef.h"
#include "runner/debug/DebugView.h"
#include "runner/function/Function_Debug.h"
#include "runner/net/AsyncEvent.h"
#include "runner/run/CodeLoad.h"
#include "tests/code/ValueFixtures.h"
#include "tests/debug/GlobalsReset.h"
#include "tests/run/ConsoleCapture.h"

namespace {

// The debug views in list order, as the "Views" menu walks them.
DBGView* FirstView() { return g_Overlay.viewControl != nullptr ? g_Overlay.viewControl->first : nullptr; }

// One console line, split and run as the console window runs a typed line.
void Execute(const char* line, bool quiet) {
    std::string copy(line);
    int32_t count = 0;
    char** words = nullptr;
    Console_SplitWords(copy.data(), &count, &words);
    Console_Execute(count, words, quiet);
    delete[] words;
}

// The log window's text, read under its lock as the window does.
std::string OverlayLog() {
    DebugOverlay_LockLog();
    std::string text = DebugOverlay_LogText();
    DebugOverlay_UnlockLog();
    return text;
}

using namespace vt;

class Overlay : public ValueFixture {
protected:
    void SetUp() override {
        ValueFixture::SetUp();
        BuiltinVar_InitTable();
        if (g_GlobalObject == nullptr) GC_CreateGlobals(0);
        int32_t id = -1;
        if (!Function_FindIdByName("dbg_view", &id)) Builtins_RegisterAll();
        while (DBGView* v = FirstView()) DebugView_DeleteView(v);
        DebugOverlay_OpenWindows = 0;
    }
    void TearDown() override {
        while (DBGView* v = FirstView()) DebugView_DeleteView(v);
        DebugOverlay_OpenWindows = 0;
        ValueFixture::TearDown();
    }

    // Calls a built-in by name; the caller frees the result.
    RValue Call(const char* name, std::vector<RValue> args = {}) {
        int32_t id = -1;
        EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
        BuiltinRoutine routine = nullptr;
        Builtin_GetEntry(id, nullptr, &routine, nullptr);
        RValue result = Undefined();
        if (routine) routine(&result, g_GlobalObject, g_GlobalObject, int(args.size()), args.data());
        // The call's own texts; arrays and structs belong to the fixture.
        for (RValue& a : args)
            if (Value_Kind(&a) == VALUE_STRING) Value_Free(&a);
        return result;
    }
    // A dbgref to a member of a struct.
    RValue RefTo(ZBObjectBase* target, const char* member, std::vector<RValue> more = {}) {
        std::vector<RValue> args = {Object(target), Text(member)};
        args.insert(args.end(), more.begin(), more.end());
        RValue ref = Call("ref_create", args);
        EXPECT_EQ(Value_Kind(&ref), uint32_t(VALUE_REF));
        return ref;
    }
    void SetMember(ZBObjectBase* target, const char* member, RValue value) {
        target->SetVariable(Variable_GetMemberId(target, member), int32_t(0x80000000u), &value);
        Value_Free(&value);
    }
    std::string Run(const char* line) {
        ConsoleCapture capture;
        Execute(line, false);
        return capture.text;
    }
};

TEST_F(Overlay, LinesSplitAtBlanksOutsideQuotes) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"fps_real", {"fps_real"}},
        {"  show_debug_message \"a b\"  3 ", {"show_debug_message", "\"a b\"", "3"}},
        {"f \"open quote", {"f", "\"open quote"}},
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        int32_t count = -1;
        char** words = nullptr;
        Console_SplitWords(line.data(), &count, &words);
        std::vector<std::string> got;
        for (int32_t i = 0; i < count; ++i) got.push_back(words[i]);
        EXPECT_EQ(got, c.words) << c.line;
        EXPECT_EQ(words == nullptr, c.words.empty()) << c.line;
        delete[] words;
    }
}

TEST_F(Overlay, ConsoleRunsBuiltinsWithLiteralArguments) {
    // A quoted argument with its blank is one string; the routine's result follows.
    const std::string shown = Run("show_debug_message \"hello there\"");
    EXPECT_NE(shown.find("hello there\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("undefined\n"), std::string::npos) << shown;
    // Numbers in their written forms, words that are no number as strings.
    EXPECT_NE(Run("string 0x10").find("16\n"), std::string::npos) << Run("string 0x10");
    EXPECT_NE(Run("string 1_000").find("1000\n"), std::string::npos);
    EXPECT_NE(Run("string_length word").find("4\n"), std::string::npos);
    EXPECT_NE(Run("is_bool true").find("1\n"), std::string::npos);
    // A built-in variable alone prints its value; an unknown word is reported, also when quiet.
    const std::string speed = Run("room_speed");
    Run("game_set_speed 45 0");
    EXPECT_EQ(Run("room_speed"), "45\n");
    Run(("game_set_speed " + speed.substr(0, speed.find('\n')) + " 0").c_str());
    EXPECT_NE(Run("no_such_thing 1").find("ERROR : unknown command \"no_such_thing\"\n"), std::string::npos);
    ConsoleCapture quiet;
    Execute("string 5", true);
    Execute("nothing_here", true);
    EXPECT_EQ(quiet.text.find("5\n"), std::string::npos);
    EXPECT_NE(quiet.text.find("unknown command"), std::string::npos);
}

TEST_F(Overlay, CandidatesBeginningWithTheWordComeFirstShortestFirst) {
    std::vector<const char*> list;
    Console_FindCandidates(&list, "draw_te");
    ASSERT_GE(list.size(), 3u);
    bool inFirstGroup = true;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string name = list[i];
        EXPECT_NE(name.find("draw_te"), std::string::npos) << name;
        const bool begins = name.rfind("draw_te", 0) == 0;
        if (!begins) inFirstGroup = false;
        EXPECT_TRUE(begins || !inFirstGroup) << name;
        if (i > 0 && begins == (std::string(list[i - 1]).rfind("draw_te", 0) == 0)) {
            EXPECT_LE(std::string(list[i - 1]).size(), name.size()) << name;
        }
    }
    EXPECT_STREQ(list[0], "draw_text");
    // Engine-internal names are never offered.
    Console_FindCandidates(&list, "NewKWL");
    EXPECT_TRUE(list.empty());

    // The game's texts that could be names come last, each once: not those
    // with a blank, a line break or an at sign.
    const char* const* savedTexts = nullptr;
    int32_t savedCount = 0;
    VM_GetStringTable(&savedTexts, &savedCount);
    const char* const texts[] = {"zqx_player", "zqx two", "zqx\nline", "zqx@inner", "zqx_player", "draw_text"};
    VM_SetStringTable(texts, 6);
    Console_FindCandidates(&list, "zqx");
    EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), std::vector<std::string>{"zqx_player"});
    Console_FindCandidates(&list, "draw_te");
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const char* c) { return strcmp(c, "draw_text") == 0; }), 1);
    VM_SetStringTable(savedTexts, savedCount);
}

// The input callback on a buffer of its own, as the text box calls it.
struct InputLine {
    char buffer[1024] = {};
    ImGuiInputTextCallbackData data{};
    InputLine(KWLogWindow* w, const char* text) {
        strcpy(buffer, text);
        data.UserData = w;
        data.Buf = buffer;
        data.BufSize = sizeof buffer;
        data.BufTextLen = int(strlen(buffer));
        data.CursorPos = data.BufTextLen;
    }
    void Key(ImGuiInputTextFlags event, ImGuiKey key = ImGuiKey_COUNT) {
        data.EventFlag = event;
        data.EventKey = key;
        EXPECT_EQ(ConsoleInput_Callback(&data), 0);
    }
};

TEST_F(Overlay, TabCompletesAndTheHistoryWraps) {
    KWLogWindow w;
    InputLine typed(&w, "draw_te");
    typed.Key(ImGuiInputTextFlags_CallbackCompletion);
    ASSERT_TRUE(w.candidatesOpen);
    EXPECT_EQ(w.highlighted, 0);
    typed.Key(ImGuiInputTextFlags_CallbackHistory, ImGuiKey_DownArrow);
    EXPECT_EQ(w.highlighted, 1);
    typed.Key(ImGuiInputTextFlags_CallbackHistory, ImGuiKey_UpArrow);
    typed.Key(ImGuiInputTextFlags_CallbackHistory, ImGuiKey_UpArrow);
    EXPECT_EQ(w.highlighted, int(w.candidates.size()) - 1);
    // Enter chooses; the next frame's callback puts the name in place of the word.
    w.chosen = 0;
    typed.Key(ImGuiInputTextFlags_CallbackAlways);
    EXPECT_STREQ(typed.buffer, "draw_text");
    EXPECT_FALSE(w.candidatesOpen);

    // A one-letter word opens nothing.
    KWLogWindow other;
    InputLine shortWord(&other, "d");
    shortWord.Key(ImGuiInputTextFlags_CallbackCompletion);
    EXPECT_FALSE(other.candidatesOpen);

    // Two executed lines A then B: Up shows B, A, then B again; Down from A shows B.
    for (const char* line : {"string 1", "string 2"}) {
        strcpy(w.input, line);
        ConsoleCapture quiet;
        Console_Enter(&w);
    }
    InputLine history(&w, "");
    const char* expected[] = {"string 2", "string 1", "string 2", "string 1"};
    for (const char* e : expected) {
        history.Key(ImGuiInputTextFlags_CallbackHistory, ImGuiKey_UpArrow);
        EXPECT_STREQ(history.buffer, e);
    }
    history.Key(ImGuiInputTextFlags_CallbackHistory, ImGuiKey_DownArrow);
    EXPECT_STREQ(history.buffer, "string 2");
    for (LogText* t = w.historyFirst; t;) {
        LogText* next = t->next;
        delete[] t->text;
        delete t;
        t = next;
    }
}

TEST_F(Overlay, TheLogIsCutAtWholeLinesBeyondItsLimit) {
    DebugOverlay_LogClear();
    DebugOverlay_LogAppend("first line\r\n");
    EXPECT_EQ(OverlayLog().size(), 12u);
    // Without a line end beyond the excess nothing can be cut.
    DebugOverlay_LogAppend(std::string(20000, 'x').c_str());
    EXPECT_EQ(OverlayLog().size(), 20012u);
    // The next line end lies beyond the excess: everything before it goes.
    DebugOverlay_LogAppend("short\n");
    EXPECT_EQ(OverlayLog().size(), 0u);
    DebugOverlay_LogAppend(std::string(10000, 'a').c_str());
    DebugOverlay_LogAppend(("\n\r" + std::string(300, 'b') + "\r").c_str());
    const std::string text = OverlayLog();
    EXPECT_EQ(text.size(), 301u);
    EXPECT_EQ(text[0], 'b');
    DebugOverlay_LogClear();
}

TEST_F(Overlay, DropDownSpecNumbersFollowTheLastGivenOne) {
    struct Case {
        const char* spec;
        std::vector<std::string> labels;
        std::vector<int64_t> numbers;
    } cases[] = {
        {"Off,Low:10,High", {"Off", "Low", "High"}, {0, 10, 11}},
        {"a,b:5,c", {"a", "b", "c"}, {0, 5, 6}},
        {"", {""}, {0}},
        {" x : -3 ,y:z", {" x ", "y"}, {-3, 0}},
    };
    for (const Case& c : cases) {
        DropDownItems items = DropDown_ParseSpec(c.spec);
        std::vector<std::string> labels;
        std::vector<int64_t> numbers;
        for (int32_t i = 0; i < items.count; ++i) {
            labels.push_back(items.labels[i]);
            numbers.push_back(items.numbers[i]);
            delete[] items.labels[i];
        }
        delete[] items.labels;
        delete[] items.numbers;
        EXPECT_EQ(labels, c.labels) << c.spec;
        EXPECT_EQ(numbers, c.numbers) << c.spec;
    }
}

TEST_F(Overlay, ReferencesReadAndWriteTheirPlaces) {
    ZBObjectBase* s = NewStruct();
    SetMember(s, "hp", Real(5));
    RValue array = Call("array_create", {Real(3), Real(0)});
    for (int i = 0; i < 3; ++i) {
        RValue e = Real(i + 1);
        Value_SetArrayElement(&array, &e, nullptr, i);
    }
    SetMember(s, "list", array);
    SetMember(s, "which", Text("2"));
    RValue hp = RefTo(s, "hp");
    RValue second = RefTo(s, "list", {Real(1)});
    RValue which = RefTo(s, "which");
    RValue byRef = Call("ref_create", {RefTo(s, "list"), which});
    RValue hpAgain = RefTo(s, "hp");
    EXPECT_NE(Value_RefIndex(&hp), Value_RefIndex(&hpAgain));
    EXPECT_STREQ(DebugRef_Name(Value_RefIndex(&hp)), "hp");
    EXPECT_STREQ(DebugRef_Name(Value_RefIndex(&second)), "list@1");
    EXPECT_STREQ(DebugRef_Name(Value_RefIndex(&byRef)), "list@which");
    // Element references of a dbgref: -1 as the second argument is element -1,
    // as the third no element.
    RValue minusOne = Call("ref_create", {hp, Real(-1)});
    RValue none = Call("ref_create", {hp, Real(3), Real(-1)});
    EXPECT_STREQ(DebugRef_Name(Value_RefIndex(&minusOne)), "hp");
    EXPECT_STREQ(DebugRef_Name(Value_RefIndex(&none)), "hp");

    TempValue v;
    ASSERT_TRUE(DebugRef_Get(Value_RefIndex(&hp), &v.v));
    EXPECT_EQ(Value_ToReal(&v.v), 5);
    ASSERT_TRUE(DebugRef_Get(Value_RefIndex(&second), &v.v));
    EXPECT_EQ(Value_ToReal(&v.v), 2);
    // The index comes from numeric text through the index reference.
    ASSERT_TRUE(DebugRef_Get(Value_RefIndex(&byRef), &v.v));
    EXPECT_EQ(Value_ToReal(&v.v), 3);
    RValue nine = Real(9);
    EXPECT_TRUE(DebugRef_Set(Value_RefIndex(&hp), &nine));
    ASSERT_TRUE(DebugRef_Get(Value_RefIndex(&hpAgain), &v.v));
    EXPECT_EQ(Value_ToReal(&v.v), 9);
    // Writing through an element of a referenced array reaches the game's array.
    RValue listRef = RefTo(s, "list");
    RValue third = Call("ref_create", {listRef, Real(2)});
    RValue seven = Real(7);
    EXPECT_TRUE(DebugRef_Set(Value_RefIndex(&third), &seven));
    RValue sameThird = RefTo(s, "list", {Real(2)});
    ASSERT_TRUE(DebugRef_Get(Value_RefIndex(&sameThird), &v.v));
    EXPECT_EQ(Value_ToReal(&v.v), 7);
    RValue byRefWrite = Real(8);
    EXPECT_TRUE(DebugRef_Set(Value_RefIndex(&byRef), &byRefWrite));  // index "2" from the text
    ASSERT_TRUE(DebugRef_Get(Value_RefIndex(&sameThird), &v.v));
    EXPECT_EQ(Value_ToReal(&v.v), 8);
    // An element of something that is no array cannot be read or written.
    RValue element = Call("ref_create", {hp, Real(0)});
    EXPECT_FALSE(DebugRef_Get(Value_RefIndex(&element), &v.v));
    EXPECT_FALSE(DebugRef_Set(Value_RefIndex(&element), &nine));
    // Another reference type as the first argument is reported, then read as
    // an instance target: sprite 0 names no instance here, one whose index is
    // the global target names the global object.
    g_reports.clear();
    RValue bad = Call("ref_create", {Ref(0x1000001, 0), Text("x")});
    EXPECT_EQ(Value_Kind(&bad), uint32_t(VALUE_UNDEFINED));
    ASSERT_EQ(g_reports.size(), 2u);
    EXPECT_EQ(g_reports[0], "argument 0 invalid handle, expecting dbgref got sprite");
    EXPECT_EQ(g_reports[1], "Unable to create a ref");
    g_reports.clear();
    RValue global = Call("ref_create", {Ref(0x1000001, kTargetGlobal), Text("x")});
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "argument 0 invalid handle, expecting dbgref got sprite");
    ASSERT_EQ(Value_Kind(&global), uint32_t(VALUE_REF));
    EXPECT_STREQ(DebugRef_Name(Value_RefIndex(&global)), "x");
}

TEST_F(Overlay, ControlsLandInTheCurrentSectionOfTheCurrentView) {
    ZBObjectBase* s = NewStruct();
    SetMember(s, "a", Bool(1));
    ArrayData* refs = NewArray();
    RValue list = ArrayOf(refs);
    for (int i = 0; i < 3; ++i) {
        RValue r = RefTo(s, "a");
        Value_SetArrayElement(&list, &r, nullptr, i);
    }
    // A control before any view goes into view "Default", section "Default".
    Call("dbg_checkbox", {list, Text("flag")});
    EXPECT_EQ(DebugOverlay_OpenWindows & (kOverlayShown | kOverlayDebugView), kOverlayShown | kOverlayDebugView);
    DBGView* view = FirstView();
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->name, "Default");
    ASSERT_NE(view->first, nullptr);
    EXPECT_STREQ(view->first->name, "Default");
    int controls = 0;
    for (DBGControl* c = view->first->first; c; c = c->next) ++controls;
    EXPECT_EQ(controls, 3);

    RValue mine = Call("dbg_view", {Text("Mine"), Bool(1)});
    ASSERT_EQ(Value_Kind(&mine), uint32_t(VALUE_PTR));
    RValue one = Call("dbg_section", {Text("One")});
    RValue two = Call("dbg_section", {Text("Two"), Bool(0)});
    RValue twoExists = Call("dbg_section_exists", {two});
    EXPECT_TRUE(Value_ToBool(&twoExists));
    Call("dbg_watch", {RefTo(s, "a")});
    auto* twoSection = static_cast<DBGSection*>(two.ptr);
    ASSERT_NE(twoSection->first, nullptr);
    EXPECT_FALSE(twoSection->openByDefault);
    // Deleting the current section sends the next control to the one before it.
    Call("dbg_section_delete", {two});
    RValue exists = Call("dbg_section_exists", {two});
    EXPECT_FALSE(Value_ToBool(&exists));
    Call("dbg_text", {Text("fixed")});
    EXPECT_NE(static_cast<DBGSection*>(one.ptr)->first, nullptr);
    Call("dbg_section_delete", {one});
    Call("dbg_same_line");
    auto* mineView = static_cast<DBGView*>(mine.ptr);
    ASSERT_NE(mineView->first, nullptr);
    EXPECT_STREQ(mineView->first->name, "Default");
    // A view pointer is not found after the view is deleted; a number never is.
    Call("dbg_view_delete", {mine});
    RValue viewExists = Call("dbg_view_exists", {mine});
    EXPECT_FALSE(Value_ToBool(&viewExists));
    RValue number = Call("dbg_view_exists", {Real(3)});
    EXPECT_FALSE(Value_ToBool(&number));
}

TEST_F(Overlay, ButtonFunctionsGoToHiddenGlobalsNumberedWithoutRepeat) {
    UnsetGlobals();
    int32_t stringId = -1;
    ASSERT_TRUE(Function_FindIdByName("string", &stringId));
    auto hiddenCount = [] {
        int n = 0;
        for (int i = 0; i < 64; ++i) {
            const std::string name = "@@DbgRef" + std::to_string(i) + "@@";
            TempValue v;
            if (Variable_GetFromObject(g_GlobalObject, Variable_GetMemberId(g_GlobalObject, name.c_str()),
                                       int32_t(0x80000000u), &v.v, false, false) &&
                Value_Kind(&v.v) != VALUE_UNSET && Value_Kind(&v.v) != VALUE_UNDEFINED)
                ++n;
        }
        return n;
    };
    const int before = hiddenCount();
    g_reports.clear();
    Call("dbg_button", {Text("Go"), Real(stringId)});
    // An undefined fifth argument is no wrong one.
    Call("dbg_button", {Text("Again"), Real(stringId), Real(150), Real(25), Undefined()});
    EXPECT_TRUE(g_reports.empty()) << g_reports[0];
    EXPECT_EQ(hiddenCount(), before + 2);
    int buttons = 0;
    for (DBGControl* c = FirstView()->first->first; c; c = c->next) ++buttons;
    EXPECT_EQ(buttons, 2);
    // A number that names no function is reported; a value of another kind
    // (a text, an array, a pointer, a bool, undefined, a missing argument)
    // is neither reported nor made into a button.
    int32_t dummy = 0;
    struct Case {
        const char* builtin;
        std::vector<RValue> args;
        const char* report;  // null: none
    };
    const std::vector<Case> cases = {
        {"dbg_button", {Text("Bad"), Real(-5)}, "argument 1 needs to be function"},
        {"dbg_button", {Text("Text"), Text("abc")}, nullptr},
        {"dbg_button", {Text("Array"), ArrayOf(NewArray({Real(1)}))}, nullptr},
        {"dbg_button", {Text("Ptr"), Pointer(&dummy)}, nullptr},
        {"dbg_button", {Text("Bool"), Bool(1)}, nullptr},
        {"dbg_button", {Text("Undef"), Undefined()}, nullptr},
        {"dbg_button", {Text("Missing")}, nullptr},
        {"dbg_sprite_button", {Real(-5)}, "argument 0 needs to be function"},
        {"dbg_sprite_button", {Text("abc")}, nullptr},
        {"dbg_sprite_button", {}, nullptr},
    };
    for (const Case& c : cases) {
        g_reports.clear();
        Call(c.builtin, c.args);
        if (c.report != nullptr) {
            ASSERT_EQ(g_reports.size(), 1u) << c.builtin << " " << c.args.size();
            EXPECT_EQ(g_reports[0], c.report);
        } else {
            EXPECT_TRUE(g_reports.empty()) << c.builtin << " " << c.args.size() << ": " << g_reports[0];
        }
    }
    EXPECT_EQ(hiddenCount(), before + 2);
    buttons = 0;
    for (DBGControl* c = FirstView()->first->first; c; c = c->next) ++buttons;
    EXPECT_EQ(buttons, 2);
}

TEST_F(Overlay, ButtonsAndSpriteButtonsKeepTheirOwnFunctions) {
    // Both built-ins name their hidden variables from one counter, so a
    // sprite button never takes over the variable of a button.
    ZBObjectBase* s = NewStruct();
    SetMember(s, "spr", Real(0));
    SetMember(s, "img", Real(0));
    const char* names[] = {"string", "real", "floor", "ceil", "round", "abs"};
    std::vector<int32_t> ids, refs;
    for (const char* name : names) {
        int32_t id = -1;
        ASSERT_TRUE(Function_FindIdByName(name, &id)) << name;
        ids.push_back(id);
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i % 2 == 0) Call("dbg_button", {Text("b"), Real(ids[i])});
        else Call("dbg_sprite_button", {Real(ids[i]), RefTo(s, "spr"), RefTo(s, "img")});
        // The function's reference is the last one made.
        refs.push_back(DebugRef_Count() - 1);
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        TempValue v;
        ASSERT_TRUE(DebugRef_Get(refs[i], &v.v)) << i;
        EXPECT_EQ(Value_ToInt32(&v.v), ids[i]) << names[i];
    }
}

TEST_F(Overlay, SectionsCopyAndPasteTheirValuesAsJson) {
    ZBObjectBase* s = NewStruct();
    SetMember(s, "speed", Real(2.5));
    SetMember(s, "name", Text("bob"));
    RValue section = Call("dbg_section", {Text("Values")});
    Call("dbg_slider", {RefTo(s, "speed"), Real(0), Real(10)});
    Call("dbg_text_input", {RefTo(s, "name")});
    Call("dbg_watch", {RefTo(s, "speed")});  // watches take no part
    auto* sec = static_cast<DBGSection*>(section.ptr);
    const std::string json = DebugView_CopySection(sec);
    EXPECT_NE(json.find("\"speed\""), std::string::npos) << json;
    EXPECT_NE(json.find("2.5"), std::string::npos) << json;
    EXPECT_NE(json.find("\"bob\""), std::string::npos) << json;
    DebugView_PasteSection(sec, "{\"speed\": 7, \"name\": \"amy\", \"other\": 1}");
    TempValue v;
    Variable_GetFromObject(s, Variable_GetMemberId(s, "speed"), int32_t(0x80000000u), &v.v, false, false);
    EXPECT_EQ(Value_ToReal(&v.v), 7);
    Variable_GetFromObject(s, Variable_GetMemberId(s, "name"), int32_t(0x80000000u), &v.v, false, false);
    EXPECT_EQ(Console_ValueText(&v.v), "amy");
    // Text that is no JSON object pastes nothing.
    DebugView_PasteSection(sec, "[1, 2]");
    DebugView_PasteSection(sec, "not json");
    Variable_GetFromObject(s, Variable_GetMemberId(s, "speed"), int32_t(0x80000000u), &v.v, false, false);
    EXPECT_EQ(Value_ToReal(&v.v), 7);
}

TEST_F(Overlay, DropDownArgumentsAreChecked) {
    ZBObjectBase* s = NewStruct();
    SetMember(s, "mode", Real(0));
    g_reports.clear();
    Call("dbg_drop_down", {RefTo(s, "mode"), Text("a,b"), ArrayOf(NewArray({Text("x")}))});
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "dbg_drop_down :: when value array is not provided, label array is not supported.");
    EXPECT_EQ(FirstView(), nullptr);
    Call("dbg_drop_down", {RefTo(s, "mode"), ArrayOf(NewArray({Real(1), Real(2)})), ArrayOf(NewArray({Text("one")}))});
    ASSERT_NE(FirstView(), nullptr);
}

TEST_F(Overlay, DropDownsTakeTheirLabelsAndEntries) {
    ZBObjectBase* s = NewStruct();
    SetMember(s, "mode", Real(0));
    struct Case {
        bool valueForm;            // the values array, else the item text "a,b"
        std::vector<RValue> more;  // the arguments after the values
        const char* label;         // the control's label
        std::vector<std::string> entries;
    };
    const std::vector<Case> cases = {
        // Given labels: one entry per value, a value past the labels without one.
        {true, {ArrayOf(NewArray({Text("one")}))}, "mode", {"one", "(null)"}},
        {true, {ArrayOf(NewArray({Text("one"), Text("two"), Text("three")})), Text("Pick")}, "Pick", {"one", "two"}},
        // No label array: the values as text; argument 2 is the label, else
        // a fourth argument.
        {true, {Text("Mode")}, "Mode", {"1", "2"}},
        {true, {Undefined(), Text("Named")}, "Named", {"1", "2"}},
        {true, {}, "mode", {"1", "2"}},
        {false, {Undefined(), Text("Mode")}, "Mode", {"a", "b"}},
        {false, {Text("First"), Text("Second")}, "First", {"a", "b"}},
    };
    for (const Case& c : cases) {
        while (DBGView* v = FirstView()) DebugView_DeleteView(v);
        std::vector<RValue> args = {RefTo(s, "mode"), c.valueForm ? ArrayOf(NewArray({Real(1), Real(2)})) : Text("a,b")};
        args.insert(args.end(), c.more.begin(), c.more.end());
        Call("dbg_drop_down", args);
        ASSERT_NE(FirstView(), nullptr) << c.label;
        auto* drop = dynamic_cast<DBGDropDown*>(FirstView()->first->first);
        ASSERT_NE(drop, nullptr) << c.label;
        EXPECT_STREQ(drop->label, c.label);
        std::vector<std::string> entries;
        for (int32_t i = 0; i < drop->count; ++i) entries.push_back(drop->labels[i] ? drop->labels[i] : "(null)");
        EXPECT_EQ(entries, c.entries) << c.label;
        if (!c.valueForm) continue;
        ASSERT_NE(drop->values, nullptr);
        EXPECT_EQ(drop->values[0].real, 1);
    }
}

// dbg_sprite pairs two arrays by position: an element that is no dbgref
// drops its own pair and moves no other.
TEST_F(Overlay, SpriteArraysArePairedByPosition) {
    ZBObjectBase* s = NewStruct();
    const char* members[] = {"s0", "s1", "s2", "i0", "i2"};
    for (const char* m : members) SetMember(s, m, Real(0));
    const RValue s0 = RefTo(s, "s0"), s1 = RefTo(s, "s1"), s2 = RefTo(s, "s2");
    const RValue sprites = ArrayOf(NewArray({s0, s1, s2}));
    const RValue images = ArrayOf(NewArray({RefTo(s, "i0"), Real(5), RefTo(s, "i2")}));
    Call("dbg_sprite", {sprites, images});
    std::vector<int32_t> bound;
    for (DBGControl* c = FirstView()->first->first; c; c = c->next) {
        if (auto* b = dynamic_cast<BoundControl*>(c)) bound.push_back(b->ref);
    }
    EXPECT_EQ(bound, (std::vector<int32_t>{Value_RefIndex(&s0), Value_RefIndex(&s2)}));
}

// The main mix's points are the samples themselves; the running range, which
// the plot's limits follow, widens to every sample read and persists.
TEST_F(Overlay, TheMixPlotKeepsItsSamplesAndWidensItsRange) {
    float minimum = 0, maximum = 0;
    const float first[] = {0.5f, -0.25f};
    auto lines = Overlay_MixLines(first, 2, 1, &minimum, &maximum);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 2u);
    EXPECT_EQ(lines[0][0].y, 0.5f);  // read before the minimum fell: not moved by it
    EXPECT_EQ(lines[0][1].x, 1.0f);
    EXPECT_EQ(lines[0][1].y, -0.25f);
    EXPECT_EQ(minimum, -0.25f);
    EXPECT_EQ(maximum, 0.5f);
    const float second[] = {0.1f, -0.9f, 0.3f, 0.2f};  // two channels, interleaved
    lines = Overlay_MixLines(second, 2, 2, &minimum, &maximum);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0][1].y, 0.3f);
    EXPECT_EQ(lines[1][0].y, -0.9f);
    EXPECT_EQ(minimum, -0.9f);
    EXPECT_EQ(maximum, 0.5f);
}

}  // namespace
