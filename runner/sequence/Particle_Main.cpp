// The particle step: spawning with random start values, emission from an
// emitter's region, the three passes over an emitter's particles (age, move,
// look), the delay and interval count-downs, and the frame's pass.
//
// The number and order of random draws here is what a game with a fixed seed
// sees; every draw goes through the runner's one generator (run/Random) and
// the order below must not change.
#include <math.h>

#include "runner/base/Console.h"
#include "runner/code/Code_Error.h"
#include "runner/debug/Profiler.h"
#include "runner/object/TimeSource.h"
#include "runner/run/MainLoop.h"
#include "runner/run/Random.h"
#include "runner/sequence/Particle.h"
#include "runner/sequence/Particle_Internal.h"
#include "runner/sequence/Skeleton.h"
#include "runner/sequence/SkeletonKit.h"
#include "runner/sprite/Colour.h"
#include "runner/sprite/Sprite.h"

namespace {

// The length in seconds of the first animation of a skeleton sprite's
// skeleton; 0 when it has none.
float SkeletonFirstAnimationDuration(const CSprite* sprite) {
    const auto* skeleton = static_cast<const CSkeletonSprite*>(sprite->skeleton);
    if (skeleton == nullptr || skeleton->data == nullptr || skeleton->data->animations.empty()) return 0;
    return skeleton->data->animations[0]->duration;
}

// The float pi the direction and gravity arithmetic uses.
constexpr float kPi = 3.1415927f;
// atan2 in radians to degrees, as a float.
constexpr double kRadToDeg = 57.2957763671875;
// Emission per square pixel of a relative emitter: the float 3e-5.
constexpr double kRelativeDensity = 2.9999999242136255e-05;
// Spare particle slots added when an emitter's table grows, so steady
// emission does not reallocate every step.
constexpr int32_t kSpareParticles = 100;

// The needed value is the total the table must hold, not the increase. It also grows when size
// equals needed: 100 slots with 100 needed become 200. Growing can move every particle, so a
// pointer or reference into the table must not be used after a call that may spawn.
void Reserve(ParticleEmitter* e, int64_t needed) {
    if (int64_t(e->particles.size()) <= needed) e->particles.resize(size_t(needed + kSpareParticles));
}

// Whether a negative number n (one particle with probability 1/|n|) fires.
bool ChanceOneIn(int32_t n) { return int32_t(Random_Real(1) * double(-n)) == 0; }

}  // namespace

// An empty or reversed range gives lo without drawing, so the number of draws depends on the
// type's settings. Distribution 1 or 2 takes at least two draws, and any other value takes exactly
// one.
float Particle_RandomInRange(float lo, float hi, int32_t distribution) {
    if (hi - lo <= 0) return lo;
    double f;
    if (distribution == 1 || distribution == 2) {
        double a, b;
        // Rejection sampling of a bell curve cut off at three deviations: a candidate a is kept
        // with probability exp(-a*a/2), which is 1 at the centre and about 0.011 at the ends. Each
        // rejected candidate costs two more draws.
        do {
            a = (Random_Real(1) - 0.5) * 6;
            b = exp(-a * a * 0.5);
        } while (!(b > Random_Real(1)));
        if (distribution == 1) {
            f = (a + 3) / 6;
        } else {
            // Turns the bell inside out so its peak lies at both ends of the range: a = 0.3 gives
            // 0.05 and a = -0.3 gives 0.95, while values near 0.5 come only from the rare tails.
            f = a >= 0 ? a / 6 : (a + 6) / 6;
        }
    } else {
        f = Random_Real(1);
    }
    return float(lo + f * (hi - lo));
}

// The bounds may come in either order. Equal bounds return at once without touching the random
// generator.
double ParticleEmitter_DrawTime(double min, double max, int32_t unit) {
    const double lo = min < max ? min : max;
    const double range = (min < max ? max : min) - lo;
    if (range == 0) return lo;
    if (unit == 1) {
        // A frames range below one frame has no whole frame to draw from.
        const int32_t frames = Particle_ToInt(range);
        if (frames == 0) return lo;
        // Only the added part is whole: bounds of 2.5 and 5.5 add a whole number drawn for 3 to
        // 2.5, so the fraction of the lower bound stays.
        return lo + double(Random_IRandom(frames));
    }
    return lo + Random_Real(range);
}

void Particle_ComputeColour(Particle* p) {
    const int32_t* c = p->colourParams;
    if (p->age > 0 && p->lifetime > 0) {
        const float life = float(p->age) / float(p->lifetime);
        switch (p->colourMode) {
            case 0: p->colour = c[0]; break;
            case 1: p->colour = int32_t(Colour_Merge(uint32_t(c[0]), uint32_t(c[1]), life < 1 ? life : 1)); break;
            // Two blends, one for each half of the life. With a lifetime of 40, age 10 gives t =
            // 0.5, midway between the first two colours, and age 30 gives t = 1.5, midway between
            // the last two.
            case 2: {
                float t = 2 * life;
                if (t > 2) t = 2;
                p->colour = t < 1 ? int32_t(Colour_Merge(uint32_t(c[0]), uint32_t(c[1]), t))
                                  : int32_t(Colour_Merge(uint32_t(c[1]), uint32_t(c[2]), t - 1));
                break;
            }
            default: break;  // the range and mix modes keep their birth colour
        }
        return;
    }
    switch (p->colourMode) {
        case 3: {
            // The mask keeps a channel within its own byte so that it can't spill into the next
            // one: 300 becomes 44. Red, green and blue are drawn in this order, and a channel with
            // equal bounds draws nothing.
            const int32_t r = Particle_ToInt(Particle_RandomInRange(float(c[0]), float(c[1]), 0)) & 0xFF;
            const int32_t g = Particle_ToInt(Particle_RandomInRange(float(c[2]), float(c[3]), 0)) & 0xFF;
            const int32_t b = Particle_ToInt(Particle_RandomInRange(float(c[4]), float(c[5]), 0)) & 0xFF;
            p->colour = r | g << 8 | b << 16;
            break;
        }
        case 4: {
            const int32_t h = Particle_ToInt(Particle_RandomInRange(float(c[0]), float(c[1]), 0));
            const int32_t s = Particle_ToInt(Particle_RandomInRange(float(c[2]), float(c[3]), 0));
            const int32_t v = Particle_ToInt(Particle_RandomInRange(float(c[4]), float(c[5]), 0));
            p->colour = int32_t(ColourHSV_ToRGB(ColourHSV_Set(float(h), float(s), float(v))));
            break;
        }
        case 5: p->colour = int32_t(Colour_Merge(uint32_t(c[0]), uint32_t(c[1]), float(Random_Real(1)))); break;
        // Modes 0, 1 and 2 start at their first colour and draw nothing.
        default: p->colour = c[0]; break;
    }
}

// Appends particles at the end of the emitter's used slots, all at the same point. The emitter's
// count says how many slots are in use; the table itself is usually longer.
void Particle_Spawn(ParticleSystem* system, ParticleEmitter* emitter, float x, float y, int32_t type, int32_t count,
                    bool withColour, int32_t colour) {
    if (count <= 0) return;
    Reserve(emitter, int64_t(emitter->count) + count);
    for (int32_t k = 0; k < count; ++k) {
        const ParticleType* t = ParticleType_Get(type);
        if (t == nullptr) continue;
        // The slot may still hold the values of a particle that died earlier, so a field that
        // matters at birth has to be assigned here.
        Particle& p = emitter->particles[size_t(emitter->count)];
        p.x = p.xPrevious = x;
        p.y = p.yPrevious = y;
        p.alive = true;
        p.type = type;
        p.speed = Particle_RandomInRange(t->speedMin, t->speedMax, 0);
        p.direction = Particle_RandomInRange(t->dirMin, t->dirMax, 0);
        p.angle = Particle_RandomInRange(t->angMin, t->angMax, 0);
        p.lifetime = Particle_ToInt(Particle_RandomInRange(float(t->lifeMin), float(t->lifeMax), 0));
        p.age = 0;
        p.colourMode = t->colourMode;
        for (int i = 0; i < 6; ++i) p.colourParams[i] = t->colour[i];
        // Needs the age, mode and parameters set just above: age 0 is what selects the birth
        // colour.
        Particle_ComputeColour(&p);
        p.alpha = t->alpha1;
        // One draw serves both axes, so width and height vary together: ranges of 1 to 3 and 2 to
        // 6 with g = 0.5 give 2 and 4. It is drawn even when the sizes are fixed.
        const double g = Random_Real(1);
        p.xSize = float(t->sizeXMin + g * (t->sizeXMax - t->sizeXMin));
        p.ySize = float(t->sizeYMin + g * (t->sizeYMax - t->sizeYMin));
        p.startSubimage = t->randomSubimage ? int32_t(Random_IRandom(10000)) : t->subimage;
        p.subimage = float(p.startSubimage);
        // In global space a particle no longer follows its system, so the system's rotation is
        // added to its direction once, at birth. A matrix with 0 in [0] and 1 in [4] adds 90
        // degrees.
        if (system->globalSpace) {
            p.direction += float(atan2(system->matrix[4], system->matrix[0]) * kRadToDeg);
        }
        p.seed = int32_t(Random_IRandom(100000));
        // Overrides the type's colour only after that colour was computed, so the draws are the
        // same with or without a given colour. Mode 0 makes the later colour updates keep it.
        if (withColour) {
            p.colourMode = 0;
            p.colourParams[0] = colour;
            p.colour = colour;
        }
        ++emitter->count;
    }
}

void ParticleEmitter_Emit(ParticleSystem* system, ParticleEmitter* emitter, float xMin, float yMin, float width,
                          float height, int32_t shape, int32_t distribution, int32_t type, float number) {
    // For a relative emitter the number is a density: 10 over a region of 100 by 100 gives 10 *
    // 10000 * 0.00003, about 3 particles.
    double n = emitter->relative ? double(number) * width * height * kRelativeDensity : double(number);
    if (n < 0) {
        // Between -1 and 0 there is no whole chance to draw from: nothing.
        const int32_t odds = Particle_ToInt(-n);
        if (odds == 0 || Random_IRandom(odds) != 0) return;
        n = 1;
    }
    int32_t m = Particle_ToInt(n);
    const double fraction = n - m;
    // The fraction is the chance of one more particle: 2.3 gives 2, and 3 in about 30% of calls. A
    // whole number makes no draw here.
    if (fraction > 0 && Random_Real(1) <= fraction && m < 2147483647) ++m;
    if (m == 0) return;
    // Makes room for the whole batch, so the single spawns below don't have to grow the table one
    // after another.
    Reserve(emitter, int64_t(emitter->count) + m);

    // The region is an origin and two edge vectors, and a point is origin + u * first edge + v *
    // second edge. This lets the same loop fill an upright or a rotated region.
    double ox = xMin, oy = yMin, ux = width, uy = 0, vx = 0, vy = height;
    if (system->globalSpace) {
        const float* mx = system->matrix;
        const double x = double(xMin) + system->x, y = double(yMin) + system->y;
        ox = x * mx[0] + y * mx[4] + mx[12];
        oy = x * mx[1] + y * mx[5] + mx[13];
        // The edges are directions, so they take the matrix without its translation; only the
        // origin gets that.
        ux = double(width) * mx[0];
        uy = double(width) * mx[1];
        vx = double(height) * mx[4];
        vy = double(height) * mx[5];
    }
    for (int32_t k = 0; k < m; ++k) {
        float u, v;
        for (;;) {
            u = Particle_RandomInRange(0, 1, distribution);
            v = Particle_RandomInRange(0, 1, distribution);
            // With both coordinates inverted the points would gather in the four corners.
            // Redrawing one of them evenly spreads them along the edges instead.
            if (distribution == 2 && shape != 3) {
                if (Random_Real(1) < 0.5) {
                    u = float(Random_Real(1));
                } else {
                    v = float(Random_Real(1));
                }
            }
            const float du = u - 0.5f, dv = v - 0.5f;
            // The shapes are tested in the unit square, so the circle becomes an ellipse in a
            // region that isn't square. A rejected point draws both coordinates again.
            if (shape == 1 && du * du + dv * dv > 0.25f) continue;
            if (shape == 2 && fabsf(du) + fabsf(dv) > 0.5f) continue;
            // The line runs from the region's origin to its opposite corner. The draw for v has
            // been made by now and is dropped.
            if (shape == 3) v = u;
            break;
        }
        Particle_Spawn(system, emitter, float(ox + u * ux + v * vx), float(oy + u * uy + v * vy), type, 1, false, 0);
    }
}

void ParticleEmitter_Burst(int32_t system, int32_t index, int32_t type, float number) {
    ParticleSystem* s = ParticleSystem_Get(system);
    ParticleEmitter* e = ParticleEmitter_GetExisting(system, index);
    if (s == nullptr || e == nullptr || !e->enabled) return;
    ParticleEmitter_Emit(s, e, e->xMin, e->yMin, e->xMax - e->xMin, e->yMax - e->yMin, e->shape, e->distribution,
                         type, number);
}

void ParticleEmitter_SetStream(int32_t system, int32_t index, int32_t type, float number) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) {
        Console_Printf("part_emitter_stream :: particle system does not exist!\n");
        return;
    }
    if (index < 0 || size_t(index) >= s->emitters.size()) {
        Console_Printf("part_emitter_stream :: specified emitter does not exist\n");
        return;
    }
    ParticleEmitter* e = s->emitters[size_t(index)];
    // Nothing is emitted here: StepEmitter uses the stored number and type when the delay or
    // interval next runs out.
    e->number = number;
    e->type = type;
}

namespace {

// Ages every particle, spawns at death and every step, and squeezes the dead
// out. Particles spawned during the pass are reached by it too.
void AgePass(ParticleSystem* s, ParticleEmitter* e) {
    const TypeLookup types;  // spawning makes no types
    for (int32_t i = 0; i <= e->count - 1; ++i) {
        Particle* p = &e->particles[size_t(i)];
        ++p->age;
        const ParticleType* t = types.Of(p->type);
        // Copied because Particle_Spawn may move the table, which leaves p dangling. Below, p
        // isn't read again once something was spawned.
        const float x = p->x, y = p->y;
        // A dying particle makes its death spawn but no step spawn. With a lifetime of 1 or less
        // it dies in its first age pass.
        if (p->age >= p->lifetime) {
            p->alive = false;
            if (t != nullptr && t->deathNumber != 0) {
                const int32_t d = t->deathNumber;
                // A negative number means one particle at most: -5 spawns one in about a fifth of
                // the deaths.
                if (d < 0) {
                    if (ChanceOneIn(d)) Particle_Spawn(s, e, x, y, t->deathType, 1, false, 0);
                } else {
                    Particle_Spawn(s, e, x, y, t->deathType, d, false, 0);
                }
            }
            continue;
        }
        if (t == nullptr || t->stepNumber == 0) continue;
        int32_t n = t->stepNumber;
        if (n < 0) n = ChanceOneIn(n) ? 1 : 0;
        if (n <= 0) continue;
        // The test stands after the chance draw; moving it up would change the sequence of random
        // numbers.
        if (t->stepType == p->type) {
            Error_ReportRuntime("Error: a particle cannot spawn another of the same type");
            continue;
        }
        Particle_Spawn(s, e, x, y, t->stepType, n, false, 0);
    }
    // Moves the survivors forward in place and keeps their order. The table doesn't shrink, so the
    // freed slots serve later spawns.
    int32_t live = 0;
    for (int32_t i = 0; i < e->count; ++i) {
        if (!e->particles[size_t(i)].alive) continue;
        if (i != live) e->particles[size_t(live)] = e->particles[size_t(i)];
        ++live;
    }
    e->count = live;
}

// The gravity vector of the last type seen: particles of one emitter mostly
// share their type, and its sine and cosine are taken once.
struct GravityCache {
    const ParticleType* type = nullptr;
    float direction = 0, x = 0, y = 0;
    void For(const ParticleType* t) {
        // The direction is compared as well as the type. The type starts as null, so the first
        // call computes the vector.
        if (t == type && t->gravDir == direction) return;
        type = t;
        direction = t->gravDir;
        sincosf(t->gravDir * kPi / 180, &y, &x);
    }
};

// The move pass's work on one particle.
void Move(Particle& p, const ParticleType& t, GravityCache& gravity) {
    p.xPrevious = p.x;
    p.yPrevious = p.y;
    p.speed += t.speedIncr;
    if (p.speed < 0) p.speed = 0;
    p.direction += t.dirIncr;
    p.angle += t.angIncr;
    if (t.gravAmount != 0) {
        gravity.For(&t);
        float sd, cd;
        sincosf(p.direction * kPi / 180, &sd, &cd);
        // Adds the motion and the gravity as vectors. Screen y grows downwards while angles turn
        // counter-clockwise, hence the minus signs.
        const float vx = cd * p.speed + gravity.x * t.gravAmount;
        const float vy = -sd * p.speed - gravity.y * t.gravAmount;
        if (vx != 0) {
            // Back to degrees in that sense: vx = 1 and vy = 1, moving right and down, give 45 and
            // so 315.
            const float a = float(atan2(double(vy), double(vx)) * 180 / kPi);
            p.direction = a <= 0 ? -a : 360 - a;
        } else if (vy > 0) {
            p.direction = 270;
        } else if (vy < 0) {
            p.direction = 90;
        }  // gravity cancelling the motion exactly keeps the direction
        // Brings the direction back into one turn: -90 / 360 has the floor -1, so 360 is added and
        // 270 results.
        p.direction -= 360 * floorf(p.direction / 360);
        p.speed = sqrtf(vx * vx + vy * vy);
    }
    // The wiggles change only this step's displacement and aren't stored, so they swing around the
    // direction and speed instead of adding up. Their periods are 24 and 20 steps.
    const float dir = (p.direction + Particle_Wiggle(p.age, p.seed, 3, 24) * t.dirWiggle) * kPi / 180;
    const float speed = p.speed + Particle_Wiggle(p.age, p.seed, 4, 20) * t.speedWiggle;
    float sd, cd;
    sincosf(dir, &sd, &cd);
    p.x += cd * speed;
    p.y -= sd * speed;
}

// The look pass's work on one particle.
void Look(Particle& p, const ParticleType& t) {
    p.xSize += t.sizeXIncr;
    if (p.xSize < 0) p.xSize = 0;
    p.ySize += t.sizeYIncr;
    if (p.ySize < 0) p.ySize = 0;
    Particle_ComputeColour(&p);
    const float life = p.lifetime > 0 ? 2 * float(p.age) / float(p.lifetime) : 1;
    // Blends through the three alphas as colour mode 2 does: at a quarter of the life the result
    // is the mean of alpha1 and alpha2, at three quarters that of alpha2 and alpha3.
    p.alpha = life < 1 ? (1 - life) * t.alpha1 + life * t.alpha2 : (life - 1) * t.alpha3 + (2 - life) * t.alpha2;
    if (t.sprite < 0) return;
    const CSprite* sprite = Sprite_Get(t.sprite);
    if (sprite == nullptr || sprite->frameCount < 1) return;
    // A skeleton sprite's sub-image is a time in seconds into its animation.
    const bool skeleton = sprite->kind == kSpriteKindSkeleton;
    if (!t.animate) {
        p.subimage = float(p.startSubimage);
    } else if (t.stretch) {
        const float frames = skeleton ? SkeletonFirstAnimationDuration(sprite) : float(sprite->frameCount);
        // Plays the animation once over the life: 8 frames, lifetime 40 and age 10 add 2 to the
        // start. The division relies on AgePass having removed particles whose lifetime is used
        // up.
        p.subimage = float(p.startSubimage) + float(p.age) * frames / float(p.lifetime);
    } else if (!skeleton) {
        p.subimage += 1;
    } else {
        const double rate = GameSpeed_GetFPS(&g_GameSpeed);
        if (rate > 0) p.subimage += float(1 / rate);
    }
}

// The move pass, then the look pass. Each touches only its own particle and
// neither draws a random number, so both run in one walk over the particles.
void MoveAndLookPasses(ParticleEmitter* e) {
    const TypeLookup types;
    GravityCache gravity;
    for (int32_t i = 0; i < e->count; ++i) {
        Particle& p = e->particles[size_t(i)];
        const ParticleType* t = types.Of(p.type);
        // Without its type a particle stands still and keeps its look, but AgePass still ages it
        // and removes it in time.
        if (t == nullptr) continue;
        Move(p, *t, gravity);
        Look(p, *t);
    }
}

// One step of one emitter: its particles' passes, then its delay or its
// stream interval.
void StepEmitter(int32_t systemId, ParticleSystem* s, int32_t index) {
    ParticleEmitter* e = s->emitters[size_t(index)];
    // A disabled emitter is frozen: its particles don't even age. A draining one still runs so
    // that its remaining particles can finish.
    if (!e->enabled || !(e->exists || e->draining)) return;
    AgePass(s, e);
    MoveAndLookPasses(e);
    const double frameSeconds = double(float(double(TimeSource_DeltaTime()) * 1e-6));
    // While the delay runs the interval doesn't count down. A delay of 3 frames bursts in the
    // third step, after the passes, so the new particles first age in the next step.
    if (e->delayRemaining > 0) {
        e->delayRemaining -= e->delayUnit == 1 ? 1.0 : frameSeconds;
        if (e->delayRemaining <= 0) ParticleEmitter_Burst(systemId, index, e->type, e->number);
        return;
    }
    if (e->mode != 1) {
        e->intervalRemaining -= e->intervalUnit == 1 ? 1.0 : frameSeconds;
        if (e->intervalRemaining <= 0) {
            ParticleEmitter_Burst(systemId, index, e->type, e->number);
            // The interval is drawn anew and the overshoot is dropped, so a stream bursts at most
            // once a step however long the frame took.
            e->intervalRemaining = ParticleEmitter_DrawTime(e->intervalMin, e->intervalMax, e->intervalUnit);
        }
    }
    if (e->count == 0) e->draining = false;
}

}  // namespace

void ParticleSystem_Update(int32_t id) {
    ParticleSystem* s = ParticleSystem_Get(id);
    if (s == nullptr) return;
    for (size_t i = 0; i < s->emitters.size(); ++i) StepEmitter(id, s, int32_t(i));
}

void Particles_UpdateAll() {
    const Profiler_EndMarker section(kProfileInternal, kProfileParticleUpdate);
    // Systems are stepped in the order of their ids, which also fixes the order of their random
    // draws.
    for (int32_t id = 0; id < ParticleSystem_TableSize(); ++id) {
        const ParticleSystem* s = ParticleSystem_Get(id);
        if (s != nullptr && s->autoUpdate) ParticleSystem_Update(id);
    }
}

namespace {

void CreateAt(int32_t system, float x, float y, int32_t type, int32_t count, bool withColour, int32_t colour) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) {
        Console_Printf("part_particles_create :: particle system does not exist!\n");
        return;
    }
    if (!ParticleType_Exists(type)) {
        Console_Printf("part_particles_create :: particle type does not exist!\n");
        return;
    }
    // Takes the first emitter that is enabled and exists, since StepEmitter would never move
    // particles in a disabled one. If there is none, a new emitter is made.
    int32_t index = -1;
    for (size_t i = 0; i < s->emitters.size(); ++i) {
        if (s->emitters[i]->enabled && s->emitters[i]->exists) {
            index = int32_t(i);
            break;
        }
    }
    if (index == -1) index = ParticleEmitter_Create(system);
    Particle_Spawn(s, s->emitters[size_t(index)], x, y, type, count, withColour, colour);
}

}  // namespace

void Particles_CreateAt(int32_t system, float x, float y, int32_t type, int32_t count) {
    CreateAt(system, x, y, type, count, false, 0);
}

void Particles_CreateColouredAt(int32_t system, float x, float y, int32_t type, int32_t colour, int32_t count) {
    CreateAt(system, x, y, type, count, true, colour);
}
