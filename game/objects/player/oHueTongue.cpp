// Ziv's tongue: the projectile the player batcher shoots out, holds and pulls
// back. The player's step moves its reach (tongueDirection, tonguePause,
// offset_X); the tongue turns that into a facing and drawing values, latches
// onto what it can grapple, hurries collectibles and knocks a thrown partner
// away.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

// How fast a partner thrown into a tongue is sent off.
constexpr double kKnockBackSpeed = 4.35;

}  // namespace

// Eight steps of eight pixels out, held for two frames; its own id as the
// flower it has not yet caught. It stays when it leaves the room.
KWL_EVENT(kwl_Object_oHueTongue_Create_0) {
    EventInherited();
    self[dontDestroy] = 1;
    self[offset_X] = 0;
    self[tongueTravel] = 8;
    self[tongueScale] = Call(fn::sprite_get_width, self[sprite_index]);
    self[tongueWidth] = self[tongueScale] * 0.5 - 1;
    self[tonguePause] = 2;
    self[tongueDirection_Max] = 8;
    self[tongueDirection] = self[tongueDirection_Max];
    self[flower] = self[id];
}

// The tongue faces as its player does, or the way its reach is moving.
KWL_EVENT(kwl_Object_oHueTongue_Step_0) {
    EventInherited();
    Call(set_Direction, undefined, Of(self[tracker])[object_Direction]);
    if (Ne(self[tongueDirection], 0)) {
        Call(set_Direction, Sign(self[tongueDirection]));
    } else {
        Call(set_Direction, self[image_xscale]);
    }
}

// The reach runs from 0 (retracted, at either end of the phase) to 1 (full,
// at its middle); the body stretches behind the tip accordingly.
KWL_EVENT(kwl_Object_oHueTongue_Step_2) {
    self[tonguePercent] = Abs(1 - Abs(self[tongueDirection] / self[tongueDirection_Max]));
    self[drawOffset_X] = self[x];
    self[drawOffset_Y] = self[y];
    self[drawOffset_X2] = self[x] - (self[tongueWidth] * Sign(self[image_xscale]) +
                                     self[image_xscale] * self[tongueTravel] * self[tongueDirection_Max] * 0.5 *
                                         self[tonguePercent]);
    self[drawSquish_X] = self[image_xscale] * Abs(self[tongueTravel] * self[tonguePercent]);
}

// Tongues grapple each other, but not as a flower: the pull ends in a side
// snap only, and the touched tongue keeps its own sprite.
KWL_EVENT(kwl_Object_oHueTongue_Collision_oHueTongue) { Call(player_Hue_Grapple, 0); }

// A companion thrown into a tongue is sent off sideways.
KWL_EVENT(kwl_Object_oHueTongue_Collision_pPlayer) {
    Val reach = self[tongueDirection];
    for (auto body : With(other)) {
        if (Not(self[isCompanion]) || IsTrue(self[collisionPause])) continue;
        Val partner = self[otherPlayer];
        if (Not(Of(partner)[substate_THROW_PLAYER])) continue;
        self[isExposed] = 0;
        self[throw_Timer] = 0;
        Val facing = Of(partner)[object_Direction];
        Val d = Ne(reach, 0) ? Val(reach * facing) : facing;
        self[speed_H] = Sign(d) * kKnockBackSpeed;
        Call(effect_Impact_Attack);
        self[sfx_Action] = Call(sfx_Play, AssetRef(REF_SOUND, a::kSoundTongueKnock), 100, 0, 0.8, self[sfx_Action]);
        self[collisionPause] = self[collisionPause_Window] * 2;
    }
}

// A collectible already being picked up is only hurried along.
KWL_EVENT(kwl_Object_oHueTongue_Collision_pCollectible) {
    Val tongueObject = self[object_index];
    Val tongue = self[id];
    for (auto item : With(other)) {
        if (IsTrue(self[soundPlayed])) {
            self[alarm][0] = 1;
        } else {
            Call(collision_Collectible, tongueObject, tongue);
        }
    }
}

// The stretched body behind the tip, then the tip.
KWL_EVENT(kwl_Object_oHueTongue_Draw_0) { Call(drawEvent_HueTongue); }
