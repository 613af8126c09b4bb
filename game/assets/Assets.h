// The game's asset table: every object, sprite, sound and room that the
// game's code names, with the index the game's package gives it, its name and
// what the game says of it (an object's parent and events, a sprite's size
// and frame count, a room's size and its placed instances). The tables are
// the .def files of this folder; the package writer writes the stand-in
// package from them, start-up checks the loaded package against them, and
// game code names assets by the constants declared here (oCamera, s61, ...).
//
// Plain data: nothing here depends on the runner.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace game::assets {

// "No parent", "no sprite", "no creation code".
constexpr int32_t noParent = -1;
constexpr int32_t noSprite = -1;
constexpr int32_t noCode = -1;

// Event kinds as object records number them.
namespace ev {
enum : uint32_t { Create = 0, Destroy = 1, Alarm = 2, Step = 3, Collision = 4, Keyboard = 5, Mouse = 6, Other = 7, Draw = 8 };
}

// What an object's record says beyond its parent.
namespace flag {
enum : uint32_t { invisible = 1, solid = 2, persistent = 4 };
}

// Object, room, sprite, sound, shader and font indices by name.
#define OBJECT(name, index, parent) constexpr int32_t name = index;
#define OBJECT_AT(index, parent)
#define OBJECT_ROLE(name, index, parent) constexpr int32_t name = index;
#define OBJECT_VARIANT(name, index, parent, base) constexpr int32_t name = index;
#define FLAGS(object, flags)
#define OBJECT_SPRITE(object, sprite)
#define EVENT(object, kind, number)
#include "game/assets/Objects.def"
#undef OBJECT
#undef OBJECT_AT
#undef OBJECT_ROLE
#undef OBJECT_VARIANT
#undef FLAGS
#undef OBJECT_SPRITE
#undef EVENT
// The enemy kind that hits and bumps knock away, by the role the enemy code
// gives it.
constexpr int32_t kKnockable = oTaptap;
// The psychic enemy kind, whose contact toggles the psychic platforms, and
// the ceiling hook that trades control and counts as a mount, by the roles
// the enemy and contact code give them.
constexpr int32_t kPsychic = oSalamancer;
constexpr int32_t kHookTrade = oGrabba;
// The enemy kinds and markers that the enemy code names by their role.
constexpr int32_t kEnemyHeavy = oEkkobra;
constexpr int32_t kHardShellA = oBeevy;
constexpr int32_t kNoBonusA = oBalloon;
constexpr int32_t kMarkerBeware = oAttribute_BalloonMouse_Beware;
// The enemy shots as the stage manager names them: the instances a
// minigame's life loss spawns out.
constexpr int32_t kSpawnController = pProjectile;
// The enemy kind a twister draws toward its centre.
constexpr int32_t kTwisterDrawnIn = kSpawnController;
// The bonus warp and its way back, as the stage manager's tables and the
// warp scripts name them.
constexpr int32_t kBonusWarp = oBonus_Warp;
constexpr int32_t kReturnPoint = oBonus_Warpback;
// The falling stars, among the objects every stage keeps active.
constexpr int32_t kAlwaysActiveC = oHazard_Star;
constexpr int32_t kMarkerTrackA = oAttribute_BalloonMouse_Blue;
constexpr int32_t kMarkerTrackB = oAttribute_BalloonMouse_Green;
constexpr int32_t kMarkerTrackC = oAttribute_BalloonMouse_Purple;
constexpr int32_t kMarkerTrackD = oAttribute_BalloonMouse_Red;
constexpr int32_t kMarkerTrackE = oAttribute_BalloonMouse_Yellow;
constexpr int32_t kMarkerAccessoryA = oAttribute_Bee_Bucket;
constexpr int32_t kMarkerAccessoryB = oAttribute_Bee_Flag;
constexpr int32_t kMarkerAccessoryC = oAttribute_Bee_Helmet;
constexpr int32_t kMarkerAccessoryD = oAttribute_Bee_Lance;
constexpr int32_t kMarkerAccessoryE = oAttribute_Bee_Shield;
// The enemy parent as the stage code names it: with its descendants, every
// enemy.
constexpr int32_t kEnemy = pEnemy_1_Collision;
// The octopus boss's tentacle, as the enemy contact code names it: a ground
// pound counts as a jump on it.
constexpr int32_t kPoundAsJump2 = oDevidozaTentacle;
// The goal's confetti piece, as the goal code names it.
constexpr int32_t kConfetti = oConfetti;
// The fogged background family, as the parallax batcher names it: the
// backgrounds it orders by height.
constexpr int32_t kHeightOrderedBackground = kFogFamily;
// The grapple flower as the player and stage code name it: the blocks that
// brighten for the tongue mount's rider are the flowers its tongue grabs.
constexpr int32_t kGrappleFlower = oHueFlower;
// The scenery parent, as the stage code names the family of decorations.
constexpr int32_t kSceneryFamily = pScenery;
// The token's companion, as the overworld's events name it.
constexpr int32_t kMapCompanion = oOverworldCompanion;
// The boss barrel, among the objects every stage keeps active.
constexpr int32_t kAlwaysActiveE = oScenery_BossBarrel;
// The steered Devidoza avatar, whose twister flag the storm boss reads.
constexpr int32_t kStormTwisterCaller = oPlayer_Devidoza;
// The fourth boss, as the enemy contact code and the sound manager name it:
// the boss whose hits the contact code hands to its director.
constexpr int32_t kBossLocked = oBV;
// The fourth boss's bees: the lead bee of its defeat, and the bee of its
// waves and of the escort.
constexpr int32_t kBoss4LeadBee = oBeevy_Boss4Lead;
constexpr int32_t kBoss4Bee = oBeevy_Boss4;
// The bee among the sixth boss's chase enemies.
constexpr int32_t kBoss6ChaseEnemy = oBeevy_Boss6;
// The fifth boss, as the player's shot starters name it: a shooter whose
// projectiles take its damage settings and trail.
constexpr int32_t kDamagingShooterA = oViraz;
// The twister actor, as the first boss's opening names it.
constexpr int32_t kTwisterActor = oTwister;
// The boss character, as stage 41's twister names it: the spawn target with
// its own end rule.
constexpr int32_t kTwisterBossTarget = kBossCharacter;
// The parallax layer whose name the late stages' background layers follow.
constexpr int32_t kFollowedLayerB = kParallaxNamesake;
constexpr int32_t kParallaxMatchB = kParallaxNamesake;
constexpr int32_t kMatchedBackgroundA = kParallaxNamesake;
constexpr int32_t kMatchedBackgroundC = kFollowedLayerA;
// The steered Devidoza avatar's projectile, the enemy kind that hurts itself.
constexpr int32_t kAvatarShot = kSelfHurting;
#define ROOM(name, index, width, height) constexpr int32_t name = index;
#define BOOT_ROOM(name, index, width, height) constexpr int32_t name = index;
#include "game/assets/Rooms.def"
#undef ROOM
#undef BOOT_ROOM
#define SPRITE(name, index, width, height, frames) constexpr int32_t name = index;
#define SPRITE_CENTRED(name, index, width, height, frames) constexpr int32_t name = index;
#define SPRITE_BOTTOM(name, index, width, height, frames) constexpr int32_t name = index;
#define SPRITE_ORIGIN(name, index, width, height, frames, originX, originY) constexpr int32_t name = index;
#define SPRITE_PACED(name, index, width, height, frames, speed) constexpr int32_t name = index;
#define SPRITE_PACED_ORIGIN(name, index, width, height, frames, speed, originX, originY) constexpr int32_t name = index;
#define SOUND(name, index) constexpr int32_t name = index;
#define SPRITE_ROLE(name, index) constexpr int32_t name = index;
#define SOUND_ROLE(name, index) constexpr int32_t name = index;
#define SPRITE_COUNT(count)
#define SOUND_COUNT(count)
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
#define SHADER_COUNT(count)
#define UNIFORM(shader, name)
#define UNIFORM_ARRAY(shader, name, floats)
#define SHADER_ROLE(name, index) constexpr int32_t name = index;
#include "game/assets/Shaders.def"
#undef SHADER_COUNT
#undef UNIFORM
#undef UNIFORM_ARRAY
#undef SHADER_ROLE
#define FONT_ROLE(name, index) constexpr int32_t name = index;
#include "game/assets/Fonts.def"
#undef FONT_ROLE
#define PATH(name, index, ...) constexpr int32_t name = index;
#include "game/assets/Paths.def"
#undef PATH

// Asset kinds, numbered as the runner numbers them.
enum class Kind : int32_t { Object = 0, Sprite = 1, Sound = 2, Room = 3, Shader = 8 };
const char* KindName(Kind kind);

// One object. A null name: an object the game reaches by index only.
struct ObjectRow {
    const char* name;
    int32_t index;
    int32_t parent;  // noParent, or an object index
};

// The flags of an object (flag::invisible, ...).
struct FlagRow {
    int32_t object;
    uint32_t flags;
};

// The sprite an object's record gives its instances (the mask of a shape).
struct ObjectSpriteRow {
    int32_t object;
    int32_t sprite;
};

// One event of an object, with the name of the compiled routine it runs.
struct EventRow {
    int32_t object;
    uint32_t kind;    // ev::Create, ...
    int32_t number;   // the subtype; a collision event's other object
    const char* routine;
};

struct SpriteRow {
    const char* name;
    int32_t index;
    int32_t width, height, frames;
    bool centred = false;  // the origin at the image's centre, else its top-left corner
    double speed = 1;      // image frames shown per game frame
    bool bottom = false;   // the origin at the image's bottom-left corner (never with centred)
    bool placed = false;   // the origin at the point given below (never with the others)
    int32_t originX = 0, originY = 0;
};

struct SoundRow {
    const char* name;
    int32_t index;
};

struct RoomRow {
    const char* name;
    int32_t index;
    int32_t width, height;
    bool hasCode;  // has a room creation routine (every room but the boot room)
};

// A uniform a shader declares, by name.
struct UniformRow {
    int32_t shader;
    const char* name;
    int32_t floats = 4;  // how many floats it holds
};

// A script that is a constructor, by name.
struct ConstructorRow {
    const char* name;
};

// A placed instance. id 0: the package gives it the next free id. One the
// table does not place (`placed` false) is laid out by the package writer.
struct InstanceRow {
    int32_t room;
    int32_t id;
    int32_t object;
    int32_t creationCode;  // n of kwl_RoomCC_<room>_<n>_Create, or noCode
    bool placed = false;
    int32_t x = 0, y = 0;
    double xScale = 1, yScale = 1;
    // The instance layer it stands on and that layer's depth (the layer is
    // made where the room has none of that name); nullptr: the placed layer.
    const char* layer = nullptr;
    int32_t layerDepth = 0;
    // The angle it is placed at, in degrees (a cannon aims by it).
    double angle = 0;
    // A marker laid over another instance of the room: the creation code
    // number of that instance, whose spot it takes wherever the writer puts
    // it; noCode for every other instance.
    int32_t over = noCode;
};

// A sprite drawn on a room's scenery layer, behind every instance: what a
// stage room of the stand-in shows of its ground.
struct SceneryRow {
    int32_t room;
    int32_t sprite;
    int32_t x, y;
    double xScale, yScale;
};

// A room whose layers are the game's stage layers (see the package writer).
struct StageLayersRow {
    int32_t room;
};

// A stretch of ice: ice tiles over a rectangle of a room (its top-left
// corner at (x, y)), on the room's ice tile layer "FG_Ice". The layer is
// hidden; the stage manager draws the ice from it. A row that names a layer
// lays its tiles on that tile layer of the room instead, at the depth given;
// a hidden row's layer is one the room keeps hidden.
struct IceRow {
    int32_t room;
    int32_t x, y;
    int32_t width, height;
    const char* layer = nullptr;
    int32_t depth = 0;
    bool hidden = false;
};

template <class T>
struct Rows {
    const T* data = nullptr;
    size_t count = 0;
    const T* begin() const { return data; }
    const T* end() const { return data + count; }
    size_t size() const { return count; }
};

// A texture group the code prefetches by name.
struct TextureGroupRow {
    const char* name;
};

// A whole table. Tests may make tables of their own.
struct Table {
    Rows<ObjectRow> objects;
    Rows<FlagRow> flags;
    Rows<EventRow> events;
    Rows<SpriteRow> sprites;
    Rows<SoundRow> sounds;
    Rows<RoomRow> rooms;
    Rows<InstanceRow> instances;
    Rows<UniformRow> uniforms;
    Rows<ConstructorRow> constructors;
    int32_t spriteCount = 0;  // sprites that exist by index, named or not
    int32_t soundCount = 0;
    int32_t shaderCount = 0;
    Rows<ObjectSpriteRow> objectSprites;
    Rows<SceneryRow> scenery;
    Rows<StageLayersRow> stageLayers;
    Rows<TextureGroupRow> textureGroups;
    Rows<IceRow> ice;
};

// The game's table.
const Table& Game();

// How many objects the package holds: one past the highest index of the
// table's objects.
int32_t ObjectCount(const Table& table);

// The name the package gives an asset: the table's name for it, or
// "object<index>", "sprite<index>", "sound<index>", "shader<index>" for one
// the game reaches by index only.
std::string PackageName(const Table& table, Kind kind, int32_t index);

// The first placed instance id.
constexpr int32_t kFirstInstanceId = 100000;

}  // namespace game::assets
