// The tutorial turtle, oTutorial_Turtle: waits in the tutorial stage until a
// player reaches it. The music fades down as the player walks up to it; a
// living player touching it gets a successful attack or a boosted jump, the
// turtle changes its sprite, heals the player and runs the tutorial outcome.
// It exists only until the tutorial is finished, and never in randomizer mode.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::pPlayer;
using game::assets::kSpriteWakeFirstFrame;
// The tutorial progress at which the turtle is gone for good.
constexpr int32_t kTutorialDone = 2;
// Within this horizontal distance the music fades with the distance, and to
// silence below this share of it.
constexpr double kFadeDistance = 200;
constexpr double kSilentShare = 0.25;
constexpr int32_t kAttackState = 1;
constexpr int32_t kBounceState = 18;
constexpr double kBoostedJump = 1.25;

bool TutorialDone(kwl::Frame& f) { return Ge(f.global[g::array_Events][0], kTutorialDone); }

}  // namespace

KWL_EVENT(kwl_Object_oTutorial_Turtle_Create_0) {
    EventInherited();
    if (TutorialDone(*this) || IsTrue(global[g::mode_Randomizer])) {
        Call(object_Destroy, undefined, undefined);
    } else {
        Call(object_Variables);
        self[image_speed] = Call(imageSpeed_Scale, 0.7);
    }
    self[isInView] = 0;
}

KWL_EVENT(kwl_Object_oTutorial_Turtle_Step_0) {
    if (IsTrue(self[isInView])) {
        Call(collision_Actor, 0);
        self[speed_V] += self[gravity_Strength] * self[gravity_Direction];
    }
    if (TutorialDone(*this)) {
        Call(object_Destroy, undefined, undefined);
        return;
    }
    Val player = AssetRef(REF_OBJECT, pPlayer);
    // A room entered before its players exist has no one to measure: the
    // music is left as it is rather than faded by a distance to nothing.
    if (Not(Call(fn::instance_exists, player))) return;
    Val py = Of(player)[y];
    Val d = Call(fn::point_distance, Of(player)[x], py, self[x], py);
    if (Lt(d, kFadeDistance)) {
        d = d / kFadeDistance;
        if (Lt(d, kSilentShare)) d = 0;
        global[g::music_Fade] = d;
        global[g::music_FadeTime] = 0;
    }
}

KWL_EVENT(kwl_Object_oTutorial_Turtle_Step_2) {
    self[drawOffset_X] = self[x] + self[chaos_JIGGLING_X];
    self[drawOffset_Y] = self[y] + self[chaos_JIGGLING_Y];
    self[drawSquish_X] = Call(chaosMode_ScalePlayer, self[image_xscale] * global[g::modifier_Chaos_SIZE_X], undefined);
    self[drawSquish_Y] = Call(chaosMode_ScalePlayer, self[image_yscale] * global[g::modifier_Chaos_SIZE_Y], 0);
}

// Only a living player brings the turtle in. A knocked-out partner the lead
// brings along has its own flags clear (its slot alone marks it out), and its
// touch, met ahead of the lead's, healed it in the lead's place: the lead
// was set down at the turtle as its own partner and left falling on the
// floor. A player whose slot is knocked out is passed by.
KWL_EVENT(kwl_Object_oTutorial_Turtle_Collision_pPlayer) {
    if (IsTrue(other[isDying]) || IsTrue(global[g::player_isDead][other[player]]) || TutorialDone(*this)) return;
    Call(object_Variables);
    Val turtle = self[id];
    for (auto player : With(other)) {
        if (Eq(self[baseState], kAttackState)) Call(action_Attack_Success, 0, 1, undefined);
        if (Eq(self[state], kBounceState)) Call(action_Jump, kBoostedJump, undefined);
        Val touched = self[object_index];
        for (auto back : With(turtle)) {
            self[sprite_index] = AssetRef(REF_SPRITE, kSpriteWakeFirstFrame);
            self[origin_Sprite] = self[sprite_index];
            Call(player_Heal, touched, undefined, undefined, 0);
            Call(tutorial_Outcome, undefined);
        }
    }
    global[g::music_Fade] = 0;
}

KWL_EVENT(kwl_Object_oTutorial_Turtle_Draw_0) {
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[drawOffset_X], self[drawOffset_Y],
         self[drawSquish_X], self[drawSquish_Y], self[image_angle], self[image_blend],
         self[image_alpha] * self[chaos_VISIBILITY]);
}
