// The grabby-hand stage events: each takes hold of the hand one step after
// its creation, fixes the end point of the hand's travel along one axis,
// moves it every step, and reads from its own object name which special coin
// the hand carries (the moth guide looks for that coin through the target
// that sends the hand out). The stage's children only set the travel.
#include "game/objects/collectibles/Collectibles.h"

using game::assets::oCloudCoin;
using game::assets::oCometCoin;
using game::assets::oCometShard;
using game::assets::oGrabbyHand;
using game::assets::oMoonCoin;

KWL_EVENT(kwl_Object_pEvent_GrabbyHand_Create_0) {
    EventInherited();
    self[isActive] = -1;
    self[startX] = 0;
    self[startY] = 0;
    Call(grabbyHand_Create, undefined, 1);
    self[handSpeed] = 0.075;
    self[dirType] = 2;
    self[dir] = 1;
    self[distance] = 100;
    self[maxDistance] = 100;
    self[progressPercent] = 0;
    self[coinType] = noone;
    self[coinNumber] = -1;
    // The name ends in _<kind>_<number>; the appended "_" leaves an empty
    // last piece.
    Val name = Call(fn::object_get_name, self[object_index]) + "_"_s;
    Val parts = Call(fn::string_split, name, "_"_s);
    Val count = Call(fn::array_length, parts);
    Val kind = Call(fn::string_upper, parts[count - 3]);
    Val number = Call(fn::real, parts[count - 2]);
    if (Eq(kind, "CLOUDCOIN"_s)) {
        self[coinType] = Obj(oCloudCoin);
    } else if (Eq(kind, "COMETCOIN"_s)) {
        self[coinType] = Obj(oCometCoin);
    } else if (Eq(kind, "COMETSHARD"_s)) {
        self[coinType] = Obj(oCometShard);
        self[coinNumber] = number;
    } else if (Eq(kind, "MOONCOIN"_s)) {
        self[coinType] = Obj(oMoonCoin);
    }
}

KWL_EVENT(kwl_Object_pEvent_GrabbyHand_Alarm_0) {
    self[target_Object] = self[gTarget];
    Call(fn::instance_activate_object, self[target_Object]);
    // Only the first instance of the target counts: a hand taken by another
    // event without force is left to it.
    for (auto hand : With(self[target_Object])) {
        if (!Has(self, tracker) || IsTrue(other[gForce])) {
            other[startX] = self[x];
            other[startY] = self[y];
            self[tracker] = other[id];
        }
        break;
    }
    self[destX] = self[startX] + self[dir] * self[distance];
    self[destY] = self[startY] + self[dir] * self[distance];
    if (Eq(self[dirType], 1)) self[maxDistance] = Abs(self[startX] - self[destX]);
    else if (Eq(self[dirType], 2)) self[maxDistance] = Abs(self[startY] - self[destY]);
}

KWL_EVENT(kwl_Object_pEvent_GrabbyHand_Step_0) { Call(grabbyHand_Move, self[dirType], self[dir], self[handSpeed]); }
