// The dandelion stem: it makes the object that sheds the seed fluff, ten
// depth units in front of itself. The object batcher moves what it sheds.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

KWL_EVENT(kwl_Object_oDandelion_Stem_Create_0) {
    self[speed_V] = 0;
    Call(fn::instance_create_depth, self[x], self[y], self[depth] - 10,
         AssetRef(REF_OBJECT, game::assets::kFluffEmitter));
}
