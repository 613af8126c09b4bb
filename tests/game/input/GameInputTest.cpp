// The game's input layer: action flags in every keyboard arrangement, the key
// table and binding queries, the defaults, rebinding, rumble and the players'
// binding copies, run on the stand-in package with the input library started.
#include "tests/game/input/InputVerbsFixture.h"

#include <cmath>

#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Function.h"
#include "runner/input/Gamepad.h"
#include "runner/os/Gamepad.h"
#include "tests/game/ScriptSwap.h"
#include "tests/support/VirtualPads.h"

namespace {

using inputtest::InputVerbsFixture;
using kwl::Val;

// Virtual-key codes in the form IO_OnKeyDown takes them. Letters use their upper-case character
// code, so A is 65 and Z is 90.
constexpr int kLeftArrow = 37;
constexpr int kEscape = 27;
constexpr int kKeyA = 65;
constexpr int kKeyZ = 90;
constexpr int kSpace = 32;

// The tests run without a window: the game window counts as focused, and the
// motors' last strengths are recorded.
void Focused(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_SetReal(result, 1); }
// Holds the pad index and then the two motor strengths. An index of -1 means no vibration call has
// arrived since it was last reset, which is how the tests prove that nothing was sent.
double g_motor[3] = {-1, 0, 0};
// The loop stops at argc, so a call with fewer than three arguments leaves the remaining entries
// as the previous call set them.
void RecordMotors(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    for (int i = 0; i < 3 && i < argc; ++i) g_motor[i] = Value_ToReal(&args[i]);
    // The result slot is released before it is made undefined, so that a value it already held is
    // not simply overwritten.
    Value_Free(result);
    Value_InitUndefined(result);
}

// A pad whose axes all read g_axis and whose buttons are all held while
// g_button is set.
double g_axis = 0;
// FakePad binds both the held and the pressed query to this one flag, so while it is set a button
// reads as newly pressed on each query, not just on the first.
bool g_button = false;
void AxisValue(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_SetReal(result, g_axis); }
void ButtonHeld(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_SetReal(result, g_button ? 1 : 0); }

// What the library reports for every button press and stick, where a test
// swaps them in.
kwl::Val g_libPressed;
// The one value reported for whatever stick is asked about. Since all axes read alike, a scan's
// answer shows which axis it tries first.
kwl::Val g_libValue;
// Used as the device count, so a loop over the pads visits slot 0 and no other.
void OneSlot(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) { Value_SetReal(result, 1); }
// Connected only for slot 0. The argc test comes first, so args[0] is not read when the call has
// no arguments; the answer is then 0.
void Connected(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    Value_SetReal(result, argc > 0 && Value_ToReal(&args[0]) == 0 ? 1 : 0);
}

// The type text the library reports for every pad, where a test swaps it in.
kwl::Val g_padType_value;

// Number of times CountSave ran in place of settings_Save. A refused rebind returns 1 just as an
// accepted one does, so this count is what tells the two apart.
int g_saves = 0;
RValue* CountSave(ZBObjectBase*, ZBObjectBase*, RValue* result, int, RValue**) {
    ++g_saves;
    return result;
}

// Runs the input scripts on hand-made players. SetUp stores the runner's own built-in routines
// before anything replaces them and TearDown puts them back, so tests may call FakePad as often as
// they like without restoring anything. Keys go through Down and Up, and On runs a script as a
// given player.
class GameInput : public InputVerbsFixture {
protected:
    void SetUp() override {
        InputVerbsFixture::SetUp();
        g_saves = 0;
        g_motor[0] = -1;
        g_motor[1] = g_motor[2] = 0;
        // The originals are fetched before the first Builtin_Rebind below; fetched later, they
        // would be the replacements. The three pad routines are stored here too, though only
        // FakePad replaces them, so TearDown can restore all five without asking which were used.
        Builtin_GetEntry(fn::window_has_focus.id, nullptr, &m_focus, nullptr);
        Builtin_GetEntry(fn::gamepad_set_vibration.id, nullptr, &m_vibration, nullptr);
        Builtin_GetEntry(fn::gamepad_axis_value.id, nullptr, &m_axis, nullptr);
        Builtin_GetEntry(fn::gamepad_button_check.id, nullptr, &m_button, nullptr);
        Builtin_GetEntry(fn::gamepad_button_check_pressed.id, nullptr, &m_pressed, nullptr);
        Builtin_Rebind("window_has_focus", Focused);
        Builtin_Rebind("gamepad_set_vibration", RecordMotors);
        f().global[g::room_JustStarted] = 0;
        // Past frame 32, from which inputs_Player clears the flags before it reads the devices. A
        // flag left by an earlier call therefore does not show up in the next one.
        f().global[g::frameCount_Room] = 40;
        f().global[g::cutscene] = 0;
        f().global[g::pause_All] = 0;
        f().global[g::stageType_OnEntry] = 0;
        f().global[g::stageType] = 0;
        f().global[g::achievement_JumpFlag] = 0;
        f().global[g::_platform] = "PC"_s;
        f().global[g::option_Controls_ControllerFont] = 0;
        f().global[g::option_Controls_ControllerFontAuto] = 0;
        f().global[g::option_Controls_P1Device] = 0;
        f().global[g::option_Controls_P2Device] = 0;
        // The plain -1 replaces whatever the last test left here, then both entries are written.
        // Index 0 comes last, so it ends as -1 whatever growing the array to index 1 put there.
        f().global[g::controls_Gamepad] = -1;
        f().global[g::controls_Gamepad][1] = -1;
        f().global[g::controls_Gamepad][0] = -1;
        f().global[g::controls_Gamepad_Rumble] = -1;
        f().global[g::controls_Gamepad_Rumble][1] = -1;
        f().global[g::controls_Gamepad_Rumble][0] = -1;
        f().global[g::targetPlatform] = 0;
        // Comes after targetPlatform is set, because the defaults depend on it. It must also
        // precede MakePlayer, whose player_GetBindings call copies the global binding arrays into
        // the player.
        f().Call(defineDefaultControls);
    }
    void TearDown() override {
        // Releases what the test pressed, even if it ended early on a failed assertion. Keys
        // already let go through Up are still listed and simply get a second release. The poll
        // afterwards makes the releases take effect before the next test.
        for (int key : m_keys) IO_OnKeyUp(key, 0);
        IO_Poll();
        Builtin_Rebind("window_has_focus", m_focus);
        Builtin_Rebind("gamepad_set_vibration", m_vibration);
        Builtin_Rebind("gamepad_axis_value", m_axis);
        Builtin_Rebind("gamepad_button_check", m_button);
        Builtin_Rebind("gamepad_button_check_pressed", m_pressed);
        InputVerbsFixture::TearDown();
    }

    // A player character of object 697 or 698 with player index `index`.
    Val MakePlayer(int object, int index, bool person, bool multiplayer) {
        // The player index and the person flag are set before the bindings are fetched, and both
        // groups of flags are cleared first so that they exist when a test reads them. otherPlayer
        // starts as -4, the runner's "no instance"; tests with two players link them afterwards.
        Val p = f().Call(fn::instance_create_depth, 0, 0, 0, f().AssetRef(REF_OBJECT, object));
        f().Of(p)[player] = index;
        f().Of(p)[isPlayer] = person ? 1 : 0;
        f().Of(p)[isMultiplayer] = multiplayer ? 1 : 0;
        f().Of(p)[baseState] = 0;
        f().Of(p)[otherPlayer] = -4;
        f().Of(p)[onMovingPlatform] = -4;  // the object batcher asks whether it rides a platform
        On(p, inputs_Clear);
        On(p, inputs_Menu_Clear);
        On(p, player_GetBindings, p);
        return p;
    }
    // Runs a script with the instance as self and gives back its result, or undefined if the With
    // loop visits nothing. Pass a single instance: the arguments are forwarded inside the loop, so
    // a second round could find them already moved from.
    template <class... A>
    Val On(const Val& inst, kwl::Script& script, A&&... args) {
        Val result;
        for (auto each : f().With(inst)) result = f().Call(script, static_cast<A&&>(args)...);
        return result;
    }
    double Get(const Val& inst, kwl::Var& v) { return Real(f().Of(inst)[v]); }
    // Entries 0 and 1 are the keyboard's, 2 and 3 the gamepad's.
    double Slot(const Val& inst, int i) { return Real(f().Of(inst)[act_Glide_Slot][i]); }
    // Slots 0 and 1 hold key codes, slots 2 and 3 gamepad codes, and -1 marks an empty slot. A
    // gamepad code ending in .5 is the positive side of an axis: 32785.5 is axis 32785 pushed
    // right, 32785 the same axis pushed left.
    double Binding(const kwl::Global& array, int slot) { return Real(f().global[array][slot]); }

    // The poll is what turns the key event into state that the scripts can read, so a script run
    // right after Down already sees the key.
    void Down(int key) {
        IO_OnKeyDown(key, 0, false);
        m_keys.push_back(key);
        IO_Poll();
    }
    // The key stays in m_keys; TearDown copes with releasing it again.
    void Up(int key) {
        IO_OnKeyUp(key, 0);
        IO_Poll();
    }

    std::vector<int> m_keys;
    BuiltinRoutine m_focus = nullptr;
    BuiltinRoutine m_vibration = nullptr;
    BuiltinRoutine m_axis = nullptr, m_button = nullptr, m_pressed = nullptr;
    // The runner's pads replaced by one stick and one button of the test's.
    void FakePad(double axis, bool button) {
        // May be called repeatedly within a test to change the readings, since the originals were
        // stored in SetUp and are not fetched again here.
        g_axis = axis;
        g_button = button;
        Builtin_Rebind("gamepad_axis_value", AxisValue);
        Builtin_Rebind("gamepad_button_check", ButtonHeld);
        Builtin_Rebind("gamepad_button_check_pressed", ButtonHeld);
    }
};

// The keyboard's groups in the five device arrangements: which player a
// movement key (left arrow, slot 0; A, slot 1) and the pause key reach.
TEST_F(GameInput, EachArrangementGivesTheKeyboardGroupsToTheRightPlayers) {
    struct Case {
        const char* name;
        bool multiplayer;
        int p1, p2;
        bool leftArrow[2], keyA[2], pause[2];
    };
    // Devices are 0 for the keyboard and 1 for a gamepad. Only when both players use the keyboard
    // is it divided: the left arrow moves player 0 and A moves player 1. Otherwise both groups go
    // to one player, which is player 0 even when both are on gamepads. Pause reaches both players
    // when their devices are the same.
    const Case cases[] = {
        {"one player", false, 0, 0, {true, false}, {true, false}, {true, false}},
        {"both on gamepads", true, 1, 1, {true, false}, {true, false}, {true, true}},
        {"both on the keyboard", true, 0, 0, {true, false}, {false, true}, {true, true}},
        {"player 0 keyboard, player 1 gamepad", true, 0, 1, {true, false}, {true, false}, {true, false}},
        {"player 0 gamepad, player 1 keyboard", true, 1, 0, {false, true}, {false, true}, {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f().global[g::option_Controls_P1Device] = c.p1;
        f().global[g::option_Controls_P2Device] = c.p2;
        Val players[2] = {MakePlayer(697, 0, true, c.multiplayer), MakePlayer(698, 1, c.multiplayer, c.multiplayer)};
        // The link can only be made once both exist, and it is needed in both directions because
        // each player runs inputs_Player in turn.
        f().Of(players[0])[otherPlayer] = players[1];
        f().Of(players[1])[otherPlayer] = players[0];
        // Both players are read while the key is still down, and it is released before the next
        // key, so the A check cannot be satisfied by the left arrow. The want parameter is really
        // a plain pointer, which is why the callers cast away const.
        auto run = [&](int key, bool want[2], kwl::Var& flag) {
            Down(key);
            for (int i = 0; i < 2; ++i) {
                On(players[i], inputs_Player);
                EXPECT_EQ(Get(players[i], flag), want[i] ? 1 : 0) << "key " << key << " player " << i;
            }
            Up(key);
        };
        run(kLeftArrow, const_cast<bool*>(c.leftArrow), act_Left);
        run(kKeyA, const_cast<bool*>(c.keyA), act_Left);
        run(kEscape, const_cast<bool*>(c.pause), act_Pause);
        // Without this the players of one row would still exist while the next row's pair is
        // tested.
        for (const Val& p : players) f().Call(fn::instance_destroy, p);
    }
}

TEST_F(GameInput, GlideFromTheKeyboardMarksTheKeyboardSlotsAndFlagsClearFromFrame32) {
    Val p = MakePlayer(697, 0, true, false);
    // Z alone marks both keyboard entries of the glide array, although the default key in glide's
    // slot 1 is 74. The entries tell which kind of device asked for the glide, not which of its
    // two keys.
    Down(kKeyZ);
    On(p, inputs_Player);
    EXPECT_EQ(Get(p, act_Attack), 1);
    EXPECT_EQ(Get(p, act_Glide), 1);
    EXPECT_EQ(Slot(p, 0), 1);
    EXPECT_EQ(Slot(p, 1), 1);
    EXPECT_EQ(Slot(p, 2), 0);
    EXPECT_EQ(Slot(p, 3), 0);
    Up(kKeyZ);
    On(p, inputs_Player);
    EXPECT_EQ(Get(p, act_Attack), 0);
    EXPECT_EQ(Get(p, act_Glide), 0);

    // Frames 30 and 31 do not clear first: a key flag of the last frame stays.
    f().global[g::frameCount_Room] = 31;
    Down(kSpace);
    On(p, inputs_Player);
    Up(kSpace);
    On(p, inputs_Player);
    EXPECT_EQ(Get(p, act_Jump), 1);

    // Just started: nothing changes without the force flag.
    f().global[g::room_JustStarted] = 1;
    // 7 is a value that no input pass writes, so finding it again shows that the call neither
    // cleared nor set the entry.
    f().Of(p)[act_Glide_Slot][0] = 7;
    On(p, inputs_Player);
    EXPECT_EQ(Slot(p, 0), 7);
}

TEST_F(GameInput, TheKeyTableAndItsQueriesFindTheFirstRow) {
    EXPECT_EQ(Real(f().global[g::input_ArrayLength]), 129);
    // The arrow keys are described by a number instead of a text, hence Real here and Text for the
    // ordinary keys below.
    EXPECT_EQ(Real(f().Call(inputs_GetDescription, 37)), 0);
    EXPECT_EQ(Real(f().Call(inputs_GetDescription, 40)), 2);
    EXPECT_EQ(Text(f().Call(inputs_GetDescription, 45)), "-");
    EXPECT_EQ(Text(f().Call(inputs_GetDescription, 46)), ".");
    EXPECT_EQ(Text(f().Call(inputs_GetDescription, 219)), "[");
    EXPECT_EQ(Text(f().Call(inputs_GetDescription, 92)), "\\");
    EXPECT_EQ(Text(f().Call(inputs_GetDescription, 115)), "F4");
    EXPECT_EQ(Text(f().Call(inputs_GetDescription, 101)), "NUM 5");
    EXPECT_EQ(Text(f().Call(inputs_GetDescription, 32785)), "");
    // A stick code has an empty description and yet is a valid binding, so an empty text must not
    // be taken to mean that a code is unknown. Compare 17, which is refused.
    EXPECT_EQ(Text(f().Call(inputs_GetDescription, 32785.5)), "");
    EXPECT_EQ(Real(f().Call(inputs_ValidBinding, 32785.5)), 1);
    EXPECT_EQ(Real(f().Call(inputs_ValidBinding, 17)), 0);
    EXPECT_EQ(Real(f().Call(getBinding, "Z"_s)), 90);
    EXPECT_EQ(Real(f().Call(getBinding, "-"_s)), 45);
    // Lower case is not folded to upper case: "a" gives its own character code 97, not the 65 of
    // the A key.
    EXPECT_EQ(Real(f().Call(getBinding, "a"_s)), 97);
    EXPECT_EQ(Real(f().Call(getBinding, 200)), 0);
    // For an axis the whole code comes back with its fraction cut off, not rounded, so 32788.9
    // gives 32788. Buttons such as 32769 give -4. With the second argument true, a code with a
    // fraction gives -4 as well, while -1 is passed through.
    EXPECT_EQ(Real(f().Call(isAxis, 32786.5)), 32786);
    EXPECT_EQ(Real(f().Call(isAxis, 32786.5, true)), -4);
    EXPECT_EQ(Real(f().Call(isAxis, 32769)), -4);
    EXPECT_EQ(Real(f().Call(isAxis, -1, true)), -1);
    EXPECT_EQ(Real(f().Call(isAxis, 32788.9)), 32788);

    f().Call(undefineKeys);
    EXPECT_EQ(Real(f().Call(inputs_ValidBinding, 65)), 0);
    EXPECT_EQ(Text(f().Call(inputs_GetDescription, 65)), "");
    EXPECT_EQ(Real(f().Call(getBinding, 65)), 0);
}

TEST_F(GameInput, DefaultsFillTheArraysAndKeepTheFontWhenAsked) {
    EXPECT_EQ(Binding(g::binding_Right, 3), 32785.5);
    EXPECT_EQ(Binding(g::binding_Attack, 0), 90);
    EXPECT_EQ(Binding(g::binding_Glide, 1), 74);
    EXPECT_EQ(Binding(g::binding_Pause, 1), -1);
    EXPECT_EQ(Binding(g::binding_Confirm, 2), 32769);
    EXPECT_EQ(Binding(g::binding_Cancel, 2), 32770);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(Binding(g::binding_Heal, s), -1);

    // On platform 1 the gamepad becomes the last used device and the chosen font survives without
    // being asked for, whereas the rumble strength still goes from 9 back to 5.
    f().global[g::targetPlatform] = 1;
    f().global[g::option_Controls_ControllerFont] = 2;
    f().global[g::option_Controls_ControllerRumble] = 9;
    f().Call(defineDefaultControls);
    EXPECT_EQ(Real(f().global[g::controls_LastDevice]), 1);
    EXPECT_EQ(Real(f().global[g::option_Controls_ControllerFont]), 2);
    EXPECT_EQ(Real(f().global[g::option_Controls_ControllerRumble]), 5);
    f().global[g::targetPlatform] = 0;
    // On platform 0 the argument decides: with 1 the font stays 2, and the call without it below
    // puts the font back to 0.
    f().Call(defineDefaultControls, 1);
    EXPECT_EQ(Real(f().global[g::controls_LastDevice]), 0);
    EXPECT_EQ(Real(f().global[g::option_Controls_ControllerFont]), 2);
    f().Call(defineDefaultControls);
    EXPECT_EQ(Real(f().global[g::option_Controls_ControllerFont]), 0);
}

// A rebind reaches the global array, the players' copies and the library's
// gamepad bindings; menu conflicts and unknown codes are refused.
TEST_F(GameInput, ARebindReachesTheArraysThePlayersAndTheLibrary) {
    gametest::ScriptSwap save(settings_Save, CountSave);
    // The player must exist before the rebind, since the test checks that the new code also
    // reaches a copy made earlier.
    Val p = MakePlayer(697, 0, true, false);
    Val menu = f().Call(fn::instance_create_depth, 0, 0, 0, f().AssetRef(REF_OBJECT, 511));
    Val controller = f().Call(fn::instance_create_depth, 0, 0, 0, f().AssetRef(REF_OBJECT, 1288));
    f().Of(menu)[drawInput] = 0;
    f().Of(controller)[rebind_Timeout] = 0;
    // The menu loop is the inner one, so the script runs as the menu with the controller as the
    // other instance. Both are needed: the wait changes drawInput on the menu and rebind_Timeout
    // on the controller.
    auto rebind = [&](const Val& code, int slot, int label) {
        Val result;
        for (auto c : f().With(controller)) {
            for (auto m : f().With(menu)) result = f().Call(inputs_Rebind, code, slot, label);
        }
        return Real(result);
    };

    // Code 0 means that no input has come yet. The call returns 0 and moves the timeout on by one;
    // a return of 1 ends the wait, whether the code was accepted or refused.
    EXPECT_EQ(rebind(0, 2, 157), 0);  // waiting
    EXPECT_EQ(Real(f().Of(menu)[drawInput]), 15);
    EXPECT_EQ(Real(f().Of(controller)[rebind_Timeout]), 1);

    EXPECT_EQ(rebind(32772, 2, 157), 1);  // jump on face 4
    EXPECT_EQ(Binding(g::binding_Jump, 2), 32772);
    EXPECT_EQ(Real(f().Of(p)[binding_Jump][2]), 32772);
    EXPECT_EQ(g_saves, 1);
    Val bound = f().Call(input_binding_get, "jump"_s, 0, 0, "gamepad"_s);
    EXPECT_EQ(Text(bound[type]), "gamepad button");
    EXPECT_EQ(Real(bound[value]), 32772);

    EXPECT_EQ(rebind(13, 0, 151), 1);  // confirm onto its own key: refused
    EXPECT_EQ(rebind(32785.5, 3, 146), 1);  // menu up onto menu left's axis: refused
    EXPECT_EQ(Binding(g::binding_Menu_Up, 3), 32786);
    EXPECT_EQ(rebind(200, 0, 157), 1);  // not in the key table: refused
    EXPECT_EQ(Binding(g::binding_Jump, 0), 32);
    // Still the single save from the jump rebind: none of the three refusals wrote the settings.
    EXPECT_EQ(g_saves, 1);
    EXPECT_EQ(rebind(13, 1, 157), 1);  // jump onto confirm's key: gameplay is not conflict-tested
    EXPECT_EQ(Binding(g::binding_Jump, 1), 13);
    EXPECT_EQ(rebind(-1, 1, 152), 1);  // clearing cancel's second key
    EXPECT_EQ(Binding(g::binding_Cancel, 1), -1);
    // The three saves are jump on the pad, jump on key 13 and the cleared cancel key. Clearing
    // with -1 counts as a real change, although -1 is not a key.
    EXPECT_EQ(g_saves, 3);
}

TEST_F(GameInput, PlayerBindingsSortGamepadSlotsIntoButtonAndAxisAlternates) {
    Val p = MakePlayer(697, 0, true, false);
    // Slot 2 of a binding array reaches the library as alternate 0 and an axis in slot 3 as
    // alternate 3. The half in a code becomes a direction: 32785.5 for right is stored as axis
    // 32785 with axis_negative false, and 32785 for left as the same axis with it true.
    struct Case {
        const char* verb;
        int alternate;
        const char* type;
        double value;
        bool negative;
    };
    // left: slot 2 gp_padl, slot 3 gp_axislh; right: slot 3 is gp_axislh + 0.5.
    const Case cases[] = {
        {"left", 0, "gamepad button", 32783, false},
        {"left", 3, "gamepad axis", 32785, true},
        {"right", 3, "gamepad axis", 32785, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb);
        Val b = f().Call(input_binding_get, String(c.verb), 0, c.alternate, "gamepad"_s);
        EXPECT_EQ(Text(b[type]), c.type);
        EXPECT_EQ(Real(b[value]), c.value);
        // Compared as a string because c.type is a char pointer, where == would compare addresses.
        // Buttons are left out, as the direction only matters for an axis.
        if (std::string(c.type) == "gamepad axis") {
            EXPECT_EQ(IsTrue(b[axis_negative]), c.negative);
        }
    }
}

TEST_F(GameInput, RumbleScalesCountsDownAndEvenTheShortestStops) {
    Val p = MakePlayer(697, 0, true, false);
    // Rumble needs both a gamepad as the last used device and a pad assigned to the player; the
    // end of this test takes them away one at a time. Pad 2 differs from the player's index 0, so
    // the recorded index shows that the pad number was passed on.
    f().global[g::controls_LastDevice] = 1;
    f().global[g::controls_Gamepad][0] = 2;

    On(p, gamepad_Vibrate, 1, 1, 0.2);
    EXPECT_EQ(g_motor[0], 2);
    EXPECT_DOUBLE_EQ(g_motor[1], 0.5);
    EXPECT_DOUBLE_EQ(g_motor[2], 0.5);
    int calls = 0;
    // Each stop call counts off one frame. The limit of 100 keeps the test from hanging if the
    // motors never fall silent.
    while (g_motor[1] > 0 && calls < 100) {
        On(p, gamepad_Vibrate_Stop);
        ++calls;
    }
    // 0.2 seconds at 60 frames a second is 12 calls.
    EXPECT_EQ(calls, 12);

    // 1/120 s or less: the next stop call still silences the motors.
    for (double seconds : {1.0 / 120, 0.001, 0.0}) {
        SCOPED_TRACE(seconds);
        // In frames these lengths are 0.5, 0.06 and 0. The motors still have to start each time,
        // so a length that comes to less than one frame must not be treated as no rumble at all.
        On(p, gamepad_Vibrate, 1, 1, seconds);
        EXPECT_GT(g_motor[1], 0);
        On(p, gamepad_Vibrate_Stop);
        EXPECT_EQ(g_motor[1], 0);
    }

    // A forced stop silences at once; a forced stop when idle does nothing.
    On(p, gamepad_Vibrate, 1, 0.4, 1);
    On(p, gamepad_Vibrate_Stop, 1);
    EXPECT_EQ(g_motor[1], 0);
    // Back to the "no call" mark. Checking the strengths would not be enough here, as a needless
    // call with zero strength would look the same as silence.
    g_motor[0] = -1;
    On(p, gamepad_Vibrate_Stop, 1);
    EXPECT_EQ(g_motor[0], -1);

    // After keyboard use, or without a gamepad, nothing starts.
    f().global[g::controls_LastDevice] = 0;
    On(p, gamepad_Vibrate, 1, 1, 1);
    EXPECT_EQ(g_motor[0], -1);
    f().global[g::controls_LastDevice] = 1;
    f().global[g::controls_Gamepad][0] = -1;
    On(p, gamepad_Vibrate, 1, 1, 1);
    EXPECT_EQ(g_motor[0], -1);
    // A refused start leaves no countdown behind that a later stop call would act on.
    EXPECT_EQ(Real(f().global[g::controls_Gamepad_Rumble][0]), 0);
}

TEST_F(GameInput, ClearsCountsAndAnyButton) {
    Val p = MakePlayer(697, 0, true, false);
    f().Of(p)[act_Jump] = 1;
    f().Of(p)[act_Left] = 1;
    f().Of(p)[act_Confirm] = 1;
    // Three flags are set but the count is 2: confirm is a menu flag and is not counted.
    EXPECT_EQ(Real(On(p, inputs_Check)), 2);
    // A plain number in place of the array, so the clear has to build the four entries anew and
    // cannot merely zero existing ones. The confirm flag outlives it, which is why MakePlayer
    // calls inputs_Menu_Clear as well.
    f().Of(p)[act_Glide_Slot] = 5;
    On(p, inputs_Clear);
    EXPECT_EQ(Real(f().Call(fn::array_length, f().Of(p)[act_Glide_Slot])), 4);
    EXPECT_EQ(Get(p, act_Confirm), 1);
    EXPECT_EQ(Real(f().Call(gamepad_AnyButton, -1)), -1);
    EXPECT_FALSE(IsTrue(f().Call(gamepad_AnyButton, 99)));
    // The script file publishes its routines as global methods.
    EXPECT_TRUE(IsMethod(f().global[g::inputs_Player]));
    EXPECT_TRUE(IsMethod(f().global[g::player_GetBindings]));
    EXPECT_FALSE(IsTrue(f().Call(isFrac, 0)));
    EXPECT_TRUE(IsTrue(f().Call(isFrac, 0.5)));
}

TEST_F(GameInput, InputDetectedKeepsTheDeadZoneInsideZeroToOne) {
    struct Case {
        double sensitivity, minimum, code, axis;
        bool active;
    };
    // The dead zone is a tenth of the sensitivity, kept between about 0.05 and 0.95: at 0 a push
    // of 0.06 counts and 0.04 does not, at 10 it takes 0.96. The minimum can only raise it, so 5
    // with 0.7 rejects 0.65 and accepts 0.75. A minimum of 1.2 is capped too, since otherwise no
    // push could ever reach it.
    const Case cases[] = {
        {5, 0, 32785, -0.6, true},    {5, 0, 32785, -0.4, false},  {5, 0, 32785.5, 0.6, true},
        {5, 0, 32785.5, -0.6, false}, {0, 0, 32785.5, 0.06, true}, {0, 0, 32785.5, 0.04, false},
        {10, 0, 32786, -0.96, true},  {10, 0, 32786, -0.94, false}, {5, 1.2, 32786, -0.96, true},
        {5, 0.7, 32786, -0.65, false}, {5, 0.7, 32786, -0.75, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sensitivity << " " << c.minimum << " " << c.code << " " << c.axis);
        f().global[g::option_Controls_ControllerStickSensitivity] = c.sensitivity;
        // Reset for each row, so that a 1 afterwards can only come from this call. A rejected push
        // must leave the last device alone.
        f().global[g::controls_LastDevice] = 0;
        FakePad(c.axis, false);
        EXPECT_EQ(IsTrue(f().Call(gamepad_InputDetected, 0, c.code, undefined, c.minimum)), c.active);
        EXPECT_EQ(Real(f().global[g::controls_LastDevice]), c.active ? 1 : 0);
    }
    FakePad(0, true);
    EXPECT_TRUE(IsTrue(f().Call(gamepad_InputDetected, 0, 32769)));
    EXPECT_TRUE(IsTrue(f().Call(gamepad_InputDetected, 0, 32769, 1)));
}

TEST_F(GameInput, TheRebindScanReportsTheDpadFirstAndAStickSideWithItsHalf) {
    // SetUp does not store these two routines, so the test has to fetch them itself and put them
    // back at its end.
    BuiltinRoutine connected = nullptr, count = nullptr;
    Builtin_GetEntry(fn::gamepad_is_connected.id, nullptr, &connected, nullptr);
    Builtin_GetEntry(fn::gamepad_get_device_count.id, nullptr, &count, nullptr);
    Builtin_Rebind("gamepad_is_connected", Connected);  // slot 0 only
    Builtin_Rebind("gamepad_get_device_count", OneSlot);
    gametest::ScriptSwap pressed(input_gamepad_check_pressed, inputtest::Answer<&g_libPressed>);
    gametest::ScriptSwap value(input_gamepad_value, inputtest::Answer<&g_libValue>);
    struct Case {
        bool pressed;
        double value, sensitivity, want;
    };
    // In the first row all buttons read as pressed, so 32781 shows that the d-pad is tried before
    // the lower-numbered face buttons. All axes read alike too, so 32785 is simply the first one
    // scanned, with .5 added for a positive push. At sensitivity 0 even 0.01 is reported: the
    // lower limit that gamepad_InputDetected keeps does not apply here.
    const Case cases[] = {
        {true, 0, 5, 32781}, {false, 0.6, 5, 32785.5}, {false, -0.6, 5, 32785},
        {false, 0.4, 5, 0},  {false, 0.01, 0, 32785.5},
    };
    Val p = MakePlayer(697, 0, true, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pressed << " " << c.value << " " << c.sensitivity);
        g_libPressed = c.pressed;
        g_libValue = c.value;
        f().global[g::option_Controls_ControllerStickSensitivity] = c.sensitivity;
        EXPECT_EQ(Real(f().Call(check_GamePadInputs)), c.want);
    }
    // Nothing is scanned without a person-controlled player.
    g_libPressed = true;
    f().Of(p)[isPlayer] = 0;
    EXPECT_EQ(Real(f().Call(check_GamePadInputs)), 0);
    Builtin_Rebind("gamepad_is_connected", connected);
    Builtin_Rebind("gamepad_get_device_count", count);
    // These outlive the test, so they are emptied to keep values of this run from reaching the
    // next.
    g_libPressed = undefined;
    g_libValue = undefined;
}

TEST_F(GameInput, AnyButtonCountsAStickPastHalfAndAHeldButton) {
    // The limit itself does not count: 0.5 is still at rest and 0.51 is input.
    FakePad(0.5, false);
    EXPECT_FALSE(IsTrue(f().Call(gamepad_AnyButton, 0)));
    FakePad(0.51, false);
    EXPECT_TRUE(IsTrue(f().Call(gamepad_AnyButton, 0)));
    FakePad(0, true);
    EXPECT_TRUE(IsTrue(f().Call(gamepad_AnyButton, 0)));
}

TEST_F(GameInput, ALostPadPausesOnlyOutsideCutscenesAndTheFontFollowsThePadType) {
    Val p = MakePlayer(697, 0, true, false);
    // During a cutscene the lost pad is left assigned, so the loss is not forgotten: the first
    // call after the cutscene raises pause once and sets the assignment to -1.
    f().global[g::controls_Gamepad][0] = 5;  // not connected
    f().global[g::cutscene] = 1;
    On(p, inputs_Player);
    EXPECT_EQ(Get(p, act_Pause), 0);
    EXPECT_EQ(Real(f().global[g::controls_Gamepad][0]), 5);
    f().global[g::cutscene] = 0;
    On(p, inputs_Player);
    EXPECT_EQ(Get(p, act_Pause), 1);
    EXPECT_EQ(Real(f().global[g::controls_Gamepad][0]), -1);
    EXPECT_EQ(Real(f().global[g::option_Controls_ControllerFontAuto]), 1);  // "unknown"

    g_padType_value = "ps4"_s;
    {
        gametest::ScriptSwap swap(input_gamepad_get_type, inputtest::Answer<&g_padType_value>);
        On(p, inputs_Player);
        EXPECT_EQ(Real(f().global[g::option_Controls_ControllerFontAuto]), 2);
        // Set to 0 so that another look at the pad type would show up as 2. The key press switches
        // the last device to the keyboard, and the font is then left alone.
        f().global[g::option_Controls_ControllerFontAuto] = 0;
        f().global[g::controls_LastDevice] = 1;
        Down(kKeyZ);
        On(p, inputs_Player);
        EXPECT_EQ(Real(f().global[g::option_Controls_ControllerFontAuto]), 0);
        EXPECT_EQ(Real(f().global[g::controls_LastDevice]), 0);
    }
    // Emptied only after the block above has ended and the swapped script no longer reads it.
    g_padType_value = undefined;
}

TEST_F(GameInput, TheInteractionGuardAndTheJumpRecord) {
    Val p = MakePlayer(697, 0, true, false);
    f().Of(p)[sprite_index] = f().AssetRef(REF_SPRITE, 1);
    // Escape and enter go down on the same frame: pause and confirm.
    auto pauseAndConfirm = [&] {
        // Down is not used here because it polls after each key, which would spread the two
        // presses over separate polls. Both keys are released after the script has run, so the
        // next round starts with new presses.
        for (int key : {kEscape, 13}) {
            IO_OnKeyDown(key, 0, false);
            m_keys.push_back(key);
        }
        IO_Poll();
        On(p, inputs_Player);
        Up(kEscape);
        Up(13);
    };
    pauseAndConfirm();
    EXPECT_EQ(Get(p, act_Pause), 1);
    EXPECT_EQ(Get(p, act_Confirm), 1);
    // Next to an interaction point the pause is its, the menu flags stay.
    f().Call(fn::instance_create_depth, 0, 0, 0, f().AssetRef(REF_OBJECT, 1210));
    pauseAndConfirm();
    EXPECT_EQ(Get(p, act_Pause), 0);
    EXPECT_EQ(Get(p, act_Confirm), 1);

    f().global[g::stageType_OnEntry] = 3;
    Down(kSpace);
    On(p, inputs_Player);
    EXPECT_EQ(Get(p, act_Jump), 1);
    EXPECT_EQ(Real(f().global[g::achievement_JumpFlag]), 0);
    // Only the stage type changes while space stays held from above, so the jump record can differ
    // between the two calls for no other reason: type 3 leaves it at 0, type 4 sets it.
    f().global[g::stageType_OnEntry] = 4;
    On(p, inputs_Player);
    EXPECT_EQ(Real(f().global[g::achievement_JumpFlag]), 1);
}

TEST_F(GameInput, SwitchingAPlayerOffSwapsTheCharactersWhenOnlyTheFirstIsOut) {
    f().global[g::controls_Active] = 1;
    f().global[g::player_Active] = 1;
    struct Case {
        int dead0, dead1;
        int character0, dead0After, dead1After;
    };
    // In the first row player 0 is dead and player 1 alive. Switching player 1 off would leave
    // only a dead character, so the two trade places: slot 0 gets character 20 and is alive, slot
    // 1 is dead. With both dead or both alive, character 10 stays. Slot 1 ends up inactive in all
    // three rows.
    const Case cases[] = {{1, 0, 20, 0, 1}, {1, 1, 10, 1, 1}, {0, 0, 10, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dead0 << c.dead1);
        f().global[g::player_isDead] = c.dead0;
        f().global[g::player_isDead][1] = c.dead1;
        f().global[g::player_isDead][0] = c.dead0;
        f().global[g::player_Character] = 10;
        f().global[g::player_Character][1] = 20;
        f().global[g::player_Character][0] = 10;
        f().Call(player_Controls, 0, 1);
        EXPECT_EQ(Real(f().global[g::player_Character][0]), c.character0);
        EXPECT_EQ(Real(f().global[g::player_isDead][0]), c.dead0After);
        EXPECT_EQ(Real(f().global[g::player_isDead][1]), c.dead1After);
        EXPECT_EQ(Real(f().global[g::controls_Active][1]), 0);
        EXPECT_EQ(Real(f().global[g::player_Active][1]), 0);
    }
}

}  // namespace

namespace {

// With one pad plugged in before the runner starts.
class GameInputPad : public GameInput {
protected:
    // The pad is attached before XInput_Init so that the runner finds it when it starts looking,
    // and the shared SetUp follows. If attaching fails, the assertion ends SetUp and the test body
    // is skipped.
    void SetUp() override {
        m_pad = padtest::VirtualPad_Attach({"Test Xbox Pad", 0x045E, 0x028E, 6, 11, 1, true});
        ASSERT_GE(m_pad, 0);
        XInput_Init();
        GameInput::SetUp();
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when m_pad can still be negative and there is
        // nothing to detach.
        if (m_pad >= 0) padtest::VirtualPad_Detach(m_pad);
        GameInput::TearDown();
    }
    int m_pad = -1;
};

// The player that wants a gamepad claims the one showing input, and the
// pad's button then drives that player's flags alone.
TEST_F(GameInputPad, TheRightPlayerClaimsThePadAndItsButtonsDriveThatPlayerOnly) {
    struct Case {
        const char* name;
        bool multiplayer;
        int p1, p2;
        int claimer;
    };
    // A single player, or two who both prefer the same device, leaves the pad to player 0. Player
    // 1 gets it only by asking for a gamepad while player 0 does not.
    const Case cases[] = {
        {"both on gamepads", true, 1, 1, 0},
        {"both on the keyboard", true, 0, 0, 0},
        {"player 0 keyboard, player 1 gamepad", true, 0, 1, 1},
        {"player 0 gamepad, player 1 keyboard", true, 1, 0, 0},
        {"one player", false, 0, 0, 0},
    };
    // Pads are the game's to hand out: the library gives none by itself.
    f().Call(input_source_mode_set, 0);
    for (int i = 0; i < 14; ++i) Step();  // the library makes the pad's record
    // Read at once rather than a quarter second after it was plugged in.
    Val record = State()[gamepads_][0];
    ASSERT_TRUE(IsStruct(record));
    // Placing the start 1000 before the connection makes the library's waiting time already over.
    record[scan_start_time_] = Real(record[connection_time_]) - 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f().global[g::option_Controls_P1Device] = c.p1;
        f().global[g::option_Controls_P2Device] = c.p2;
        Val players[2] = {MakePlayer(697, 0, true, c.multiplayer), MakePlayer(698, 1, c.multiplayer, c.multiplayer)};
        f().Of(players[0])[otherPlayer] = players[1];
        f().Of(players[1])[otherPlayer] = players[0];
        f().Call(player_Controllers, undefined);
        bool jumped[2] = {false, false};
        // The button is set once and then held for n frames. Both players are read after each
        // frame and the results are gathered, so a jump flag that is up for just one of those
        // frames is still noticed.
        auto frames = [&](int n, bool held) {
            padtest::VirtualPad_SetButton(m_pad, 0, held);  // face 1: jump
            for (int frame = 0; frame < n; ++frame) {
                Step();
                for (int p = 0; p < 2; ++p) {
                    On(players[p], inputs_Player);
                    if (Get(players[p], act_Jump) != 0) jumped[p] = true;
                }
            }
        };
        // The press that claims the pad is taken by the claim; the next one
        // jumps.
        frames(2, true);
        frames(2, false);
        // Forgets anything seen during the claiming press, so that only the second press is
        // judged.
        jumped[0] = jumped[1] = false;
        frames(3, true);
        frames(1, false);
        EXPECT_GE(Real(f().global[g::controls_Gamepad][c.claimer]), 0);
        EXPECT_EQ(Real(f().global[g::controls_Gamepad][1 - c.claimer]), -1);
        EXPECT_TRUE(jumped[c.claimer]);
        EXPECT_FALSE(jumped[1 - c.claimer]);
        for (const Val& p : players) f().Call(fn::instance_destroy, p);
    }
}

// Only the left stick counts outside stages (stage type 0 or less); on a
// stage the right stick counts as well.
TEST_F(GameInputPad, AnyButtonCountsTheRightStickOnlyOnStages) {
    Step();
    // Most important for the rows that expect false: with no pad connected they would pass without
    // testing anything.
    ASSERT_TRUE(IsTrue(f().Call(fn::gamepad_is_connected, 0)));
    struct Case {
        const char* what;
        int axis;  // the pad's axis: 0 and 1 the left stick, 3 and 4 the right
        int16_t value;
        double stageType;
        bool any;
    };
    // A full push is 32767, so half is 16383.5: 16383 stays just below it and 16384 is just above.
    // The sign makes no difference, as the rows with -32768 show.
    const Case cases[] = {
        {"left stick just under half", 0, 16383, 0, false},
        {"left stick just past half", 0, 16384, 0, true},
        {"left stick up, off stages", 1, -32768, -1, true},
        {"right stick right, stage type 0", 3, 32767, 0, false},
        {"right stick down, stage type -1", 4, 32767, -1, false},
        {"right stick right, stage type 1", 3, 32767, 1, true},
        {"right stick up, stage type 4", 4, -32768, 4, true},
        {"right stick just under half, stage type 4", 3, 16383, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All four axes are written for each row, which returns the stick pushed in the previous
        // row to its centre.
        for (int axis : {0, 1, 3, 4}) padtest::VirtualPad_SetAxis(m_pad, axis, axis == c.axis ? c.value : 0);
        Step();
        // Set after the frame and directly before the query, so nothing that runs during Step can
        // change the stage type first.
        f().global[g::stageType] = c.stageType;
        EXPECT_EQ(IsTrue(f().Call(gamepad_AnyButton, 0)), c.any);
    }
}

}  // namespace
