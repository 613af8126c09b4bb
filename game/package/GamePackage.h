// The game's stand-in data package, written from the asset table
// (game/assets): every object, sprite, sound and room the game's code names
// is in it at its index, under its name. Objects carry their parents and
// their events; an event whose routine is linked runs it, one whose routine
// is not yet written has no action. Rooms of the room list carry their
// placed instances at positions laid out here, with their instance and room
// creation code where those routines are linked, and what every room of
// their kind holds for its code to run (the controllers, and where players
// act the players at the start point on stand-in ground, the exits over it
// and, in a stage, the goal at its end). Sprites are plain, distinct
// placeholder images, fonts glyph pages of a small bitmap alphabet and
// sounds short tones. The build writes it beside the
// game executable as "data.win"; tests build it in memory.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace pack {
class Builder;
}

namespace game::assets {
struct Table;
}

namespace game {

struct PackageOptions {
    // Routines linked in place of routines the table names (tests run rooms
    // with routines of their own): the table's routine name, then the name
    // of the linked routine that stands in for it.
    std::map<std::string, std::string> standIns;
    // Placed instances the package leaves out, by room and creation code
    // number, and by the ids the table gives (tests that play in a stage room
    // without the set-up its own code gives it).
    std::set<std::pair<int32_t, int32_t>> leftOutCode;
    std::set<int32_t> leftOutIds;
    // Rooms hold only the instances the table places: none of what the
    // writer lays into every room of a kind (its controllers, players and
    // ground), for tests that place what they look at themselves.
    bool bareRooms = false;
};

// ---- what each kind of room holds ----

// How an instance comes into a room: placed by the package, carried in from
// an earlier room (a persistent instance), or made by the set-up code of
// something else in the room.
enum class Comes { Placed, Carried, SetUp };
struct Held {
    int32_t object;
    Comes how;
};
// What acts in a room: nobody, the players on foot or the overworld token.
enum class Actor { None, Players, Token };
struct RoomKind {
    const char* name;
    int32_t stageType;  // what the room's entry gives, -1 for none
    Actor actor;
    std::vector<Held> holds;
};
// The kind of the room named `room`, told by its name's family.
const RoomKind& KindOf(const std::string& room);

// Adds every chunk of the package for `table` to the builder.
void WritePackage(pack::Builder& builder, const assets::Table& table, const PackageOptions& options = {});
// The game's whole package, laid out.
std::vector<uint8_t> BuildPackage(const PackageOptions& options = {});

// Where the writer places the k-th instance of a room that gives no
// position: a grid from the room's top-left corner. (In a room where the
// writer places the players, the enemies it lays out stand on the floor
// ahead of them instead, and the warps and exits hover over that floor.)
struct Position {
    int32_t x, y;
};
Position LayOut(int32_t k, int32_t roomWidth);

// The placeholder image of sprite `index`, frame `frame`: RGBA rows, top
// first, width * height * 4 bytes. A plain fill in a colour of its own, with
// a darker border a pixel wide.
// A sprite of one pixel is a single white pixel.
std::vector<uint8_t> PlaceholderImage(int32_t index, int32_t frame, int32_t width, int32_t height);
// Its fill colour as 0xRRGGBB.
uint32_t PlaceholderColour(int32_t index, int32_t frame);

// The stand-in of sound `index`: a short mono 16-bit WAV tone, a pitch of
// its own for each index; a sound the game times its play by lasts as long
// as the game takes it to be (the comet sound, the arcade's music).
std::vector<uint8_t> PlaceholderTone(int32_t index);
// How long the tone of sound `index` lasts.
float PlaceholderToneSeconds(int32_t index);

}  // namespace game
