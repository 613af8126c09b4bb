// The particle engine: particle types, particle systems placed on room layers,
// the emitters of a system and the particles each emitter owns; their step,
// their drawing, the systems and emitters designed ahead in the data package
// ("PSEM", "PSYS") and the simple effects built on all of it.
//
// Ids: a type's id is its slot in the type table, a system's its slot in the
// system table, an emitter's its slot in its system's emitter table. Slots of
// destroyed types and systems are emptied and handed out again lowest first;
// emitter records live until their system is reset or destroyed.
//
// Every random draw goes through the runner's one generator, in the order the
// simulation fixes, so a fixed seed replays a game's particles exactly.
//
// Colour words hold red in bits 0-7, green 8-15, blue 16-23; angles and
// directions are degrees counter-clockwise (0 right, 90 up).
//
// Main thread only.
#pragma once

#include <stdint.h>

#include <vector>

struct GpuTexture;
struct CLayer;
struct CLayerElement;
struct DataPackage_Chunk;

struct ParticleType {
    int32_t sprite;            // sprite drawn; -1: the shape
    int32_t subimage;          // first sub-image
    bool animate;              // advance the sub-image while alive
    bool stretch;              // spread the sprite's frames over the life
    bool randomSubimage;       // start at a random sub-image
    int32_t shape;             // built-in shape 0-13 when no sprite is set
    float sizeXMin, sizeXMax, sizeYMin, sizeYMax;
    float sizeXIncr, sizeYIncr;      // added to the size factors every step
    float sizeXWiggle, sizeYWiggle;  // amplitude of the size wiggle (drawing only)
    float xScale, yScale;      // fixed scale on top of the size factors
    int32_t lifeMin, lifeMax;  // steps
    int32_t deathType, deathNumber;  // spawned where a particle dies (negative n: one with probability 1/|n|)
    int32_t stepType, stepNumber;    // spawned every step where a particle is
    float speedMin, speedMax, speedIncr, speedWiggle;
    float dirMin, dirMax, dirIncr, dirWiggle;
    float gravAmount, gravDir;
    float angMin, angMax, angIncr, angWiggle;
    bool angRelative;          // the drawn angle adds the motion direction
    int32_t colourMode;        // 0 one colour, 1 two, 2 three, 3 RGB ranges, 4 HSV ranges, 5 mix of two
    int32_t colour[6];         // colours 1-3, or the six range bounds of modes 3 and 4
    float alpha1, alpha2, alpha3;  // at birth, half life and death
    bool additive;             // drawn with additive blending
};

struct Particle {
    bool alive;                // cleared at the end of the life; squeezed out the same step
    int32_t type;              // index of its type (which may have been destroyed since)
    int32_t age, lifetime;     // steps
    float x, y;                // system space, or room space in a global-space system
    float xPrevious, yPrevious;
    float speed, direction, angle;  // without the wiggles
    int32_t colourMode;
    int32_t colourParams[6];
    int32_t colour;
    float alpha;
    float xSize, ySize;
    int32_t startSubimage;
    float subimage;
    int32_t seed;              // 0-99999: the phase of the wiggles
};

struct ParticleEmitter {
    std::vector<Particle> particles;  // 0 .. count-1 live; records past the count kept for reuse
    int32_t count = 0;
    bool exists = false;       // in use
    bool draining = false;     // destroyed but still owns living particles
    const char* name = nullptr;  // borrowed from the resource it was made from
    bool enabled = true;       // a disabled emitter neither emits, updates nor draws
    int32_t mode = -1;         // -1 none, 0 stream, 1 burst
    float number = 0;          // particles per emission (negative: one with probability 1/|n|)
    bool relative = false;     // the number is per area
    double delayMin = 0, delayMax = 0, delayRemaining = 0;
    int32_t delayUnit = 1;     // 0 seconds, 1 frames
    double intervalMin = 0, intervalMax = 0, intervalRemaining = 0;
    int32_t intervalUnit = 1;
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;  // emission region
    int32_t distribution = 0;  // 0 uniform, 1 gaussian, 2 inverse gaussian
    int32_t shape = 0;         // 0 rectangle, 1 ellipse, 2 diamond, 3 line
    int32_t type = 0;          // type emitted
};

struct ParticleSystem {
    int32_t resource = -1;     // resource it was made from; -1 none
    std::vector<ParticleEmitter*> emitters;  // owned
    bool oldToNew = true;      // draw order inside each emitter
    float depth = 0;           // used when the system goes on a layer by depth
    float x = 0, y = 0;        // drawing offset; in global space added to the emission region
    bool autoUpdate = true;    // stepped by the frame's particle pass
    bool autoDraw = true;      // drawn by its layer
    int32_t colour = 0xFFFFFF; // multiplied into every particle's colour
    float alpha = 1;
    float angle = 0;
    bool globalSpace = false;  // particles are born in room space through the matrix
    float matrix[16];          // world matrix it was last drawn with
    int32_t element = -1;      // id of the layer element that places it
    bool roomBound = true;     // destroyed at room end (not persistent)
    bool unplaced = false;     // owned by a sequence track: never put on a layer
    // The layer whose effects it holds (made for it by the effect built-ins),
    // else null. Only compared, never followed: it tells the layer's own
    // system from one that took a freed id.
    const CLayer* effectLayer = nullptr;
};

struct ParticleSystemResource {
    char* name = nullptr;      // owned, or null
    int32_t xOrigin = 0, yOrigin = 0;
    int32_t drawOrder = 0;     // 0 old to new, otherwise new to old
    bool globalSpace = false;
    int32_t id = -1;
    std::vector<int32_t> emitters;  // emitter resource indices, in file order
};

// ---- types ----

int32_t ParticleType_Create();
void ParticleType_Reset(int32_t id);
void ParticleType_Destroy(int32_t id);
bool ParticleType_Exists(int32_t id);
ParticleType* ParticleType_Get(int32_t id);  // null when none
void ParticleType_DestroyAll();
int32_t ParticleType_TableSize();

// ---- systems ----

// A new system whose element goes on layerId (-1: a dynamic layer at depth 0
// of the current room); -1 when the layer cannot take it.
int32_t ParticleSystem_Create(int32_t layerId, bool persistent);
int32_t ParticleSystem_CreateWithElement(int32_t layerId, bool persistent, CLayerElement* element);
void ParticleSystem_Reset(int32_t id, bool rehome);
void ParticleSystem_Destroy(int32_t id);
void ParticleSystem_DestroyAll();
bool ParticleSystem_Exists(int32_t id);
ParticleSystem* ParticleSystem_Get(int32_t id);  // null when none
int32_t ParticleSystem_TableSize();
void ParticleSystem_SetDepth(int32_t id, float depth);
void ParticleSystem_ApplyDepth(int32_t id);
// Applies every depth recorded since the last check (between event passes).
void Particles_ApplyPendingDepths();
void ParticleSystem_SetLayer(int32_t id, int32_t layerId);
int32_t ParticleSystem_GetLayer(int32_t id);
void ParticleSystem_SetMatrix(int32_t id, const float* matrix);

// ---- emitters ----

int32_t ParticleEmitter_Create(int32_t system);
void ParticleEmitter_Clear(int32_t system, int32_t index);
void ParticleEmitter_Destroy(int32_t system, int32_t index);
void ParticleEmitter_DestroyAll(int32_t system);
void ParticleEmitter_FreeAll(int32_t system);
bool ParticleEmitter_Exists(int32_t system, int32_t index);
// The emitter record (existing or draining); null when none.
ParticleEmitter* ParticleEmitter_Get(int32_t system, int32_t index);
void ParticleEmitter_SetRegion(int32_t system, int32_t index, float xMin, float xMax, float yMin, float yMax,
                               int32_t shape, int32_t distribution);
void ParticleEmitter_SetStream(int32_t system, int32_t index, int32_t type, float number);
void ParticleEmitter_SetDelay(int32_t system, int32_t index, double min, double max, int32_t unit);
void ParticleEmitter_SetInterval(int32_t system, int32_t index, double min, double max, int32_t unit);
// The live emitter count ("partEmitterCount").
int32_t ParticleEmitter_LiveCount();

void Particles_Clear(int32_t system);
int32_t Particles_Count(int32_t system);

// ---- simulation ----

float Particle_RandomInRange(float lo, float hi, int32_t distribution);
double ParticleEmitter_DrawTime(double min, double max, int32_t unit);
void Particle_Spawn(ParticleSystem* system, ParticleEmitter* emitter, float x, float y, int32_t type, int32_t count,
                    bool withColour, int32_t colour);
void ParticleEmitter_Emit(ParticleSystem* system, ParticleEmitter* emitter, float xMin, float yMin, float width,
                          float height, int32_t shape, int32_t distribution, int32_t type, float number);
void ParticleEmitter_Burst(int32_t system, int32_t index, int32_t type, float number);
void ParticleSystem_Update(int32_t id);
void Particles_UpdateAll();
void Particles_CreateAt(int32_t system, float x, float y, int32_t type, int32_t count);
void Particles_CreateColouredAt(int32_t system, float x, float y, int32_t type, int32_t colour, int32_t count);

// ---- drawing ----

void ParticleSystem_Draw(int32_t id, uint32_t colour, float alpha);
// The layer renderer's part: draws the system of a particle-system element.
void Particles_DrawElement(const CLayerElement* element);
// part_system_drawit: drawn at once through the current world matrix.
void ParticleSystem_DrawNow(int32_t id);

// ---- resources and shapes ----

bool PSEM_Load(const DataPackage_Chunk& chunk);
bool PSYS_Load(const DataPackage_Chunk& chunk);
// After the embedded images are read: the images that replace the shapes.
void ParticleShapes_Bind();
// The built-in textures, by index: shapes 0-13, the glow picture and the
// opaque white one, each 64 x 64.
constexpr int32_t kParticleTextureGlow = 14;
constexpr int32_t kParticleTextureWhite = 15;
constexpr int32_t kParticleShapeTextureCount = 16;
// Start-up, once the device is up and before the package is read: makes the
// built-in textures (nothing without a device; those made already are kept).
void ParticleShapes_CreateTextures();
// The built-in texture of index; null outside 0-15 or when not made.
GpuTexture* ParticleShapes_Texture(int32_t index);
int32_t ParticleSystem_CreateFromResource(int32_t resource, int32_t layerId, bool persistent,
                                          CLayerElement* element);
// A system of the resource on no layer, kept until destroyed (not at room
// end), stepped and drawn only by its owner: a sequence's particle track.
int32_t ParticleSystem_CreateUnplaced(int32_t resource);
void Particles_BurstResource(int32_t system, float x, float y, int32_t resource);
bool ParticleResource_Exists(int32_t resource);
// Slots of the system resource table (filled or not).
int32_t ParticleResource_Count();
const ParticleSystemResource* ParticleResource_Get(int32_t resource);
const ParticleEmitter* ParticleEmitterResource_Get(int32_t index);
// A room's particle-system element made with the room: its system from its resource.
void Particles_SetupElement(CLayerElement* element);

// ---- module life ----

// Before a package's chunks are read: every type, system and resource goes.
void Particles_PreLoad();
void Particles_RoomEnd();
void Particles_RoomStart();
// Game end: everything, the shape textures included.
void Particles_Shutdown();
// Live count, highest live index (-1 none) and table length.
int32_t Particles_CountSystems(int32_t* highest, int32_t* size);
int32_t Particles_CountTypes(int32_t* highest, int32_t* size);

// ---- effects ----

// effect_clear: the particles of the effects' own two systems go.
void ParticleEffects_Clear();

// Every particle, emitter, resource and effect built-in.
void Particle_RegisterBuiltins();
