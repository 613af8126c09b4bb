// The path_* asset built-ins: queries and edits of the paths in the path
// table. Operations on a missing path do nothing and leave the result
// undefined unless a getter has its own answer for it.
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/object/Path.h"

namespace {

// Gives every built-in one signature. Only result and args are named, so a body can reach neither
// the instances nor the argument count and relies on the counts registered at the end.
#define PATH_BUILTIN(name) void name(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args)

// A path argument checked against the table: an index outside it is reported;
// an empty slot inside it passes and reads as a missing path.
int32_t StrictIndex(RValue* args, int i) {
    return Arg_GetRef(args, i, REF_PATH, Path_GetCount(), nullptr, false, false);
}
// Null stands for a missing path here, which is why each caller tests the pointer before using it.
CPath* StrictPath(RValue* args, int i) { return Path_Get(StrictIndex(args, i)); }

// Numbers leave as reals, flags included: yes is 1 and no is 0.
void Number(RValue* result, double v) { Value_InitReal(result, v); }

// Path_Exists checks the range itself, so an index outside the table answers 0 just like an empty
// slot.
PATH_BUILTIN(F_PathExists) {
    const int32_t index = Arg_GetRef(args, 0, REF_PATH, Path_GetCount(), nullptr, true, true);
    Number(result, Path_Exists(index) ? 1 : 0);
}

// A missing path still gives a string, the placeholder from Path_GetName, so the result is set on
// both branches.
PATH_BUILTIN(F_PathGetName) {
    const int32_t index = Arg_GetRef(args, 0, REF_PATH, Path_GetCount(), nullptr, true, false);
    Value_InitString(result, Path_GetName(index));
}

// -1 marks a missing path, since 0 is a real length: a path with no points or with a single point
// has it.
PATH_BUILTIN(F_PathGetLength) {
    CPath* p = StrictPath(args, 0);
    Number(result, p != nullptr ? p->GetLength() : -1);
}

PATH_BUILTIN(F_PathGetKind) {
    CPath* p = StrictPath(args, 0);
    Number(result, p != nullptr ? p->GetKind() : -1);
}

// Unlike the numeric getters this has no -1 answer: a missing path reads as 0, the same as an open
// one.
PATH_BUILTIN(F_PathGetClosed) {
    CPath* p = StrictPath(args, 0);
    Number(result, p != nullptr && p->GetClosed() ? 1 : 0);
}

// The value can lie outside 0 to 8 for a path from the chunk, because Load keeps the number as
// read and only Compute limits it.
PATH_BUILTIN(F_PathGetPrecision) {
    CPath* p = StrictPath(args, 0);
    Number(result, p != nullptr ? p->GetPrecision() : -1);
}

// Counts control points, not computed ones. A closed square of 4 points gives 4, although its
// polyline holds 5.
PATH_BUILTIN(F_PathGetNumber) {
    CPath* p = StrictPath(args, 0);
    Number(result, p != nullptr ? p->GetPointCount() : -1);
}

// There are two different misses: a missing path gives -1, while a point index out of range on an
// existing path gives the 0 of GetPoint.
PATH_BUILTIN(F_PathGetPointX) {
    CPath* p = StrictPath(args, 0);
    Number(result, p != nullptr ? p->GetPoint(Arg_GetInt32(args, 1)).x : -1);
}

PATH_BUILTIN(F_PathGetPointY) {
    CPath* p = StrictPath(args, 0);
    Number(result, p != nullptr ? p->GetPoint(Arg_GetInt32(args, 1)).y : -1);
}

PATH_BUILTIN(F_PathGetPointSpeed) {
    CPath* p = StrictPath(args, 0);
    Number(result, p != nullptr ? p->GetPoint(Arg_GetInt32(args, 1)).speed : -1);
}

// The position is clamped to 0 to 1 by GetPosition, so 1.5 reads the end of the path. A path
// without points gives 0, not -1.
PATH_BUILTIN(F_PathGetX) {
    CPath* p = StrictPath(args, 0);
    Number(result, p != nullptr ? p->GetX(Arg_GetFloat(args, 1)) : -1);
}

PATH_BUILTIN(F_PathGetY) {
    CPath* p = StrictPath(args, 0);
    Number(result, p != nullptr ? p->GetY(Arg_GetFloat(args, 1)) : -1);
}

// Gives the interpolated factor at a position rather than that of a control point. A path without
// points answers 100.
PATH_BUILTIN(F_PathGetSpeed) {
    CPath* p = StrictPath(args, 0);
    Number(result, p != nullptr ? p->GetSpeed(Arg_GetFloat(args, 1)) : -1);
}

// SetKind turns a value other than 0 or 1 into 0. As in the other edits below, the remaining
// arguments are read only when the path exists, and the result is not written.
PATH_BUILTIN(F_PathSetKind) {
    if (CPath* p = StrictPath(args, 0)) p->SetKind(Arg_GetInt32(args, 1));
}

PATH_BUILTIN(F_PathSetClosed) {
    if (CPath* p = StrictPath(args, 0)) p->SetClosed(Arg_GetBool(args, 1));
}

// The setter limits the value to 0 to 8, so reading it back may give another number than the one
// passed.
PATH_BUILTIN(F_PathSetPrecision) {
    if (CPath* p = StrictPath(args, 0)) p->SetPrecision(Arg_GetInt32(args, 1));
}

// The new path starts closed, straight and without points. Its index goes out as a typed path
// reference, where F_PathDuplicate gives a plain number.
PATH_BUILTIN(F_PathAdd) {
    (void)args;
    Value_InitRefTyped(result, REF_PATH, Path_Add());
}

PATH_BUILTIN(F_PathDuplicate) {
    const int32_t index = StrictIndex(args, 0);
    // Testing first keeps the -1 of Path_Duplicate out of the result. The 0 for a missing source
    // can't be mistaken for a copy: the source fills a slot already, so the copy's index is at
    // least 1.
    if (!Path_Exists(index)) {
        Error_ReportRuntime("Trying to duplicate non-existing path.");
        Number(result, 0);
        return;
    }
    Number(result, Path_Duplicate(index));
}

// The destination is passed on as an index, not as a CPath, because it may be an empty slot:
// Path_Assign creates the path there. The error below covers a missing source, a destination
// outside the table and equal indices.
PATH_BUILTIN(F_PathAssign) {
    const int32_t destination = Arg_GetRef(args, 0, REF_PATH, Path_GetCount(), nullptr, false, false);
    const int32_t source = StrictIndex(args, 1);
    if (!Path_Assign(destination, source)) Error_ReportRuntime("Error assigning a path.");
}

// Both arguments are looked up before either is tested, and the destination is tested first, so
// one error is reported when both are missing. Naming the same path twice is allowed and doubles
// its points.
PATH_BUILTIN(F_PathAppend) {
    CPath* destination = StrictPath(args, 0);
    CPath* source = StrictPath(args, 1);
    if (destination == nullptr) {
        Error_ReportRuntime("Appending to non-existing path.");
        return;
    }
    if (source == nullptr) {
        Error_ReportRuntime("Appending a non-existing path.");
        return;
    }
    destination->Append(*source);
}

// Gives 1 when the path was deleted, and 0 with an error when there was none. The index then reads
// as a missing path until path_assign fills the slot again; path_add takes a new slot instead.
PATH_BUILTIN(F_PathDelete) {
    const int32_t index = StrictIndex(args, 0);
    if (!Path_Exists(index)) {
        Error_ReportRuntime("Trying to delete non-existing path.");
        Number(result, 0);
        return;
    }
    Number(result, Path_Delete(index) ? 1 : 0);
}

// The index that CPath::AddPoint returns is dropped. The new point is the last one, so its index
// is the point count less 1.
PATH_BUILTIN(F_PathAddPoint) {
    if (CPath* p = StrictPath(args, 0)) p->AddPoint(Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3));
}

// The index may equal the point count, which appends. With 3 points, 0 to 3 are accepted and other
// values change nothing.
PATH_BUILTIN(F_PathInsertPoint) {
    if (CPath* p = StrictPath(args, 0)) {
        p->InsertPoint(Arg_GetInt32(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3), Arg_GetFloat(args, 4));
    }
}

// Replaces x, y and speed together, so a script that wants to change one of them must pass the
// other two again.
PATH_BUILTIN(F_PathChangePoint) {
    if (CPath* p = StrictPath(args, 0)) {
        p->ChangePoint(Arg_GetInt32(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3), Arg_GetFloat(args, 4));
    }
}

PATH_BUILTIN(F_PathDeletePoint) {
    if (CPath* p = StrictPath(args, 0)) p->DeletePoint(Arg_GetInt32(args, 1));
}

// Only the points go. Kind, closedness and precision stay for the points added next.
PATH_BUILTIN(F_PathClearPoints) {
    if (CPath* p = StrictPath(args, 0)) p->Clear();
}

PATH_BUILTIN(F_PathReverse) {
    if (CPath* p = StrictPath(args, 0)) p->Reverse();
}

PATH_BUILTIN(F_PathMirror) {
    if (CPath* p = StrictPath(args, 0)) p->Mirror();
}

PATH_BUILTIN(F_PathFlip) {
    if (CPath* p = StrictPath(args, 0)) p->Flip();
}

// The angle is in degrees and the pivot is the centre of the control points' bounding box, not the
// origin.
PATH_BUILTIN(F_PathRotate) {
    if (CPath* p = StrictPath(args, 0)) p->Rotate(Arg_GetFloat(args, 1));
}

// The arguments are factors, not sizes: 1 keeps an axis as it is and 2 doubles the extent about
// the centre.
PATH_BUILTIN(F_PathRescale) {
    if (CPath* p = StrictPath(args, 0)) p->Scale(Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}

PATH_BUILTIN(F_PathShift) {
    if (CPath* p = StrictPath(args, 0)) p->Shift(Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}

}  // namespace

// The number after each function is its argument count, one more than the highest args index the
// function reads: path_insert_point reads args 0 to 4 and registers 5. Change both together, since
// the bodies never look at the count they are passed.
void Path_RegisterBuiltins() {
    Builtin_Register("path_exists", F_PathExists, 1);
    Builtin_Register("path_get_name", F_PathGetName, 1);
    Builtin_Register("path_get_length", F_PathGetLength, 1);
    Builtin_Register("path_get_kind", F_PathGetKind, 1);
    Builtin_Register("path_get_closed", F_PathGetClosed, 1);
    Builtin_Register("path_get_precision", F_PathGetPrecision, 1);
    Builtin_Register("path_get_number", F_PathGetNumber, 1);
    Builtin_Register("path_get_point_x", F_PathGetPointX, 2);
    Builtin_Register("path_get_point_y", F_PathGetPointY, 2);
    Builtin_Register("path_get_point_speed", F_PathGetPointSpeed, 2);
    Builtin_Register("path_get_x", F_PathGetX, 2);
    Builtin_Register("path_get_y", F_PathGetY, 2);
    Builtin_Register("path_get_speed", F_PathGetSpeed, 2);
    Builtin_Register("path_set_kind", F_PathSetKind, 2);
    Builtin_Register("path_set_closed", F_PathSetClosed, 2);
    Builtin_Register("path_set_precision", F_PathSetPrecision, 2);
    Builtin_Register("path_add", F_PathAdd, 0);
    Builtin_Register("path_duplicate", F_PathDuplicate, 1);
    Builtin_Register("path_assign", F_PathAssign, 2);
    Builtin_Register("path_append", F_PathAppend, 2);
    Builtin_Register("path_delete", F_PathDelete, 1);
    Builtin_Register("path_add_point", F_PathAddPoint, 4);
    Builtin_Register("path_insert_point", F_PathInsertPoint, 5);
    Builtin_Register("path_change_point", F_PathChangePoint, 5);
    Builtin_Register("path_delete_point", F_PathDeletePoint, 2);
    Builtin_Register("path_clear_points", F_PathClearPoints, 1);
    Builtin_Register("path_reverse", F_PathReverse, 1);
    Builtin_Register("path_mirror", F_PathMirror, 1);
    Builtin_Register("path_flip", F_PathFlip, 1);
    Builtin_Register("path_rotate", F_PathRotate, 2);
    Builtin_Register("path_rescale", F_PathRescale, 3);
    Builtin_Register("path_shift", F_PathShift, 3);
}
