// Pads of every kind the input library tells apart, played as a person with
// a drawer full of pads plays them: the game started with the controller
// files a player may put beside it (a controller database, saved with a
// byte-order mark, a type table and a blocklist with a row of one cell) and
// a database line in SDL_GAMECONTROLLERCONFIG; in the first
// stage one pad after another is plugged in, and its A press takes the
// player and jumps, each kind read through its own button layout, with the
// prompts' button style the kind has. The pads the blocklist names, and the
// devices that are no game pads, are ignored: their presses take nobody and
// move nothing. On the title screen: a pad's stick at the prompt opens the
// menu, and a landing's rumble stops when the player touches a file card.
// A Stadia pad whose trigger shows as an axis of its own when pulled is
// read with analogue triggers from then on.
// And, on the keyboard: the first stage's twister secret, which unlocks the
// whole game, and two-player play switched off with the first player's
// character knocked out, which leaves the one still standing in the first
// player's hands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "tests/game/rooms/PadPlay.h"
#include "tests/support/ScopedEnv.h"

namespace {

namespace a = game::assets;
using kwl::Val;

constexpr int32_t kFirst = a::kPlayerOne;
// The automatic button styles: the generic one, PlayStation's and Nintendo's.
constexpr double kGeneric = 1;
constexpr double kPlayStation = 2;
constexpr double kNintendo = 3;
// Frames the steps may take.
constexpr int kRestFrames = 240;
constexpr int kPadFrames = 100;
constexpr int kTitleFrames = 400;
constexpr int kMenuFrames = 60;
// Keys of the default controls.
constexpr int kLeftKey = 37;
constexpr int kRightKey = 39;
constexpr int kDownKey = 40;
constexpr int kJoinFrames = 2400;
constexpr int kPoseFrames = 400;
constexpr int kRoomChangeFrames = 600;
constexpr int kEnterKey = 13;
constexpr int kEscapeKey = 27;
constexpr int kJumpKey = 32;
// The run into the interactions room's enemies: a hop every so many frames,
// at most so long; then frames for the knock-out to play out. A walk this
// long moves a character at least kWalked.
constexpr int kHopEvery = 30;
constexpr int kRunFrames = 900;
constexpr int kSettleFrames = 120;
constexpr int kWalkFrames = 30;
constexpr double kWalked = 16;
// Menu rows by their label key: the pause menu's options, the options'
// two-player page and its switch.
constexpr double kOptionsRow = 131;
constexpr double kMultiplayerPageRow = 210;
constexpr double kTwoPlayersRow = 211;
// The story events the unlock puts behind the player, and what each holds
// then.
constexpr struct {
    int event;
    double value;
} kUnlockedEvents[] = {{4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 2}};
// How far into the twister secret's zone the duck walks back.
constexpr double kInZone = 40;
// A short hop: A held this long.
constexpr int kHopHeld = 3;
// The title prompt's phase while it waits for a press, and how close to its
// place it takes one.
constexpr double kPromptWaiting = 60;
constexpr double kPressable = 20;
constexpr double kJumpRise = 16;
// The runner's game pad slots.
constexpr int kSlots = 12;
// Pads plugged in at a time beside the one in hand.
constexpr size_t kHandful = 7;

// The files beside the game. The database's line for the database pad puts
// A on raw button 5, where no other layout has it; its Mac line and the
// comment are passed over. The database was saved by an editor that puts
// a byte-order mark in front of its first line, that pad's.
const char kDatabase[] =
    "\xEF\xBB\xBF"
    "030000003f3f00000103000000000000,Kiln Saturn Pad,a:b5,b:b4,x:b3,y:b2,back:b8,start:b9,guide:b10,"
    "leftshoulder:b6,rightshoulder:b7,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,-leftx:-a0,+leftx:+a0,lefty:a1~,"
    "-rightx:b10,+rightx:b11,-righty:h0.1,+righty:h0.4,lefttrigger:a2,righttrigger:+a5,misc9:b1,paddle1:x3,"
    "start:b9,platform:Linux,\n"
    "# Kiln pads\n"
    "030000003f3f00000103000000000000,Kiln Saturn Pad,a:b1,b:b0,platform:Mac OS X,\n"
    "030000003f3f00000103000000000000,Kiln Saturn Pad,a:b1,b:b0,platform:Android,\n"
    "030000003f3f00000103000000000000,Kiln Saturn Pad,a:b1,b:b0,platform:iOS,\n"
    // A second line for the same ids, and one for a pad's very GUID, which
    // wins over the ids; a line without its name is passed over.
    "030000003f3f00000103000001000000,Kiln Saturn Pad Rev B,a:b1,b:b0,platform:Linux,\n"
    "ff0000003f3f0000010d000000007601,Kiln Pad By GUID,a:b6,b:b0,platform:Linux,\n"
    "ff0000003f3f0000010d000000007601,Kiln Pad By GUID,a:b6,b:b0,start:b9,platform:Linux,\n"
    "030000003f3f00000000000000000000\n"
    // Two lines of pads without ids, filed by the head of their GUID (a
    // Windows line taken as a Linux one is), and one without a platform.
    "05000000abcdef0123456789abcdef01,Kiln Unnamed Pad,a:b0,b:b1,platform:Linux,\n"
    "05000000abcdef0123456789abcdef02,Kiln Unnamed Pad Rev B,a:b0,b:b1,platform:Windows,\n"
    "030000003f3f00000e01000000000000,Kiln Old Pad,a:b0,b:b1\n";
// The environment's line: A on raw button 7 of another pad, whose triggers
// are buttons 4 and 5.
const char kEnvironmentLine[] =
    "030000003f3f00000104000000000000,Kiln Env Pad,a:b7,b:b6,start:b9,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,"
    "dpright:h0.2,leftx:a0,lefty:a1,lefttrigger:b4,righttrigger:b5,platform:Linux";
// That pad's left trigger.
constexpr int kEnvironmentLeftTrigger = 4;
// Raw types by vendor and product (each id low byte first).
const char kTypes[] =
    "AppleController,3f3f0102\n"
    "HIDJoyConLeft,3f3f0202\n"
    "HIDJoyConRight,3f3f0302\n"
    "HIDAtariVCSClassic,3f3f0402\n"
    "HIDWiiRemote,3f3f0502\n"
    "HIDWiiClassic,3f3f0602\n";
// A row of one cell says nothing and is passed over.
const char kBlocklist[] =
    "windows\n"
    "windows,vid+pid,3f3f0105\n"
    "windows,description contains,kilnblocked\n"
    "windows,guid,ff0000003f3f0000010c000000007601\n";

// One kind of pad: how SDL sees it (its name, ids and counts), where its A
// button and its triggers are, the raw type the library gives it, and the
// button style the game's prompts take for it; a blocked one takes nobody.
struct Kind {
    const char* label;
    padtest::VirtualPadDesc desc;
    int a;
    int triggers[2];
    const char* rawType;
    double font;
    bool blocked;
};
const Kind kKinds[] = {
    // Told apart by their ids and counts, with layouts of their own.
    {"GameCube adapter", {"GameCube Adapter Port 1", 0x1234, 0xBEAD, 6, 12, 0, false}, 0, {-1, -1}, "CommunityGameCube",
     kNintendo, false},
    {"N64 pad", {"N64 Controller (Dinput)", 0x2563, 0x0575, 4, 13, 1, false}, 1, {-1, -1}, "CommunityN64", kGeneric,
     false},
    {"NeoGeo Mini", {"NEOGEO mini PAD", 0x2563, 0x0575, 2, 17, 0, false}, 1, {-1, -1}, "CommunityNeoGeoMini",
     kGeneric, false},
    {"Saturn pad of the Switch kind", {"SWITCH CO.,LTD. Retro-bit Controller", 0x2563, 0x0575, 4, 13, 1, false}, 0,
     {-1, -1}, "CommunityLikeSwitch", kNintendo, false},
    {"Anne Pro keyboard", {"Anne Pro 2", 0x04D9, 0xA293, 4, 12, 0, false}, 10, {0, 1}, "CommunityAnnePro", kGeneric,
     false},
    // Told apart by their names.
    {"Stadia pad", {"Stadia Controller", 0x3F3F, 0x0701, 6, 15, 1, true}, 0, {-1, -1}, "CommunityStadia", kGeneric,
     false},
    {"DualSense", {"DualSense Wireless Controller", 0x3F3F, 0x0801, 6, 15, 1, true}, 0, {4, 5}, "PS5Controller",
     kPlayStation, false},
    {"Joy-Con pair", {"Joy-Con (L/R)", 0x3F3F, 0x0901, 6, 15, 1, true}, 0, {4, 5}, "SwitchJoyConPair", kNintendo,
     false},
    {"GameCube-style pad", {"Wired Fight Pad Pro for Nintendo", 0x3F3F, 0x0A01, 6, 15, 1, true}, 0, {4, 5},
     "CommunityGameCube", kNintendo, false},
    {"8BitDo Ultimate", {"8BitDo Ultimate Wireless", 0x3F3F, 0x2001, 6, 15, 1, true}, 0, {4, 5}, "CommunityLikeXBox",
     kGeneric, false},
    {"8BitDo M30", {"8BitDo M30 gamepad", 0x3F3F, 0x2101, 6, 15, 1, true}, 0, {4, 5}, "CommunitySaturn", kGeneric,
     false},
    {"8BitDo P30", {"8BitDo P30 classic", 0x3F3F, 0x2201, 6, 15, 1, true}, 0, {4, 5}, "CommunityPSX", kPlayStation,
     false},
    {"8BitDo N64", {"8BitDo N64 Modkit", 0x3F3F, 0x2301, 6, 15, 1, true}, 0, {4, 5}, "CommunityN64", kGeneric, false},
    {"8BitDo Pro", {"8BitDo Pro 2", 0x3F3F, 0x2401, 6, 15, 1, true}, 0, {4, 5}, "Community8BitDo", kNintendo, false},
    {"SNES-style pad", {"Kiln SNES Pad", 0x3F3F, 0x2501, 6, 15, 1, true}, 0, {4, 5}, "CommunitySNES", kNintendo,
     false},
    {"Retroid handheld", {"Retroid Pocket", 0x3F3F, 0x2601, 6, 15, 1, true}, 0, {4, 5}, "CommunitySuperFamicom",
     kNintendo, false},
    {"Luna pad", {"Amazon Game Pad", 0x3F3F, 0x2701, 6, 15, 1, true}, 0, {4, 5}, "CommunityLuna", kGeneric, false},
    {"Ouya pad", {"OUYA Game Controller", 0x3F3F, 0x2801, 6, 15, 1, true}, 0, {4, 5}, "CommunityOuya", kGeneric,
     false},
    {"Steam pad", {"Kiln Steam Pad", 0x3F3F, 0x2901, 6, 15, 1, true}, 0, {4, 5}, "SteamController", kGeneric, false},
    {"PlayStation pad", {"Kiln PlayStation Classic", 0x3F3F, 0x2A01, 6, 15, 1, true}, 0, {4, 5}, "CommunityPSX",
     kPlayStation, false},
    {"left Joy-Con by name", {"Joy-Con (L)", 0x3F3F, 0x2B01, 6, 15, 1, true}, 0, {4, 5}, "SwitchJoyConLeft",
     kNintendo, false},
    {"right Joy-Con by name", {"Joy-Con (R)", 0x3F3F, 0x2C01, 6, 15, 1, true}, 0, {4, 5}, "SwitchJoyConRight",
     kNintendo, false},
    {"Nimbus pad", {"Nimbus+", 0x3F3F, 0x2D01, 6, 15, 1, true}, 0, {4, 5}, "AppleController", kGeneric, false},
    // Two ports of one N64 adapter, each told by the other beside it, of two
    // makers: each pair stands within one handful of kHandful rows from the
    // table's start, so that its ports are plugged in together.
    {"N64 adapter's first port", {"Kiln Adapter", 0x0E8F, 0x3013, 6, 25, 0, false}, 0, {-1, -1}, "CommunityN64",
     kGeneric, false},
    {"N64 adapter's second port", {"Kiln Adapter", 0x0E8F, 0x3013, 6, 25, 0, false}, 0, {-1, -1}, "CommunityN64",
     kGeneric, false},
    {"other N64 adapter's first port", {"Kiln Adapter B", 0x20D6, 0xA710, 6, 25, 0, false}, 0, {-1, -1},
     "CommunityN64", kGeneric, false},
    {"other N64 adapter's second port", {"Kiln Adapter B", 0x20D6, 0xA710, 6, 25, 0, false}, 0, {-1, -1},
     "CommunityN64", kGeneric, false},
    {"Xbox One pad of another maker", {"Kiln Xbox Wireless Pad", 0x3F3F, 0x2E01, 6, 15, 1, true}, 0, {4, 5},
     "CommunityXBoxOne", kGeneric, false},
    {"Xbox 360 pad of another maker", {"Kiln Xbox 360 Pad", 0x3F3F, 0x2F01, 6, 15, 1, true}, 0, {4, 5},
     "CommunityXBox360", kGeneric, false},
    {"Xbox-style pad", {"Kiln Xbox Style Pad", 0x3F3F, 0x3001, 6, 15, 1, true}, 0, {4, 5}, "CommunityLikeXBox",
     kGeneric, false},
    {"pad without ids", {"Kiln Nameless Pad", 0, 0, 6, 15, 1, true}, 0, {4, 5}, "Unknown", kGeneric, false},
    // Typed by the type table beside the game.
    {"MFi pad", {"Kiln MFi", 0x3F3F, 0x0201, 4, 15, 0, true}, 4, {-1, -1}, "AppleController", kGeneric, false},
    {"left Joy-Con", {"Kiln Left", 0x3F3F, 0x0202, 2, 11, 0, true}, 9, {-1, -1}, "HIDJoyConLeft", kNintendo, false},
    {"right Joy-Con", {"Kiln Right", 0x3F3F, 0x0203, 2, 11, 0, true}, 1, {-1, -1}, "HIDJoyConRight", kNintendo, false},
    {"Atari VCS Classic", {"Kiln Classic", 0x3F3F, 0x0204, 2, 5, 1, true}, 0, {-1, -1}, "HIDAtariVCSClassic",
     kGeneric, false},
    {"Wii Remote", {"Kiln Remote", 0x3F3F, 0x0205, 0, 11, 0, true}, 9, {-1, -1}, "HIDWiiRemote", kGeneric, false},
    {"Wii Classic", {"Kiln Classic Pad", 0x3F3F, 0x0206, 0, 15, 0, true}, 1, {-1, -1}, "HIDWiiClassic", kNintendo,
     false},
    // Mapped by the database beside the game and by the environment's line.
    {"database pad", {"Kiln Pad", 0x3F3F, 0x0301, 6, 12, 1, true}, 5, {2, 5}, "CommunitySaturn", kGeneric, false},
    {"environment's pad", {"Kiln Pad", 0x3F3F, 0x0401, 2, 12, 1, true}, 7, {-1, -1}, "Unknown", kGeneric, false},
    {"pad the database names by its GUID", {"Kiln Pad", 0x3F3F, 0x0D01, 2, 12, 1, true}, 6, {-1, -1}, "Unknown",
     kGeneric, false},
    // Ignored.
    {"pad the blocklist names by its ids", {"Kiln Pad", 0x3F3F, 0x0501, 2, 12, 1, true}, 0, {-1, -1}, "Unknown",
     kGeneric, true},
    {"pad the blocklist names by its name", {"Kiln Blocked Pad", 0x3F3F, 0x0601, 2, 12, 1, true}, 0, {-1, -1},
     "Unknown", kGeneric, true},
    {"pad the blocklist names by its GUID", {"Kiln Pad", 0x3F3F, 0x0C01, 2, 12, 1, true}, 0, {-1, -1}, "Unknown",
     kGeneric, true},
    {"racing wheel", {"Kiln Racing Wheel", 0x3F3F, 0x0B01, 2, 12, 1, true}, 0, {-1, -1}, "SDLWheel",
     kGeneric, true},
    {"throttle", {"Kiln Throttle", 0x3F3F, 0x1001, 2, 12, 1, true}, 0, {-1, -1}, "SDLThrottle", kGeneric, true},
    {"flight stick", {"Kiln Flight Stick", 0x3F3F, 0x1101, 2, 12, 1, true}, 0, {-1, -1}, "SDLFlightstick",
     kGeneric, true},
    {"drum kit", {"Kiln Drum Kit", 0x3F3F, 0x1201, 2, 12, 1, true}, 0, {-1, -1}, "UnknownDrumkit", kGeneric, true},
    {"guitar", {"Kiln Guitar", 0x3F3F, 0x1301, 2, 12, 1, true}, 0, {-1, -1}, "UnknownGuitar", kGeneric, true},
    {"skateboard", {"Kiln Skateboard", 0x3F3F, 0x1401, 2, 12, 1, true}, 0, {-1, -1}, "UnknownSkateboard", kGeneric,
     true},
    {"dance mat", {"Kiln Dance Mat", 0x3F3F, 0x1501, 2, 12, 1, true}, 0, {-1, -1}, "UnknownDancepad", kGeneric,
     true},
    {"device without a control", {"Kiln Empty Device", 0x3F3F, 0x1601, 0, 0, 0, false}, 0, {-1, -1}, "Unknown",
     kGeneric, true},
    {"PS3 pad that reports itself wrongly", {"PLAYSTATION(R)3 Controller", 0x054C, 0x0268, 4, 19, 0, false}, 0,
     {-1, -1}, "CommunityPSX", kPlayStation, true},
};

class PadKindsPlay : public gametest::PadPlay {
protected:
    // Starts the game with the controller files beside it, as a player puts
    // them into the game's folder.
    void Start() {
        const gametest::StartedGame::Prelude area = gametest::OwnSaveArea("PadKindsPlay");
        const auto prelude = [area](const std::string& root) {
            area(root);
            std::ofstream(root + "/sdl2.txt", std::ios::binary) << kDatabase;
            std::ofstream(root + "/controllertypes.csv", std::ios::binary) << kTypes;
            std::ofstream(root + "/controllerblacklist.csv", std::ios::binary) << kBlocklist;
        };
        StartGame(prelude, "kw_pad_kinds_play");
    }
    // Frames until the title's prompt has risen near enough to take a
    // press; whether it did.
    bool PromptUp() {
        return Until([&] {
            const Val prompt = First(a::oGUI_PressAnyButton);
            return Exists(a::oGUI_PressAnyButton) && V(prompt, offset_Y) <= kPressable;
        }, kTitleFrames);
    }
    // A pad plugged in and the game started; the pad's A opens the title's
    // menu and its second A lifts the player onto the file strip, where it
    // stands.
    void LiftedOntoTheFileStripBy(Pad& pad) {
        pad = m_pads.emplace_back(PlugPad(XboxPad()));
        ASSERT_TRUE(pad) << "SDL took no virtual pad";
        Start();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(PadsSeen(1, kPadFrames)) << "the game never saw the pad" << Where();
        ASSERT_TRUE(PromptUp()) << "the title's prompt never came" << Where();
        PadPress(pad, kPadA);
        ASSERT_TRUE(Until([&] { return Exists(a::oMenu) && V(First(a::oMenu), menuActive) > 2; }, kMenuFrames))
            << "the pad's press did not open the menu" << Where();
        PadPress(pad, kPadA);
        ASSERT_TRUE(Until([&] {
            return Exists(a::oCutscene_Title) && V(First(a::oCutscene_Title), cameraLock) == 2;
        }, kTitleFrames)) << "the lift never set the player down" << Where();
        ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << Where();
    }
    // The input library's record of the pad of these ids (each low byte
    // first, as the library writes them).
    Val RecordOf(const padtest::VirtualPadDesc& desc) {
        char ids[16];
        snprintf(ids, sizeof ids, "%02x%02x%02x%02x", desc.vendor & 0xFF, desc.vendor >> 8, desc.product & 0xFF,
                 desc.product >> 8);
        for (int k = 0; k < kSlots; ++k) {
            const Val record = Record(k);
            if (IsStruct(record) && Text(F().Of(record)[vendor]) + Text(F().Of(record)[product]) == ids) return record;
        }
        return Val(-4.0);
    }

    std::vector<std::unique_ptr<PadKind>> m_layouts;
};

// Each kind's A press takes the player from the pad before it and jumps; the
// button style follows the kind in hand. A pad the game ignores takes nobody
// and lifts no foot, and the pad before it plays on. A pad whose triggers
// are buttons is taken up by a trigger's pull as well.
TEST_F(PadKindsPlay, EachKindOfPadTakesThePlayerWithItsOwnLayoutAndBlockedPadsAreIgnored) {
    const ScopedEnv environment("SDL_GAMECONTROLLERCONFIG", kEnvironmentLine);
    Start();
    if (HasFatalFailure()) return;
    EXPECT_NE(G().console().text.find("Input: controllerblacklist.csv row 1 has too few cells, skipped"),
              std::string::npos) << "the blocklist's row of one cell was not reported";
    ASSERT_TRUE(G().Enter(a::s1)) << Where();
    ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << Where();

    // A pad in hand first: its first press takes the player from the
    // keyboard.
    Pad held = m_pads.emplace_back(PlugPad(DualShockPad()));
    ASSERT_TRUE(held) << "SDL took no virtual pad";
    ASSERT_TRUE(PadsSeen(1, kPadFrames)) << "the game never saw the pad" << Where();
    PadPress(held, kPadA);
    ASSERT_GE(Pads(0), 0) << "the first pad did not take the player" << Where();
    ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << Where();

    // The kinds come in handfuls, plugged in beside the pad in hand (the
    // runner has eight slots for pads of these kinds), then picked up in
    // turn; the others are pulled out at the end of each handful.
    const size_t kinds = sizeof(kKinds) / sizeof(kKinds[0]);
    for (size_t from = 0; from < kinds; from += kHandful) {
        const size_t to = std::min(kinds, from + kHandful);
        std::vector<Pad> plugged;
        for (size_t k = from; k < to; ++k) {
            const Kind& kind = kKinds[k];
            m_layouts.push_back(std::make_unique<PadKind>(
                PadKind{kind.desc, {kind.a}, {-1, -1, -1, -1}, -1, -1, {kind.triggers[0], kind.triggers[1]}}));
            plugged.push_back(m_pads.emplace_back(PlugPad(*m_layouts.back())));
            ASSERT_TRUE(plugged.back()) << "SDL took no virtual pad for the " << kind.label;
        }
        ASSERT_TRUE(PadsSeen(int(1 + to - from), kPadFrames)) << "the game never saw the pads" << Where();
        for (size_t k = from; k < to; ++k) {
            const Kind& kind = kKinds[k];
            SCOPED_TRACE(kind.label);
            const double before = Pads(0);
            const double rise = Rise(plugged[k - from], kind.a);
            const double now = Pads(0);
            if (kind.blocked) {
                EXPECT_EQ(now, before) << "the ignored pad took the player";
                EXPECT_LT(rise, 2) << "the ignored pad jumped";
                const Val record = RecordOf(kind.desc);
                EXPECT_TRUE(IsTrue(F().Of(record)[blacklisted])) << "the pad's record is not blocked";
                EXPECT_EQ(Text(F().Of(record)[raw_type]), kind.rawType);
            } else {
                EXPECT_NE(now, before) << "the pad's A did not take the player" << Where();
                EXPECT_GT(rise, kJumpRise) << "the pad's A did not jump" << Where();
                if (now >= 0) {
                    EXPECT_EQ(Text(F().Of(Record(now))[raw_type]), kind.rawType);
                }
                EXPECT_EQ(ToReal(F().global[g::option_Controls_ControllerFontAuto]), kind.font);
                held = plugged[k - from];
            }
            ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << "the jump never landed" << Where();
        }
        for (Pad& pad : m_pads) {
            if (pad.handle != held.handle) UnplugPad(pad);
        }
        ASSERT_TRUE(PadsSeen(1, kPadFrames)) << Where();
    }

    // The environment's pad again, taken up by a pull of its left trigger
    // alone, a button on that pad.
    const Kind* envPad = nullptr;
    for (const Kind& kind : kKinds) envPad = kind.a == 7 ? &kind : envPad;
    ASSERT_NE(envPad, nullptr);
    m_layouts.push_back(std::make_unique<PadKind>(PadKind{envPad->desc, {envPad->a}, {-1, -1, -1, -1}, -1, -1, {-1, -1}}));
    const Pad triggers = m_pads.emplace_back(PlugPad(*m_layouts.back()));
    ASSERT_TRUE(triggers) << "SDL took no virtual pad";
    ASSERT_TRUE(PadsSeen(2, kPadFrames)) << "the game never saw the pad" << Where();
    const double before = Pads(0);
    padtest::VirtualPad_SetButton(triggers.handle, kEnvironmentLeftTrigger, true);
    G().Frames(kHopHeld);
    padtest::VirtualPad_SetButton(triggers.handle, kEnvironmentLeftTrigger, false);
    G().Frames(kHopHeld);
    EXPECT_NE(Pads(0), before) << "the trigger did not take the player" << Where();
    EXPECT_GE(Pads(0), 0);
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The first stage played on a Stadia pad, which the library reads by its
// name's layout with its triggers as buttons: the first pull of a trigger
// that moves an axis of its own shows the pad reports its triggers as
// axes, and from then on the library reads the right stick from axes 2 and
// 3 and the triggers over the whole range of axes 4 and 5. It looks once:
// the test is over for the pad.
TEST_F(PadKindsPlay, AStadiaPadsTriggerPulledAsAnAxisTurnsItsTriggersAnalogue) {
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(G().Enter(a::s1)) << Where();
    ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << Where();
    const Kind* stadia = nullptr;
    for (const Kind& kind : kKinds) {
        if (std::string(kind.rawType) == "CommunityStadia") stadia = &kind;
    }
    ASSERT_NE(stadia, nullptr);
    m_layouts.push_back(
        std::make_unique<PadKind>(PadKind{stadia->desc, {stadia->a}, {-1, -1, -1, -1}, -1, -1, {-1, -1}}));
    Pad pad = m_pads.emplace_back(PlugPad(*m_layouts.back()));
    ASSERT_TRUE(pad) << "SDL took no virtual pad";
    ASSERT_TRUE(PadsSeen(1, kPadFrames)) << "the game never saw the pad" << Where();
    // Its first press takes the player from the keyboard.
    Rise(pad, stadia->a);
    ASSERT_GE(Pads(0), 0) << "the pad's A did not take the player" << Where();
    ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << Where();
    const Val record = Record(Pads(0));
    ASSERT_EQ(Text(F().Of(record)[raw_type]), "CommunityStadia");
    // The raw control and its kind (1 an axis) that a constant is read from.
    const auto mappingOf = [&](double constant) {
        return F().Call(fn::variable_struct_get, F().Of(record)[mapping_kw_to_raw], F().Call(fn::string, constant));
    };
    const auto readFrom = [&](double constant) {
        const Val mapping = mappingOf(constant);
        return std::make_pair(ToReal(F().Of(mapping)[raw]), ToReal(F().Of(mapping)[type]));
    };
    constexpr double kAxisKind = 1;
    const auto rightTrigger = readFrom(32776);
    EXPECT_EQ(rightTrigger.first, 11) << "the right trigger was not read as its button";
    EXPECT_NE(rightTrigger.second, kAxisKind);
    EXPECT_TRUE(IsTrue(F().Of(record)[stadia_trigger_test_])) << "the library does not look for analogue triggers";

    PadAxis(pad, 5, 1);
    EXPECT_TRUE(Until([&] { return !IsTrue(F().Of(record)[stadia_trigger_test_]); }, kPadFrames))
        << "the trigger's axis did not show the pad's analogue triggers" << Where();
    PadAxis(pad, 5, 0);
    // The right stick's two axes and the right and left triggers.
    const struct {
        double constant, raw;
    } analogue[] = {{32787, 2}, {32788, 3}, {32776, 4}, {32775, 5}};
    for (const auto& control : analogue) {
        const auto now = readFrom(control.constant);
        EXPECT_EQ(now.first, control.raw) << "constant " << control.constant << " is read from the wrong control";
        EXPECT_EQ(now.second, kAxisKind) << "constant " << control.constant << " is not read as an axis";
    }
    // The triggers over the axes' whole range.
    for (double trigger : {32776.0, 32775.0}) {
        EXPECT_TRUE(IsTrue(F().Of(mappingOf(trigger))[extended_range]))
            << "trigger " << trigger << " is not read over its whole range";
    }
    ASSERT_TRUE(Until([&] { return Standing(); }, kRestFrames)) << Where();
    EXPECT_GT(Rise(pad, stadia->a), kJumpRise) << "the pad's A no longer jumps" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// At the title's prompt a pad's stick is a press like any button's: a pad
// pressed while the prompt still rises is the player's, and once the prompt
// has risen its stick pushed opens the menu.
TEST_F(PadKindsPlay, AStickPushedAtTheTitlesPromptOpensTheMenu) {
    Pad pad = m_pads.emplace_back(PlugPad(XboxPad()));
    ASSERT_TRUE(pad) << "SDL took no virtual pad";
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(PadsSeen(1, kPadFrames)) << "the game never saw the pad" << Where();
    ASSERT_TRUE(Exists(a::oGUI_PressAnyButton) && V(First(a::oGUI_PressAnyButton), offset_Y) > kPressable)
        << "the prompt had risen before the pad was seen" << Where();
    PadPress(pad, kPadA);
    ASSERT_GE(Pads(0), 0) << "the press did not take the player" << Where();
    ASSERT_TRUE(PromptUp()) << "the title's prompt never came" << Where();
    G().Frames(2);
    ASSERT_EQ(V(First(a::oGUI_PressAnyButton), isActive), kPromptWaiting) << "the prompt took the early press";
    PadStick(pad, 1, 0);
    const bool opened = Until([&] { return Exists(a::oMenu); }, kMenuFrames);
    PadStick(pad, 0, 0);
    EXPECT_TRUE(opened) << "the stick did not open the menu" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// A rumble running when the player touches a file card stops at once: a hop
// from the file strip's start lands just short of the first card, the
// landing rumbles, and the walk on into the card ends the rumble well before
// the landing's rumble would have run out.
TEST_F(PadKindsPlay, ALandingsRumbleStopsAtOnceWhenThePlayerTouchesAFileCard) {
    Pad pad;
    LiftedOntoTheFileStripBy(pad);
    if (HasFatalFailure()) return;

    // The hop: the stick right, A for a few frames.
    PadStick(pad, 1, 0);
    PadButton(pad, kPadA, true);
    G().Frames(kHopHeld);
    PadButton(pad, kPadA, false);
    const auto rumble = [&] { return ToReal(F().global[g::controls_Gamepad_Rumble][0.0]); };
    const bool landed = Until([&] { return rumble() > 0; }, kRestFrames);
    const double left = rumble();
    int frames = 0;
    const bool touched = Until([&] {
        ++frames;
        return IsTrue(F().global[g::player_Warping]);
    }, kRestFrames);
    PadStick(pad, 0, 0);
    ASSERT_TRUE(landed) << "the landing did not rumble" << Where();
    ASSERT_TRUE(touched) << "the walk never reached the first card" << Where();
    ASSERT_LT(frames, left) << "the card was reached after the rumble had run out";
    EXPECT_EQ(rumble(), 0) << "the rumble ran on after the touch";
    uint16_t low = 0, high = 0;
    int changes = 0;
    ASSERT_TRUE(padtest::VirtualPad_Rumble(pad.handle, &low, &high, &changes));
    EXPECT_GT(changes, 0) << "the pad never rumbled";
    EXPECT_EQ(G().Errors(m_errors), "");
}

// The first stage's twister secret, played on the keyboard: the turtle
// walked into the party, the duck's pose held facing left in the secret's
// zone until the twister comes and reaches it; then the whole game is
// unlocked, saved, and the game warps to the map.
// A game on file 0 with the intro stage cleared, resumed on the first map
// (KeyPlay's OnTheFirstMap), and played on the keyboard.
class FileZeroPlay : public gametest::OwnGamePlay {
protected:
    std::string Where() { return PlayAt(m_errors); }
};

class TwisterSecret : public FileZeroPlay {
protected:
    double EventHeld(int event) { return ToReal(F().global[g::array_Events][double(event)]); }
};

TEST_F(TwisterSecret, TheTwisterSummonedByThePoseUnlocksTheWholeGame) {
    // The duck alone on the first map; the first stage started from there.
    ASSERT_EQ(OnTheFirstMap(ProgressSave({61}, "0|-1", 1, 61)), "") << Where();
    ASSERT_EQ(StageClear(2), 0) << "the save holds the second stage cleared";
    for (const auto& each : kUnlockedEvents) ASSERT_NE(EventHeld(each.event), each.value) << "event " << each.event;
    ASSERT_TRUE(G().Enter(a::s1)) << Where();

    IO_OnKeyDown(kRightKey, 0, false);
    const bool joined = UntilOffClimbables([&] { return !IsTrue(F().global[g::player_isDead][1]); }, kJoinFrames);
    IO_OnKeyUp(kRightKey, 0);
    ASSERT_TRUE(joined) << "the walk never brought the turtle in" << Where();
    ASSERT_TRUE(Until([&] { return TakesInput(); }, kRestFrames)) << Where();
    const Val zone = First(a::oEvent_s1_TwisterSecret);
    IO_OnKeyDown(kLeftKey, 0, false);
    const bool back = UntilOffClimbables([&] { return V(First(kFirst), x) < V(zone, x) + kInZone; }, kJoinFrames);
    IO_OnKeyUp(kLeftKey, 0);
    ASSERT_TRUE(back) << "the walk back never reached the zone" << Where();

    // The duck, facing left, held down: the twister rises, drifts to the
    // zone and carries the game off.
    IO_OnKeyDown(kDownKey, 0, false);
    const bool summoned = Until([&] { return Exists(a::oTwister); }, kPoseFrames);
    const bool home = summoned && InRoom(a::w1, kRoomChangeFrames);
    IO_OnKeyUp(kDownKey, 0);
    ASSERT_TRUE(summoned) << "the pose summoned no twister" << Where();
    ASSERT_TRUE(home) << "the twister's arrival never warped the game to the map" << Where();

    // Every stage cleared, the story's early events behind the player, and
    // all of it saved in file 0.
    for (int stage : {1, 2, 20, 100}) EXPECT_GE(StageClear(stage), 1) << "stage " << stage;
    for (const auto& each : kUnlockedEvents) EXPECT_EQ(EventHeld(each.event), each.value) << "event " << each.event;
    std::string written = ReadFile(m_folder + "Save1.save");
    std::smatch clears;
    ASSERT_TRUE(std::regex_search(written, clears, std::regex("\"stage_Clears\":\"([^\"]*)\""))) << written.substr(0, 400);
    std::stringstream entries(clears[1].str());
    int uncleared = 0;
    for (std::string entry; std::getline(entries, entry, '|');) uncleared += entry == "0" ? 1 : 0;
    EXPECT_EQ(uncleared, 0) << "stages saved uncleared: " << clears[1].str();
    EXPECT_EQ(G().Errors(m_errors), "");
}

// Two-player play switched on in the options by a player on the keyboard;
// the first player's character is knocked out by an enemy while the second
// stands; two-player play switched off again puts the character left
// standing in the first player's hands, and the arrows walk it.
class TwoPlayersOff : public FileZeroPlay {
protected:
    double Down(int slot) { return ToReal(F().global[g::player_isDead][double(slot)]); }
    std::string Character(int slot) {
        const Val name = F().global[g::player_Character][double(slot)];
        return IsString(name) ? std::string(Value_GetText(name.get())) : "(none)";
    }
    bool MenuTakesInput() { return Exists(a::oMenu) && V(First(a::oMenu), menuActive) > 2; }
    void MenuPress(int key) {
        Press(key);
        Until([&] { return !Exists(a::oMenu) || MenuTakesInput(); }, kMenuFrames);
    }
    bool DownTo(double row) {
        for (int n = 0; n < 16 && SelectedRow() != row; ++n) MenuPress(kDownKey);
        return SelectedRow() == row;
    }
    bool Choose(double row) {
        if (!DownTo(row)) return false;
        MenuPress(kEnterKey);
        return MenuTakesInput();
    }
    // Escape, the options' two-player page and its switch: empty when the
    // switch was pressed, else the step that did not come.
    std::string TwoPlayersSwitch() {
        Press(kEscapeKey);
        if (!Until([&] { return MenuTakesInput(); }, kMenuFrames)) return "escape did not pause";
        if (!Choose(kOptionsRow)) return "no options row";
        if (!Choose(kMultiplayerPageRow)) return "no two-player page";
        if (!Choose(kTwoPlayersRow)) return "no two-player switch";
        return "";
    }
    bool CloseMenu() {
        for (int n = 0; n < 6 && Exists(a::oMenu); ++n) MenuPress(kEscapeKey);
        return !Exists(a::oMenu);
    }
};

TEST_F(TwoPlayersOff, TwoPlayersSwitchedOffPutTheCharacterLeftStandingInTheFirstPlayersHands) {
    ASSERT_EQ(OnTheFirstMap(ProgressSave({61}, "0|1", 1, 61)), "") << Where();
    // The interactions room, whose enemies meet a run from its start; its
    // frames drawn, as every frame of the running game is.
    ASSERT_TRUE(G().Enter(a::xTest_Interactions));
    const gametest::Drawing drawing;
    G().Frames(60);
    ASSERT_EQ(Down(0) + Down(1), 0) << "both characters play";
    const std::string first = Character(0), second = Character(1);
    ASSERT_NE(first, second);

    ASSERT_EQ(TwoPlayersSwitch(), "") << Where();
    ASSERT_EQ(ToReal(F().global[g::option_Controls_Multiplayer]), 1) << "two-player play did not come on";
    ASSERT_TRUE(CloseMenu()) << Where();
    // The first player runs right, hopping, into the enemies.
    IO_OnKeyDown(kRightKey, 0, false);
    int n = 0;
    const bool touched = Until([&] {
        if (n % kHopEvery == 0) IO_OnKeyDown(kJumpKey, 0, false);
        if (n % kHopEvery == kHopEvery / 2) IO_OnKeyUp(kJumpKey, 0);
        ++n;
        return Down(0) + Down(1) > 0;
    }, kRunFrames);
    IO_OnKeyUp(kRightKey, 0);
    IO_OnKeyUp(kJumpKey, 0);
    ASSERT_TRUE(touched) << "nothing touched the players" << Where();
    ASSERT_EQ(Down(0), 1) << "the first player's character was not the one knocked out";
    ASSERT_EQ(Down(1), 0);
    G().Frames(kSettleFrames);

    ASSERT_EQ(TwoPlayersSwitch(), "") << Where();
    EXPECT_EQ(ToReal(F().global[g::option_Controls_Multiplayer]), 0) << "two-player play did not go off";
    EXPECT_EQ(Character(0), second) << "the character left standing is not the first player's";
    EXPECT_EQ(Character(1), first);
    EXPECT_EQ(Down(0), 0);
    EXPECT_EQ(Down(1), 1);
    ASSERT_TRUE(CloseMenu()) << Where();
    const Val player = Controlled();
    ASSERT_TRUE(IsTrue(F().Call(fn::instance_exists, player))) << "no character under control" << Where();
    const Val shown = F().Of(player)[player_Character];
    EXPECT_EQ(IsString(shown) ? std::string(Value_GetText(shown.get())) : "", second)
        << "the character under control is not the one left standing";
    EXPECT_FALSE(IsTrue(F().Of(player)[isDead]));
    const double from = V(player, x);
    IO_OnKeyDown(kLeftKey, 0, false);
    G().Frames(kWalkFrames);
    IO_OnKeyUp(kLeftKey, 0);
    EXPECT_LT(V(player, x), from - kWalked) << "the arrows did not walk the character left" << Where();
    EXPECT_EQ(G().Errors(m_errors), "");
}

}  // namespace

// A landing's rumble stays on the pad's motors for as long as the game gives
// it and stops when that runs out: the input library, which drives the
// motors of the pads in the first four slots, no longer sends a stop every
// frame over the game's own rumble.
TEST_F(PadKindsPlay, ALandingsRumbleStaysOnThePadUntilItsTimeRunsOut) {
    Pad pad;
    LiftedOntoTheFileStripBy(pad);
    if (HasFatalFailure()) return;

    // A hop straight up; its landing rumbles.
    PadButton(pad, kPadA, true);
    G().Frames(kHopHeld);
    PadButton(pad, kPadA, false);
    const auto rumble = [&] { return ToReal(F().global[g::controls_Gamepad_Rumble][0.0]); };
    ASSERT_TRUE(Until([&] { return rumble() > 0; }, kRestFrames)) << "the landing did not rumble" << Where();
    const auto motors = [&] {
        uint16_t low = 0, high = 0;
        int changes = 0;
        padtest::VirtualPad_Rumble(pad.handle, &low, &high, &changes);
        return std::pair<int, int>(low, high);
    };
    G().Frames(1);
    int on = 0;
    while (rumble() > 1) {
        const auto [low, high] = motors();
        EXPECT_TRUE(low > 0 && high > 0) << "the motors stopped with " << rumble() << " frames of rumble left";
        if (low == 0 || high == 0) break;
        ++on;
        G().Frames(1);
    }
    EXPECT_GT(on, 4) << "the rumble was too short to test";
    G().Frames(2);
    EXPECT_EQ(rumble(), 0);
    EXPECT_EQ(motors(), (std::pair<int, int>(0, 0))) << "the motors ran on after the rumble's time";
    EXPECT_EQ(G().Errors(m_errors), "");
}
