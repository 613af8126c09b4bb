// The six particle-type sets. Each makes one particle system on a room layer
// and a handful of particle types in its alarm 0, one step after it is created
// (the room's layers exist by then), and destroys them at room end. Emitters
// elsewhere only create particles into a set's system with one of its types.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

#include <initializer_list>

namespace a = game::assets;

namespace {

// Start and end colours of the ten bug-dust types (0xBBGGRR).
struct DustColours {
    // Each row goes to part_type_color2, which blends a particle from start to end over its life.
    // The first row's 8840701 is 0x86E5FD, red 253, green 229, blue 134, and ends at 3975152, red
    // 240, green 167, blue 60.
    double start, end;
};
// The row number is also the index in particle_BugDust. Rows 2 to 5 are equal, as are rows 0 and
// 8, yet each row gets its own type, so the indexes stay one to one.
constexpr DustColours kBugDust[10] = {
    {8840701, 3975152},  {15921579, 11560500}, {15523010, 6372918}, {15523010, 6372918}, {15523010, 6372918},
    {15523010, 6372918}, {12295806, 6372918},  {9079527, 3618745},  {8840701, 3975152},  {8318696, 5677637},
};
// Sizes both the loop that makes the dust types and the one that destroys them. It must match the
// rows of kBugDust: a larger value would read past the table.
constexpr int kBugDustCount = 10;
// Must match the length of the roses array in the kParticles alarm, and serves its room end as
// well.
constexpr int kRoseCount = 2;

// A new type with its sprite (animate, stretch, random).
Val NewType(kwl::Frame& f, int32_t sprite, int animate, int stretch, int random) {
    // Particle types are global in GameMaker, not owned by a system, so the caller has to store
    // the handle for room end. The caller also adds the type to its particles count; this helper
    // does not.
    Val type = f.Call(fn::part_type_create);
    // With stretch on, the sprite's animation is fitted to the particle's life, so changing a
    // type's life also changes its playback speed. With random on, a particle starts at a random
    // frame.
    f.Call(fn::part_type_sprite, type, Spr(sprite), animate, stretch, random);
    return type;
}

}  // namespace

// Every set but the front objects' one counts its types; the water set also
// carries the stage objects' defaults.
KWL_EVENT(kwl_Object_kObjectsFrontController_Create_0) { self[alarm][0] = 1; }

KWL_EVENT(kwl_Object_kParticleHolder_Create_0) {
    self[alarm][0] = 1;
    // Alarm 0 adds one for each type it makes and DestroySet takes one off for each it destroys,
    // so the count has to start from a number.
    self[particles] = 0;
}

KWL_EVENT(kwl_Object_kSpeedParticles_Create_0) {
    self[alarm][0] = 1;
    self[particles] = 0;
}

KWL_EVENT(kwl_Object_kParticles_Create_0) {
    self[alarm][0] = 1;
    self[particles] = 0;
}

KWL_EVENT(kwl_Object_oParticles_Water_Front_Create_0) {
    self[alarm][0] = 1;
    self[particles] = 0;
}

KWL_EVENT(kwl_Object_kWaterLayerController_Create_0) {
    // Runs first, so the alarm and the count below are written after the defaults and stand
    // whatever those set.
    Call(object_Variables);
    self[alarm][0] = 1;
    self[particles] = 0;
}

// ---- alarm 0: the systems and types ----

KWL_EVENT(kwl_Object_kObjectsFrontController_Alarm_0) {
    self[particle_System] = Call(fn::part_system_create_layer, "Objects_Front"_s, 0);
}

KWL_EVENT(kwl_Object_kParticleHolder_Alarm_0) {
    self[particle_System] = Call(fn::part_system_create_layer, "Objects"_s, 0);
    // No life, speed, direction or colour is set for this type here, because oDroplets writes them
    // before each droplet it creates. Alpha and size are not rewritten there, so the values below
    // hold for those droplets.
    self[particle_Droplet] = NewType(*this, a::kParticleDroplet, 1, 1, 1);
    Call(fn::part_type_alpha3, self[particle_Droplet], 1, 1, 0.75);
    Call(fn::part_type_size, self[particle_Droplet], 1, 1, 0, 0);
    self[particles] += 1;
    self[particle_PsychicFloor] = NewType(*this, a::kParticlePsychicFloor, 1, 1, 1);
    Call(fn::part_type_alpha3, self[particle_PsychicFloor], 1, 1, 0.75);
    self[particles] += 1;
    // Uses the droplet's sprite but is a type of its own, so the values oDroplets keeps writing to
    // particle_Droplet do not reach it.
    self[particle_PsychicHighlight] = NewType(*this, a::kParticleDroplet, 1, 1, 1);
    Call(fn::part_type_alpha3, self[particle_PsychicHighlight], 1, 1, 0.75);
    self[particles] += 1;
    // Pointers to the variable names let one loop fill three separately named variables; notes and
    // noteSprites must stay in the same order.
    const kwl::Var* notes[] = {&particle_MusicNote_1, &particle_MusicNote_2, &particle_MusicNote_3};
    const int32_t noteSprites[] = {a::kParticleMusicNote1, a::kParticleMusicNote2, a::kParticleMusicNote3};
    for (int n = 0; n < 3; ++n) {
        self[*notes[n]] = NewType(*this, noteSprites[n], 1, 1, 0);
        Call(fn::part_type_alpha3, self[*notes[n]], 1, 1, 0.25);
        Call(fn::part_type_life, self[*notes[n]], 45, 60);
        self[particles] += 1;
    }
    self[particle_BugDust] = -1;
    for (int i = 0; i < kBugDustCount; ++i) {
        self[particle_BugDust][i] = NewType(*this, a::kParticleBugDust, 1, 1, 1);
        Val type = self[particle_BugDust][i];
        Call(fn::part_type_alpha3, type, 1, 1, 0.5);
        // Equal limits give a life of exactly 75 steps; the alpha stays at 1 for the first half
        // and then falls to 0.5.
        Call(fn::part_type_life, type, 75, 75);
        Call(fn::part_type_color2, type, kBugDust[i].start, kBugDust[i].end);
        self[particles] += 1;
    }
}

// The trails use the minigame look in the minigames unless the game is set
// up for presentation.
KWL_EVENT(kwl_Object_kSpeedParticles_Alarm_0) {
    // The layer is chosen once, when the alarm runs.
    Val layer = IsTrue(Call(fn::layer_exists, "FG_Ice"_s)) ? Val("Screen"_s) : Val("Player"_s);
    self[particle_System] = Call(fn::part_system_create_layer, layer, 0);
    self[particle_ShellThrow] = NewType(*this, a::kParticleShellThrow, 1, 1, 1);
    Call(fn::part_type_alpha3, self[particle_ShellThrow], 0.9, 0.75, 0);
    Call(fn::part_type_life, self[particle_ShellThrow], 20, 40);
    Call(fn::part_type_size, self[particle_ShellThrow], 1, 1, 0, 0);
    // A particle starts at 1.5 to 2.5 and loses 0.02 a step. Over the longest life of 40 steps
    // that is 0.8, so even the slowest still moves at about 0.7 when it ends.
    Call(fn::part_type_speed, self[particle_ShellThrow], 1.5, 2.5, -0.02, 0);
    self[particles] += 1;
    const kwl::Var* trails[] = {&particle_MaxSpeed0, &particle_MaxSpeed1, &particle_MaxSpeed2, &particle_MaxSpeed3};
    for (const kwl::Var* trail : trails) {
        // Made without NewType because the sprite depends on the look chosen further down; the
        // last loop of this event supplies it.
        self[*trail] = Call(fn::part_type_create);
        Call(fn::part_type_alpha3, self[*trail], 1, 1, 0.5);
        Call(fn::part_type_life, self[*trail], 25, 50);
        Call(fn::part_type_size, self[*trail], 1, 1, 0, 0);
        // A loss of 0.05 a step uses up a start speed of 0.3 in 6 steps and one of 1 in 20, both
        // within the shortest life of 25. The last value adds a wiggle of 0.25.
        Call(fn::part_type_speed, self[*trail], 0.3, 1, -0.05, 0.25);
        self[particles] += 1;
    }
    // Either condition is enough, but the presentation option overrules both. With 4 in the array
    // entry and a mode of 5 the minigame look is used; with 4 and another mode, the normal one.
    bool minigame = (Gt(global[g::array_Minigame][4][0], 4) || Eq(global[g::mode_Minigame], 5)) &&
                    Not(global[g::option_Debug_Presentation]);
    // Both look tables run parallel to trails. The second and fourth trails share a sprite in the
    // minigame look but remain separate types.
    const int32_t minigameLook[] = {a::kParticleMusicNote1, a::kSpriteWakeFirstFrame, a::kParticleMusicNote2, a::kSpriteWakeFirstFrame};
    const int32_t normalLook[] = {a::kParticleMaxSpeed0, a::kParticleMaxSpeed1, a::kParticleMaxSpeed2, a::kParticleMaxSpeed3};
    for (int n = 0; n < 4; ++n) {
        Call(fn::part_type_sprite, self[*trails[n]], Spr(minigame ? minigameLook[n] : normalLook[n]), 1, 1, 0);
    }
}

KWL_EVENT(kwl_Object_kParticles_Alarm_0) {
    self[particle_System] = Call(fn::part_system_create_layer, "Objects"_s, 0);
    self[particle_Gliding] = NewType(*this, a::kParticleGliding, 1, 1, 1);
    Call(fn::part_type_alpha3, self[particle_Gliding], 1, 1, 0.75);
    Call(fn::part_type_life, self[particle_Gliding], 20, 40);
    Call(fn::part_type_size, self[particle_Gliding], 1, 1, 0, 0);
    Call(fn::part_type_speed, self[particle_Gliding], 0.3, 1, -0.05, 0.25);
    self[particles] += 1;
    const int32_t roses[] = {a::kParticleRose1, a::kParticleRose2};
    for (int i = 0; i < kRoseCount; ++i) {
        // Index i pairs with roses[i]; the two types differ only in their sprite.
        self[particle_Rose][i] = NewType(*this, roses[i], 1, 1, 1);
        Val type = self[particle_Rose][i];
        Call(fn::part_type_alpha3, type, 1, 1, 0.75);
        Call(fn::part_type_life, type, 20, 40);
        Call(fn::part_type_size, type, 1, 1, 0, 0);
        Call(fn::part_type_speed, type, 0.3, 1, -0.05, 0.25);
        self[particles] += 1;
    }
    // Separate from the type of the same name in the kSpeedParticles set: this one lives exactly
    // 50 steps, is given no speed here and fades only to 0.75, so a change to one leaves the other
    // as it is.
    self[particle_ShellThrow] = NewType(*this, a::kParticleShellThrow, 1, 1, 1);
    Call(fn::part_type_alpha3, self[particle_ShellThrow], 1, 1, 0.75);
    Call(fn::part_type_life, self[particle_ShellThrow], 50, 50);
    self[particles] += 1;
    self[particle_ShellThrow_Ricochet] = NewType(*this, a::kParticleShellRicochet, 1, 1, 1);
    Call(fn::part_type_alpha3, self[particle_ShellThrow_Ricochet], 1, 1, 0.75);
    Call(fn::part_type_life, self[particle_ShellThrow_Ricochet], 50, 50);
    self[particles] += 1;
}

// The front water's particles draw just behind the set itself.
KWL_EVENT(kwl_Object_oParticles_Water_Front_Alarm_0) {
    self[particle_System] = Call(fn::part_system_create_layer, "Water_Front"_s, 0);
    // A larger depth draws further back: a set at depth 100 puts its system at 150. The depth is
    // read once, so moving the set later does not move the system.
    Call(fn::part_system_depth, self[particle_System], self[depth] + 50);
    const kwl::Var* bubbles[] = {&particle_LavaBubble_L, &particle_LavaBubble_M, &particle_LavaBubble_S};
    const int32_t bubbleSprites[] = {a::kParticleLavaBubbleL, a::kParticleLavaBubbleM, a::kParticleLavaBubbleS};
    for (int n = 0; n < 3; ++n) {
        self[*bubbles[n]] = NewType(*this, bubbleSprites[n], 1, 1, 0);
        // With a fixed life of 30, stretching on and random start off, a bubble plays its
        // animation from the first frame through to the end in 30 steps.
        Call(fn::part_type_life, self[*bubbles[n]], 30, 30);
        self[particles] += 1;
    }
    self[particle_WaterSplash] = NewType(*this, a::kParticleWaterSplash, 1, 1, 0);
    Call(fn::part_type_alpha3, self[particle_WaterSplash], 1, 0.75, 0);
    Call(fn::part_type_life, self[particle_WaterSplash], 35, 50);
    // The splash starts almost still and gains 0.01 a step, reaching about 0.5 after its longest
    // life of 50 steps.
    Call(fn::part_type_speed, self[particle_WaterSplash], 0.01, 0.01, 0.01, 0);
    self[particles] += 1;
}

KWL_EVENT(kwl_Object_kWaterLayerController_Alarm_0) {
    self[particle_System] = Call(fn::part_system_create_layer, "Water"_s, 0);
    // Has its own handle, apart from the kParticleHolder droplet that oDroplets borrows by
    // default.
    self[particle_Droplet] = NewType(*this, a::kParticleDroplet, 1, 1, 1);
    Call(fn::part_type_alpha3, self[particle_Droplet], 1, 1, 0.75);
    Call(fn::part_type_size, self[particle_Droplet], 1, 1, 0, 0);
    self[particles] += 1;
    self[particle_WaterSplash] = NewType(*this, a::kParticleWaterSplash, 1, 1, 0);
    // Fades sooner than the front water's splash, which is still at 0.75 halfway through its life,
    // and the speed below grows twice as fast.
    Call(fn::part_type_alpha3, self[particle_WaterSplash], 1, 0.25, 0);
    Call(fn::part_type_life, self[particle_WaterSplash], 35, 50);
    Call(fn::part_type_speed, self[particle_WaterSplash], 0.05, 0.1, 0.02, 0);
    self[particles] += 1;
}

// ---- room end: every type in the order made, then the system ----

namespace {

// The types held in the variables (elements of the arrays among them), each
// destroyed and uncounted; then the system. A set whose alarm 0 never ran
// (it ended in its first step) has nothing to destroy.
void DestroySet(kwl::Frame& f, std::initializer_list<const kwl::Var*> types, const kwl::Var* array = nullptr, int length = 0,
                std::initializer_list<const kwl::Var*> after = {}) {
    // Each alarm 0 that pairs with this helper stores particle_System before it makes any type, so
    // this one variable answers for the whole set. Keep it first there, as the types are not
    // checked one by one.
    if (!f.Has(f.self, particle_System)) return;
    for (const kwl::Var* type : types) {
        f.Call(fn::part_type_destroy, f.self[*type]);
        f.self[particles] -= 1;
    }
    // The default length of 0 skips this loop, so the null default of array is never dereferenced.
    for (int i = 0; i < length; ++i) {
        f.Call(fn::part_type_destroy, f.self[*array][i]);
        f.self[particles] -= 1;
    }
    // A separate list for types made after the array, which keeps the destruction in creation
    // order.
    for (const kwl::Var* type : after) {
        f.Call(fn::part_type_destroy, f.self[*type]);
        f.self[particles] -= 1;
    }
    // Destroying the system also removes its remaining particles, but not the types, hence the
    // loops above.
    f.Call(fn::part_system_destroy, f.self[particle_System]);
}

}  // namespace

KWL_EVENT(kwl_Object_kObjectsFrontController_Other_5) {
    // This set has no types and no count, so only the system needs the check and the removal.
    if (Has(self, particle_System)) Call(fn::part_system_destroy, self[particle_System]);
}

KWL_EVENT(kwl_Object_kParticleHolder_Other_5) {
    // Six named types and ten dust types bring the count from 16 back to 0. A type added to the
    // alarm must be added here too, or it outlives the room.
    DestroySet(*this, {&particle_Droplet, &particle_PsychicFloor, &particle_PsychicHighlight, &particle_MusicNote_1,
                &particle_MusicNote_2, &particle_MusicNote_3},
               &particle_BugDust, kBugDustCount);
}

KWL_EVENT(kwl_Object_kSpeedParticles_Other_5) {
    DestroySet(*this, {&particle_ShellThrow, &particle_MaxSpeed0, &particle_MaxSpeed1, &particle_MaxSpeed2, &particle_MaxSpeed3});
}

KWL_EVENT(kwl_Object_kParticles_Other_5) {
    // The roses were made between the gliding type and the two shell types, so the shell types go
    // in the last list.
    DestroySet(*this, {&particle_Gliding}, &particle_Rose, kRoseCount, {&particle_ShellThrow, &particle_ShellThrow_Ricochet});
}

KWL_EVENT(kwl_Object_oParticles_Water_Front_Other_5) {
    DestroySet(*this, {&particle_LavaBubble_L, &particle_LavaBubble_M, &particle_LavaBubble_S, &particle_WaterSplash});
}

KWL_EVENT(kwl_Object_kWaterLayerController_Other_5) { DestroySet(*this, {&particle_Droplet, &particle_WaterSplash}); }
