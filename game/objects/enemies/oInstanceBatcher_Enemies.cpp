// The enemy batcher's create event, its two player methods, its begin step
// and step, and the frame of its end step: the frame values, the pause test,
// the activation pass and the order of every pass.
#include "game/objects/enemies/oInstanceBatcher_Enemies.h"

#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// The kinds of enemy that raise dust, in the order the dust pass walks them;
// the first kind's dust rises from a quarter of the dive effect's height.
constexpr int32_t kDustKinds[] = {a::kHardShellA, a::kRegeneratorB, a::kRegenerator, a::kBumper,
                                  a::kHardShellB,  a::kHardShellC,   a::kNoBonusC,     a::kHookTrade};

// The mount whose rider jumps at a lower speed.
constexpr int32_t kLowJumpMount = a::kZader;
// A player thrown by its partner copies the partner's run above this speed.
constexpr double kThrowRunSpeed = 0.725;

}  // namespace

// getAction1(): 1 when the first qualifying player attacks (or its partner
// throws it while running), 2 when it is rising in a jump; undefined when no
// player qualifies.
KWL_ROUTINE_NAMED(enemyBatcher_getAction1, "kwl_Script_getAction1@kwl_Object_oInstanceBatcher_Enemies_Create_0", 0) {
    for (auto player : With(Obj(a::pPlayer))) {
        if (Not(self[isPlayer])) continue;
        bool thrown = IsTrue(self[substate_THROW_PLAYER]) && IsTrue(self[isDuck]) &&
                      Ge(Abs(Of(self[otherPlayer])[speed_H]), kThrowRunSpeed);
        if (Eq(self[baseState], 1) || thrown) {
            Return(1);
            return;
        }
        double top = Eq(self[state_MOUNT_ID], Obj(kLowJumpMount)) ? -1.26 : -2.52;
        bool rising = Le(self[speed_V], top) && Gt(self[speed_V], -2.8);
        bool jumpState = Ne(self[state_MOUNT_ID], -4) || Eq(self[baseState], 24) ||
                         (Eq(self[baseState], 4) && Ne(self[state], 9)) || Eq(self[state], 28) || Eq(self[state], 31);
        if (rising && jumpState) {
            Return(2);
            return;
        }
    }
    Return(undefined);
}

// getXX(): the x of the first player under control; 0 when there is none.
KWL_ROUTINE_NAMED(enemyBatcher_getXX, "kwl_Script_getXX@kwl_Object_oInstanceBatcher_Enemies_Create_0", 0) {
    for (auto player : With(Obj(a::pPlayer))) {
        if (IsTrue(self[isPlayer])) {
            Return(self[x]);
            return;
        }
    }
    Return(0);
}

KWL_EVENT(kwl_Object_oInstanceBatcher_Enemies_Create_0) {
    EventInherited();
    self[height_Beevy] = Call(fn::sprite_get_height, Spr(a::kSpriteDiveEffect)) * 0.25;
    self[targetEnemy] = -1;
    for (int i = 0; i < 8; ++i) self[targetEnemy][i] = Obj(kDustKinds[i]);
    self[enemies_ArrayLength] = Call(fn::array_length, self[targetEnemy]);
    self[getAction1] = Method(enemyBatcher_getAction1);
    self[getXX] = Method(enemyBatcher_getXX);
}

// Begin step: the pause and wrap copies, then the attribute markers.
KWL_EVENT(kwl_Object_oInstanceBatcher_Enemies_Step_1) {
    EventInherited();
    self[g_Pause_All] = global[g::pause_All];
    self[g_Pause_Enemies] = global[g::pause_Enemies];
    self[g_Room_WrapH] = global[g::room_Wrap][1];
    self[g_Room_WrapV] = global[g::room_Wrap][2];
    if (Not(self[g_Pause_All])) Call(object_Attributes);
}

// Step: the enemies' cool-downs on one frame in five (by fives, so they
// count frames), and the straight-moving shots every frame.
KWL_EVENT(kwl_Object_oInstanceBatcher_Enemies_Step_0) {
    EventInherited();
    if (Eq(global[g::timer_Wave_5], 2) && Not(self[g_Pause_All])) {
        for (auto enemy : With(Obj(a::pEnemy_1_Collision))) {
            if (IsTrue(self[isProjectile])) continue;
            if (IsTrue(self[collisionPause])) {
                self[collisionPause] -= 5;
                if (Not(self[collisionPause])) self[collisionSuccess] = -1;
            }
            self[collisionPause2] = Clamp(self[collisionPause2] - 5, 0, 9999);
            self[cooldown_LedgeChecks] = Clamp(self[cooldown_LedgeChecks] - 5, 0, 9999);
            self[regenerating] = Clamp(self[regenerating] - 5, 0, 9999);
            if (Not(self[isSpawned])) continue;
            self[isSpawnedCooldown] = Clamp(self[isSpawnedCooldown] - 5, 0, 9999);
            if (IsTrue(self[isBoss]) && Not(Call(fn::instance_exists, global[g::boss_ID]))) Call(object_Destroy);
            Call(pause_Sprite, other[g_Pause_Enemies], 1);
        }
    }
    for (auto shot : With(Obj(a::pProjectile))) {
        if (Not(self[isSpawned])) continue;
        self[isSpawnedCooldown] = Clamp(self[isSpawnedCooldown] - 1, 0, 9999);
        if (IsTrue(other[g_Pause_Enemies]) || IsTrue(self[pause_Frames])) {
            self[pause_Frames] = Clamp(self[pause_Frames] - 1, 0, 9999);
        } else {
            if (Eq(self[shoot_Direction], 1)) {
                self[x] += self[shoot_Speed];
            } else {
                self[y] += self[shoot_Speed];
            }
            if (IsTrue(self[canHover])) Call(hover_Update, self[visualHover]);
        }
        Call(pause_Sprite, other[g_Pause_Enemies], 1);
    }
}

KWL_EVENT_FRAME(kwl_Object_oInstanceBatcher_Enemies_Step_2, EnemyBatcherEndStep);

void EnemyBatcherEndStep::Run() {
    EventInherited();
    batcher = self[id];
    batcherObject = m_self;
    particles = global[g::option_Gameplay_Particles];
    chaosSize = global[g::modifier_Chaos_SIZE];
    chaosSizeX = global[g::modifier_Chaos_SIZE_X];
    chaosSizeY = global[g::modifier_Chaos_SIZE_Y];
    debugCollision = global[g::option_Debug_Collision];
    shadowTeam = global[g::enemy_ShadowTeam];
    framesUnpaused = global[g::frameCount_WithoutPauses];
    flashes = global[g::option_Gameplay_Flashes];
    g = global[g::gravity];
    landGravity = g * 0.95;
    hopGravity = g * 4;
    justStarted = global[g::room_JustStarted];
    self[g_View_X] = global[g::view_X];
    self[g_View_X2] = global[g::view_X2];
    self[g_View_Y] = global[g::view_Y];
    self[g_View_Y2] = global[g::view_Y2];
    chaos81 = Call(modifier_Check, 81);
    chaos90 = Call(modifier_Check, 90);
    wave2 = global[g::timer_Wave_2];
    wave5 = global[g::timer_Wave_5];
    bossRoom = global[g::isBoss];

    if (IsTrue(self[g_Pause_All]) || IsTrue(justStarted)) {
        self[image_speed] = Call(imageSpeed_Scale, 0);
    } else {
        playerX = CallMethod(self[getXX]);
        playerAction = CallMethod(self[getAction1]);
        playerTarget = Obj(a::pPlayer);
        if (Eq(wave2, 2)) Activation();
        AttackJumpers();
        Droppers();
        Hoverers();
        Jumpers();
        Mimics();
        Shooters();
        Stalkers();
        CannonRiders();
        Swoopers();
        Walkers();
        Specials();
        LoopingSounds();
    }
    if (!DrawValues()) return;
    Dust();
}

void EnemyBatcherEndStep::Gravity() { Do(applyGravity, landGravity, 0.03375, 0.03375 * 2); }

// Every second frame each enemy wakes what lies around it; a spawned enemy
// out of view also spawns the returning objects close to it.
void EnemyBatcherEndStep::Activation() {
    for (auto enemy : With(Obj(a::pEnemy_1_Collision))) {
        Call(activate_ActorRegion);
        if (IsTrue(self[isInView]) || Not(self[isSpawned])) continue;
        for (auto near : With(Obj(a::kReturnsToOrigin))) {
            if (IsTrue(self[isSpawned])) continue;
            if (Lt(Call(fn::distance_to_object, other[id]), 80)) Call(spawn_in);
        }
    }
}
