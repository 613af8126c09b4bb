// An action figure of the arcade hub, oActionFigure. State 1: it drops
// behind the player layer until the contact object knocks it (a hop with a
// small sideways drift, onto the objects layer, the lamp creature squashes);
// state 2: knocked, falling. In either state it vanishes, the lamp creature
// turning happy, once a contact instance's bottom edge is above its own
// (allowing for that instance's vertical speed). Every contact is tested in
// turn: each one past the figure sounds the lamp creature's vanish, even
// after the first has destroyed the figure, whose own values stay readable
// as the other instance until its step ends.
#include "game/objects/arcade/oScenery_Arcade.h"

namespace a = game::assets;
using arcade::Obj;
using arcade::Snd;
using arcade::Spr;

namespace {

constexpr double kBehindPlayers = 10;
constexpr double kHop = -4;
constexpr double kFallMax = 3.2;
constexpr double kDrift = 0.5;
constexpr double kDriftKeep = 0.99;
constexpr double kSoundPriority = 100;

}  // namespace

KWL_EVENT(kwl_Object_oActionFigure_Step_0) {
    Val playerLayer = global[g::layer_Player];
    Val objectsLayer = global[g::layer_Objects];
    Val fall = global[g::gravity];
    bool dropping = Eq(self[isActive], 1);
    if (!dropping && !Eq(self[isActive], 2)) return;
    if (dropping) {
        self[depth] = playerLayer + kBehindPlayers;
        if (IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(a::kFigureContact)))) {
            for (auto lamp : With(Obj(a::oVaduv))) {
                Call(sfx_Play, Snd(a::kSoundFigureKnock), kSoundPriority, 0, 1);
                Call(squish_Set, 1.3, 0.8);
            }
            self[depth] = objectsLayer;
            self[speed_V] = kHop;
            self[isActive] = 2;
            self[speed_H] = IRandomRange(1, 2);
            if (Eq(self[speed_H], 2)) self[speed_H] = -1;
            self[speed_H] *= kDrift;
        }
    }
    self[speed_V] = Clamp(self[speed_V] + fall, kHop, kFallMax);
    self[speed_H] *= kDriftKeep;
    self[x] += self[speed_H];
    self[y] += self[speed_V];
    for (auto contact : With(Obj(a::kFigureContact))) {
        if (Lt(self[bbox_bottom], other[bbox_bottom] + self[speed_V])) {
            for (auto lamp : With(Obj(a::oVaduv))) {
                Call(sfx_Play, Snd(a::kSoundFigureVanish), kSoundPriority, 0, 1);
                self[isHappy] = 1;
                self[sprite_index] = Spr(a::kSpriteVaduvHappy);
            }
            for (auto f : With(other)) Call(object_Destroy);
        }
    }
}
