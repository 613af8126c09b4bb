// The object batcher, oInstanceBatcher_Objects: the one controller that runs
// the per-frame logic of the stage objects that have no step events of their
// own. Each of its three step events is a frame class: the values taken at
// the event's start are members, each pass a member function, so the passes
// of other stage objects join the same frame in files of their own.
// oInstanceBatcher_Objects.cpp holds the batcher's create, room start and
// alarm events, the frames of the three events with the order of every pass,
// the pause hand-off to the platforms, the pause-change pass, the wheel,
// pillar, scenery, cover, wall and checkpoint passes and the draw values;
// oInstanceBatcher_Objects_Cannons.cpp holds the cannon pass,
// oInstanceBatcher_Objects_Unlocks.cpp the falling stars and screen wrap,
// oInstanceBatcher_Objects_Collected.cpp the special collectibles' faded look
// and the comet and moon coins' reveal,
// oInstanceBatcher_Objects_FileCards.cpp the file cards' faces, and
// oInstanceBatcher_Objects_Anemometers.cpp the wind values and the
// anemometers' and their targets' spins; the _Paths,
// _Crates, _Pillars, _Stingrays and _Movers files hold the path linking, the
// crates and psychic countdown, torrent bubbles, mount blocks and pillar
// platforms, stingrays, and the end step's cloud layers, fluff, sinking
// objects and leaves.
#pragma once

#include "game/names/Names.h"

struct ObjectBatcherBeginStep : kwl::Frame {
    Val paused;        // pause_All as the event starts
    Val playerPaused;  // pause_Player
    Val crateGravity;  // the crates' normal gravity
    Val objectDepth;   // layer_Objects
    Val wind;          // weather_Wind
    Val psychic;       // platform_Psychic
    Val pauseCause;    // pause_CausedByPlayer()
    Val bonus;         // isBonus
    Val speedScale;    // imageSpeed_Scale()
    Val windDirection; // the side the wind blows to, -1 or 1 (1 in a calm)
    Val windSpeed;     // the spin the wind gives an anemometer

    void Run();
    // The passes, in the order they run.
    void PathLinks();
    void Weather();
    void Anemometers();
    void AnemometerTargets();
    void Crates();
    void CrateDepths();
    void PsychicCountdown();
    void Collected();
    void Torrents();
    void MountBlocks();
    void PausePlatforms();
    void StingrayParts();
    void PillarPlatforms();
    void FallingPlatforms();
    void TimedPlatforms();
    void Floaters();
    void Stingrays();
    // Parts of the stingray pass: the start of a leap (true when the
    // stingray goes with it), a ghost's glide, the body's depth and parts.
    bool Leap(const Val& viewLeft, const Val& viewRight);
    void Glide(const Val& lastFrame);
    void RayParts(bool destroy);
};

struct ObjectBatcherStep : kwl::Frame {
    Val paused;      // pause_All as the event starts
    Val frontDepth;  // layer_Objects_Front

    void Run();
    void WheelsAtRest();
    void FreezeCheckpointAlarms();
    void Pillars();
    void Wheels();
    void Cannons();
    void SceneryAnimation();
    void SceneryOffsets();
    void Covers();
    void BreakableWalls();
    void Checkpoints();
    void PauseChange();
    // The cannon pass's movement along one axis of its track.
    void CannonAxis(const kwl::VarAt& pos, const kwl::VarAt& origin, const kwl::VarAt& distance,
                    const kwl::VarAt& speed, const kwl::VarAt& accel, const kwl::VarAt& turning,
                    const kwl::VarAt& turned);
};

struct ObjectBatcherEndStep : kwl::Frame {
    Val batcher;            // the batcher's id
    Val checkpointRemoval;  // option_Assist_Checkpoint_Remove
    Val chaosWidth;         // modifier_Chaos_SIZE_X
    Val chaosHeight;        // modifier_Chaos_SIZE_Y
    Val coinFrame;          // frame_Coin
    Val paused;             // pause_All
    Val earlyRoom;          // frameCount_Room <= 60
    Val wind;               // weather_Wind
    Val viewLeft;           // view_X
    Val viewRight;          // view_X2
    Val viewBottom;         // view_Y2
    Val particles;          // option_Gameplay_Particles
    Val chaos5;             // modifier_Check(5)
    Val index;              // the running index several passes share
    Val speedScale;         // imageSpeed_Scale()
    Val iconFrame;          // the file cards' icon frame
    Val lastCardFrame;      // the last frame of the cards' sprite

    void Run();
    void Collectibles();
    void CheckpointDraw();
    void CloudLayers();
    void BridgesFirstFrame();
    void FallingStars();
    void Bridges();
    void SinkingFluff();
    void SinkingObjects();
    void CannonDraw();
    void IconFrame();
    void FileCards();
    void ActorHolders();
    void Waterfalls();
    void Leaves();
    void CrateDraw();
    void PathReveal();
    void ScreenWrap();
    // Parts of the leaves' pass, in the order it runs them.
    void SpawnLeaves();
    void MoveBubbles();
    void MoveFluff();
    void MoveLeaves();
};
