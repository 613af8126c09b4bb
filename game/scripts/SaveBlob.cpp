// The console save blob's buffer group and request record.
#include "game/scripts/SaveBlob.h"

#include "game/names/Names.h"

namespace game::blob {

// Leaves the group open on return: the caller still has to queue its buffer operations and end the
// group.
void BeginGroup(kwl::Frame& f) {
    kwl::GlobalScope global;
    f.Call(fn::buffer_async_group_begin, global[g::saveSystemGroupName_]);
    // Options apply to the group begun last, so they must follow the begin call.
    f.Call(fn::buffer_async_group_option, "showdialog"_s, false);
    f.Call(fn::buffer_async_group_option, "savepadindex"_s, 0);
    f.Call(fn::buffer_async_group_option, "slottitle"_s, "CORVANE"_s);
    f.Call(fn::buffer_async_group_option, "subtitle"_s, "CORVANE SAVE DATA"_s);
    if (kwl::Eq(global[g::_platform], "PS"_s)) {
        f.Call(fn::buffer_async_group_option, "saveslotsize"_s, kSaveSlotSize);
    }
}

// Builds a fresh struct on each call and does not store it; filing it under the request's id is
// left to the caller.
kwl::Val Request(kwl::Frame& f, const kwl::In& type, const kwl::In& buffer) {
    kwl::Val request = f.Struct();
    request[names::type] = type;
    request[names::buffer] = buffer;
    return request;
}

}  // namespace game::blob
