// The sunset layer: how far it sinks over the room as the focus crosses it
// (the camera sinks it).
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::s24;
using game::assets::s42;
using game::assets::s7;

Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }

}  // namespace

KWL_EVENT(kwl_Object_oBackground_6_Sunset_Create_0) {
    EventInherited();
    if (Eq(self[room], Rm(s7))) {
        self[travelDistance] = 150;
    } else if (Eq(self[room], Rm(s24))) {
        self[travelDistance] = 200;
    } else if (Eq(self[room], Rm(s42))) {
        self[travelDistance] = 0;
    } else {
        self[travelDistance] = 150;
    }
}
