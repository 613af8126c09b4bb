// The input library's sources and players as the game drives them: the
// fixed mode (detect a pad's press, give it to a player, pick its profile),
// the source routines and their checks, the source modes, hot-swapping,
// joining, the player and profile routines, export and import, and the
// vibration mix sent to a player's gamepad.
#include "tests/game/input/InputVerbsFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using inputtest::InputVerbsFixture;

// Gamepad records of the test's own. A pad reports a press while its
// member fake_pressed is true, holds the button g_held, and records the
// rumble it is handed.
double g_held = 0;
double g_left = -1;
double g_right = -1;
int g_callbacks = 0;
bool Member(ZBObjectBase* self, const char* name) {
    RValue* v = self != nullptr ? self->FindVarByName(name) : nullptr;
    return v != nullptr && Value_ToReal(v) > 0.5;
}
RValue* FakeAnyPressed(ZBObjectBase* self, ZBObjectBase*, RValue* result, int, RValue**) {
    Value_SetBool(result, Member(self, "fake_pressed"));
    return result;
}
RValue* FakeHeld(ZBObjectBase* self, ZBObjectBase*, RValue* result, int argc, RValue** argv) {
    Value_SetBool(result, Member(self, "fake_pressed") && argc > 0 && Value_ToReal(argv[0]) == g_held);
    return result;
}
RValue* FakeZero(ZBObjectBase*, ZBObjectBase*, RValue* result, int, RValue**) {
    Value_SetReal(result, 0);
    return result;
}
// A stick axis of the test's pads reads g_axisValue on axis g_axis.
double g_axis = 0;
double g_axisValue = 0;
RValue* FakeIsAxis(ZBObjectBase*, ZBObjectBase*, RValue* result, int argc, RValue** argv) {
    double code = argc > 0 ? Value_ToReal(argv[0]) : 0;
    Value_SetBool(result, (code >= 32785 && code <= 32788) || code == 32775 || code == 32776);
    return result;
}
RValue* FakeAxis(ZBObjectBase*, ZBObjectBase*, RValue* result, int argc, RValue** argv) {
    Value_SetReal(result, argc > 0 && Value_ToReal(argv[0]) == g_axis ? g_axisValue : 0.0);
    return result;
}
RValue* FakeNothing(ZBObjectBase*, ZBObjectBase*, RValue* result, int, RValue**) { return result; }
RValue* FakeRumble(ZBObjectBase*, ZBObjectBase*, RValue* result, int argc, RValue** argv) {
    if (argc >= 2) {
        g_left = Value_ToReal(argv[0]);
        g_right = Value_ToReal(argv[1]);
    }
    return result;
}
RValue* CountCall(ZBObjectBase*, ZBObjectBase*, RValue* result, int, RValue**) {
    ++g_callbacks;
    return result;
}
// Vibration events: one that lasts, one that ends on its first tick; each
// counts its ticks in fake_ticks.
RValue* EventTick(ZBObjectBase* self, ZBObjectBase*, RValue* result, int, RValue**) {
    RValue* ticks = self->FindVarByName("fake_ticks");
    double n = ticks != nullptr ? Value_ToReal(ticks) : 0;
    if (ticks != nullptr) Value_SetReal(ticks, n + 1);
    Value_SetBool(result, !Member(self, "fake_once"));
    return result;
}

class InputVerbsSource : public InputVerbsFixture {
protected:
    void TearDown() override {
        g_held = 0;
        g_axis = g_axisValue = 0;
        g_left = g_right = -1;
        g_callbacks = 0;
        InputVerbsFixture::TearDown();
    }
    // Gamepad slot `slot` holds a record of the test's; the library's own
    // gamepad handling is kept out of the frames the test steps.
    kwl::Val FakePad(int slot) {
        kwl::Val state = State();
        kwl::Val pad = f().Struct();
        pad[get_held] = f().Unbound(FakeHeld);
        pad[get_value] = f().Unbound(FakeAxis);
        pad[is_axis] = f().Unbound(FakeIsAxis);
        pad[get_delta] = f().Unbound(FakeZero);
        pad[get_any_pressed_] = f().Unbound(FakeAnyPressed);
        pad[color_set_] = f().Unbound(FakeNothing);
        pad[trigger_effect_apply_] = f().Unbound(FakeNothing);
        pad[vibration_set_] = f().Unbound(FakeRumble);
        pad[description] = String("Pad " + std::to_string(slot));
        state[gamepads_][slot] = pad;
        state[gamepad_connections_internal_][slot] = true;
        state[gamepad_connections_native_][slot] = true;
        return pad;
    }
    void Press(kwl::Val pad, bool down) { pad[kwl::Member("fake_pressed"_s)] = down; }
    kwl::Val Pad(int slot) { return State()[source_gamepad_][slot]; }
    bool Holds(int player, const kwl::Val& source) {
        return IsTrue(f().Call(input_source_using, source, player));
    }
    double Count(const kwl::Val& array) { return Real(f().Call(fn::array_length, array)); }
    std::string Json(const kwl::Val& v) { return Text(f().Call(fn::json_stringify, v)); }
    std::string Exported(int player) { return Json(f().Call(input_player_export, player, false)); }
};

TEST_F(InputVerbsSource, TheFixedModeTheGameUsesDetectsSetsAndPicksTheProfile) {
    kwl::Val state = State();
    EXPECT_EQ(Real(f().Call(input_source_mode_get)), 0.0);  // the controller's mode
    kwl::Val pad = FakePad(1);
    EXPECT_FALSE(IsTrue(f().Call(input_source_detect_input, Pad(1))));
    Press(pad, true);
    EXPECT_TRUE(IsTrue(f().Call(input_source_detect_input, Pad(1))));
    EXPECT_EQ(Real(f().global[g::controls_LastDevice]), 1.0);
    EXPECT_TRUE(IsTrue(f().Call(input_source_is_available, Pad(1))));
    f().Call(input_source_set, Pad(1), 0, true, false);
    f().Call(input_profile_set, "gamepad"_s);
    EXPECT_EQ(Text(f().Call(input_profile_get)), "gamepad");
    EXPECT_TRUE(Holds(0, Pad(1)));
    EXPECT_FALSE(IsTrue(f().Call(input_source_is_available, Pad(1))));
    EXPECT_FALSE(IsTrue(f().Call(input_source_detect_input, Pad(1))));  // held now
    EXPECT_TRUE(IsTrue(f().Call(input_source_detect_input, Pad(1), false)));
    EXPECT_TRUE(IsTrue(f().Call(input_player_using_gamepad)));
    EXPECT_FALSE(IsTrue(f().Call(input_player_using_keyboard)));
    EXPECT_EQ(Real(f().Call(input_player_get_gamepad)), 1.0);

    // The player's gamepad binding drives its verb (setting it consumed the
    // verbs until they are pressed afresh).
    f().Call(input_binding_set, "jump"_s, f().Call(input_binding_gamepad_button, 32769), 0, 0, "gamepad"_s);
    state[gamepad_allowed_] = false;  // the test's pad stays as it is
    Press(pad, false);
    Step();
    g_held = 32769;
    Press(pad, true);
    Step();
    EXPECT_TRUE(IsTrue(f().Call(input_check_pressed, "jump"_s)));
    EXPECT_FALSE(IsTrue(f().Call(input_check, "jump"_s, 1)));
    EXPECT_EQ(Real(f().Call(input_players_using_source, Pad(1), true)), 0.0);
    EXPECT_EQ(Count(f().Call(input_players_using_source, Pad(1))), 1.0);

    // The game's controller reset.
    f().Call(input_source_clear, 0);
    EXPECT_EQ(Count(f().Call(input_source_get_array)), 0.0);
    // No input allowed: nothing is detected and nothing recorded.
    state[gamepad_allowed_] = true;
    f().global[g::controls_LastDevice] = 5;
    state[game_input_allowed_] = false;
    EXPECT_FALSE(IsTrue(f().Call(input_source_detect_input, all)));
    EXPECT_EQ(Real(f().global[g::controls_LastDevice]), 5.0);
}

TEST_F(InputVerbsSource, AGamepadScanTakesTheFirstControlInItsOrder) {
    kwl::Val state = State();
    kwl::Val pad = FakePad(4);
    auto scan = [&](bool anyOnly, const kwl::Val& ignore = kwl::Val()) {
        return f().Call(input_source_scan_for_binding_, 2, 4, 0, anyOnly, ignore, undefined);
    };
    EXPECT_TRUE(IsUndefined(scan(false)));
    // A stick pushed left past its dead zone: the negative half.
    g_axis = 32785;
    g_axisValue = -0.5;
    kwl::Val found = scan(false);
    EXPECT_EQ(Text(found[type]), "gamepad axis");
    EXPECT_EQ(Real(found[value]), 32785.0);
    EXPECT_TRUE(IsTrue(found[axis_negative]));
    EXPECT_TRUE(IsUndefined(found[gamepad_index_]));
    g_axisValue = 0.3;  // exactly at the threshold
    EXPECT_TRUE(IsUndefined(scan(false)));
    g_axisValue = 0.6;
    EXPECT_FALSE(IsTrue(scan(false)[axis_negative]));
    // A face button comes before the stick unless it is ignored.
    g_held = 32769;
    Press(pad, true);
    EXPECT_EQ(Text(scan(false)[type]), "gamepad button");
    EXPECT_TRUE(IsTrue(scan(true)));
    kwl::Val ignore = f().Struct();
    ignore[kwl::Member("32769"_s)] = true;
    EXPECT_EQ(Real(scan(false, ignore)[value]), 32785.0);
    // In the multidevice mode the binding is tied to the scanned pad.
    state[source_mode_] = 4;
    EXPECT_EQ(Real(scan(false)[gamepad_index_]), 4.0);
    state[source_mode_] = 0;
    // Without any gamepad binding configured nothing is taken; touch never.
    state[any_gamepad_binding_defined_] = false;
    EXPECT_TRUE(IsUndefined(scan(false)));
    EXPECT_TRUE(IsUndefined(f().Call(input_source_scan_for_binding_, 3, undefined, 0, true, undefined, undefined)));
}

TEST_F(InputVerbsSource, SourcesMoveBetweenPlayersAsAskedAndBadOnesAreRefused) {
    kwl::Val state = State();
    FakePad(1);
    FakePad(3);
    f().Call(input_source_set, Pad(1), 0);
    EXPECT_EQ(Text(f().Call(input_profile_get)), "gamepad");  // chosen automatically
    // Exclusive takes it from player 0; shared leaves both holding it.
    f().Call(input_source_set, Pad(1), 1);
    EXPECT_FALSE(Holds(0, Pad(1)));
    EXPECT_TRUE(Holds(1, Pad(1)));
    f().Call(input_source_set, Pad(1), 0, true, false);
    EXPECT_TRUE(Holds(0, Pad(1)) && Holds(1, Pad(1)));
    // Adding keeps the other sources and the profile.
    f().Call(input_source_add, state[source_keyboard_], 0, false);
    EXPECT_EQ(Count(f().Call(input_source_get_array, 0)), 2.0);
    EXPECT_EQ(Text(f().Call(input_profile_get)), "gamepad");
    f().Call(input_source_share, Pad(3), f().Call(fn::array_create, 2, 0));
    EXPECT_TRUE(Holds(0, Pad(3)));
    EXPECT_FALSE(Holds(0, Pad(1)));
    // Every source to player 0 (the game has no "mixed" profile to choose).
    f().Call(input_source_set, all, 0, false);
    EXPECT_TRUE(Holds(0, state[source_keyboard_]) && Holds(0, state[source_touch_]) && Holds(0, Pad(11)));
    EXPECT_EQ(Count(f().Call(input_source_get_array, 1)), 0.0);
    f().Call(input_source_clear, all);
    EXPECT_EQ(Count(f().Call(input_source_get_array, 0)), 0.0);

    const std::string tooLarge = "Player index too large (2 must be less than 2)\nIncrease INPUT_MAX_PLAYERS to support more players";
    struct Case {
        std::function<void()> run;
        std::string message;
    };
    std::vector<Case> cases = {
        {[&] { f().Call(input_source_set, state[source_gamepad_], 0); },
         "Cannot use INPUT_GAMEPAD for a source\nPlease use a specific gamepad e.g. INPUT_GAMEPAD[1]"},
        {[&] { f().Call(input_source_set, 5, 0); }, "Invalid source provided (5)"},
        {[&] { f().Call(input_source_set, Pad(1), 2); }, tooLarge},
        {[&] { f().Call(input_source_set, state[source_gamepad_], 7); },
         "Player index too large (7 must be less than 2)\nIncrease INPUT_MAX_PLAYERS to support more players"},
        {[&] { f().Call(input_source_clear, -2); }, "Invalid player index provided (-2)"},
        {[&] { f().Call(input_source_add, Pad(0), -1); }, "Invalid player index provided (-1)"},
    };
    for (auto& c : cases) EXPECT_EQ(ErrorOf(c.run), c.message);
    // A share with a bad index has given the source to those before it.
    kwl::Val players = f().Call(fn::array_create, 2, 0);
    players[1] = 4;
    EXPECT_EQ(ErrorOf([&] { f().Call(input_source_share, Pad(0), players); }),
              "Player index too large (4 must be less than 2)\nIncrease INPUT_MAX_PLAYERS to support more players");
    EXPECT_TRUE(Holds(0, Pad(0)));
    // A device kind no default profile binds cannot be claimed.
    state[any_gamepad_binding_defined_] = false;
    EXPECT_EQ(ErrorOf([&] { f().Call(input_source_add, Pad(3)); }),
              "Cannot claim gamepad 3, no gamepad bindings have been created in a default profile (see __input_config_verbs())");
    state[any_keyboard_binding_defined_] = false;
    EXPECT_EQ(ErrorOf([&] { f().Call(input_source_set, state[source_mouse_]); }),
              "Cannot claim keyboard and mouse, no keyboard or mouse bindings have been created in a default profile (see "
              "__input_config_verbs())");
    f().Call(input_source_set, state[source_touch_], 0, false);
    EXPECT_TRUE(Eq(f().Call(input_source_get_array, 0)[0], state[source_touch_]));
}

TEST_F(InputVerbsSource, ModeChangesSetUpTheirMode) {
    kwl::Val state = State();
    FakePad(2);
    f().Call(input_source_set, Pad(2), 1);
    f().Call(input_source_mode_set, 2);  // hotswap: player 1 loses its sources
    EXPECT_EQ(Count(f().Call(input_source_get_array, 1)), 0.0);
    EXPECT_EQ(Real(state[previous_source_mode_]), 0.0);
    f().Call(input_source_set, Pad(2), 1);
    f().Call(input_source_mode_set, 2);  // unchanged: nothing runs
    EXPECT_TRUE(Holds(1, Pad(2)));
    EXPECT_EQ(Real(state[previous_source_mode_]), 0.0);
    f().Call(input_source_mode_set, 3);  // mixed: everything to player 0
    EXPECT_TRUE(Holds(0, Pad(2)) && Holds(0, state[source_keyboard_]));
    EXPECT_FALSE(Holds(1, Pad(2)));
    f().Call(input_source_mode_set, 7);
    EXPECT_EQ(Real(state[previous_source_mode_]), 3.0);
    EXPECT_EQ(Real(f().Call(input_source_mode_get)), 7.0);
}

TEST_F(InputVerbsSource, HotSwapGivesPlayerZeroTheDeviceUsedLast) {
    kwl::Val state = State();
    kwl::Val player = Player(0);
    kwl::Val pad2 = FakePad(2);
    kwl::Val pad5 = FakePad(5);
    state[window_focus_frame_] = -100;
    state[source_mode_] = 2;
    // The library's clock well past its start, whatever ran before in this
    // process: an input time below 0 means "never used", so the times the
    // case sets 33 ms back must stay above it.
    state[current_time_] = 10000;
    f().Call(input_hotswap_params_set, f().Unbound(CountCall));
    EXPECT_EQ(f().Call(input_hotswap_params_get).get()->obj, f().Call(input_hotswap_params_get).get()->obj);
    // Two pads pressed at once: without Steamworks the higher slot wins.
    Press(pad2, true);
    Press(pad5, true);
    player[last_input_time_] = -1;
    f().Call(input_hotswap_tick_);
    EXPECT_TRUE(Holds(0, Pad(5)));
    EXPECT_EQ(g_callbacks, 1);
    EXPECT_EQ(Text(f().Call(input_profile_get)), "gamepad");
    // Player 0 has just used its pad: 33 ms later nothing is considered.
    Press(pad5, false);
    player[last_input_time_] = state[current_time_] - 33;
    f().Call(input_hotswap_tick_);
    EXPECT_EQ(g_callbacks, 1);
    player[last_input_time_] = state[current_time_] - 34;
    f().Call(input_hotswap_tick_);
    EXPECT_TRUE(Holds(0, Pad(2)));
    EXPECT_EQ(g_callbacks, 2);
    // A pad player 1 holds moves too; a ghost player 0 takes nothing.
    Press(pad2, false);
    Press(pad5, true);
    f().Call(input_source_set, Pad(5), 1);
    player[last_input_time_] = -1;
    f().Call(input_hotswap_tick_);
    EXPECT_TRUE(Holds(0, Pad(5)));
    EXPECT_FALSE(Holds(1, Pad(5)));
    player[ghost_] = true;
    f().Call(input_source_set, Pad(2), 0);
    Press(pad5, false);
    Press(pad2, false);
    kwl::Val pad7 = FakePad(7);
    Press(pad7, true);
    EXPECT_FALSE(IsTrue(f().Call(input_hotswap_tick_)));
    EXPECT_TRUE(Holds(0, Pad(2)));
    EXPECT_EQ(ErrorOf([&] { f().Call(input_hotswap_params_set, "x"_s); }),
              "Hotswap callback must be a function, a script, or <undefined>");
}

TEST_F(InputVerbsSource, JoiningFillsTheLowestFreeSlot) {
    kwl::Val state = State();
    kwl::Val pad1 = FakePad(1);
    kwl::Val pad3 = FakePad(3);
    state[gamepad_allowed_] = true;
    f().Call(input_source_mode_set, 1);
    // The first device used joins player 0, the next player 1.
    Press(pad3, true);
    f().Call(input_multiplayer_assignment_tick_);
    EXPECT_TRUE(Holds(0, Pad(3)));
    EXPECT_TRUE(IsTrue(Player(0)[connected_]));
    Press(pad3, false);
    Press(pad1, true);
    f().Call(input_multiplayer_assignment_tick_);
    EXPECT_TRUE(Holds(1, Pad(1)));
    EXPECT_EQ(Real(f().Call(input_player_connected_count)), 2.0);
    EXPECT_TRUE(IsTrue(f().Call(input_join_is_finished)));
    // Player 0 leaves; player 1 drops into its slot.
    Press(pad1, false);
    f().Call(input_source_clear, 0);
    Player(0)[connected_] = false;
    f().Call(input_multiplayer_assignment_tick_);
    EXPECT_TRUE(Holds(0, Pad(1)));
    EXPECT_EQ(Real(Player(0)[index_]), 0.0);
    EXPECT_EQ(Real(Player(1)[index_]), 1.0);
    // A maximum of 1 empties player 1 every frame.
    f().Call(input_join_params_set, 1, 1, "cancel"_s, undefined);
    f().Call(input_source_set, Pad(3), 1);
    f().Call(input_multiplayer_assignment_tick_);
    EXPECT_EQ(Count(f().Call(input_source_get_array, 1)), 0.0);
    kwl::Val params = f().Call(input_join_params_get);
    EXPECT_EQ(Real(params[max_players]), 1.0);
    EXPECT_TRUE(IsTrue(params[drop_down]));

    // Joining with the leave verb while too few are in aborts back to the
    // mode before, once.
    // (Frames with nothing pressed first, so that the joins' consumed verbs
    // are released.)
    f().Call(input_source_clear, all);
    f().Call(input_source_mode_set, 2);
    f().Call(input_source_mode_set, 1);
    f().Call(input_join_params_set, 2, 2, "cancel"_s, f().Unbound(CountCall));
    state[gamepad_allowed_] = false;
    Press(pad1, false);
    Press(pad3, false);
    Step();
    Step();
    state[gamepad_allowed_] = true;
    g_held = 32808;  // every verb's default pad binding
    Press(pad1, true);
    EXPECT_TRUE(IsTrue(f().Call(input_multiplayer_assignment_tick_)));
    EXPECT_EQ(g_callbacks, 1);
    EXPECT_EQ(Real(f().Call(input_source_mode_get)), 2.0);
    EXPECT_EQ(Real(state[previous_source_mode_]), 2.0);

    struct Case {
        std::function<void()> run;
        std::string message;
    };
    std::vector<Case> cases = {
        {[&] { f().Call(input_join_params_set, 1, 2); }, "input_join_params_set() must be given at least 4 arguments"},
        {[&] { f().Call(input_join_params_set, 3, 2, undefined, undefined); },
         "Minimum player count larger than maximum (3 must be less than 2)"},
        {[&] { f().Call(input_join_params_set, 1, 3, undefined, undefined); },
         "Maximum player count too large (3 must not be greater than 2)\nIncrease INPUT_MAX_PLAYERS to support more players"},
        {[&] { f().Call(input_join_params_set, 0, 2, undefined, undefined); }, "Invalid minimum player count provided (0)"},
        {[&] { f().Call(input_join_params_set, 1, 2, 4, undefined); }, "Multiplayer leave verb must be a string or <undefined>"},
        {[&] { f().Call(input_join_params_set, 1, 2, undefined, "x"_s); },
         "Multiplayer abort callback must be a function, a script, or <undefined>"},
    };
    for (auto& c : cases) EXPECT_EQ(ErrorOf(c.run), c.message);
    f().Call(input_join_params_set, 1, 2, "nope"_s, undefined);
    EXPECT_EQ(ErrorOf([&] { f().Call(input_multiplayer_assignment_tick_); }),
              "Multiplayer leave verb \"nope\" doesn't exist\n(You should call input_join_params_set() to set the leave verb)");
}

TEST_F(InputVerbsSource, PlayerRoutines) {
    kwl::Val state = State();
    FakePad(0);
    f().Call(input_source_set, Pad(0), 1);
    Player(0)[connected_] = true;
    Player(1)[connected_] = true;
    f().Call(input_player_ghost_set, true, 1);
    EXPECT_EQ(Count(f().Call(input_source_get_array, 1)), 0.0);  // a ghost drops its sources
    EXPECT_EQ(Real(f().Call(input_player_connected_count)), 2.0);
    EXPECT_EQ(Real(f().Call(input_player_connected_count, false)), 1.0);
    EXPECT_FALSE(IsTrue(f().Call(input_player_connected, 1, false)));
    f().Call(input_player_ghost_set, false, all);
    EXPECT_FALSE(IsTrue(f().Call(input_player_ghost_get, 1)));

    f().Call(input_player_gamepad_type_override_set, "gamecube"_s, 1);
    EXPECT_EQ(Text(f().Call(input_player_gamepad_type_override_get, 1)), "gamecube");
    EXPECT_EQ(ErrorOf([&] { f().Call(input_player_gamepad_type_override_set, "n64"_s, 1); }),
              "Gamepad type \"n64\" not supported");
    EXPECT_EQ(Text(f().Call(input_player_gamepad_type_override_get, 1)), "gamecube");
    EXPECT_EQ(Text(f().Call(input_player_get_gamepad_type, 0)), "unknown");
    EXPECT_EQ(ErrorOf([&] { f().Call(input_player_active_get, 2); }),
              "Player index too large (2 must be less than 2)\nIncrease INPUT_MAX_PLAYERS to support more players");
    EXPECT_EQ(ErrorOf([&] { f().Call(input_player_copy, 0, 2); }),
              "Destination player index too large (2 must be less than 2)\nIncrease INPUT_MAX_PLAYERS to support more players");
    EXPECT_EQ(ErrorOf([&] { f().Call(input_player_swap, -1, 0); }), "Invalid player index A provided (-1)");
    // A tied binding names its gamepad outside the multidevice mode.
    kwl::Val tied = f().Call(input_binding_gamepad_button, 32769);
    tied[gamepad_index_] = 3;
    EXPECT_EQ(Real(f().Call(input_player_get_gamepad, 0, tied)), 3.0);
    state[source_mode_] = 4;
    EXPECT_EQ(Real(f().Call(input_player_get_gamepad, 0, tied)), -1.0);
    state[source_mode_] = 0;

    // Swap: the records trade slots and keep their slot's index.
    f().Call(input_source_set, Pad(0), 0);
    kwl::Val first = Player(0);
    f().Call(input_player_swap, 0, 1);
    EXPECT_EQ(Player(1).get()->obj, first.get()->obj);
    EXPECT_EQ(Real(Player(1)[index_]), 1.0);
    EXPECT_TRUE(Holds(1, Pad(0)));
    f().Call(input_player_disconnect, all);
    EXPECT_EQ(Count(f().Call(input_source_get_array, 1)), 0.0);
    // Every gamepad binding is reported when the player has no gamepad.
    f().Call(input_source_set, state[source_keyboard_], 0);
    kwl::Val invalid = f().Call(input_player_get_invalid_gamepad_bindings, 0, "gamepad"_s);
    EXPECT_EQ(Count(invalid), 22.0 * 4);
    // Turning the gyro on takes the size of the room the cursor moves in.
    f().Of(Player(0)).Call(gyro_enabled_set_, true);
    EXPECT_EQ(Real(Player(0)[gyro_screen_width_]), 1280.0);
    EXPECT_EQ(Real(Player(0)[gyro_screen_height_]), 720.0);
    EXPECT_EQ(ErrorOf([&] { f().Call(input_player_get_invalid_gamepad_bindings, 0, "mine"_s); }),
              "Profile name \"mine\" doesn't exist");
}

TEST_F(InputVerbsSource, ExportAndImportRoundTripAndAFailedImportChangesNothing) {
    kwl::Val player = Player(0);
    f().Call(input_binding_set, "jump"_s, f().Call(input_binding_gamepad_axis, 32786, true), 0, 1, "gamepad"_s);
    f().Call(input_axis_threshold_set, 32785, 0.1, 0.8);
    f().Call(input_profile_create, "mine"_s);
    f().Call(input_binding_set, "up"_s, f().Call(input_binding_key, 87), 0, 2, "mine"_s);
    player[vibration_strength_] = 0.5;
    player[gamepad_type_override_] = "ps5"_s;
    // Through text, plain and pretty, into player 1.
    std::string saved = Exported(0);
    for (bool pretty : {false, true}) {
        f().Call(input_player_reset, 1);
        f().Call(input_player_import, f().Call(input_player_export, 0, true, pretty), 1);
        EXPECT_EQ(Exported(1), saved) << pretty;
    }
    EXPECT_EQ(Text(f().Call(input_binding_get, "up"_s, 1, 2, "mine"_s)[label_]), "W");

    // Malformed documents are refused and leave the player as it was, even
    // when an earlier part was good.
    std::string before = Exported(1);
    const char* bad[] = {
        "{\"axis_thresholds\":{}}",
        "{\"profiles\":{\"keyboard\":{}},\"axis_thresholds\":{}}",
        "{\"profiles\":{},\"axis_thresholds\":{\"32785\":{\"mini\":\"low\",\"maxi\":1}}}",
        "{\"profiles\":{},\"axis_thresholds\":{\"32785\":5}}",
        "{\"profiles\":{},\"axis_thresholds\":{},\"gyro\":{\"axis_x\":0,\"axis_y\":0,\"sensitivity_x\":\"x\",\"sensitivity_y\":1}}",
        "{\"profiles\":{},\"axis_thresholds\":{},\"gamepad_type_override\":5}",
        "{\"profiles\":{},\"axis_thresholds\":{},\"cursor_inverted\":1}",
        "{\"profiles\":{},\"axis_thresholds\":{},\"vibration_strength\":\"loud\"}",
    };
    kwl::Val doc = f().Call(fn::json_parse, String(saved));
    for (const char* text : bad) {
        EXPECT_NE(ErrorOf([&] { f().Call(input_player_import, String(text), 1); }), "") << text;
        EXPECT_EQ(Exported(1), before) << text;
    }
    // A good profile first, a broken one after it: neither is taken.
    kwl::Val broken = f().Call(fn::json_parse, String(saved));
    broken[profiles][kwl::Member("mine"_s)][kwl::Member("up"_s)] = f().Call(fn::array_create, 3, f().Struct());
    EXPECT_EQ(ErrorOf([&] { f().Call(input_player_import, broken, 1); }),
              "JSON malformed, player 1 verb \"up\" should have 4 alternate bindings, but it had 3");
    EXPECT_EQ(Exported(1), before);
    EXPECT_FALSE(IsTrue(f().Call(input_player_verify, broken, 1)));
    EXPECT_FALSE(IsTrue(f().Call(input_player_verify, "{not json"_s, 1)));
    EXPECT_TRUE(IsTrue(f().Call(input_player_verify, doc, 1)));
    EXPECT_EQ(Exported(1), before);
    EXPECT_EQ(ErrorOf([&] { f().Call(input_player_import, 12, 1); }), "Input must be valid JSON (typeof=number)");

    // Absent settings take their defaults.
    f().Call(input_player_import, String("{\"profiles\":{},\"axis_thresholds\":{}}"), 0);
    EXPECT_EQ(Real(player[vibration_strength_]), 1.0);
    EXPECT_TRUE(IsUndefined(player[gamepad_type_override_]));
    EXPECT_EQ(Real(player[gyro_sensitivity_y_]), -2.0);

    // Profiles alone: copy, verify, and a failed import keeps the profile.
    f().Call(input_profile_copy, 0, "mine"_s, 1, "theirs"_s);
    EXPECT_EQ(Text(f().Call(input_binding_get, "up"_s, 1, 2, "theirs"_s)[label_]), "W");
    kwl::Val profile = f().Call(input_profile_export, "mine"_s, 0, false);
    profile[kwl::Member("jump"_s)] = f().Call(fn::array_create, 3, f().Struct());
    std::string mine = Json(f().Call(input_profile_export, "mine"_s, 0, false));
    EXPECT_EQ(ErrorOf([&] { f().Call(input_profile_import, profile, "mine"_s); }),
              "JSON malformed, player 0 verb \"jump\" should have 4 alternate bindings, but it had 3");
    EXPECT_EQ(Json(f().Call(input_profile_export, "mine"_s, 0, false)), mine);
    EXPECT_FALSE(IsTrue(f().Call(input_profile_verify, profile, "mine"_s)));
    EXPECT_FALSE(IsTrue(f().Call(input_profile_try_exists, "fresh"_s)));
    EXPECT_EQ(ErrorOf([&] { f().Call(input_profile_import, profile, "fresh"_s); }),
              "JSON malformed, player 0 verb \"jump\" should have 4 alternate bindings, but it had 3");
    EXPECT_FALSE(IsTrue(f().Call(input_profile_try_exists, "fresh"_s)));
    EXPECT_TRUE(IsTrue(f().Call(input_profile_verify, f().Call(input_profile_export, "mine"_s), "mine"_s)));
}

TEST_F(InputVerbsSource, TheProfileTestSendsEveryIndexButDefaultThroughTheIndexCheck) {
    f().Call(input_profile_create, "mine"_s, 1);
    EXPECT_TRUE(IsTrue(f().Call(input_profile_try_exists, "keyboard"_s, "default"_s)));
    EXPECT_FALSE(IsTrue(f().Call(input_profile_try_exists, "mine"_s, "default"_s)));
    // Another text index is compared and used as the runtime does with text.
    EXPECT_TRUE(IsTrue(f().Call(input_profile_try_exists, "mine"_s, "1"_s)));
    EXPECT_FALSE(IsTrue(f().Call(input_profile_try_exists, "mine"_s, "0"_s)));
    EXPECT_EQ(ErrorOf([&] { f().Call(input_profile_try_exists, "mine"_s, "2"_s); }),
              "Player index too large (2 must be less than 2)\nIncrease INPUT_MAX_PLAYERS to support more players");
    EXPECT_EQ(ErrorOf([&] { f().Call(input_profile_try_exists, "mine"_s, "-1"_s); }), "Invalid player index provided (-1)");
}

TEST_F(InputVerbsSource, AnImportTakesANullOverrideTheGyroAxesAsGivenAndIntegerAxesWhenAbsent) {
    // A null pointer for the override counts as no override.
    f().Call(input_player_gamepad_type_override_set, "ps5"_s, 0);
    kwl::Val doc = f().Call(input_player_export, 0, false);
    kwl::Val null;
    null.v.kind = VALUE_PTR;  // what pointer_null reads
    null.v.bits = 0;
    doc[gamepad_type_override] = null;
    EXPECT_EQ(ErrorOf([&] { f().Call(input_player_import, doc, 0); }), "");
    EXPECT_TRUE(IsUndefined(f().Call(input_player_gamepad_type_override_get, 0)));

    // The gyro axes are taken as they stand in the document.
    f().Call(input_player_import,
             "{\"profiles\":{},\"axis_thresholds\":{},"
             "\"gyro\":{\"axis_x\":\"x\",\"axis_y\":2,\"sensitivity_x\":1,\"sensitivity_y\":-1}}"_s, 0);
    kwl::Val gyro = f().Call(input_cursor_gyro_params_get, 0);
    EXPECT_EQ(Text(gyro[axis_x]), "x");
    EXPECT_EQ(Real(gyro[axis_y]), 2.0);
    EXPECT_EQ(Real(gyro[sensitivity_y]), -1.0);

    // Without gyro parameters the axes are the integers 1 and 0.
    f().Call(input_player_import, "{\"profiles\":{},\"axis_thresholds\":{}}"_s, 0);
    gyro = f().Call(input_cursor_gyro_params_get, 0);
    EXPECT_EQ(Text(f().Call(fn::typeof, gyro[axis_x])), "int64");
    EXPECT_EQ(Text(f().Call(fn::typeof, gyro[axis_y])), "int64");
    EXPECT_EQ(Real(gyro[axis_x]), 1.0);
    EXPECT_EQ(Real(gyro[axis_y]), 0.0);
    EXPECT_EQ(Real(gyro[sensitivity_x]), 2.0);

    // A profile given as text that is not a document: the message names the
    // type of what was given, not of what it parsed to.
    EXPECT_EQ(ErrorOf([&] {
                  f().Call(input_player_import, "{\"profiles\":{\"mine\":\"12\"},\"axis_thresholds\":{}}"_s, 0);
              }),
              "Input must be valid JSON (typeof=string)");
}

TEST_F(InputVerbsSource, RumbleFromSeveralEventsMixes) {
    kwl::Val state = State();
    kwl::Val player = Player(0);
    FakePad(0);
    f().Call(input_source_set, Pad(0), 0);
    player[connected_] = true;
    auto event = [&](double left, double right, bool force, bool once) {
        kwl::Val e = f().Struct();
        e[force_] = force;
        e[output_left_] = left;
        e[output_right_] = right;
        e[tick_] = f().Unbound(EventTick);
        e[kwl::Member("fake_once"_s)] = once;
        e[kwl::Member("fake_ticks"_s)] = 0;
        f().Of(player).Call(vibration_add_event_, e);
        return e;
    };
    auto tick = [&] { f().Of(player).Call(tick_vibration_); };
    kwl::Val a = event(0.6, 0.1, false, false);
    kwl::Val b = event(0.6, 0.2, false, true);
    tick();
    EXPECT_DOUBLE_EQ(g_left, 1.2);  // no clamping
    EXPECT_DOUBLE_EQ(g_right, 0.30000000000000004);
    EXPECT_EQ(Count(player[vibration_event_array_]), 1.0);  // b ended
    player[vibration_strength_] = 0.5;
    tick();
    EXPECT_DOUBLE_EQ(g_left, 0.3);
    // Paused: a plain event freezes, a forced one plays; new plain ones are
    // refused.
    player[vibration_paused_] = true;
    kwl::Val forced = event(0.4, 0.4, true, false);
    event(0.9, 0.9, false, false);
    EXPECT_EQ(Count(player[vibration_event_array_]), 2.0);
    tick();
    EXPECT_DOUBLE_EQ(g_left, 0.2);
    EXPECT_EQ(Real(f().Call(fn::variable_struct_get, a, "fake_ticks"_s)), 2.0);
    // In the mixed mode nothing is sent and nothing ages.
    player[vibration_paused_] = false;
    state[source_mode_] = 3;
    g_left = -1;
    tick();
    EXPECT_EQ(g_left, -1.0);
    EXPECT_EQ(Real(f().Call(fn::variable_struct_get, a, "fake_ticks"_s)), 2.0);
    state[source_mode_] = 0;
    // With no events the motors get zeros.
    f().Call(fn::array_resize, player[vibration_event_array_], 0);
    tick();
    EXPECT_EQ(g_left, 0.0);
    // Motion in the mixed mode with no gamepad: only gravity.
    state[source_mode_] = 3;
    for (int i = 0; i < 12; ++i) state[gamepads_][i] = undefined;
    kwl::Val motion = f().Of(player).Call(motion_data_get_);
    EXPECT_EQ(Real(motion[acceleration_y]), -1.0);
    EXPECT_EQ(Real(motion[angular_velocity_x]), 0.0);
    // A pad without a motion reader (no sensors read) adds nothing.
    FakePad(1)[motion_] = undefined;
    EXPECT_EQ(ErrorOf([&] { motion = f().Of(player).Call(motion_data_get_); }), "");
    EXPECT_EQ(Real(motion[angular_velocity_x]), 0.0);
}

}  // namespace
