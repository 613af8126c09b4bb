// The octopus boss and its two tentacles: the placed tentacle instances, the
// asset helpers, and the frame class of the boss's end step, whose members
// are its housekeeping, its intro and outro stages and its fight cycle.
#pragma once

#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace devidoza {

namespace a = game::assets;

// The two tentacles placed in the boss room: the first is drawn in front of
// the boss, the second behind it.
constexpr int32_t kFirstTentacle = 104046;
constexpr int32_t kSecondTentacle = 104044;

// The bucket the ending carries the players to.
constexpr int32_t kBucket = 104034;

// The boss's shot.
constexpr int32_t kShot = a::kSelfHurting;

inline Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
inline Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
inline Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
inline Val Inst(int32_t id) { return kwl::Frame::AssetRef(REF_INSTANCE, id); }

// Plays a sound at priority 100 without looping.
inline Val Play(kwl::Frame& f, int32_t sound, double gain) { return f.Call(sfx_Play, Snd(sound), 100, 0, gain); }

// The end step: Run is the whole frame; the stage and fight members are the
// branches it takes while the boss has its stage number set or not.
class EndStep : public kwl::Frame {
public:
    void Run();

private:
    bool PlayerNear();
    void TentacleLevel();
    void MoveTentacles();
    void PlaceTentacles();
    void TentacleSprites();
    void Exit();

    // Intro and outro stages.
    void Stages();
    void Resurface();
    void StageRule();
    void HatBlownAway();
    void HatFalling();

    // The fight.
    void Fight();
    void SwimCheck();
    void Face();
    void Volley();
    void Shoot();
    void Dive();
    void Relocate(const Val& step);
    void ChooseSprite();

    // The level the tentacles move toward, and the remembered one.
    double m_limit = 0;
    Val m_direction;
    Val m_distance;
    Val m_factor;
    // The fight's phase (3 minus hp).
    Val m_phase;
};

}  // namespace devidoza
