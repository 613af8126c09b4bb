/*
 * Turns the lists in the .def files into constant arrays by including each file several times,
 * with its macros redefined so that a pass keeps some entries and drops the rest. Some passes make
 * only constants and compile-time checks. The arrays and counts are gathered in one Table, which
 * Game() hands out. The functions at the end work on whichever Table they are given, and the
 * package check uses PackageName to learn what an asset should be called.
 */
#include "game/assets/Assets.h"

namespace game::assets {

namespace {

// Only an object whose package name is known stores a name. The # operator takes the argument as
// spelled in the list, so the spelling there is the name looked for in the package.
#define OBJECT(name, index, parent) {#name, index, parent},
// The null name makes PackageName fall back to the kind and index, such as "object12".
#define OBJECT_AT(index, parent) {nullptr, index, parent},
// The name here is one for the code alone. It is dropped, so the package is expected to hold the
// numbered name.
#define OBJECT_ROLE(name, index, parent) {nullptr, index, parent},
// The name joins base and index as they are spelled: base 12 at index 57 gives "object12_57".
#define OBJECT_VARIANT(name, index, parent, base) {"object" #base "_" #index, index, parent},
#define FLAGS(object, flags)
#define OBJECT_SPRITE(object, sprite)
#define EVENT(object, kind, number)
const ObjectRow kObjects[] = {
#include "game/assets/Objects.def"
};
#undef OBJECT
#undef OBJECT_AT
#undef OBJECT_ROLE
#undef OBJECT_VARIANT
#undef FLAGS
#undef OBJECT_SPRITE
#undef EVENT

using namespace flag;
// Second pass over the objects, for the flags alone. The object macros stay empty through the next
// two passes as well, until they are undefined after kObjectSprites.
#define OBJECT(name, index, parent)
#define OBJECT_AT(index, parent)
#define OBJECT_ROLE(name, index, parent)
#define OBJECT_VARIANT(name, index, parent, base)
#define FLAGS(object, flags) {object, flags},
#define OBJECT_SPRITE(object, sprite)
#define EVENT(object, kind, number)
// One entry more than the file gives, so the array is never empty.
const FlagRow kFlags[] = {
#include "game/assets/Objects.def"
    {-1, 0}};
#undef FLAGS
#undef OBJECT_SPRITE
#undef EVENT

#define FLAGS(object, flags)
#define OBJECT_SPRITE(object, sprite)
// The routine's name is put together from the list's spelling: object oWall, kind Draw and number
// 0 give "kwl_Object_oWall_Draw_0". The kind must also be a name in ev.
#define EVENT(object, kind, number) {object, ev::kind, number, "kwl_Object_" #object "_" #kind "_" #number},
// There is no spare row here, so the list has to give at least one event.
const EventRow kEvents[] = {
#include "game/assets/Objects.def"
};
#undef OBJECT_SPRITE
#undef EVENT

// Fourth pass: FLAGS is still empty from the pass before, and EVENT is emptied to match.
#define OBJECT_SPRITE(object, sprite) {object, sprite},
#define EVENT(object, kind, number)
// One entry more than the file gives, so the array is never empty.
const ObjectSpriteRow kObjectSprites[] = {
#include "game/assets/Objects.def"
    {-1, -1}};
#undef OBJECT
#undef OBJECT_AT
#undef OBJECT_ROLE
#undef OBJECT_VARIANT
#undef FLAGS
#undef OBJECT_SPRITE
#undef EVENT

// Sprites and sounds the code names by role are plain ones: no rows.
#define SPRITE_ROLE(name, index)
#define SOUND_ROLE(name, index)
// The sprite macros fill SpriteRow by position, so a change in the order of its fields must be
// carried into each of them. After the frame count come the centred flag, the speed, the bottom
// flag, the origin flag and the origin itself.
#define SPRITE(name, index, width, height, frames) {#name, index, width, height, frames},
#define SPRITE_CENTRED(name, index, width, height, frames) {#name, index, width, height, frames, true},
// The false and the 1 only fill the centred flag and the speed, so that the last true lands on the
// bottom flag.
#define SPRITE_BOTTOM(name, index, width, height, frames) {#name, index, width, height, frames, false, 1, true},
#define SPRITE_ORIGIN(name, index, width, height, frames, originX, originY) \
    {#name, index, width, height, frames, false, 1, false, true, originX, originY},
#define SPRITE_PACED(name, index, width, height, frames, speed) {#name, index, width, height, frames, false, speed},
#define SPRITE_PACED_ORIGIN(name, index, width, height, frames, speed, originX, originY) \
    {#name, index, width, height, frames, false, speed, false, true, originX, originY},
#define SOUND(name, index)
#define SPRITE_COUNT(count)
#define SOUND_COUNT(count)
// One entry more than the file gives, so the array is never empty.
const SpriteRow kSprites[] = {
#include "game/assets/Media.def"
    {nullptr, -1, 0, 0, 0}};
#undef SPRITE
#undef SPRITE_CENTRED
#undef SPRITE_BOTTOM
#undef SPRITE_ORIGIN
#undef SPRITE_PACED
#undef SPRITE_PACED_ORIGIN
#undef SOUND
// The sprites are dropped in this pass and the sounds kept. The role and count macros stay empty
// from the pass before.
#define SPRITE(name, index, width, height, frames)
#define SPRITE_CENTRED(name, index, width, height, frames)
#define SPRITE_BOTTOM(name, index, width, height, frames)
#define SPRITE_ORIGIN(name, index, width, height, frames, originX, originY)
#define SPRITE_PACED(name, index, width, height, frames, speed)
#define SPRITE_PACED_ORIGIN(name, index, width, height, frames, speed, originX, originY)
#define SOUND(name, index) {#name, index},
const SoundRow kSounds[] = {
#include "game/assets/Media.def"
    {nullptr, -1}};
#undef SPRITE
#undef SPRITE_CENTRED
#undef SPRITE_BOTTOM
#undef SPRITE_ORIGIN
#undef SPRITE_PACED
#undef SPRITE_PACED_ORIGIN
#undef SOUND
#undef SPRITE_COUNT
#undef SOUND_COUNT

#define SPRITE(name, index, width, height, frames)
#define SPRITE_CENTRED(name, index, width, height, frames)
#define SPRITE_BOTTOM(name, index, width, height, frames)
#define SPRITE_ORIGIN(name, index, width, height, frames, originX, originY)
#define SPRITE_PACED(name, index, width, height, frames, speed)
#define SPRITE_PACED_ORIGIN(name, index, width, height, frames, speed, originX, originY)
#define SOUND(name, index)
// These are the package's totals, not the numbers of rows above: a sprite without a row still
// counts, and PackageName gives it a numbered name. The counts have a pass of their own so that
// they exist before the role checks, wherever the list states them.
#define SPRITE_COUNT(count) constexpr int32_t kSpriteCount = count;
#define SOUND_COUNT(count) constexpr int32_t kSoundCount = count;
#include "game/assets/Media.def"
#undef SPRITE_COUNT
#undef SOUND_COUNT
#undef SPRITE_ROLE
#undef SOUND_ROLE

// A sprite or sound the code names must exist in the package.
#define SPRITE_COUNT(count)
#define SOUND_COUNT(count)
// With a count of 40, index 39 passes and 40 stops the build with the role's name in the message.
#define SPRITE_ROLE(name, index) static_assert(index >= 0 && index < kSpriteCount, #name " is past the sprites");
#define SOUND_ROLE(name, index) static_assert(index >= 0 && index < kSoundCount, #name " is past the sounds");
#include "game/assets/Media.def"
#undef SPRITE
#undef SPRITE_CENTRED
#undef SPRITE_BOTTOM
#undef SPRITE_ORIGIN
#undef SPRITE_PACED
#undef SPRITE_PACED_ORIGIN
#undef SOUND
#undef SPRITE_ROLE
#undef SOUND_ROLE
#undef SPRITE_COUNT
#undef SOUND_COUNT

// Rooms and boot rooms share one array and differ only in the last field.
#define ROOM(name, index, width, height) {#name, index, width, height, true},
#define BOOT_ROOM(name, index, width, height) {#name, index, width, height, false},
const RoomRow kRooms[] = {
#include "game/assets/Rooms.def"
};
#undef ROOM
#undef BOOT_ROOM

// The ground of a stage room is a solid shape and the scenery that shows it.
constexpr int32_t kGroundSize = 16;
// The instance macros fill InstanceRow by position. An id of 0 stands where the list gives none,
// and macros that need a late field write out the ones before it, such as a scale of 1, 1 and a
// null layer.
#define INSTANCE(room, object, code) {room, 0, object, code},
#define INSTANCE_ID(room, id, object, code) {room, id, object, code},
#define INSTANCE_ON(room, layer, depth, object, code) {room, 0, object, code, false, 0, 0, 1, 1, layer, depth},
// The true marks a row that carries its own position; the INSTANCE forms leave it false.
#define PLACE(room, object, code, x, y) {room, 0, object, code, true, x, y},
#define PLACE_ID(room, id, object, code, x, y) {room, id, object, code, true, x, y},
// The list gives sizes in pixels and the row holds scales of a 16-pixel square: 48 by 24 becomes 3
// by 1.5. The conversion to double comes before the division, which would otherwise drop the half.
#define PLACE_SIZED(room, object, code, x, y, width, height) \
    {room, 0, object, code, true, x, y, double(width) / kGroundSize, double(height) / kGroundSize},
#define PLACE_SIZED_ID(room, id, object, code, x, y, width, height) \
    {room, id, object, code, true, x, y, double(width) / kGroundSize, double(height) / kGroundSize},
#define PLACE_SIZED_ON(room, layer, depth, object, code, x, y, width, height) \
    {room, 0, object, code, true, x, y, double(width) / kGroundSize, double(height) / kGroundSize, layer, depth},
#define PLACE_ANGLED(room, object, code, x, y, angle) {room, 0, object, code, true, x, y, 1, 1, nullptr, 0, angle},
#define PLACE_SIZED_ANGLED(room, object, code, x, y, width, height, angle) \
    {room, 0, object, code, true, x, y, double(width) / kGroundSize, double(height) / kGroundSize, nullptr, 0, angle},
// A ground is a pSolid instance without code. The scenery pass below reads the same entry again
// for the part that is seen.
#define GROUND(room, x, y, width, height) \
    {room, 0, pSolid, noCode, true, x, y, double(width) / kGroundSize, double(height) / kGroundSize},
#define GROUND_ID(room, id, x, y, width, height) \
    {room, id, pSolid, noCode, true, x, y, double(width) / kGroundSize, double(height) / kGroundSize},
// The code goes into the last field and the row's own code field holds noCode, so the two must not
// be confused.
#define MARK_OVER(room, code, object) {room, 0, object, noCode, false, 0, 0, 1, 1, nullptr, 0, 0, code},
#define STAGE_LAYERS(room)
#define ICE(room, x, y, width, height)
#define TILES(room, layer, depth, x, y, width, height)
#define HIDDEN_TILES(room, layer, depth, x, y, width, height)
const InstanceRow kInstances[] = {
#include "game/assets/Instances.def"
};
#undef MARK_OVER
// Emptied once the instances are made, so the remaining passes over this file skip these entries.
#define MARK_OVER(room, code, object)
#undef PLACE
#undef PLACE_ID
#undef PLACE_SIZED
#undef PLACE_SIZED_ID
#undef PLACE_SIZED_ON
#undef PLACE_ANGLED
#undef PLACE_SIZED_ANGLED
#undef GROUND
#undef GROUND_ID
#define PLACE(room, object, code, x, y)
#define PLACE_ID(room, id, object, code, x, y)
#define PLACE_SIZED(room, object, code, x, y, width, height)
#define PLACE_SIZED_ID(room, id, object, code, x, y, width, height)
#define PLACE_SIZED_ON(room, layer, depth, object, code, x, y, width, height)
#define PLACE_ANGLED(room, object, code, x, y, angle)
#define PLACE_SIZED_ANGLED(room, object, code, x, y, width, height, angle)
// Uses the same position and scale as the solid made from this entry, so the picture and the shape
// cover the same area: 64 by 32 gives 4 by 2 for both.
#define GROUND(room, x, y, width, height) \
    {room, sGround, x, y, double(width) / kGroundSize, double(height) / kGroundSize},
// Scenery rows have no id, so the id is dropped and the entry handled as a plain ground.
#define GROUND_ID(room, id, x, y, width, height) GROUND(room, x, y, width, height)
#undef INSTANCE
#undef INSTANCE_ID
#undef INSTANCE_ON
#define INSTANCE(room, object, code)
#define INSTANCE_ID(room, id, object, code)
#define INSTANCE_ON(room, layer, depth, object, code)
// One entry more than the file gives, so the array is never empty.
const SceneryRow kScenery[] = {
#include "game/assets/Instances.def"
    {-1, -1, 0, 0, 0, 0}};
#undef GROUND
#undef GROUND_ID
#undef STAGE_LAYERS
#define GROUND(room, x, y, width, height)
#define GROUND_ID(room, id, x, y, width, height)
// This pass keeps just the rooms that ask for stage layers, one row for each mention.
#define STAGE_LAYERS(room) {room},
const StageLayersRow kStageLayers[] = {
#include "game/assets/Instances.def"
    {-1}};
#undef STAGE_LAYERS
#undef ICE
#undef TILES
#undef HIDDEN_TILES
#define STAGE_LAYERS(room)
// Ice, tiles and hidden tiles share one array. Their sizes stay in the list's units instead of
// becoming scales, and an ice row leaves layer, depth and the hidden flag at their defaults.
#define ICE(room, x, y, width, height) {room, x, y, width, height},
#define TILES(room, layer, depth, x, y, width, height) {room, x, y, width, height, layer, depth},
#define HIDDEN_TILES(room, layer, depth, x, y, width, height) {room, x, y, width, height, layer, depth, true},
const IceRow kIce[] = {
#include "game/assets/Instances.def"
    {-1, 0, 0, 0, 0}};
#undef INSTANCE
#undef INSTANCE_ID
#undef INSTANCE_ON
#undef PLACE
#undef PLACE_ID
#undef PLACE_SIZED
#undef PLACE_SIZED_ID
#undef PLACE_SIZED_ON
#undef PLACE_ANGLED
#undef PLACE_SIZED_ANGLED
#undef GROUND
#undef GROUND_ID
#undef STAGE_LAYERS
#undef ICE
#undef TILES
#undef HIDDEN_TILES
#undef MARK_OVER

#define SHADER_COUNT(count) constexpr int32_t kShaderCount = count;
#define UNIFORM(shader, name)
#define UNIFORM_ARRAY(shader, name, floats)
// The count and the checks share one pass here, unlike those of the sprites, so the list must
// state SHADER_COUNT before its first role.
#define SHADER_ROLE(name, index) static_assert(index >= 0 && index < kShaderCount, #name " is past the shaders");
#include "game/assets/Shaders.def"
#undef SHADER_COUNT
#undef UNIFORM
#undef UNIFORM_ARRAY
#undef SHADER_ROLE
#define SHADER_COUNT(count)
// A plain uniform leaves the number of floats at the row's default; only the array form sets it.
#define UNIFORM(shader, name) {shader, #name},
#define UNIFORM_ARRAY(shader, name, floats) {shader, #name, floats},
#define SHADER_ROLE(name, index)
const UniformRow kUniforms[] = {
#include "game/assets/Shaders.def"
};
#undef SHADER_COUNT
#undef UNIFORM
#undef UNIFORM_ARRAY
#undef SHADER_ROLE

#define CONSTRUCTOR(name) {#name},
const ConstructorRow kConstructors[] = {
#include "game/assets/Scripts.def"
};
#undef CONSTRUCTOR

// The package check looks each group up by this exact spelling.
#define TEXTURE_GROUP(name) {#name},
const TextureGroupRow kTextureGroups[] = {
#include "game/assets/TextureGroups.def"
};
#undef TEXTURE_GROUP

// Takes the row count from the array's type and leaves `spare` rows off the end: three listed rows
// and the closing one make N 4 and a count of 3. The result refers to the array, which must
// outlive it, and `spare` must not exceed N.
template <class T, size_t N>
Rows<T> All(const T (&rows)[N], size_t spare = 0) {
    return Rows<T>{rows, N - spare};
}

// The order follows Table's fields. The 1 belongs to exactly those arrays that end in a spare row:
// without it the closing row would pass for a real one, and with it on another array the last real
// row would be lost.
const Table kGame = {
    All(kObjects), All(kFlags, 1), All(kEvents), All(kSprites, 1), All(kSounds, 1), All(kRooms), All(kInstances),
    All(kUniforms), All(kConstructors), kSpriteCount, kSoundCount, kShaderCount, All(kObjectSprites, 1),
    All(kScenery, 1), All(kStageLayers, 1), All(kTextureGroups), All(kIce, 1),
};

}  // namespace

// The table is constant and lasts as long as the program, so callers may keep the reference.
const Table& Game() { return kGame; }

// The words serve in messages and also begin the numbered names PackageName makes, so changing one
// changes which names the package is expected to hold.
const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::Object: return "object";
    case Kind::Sprite: return "sprite";
    case Kind::Sound: return "sound";
    case Kind::Room: return "room";
    case Kind::Shader: return "shader";
    }
    // Reached only by a value outside the listed kinds.
    return "asset";
}

// One past the highest index, not the number of rows, so it can size an array indexed by object:
// indices 0, 2 and 5 give 6. The rows may come in any order, and an empty table gives 0.
int32_t ObjectCount(const Table& table) {
    int32_t count = 0;
    for (const ObjectRow& o : table.objects) {
        if (o.index >= count) count = o.index + 1;
    }
    return count;
}

// Gives the name from the asset's row, or the kind's word and the index when there is no row or
// its name is null: sprite 7 without a row is "sprite7".
std::string PackageName(const Table& table, Kind kind, int32_t index) {
    const char* name = nullptr;
    switch (kind) {
    case Kind::Object:
        for (const ObjectRow& o : table.objects) {
            // The search goes on after a match, so if two rows share an index the later one
            // decides.
            if (o.index == index) name = o.name;
        }
        break;
    case Kind::Sprite:
        for (const SpriteRow& s : table.sprites) {
            if (s.index == index) name = s.name;
        }
        break;
    case Kind::Sound:
        for (const SoundRow& s : table.sounds) {
            if (s.index == index) name = s.name;
        }
        break;
    case Kind::Room:
        for (const RoomRow& r : table.rooms) {
            if (r.index == index) name = r.name;
        }
        break;
    // Shaders have no rows to search, so they get the numbered name, such as "shader3".
    case Kind::Shader:
        break;
    }
    if (name != nullptr) return name;
    return KindName(kind) + std::to_string(index);
}

}  // namespace game::assets
