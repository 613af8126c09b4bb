// The code, function and variable tables: the first pass (Code_Load), the
// variable and function fix-ups and the binding of code entries to compiled
// routines, on packages built with the package builder. Every package is
// loaded from a buffer of exactly its size, so a read past the end shows up
// under AddressSanitizer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/code/Code_Code.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/Kwl.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/run/CodeLoad.h"
#include "runner/run/DataPackage.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/run/FirstPass.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"

namespace {

int g_scriptRuns = 0;
int g_eventRuns = 0;

}  // namespace

// Routines the test packages' code tables name.
KWL_ROUTINE(kwl_Script_codeload_probe, 0) {
    
    ++g_scriptRuns;
}

KWL_EVENT(kwl_Object_oProbe_Create_0) {
    
    ++g_eventRuns;
}

namespace {

struct Load {
    bool firstPass = false;  // Code_Load
    bool chunks = false;     // DataPackage_ProcessChunks (run only after a good first pass)
    std::string console;
    std::shared_ptr<uint8_t[]> package;  // as loaded, fix-ups applied
    size_t size = 0;

    uint32_t U32(size_t at) const {
        uint32_t v = 0;
        std::memcpy(&v, package.get() + at, 4);
        return v;
    }
};

// Runs both passes, as the runner does, on an exact-size copy of `file`.
Load LoadPackage(const std::vector<uint8_t>& file) {
    Load load;
    load.size = file.size();
    load.package.reset(new uint8_t[file.empty() ? 1 : file.size()]);
    if (!file.empty()) std::memcpy(load.package.get(), file.data(), file.size());
    // The reader's progress lines print with "-debugoutput".
    StartupConsoleOn startup;
    ConsoleCapture console;
    load.firstPass = FirstPass(load.package.get(), load.size);
    if (load.firstPass) load.chunks = DataPackage_ProcessChunks(load.package.get(), load.size);
    load.console = console.text;
    return load;
}

bool Loaded(const Load& load) { return load.firstPass && load.chunks; }

// Where label `name` landed: the builder's file is searched for the marker
// word the test wrote just before it.
size_t FindMarker(const std::vector<uint8_t>& file, uint32_t marker) {
    for (size_t i = 0; i + 4 <= file.size(); ++i) {
        uint32_t v;
        std::memcpy(&v, &file[i], 4);
        if (v == marker) return i + 4;
    }
    ADD_FAILURE() << "marker not found";
    return 0;
}

pack::GeneralInfo Header(uint8_t version) {
    pack::GeneralInfo g;
    g.formatVersion = version;
    return g;
}

class CodeLoad : public ::testing::Test {
protected:
    void SetUp() override {
        BuiltinVar_InitTable();
        Code_FreeTable();
        g_scriptRuns = 0;
        g_eventRuns = 0;
    }
    void TearDown() override { Code_FreeTable(); }
};

// ---- the first pass ----

TEST_F(CodeLoad, FirstPassReadsHeaderRegistersBuiltinsAndPrintsItsSteps) {
    pack::Builder b;
    pack::WriteGeneral(b, Header(14));
    pack::WriteCode(b, {"kwl_Script_codeload_probe"});
    Load load = LoadPackage(b.Build());
    ASSERT_TRUE(Loaded(load)) << load.console;
    // The gamepad group looks for the mapping database file, which may print
    // the file layer's lines between the group names.
    EXPECT_NE(load.console.find("Get Header Information\nInitKWLFunctions\n"
                                "Game..Math..Graphic..File..Resource..Interaction..3D..Particle..Misc..Time..DS.."
                                "Sound..Physics..Gamepad.."),
              std::string::npos)
        << load.console;
    EXPECT_NE(load.console.find("Buffers..Networking..Shaders..Zumbel..Multiplayer..Fini\nCode_Load()\nID_STRG\n"),
              std::string::npos)
        << load.console;
    int32_t id = -1;
    EXPECT_TRUE(Function_FindIdByName("@@NewKWLObject@@", &id));
    // A second load registers nothing twice.
    int32_t rows = Builtin_Count();
    Load again = LoadPackage(b.Build());
    ASSERT_TRUE(Loaded(again)) << again.console;
    EXPECT_EQ(Builtin_Count(), rows);
    EXPECT_EQ(g_CodeLoad.formatVersion, 14);
    EXPECT_FALSE(g_CodeLoad.newLayout);
    EXPECT_TRUE(g_CodeLoad.codePresent);
    EXPECT_GE(g_CodeLoad.stringCount, 1u);
}

// Built-in ids follow the groups: one row of each area in registration order,
// the cameras' first of all. The registry is the process's, and cases of
// this program register single areas before any load, which a running
// program never does: the load is checked in a process of its own, started
// as the program starts.
bool LoadRegistersTheGroupsInOrder() {
    pack::Builder b;
    pack::WriteGeneral(b, Header(14));
    pack::WriteCode(b, {"kwl_Script_codeload_probe"});
    Load load = LoadPackage(b.Build());
    if (!Loaded(load)) {
        fprintf(stderr, "the package did not load:\n%s\n", load.console.c_str());
        return false;
    }
    const char* const inOrder[] = {
        "camera_create",          "view_get_camera",        // before the game file
        "instance_create_depth",                            // Game..
        "array_length",                                     // Math..
        "draw_sprite",            "window_get_width",       "display_get_width",   // Graphic..
        "file_exists",            "json_stringify",         "zip_unzip",           // File..
        "sprite_get_name",                                  // Resource..
        "keyboard_check",                                   // Interaction..
        "gpu_set_blendmode",      "matrix_set",             // 3D..
        "part_system_create",                               // Particle..
        "flexpanel_create_node",  "date_current_datetime",  // Misc..
        "time_source_create",                               // Time..
        "ds_list_create",                                   // DS..
        "audio_play_sound",                                 // Sound..
        "physics_world_create",                             // Physics..
        "gamepad_is_connected",                             // Gamepad..
        "buffer_create",          "vertex_begin",           // Buffers..
        "network_create_socket",                            // Networking..
        "shader_set",             "vertex_format_begin",    // Shaders..
        "application_surface_draw_enable", "application_get_position",        // Zumbel..: the misc rows
        "Zumbel_IsKeypadOpen",    "window_has_focus",       "os_is_paused",
        "os_get_language",        "video_open",             "@@NewKWLObject@@", "layer_create",
        "rollback_create_game",   "wallpaper_set_config",   // Multiplayer..
    };
    int32_t previous = -1;
    const char* previousName = "";
    for (const char* name : inOrder) {
        int32_t id = -1;
        if (!Function_FindIdByName(name, &id)) {
            fprintf(stderr, "%s is not registered\n", name);
            return false;
        }
        if (id <= previous) {
            fprintf(stderr, "%s (%d) comes after %s (%d)\n", name, id, previousName, previous);
            return false;
        }
        previous = id;
        previousName = name;
    }
    return true;
}

TEST_F(CodeLoad, BuiltinIdsFollowTheRegistrationGroups) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exit(LoadRegistersTheGroupsInOrder() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// The interaction group's rows, from three modules, take consecutive ids in
// their fixed order with the gesture rows right after them; the device_mouse_
// rows are among the runner's miscellaneous rows.
bool InteractionRowsTakeTheirPlaces() {
    pack::Builder b;
    pack::WriteGeneral(b, Header(14));
    pack::WriteCode(b, {"kwl_Script_codeload_probe"});
    if (!Loaded(LoadPackage(b.Build()))) return false;
    const char* const rows[] = {
        "show_message", "show_question", "show_message_async", "show_question_async", "show_error", "show_info",
        "load_info", "highscore_clear", "highscore_add", "highscore_value", "highscore_name", "draw_highscore",
        "get_integer", "get_integer_async", "get_string", "get_string_async", "get_login_async",
        "get_open_filename", "get_save_filename", "get_open_filename_ext", "get_save_filename_ext",
        "keyboard_get_numlock", "keyboard_set_numlock", "keyboard_key_press", "keyboard_key_release",
        "keyboard_set_map", "keyboard_get_map", "keyboard_unset_map", "keyboard_check", "keyboard_check_pressed",
        "keyboard_check_released", "keyboard_check_direct", "mouse_check_button", "mouse_check_button_pressed",
        "mouse_check_button_released", "mouse_wheel_up", "mouse_wheel_down", "keyboard_virtual_show",
        "keyboard_virtual_hide", "keyboard_virtual_status", "keyboard_virtual_height", "keyboard_clear",
        "mouse_clear", "io_clear", "device_mouse_dbclick_enable", "browser_input_capture"};
    int32_t first = -1;
    Function_FindIdByName("show_message", &first);
    bool ok = true;
    auto expectAt = [&](const char* name, int32_t want) {
        int32_t id = -1;
        Function_FindIdByName(name, &id);
        if (id != want) fprintf(stderr, "%s has id %d, not %d\n", name, id, want);
        ok = ok && id == want;
    };
    for (int32_t i = 0; i < 46; ++i) expectAt(rows[i], first + i);
    expectAt("gesture_drag_time", first + 46);
    expectAt("gesture_get_tap_count", first + 67);
    // device_mouse_ rows and the other runner input rows sit between the misc
    // rows and the engine-internal ones.
    int32_t misc = -1, internal = -1;
    Function_FindIdByName("application_get_position", &misc);
    Function_FindIdByName("@@NewKWLObject@@", &internal);
    for (const char* name : {"device_mouse_check_button", "device_mouse_check_button_pressed",
                             "device_mouse_check_button_released", "device_mouse_x", "device_mouse_y",
                             "virtual_key_add", "debug_input_record"}) {
        int32_t id = -1;
        Function_FindIdByName(name, &id);
        if (id <= misc || id >= internal) fprintf(stderr, "%s has id %d, outside %d..%d\n", name, id, misc, internal);
        ok = ok && id > misc && id < internal;
    }
    return ok;
}

TEST_F(CodeLoad, InteractionRowsAndGesturesTakeTheirFixedIds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exit(InteractionRowsTakeTheirPlaces() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(CodeLoad, SizeMismatchStopsTheFirstPass) {
    pack::Builder b;
    pack::WriteGeneral(b, Header(14));
    std::vector<uint8_t> file = b.Build();
    file.push_back(0);  // one byte more than the FORM size says
    Load load = LoadPackage(file);
    EXPECT_FALSE(load.firstPass);
    EXPECT_NE(load.console.find("Error attempting to load wad file with unexpected size " +
                                std::to_string(file.size()) + " szFORM " + std::to_string(file.size() - 9)),
              std::string::npos)
        << load.console;
    EXPECT_EQ(load.console.find("InitKWLFunctions"), std::string::npos);
}

// ---- code entries bound to compiled routines ----

TEST_F(CodeLoad, CodeEntriesAreBoundToTheirRoutinesAndRun) {
    for (uint8_t version : {14, 15}) {
        SCOPED_TRACE("version " + std::to_string(version));
        g_scriptRuns = g_eventRuns = 0;
        pack::Builder b;
        pack::WriteGeneral(b, Header(version));
        pack::WriteCode(b, {"kwl_Object_oProbe_Create_0", "kwl_Script_codeload_probe"}, version);
        Load load = LoadPackage(b.Build());
        ASSERT_TRUE(Loaded(load)) << load.console;
        ASSERT_EQ(Code_Count(), 2);
        EXPECT_EQ(Code_GetMode(), CODE_MODE_COMPILED);
        CCode* event = Code_GetByIndex(0);
        CCode* script = Code_GetByIndex(1);
        ASSERT_NE(event, nullptr);
        ASSERT_NE(script, nullptr);
        EXPECT_STREQ(event->name, "kwl_Object_oProbe_Create_0");
        EXPECT_STREQ(script->name, "kwl_Script_codeload_probe");
        CCode_Execute(nullptr, nullptr, script, nullptr, 0);
        CCode_Execute(nullptr, nullptr, event, nullptr, 0);
        EXPECT_EQ(g_scriptRuns, 1);
        EXPECT_EQ(g_eventRuns, 1);
    }
}

TEST_F(CodeLoad, CodeEntriesWithoutARoutineFailTheLoadNamingEachOne) {
    pack::Builder b;
    pack::WriteGeneral(b, Header(14));
    pack::WriteCode(b, {"kwl_Script_codeload_missing", "kwl_Script_codeload_probe", "kwl_Object_oGone_Step_0"});
    Load load = LoadPackage(b.Build());
    ASSERT_TRUE(load.firstPass) << load.console;
    EXPECT_FALSE(load.chunks);
    EXPECT_NE(load.console.find("Error on load\nNo compiled routine for these code entries:\n"
                                "  kwl_Script_codeload_missing\n  kwl_Object_oGone_Step_0\n"),
              std::string::npos)
        << load.console;
    // The entry that has its routine keeps its index.
    ASSERT_EQ(Code_Count(), 3);
    EXPECT_EQ(Code_GetByIndex(0), nullptr);
    ASSERT_NE(Code_GetByIndex(1), nullptr);
    EXPECT_STREQ(Code_GetByIndex(1)->name, "kwl_Script_codeload_probe");
}

// ---- function fix-ups ----

TEST_F(CodeLoad, FunctionReferencesArePatchedInBothForms) {
    const uint32_t kMarker = 0xC0DEF00D;
    for (uint8_t version : {14, 15}) {
        SCOPED_TRACE("version " + std::to_string(version));
        const bool newForm = version >= 15;
        pack::Builder b;
        pack::WriteGeneral(b, Header(version));
        pack::Label first = b.NewLabel("first");
        pack::WriteFunctions(b, {{"@@NewKWLObject@@", 2, first}}, version);
        // Two references 8 bytes apart; the first word gives the distance.
        // New form: the reference word is at the occurrence, and the first
        // one is preceded by the function-value marker 0xFFF5.
        pack::Chunk code = b.AddChunk("DAFL");
        code.U32(kMarker);
        if (newForm) {
            code.U16(0xFFF5);  // the 16-bit value 4 bytes before the reference word
            code.U16(0);
            code.Bind(first);
            code.U32(8);
            code.U32(0x00001234);
            code.U32(0);
        } else {
            code.Bind(first);
            code.U32(0xAAAA0000);
            code.U32(8);
            code.U32(0xBBBB0000);
            code.U32(0);
        }
        std::vector<uint8_t> file = b.Build();
        size_t words = FindMarker(file, kMarker);
        Load load = LoadPackage(file);
        ASSERT_TRUE(Loaded(load)) << load.console;
        int32_t id = -1;
        ASSERT_TRUE(Function_FindIdByName("@@NewKWLObject@@", &id));
        if (newForm) {
            EXPECT_EQ(load.U32(words + 4), uint32_t(id) | 0x05000000u);
            EXPECT_EQ(load.U32(words + 12), uint32_t(id));
            EXPECT_EQ(load.U32(words + 8), 0x00001234u);  // not a reference: untouched
        } else {
            EXPECT_EQ(load.U32(words), 0xAAAA0000u);
            EXPECT_EQ(load.U32(words + 4), uint32_t(id));
            EXPECT_EQ(load.U32(words + 8), 0xBBBB0000u);
            EXPECT_EQ(load.U32(words + 12), uint32_t(id));
        }
    }
}

TEST_F(CodeLoad, AnUnknownFunctionFailsTheLoadWithItsName) {
    for (uint8_t version : {14, 15}) {
        SCOPED_TRACE("version " + std::to_string(version));
        pack::Builder b;
        pack::WriteGeneral(b, Header(version));
        pack::WriteFunctions(b, {{"@@NewKWLObject@@", 0, {}}, {"codeload_no_such_function", 0, {}}}, version);
        Load load = LoadPackage(b.Build());
        ASSERT_TRUE(load.firstPass) << load.console;
        EXPECT_FALSE(load.chunks);
        EXPECT_NE(load.console.find("Error on load\nUnable to find function codeload_no_such_function\n"),
                  std::string::npos)
            << load.console;
    }
}

// ---- variable fix-ups ----

TEST_F(CodeLoad, VariableReferencesArePatchedAlongTheirChains) {
    const uint32_t kMarker = 0xC0DEBEEF;
    struct Case {
        uint8_t version;
        uint32_t top[3];  // bits of each reference word the patch keeps (top 5)
    };
    // New form: a 28-bit distance, so bit 27 of the kept bits stays clear in
    // the chain's words; old form: a 29-bit distance.
    const Case cases[] = {{15, {0xA0000000u, 0x50000000u, 0xF0000000u}},
                          {14, {0xC0000000u, 0x40000000u, 0x80000000u}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        pack::Builder b;
        pack::WriteGeneral(b, Header(c.version));
        pack::Label first = b.NewLabel("first");
        pack::VariablesInfo vars;
        vars.formatVersion = c.version;
        vars.globalCount = 1;
        // Three entries, so the old form's 12-byte entries fill a table.
        vars.variables = {{"codeload_hp", 0, -1, 3, first}, {"codeload_unused", 0, -1, 0, {}},
                          {"codeload_other", 0, -1, 0, {}}};
        pack::WriteVariables(b, vars);
        // Three occurrences, each an instruction word and the reference word
        // after it; the second chain step goes back, so both signs are used.
        const uint32_t back = (c.version >= 15 ? 0x0FFFFFFFu : 0x1FFFFFFFu) & uint32_t(-8);  // -8
        const uint32_t refs[3] = {c.top[0] | 16, c.top[1] | back, c.top[2]};  // occurrence order
        pack::Chunk code = b.AddChunk("DAFL");
        code.U32(kMarker);
        code.Bind(first);
        code.U32(0x11111111);
        code.U32(refs[0]);        // -> +16
        code.U32(0x33333333);     // the third occurrence, reached last
        code.U32(refs[2]);
        code.U32(0x44444444);     // the second occurrence
        code.U32(refs[1]);        // -> -8
        std::vector<uint8_t> file = b.Build();
        size_t words = FindMarker(file, kMarker);
        Load load = LoadPackage(file);
        ASSERT_TRUE(Loaded(load)) << load.console;
        EXPECT_NE(load.console.find("VARI_Load()\n"), std::string::npos);
        int32_t id = c.version >= 15 ? Variable_FindOrAdd("codeload_hp") : Variable_FindOrAddLegacy("codeload_hp");
        ASSERT_GE(id, 100000);
        // Each reference keeps its top 5 bits and takes the id in the low 27.
        auto patched = [&](uint32_t ref) { return (ref & 0xF8000000u) | uint32_t(id); };
        EXPECT_EQ(load.U32(words + 4), patched(refs[0]));
        EXPECT_EQ(load.U32(words + 20), patched(refs[1]));
        EXPECT_EQ(load.U32(words + 12), patched(refs[2]));
        EXPECT_EQ(load.U32(words + 0), 0x11111111u);
        EXPECT_EQ(load.U32(words + 16), 0x44444444u);
    }
}

TEST_F(CodeLoad, AVariableChunkTooShortForATableLeavesEmptyTables) {
    pack::Builder b;
    pack::WriteGeneral(b, Header(15));
    b.AddChunk("VARI").Pad(31);
    Load load = LoadPackage(b.Build());
    // The reader refuses it; the first pass goes on.
    EXPECT_TRUE(Loaded(load)) << load.console;
    EXPECT_EQ(Variable_GetGlobalName(0), nullptr);
    uint8_t body[31] = {};
    uint8_t data[8] = {};
    EXPECT_FALSE(Variables_LoadFixups(body, sizeof body, data, sizeof data));
}

// ---- broken tables ----

// A package whose one broken table follows a good header; `Fill` writes the
// table and may end the file with an unterminated text at label `tail`.
struct Broken {
    const char* what;
    bool firstPassFails;  // else the dispatcher refuses it
    const char* message;  // a piece of the refusal's console line
    void (*fill)(pack::Builder& b, pack::Label tail);
};

void Tail(pack::Builder& b, pack::Label tail) {
    b.PlaceStrings();
    pack::Chunk end = b.AddChunk("DAFL");
    end.Bind(tail);
    end.Bytes("abc", 3);  // no NUL before the end of the file
}

const Broken kBroken[] = {
    {"CODE count past the chunk", false, "CODE: 1000 entries do not fit",
     [](pack::Builder& b, pack::Label) { b.AddChunk("CODE").U32(1000); }},
    {"CODE chunk shorter than its count", false, "CODE: the chunk of 2 bytes is too short",
     [](pack::Builder& b, pack::Label) { b.AddChunk("CODE").U16(1); }},
    {"CODE entry offset past the end", false, "CODE: entry 0 (offset 4294967280) runs past the end",
     [](pack::Builder& b, pack::Label) {
         pack::Chunk c = b.AddChunk("CODE");
         c.U32(1);
         c.U32(0xFFFFFFF0u);
     }},
    {"CODE entry running past the end", false, "CODE: entry 0 (offset",
     [](pack::Builder& b, pack::Label tail) {
         pack::Chunk c = b.AddChunk("CODE");
         c.U32(1);
         c.Ref(tail);  // a 3-byte entry at the very end
         Tail(b, tail);
     }},
    {"CODE name unterminated", false, "CODE: the name of entry 0",
     [](pack::Builder& b, pack::Label tail) {
         pack::Chunk c = b.AddChunk("CODE");
         pack::Label entry = b.NewLabel("entry");
         c.U32(1);
         c.Ref(entry);
         c.Bind(entry);
         c.Ref(tail);
         c.U32(0);
         Tail(b, tail);
     }},
    {"FUNC count past the chunk", false, "FUNC: 536870912 entries do not fit",
     [](pack::Builder& b, pack::Label) {
         pack::Chunk c = b.AddChunk("FUNC");
         c.U32(0x20000000u);
         c.Str("@@NewKWLObject@@");
         c.U32(0);
         c.U32(0);
     }},
    {"FUNC name unterminated", false, "FUNC: the name of entry 0",
     [](pack::Builder& b, pack::Label tail) {
         pack::Chunk c = b.AddChunk("FUNC");
         c.U32(1);
         c.Ref(tail);
         c.U32(0);
         c.U32(0);
         Tail(b, tail);
     }},
    {"FUNC occurrence past the end", false, "FUNC: occurrence 0 of function @@NewKWLObject@@ lies outside",
     [](pack::Builder& b, pack::Label) {
         pack::Chunk c = b.AddChunk("FUNC");
         c.U32(1);
         c.Str("@@NewKWLObject@@");
         c.U32(1);
         c.U32(0xFFFFFFFEu);
     }},
    {"FUNC chain leaving the file", false, "FUNC: occurrence 1 of function @@NewKWLObject@@ lies outside",
     [](pack::Builder& b, pack::Label tail) {
         pack::Chunk c = b.AddChunk("FUNC");
         c.U32(1);
         c.Str("@@NewKWLObject@@");
         c.U32(2);
         c.Ref(tail);
         pack::Chunk code = b.AddChunk("DAFL");
         code.Bind(tail);
         code.U32(0x40000000u);  // the next occurrence 1 GiB on
     }},
    {"FUNC chain longer than the file", false, "more than the game file can hold",
     [](pack::Builder& b, pack::Label tail) {
         pack::Chunk c = b.AddChunk("FUNC");
         c.U32(1);
         c.Str("@@NewKWLObject@@");
         c.U32(0xFFFFFFFFu);
         c.Ref(tail);
         pack::Chunk code = b.AddChunk("DAFL");
         code.Bind(tail);
         code.U32(0);  // distance 0: the same word over and over
     }},
    {"VARI name unterminated", true, "VARI: the name of entry 0",
     [](pack::Builder& b, pack::Label tail) {
         pack::Chunk c = b.AddChunk("VARI");
         c.U32(0);
         c.U32(0);
         c.U32(0);
         c.Ref(tail);
         c.I32(0);
         c.I32(-1);
         c.U32(0);
         c.U32(0);
         Tail(b, tail);
     }},
    {"VARI occurrence past the end", true, "VARI: occurrence 0 of variable codeload_x lies outside",
     [](pack::Builder& b, pack::Label) {
         pack::Chunk c = b.AddChunk("VARI");
         c.U32(0);
         c.U32(0);
         c.U32(0);
         c.Str("codeload_x");
         c.I32(0);
         c.I32(-1);
         c.U32(1);
         c.U32(0xFFFFFFFCu);
     }},
    {"VARI counts no file could need", true, "VARI: the variable counts",
     [](pack::Builder& b, pack::Label) {
         pack::Chunk c = b.AddChunk("VARI");
         c.U32(0x7FFFFFFFu);
         c.U32(0);
         c.U32(0);
         c.Str("codeload_x");
         c.I32(0);
         c.I32(-1);
         c.U32(0);
         c.U32(0);
     }},
};

TEST_F(CodeLoad, BrokenTablesAreRefusedWithoutReadingPastTheFile) {
    for (const Broken& c : kBroken) {
        SCOPED_TRACE(c.what);
        pack::Builder b;
        pack::WriteGeneral(b, Header(15));
        c.fill(b, b.NewLabel("tail"));
        Load load = LoadPackage(b.Build());
        EXPECT_EQ(load.firstPass, !c.firstPassFails) << load.console;
        EXPECT_FALSE(load.chunks) << load.console;
        EXPECT_NE(load.console.find(c.message), std::string::npos) << load.console;
    }
}

// The string table is the builder's own chunk: broken ones are appended by hand.
TEST_F(CodeLoad, BrokenStringTablesAreRefused) {
    const std::vector<std::vector<uint8_t>> bodies = {
        {50, 0, 0, 0},  // 50 offsets in a chunk with room for none
        {7},            // too short for its count
    };
    for (const std::vector<uint8_t>& body : bodies) {
        SCOPED_TRACE(body.size());
        pack::Builder b;
        pack::WriteGeneral(b, Header(14));
        std::vector<uint8_t> file = b.Build();
        const char tag[] = "STRG";
        file.insert(file.end(), tag, tag + 4);
        uint32_t size = uint32_t(body.size());
        file.insert(file.end(), reinterpret_cast<uint8_t*>(&size), reinterpret_cast<uint8_t*>(&size) + 4);
        file.insert(file.end(), body.begin(), body.end());
        uint32_t form = uint32_t(file.size() - 8);
        std::memcpy(&file[4], &form, 4);
        Load load = LoadPackage(file);
        EXPECT_FALSE(load.firstPass) << load.console;
        EXPECT_NE(load.console.find("STRG: "), std::string::npos) << load.console;
    }
}

}  // namespace
