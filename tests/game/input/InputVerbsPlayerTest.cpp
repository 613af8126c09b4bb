// The input library's players: the default profiles both players get, the
// per-frame evaluation of a player's sources and bindings into its verbs,
// binding slots and profiles, axis thresholds, the source list and the
// source records, and the player's connection over frames.
#include "tests/game/input/InputVerbsFixture.h"

#include <functional>
#include <utility>
#include <vector>

#include "game/input_verbs/__input_binding_fallback.h"
#include "tests/game/ScriptSwap.h"

namespace {

using inputtest::InputVerbsFixture;

// A gamepad record of the test's own: the button held and the axis values
// are the test's to set.
double g_heldButton = 0;
double g_axis = 0;
double g_axisValue = 0;
RValue* FakeHeld(ZBObjectBase*, ZBObjectBase*, RValue* result, int argc, RValue** argv) {
    Value_SetBool(result, argc > 0 && Value_ToReal(argv[0]) == g_heldButton);
    return result;
}
// What a binding scan's failure callback was handed: the code and its kind.
std::vector<std::pair<double, uint32_t>> g_scanFailures;
RValue* OnScanFailure(ZBObjectBase*, ZBObjectBase*, RValue* result, int argc, RValue** argv) {
    if (argc > 0) g_scanFailures.emplace_back(Value_ToReal(argv[0]), Value_Kind(argv[0]));
    return result;
}
RValue* OnScanSuccess(ZBObjectBase*, ZBObjectBase*, RValue* result, int, RValue**) { return result; }
// The light colour, the rumble and the trigger effects a gamepad record takes.
RValue* FakeOutput(ZBObjectBase*, ZBObjectBase*, RValue* result, int, RValue**) { return result; }
RValue* FakeValue(ZBObjectBase*, ZBObjectBase*, RValue* result, int argc, RValue** argv) {
    Value_SetReal(result, argc > 0 && Value_ToReal(argv[0]) == g_axis ? g_axisValue : 0.0);
    return result;
}

class InputVerbsPlayer : public InputVerbsFixture {
protected:
    void TearDown() override {
        g_heldButton = 0;
        g_axis = 0;
        g_axisValue = 0;
        g_scanFailures.clear();
        InputVerbsFixture::TearDown();
    }
    // Gamepad slot `slot` holds the test's record; the library's own gamepad
    // handling stays out of the way.
    void FakePad(int slot) {
        kwl::Val state = State();
        state[gamepad_allowed_] = false;
        kwl::Val pad = f().Struct();
        pad[get_held] = f().Unbound(FakeHeld);
        pad[get_value] = f().Unbound(FakeValue);
        pad[color_set_] = f().Unbound(FakeOutput);
        pad[trigger_effect_apply_] = f().Unbound(FakeOutput);
        pad[vibration_set_] = f().Unbound(FakeOutput);
        state[gamepads_][slot] = pad;
        state[gamepad_connections_internal_][slot] = true;
    }
    kwl::Val Call(const kwl::Val& target, const kwl::VarAt& method) { return f().Of(target).Call(method); }
    template <class... A>
    kwl::Val Call(const kwl::Val& target, const kwl::VarAt& method, A&&... a) {
        return f().Of(target).Call(method, static_cast<A&&>(a)...);
    }
    kwl::Val Slot(int player, const char* profile, const char* verb, int alternate) {
        return Call(Player(player), binding_get_, String(profile), String(verb), alternate, false);
    }
};

TEST_F(InputVerbsPlayer, BothPlayersHoldCopiesOfTheDefaultProfiles) {
    kwl::Val state = State();
    EXPECT_TRUE(IsTrue(state[any_keyboard_binding_defined_]));
    EXPECT_TRUE(IsTrue(state[any_gamepad_binding_defined_]));
    EXPECT_FALSE(IsTrue(state[any_mouse_binding_defined_]));
    EXPECT_FALSE(IsTrue(state[any_touch_binding_defined_]));
    EXPECT_FALSE(IsTrue(state[cursor_verbs_valid_]));
    EXPECT_FALSE(IsTrue(state[strict_binding_check_]));
    EXPECT_EQ(Real(f().Call(fn::array_length, state[profile_array_])), 2.0);
    kwl::Val defaults = state[default_player_];
    for (int p = 0; p < 2; ++p) {
        kwl::Val player = Player(p);
        EXPECT_EQ(Real(f().Call(fn::array_length, Call(player, profile_get_array_))), 2.0);
        EXPECT_TRUE(IsUndefined(player[profile_name_]));
        // Every profile has four alternates for every verb; the configured
        // ones are copies of the default player's.
        for (const char* profile : {"keyboard", "gamepad"}) {
            kwl::Val verbs = state[basic_verb_array_];
            for (int v = 0; v < 22; ++v) {
                kwl::Val slots = f().Call(fn::variable_struct_get,
                                          f().Call(fn::variable_struct_get, player[profiles_dict_], String(profile)), verbs[v]);
                EXPECT_EQ(Real(f().Call(fn::array_length, slots)), 4.0);
            }
        }
        kwl::Val jump = Slot(p, "gamepad", "jump", 0);
        EXPECT_EQ(Text(jump[type]), "gamepad button");
        EXPECT_EQ(Real(jump[value]), 32808.0);
        EXPECT_EQ(Text(jump[label_]), "gamepad touchpad click");
        kwl::Val configured = Call(defaults, binding_get_, "gamepad"_s, "jump"_s, 0, false);
        EXPECT_NE(jump.get()->obj, configured.get()->obj);
        EXPECT_EQ(Text(Slot(p, "keyboard", "nothing", 0)[type]), "key");
        EXPECT_TRUE(IsUndefined(Slot(p, "keyboard", "jump", 0)[type]));
        EXPECT_TRUE(IsUndefined(Slot(p, "gamepad", "nothing", 3)[type]));
    }
}

TEST_F(InputVerbsPlayer, AKeyBoundToJumpPressesItForItsOwnerOnly) {
    KeyboardPlayer();
    f().Of(Player(1)).Call(profile_set_, "keyboard"_s);
    for (int p = 0; p < 2; ++p) Call(Player(p), binding_set_, "keyboard"_s, "jump"_s, 0, f().Call(input_binding_key, "J"_s));
    Step();
    EXPECT_FALSE(IsTrue(f().Call(input_check, "jump"_s)));
    IO_OnKeyDown(74, 0, false);
    Step();
    EXPECT_TRUE(IsTrue(f().Call(input_check, "jump"_s, 0)));
    EXPECT_TRUE(IsTrue(f().Call(input_check_pressed, "jump"_s, 0)));
    EXPECT_FALSE(IsTrue(f().Call(input_check, "jump"_s, 1)));
    Step();
    EXPECT_FALSE(IsTrue(f().Call(input_check_pressed, "jump"_s, 0)));
    IO_OnKeyUp(74, 0);
    Step();
    EXPECT_TRUE(IsTrue(f().Call(input_check_released, "jump"_s, 0)));
    // While game input is not allowed nothing is read.
    IO_OnKeyDown(74, 0, false);
    IO_Poll();
    State()[game_input_allowed_] = false;
    for (auto p : f().With(Player(0))) f().Call(input_player_tick_sources_, Player(0));
    EXPECT_EQ(Real(VerbState(0, "jump"_s)[value]), 0.0);
    IO_OnKeyUp(74, 0);
}

TEST_F(InputVerbsPlayer, ThePlayersDebugListingFiltersThroughItsOwnSourcesWhenNoFilterIsSet) {
    KeyboardPlayer();
    Step();
    IO_OnKeyDown(74, 0, false);
    Step();
    auto listed = [&] { return Real(f().Call(fn::array_length, f().Call(input_debug_player_input, 0))); };
    EXPECT_EQ(listed(), 1.0);  // no rebinding filter
    // A null pointer stands for no filter as well.
    kwl::Val null;
    null.v.kind = VALUE_PTR;  // what pointer_null reads
    null.v.bits = 0;
    Player(0)[rebind_source_filter_] = null;
    EXPECT_EQ(listed(), 1.0);
    Player(0)[rebind_source_filter_] = kwl::Val();
    IO_OnKeyUp(74, 0);
    Step();
}

TEST_F(InputVerbsPlayer, APadButtonBoundToJumpPressesItForItsOwnerOnly) {
    KeyboardPlayer();
    FakePad(2);
    kwl::Val player = Player(1);
    Call(player, source_add_, State()[source_gamepad_][2]);
    Call(player, profile_set_, "gamepad"_s);
    Call(player, binding_set_, "gamepad"_s, "jump"_s, 0, f().Call(input_binding_gamepad_button, 32769));
    Step();
    EXPECT_FALSE(IsTrue(f().Call(input_check, "jump"_s, 1)));
    g_heldButton = 32769;
    Step();
    EXPECT_TRUE(IsTrue(f().Call(input_check_pressed, "jump"_s, 1)));
    EXPECT_FALSE(IsTrue(f().Call(input_check, "jump"_s, 0)));
    // A disconnected pad contributes nothing.
    State()[gamepad_connections_internal_][2] = false;
    Step();
    EXPECT_FALSE(IsTrue(f().Call(input_check, "jump"_s, 1)));
}

TEST_F(InputVerbsPlayer, AxesAreScaledBetweenTheirThresholds) {
    FakePad(0);
    kwl::Val player = Player(0);
    Call(player, source_add_, State()[source_gamepad_][0]);
    Call(player, profile_set_, "gamepad"_s);
    Call(player, binding_set_, "gamepad"_s, "right"_s, 0, f().Call(input_binding_gamepad_axis, 32785, false));
    Call(player, binding_set_, "gamepad"_s, "left"_s, 0, f().Call(input_binding_gamepad_axis, 32785, true));
    g_axis = 32785;
    struct Case {
        double reading;
        double right;   // its value
        double rawRight;
        double left;
    };
    // The stick's default thresholds are 0.3 and 0.95.
    const Case cases[] = {{0.8, (0.8 - 0.3) / 0.65, 0.8, 0}, {0.2, 0, 0.2, 0}, {1.0, 1, 1.0, 0}, {-0.8, 0, 0, (0.8 - 0.3) / 0.65}};
    for (const Case& c : cases) {
        g_axisValue = c.reading;
        Step();
        kwl::Val right = VerbState(0, "right"_s);
        EXPECT_NEAR(Real(right[value]), c.right, 1e-6) << c.reading;
        EXPECT_NEAR(Real(right[raw]), c.rawRight, 1e-6) << c.reading;
        EXPECT_NEAR(Real(VerbState(0, "left"_s)[value]), c.left, 1e-6) << c.reading;
        if (c.rawRight > 0) {
            EXPECT_TRUE(IsTrue(right[raw_analogue]));
            EXPECT_EQ(Real(right[min_threshold]), 0.3);
            EXPECT_EQ(Real(right[max_threshold]), 0.95);
        }
    }
    // A binding's own thresholds win over the player's.
    kwl::Val own = Slot(0, "gamepad", "right", 0);
    Call(own, threshold_set_, 0.0, 0.5);
    g_axisValue = 0.25;
    Step();
    EXPECT_NEAR(Real(VerbState(0, "right"_s)[value]), 0.5, 1e-6);
    // Equal thresholds: a reading above them is full, at them nothing.
    Call(own, threshold_set_, 0.5, 0.5);
    g_axisValue = 0.6;
    Step();
    EXPECT_EQ(Real(VerbState(0, "right"_s)[value]), 1.0);
    g_axisValue = 0.5;
    Step();
    EXPECT_EQ(Real(VerbState(0, "right"_s)[value]), 0.0);

    // A key and an axis on one verb: the key's digital hit wins; the axis's
    // thresholds stay when the pad is read first.
    Call(player, source_add_, State()[source_keyboard_]);
    Call(player, profile_create_, "both"_s);
    Call(player, profile_set_, "both"_s);
    Call(player, binding_set_, "both"_s, "jump"_s, 0, f().Call(input_binding_key, 74));
    Call(player, binding_set_, "both"_s, "jump"_s, 1, f().Call(input_binding_gamepad_axis, 32785, false));
    State()[source_mode_] = 3;  // one profile for every device
    g_axisValue = 0.8;
    IO_OnKeyDown(74, 0, false);
    Step();
    kwl::Val jump = VerbState(0, "jump"_s);
    EXPECT_EQ(Real(jump[value]), 1.0);
    EXPECT_EQ(Real(jump[raw]), 1.0);
    EXPECT_FALSE(IsTrue(jump[analogue]) || IsTrue(jump[raw_analogue]));
    EXPECT_EQ(Real(jump[min_threshold]), 0.3);
    IO_OnKeyUp(74, 0);
}

TEST_F(InputVerbsPlayer, ABindingTheSourceCannotReadIsReportedOutsideMixedModes) {
    FakePad(0);
    kwl::Val player = Player(0);
    Call(player, source_add_, State()[source_gamepad_][0]);
    Call(player, profile_create_, "custom"_s);
    Call(player, profile_set_, "custom"_s);
    Call(player, binding_set_, "custom"_s, "jump"_s, 2, f().Call(input_binding_key, 74));
    const std::string error = ErrorOf([&] { f().Of(player).Call(tick); });
    EXPECT_EQ(error.rfind("Binding unsupported\nplayer index = 0\nprofile = custom\nsource = gamepad 0\nverb = ", 0), 0u) << error;
    EXPECT_NE(error.find("\nalt = 2\nbinding = J"), std::string::npos) << error;
    State()[source_mode_] = 4;
    EXPECT_EQ(ErrorOf([&] { f().Of(player).Call(tick); }), "");
}

TEST_F(InputVerbsPlayer, VirtualAndForcedValuesFeedTheNextEvaluation) {
    KeyboardPlayer();
    kwl::Val player = Player(0);
    // The greatest virtual reading stays; of equal ones the first.
    Call(player, verb_set_from_virtual_, "jump"_s, 0.1, 0.4, true);
    Call(player, verb_set_from_virtual_, "jump"_s, 0.2, 0.7, false);
    Call(player, verb_set_from_virtual_, "jump"_s, 0.3, 0.7, true);
    Call(player, verb_set_from_virtual_, 5, 0.3, 0.9, true);
    Call(player, verb_set_, "fly"_s, 1, true);  // no such verb: nothing
    Step();
    kwl::Val jump = VerbState(0, "jump"_s);
    EXPECT_EQ(Real(jump[value]), 0.7);
    EXPECT_EQ(Real(jump[raw]), 0.2);
    EXPECT_FALSE(IsTrue(jump[analogue]));
    EXPECT_TRUE(IsUndefined(jump[virtual_value_]));
    // A forced value replaces a virtual one of the same frame.
    Call(player, verb_set_from_virtual_, "jump"_s, 1, 1, false);
    Call(player, verb_set_, "jump"_s, 0.5, true);
    Step();
    EXPECT_EQ(Real(jump[value]), 0.5);
    EXPECT_TRUE(IsTrue(jump[analogue]));
    // While game input is not allowed a forced value waits.
    Call(player, verb_set_, "jump"_s, 1, false);
    State()[game_input_allowed_] = false;
    for (auto p : f().With(player)) f().Call(input_player_tick_sources_, player);
    EXPECT_EQ(Real(jump[value]), 0.0);
    EXPECT_EQ(Real(jump[force_value]), 1.0);
}

TEST_F(InputVerbsPlayer, APlayerWithNothingConnectedTicksOnceMoreThenWaits) {
    kwl::Val player = Player(1);
    Step();
    EXPECT_FALSE(IsTrue(player[connected_]));
    EXPECT_TRUE(IsTrue(player[post_disconnection_tick_]));
    // Dormant: forced values are not applied.
    Call(player, verb_set_, "jump"_s, 1, false);
    Step();
    EXPECT_FALSE(IsTrue(f().Call(input_check, "jump"_s, 1)));
    // A ghost counts as connected and ticks in full.
    player[ghost_] = true;
    Step();
    EXPECT_TRUE(IsTrue(player[connected_]));
    EXPECT_TRUE(IsTrue(f().Call(input_check, "jump"_s, 1)));
    // A pad unplugged: one more full tick releases what it held.
    player[ghost_] = false;
    FakePad(4);
    Call(player, source_add_, State()[source_gamepad_][4]);
    Step();
    EXPECT_FALSE(IsTrue(player[post_disconnection_tick_]));
    State()[gamepad_connections_internal_][4] = false;
    Call(player, verb_set_, "jump"_s, 1, false);
    Step();
    EXPECT_TRUE(IsTrue(player[post_disconnection_tick_]));
    EXPECT_TRUE(IsTrue(f().Call(input_check, "jump"_s, 1)));
    State()[gamepad_connections_internal_][4] = true;
    Step();
    EXPECT_FALSE(IsTrue(player[post_disconnection_tick_]));
}

TEST_F(InputVerbsPlayer, BindingSlotsCheckTheirProfilesDevices) {
    kwl::Val player = Player(0);
    kwl::Val pad = f().Call(input_binding_gamepad_button, 32769);
    kwl::Val mouse = f().Call(input_binding_mouse_button, 1);
    // Refused bindings leave the slot as it was.
    Call(player, binding_set_, "keyboard"_s, "jump"_s, 1, pad);
    EXPECT_TRUE(IsUndefined(Slot(0, "keyboard", "jump", 1)[type]));
    Call(player, binding_set_, "gamepad"_s, "jump"_s, 1, mouse);
    EXPECT_TRUE(IsUndefined(Slot(0, "gamepad", "jump", 1)[type]));
    Call(player, binding_set_, "keyboard"_s, "jump"_s, 1, mouse);
    EXPECT_EQ(Slot(0, "keyboard", "jump", 1).get()->obj, mouse.get()->obj);
    // The record itself is stored: a later change shows in the profile.
    f().Of(mouse).Call(set_mouse_button_, 2);
    EXPECT_EQ(Real(Slot(0, "keyboard", "jump", 1)[value]), 2.0);
    State()[strict_binding_check_] = true;
    EXPECT_EQ(ErrorOf([&] { Call(player, binding_set_, "keyboard"_s, "jump"_s, 1, pad); }),
              "Gamepad binding \"gamepad face south\" not supported for profile \"keyboard\"");
    EXPECT_EQ(ErrorOf([&] { Call(player, binding_set_, "gamepad"_s, "jump"_s, 1, mouse); }),
              "Mouse binding \"mouse button right\" not supported for profile \"gamepad\"");
    EXPECT_EQ(ErrorOf([&] { Call(player, binding_set_, "gamepad"_s, "jump"_s, 1, f().Call(input_binding_key, 65)); }),
              "Keyboard binding \"A\" not supported for profile \"gamepad\"");
    EXPECT_EQ(ErrorOf([&] { Call(player, binding_set_, "gamepad"_s, "jump"_s, 1, f().Call(input_binding_virtual_button)); }),
              "Touchscreen binding \"virtual button\" not supported for profile \"gamepad\"");
    State()[strict_binding_check_] = false;
    // Empty bindings go anywhere; a profile of another name takes anything.
    Call(player, binding_set_, "gamepad"_s, "jump"_s, 0, f().Call(input_binding_empty));
    EXPECT_TRUE(IsUndefined(Slot(0, "gamepad", "jump", 0)[type]));
    Call(player, profile_create_, "mixed"_s);
    Call(player, binding_set_, "mixed"_s, "jump"_s, 0, mouse);
    EXPECT_EQ(Slot(0, "mixed", "jump", 0).get()->obj, mouse.get()->obj);

    // Remove gives a fresh empty record; reset a copy of the default.
    Call(player, binding_remove_, "keyboard"_s, "jump"_s, 1);
    kwl::Val removed = Slot(0, "keyboard", "jump", 1);
    EXPECT_TRUE(IsUndefined(removed[type]));
    kwl::Val shared = Call(Player(1), binding_get_, undefined, "jump"_s, 0, false);
    EXPECT_NE(removed.get()->obj, shared.get()->obj);
    Call(player, binding_reset_, "gamepad"_s, "up"_s, 0);
    kwl::Val up = Slot(0, "gamepad", "up", 0);
    f().Of(up).Call(set_gamepad_button_, 32770);
    EXPECT_EQ(Real(Call(State()[default_player_], binding_get_, "gamepad"_s, "up"_s, 0, false)[value]), 32808.0);
    EXPECT_EQ(ErrorOf([&] { Call(player, binding_reset_, "mixed"_s, "up"_s, 0); }),
              "Profile \"mixed\" doesn't exist as a default profile");
    EXPECT_EQ(ErrorOf([&] { Call(player, binding_get_, "nowhere"_s, "up"_s, 0, false); }),
              "Profile \"nowhere\" doesn't exist for player 0");
}

TEST_F(InputVerbsPlayer, WithoutAProfileTheSharedEmptyBindingOrTheFallbackIsRead) {
    // Neither player has a current profile.
    kwl::Val a = Call(Player(0), binding_get_, undefined, "jump"_s, 0, false);
    kwl::Val b = Call(Player(1), binding_get_, undefined, "up"_s, 2, false);
    EXPECT_TRUE(IsUndefined(a[type]));
    EXPECT_EQ(a.get()->obj, b.get()->obj);
    // The fallback on this desktop, with a keyboard binding configured, is
    // the keyboard profile.
    kwl::Val fallback = Call(Player(0), binding_get_, undefined, "nothing"_s, 0, true);
    EXPECT_EQ(Text(fallback[type]), "key");
    EXPECT_TRUE(IsTrue(Call(Player(0), profile_try_exists_, undefined)));
    EXPECT_FALSE(IsTrue(Call(Player(0), profile_try_exists_, "touch"_s)));
}

// A key whose code is a gamepad constant (its name's first character has
// that code) is refused by name of the constant; other keys by their name.
TEST_F(InputVerbsPlayer, AKeyOfAGamepadConstantIsRefusedAsThatConstant) {
    kwl::Val player = Player(0);
    struct Case {
        double key;
        const char* profile;
        const char* message;
    } cases[] = {
        {32769, "gamepad", "Gamepad constant value gp_face1 cannot be used as keyboard binding for verb jump in profile gamepad"},
        {32784, "touch", "Gamepad constant value gp_padr cannot be used as keyboard binding for verb jump in profile touch"},
        {65, "gamepad", "Keyboard binding \"A\" not supported for profile \"gamepad\""},
    };
    Call(player, profile_create_, "touch"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        kwl::Val key = f().Call(input_binding_key, c.key);
        State()[strict_binding_check_] = true;
        EXPECT_EQ(ErrorOf([&] { Call(player, binding_set_, String(c.profile), "jump"_s, 1, key); }), c.message);
        // Without the strict check the key is refused all the same, silently.
        State()[strict_binding_check_] = false;
        EXPECT_EQ(ErrorOf([&] { Call(player, binding_set_, String(c.profile), "jump"_s, 1, key); }), "");
        EXPECT_TRUE(IsUndefined(Slot(0, c.profile, "jump", 1)[type]));
    }
    // The keyboard profile takes the same key.
    kwl::Val key = f().Call(input_binding_key, 32769);
    Call(player, binding_set_, "keyboard"_s, "jump"_s, 1, key);
    EXPECT_EQ(Slot(0, "keyboard", "jump", 1).get()->obj, key.get()->obj);
}

// The profile a player without one falls back on, by each behaviour of the
// library's setting (built as 1), from the platform and the devices that
// are allowed and bound.
kwl::Val g_padConnected;

TEST_F(InputVerbsPlayer, TheFallbackProfileFollowsTheBehaviour) {
    gametest::ScriptSwap swap(input_gamepad_is_any_connected, inputtest::Answer<&g_padConnected>);
    kwl::Val state = State();
    struct Case {
        int behavior;
        bool desktop, mobile, deck, keyboard, mouse, gamepad, touch, connected;
        const char* profile;  // null: none, the empty binding is read
    } cases[] = {
        // 1: the keyboard on a desktop, unless on a Steam Deck with gamepad
        // bindings; touch on mobile; else the gamepad.
        {1, true, false, false, true, false, true, false, false, "keyboard"},
        {1, true, false, false, false, true, false, false, false, "keyboard"},
        {1, true, false, true, true, false, true, false, false, "gamepad"},
        {1, true, false, true, true, false, false, false, false, "keyboard"},
        {1, false, true, false, true, false, true, true, false, "touch"},
        {1, false, false, false, true, false, false, true, false, nullptr},
        // 0: never a fallback.
        {0, true, false, false, true, true, true, true, true, nullptr},
        // 2: the gamepad alone, connected or not.
        {2, true, false, false, true, false, true, false, false, "gamepad"},
        {2, true, false, false, true, true, false, true, true, nullptr},
        // 3: a connected gamepad first, else the platform's device; elsewhere
        // the gamepad without the connection test.
        {3, true, false, false, true, false, true, false, true, "gamepad"},
        {3, true, false, false, true, false, true, false, false, "keyboard"},
        {3, true, false, false, false, false, true, true, false, nullptr},
        {3, false, true, false, true, false, true, true, true, "gamepad"},
        {3, false, true, false, true, false, true, true, false, "touch"},
        {3, false, true, false, true, false, true, false, false, nullptr},
        {3, false, false, false, true, false, true, false, false, "gamepad"},
        {3, false, false, false, true, false, false, true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.behavior << " case " << (&c - cases));
        state[on_desktop_] = c.desktop;
        state[on_mobile_] = c.mobile;
        state[on_steam_deck_] = c.deck;
        state[keyboard_allowed_] = true;
        state[any_keyboard_binding_defined_] = c.keyboard;
        state[mouse_allowed_] = true;
        state[any_mouse_binding_defined_] = c.mouse;
        state[gamepad_allowed_] = true;
        state[any_gamepad_binding_defined_] = c.gamepad;
        state[touch_allowed_] = c.touch;
        g_padConnected = c.connected;
        kwl::Val got = InputFallbackProfile(f(), state, c.behavior);
        if (c.profile == nullptr) {
            EXPECT_TRUE(IsUndefined(got));
        } else {
            EXPECT_EQ(Text(got), c.profile);
        }
    }
    // A device that is bound but not allowed counts for nothing.
    state[on_desktop_] = true;
    state[on_mobile_] = false;
    state[keyboard_allowed_] = false;
    state[any_keyboard_binding_defined_] = true;
    state[any_gamepad_binding_defined_] = false;
    EXPECT_TRUE(IsUndefined(InputFallbackProfile(f(), state, 2)));
    EXPECT_TRUE(IsUndefined(InputFallbackProfile(f(), state, 1)));
    EXPECT_EQ(ErrorOf([&] { InputFallbackProfile(f(), state, 4); }), "Unhandled INPUT_FALLBACK_PROFILE_BEHAVIOR value (4)");
    // The player reads the slot of the profile behaviour 1 picks: on a
    // desktop with both devices bound and a gamepad connected, the keyboard's
    // (the other behaviours would read the gamepad's or nothing).
    state[keyboard_allowed_] = true;
    state[any_gamepad_binding_defined_] = true;
    g_padConnected = true;
    kwl::Val key = f().Call(input_binding_key, 66);
    Call(Player(0), binding_set_, "keyboard"_s, "jump"_s, 3, key);
    Call(Player(0), binding_set_, "gamepad"_s, "jump"_s, 3, f().Call(input_binding_gamepad_button, 32770));
    EXPECT_EQ(Call(Player(0), binding_get_, undefined, "jump"_s, 3, true).get()->obj, key.get()->obj);
    g_padConnected = undefined;
}

TEST_F(InputVerbsPlayer, ProfilesFollowTheSourcesAndRefuseWhatTheyLack) {
    kwl::Val player = Player(0);
    kwl::Val state = State();
    struct Case {
        std::function<void()> setup;
        const char* profile;  // null: undefined
    };
    const Case cases[] = {
        {[&] {}, nullptr},
        {[&] { Call(player, source_add_, state[source_keyboard_]); }, "keyboard"},
        {[&] { Call(player, source_add_, state[source_gamepad_][1]); }, "mixed"},
        {[&] { Call(player, sources_clear_); Call(player, source_add_, state[source_gamepad_][1]); }, "gamepad"},
        {[&] { state[source_mode_] = 4; }, "multidevice"},
        {[&] { state[source_mode_] = 0; player[ghost_] = true; }, nullptr},
    };
    for (const Case& c : cases) {
        c.setup();
        kwl::Val got = Call(player, profile_get_auto_);
        if (c.profile == nullptr) {
            EXPECT_TRUE(IsUndefined(got));
        } else {
            EXPECT_EQ(Text(got), c.profile);
        }
    }
    player[ghost_] = false;

    EXPECT_EQ(ErrorOf([&] { Call(player, profile_set_, "mixed"_s); }), "Profile \"mixed\" doesn't exist for player 0");
    EXPECT_EQ(ErrorOf([&] { Call(player, profile_destroy_, "gamepad"_s); }), "Cannot remove profile \"gamepad\" as it is a default profile");
    EXPECT_EQ(ErrorOf([&] { Call(player, profile_ensure_, ""_s); }), "Profile name cannot be an empty string");
    EXPECT_EQ(ErrorOf([&] { Call(player, verb_ensure_, "gamepad"_s, ""_s); }), "Verb name cannot be an empty string");
    EXPECT_EQ(ErrorOf([&] { Call(player, verb_ensure_, "other"_s, "jump"_s); }), "Profile \"other\" does not exist for player 0");
    EXPECT_EQ(ErrorOf([&] { Call(player, add_complex_verb_, "jump"_s, 1); }), "Verb \"jump\" has already been added to player 0");
    Call(player, profile_create_, "mine"_s);
    EXPECT_EQ(ErrorOf([&] { Call(player, profile_create_, "mine"_s); }), "Profile \"mine\" already exists for player 0");
    EXPECT_EQ(Text(Call(player, profile_get_, "mine"_s)), "mine");
    // Destroying the current custom profile takes the automatic one (one
    // gamepad source: "gamepad").
    Call(player, profile_set_, "mine"_s);
    Call(player, profile_destroy_, "mine"_s);
    EXPECT_EQ(Text(player[profile_name_]), "gamepad");
    // The reset destroys custom profiles and restores the defaults.
    Call(player, profile_create_, "other"_s);
    Call(player, binding_set_, "gamepad"_s, "jump"_s, 0, f().Call(input_binding_gamepad_button, 32770));
    Call(player, reset_);
    EXPECT_FALSE(IsTrue(Call(player, profile_try_exists_, "other"_s)));
    EXPECT_EQ(Real(Slot(0, "gamepad", "jump", 0)[value]), 32808.0);
    // Export, then import into the other player.
    Call(player, binding_set_, "gamepad"_s, "jump"_s, 0, f().Call(input_binding_gamepad_axis, 32786, true));
    kwl::Val saved = Call(player, export_);
    Call(Player(1), import_, saved);
    kwl::Val copied = Slot(1, "gamepad", "jump", 0);
    EXPECT_EQ(Text(copied[label_]), "gamepad thumbstick l up");
}

TEST_F(InputVerbsPlayer, AxisThresholdsDefaultByAxisAndResetWithThePlayer) {
    kwl::Val player = Player(0);
    kwl::Val stick = Call(player, axis_threshold_get_, 32785);
    EXPECT_EQ(Real(stick[mini]), 0.3);
    EXPECT_EQ(Real(stick[maxi]), 0.95);
    kwl::Val trigger = Call(player, axis_threshold_get_, 32776);
    EXPECT_EQ(Real(trigger[mini]), 0.02);
    EXPECT_EQ(Real(trigger[maxi]), 1.0);
    Call(player, axis_threshold_set_, 32785, 0.1, 0.9);
    EXPECT_EQ(Real(stick[mini]), 0.1);  // the same struct, changed in place
    Call(player, reset_);
    kwl::Val fresh = Call(player, axis_threshold_get_, 32785);
    EXPECT_EQ(Real(fresh[mini]), 0.3);
    EXPECT_NE(fresh.get()->obj, stick.get()->obj);
}

TEST_F(InputVerbsPlayer, TheSourceListAndTheSourceRecords) {
    kwl::Val player = Player(0);
    kwl::Val state = State();
    kwl::Val keyboard = state[source_keyboard_];
    kwl::Val pads = state[source_gamepad_];
    EXPECT_EQ(Real(Call(player, source_get_gamepad_)), -1.0);
    EXPECT_FALSE(IsTrue(Call(player, source_contains_, pads)));
    EXPECT_FALSE(IsTrue(Call(player, sources_validate_binding_, f().Call(input_binding_key, 65))));
    // Adding twice keeps one; the keyboard makes the player the touch player.
    Call(player, source_add_, keyboard);
    Call(player, source_add_, keyboard);
    EXPECT_EQ(Real(f().Call(fn::array_length, player[source_array_])), 1.0);
    kwl::Val touch = state[touch_player_];
    EXPECT_EQ(touch.get()->obj, player.get()->obj);
    // Without touch, removing touch removes the keyboard and mouse.
    EXPECT_TRUE(IsTrue(Call(player, source_contains_, state[source_touch_])));
    EXPECT_FALSE(IsTrue(Call(player, source_contains_, state[source_touch_], false)));
    Call(player, source_remove_, state[source_touch_]);
    EXPECT_EQ(Real(f().Call(fn::array_length, player[source_array_])), 0.0);
    EXPECT_TRUE(IsUndefined(state[touch_player_]));
    // Gamepads: only a connected one is the player's gamepad.
    FakePad(1);
    Call(player, source_add_, keyboard);
    Call(player, source_add_, pads[3]);
    Call(player, source_add_, pads[1]);
    EXPECT_EQ(Real(Call(player, source_get_gamepad_)), 1.0);
    EXPECT_TRUE(IsTrue(Call(player, source_contains_, pads)));
    EXPECT_FALSE(IsTrue(Call(player, source_contains_, pads[2])));
    EXPECT_TRUE(IsTrue(Call(player, source_contains_, f().New(input_class_source_, 2, 3))));
    // Clearing while a scan runs ends it as a failure: the callback gets the
    // code -11 as a 64-bit integer.
    f().Call(input_binding_scan_start, f().Unbound(OnScanSuccess), f().Unbound(OnScanFailure), 0);
    Call(player, sources_clear_);
    EXPECT_TRUE(Eq(player[rebind_state_], 0));
    using Failure = std::pair<double, uint32_t>;
    EXPECT_EQ(g_scanFailures, (std::vector<Failure>{{-11.0, VALUE_INT64}}));
    EXPECT_EQ(Real(f().Call(fn::array_length, player[source_array_])), 0.0);

    // Source records: identity of the keyboard and mouse, equality by kind
    // and slot, names and connection.
    EXPECT_EQ(Text(f().Call(fn::string, keyboard)), "keyboard and mouse");
    EXPECT_TRUE(IsTrue(Call(keyboard, equal_to_, state[source_mouse_])));
    EXPECT_FALSE(IsTrue(Call(keyboard, equal_to_, f().New(input_class_source_, 1))));
    EXPECT_FALSE(IsTrue(Call(pads[0], equal_to_, pads[1])));
    // Undefined is no source and has no kind to compare: reading it is the
    // runtime's error, not a quiet false.
    EXPECT_NE(ErrorOf([&] { Call(keyboard, equal_to_, undefined); }), "");
    EXPECT_TRUE(IsTrue(Call(state[source_touch_], is_connected_)));
    EXPECT_FALSE(IsTrue(Call(pads[5], is_connected_)));
    EXPECT_EQ(ErrorOf([&] { f().New(input_class_source_, 7); }), "Source \"7\" not recognised");
    // Which bindings a source can read.
    struct Case {
        kwl::Val source;
        kwl::Val binding;
        bool valid;
    };
    kwl::Val key7 = f().Call(input_binding_key, 65);
    key7[value] = 7;
    kwl::Val key57344 = f().Call(input_binding_key, 65);
    key57344[value] = 57344;
    kwl::Val button6 = f().Call(input_binding_mouse_button, 1);
    button6[value] = 6;
    const Case cases[] = {
        {keyboard, key7, false},
        {keyboard, f().Call(input_binding_key, 8), true},
        {keyboard, f().Call(input_binding_key, 57343), true},
        {keyboard, key57344, false},
        {keyboard, f().Call(input_binding_key, 18), false},  // an ignored key
        {keyboard, f().Call(input_binding_mouse_button, 1), true},
        {keyboard, button6, false},
        {keyboard, f().Call(input_binding_mouse_wheel_down), true},
        {keyboard, f().Call(input_binding_virtual_button), false},
        {state[source_touch_], f().Call(input_binding_virtual_button), true},
        {state[source_touch_], f().Call(input_binding_key, 65), false},
        {pads[0], f().Call(input_binding_gamepad_button, 32769), false},  // no gamepad record there
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsTrue(Call(c.source, validate_binding_, c.binding)), c.valid) << Text(c.binding[label_]);
    }
    kwl::Val odd = f().Call(input_binding_key, 65);
    odd[type] = "pedal"_s;
    EXPECT_EQ(ErrorOf([&] { Call(keyboard, validate_binding_, odd); }), "Binding validity unhandled");
}

// The verb configuration a test gives the library.
kwl::Val g_config;

TEST_F(InputVerbsPlayer, TheFinalisationRefusesABadConfiguration) {
    gametest::ScriptSwap swap(input_config_verbs_, inputtest::Answer<&g_config>);
    auto finalize = [&] { return ErrorOf([&] { f().Call(input_finalize_default_profiles_); }); };
    g_config = f().Call(fn::array_create, 0);
    EXPECT_EQ(finalize().rfind("__input_config_verbs() must contain a struct (was array)\n", 0), 0u);
    g_config = f().Struct();
    EXPECT_EQ(finalize(), "__input_config_verbs() must contain at least one profile");
    kwl::Val profile = f().Struct();
    g_config[Member("gamepad"_s)] = profile;
    profile[Member("dash"_s)] = f().Call(fn::array_create, 5, f().Call(input_binding_gamepad_button, 32769));
    EXPECT_EQ(finalize(),
              "Verb \"dash\" for default profile \"gamepad\" has too many alternate bindings (5 versus max 4)\n"
              "Please increase INPUT_MAX_ALTERNATE_BINDINGS if you'd like to use more alternate bindings");
    kwl::Val list = f().Call(fn::array_create, 0);
    f().Call(fn::array_push, list, undefined);
    f().Call(fn::array_push, list, 3);
    profile[Member("dash"_s)] = list;
    EXPECT_EQ(finalize(),
              "Binding for profile \"gamepad\", verb \"dash\", alternate 1 is not a binding\n"
              "Please use one of the input_binding_*() functions to create bindings");
    profile[Member("dash"_s)] = f().Call(input_binding_key, 65);
    EXPECT_EQ(finalize(), "Keyboard binding \"A\" not supported for profile \"gamepad\"");
    g_config[Member("gamepad"_s)] = 4;
    EXPECT_EQ(finalize(), "Profile \"gamepad\" definition must be a struct (was number)");
    g_config = undefined;
}

}  // namespace
