// The enemy batcher, oInstanceBatcher_Enemies: the one controller that runs
// the per-frame behaviour of every enemy. Its end step is a frame class told
// in several files: oInstanceBatcher_Enemies.cpp holds the frame values, the
// pause test, the activation pass and the order of the passes; the leaping,
// dropping, hovering and mimicking families, the shooters and their corks,
// the walking families and the cannon riders, the special actors and the
// looping sounds, and the drawing values and dust each add their passes in
// files of their own (oInstanceBatcher_Enemies_*.cpp).
//
// The enemies' behaviour methods are called with the enemy as self and the
// batcher as other: the controller reads the batcher's pause and view copies
// through other.
#pragma once

#include "game/names/Names.h"

struct EnemyBatcherEndStep : kwl::Frame {
    // The values of the frame, taken once at the start of the end step.
    Val batcher;          // the batcher's id, first argument of every controller call
    ZBObjectBase* batcherObject = nullptr;
    Val particles;        // option_Gameplay_Particles
    Val chaosSize;        // modifier_Chaos_SIZE and its axes
    Val chaosSizeX;
    Val chaosSizeY;
    Val debugCollision;   // option_Debug_Collision
    Val shadowTeam;       // enemy_ShadowTeam
    Val framesUnpaused;   // frameCount_WithoutPauses
    Val flashes;          // option_Gameplay_Flashes
    Val g;                // the room's gravity
    Val landGravity;      // g x 0.95
    Val hopGravity;       // g x 4, the hoppers' take-off test
    Val justStarted;      // room_JustStarted
    Val chaos81;          // chaos modifier 81: every enemy drawn with the buff look
    Val chaos90;          // chaos modifier 90: only forced enemies drawn
    Val wave2;            // timer_Wave_2 and timer_Wave_5 as the end step starts
    Val wave5;
    Val bossRoom;         // isBoss
    // Taken in the not-paused branch only.
    Val playerX;          // getXX: the x of the first player, or 0
    Val playerAction;     // getAction1: 1, 2 or undefined
    Val playerTarget;     // the players' object, the shooters' scan target

    void Run();

    // Calls the enemy's (self's) behaviour method with the batcher as other.
    template <class... A>
    Val Do(const kwl::VarAt& method, A&&... a) {
        Val bound = self[method];
        struct Restore {
            ZBObjectBase** slot;
            ZBObjectBase* saved;
            ~Restore() { *slot = saved; }
        } restore{&m_self, m_self};
        m_self = batcherObject;
        return CallMethod(bound, static_cast<A&&>(a)...);
    }
    // enemyController(batcher, action, ...) as a truth value.
    template <class... A>
    bool Control(A&&... a) {
        return IsTrue(Do(enemyController, batcher, static_cast<A&&>(a)...));
    }
    // applyGravity with the frame's land and water gravities.
    void Gravity();

    // The passes, in the order the end step runs them.
    void Activation();
    void AttackJumpers();
    void Droppers();
    void Hoverers();
    void Jumpers();
    void Mimics();
    void Shooters();
    void Shooter();
    void ProximityScan();
    void CorkFlight();
    void Stalkers();
    void CannonRiders();
    void CannonRider();
    void Swoopers();
    void Walkers();
    void TurnAboutOnANegativeSpeed(const Val& facingBefore);
    void WalkerRule(Val& collide);
    void Specials();
    void Slider();
    void Tracked();
    void Bouncer();
    void Riser();
    void LoopingSounds();
    // The draw preparation answers false when it destroyed an enemy: the end
    // step then ends at once.
    bool DrawValues();
    bool DrawValuesOf(const Val& family, const Val& wave);
    void CorkedShooterDrawValues();
    void Dust();
};
