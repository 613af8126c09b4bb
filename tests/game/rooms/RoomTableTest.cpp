// Every room of the room list entered as the game enters it: the stand-in
// package started through the real start-up (boot room, boot splash, title),
// then each room of a group reached by the game's own room change from the
// room before it (through the first map when the players carry a
// checkpoint or lost health out of it), the persistent instances carried
// along. In each room:
// every instance the room-kind table names exists once; where players act,
// the first player stands on ground; 300 frames with the run key held
// through the input layer, and the attack key pressed now and then, raise no
// runtime error; where the room holds
// enemies, one of them moves or changes state by its own behaviour; and
// every attribute marker has acted or still waits, lying on no actor or
// cannon. Once every group has run, every object with event code has had an
// instance made (of itself or of a descendant) by the runner's own instance
// creation over the whole run, but for the kinds the kept list
// (KindsNotMade.txt) names with a reason.
//
// The rooms are split into groups, one test case each, so that ctest runs
// them side by side. The frames run with the draw events switched off (the
// game's own draw_enable_drawevent), apart from the last frames of each
// room, which are drawn as the game draws them, on the no-op driver below.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <algorithm>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "tests/game/rooms/KeyPlay.h"
#include "tests/game/rooms/StartedGame.h"

namespace {

namespace a = game::assets;
using kwl::Val;

// The rooms are checked by what their instances do, never by pixels: the
// frames run the whole draw on Mesa's no-op driver, which takes every call of
// the graphics device and rasterises nothing (drawing the last frames of
// each room, of the game's 1920 x 1080 application surface, in software
// costs nearly a quarter of the whole run). Set before main, so before the device
// opens; a value given from outside stays.
const bool kNoRasterising = setenv("GALLIUM_NOOP", "1", 0) == 0;

// Test cases the rooms are split over.
constexpr int kGroups = 8;
// Frames each room is played with the run key held, and how many of the
// last of them are drawn.
constexpr int kPlayFrames = 300;
constexpr int kDrawnFrames = 2;
// Rooms whose encounter needs longer than that before its director makes
// what it makes (the fourth boss's first wave of bees), and the frames each
// of them is played.
struct LongerRoom {
    int32_t room;
    int frames;
};
constexpr LongerRoom kLongerRooms[] = {
    {a::s34, 1500},
};
int PlayFrames(int32_t room) {
    for (const LongerRoom& r : kLongerRooms) {
        if (r.room == room) return r.frames;
    }
    return kPlayFrames;
}
// The first player has dropped onto the ground after this many frames.
constexpr int kSettleFrames = 60;
// The most frames a screen transition left in flight takes to land.
constexpr int kLandFrames = 600;
// A room holding the load-game warp is entered afresh within this many
// frames of its entry.
constexpr int kReloadFrames = 10;
// The run key of the default controls: the right arrow.
constexpr int kRunKey = 39;
// The attack key of the default controls, Z, pressed once every so many
// frames of the run once the players have settled: what the players break
// or beat on their way makes what it makes.
constexpr int kAttackKey = 90;
constexpr int kAttackEvery = 20;
// The players' shared health when full, and the map whose entry fills it.
constexpr double kFullHealth = 2;
constexpr int32_t kMap = a::w1;

std::string Name(int32_t object) { return a::PackageName(a::Game(), a::Kind::Object, object); }

gametest::StartedGame& Game() {
    static auto* game = new gametest::StartedGame(game::BuildPackage());
    return *game;
}

// The rooms of the room list after the boot room, in play order.
std::vector<int32_t> RoomList() {
    std::vector<int32_t> rooms;
    for (const a::RoomRow& r : a::Game().rooms) {
        if (r.index != a::rmBoot) rooms.push_back(r.index);
    }
    std::sort(rooms.begin(), rooms.end());
    return rooms;
}

// What of an enemy its own behaviour changes: where it is, how it moves,
// which way it faces and what it shows.
struct EnemyState {
    double id, x, y, speedH, speedV, direction, sprite;
    bool operator==(const EnemyState& o) const {
        return x == o.x && y == o.y && speedH == o.speedH && speedV == o.speedV && direction == o.direction &&
               sprite == o.sprite;
    }
};

class RoomTable : public ::testing::TestWithParam<int>, protected gametest::KeyPlay {
protected:
    gametest::StartedGame& G() override { return Game(); }
    kwl::Frame& F() { return G().F(); }
    int Count(int32_t object) { return int(ToReal(F().Call(fn::instance_number, Obj(object)))); }
    // The room's instances of the object or a descendant that are out of play.
    static int OutOfPlay(int32_t object) {
        int n = 0;
        for (CInstance* inst = CurrentRoom->deactivatedHead; inst != nullptr; inst = inst->roomNext) {
            for (const CObject* o = inst->objectRecord; o != nullptr; o = o->parent) {
                if (o->index == object) {
                    ++n;
                    break;
                }
            }
        }
        return n;
    }
    std::vector<Val> All(int32_t object) {
        std::vector<Val> found;
        const int n = Count(object);
        for (int k = 0; k < n; ++k) found.push_back(F().Call(fn::instance_find, Obj(object), k));
        return found;
    }
    double V(const Val& inst, const kwl::VarAt& name) { return ToReal(F().Of(inst)[name]); }
    // The enemies whose own behaviour moves them: the deflector only ever
    // stands where it is placed, turning contacts away, and so do the two
    // harmless still enemies, so they are left out.
    std::vector<EnemyState> Enemies() {
        std::vector<EnemyState> states;
        for (const Val& e : All(a::pEnemy_1_Collision)) {
            const double kind = V(e, object_index);
            if (kind == a::oDeflector || kind == a::kNoPacifistA || kind == a::kNoPacifistB) continue;
            states.push_back({V(e, id), V(e, x), V(e, y), F().Has(e, speed_H) ? V(e, speed_H) : 0,
                              F().Has(e, speed_V) ? V(e, speed_V) : 0,
                              F().Has(e, object_Direction) ? V(e, object_Direction) : 0, V(e, sprite_index)});
        }
        return states;
    }
    // Whether inst overlaps an instance of object.
    bool Meets(const Val& inst, int32_t object) {
        bool meets = false;
        for (auto each : F().With(inst)) {
            meets = IsTrue(F().Call(fn::place_meeting, F().self[x], F().self[y], Obj(object)));
        }
        return meets;
    }
    // Whether inst stands on ground: a solid right below its feet.
    bool OnGround(const Val& inst) {
        bool on = false;
        for (auto each : F().With(inst)) {
            on = IsTrue(F().Call(fn::place_meeting, F().self[x], F().self[y] + 1, Obj(a::pSolid)));
        }
        return on;
    }
    // An attribute marker that still lies on an actor or a cannon without
    // having acted on it: one that is neither kept (`dontDestroy`) nor on
    // its destroy countdown.
    std::vector<std::string> IdleMarkers() {
        std::vector<std::string> idle;
        for (const Val& m : All(a::kInteraction)) {
            if (F().Has(m, dontDestroy) && IsTrue(F().Of(m)[dontDestroy])) continue;
            if (F().Has(m, destroyDelay) && IsTrue(F().Of(m)[destroyDelay])) continue;
            // Stage 44's bonus room lays pattern markers over a cannon and a
            // platform on purpose, to show that neither takes one.
            if (G().Room() == a::s44b1 && V(m, object_index) == a::kMarkerPattern) continue;
            if (Meets(m, a::pActor) || Meets(m, a::pCannon)) {
                idle.push_back(Name(int32_t(V(m, object_index))) + " " +
                               std::to_string(int64_t(V(m, id))));
            }
        }
        return idle;
    }

    // Enters room by the game's room change and checks it. A minigame is
    // left as the game leaves one, back through its hub, whose entry ends the
    // minigame mode, before any room outside the minigames.
    void Check(int32_t room) {
        const std::string name = a::PackageName(a::Game(), a::Kind::Room, room);
        SCOPED_TRACE(name);
        const int errors = Error_ReportCount();
        const auto isMinigame = [](int32_t r) {
            return std::string(game::KindOf(a::PackageName(a::Game(), a::Kind::Room, r)).name) == "minigame";
        };
        // A room the run left by a screen transition of its own (a death's
        // restart, an exit) is let land where the transition goes before the
        // next room is entered: the transition is persistent, and a room
        // change made over it carries it on into the next room, where a
        // soul-linked room's entry holds its players frozen until the link
        // animation has played.
        for (int n = 0; n < kLandFrames && Count(a::oGUI_ScreenTransition) > 0; ++n) G().Frames(1);
        ASSERT_EQ(Count(a::oGUI_ScreenTransition), 0) << "the screen transition the room before left never landed";
        if (G().Room() >= 0 && isMinigame(G().Room()) && !isMinigame(room)) {
            ASSERT_TRUE(G().Enter(a::m0)) << "the minigame hub was not entered";
        }
        // A checkpoint the players touched in the room before, and the
        // health they lost there, are let go of as the game lets go of them
        // on the players' way back to the map, whose entry drops the
        // checkpoint and fills their health: so that the next stage starts at
        // its own start point, as a stage entered from its map does.
        const bool carried = IsTrue(F().global[g::player_Checkpoint]) || ToReal(F().global[g::player_HP]) < kFullHealth;
        if (carried && !isMinigame(room) && !isMinigame(G().Room()) && room != kMap) {
            ASSERT_TRUE(G().Enter(kMap)) << "the map was not entered";
        }
        ASSERT_TRUE(G().Enter(room)) << "the room was not entered";
        // A room holding the load-game warp loads the current file in its
        // second frame and is entered afresh through the pass-through room,
        // where the warp leaves at once: the room is played from there.
        if (Count(a::oGUI_LoadGame) > 0) {
            for (int n = 0; n < kReloadFrames && !(G().Room() == room && Count(a::oGUI_LoadGame) == 0); ++n) G().Frames(1);
            ASSERT_EQ(G().Room(), room) << "the room was not entered afresh after its load";
            ASSERT_EQ(Count(a::oGUI_LoadGame), 0) << "the room's load-game warp did not leave";
        }
        const game::RoomKind& kind = game::KindOf(name);

        // What the table names, once each, or as many times as the room's
        // own rows place it (a stage of two floors, each with its goal): in
        // play, or (what the room places, such as the goal of a room wider
        // than the stage manager's reach) taken out of play by the manager
        // until the players come near.
        const auto placedByRows = [room](int32_t object) {
            int rows = 0;
            for (const game::assets::InstanceRow& row : game::assets::Game().instances) {
                rows += row.room == room && row.object == object ? 1 : 0;
            }
            return rows;
        };
        const auto holdsOnce = [&](const char* when) {
            for (const game::Held& h : kind.holds) {
                const int outOfPlay = h.how == game::Comes::Placed ? OutOfPlay(h.object) : 0;
                const int rows = h.how == game::Comes::Placed ? placedByRows(h.object) : 0;
                EXPECT_EQ(Count(h.object) + outOfPlay, std::max(rows, 1))
                    << name << " (" << kind.name << ") holds " << Name(h.object) << " " << when;
            }
        };
        holdsOnce("on entry");
        const std::vector<EnemyState> before = Enemies();
        bool enemyActed = before.empty();

        // Played with the run key held.
        IO_OnKeyDown(kRunKey, 0, false);
        IO_Poll();
        bool stood = kind.actor != game::Actor::Players;
        const int frames = PlayFrames(room);
        for (int n = 1; n <= frames && G().Room() == room; ++n) {
            g_DrawEventsEnabled = n > frames - kDrawnFrames;
            const bool attack = n > kSettleFrames && n % kAttackEvery == 0;
            if (attack) {
                IO_OnKeyDown(kAttackKey, 0, false);
                IO_Poll();
            }
            G().Frames(1);
            if (attack) {
                IO_OnKeyUp(kAttackKey, 0);
                IO_Poll();
            }
            if (G().Room() != room) break;
            if (n >= kSettleFrames && !stood && Count(a::kPlayerOne) > 0) {
                // Looked for from the settle frame on, until it stands: a
                // player the room's first enemy knocks into the air just
                // then lands again, where a player on no ground never does.
                // A player the batcher holds in moth mode (the overworld
                // mode a room's entry may turn on) stands on nothing, and a
                // swimmer is held by its water.
                const Val first = F().Call(fn::instance_find, Obj(a::kPlayerOne), 0);
                stood = OnGround(first) || (F().Has(first, mothMode) && IsTrue(F().Of(first)[mothMode])) ||
                        (F().Has(first, state_SWIM_ID) && V(first, state_SWIM_ID) != -4);
            }
            if (!enemyActed) {
                // An enemy acts when it moves, turns or changes its pose, or
                // when an enemy that was not there on entry appears (a shot
                // that a waiting boss fires).
                for (const EnemyState& now : Enemies()) {
                    bool known = false;
                    for (const EnemyState& then : before) {
                        if (then.id != now.id) continue;
                        known = true;
                        if (!(then == now)) enemyActed = true;
                    }
                    if (!known) enemyActed = true;
                }
            }
        }
        g_DrawEventsEnabled = false;
        IO_OnKeyUp(kRunKey, 0);
        IO_Poll();
        const bool stayed = G().Room() == room;
        EXPECT_TRUE(Run_IsRunning()) << name << ": the game ended";
        EXPECT_EQ(G().Errors(errors), "") << name;
        EXPECT_TRUE(stood) << name << ": the first player stands on no ground";
        EXPECT_TRUE(enemyActed) << name << ": none of its " << before.size() << " enemies moved";
        if (stayed) {
            // Still there and at work once the players have run on: the
            // stage manager's deactivation pass spares the controllers.
            holdsOnce("after the run");
            const std::vector<std::string> idle = IdleMarkers();
            std::ostringstream list;
            for (const std::string& m : idle) list << " " << m;
            EXPECT_TRUE(idle.empty()) << name << ": markers on an actor that never acted:" << list.str();
        }
    }
};

// The kinds the run may leave unmade, each with why nothing in the running
// game makes it: "<kind> <reason>" a line; blank lines and lines from '#'
// on are left out.
std::map<std::string, std::string> KeptKinds(std::vector<std::string>* bad) {
    std::map<std::string, std::string> kept;
    std::ifstream in(std::string(KW_SOURCE_DIR) + "/tests/game/rooms/KindsNotMade.txt");
    if (!in) bad->push_back("the kept list KindsNotMade.txt cannot be read");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string kind, reason;
        words >> kind;
        std::getline(words >> std::ws, reason);
        if (reason.empty()) bad->push_back(kind + " is kept with no reason");
        if (!kept.emplace(kind, reason).second) bad->push_back(kind + " is kept twice");
    }
    return kept;
}

// Whether the runner has made an instance of object or of a descendant of it.
bool Made(const CObject* object) {
    if (object->joinCount > 0) return true;
    for (const CObject* child : object->children) {
        if (Made(child)) return true;
    }
    return false;
}

// Every object with event code has been made, unless the kept list names it;
// a kept kind that was made, or that has no code or does not exist, is a
// stale line. Prints how many of the objects with a create event of their
// own were made.
void CheckEveryKindMade() {
    std::vector<std::string> bad;
    std::map<std::string, std::string> kept = KeptKinds(&bad);
    int withCreate = 0, madeWithCreate = 0;
    std::vector<std::string> unmade;
    for (int32_t i = 0; i < Object_Count(); ++i) {
        const CObject* object = Object_FindByIndex(i);
        if (object == nullptr || i == Object_InternalIndex()) continue;
        bool code = false;
        for (const CEvent* event : object->ownEvents) code = code || event->codeIndex >= 0;
        if (!code) continue;
        const bool made = Made(object);
        const CEvent* create = object->GetEvent(EVENT_CREATE, 0);
        if (create != nullptr && create->ownerObject == i && create->codeIndex >= 0) {
            ++withCreate;
            madeWithCreate += made ? 1 : 0;
        }
        const std::string name = Name(i);
        auto keep = kept.find(name);
        if (keep == kept.end()) {
            if (!made) unmade.push_back(name);
            continue;
        }
        if (made) bad.push_back(name + " is kept but was made");
        kept.erase(keep);
    }
    for (const auto& k : kept) bad.push_back(k.first + " is kept but has no event code");
    std::printf("Objects with a create event made over the run: %d of %d\n", madeWithCreate, withCreate);
    std::ostringstream list;
    for (const std::string& u : unmade) list << " " << u;
    EXPECT_TRUE(unmade.empty()) << unmade.size() << " objects with event code were never made:" << list.str();
    for (const std::string& b : bad) ADD_FAILURE() << b;
}

// The groups that have run to their end in this process.
std::set<int>& Toured() {
    static std::set<int> toured;
    return toured;
}

TEST_P(RoomTable, EachRoomHoldsWhatItsCodeNeedsAndPlaysCleanly) {
    gametest::StartedGame& game = G();
    ASSERT_TRUE(game.ok()) << game.why() << game.console().text;
    // Before any room is entered, a game is started on the title the
    // start-up shows, as a person starts one: the prompt, the menu's play
    // row, the lift that makes the title scene, and a walk into the first
    // file card, which takes the players into the game.
    static const std::string started = [this, &game]() -> std::string {
        if (game.Room() != a::sTitle) return "the start-up did not end on the title";
        const std::string walked = IntoTheFirstCard();
        if (!walked.empty()) return walked;
        // The card's warp runs its screen transition into the game's first room.
        if (!Until([&] { return game.Room() != a::sTitle && !IsTrue(F().global[g::player_Warping]); }, 600)) {
            return "the first card's warp never arrived";
        }
        game.Frames(60);
        return "";
    }();
    ASSERT_EQ(started, "");
    const std::vector<int32_t> rooms = RoomList();
    const size_t per = (rooms.size() + kGroups - 1) / kGroups;
    const size_t first = size_t(GetParam()) * per;
    for (size_t k = first; k < std::min(rooms.size(), first + per) && Run_IsRunning(); ++k) Check(rooms[k]);
    // The last group to run checks what the whole run has made.
    Toured().insert(GetParam());
    if (int(Toured().size()) == kGroups) CheckEveryKindMade();
}

INSTANTIATE_TEST_SUITE_P(Groups, RoomTable, ::testing::Range(0, kGroups));

}  // namespace
