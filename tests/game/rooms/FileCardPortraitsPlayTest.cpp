// The file cards' portraits of the title, met in play and read back from the
// frames drawn: a file of both characters resumed, two players switched on
// from the pause menu in stage 3, the second on a pad taken up there (the
// player order swapped too, in one case), and the game saved by the first
// player's walk through the stage's checkpoint. The game started again on its save area shows, on the title's
// file strip, the card of that file with both players' portraits, each its
// character's picture, the second mirrored, in the order the second player's character gives; the card of a
// one-player file beside it shows its lone portrait.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <string>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "tests/game/rooms/DrawnFrames.h"
#include "tests/game/rooms/KeyPlay.h"

namespace {

namespace a = game::assets;
using drawtest::Shown;
using kwl::Val;

constexpr int kEscape = 27, kDown = 40, kRight = 39;
// Menu rows by their label key: the pause menu's options, the options'
// two-player page and on it the player order and the second player's
// device, which a step right turns from the keyboard to a pad.
constexpr int kOptionsRow = 131, kTwoPlayerPageRow = 210, kOrderRow = 212, kSecondDeviceRow = 214;
constexpr double kGamepad = 1;
constexpr int kMenuFrames = 60, kBackInPlayFrames = 240, kWalkFrames = 900, kCardFrames = 300, kPadFrames = 100;

class FileCardPortraitsPlay : public drawtest::DrawnFrames<gametest::OwnGamePlay> {
protected:
    void TearDown() override {
        UnplugPad(m_pad);
        OwnGamePlay::TearDown();
    }
    // A stand-in colour (0xRRGGBB) as a pixel read back holds it (bytes R,
    // G, B from the low end).
    static uint32_t AsRead(uint32_t rgb) { return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16; }
    std::string Where() { return PlayAt(m_errors); }
    // The stand-in fill of the portraits' frame, as read back.
    uint32_t Fill(double frame) {
        return AsRead(Colour(Val(kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteCardPortraits)), frame));
    }

    // A file of both characters (file 0) and the one-player file a new game
    // writes (file 1), file 0 resumed on the first map and stage 3 entered
    // from there; two players switched on from the pause menu, the second
    // player's device set to a pad and, with swapped, the player order
    // stepped on, which gives the first player the second character; the
    // second player takes up a pad and walks. Then the first player walks
    // right through the stage's checkpoint, which saves file 0. Empty when
    // it did, else the step that did not come.
    std::string TwoPlayersSaveInStage3(bool swapped) {
        const std::string one = NewGameRecord();
        if (one.empty()) return "no one-player file";
        const std::string both = ProgressSave({61}, "0|1", 1, 61);
        Start({{"Save1.save", WithEntries(both, "game_Events", {{0, "2"}})}, {"Save2.save", one}});
        if (!m_game || !G().ok()) return "the game did not start";
        const std::string card = IntoTheFirstCard();
        if (!card.empty()) return card;
        if (!InRoom(a::w1, 400)) return "file 0 did not resume on the first map";
        if (!Until([&] { return Resting(); }, 240)) return "the token never came to rest";
        if (!G().Enter(a::s3)) return "stage 3 was not entered";
        G().Frames(60);
        if (!BothAlive()) return "both characters do not play";
        const std::string two = TwoPlayersSwitchedOn();
        if (!two.empty()) return two;
        // Back on the two-player page: the second player's device becomes
        // a pad, and with swapped the player order is stepped on.
        Press(kEscape);
        if (!Until([&] { return MenuTakesInput(); }, kMenuFrames)) return "the pause opened no menu";
        if (!ChooseByKeys(kOptionsRow)) return "no options row";
        if (!ChooseByKeys(kTwoPlayerPageRow)) return "no two-player page";
        for (int row : swapped ? std::initializer_list<int>{kOrderRow, kSecondDeviceRow}
                               : std::initializer_list<int>{kSecondDeviceRow}) {
            for (int n = 0; n < 12 && SelectedRow() != row; ++n) MenuTap(kDown);
            if (SelectedRow() != row) return "no row " + std::to_string(row) + " on the two-player page";
            MenuTap(kRight);
        }
        if (ToReal(F().global[g::option_Controls_Multiplayer_Order]) != (swapped ? 1 : 0)) return "the order is not set";
        if (ToReal(F().global[g::option_Controls_P2Device]) != kGamepad) return "the second device is no pad";
        for (int n = 0; n < 6 && Exists(a::oMenu); ++n) {
            Press(kEscape);
            Until([&] { return !Exists(a::oMenu) || MenuTakesInput(); }, kMenuFrames);
        }
        if (!Until([&] { return !Exists(a::oMenu) && TakesInput(); }, kBackInPlayFrames)) return "the menu never closed";
        // The second player takes up a pad, presses A and walks left on its
        // stick.
        m_pad = PlugPad(XboxPad());
        if (!m_pad) return "SDL took no virtual pad";
        if (!PadsSeen(1, kPadFrames)) return "the game never saw the pad";
        PadPress(m_pad, kPadA);
        G().Frames(30);
        const double from = V(First(a::kPlayerTwo), x);
        PadStick(m_pad, -1, 0);
        G().Frames(30);
        PadStick(m_pad, 0, 0);
        G().Frames(30);
        if (V(First(a::kPlayerTwo), x) > from - 16) return "the pad did not walk the second player";
        const Val second = First(a::kPlayerTwo);
        if (!IsTrue(F().Of(second)[isMultiplayer_FreeRoam]) || !IsTrue(F().Of(second)[isPlayer])) {
            return "the second player does not roam free";
        }
        if (!Exists(a::oCheckpoint)) return "stage 3 holds no checkpoint";
        const Val checkpoint = First(a::oCheckpoint);
        const std::string before = ReadFile(m_folder + "Save1.save");
        IO_OnKeyDown(kRight, 0, false);
        const bool taken = Until([&] { return ToReal(F().global[g::player_Checkpoint]) == ToReal(checkpoint); },
                                 kWalkFrames);
        IO_OnKeyUp(kRight, 0);
        if (!taken) return "the walk never took the checkpoint";
        if (!Until([&] { return ReadFile(m_folder + "Save1.save") != before; }, 120)) return "the checkpoint saved nothing";
        G().Frames(30);
        UnplugPad(m_pad);
        return "";
    }

    // The front card of file n, or no instance.
    Val CardOf(double n) {
        return Find(a::oFileSelect, [&](const Val& c) { return V(c, file) == n && V(c, isFront) == 1; });
    }
    // The players' entry of file 0 as the game saved it ("first|second").
    std::string SavedPlayers() {
        std::string players;
        Member(ReadFile(m_folder + "Save1.save"), "stage_Players", players);
        return players.substr(0, players.find('|', players.find('|') + 1));
    }

    // What a frame drawn shows of a card's portraits, on a row that both
    // portraits cover: a pixel of the room at card left + dx.
    struct Portraits {
        Shown shown;
        double left = 0, row = 0;
        uint32_t At(double dx) const { return shown.At(left + dx + 0.5, row); }
    };
    // After the restart: onto the file strip, until file n's card has its
    // back drawing the portraits, then a frame drawn and read back.
    Portraits DrawnPortraits(double n, std::string& failure) {
        Portraits seen;
        failure = OntoTheFileStrip();
        if (!failure.empty()) return seen;
        const Val card = CardOf(n);
        if (!IsTrue(F().Call(fn::instance_exists, card))) return failure = "no card of file " + std::to_string(n), seen;
        if (!Until([&] {
                const Val back = F().Of(card)[hasBack];
                return IsTrue(F().Call(fn::instance_exists, back)) && IsTrue(F().Of(back)[drawBack]) &&
                       V(back, teamSquish_XScale) == 1 && V(back, teamSquish_YScale) == 1;
            }, kCardFrames)) {
            return failure = "file " + std::to_string(n) + "'s card never showed its back", seen;
        }
        const gametest::Drawing drawing;
        G().Frames(2);
        const Val back = F().Of(card)[hasBack];
        seen.shown = DrawnFrame();
        if (seen.shown.pixels.empty()) return failure = "no frame was read back", seen;
        seen.left = V(back, x) - V(back, fileWidth);
        // A row inside both portraits, which hop by a few pixels each.
        const double top = std::max(V(back, portraitY1), V(back, portraitY2));
        seen.row = std::floor(top) + 8.5;
        return seen;
    }
    // The pixels of a row from card left + 28 to + 64, for a failure's
    // message.
    static std::string Row(const Portraits& p) {
        std::ostringstream out;
        for (int dx = 28; dx <= 64; ++dx) out << " " << dx << ":" << std::hex << p.At(dx) << std::dec;
        return out.str();
    }

    Pad m_pad;
};

// The two arrangements of a card of two players, in one table. Each portrait
// shows the picture of its player's character, so the two differ. The first
// player's portrait stands at card left + 35 (its picture from there right),
// the second's, mirrored, at + 55 (its picture from there left, from + 39):
// they overlap from + 39 to + 50. With the second player's character 1 the
// second's portrait is drawn last: its edge shows at + 39 over the first's
// picture and the first's edge at + 50 is covered. With the second player's
// character 0 the first's portrait is drawn last: its edge shows at + 50,
// and the second's at + 39 is covered. Left of + 35 no portrait is drawn.
// The one-player file's card shows its lone portrait from + 45 rightwards,
// unmirrored for character 0 (the card's counter icon covers it from + 55).
TEST_F(FileCardPortraitsPlay, ACardOfTwoPlayersShowsBothPortraitsInTheSecondPlayersOrder) {
    const struct {
        bool swapped;
        const char* players;
        double topEdge, coveredEdge;
    } cases[] = {{false, "0|1", 39, 50}, {true, "1|0", 50, 39}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.players);
        ASSERT_EQ(TwoPlayersSaveInStage3(c.swapped), "") << Where();
        ASSERT_EQ(SavedPlayers(), c.players) << "the checkpoint's save holds other players";
        ASSERT_EQ(RestartOnItsSaves(), "");
        std::string failure;
        const Portraits both = DrawnPortraits(0, failure);
        ASSERT_EQ(failure, "") << Where();
        const Val back = F().Of(CardOf(0))[hasBack];
        EXPECT_EQ(V(back, p2), c.players[2] - '0') << "the card read another second player";
        // Each portrait shows its character's frame: two characters, two
        // pictures.
        EXPECT_EQ(V(back, pp1), c.players[0] - '0');
        EXPECT_EQ(V(back, pp2), c.players[2] - '0');
        const uint32_t first = Fill(V(back, pp1)), second = Fill(V(back, pp2));
        EXPECT_NE(first, second) << "both characters' portraits show one picture";
        const uint32_t top = V(back, p2) == 1 ? second : first;
        // Left of both, the first's picture alone; inside both, the picture
        // of the portrait drawn last, whose edge shows.
        EXPECT_EQ(both.At(38), first) << "the first portrait's picture is not its character's" << Row(both);
        for (double dx : {41.0, 45.0, c.coveredEdge}) EXPECT_EQ(both.At(dx), top) << dx << Row(both);
        EXPECT_NE(both.At(c.topEdge), top) << "the portrait drawn last does not show its edge" << Row(both);
        EXPECT_NE(both.At(c.topEdge), 0u) << "no portrait is drawn at " << c.topEdge << Row(both);
        // The second's picture reaches left from + 55 to the first's (an
        // unmirrored one would start at + 55).
        for (double dx : {51.0, 53.0}) EXPECT_EQ(both.At(dx), second) << "the second portrait is not mirrored" << Row(both);
        EXPECT_EQ(both.At(34), 0u) << "a portrait reaches left of + 35" << Row(both);

        // The one-player file beside it.
        const Portraits lone = [&] {
            Portraits p;
            p.shown = LastShown();
            const Val other = F().Of(CardOf(1))[hasBack];
            p.left = V(other, x) - V(other, fileWidth);
            p.row = std::floor(V(other, portraitY1)) + 8.5;
            return p;
        }();
        EXPECT_EQ(V(F().Of(CardOf(1))[hasBack], p2), -1);
        const uint32_t lonePicture = Fill(V(F().Of(CardOf(1))[hasBack], pp1));
        for (double dx : {38.0, 44.0}) EXPECT_EQ(lone.At(dx), 0u) << "the lone portrait is not in the middle" << Row(lone);
        for (double dx : {46.0, 54.0}) EXPECT_EQ(lone.At(dx), lonePicture) << "the lone portrait is not in the middle" << Row(lone);
        EXPECT_EQ(G().Errors(m_errors), "");
        Stop();
    }
}

}  // namespace
