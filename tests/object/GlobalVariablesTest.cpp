// The built-in variable table's fixed order (the ids game code is compiled
// against), the rows that higher layers hand in, and the refusal of writes to
// read-only rows.
#include <gtest/gtest.h>
#include <math.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/object/Instance_Setup.h"
#include "tests/code/ValueFixtures.h"

namespace {

using namespace vt;

// Index argument of every read and write in these tests; the rows are addressed as single values,
// not by element.
constexpr int32_t kWhole = static_cast<int32_t>(kIndexWholeValue);

// A name's position here is its expected id, counted from 0: "x" is 0, "y" is 1,
// "drawn_by_sequence" is 90. The literals are joined without a separator, so each one but the last
// must end in a space. Without it, "gravity_direction" and "in_collision_tree" would fuse into one
// word and the count would fall to 90.
const char kInstanceRows[] =
    "x y xprevious yprevious xstart ystart hspeed vspeed direction speed friction gravity gravity_direction "
    "in_collision_tree object_index id alarm solid visible managed persistent depth bbox_left bbox_right bbox_top "
    "bbox_bottom sprite_index image_index image_single image_number sprite_width sprite_height sprite_xoffset "
    "sprite_yoffset image_xscale image_yscale image_angle image_alpha image_blend image_speed mask_index path_index "
    "path_position path_positionprevious path_speed path_scale path_orientation path_endaction timeline_index "
    "timeline_position timeline_speed timeline_running timeline_loop async_load event_data phy_rotation "
    "phy_position_x phy_position_y phy_angular_velocity phy_linear_velocity_x phy_linear_velocity_y phy_speed_x "
    "phy_speed_y phy_angular_damping phy_linear_damping phy_bullet phy_fixed_rotation phy_active phy_mass "
    "phy_inertia phy_com_x phy_com_y phy_speed phy_dynamic phy_kinematic phy_sleeping phy_position_xprevious "
    "phy_position_yprevious phy_collision_points phy_collision_x phy_collision_y phy_col_normal_x phy_col_normal_y "
    "display_aa delta_time webgl_enabled layer on_ui_layer in_sequence sequence_instance drawn_by_sequence";

// Ids run on from the instance rows, so a name's id is 91 plus its position here: "room" is at
// position 25 and has id 116.
const char kGlobalRows[] =
    "argument_relative argument argument0 argument1 argument2 argument3 argument4 argument5 argument6 argument7 "
    "argument8 argument9 argument10 argument11 argument12 argument13 argument14 argument15 argument_count "
    "debug_mode pointer_invalid pointer_null undefined NaN infinity room room_first room_last transition_kind "
    "transition_steps score lives health game_id game_display_name game_project_name game_save_id "
    "working_directory temp_directory cache_directory program_directory instance_count instance_id room_width "
    "room_height room_caption room_speed room_persistent view_enabled view_current view_visible view_xview "
    "view_yview view_wview view_hview view_xport view_yport view_wport view_hport view_angle view_hborder "
    "view_vborder view_hspeed view_vspeed view_object view_surface_id view_camera mouse_x mouse_y mouse_button "
    "mouse_lastbutton keyboard_key keyboard_lastkey keyboard_lastchar keyboard_string cursor_sprite show_score "
    "show_lives show_health caption_score caption_lives caption_health fps fps_real current_time current_year "
    "current_month current_day current_weekday current_hour current_minute current_second event_type "
    "event_number event_object event_action error_occurred error_last application_surface "
    "font_texture_page_size audio_bus_main";

// These 14 names take the ids from 192 (91 + 101) to 205.
const char kClosingRows[] =
    "os_type os_device os_version os_browser browser_width browser_height rollback_current_frame "
    "rollback_confirmed_frame rollback_event_id rollback_event_param rollback_game_running rollback_api_server "
    "wallpaper_config wallpaper_subscription_data";

// Splits at whitespace and keeps the order, which the id checks depend on. Repeated spaces give no
// empty words.
std::vector<std::string> Words(const char* text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Set by GetSeven and cleared only by hand, so a test that wants to prove a fresh read must reset
// it first.
bool g_providedRead = false;
bool GetSeven(ZBObjectBase*, int32_t, RValue* out) {
    g_providedRead = true;
    Value_InitReal(out, 7);
    return true;
}
// Reports success without storing anything; it serves to give a row a setter.
bool SetIgnore(ZBObjectBase*, int32_t, RValue*) { return true; }

// The table as the runner builds it: the instance layer's rows installed.
class BuiltinVarOrder : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        // The instance rows are handed in before the build, so the table is built with them.
        Instance_InstallVariableRows();
        BuiltinVar_InitTable();
    }
    void TearDown() override {
        // Rebuilds the table while the base fixture is still up. Routines given to
        // BuiltinVar_Provide survive a rebuild, so this alone does not undo them; a test that
        // provides some has to hand the old ones back itself.
        BuiltinVar_InitTable();
        ReportFixture::TearDown();
    }
};

TEST_F(BuiltinVarOrder, EveryNameHasItsListedId) {
    std::vector<std::string> names = Words(kInstanceRows);
    // The list sizes are asserted before any id is compared, so a slip in the lists stops the test
    // here instead of showing up as a long run of shifted ids.
    ASSERT_EQ(names.size(), 91u);
    std::vector<std::string> globals = Words(kGlobalRows);
    ASSERT_EQ(globals.size(), 101u);
    std::vector<std::string> closing = Words(kClosingRows);
    // Joined in table order, so that the index in the combined list is the expected id.
    names.insert(names.end(), globals.begin(), globals.end());
    names.insert(names.end(), closing.begin(), closing.end());
    ASSERT_EQ(names.size(), 206u);

    EXPECT_EQ(g_BuiltinVarCount, 206);
    // The mark equals the number of instance rows, which is also the id of the first global row,
    // "argument_relative".
    EXPECT_EQ(g_BuiltinVarInstanceMark, 91);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(Variable_FindIdByName(names[i].c_str()), int32_t(i)) << names[i];
        EXPECT_EQ(BuiltinVar_GetName(int32_t(i)), names[i]);
    }
    // Ids written out as numbers, independent of the lists above. If two names traded places in
    // both the table and a list, the loop would still pass; these catch it where an anchored name
    // moves.
    const struct {
        const char* name;
        int32_t id;
    } anchors[] = {{"x", 0},          {"drawn_by_sequence", 90}, {"argument_relative", 91},
                   {"room", 116},     {"view_xview", 142},       {"audio_bus_main", 191},
                   {"os_type", 192},  {"wallpaper_subscription_data", 205}};
    for (const auto& a : anchors) EXPECT_EQ(Variable_FindIdByName(a.name), a.id) << a.name;
}

TEST_F(BuiltinVarOrder, ProvidedRowsKeepTheirPlace) {
    // The runner's own routines for the row (when an earlier start provided
    // them) are withdrawn for the test and handed back at its end.
    const int32_t fpsRow = Variable_FindIdByName("fps_real");
    // Copied by value before the row is changed, since BuiltinVar_Provide alters the row in place.
    const BuiltinVarRoutine savedGetter = g_BuiltinVars[fpsRow].getter;
    const BuiltinVarRoutine savedSetter = g_BuiltinVars[fpsRow].setter;
    struct Restore {
        BuiltinVarRoutine getter, setter;
        // A destructor does the restoring because a failed ASSERT returns from the test early. It
        // runs when the test body ends, before TearDown rebuilds the table.
        ~Restore() { BuiltinVar_Provide("fps_real", getter, setter); }
    } restore{savedGetter, savedSetter};
    BuiltinVar_Provide("fps_real", nullptr, nullptr);

    // Not provided: undefined, and writes are refused with the value model's text.
    const int32_t id = Variable_FindIdByName("wallpaper_config");
    RValue out = Unset();
    ASSERT_TRUE(BuiltinVar_Get(nullptr, Variable_FindIdByName("fps_real"), kWhole, &out));
    EXPECT_EQ(Value_Kind(&out), VALUE_UNDEFINED);
    RValue value = Real(1);
    EXPECT_FALSE(BuiltinVar_Set(nullptr, Variable_FindIdByName("fps_real"), kWhole, &value));
    // Asserted, not just expected, because the next line reads the first element.
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "unable to set built in variable fps_real\n");

    // Provided after the table was built: the row changes in place.
    const int32_t fpsReal = Variable_FindIdByName("fps_real");
    BuiltinVar_Provide("fps_real", GetSeven, SetIgnore);
    EXPECT_EQ(Variable_FindIdByName("fps_real"), fpsReal);
    EXPECT_EQ(g_BuiltinVarCount, 206);
    ASSERT_TRUE(BuiltinVar_Get(nullptr, fpsReal, kWhole, &out));
    EXPECT_TRUE(g_providedRead);
    EXPECT_EQ(out.real, 7.0);
    // The same row refused a write above while it had no setter; providing one makes it writable.
    EXPECT_TRUE(g_BuiltinVars[fpsReal].canSet);

    // Kept for the next build of the table; other rows are left alone.
    BuiltinVar_InitTable();
    // Still true from the read before the rebuild; cleared so that the next read proves GetSeven
    // is called by the rebuilt table.
    g_providedRead = false;
    ASSERT_TRUE(BuiltinVar_Get(nullptr, Variable_FindIdByName("fps_real"), kWhole, &out));
    EXPECT_TRUE(g_providedRead);
    EXPECT_EQ(Variable_FindIdByName("wallpaper_config"), id);

    // A name that is no global row is not added, and an instance row is not replaced.
    BuiltinVar_Provide("not_a_row", GetSeven, nullptr);
    BuiltinVar_Provide("x", GetSeven, nullptr);
    EXPECT_EQ(Variable_FindIdByName("not_a_row"), -1);
    // "x" has id 0, so its row can be checked directly.
    EXPECT_NE(g_BuiltinVars[0].getter, GetSeven);
}

TEST_F(BuiltinVarOrder, ClosingRowsAnswerAsWithoutASession) {
    // The number is compared only for kinds other than undefined.
    struct Case {
        const char* name;
        int32_t kind;
        double number;
    };
    const Case cases[] = {
        {"rollback_current_frame", VALUE_INT64, 0},  {"rollback_confirmed_frame", VALUE_INT64, -1},
        {"rollback_event_id", VALUE_INT64, 0},       {"rollback_event_param", VALUE_UNDEFINED, 0},
        {"rollback_game_running", VALUE_BOOL, 0},    {"audio_bus_main", VALUE_UNDEFINED, 0},
        {"font_texture_page_size", VALUE_INT64, 1024},
    };
    // The wallpaper rows are left to the wallpaper's own tests: once its
    // built-ins are in, a read while nothing was configured fails.
    for (const Case& c : cases) {
        RValue out = Unset();
        ASSERT_TRUE(BuiltinVar_Get(nullptr, Variable_FindIdByName(c.name), kWhole, &out)) << c.name;
        EXPECT_EQ(Value_Kind(&out), c.kind) << c.name;
        if (c.kind != VALUE_UNDEFINED) {
            EXPECT_EQ(Value_ToReal(&out), c.number) << c.name;
        }
    }
    // Checked apart from the cases because it answers with a string, which has to be freed after
    // use.
    RValue server = Unset();
    ASSERT_TRUE(BuiltinVar_Get(nullptr, Variable_FindIdByName("rollback_api_server"), kWhole, &server));
    EXPECT_STREQ(server.str->text, "https://");
    Value_Free(&server);

    // The glyph-cache size stores a 32-bit integer.
    RValue size = Real(4294967296.0 + 512);
    ASSERT_TRUE(BuiltinVar_Set(nullptr, Variable_FindIdByName("font_texture_page_size"), kWhole, &size));
    RValue out = Unset();
    ASSERT_TRUE(BuiltinVar_Get(nullptr, Variable_FindIdByName("font_texture_page_size"), kWhole, &out));
    EXPECT_EQ(Value_ToReal(&out), 512.0);
    // A number is taken to the nearest whole number, ties to even.
    for (const auto& c : {std::pair<double, double>{700.6, 701}, {512.5, 512}, {513.5, 514}, {-3.7, -4}}) {
        RValue number = Real(c.first);
        ASSERT_TRUE(BuiltinVar_Set(nullptr, Variable_FindIdByName("font_texture_page_size"), kWhole, &number));
        Value_Free(&out);
        ASSERT_TRUE(BuiltinVar_Get(nullptr, Variable_FindIdByName("font_texture_page_size"), kWhole, &out));
        EXPECT_EQ(Value_ToReal(&out), c.second) << c.first;
    }

    // Read-only closing rows refuse writes.
    RValue one = Real(1);
    EXPECT_FALSE(BuiltinVar_Set(nullptr, Variable_FindIdByName("rollback_game_running"), kWhole, &one));
    // Exactly one report also shows that the writes to font_texture_page_size above were accepted
    // without one.
    EXPECT_EQ(g_reports.size(), 1u);
}

TEST_F(BuiltinVarOrder, ShowScoreRecordsThatItWasAssigned) {
    // The record outlives a single write, so it is cleared first. Writing show_lives then shows
    // that a neighbouring row leaves it alone, and writing zero to show_score shows that the
    // assignment itself counts, not the value.
    BuiltinVar_SetShowScoreAssigned(false);
    RValue zero = Real(0);
    ASSERT_TRUE(BuiltinVar_Set(nullptr, Variable_FindIdByName("show_lives"), kWhole, &zero));
    EXPECT_FALSE(BuiltinVar_ShowScoreAssigned());
    ASSERT_TRUE(BuiltinVar_Set(nullptr, Variable_FindIdByName("show_score"), kWhole, &zero));
    EXPECT_TRUE(BuiltinVar_ShowScoreAssigned());
}

}  // namespace
