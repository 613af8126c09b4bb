// The arcade jukebox's music notes as its particle system holds them: each
// live note's type, age, place and direction of flight, and the check that
// a note just sent up is the one its beat asks for, in the band over the box,
// leaning away from the band's middle by how far from it the note starts.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "game/names/Names.h"
#include "runner/sequence/Particle.h"
#include "tests/game/rooms/KeyPlay.h"

namespace gametest {

struct JukeboxNote {
    int32_t type = -1, age = 0;
    double x = 0, y = 0, direction = 0;
};

// The live particles of the system of one of the three note types, in each
// emitter's order (the newest last).
inline std::vector<JukeboxNote> LiveNotes(double system, const int32_t (&types)[3]) {
    std::vector<JukeboxNote> notes;
    const ParticleSystem* s = ParticleSystem_Get(int32_t(system));
    if (s == nullptr) return notes;
    for (const ParticleEmitter* emitter : s->emitters) {
        for (int32_t i = 0; i < emitter->count; ++i) {
            const Particle& p = emitter->particles[size_t(i)];
            if (!p.alive || (p.type != types[0] && p.type != types[1] && p.type != types[2])) continue;
            notes.push_back({p.type, p.age, p.x, p.y, p.direction});
        }
    }
    return notes;
}

// What is wrong with a note the jukebox has just sent up on the animation
// frame it shows (0 the beat, 6 the off-beat); empty when nothing is. The
// band's bounds are the jukebox's own.
struct JukeboxBand {
    double left, right, mid, top, bottom;
};
inline std::string WrongNote(const JukeboxNote& note, double frame, const JukeboxBand& band,
                             const int32_t (&types)[3]) {
    // The note has moved at most its first step's speed (under 0.1 px) since
    // it was made, at whole pixels.
    const double bornX = std::round(note.x);
    if (frame == 0 && note.type != types[1] && note.type != types[2]) return "the beat sent up the off-beat's note";
    if (frame == 6 && note.type != types[0]) return "the off-beat sent up a beat's note";
    if (frame != 0 && frame != 6) return "a note came on frame " + std::to_string(frame);
    if (bornX < band.left || bornX > band.right) return "the note starts beside the band, at x " + std::to_string(note.x);
    if (note.y < band.top - 0.5 || note.y > band.bottom + 0.5) {
        return "the note starts above or below the band, at y " + std::to_string(note.y);
    }
    if (std::abs(note.direction - (90 + bornX - band.mid)) > 1e-3) {
        return "the note flies at " + std::to_string(note.direction) + " from x " + std::to_string(bornX) +
               " about the middle " + std::to_string(band.mid);
    }
    return "";
}

}  // namespace gametest
