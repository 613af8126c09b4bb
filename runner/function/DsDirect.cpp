// The grid and map entries that compiled code calls without the registry.
#include "runner/code/Kwl.h"
#include "runner/function/Ds.h"

namespace kwl {

Val DsGrid_Get(const In& grid, const In& x, const In& y, const Where& at) {
    Mark(at);
    Val cell;
    ::DsGrid_Get(&cell.v, ToInt(grid), ToInt(x), ToInt(y));
    return cell;
}

void DsGrid_Set(const In& grid, const In& x, const In& y, const In& value, const Where& at) {
    Mark(at);
    ::DsGrid_Set(ToInt(grid), ToInt(x), ToInt(y), value.ptr());
}

bool DsMap_AddById(const In& map, const In& key, const In& value, const Where& at) {
    Mark(at);
    return ::DsMap_AddById(ToInt(map), key.ptr(), value.ptr());
}

}  // namespace kwl
