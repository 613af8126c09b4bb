// The collision and place built-ins: which instances or tiles lie at a point,
// under a shape, along a line or where an instance would stand.
#include <math.h>

#include <algorithm>
#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/object/Collision.h"
#include "runner/object/Collision_Tilemap.h"
#include "runner/object/Instance_Query.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Iterator.h"

// Collision_RegisterBuiltins calls this last, so one call at start-up registers both sets of
// built-ins.
void Query_RegisterBuiltins();

namespace {

// The %d receives the reference type that ParseTarget rejects, so any message handed to
// ParseTarget must hold exactly one integer conversion.
constexpr char kGenericMessage[] = "Collision test being called with handle that isn't a tilemap, instance or object %d\n";
constexpr char kNotInstance[] = "current self is not an instance";

// One element of a target argument.
struct TargetItem {
    // Decides how value is read and which family of queries gets it, since a tilemap's element id
    // and an instance or object number could be the same integer.
    bool tilemap;
    int32_t value;  // target number, or the tilemap's element id
};

// A whole target value: an array tries its elements in order.
void ParseTarget(const RValue* v, const char* message, std::vector<TargetItem>* out) {
    const uint32_t kind = Value_Kind(v);
    if (kind == VALUE_ARRAY) {
        // A null array adds no items, so the callers' loops run zero times and end as a miss.
        if (v->arr == nullptr) return;
        // Order matters: the single-result callers stop at their first hit, so an array of a
        // tilemap and then an object answers with the tilemap when both are touched. Elements
        // other than tilemap references go through the plain integer conversion, without the type
        // check that a bare reference gets below.
        for (int32_t i = 0; i < v->arr->length; ++i) {
            const RValue* e = &v->arr->elements[i];
            if (Value_Kind(e) == VALUE_REF && Value_RefType(e) == REF_TILEMAP) {
                out->push_back({true, Value_RefIndex(e)});
            } else {
                out->push_back({false, Value_AsInt32(e)});
            }
        }
        return;
    }
    if (kind == VALUE_REF) {
        const uint32_t type = Value_RefType(v);
        if (type == REF_TILEMAP) {
            out->push_back({true, Value_RefIndex(v)});
            return;
        }
        if (type != REF_INSTANCE && type != REF_OBJECT) Error_ReportRuntime(message, int(type));
        out->push_back({false, Value_RefIndex(v)});
        return;
    }
    if (kind == VALUE_OBJECT) {
        // A struct that is an instance stands for that one instance through its id. Any other
        // struct falls through to the integer conversion at the end.
        CInstance* inst = Instance_From(v->obj);
        if (inst != nullptr) {
            out->push_back({false, inst->id});
            return;
        }
    }
    out->push_back({false, Value_AsInt32(v)});
}

// A null instance becomes kTargetNoone but keeps the instance reference type, so a script gets the
// same kind of value from a hit and from a miss.
void ReturnInstance(RValue* result, const CInstance* inst) {
    Value_InitRefTyped(result, REF_INSTANCE, inst != nullptr ? inst->id : kTargetNoone);
}

void ReturnTilemap(RValue* result, int32_t tilemap) { Value_InitRefTyped(result, REF_TILEMAP, tilemap); }

// Null means that nobody is left out. That happens when the script did not ask to exclude itself
// and also when self is not an instance.
CInstance* ExcludeOf(ZBObjectBase* self, bool excludeSelf) { return excludeSelf ? Instance_From(self) : nullptr; }

// The list built-ins' hits: instances or tilemaps, in gathering order.
struct Hit {
    CInstance* inst;  // null for a tilemap
    int32_t tilemap;
};

// Appends the hits to the list as references (sorted by distance from
// (rx, ry) when ordered) and gives their count.
void AppendResults(RValue* result, CDS_List* list, std::vector<Hit>* hits, bool ordered, double rx, double ry) {
    // The hits are sorted through a copy that pairs each one with its key, then written back in
    // place, so the loop that fills the list is the same for both cases.
    if (ordered) {
        std::vector<std::pair<double, Hit>> keyed;
        keyed.reserve(hits->size());
        for (const Hit& h : *hits) {
            // The key is the squared distance, which sorts the same way as the distance without a
            // square root. From (0, 0), an instance at (3, 4) gets 25 and comes before a tilemap
            // at (6, 0) with 36.
            double d = 0;
            if (h.inst != nullptr) {
                d = (h.inst->x - rx) * (h.inst->x - rx) + (h.inst->y - ry) * (h.inst->y - ry);
            } else {
                float tx, ty;
                // A tilemap whose position can't be had keeps the key 0 and so sorts to the front.
                if (Tilemap_Position(h.tilemap, &tx, &ty)) {
                    d = (tx - rx) * (tx - rx) + (ty - ry) * (ty - ry);
                }
            }
            keyed.push_back({d, h});
        }
        // Only the distance is compared. std::sort is not stable, so hits at equal distance may
        // come out in any order.
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < keyed.size(); ++i) (*hits)[i] = keyed[i].second;
    }
    // Nothing here clears the list: the new references are added to what it already holds, while
    // the result counts just the hits of this call.
    for (const Hit& h : *hits) {
        RValue v;
        if (h.inst != nullptr) {
            Value_InitRefTyped(&v, REF_INSTANCE, h.inst->id);
        } else {
            Value_InitRefTyped(&v, REF_TILEMAP, h.tilemap);
        }
        list->Add(&v);
    }
    Value_InitReal(result, double(hits->size()));
}

// The 0 is a filler. Readers of a Hit look at inst first and use the tilemap field only when inst
// is null.
void AddInstances(std::vector<Hit>* hits, const std::vector<CInstance*>& found) {
    for (CInstance* inst : found) hits->push_back({inst, 0});
}

// ---- shapes over target items ----

enum class Shape { Point, Rectangle, Ellipse, Line };

// One test's geometry and options, built once by MakeShape and then reused for each target item. A
// point has both corners equal, an ellipse is given by its bounding box, and a line by its two
// ends in the script's order.
struct ShapeArgs {
    Shape shape;
    float x1, y1, x2, y2;
    bool precise;
    CInstance* exclude;
    CInstance* asker;  // self when an instance
};

// The hits argument is null because the callers record the tilemap themselves. Exclude and asker
// play no part for tilemaps, and the point test takes no precise flag.
bool TilemapShape(const ShapeArgs& s, int32_t tilemap) {
    switch (s.shape) {
        case Shape::Point:
            return Tilemap_PointPlace(s.x1, s.y1, tilemap, nullptr);
        case Shape::Rectangle:
            return Tilemap_CollisionRect(s.x1, s.y1, s.x2, s.y2, tilemap, nullptr, s.precise);
        case Shape::Ellipse:
            return Tilemap_CollisionEllipse(s.x1, s.y1, s.x2, s.y2, tilemap, nullptr, s.precise);
        case Shape::Line:
            return Tilemap_CollisionLine(s.x1, s.y1, s.x2, s.y2, tilemap, nullptr, s.precise);
    }
    return false;
}

// Works in two modes. With found null the caller uses the returned instance, as ShapeSingle does;
// with a vector the caller reads the hits from it and ignores the return value, as ShapeList does.
// A new shape needs a case both here and in TilemapShape, or it falls out of the switch as a miss.
CInstance* InstanceShape(const ShapeArgs& s, int32_t target, std::vector<CInstance*>* found) {
    const int32_t category = Collision_TreeIndex(s.asker);
    switch (s.shape) {
        case Shape::Point:
            return Collision_QueryPoint(s.x1, s.y1, target, s.precise, s.exclude, found);
        case Shape::Rectangle:
            return Collision_QueryRectangle(s.asker, s.x1, s.y1, s.x2, s.y2, category, target, s.precise, s.exclude,
                                            found);
        case Shape::Ellipse:
            return Collision_QueryEllipse(s.x1, s.y1, s.x2, s.y2, target, s.precise, s.exclude, found);
        case Shape::Line:
            return Collision_QueryLine(s.asker, s.x1, s.y1, s.x2, s.y2, category, target, s.precise, s.exclude,
                                       found);
    }
    return nullptr;
}

// Tries the items in order and answers with the first hit, so later items are not queried at all.
// An empty target ends at the last line and gives noone.
void ShapeSingle(RValue* result, const ShapeArgs& s, const RValue* target, const char* message) {
    std::vector<TargetItem> items;
    ParseTarget(target, message, &items);
    for (const TargetItem& item : items) {
        if (item.tilemap) {
            if (TilemapShape(s, item.value)) return ReturnTilemap(result, item.value);
            continue;
        }
        CInstance* hit = InstanceShape(s, item.value, nullptr);
        if (hit != nullptr) return ReturnInstance(result, hit);
    }
    ReturnInstance(result, nullptr);
}

// Expects the list id at listArg and the ordered flag right after it. Unlike ShapeSingle it goes
// through all items, and (rx, ry) is the point from which ordered hits are measured.
void ShapeList(RValue* result, const ShapeArgs& s, const RValue* target, RValue* args, int listArg,
               const char* message, double rx, double ry) {
    CDS_List* list = DsList_GetById(Arg_GetInt32(args, listArg));
    // An unknown list ends the call before any query runs, and result is left as it came in.
    if (list == nullptr) return;
    const bool ordered = Arg_GetBool(args, listArg + 1);
    std::vector<TargetItem> items;
    ParseTarget(target, message, &items);
    std::vector<Hit> hits;
    for (const TargetItem& item : items) {
        if (item.tilemap) {
            if (TilemapShape(s, item.value)) hits.push_back({nullptr, item.value});
            continue;
        }
        // A fresh vector per item keeps the hits grouped in target order. Nothing removes
        // duplicates between items, so an instance matched by two elements of a target array is
        // added and counted twice.
        std::vector<CInstance*> found;
        InstanceShape(s, item.value, &found);
        AddInstances(&hits, found);
    }
    AppendResults(result, list, &hits, ordered, rx, ry);
}

ShapeArgs MakeShape(Shape shape, float x1, float y1, float x2, float y2, bool precise, ZBObjectBase* self,
                    bool excludeSelf) {
    // The asker is recorded whether or not it is excluded, because the rectangle and line queries
    // and the tree index take it in either case.
    return {shape, x1, y1, x2, y2, precise, ExcludeOf(self, excludeSelf), Instance_From(self)};
}

// ---- collision_* ----

void F_CollisionPoint(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    // Passing the point as both corners lets the point share ShapeArgs with the other shapes. The
    // target sits at index 2, followed by the precise and exclude-self flags.
    ShapeSingle(result, MakeShape(Shape::Point, x, y, x, y, Arg_GetBool(args, 3), self, Arg_GetBool(args, 4)),
                &args[2], "collision_point being called with handle that isn't a tilemap, instance or object %d\n");
}

void F_CollisionPointList(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    ShapeList(result, MakeShape(Shape::Point, x, y, x, y, Arg_GetBool(args, 3), self, Arg_GetBool(args, 4)),
              &args[2], args, 5, "collision_point_list being called with handle that isn't a tilemap, instance or object %d\n",
              x, y);
}

// Shared argument layout of the rectangle, ellipse and line built-ins: 0 to 3 are the corners or
// ends, 4 the target, 5 precise and 6 exclude-self. The list versions add the list at 7 and the
// ordered flag at 8.
ShapeArgs FourCorner(Shape shape, ZBObjectBase* self, RValue* args) {
    return MakeShape(shape, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3),
                     Arg_GetBool(args, 5), self, Arg_GetBool(args, 6));
}

void F_CollisionRectangle(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    ShapeSingle(result, FourCorner(Shape::Rectangle, self, args), &args[4],
                "collision_rectangle being called with handle that isn't a tilemap, instance or object %d\n");
}

void F_CollisionRectangleList(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    const ShapeArgs s = FourCorner(Shape::Rectangle, self, args);
    ShapeList(result, s, &args[4], args, 7,
              "collision_rectangle_list being called with handle that isn't a tilemap, instance or object %d\n",
              (double(s.x1) + s.x2) / 2, (double(s.y1) + s.y2) / 2);
}

// Turns centre and radius into the bounding box of an ellipse: centre (50, 40) with radius 10
// gives (40, 30) to (60, 50). With one argument fewer than the four-corner layout, everything from
// the target on moves down by one index.
ShapeArgs Circle(ZBObjectBase* self, RValue* args) {
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    const float r = Arg_GetFloat(args, 2);
    return MakeShape(Shape::Ellipse, x - r, y - r, x + r, y + r, Arg_GetBool(args, 4), self, Arg_GetBool(args, 5));
}

void F_CollisionCircle(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    ShapeSingle(result, Circle(self, args), &args[3], kGenericMessage);
}

void F_CollisionCircleList(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    // The centre is read from the arguments again, which avoids recovering it from the rounded box
    // corners.
    ShapeList(result, Circle(self, args), &args[3], args, 6, kGenericMessage, Arg_GetFloat(args, 0),
              Arg_GetFloat(args, 1));
}

void F_CollisionEllipse(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    ShapeSingle(result, FourCorner(Shape::Ellipse, self, args), &args[4], kGenericMessage);
}

void F_CollisionEllipseList(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    const ShapeArgs s = FourCorner(Shape::Ellipse, self, args);
    ShapeList(result, s, &args[4], args, 7, kGenericMessage, (double(s.x1) + s.x2) / 2, (double(s.y1) + s.y2) / 2);
}

void F_CollisionLine(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    ShapeSingle(result, FourCorner(Shape::Line, self, args), &args[4],
                "collision_line being called with handle that isn't a tilemap, instance or object %d\n");
}

void F_CollisionLineList(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    const ShapeArgs s = FourCorner(Shape::Line, self, args);
    // Ordered hits are measured from the line's first end, so they run from the start of the line
    // towards its far end rather than outwards from the middle.
    ShapeList(result, s, &args[4], args, 7,
              "collision_line_list being called with handle that isn't a tilemap, instance or object %d\n", s.x1,
              s.y1);
}

// ---- place ----

void F_PlaceMeeting(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int, RValue* args) {
    CInstance* inst = Instance_From(self);
    if (inst == nullptr) {
        Error_ReportRuntime(kNotInstance);
        Value_InitReal(result, 0);
        return;
    }
    // Self and other become their ids (self's own id finds nothing: the
    // asker is never its own hit).
    if (Value_Kind(&args[2]) == VALUE_REAL) {
        const int32_t t = Value_AsInt32(&args[2]);
        if (t == kTargetSelf || t == kTargetOther) {
            CInstance* who = Instance_From(t == kTargetSelf ? self : other);
            Value_InitReal(&args[2], who != nullptr ? who->id : kTargetNoone);
        }
    }
    // Instance_CollideTarget needs somewhere to write the reference; this built-in reports just
    // whether there was one.
    RValue hit;
    const bool found = Instance_CollideTarget(inst, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), &args[2], &hit);
    Value_InitReal(result, found ? 1 : 0);
}

void F_InstancePlace(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    CInstance* inst = Instance_From(self);
    if (inst == nullptr) {
        Error_ReportRuntime(kNotInstance);
        ReturnInstance(result, nullptr);
        return;
    }
    // A miss leaves result unwritten, so noone has to be stored here.
    if (!Instance_CollideTarget(inst, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), &args[2], result)) {
        ReturnInstance(result, nullptr);
    }
}

void F_InstancePlaceList(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    CInstance* inst = Instance_From(self);
    if (inst == nullptr) {
        Error_ReportRuntime(kNotInstance);
        return;
    }
    // The list is looked up before any query, and an unknown id ends the call with result
    // untouched.
    CDS_List* list = DsList_GetById(Arg_GetInt32(args, 3));
    if (list == nullptr) return;
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    std::vector<TargetItem> items;
    ParseTarget(&args[2], "instance_place_list being called with handle that isn't a tilemap, instance or object %d\n",
                &items);
    std::vector<Hit> hits;
    for (const TargetItem& item : items) {
        if (item.tilemap) {
            if (Tilemap_InstancePlace(inst, x, y, item.value, nullptr, true)) {
                hits.push_back({nullptr, item.value});
            }
            continue;
        }
        std::vector<CInstance*> found;
        // The returned instance is ignored, since with a vector given the hits are read from
        // found.
        Instance_PlaceQuery(inst, x, y, item.value, &found);
        AddInstances(&hits, found);
    }
    // Distances are measured from the tested position (x, y), not from where the instance stands
    // now.
    AppendResults(result, list, &hits, Arg_GetBool(args, 4), x, y);
}

void F_PlaceFree(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    CInstance* inst = Instance_From(self);
    if (inst == nullptr) {
        Error_ReportRuntime(kNotInstance);
        // Without an instance nothing can block the place, so the answer is 1, whereas
        // place_meeting answers 0 in the same case.
        Value_InitReal(result, 1);
        return;
    }
    Value_InitReal(result, Instance_PlaceFree(inst, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1)) ? 1 : 0);
}

void F_PlaceEmpty(RValue* result, ZBObjectBase* self, ZBObjectBase*, int argc, RValue* args) {
    CInstance* inst = Instance_From(self);
    if (inst == nullptr) {
        Error_ReportRuntime(kNotInstance);
        Value_InitReal(result, 1);
        return;
    }
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    bool empty;
    // With a target the answer is the opposite of place_meeting's query, tilemaps and arrays
    // included. Without one, the place is tested against kTargetAll.
    if (argc >= 3) {
        RValue hit;
        empty = !Instance_CollideTarget(inst, x, y, &args[2], &hit);
    } else {
        empty = Instance_PlaceEmpty(inst, x, y, kTargetAll);
    }
    Value_InitReal(result, empty ? 1 : 0);
}

// Off a multiple of snap by 0.001 or more.
bool OffGrid(double v, double snap) {
    // A snap of zero or less switches the test off for that axis, and this also keeps the division
    // below away from zero.
    if (snap <= 0) return false;
    // With snap 16, the value 33 rounds to the multiple 32 and is off by 1, while 32.0005 is off
    // by 0.0005 and still counts as aligned.
    return fabs(v - nearbyint(v / snap) * snap) >= 0.001;
}

void F_PlaceSnapped(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    CInstance* inst = Instance_From(self);
    if (inst == nullptr) {
        Error_ReportRuntime(kNotInstance);
        Value_InitReal(result, 0);
        return;
    }
    const double sx = Arg_GetReal(args, 0);
    const double sy = Arg_GetReal(args, 1);
    // Both axes must be aligned for a 1. The test reads the instance's current position and takes
    // no place to try.
    Value_InitReal(result, OffGrid(inst->x, sx) || OffGrid(inst->y, sy) ? 0 : 1);
}

// ---- position ----

bool TilemapPoint(float x, float y, int32_t tilemap) {
    return Tilemap_PointPlace(x, y, tilemap, nullptr);
}

void F_InstancePosition(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    std::vector<TargetItem> items;
    ParseTarget(&args[2], "instance_position being called with handle that isn't a tilemap, instance or object %d\n",
                &items);
    // Self need not be an instance here, unlike in the place built-ins: it only supplies the tree
    // index, and no error is raised without one.
    const int32_t category = Collision_TreeIndex(Instance_From(self));
    for (const TargetItem& item : items) {
        if (item.tilemap) {
            if (TilemapPoint(x, y, item.value)) return ReturnTilemap(result, item.value);
            continue;
        }
        // No exclusion is passed to this query. The null vector asks for a single instance, so the
        // loop can stop at the first item that yields one.
        CInstance* hit = Collision_QueryPosition(x, y, category, item.value, nullptr);
        if (hit != nullptr) return ReturnInstance(result, hit);
    }
    ReturnInstance(result, nullptr);
}

void F_InstancePositionList(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    CDS_List* list = DsList_GetById(Arg_GetInt32(args, 3));
    if (list == nullptr) return;
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    std::vector<TargetItem> items;
    ParseTarget(&args[2],
                "instance_position_list being called with handle that isn't a tilemap, instance or object %d\n", &items);
    const int32_t category = Collision_TreeIndex(Instance_From(self));
    // Gathered over all items before anything reaches the list, because ordering has to compare
    // hits from different items with each other.
    std::vector<Hit> hits;
    for (const TargetItem& item : items) {
        if (item.tilemap) {
            if (TilemapPoint(x, y, item.value)) hits.push_back({nullptr, item.value});
            continue;
        }
        std::vector<CInstance*> found;
        Collision_QueryPosition(x, y, category, item.value, &found);
        AddInstances(&hits, found);
    }
    AppendResults(result, list, &hits, Arg_GetBool(args, 4), x, y);
}

void F_PositionEmpty(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue* args) {
    const int32_t category = Collision_TreeIndex(Instance_From(self));
    // Asks for anything at the point through kTargetAll. Tilemaps are not consulted, as no target
    // value is parsed.
    CInstance* hit = Collision_QueryPosition(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), category, kTargetAll, nullptr);
    Value_InitReal(result, hit == nullptr ? 1 : 0);
}

void F_PositionMeeting(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int, RValue* args) {
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    std::vector<TargetItem> items;
    ParseTarget(&args[2], "position_meeting being called with handle that isn't a tilemap, instance or object %d\n",
                &items);
    for (TargetItem& item : items) {
        if (item.tilemap) {
            if (TilemapPoint(x, y, item.value)) return Value_InitReal(result, 1);
            continue;
        }
        // Self and other are resolved after parsing, so they also work as elements of an array.
        // The item is changed in the local vector, and the script's argument stays as it was.
        if (item.value == kTargetSelf || item.value == kTargetOther) {
            CInstance* who = Instance_From(item.value == kTargetSelf ? self : other);
            item.value = who != nullptr ? who->id : kTargetNoone;
        }
        // The precise flag is fixed to true and nobody is excluded, so the asker can be found at
        // its own position.
        if (Collision_QueryPoint(x, y, item.value, true, nullptr, nullptr) != nullptr) {
            return Value_InitReal(result, 1);
        }
    }
    Value_InitReal(result, 0);
}

}  // namespace

// The place query over a whole target value: the first hit's reference.
bool Instance_CollideTarget(CInstance* inst, float x, float y, const RValue* target, RValue* hitRef,
                            const char* message) {
    // hitRef is written only when the answer is true; callers that return it directly must fill in
    // a miss themselves. A null message falls back to the generic text.
    std::vector<TargetItem> items;
    ParseTarget(target, message != nullptr ? message : kGenericMessage, &items);
    for (const TargetItem& item : items) {
        if (item.tilemap) {
            // The last argument asks for the mask test, which Tilemap_InstancePlace then uses when
            // either the tileset or the instance has a precise mask.
            if (Tilemap_InstancePlace(inst, x, y, item.value, nullptr, true)) {
                ReturnTilemap(hitRef, item.value);
                return true;
            }
            continue;
        }
        CInstance* hit = Instance_PlaceQuery(inst, x, y, item.value, nullptr);
        if (hit != nullptr) {
            ReturnInstance(hitRef, hit);
            return true;
        }
    }
    return false;
}

// Ties the script-visible names to the functions above. These names are what scripts look up, so
// renaming a C++ function is harmless while changing a string is not.
void Collision_RegisterBuiltins() {
    Builtin_Register("collision_point", F_CollisionPoint, 5);
    Builtin_Register("collision_point_list", F_CollisionPointList, 7);
    Builtin_Register("collision_rectangle", F_CollisionRectangle, 7);
    Builtin_Register("collision_rectangle_list", F_CollisionRectangleList, 9);
    Builtin_Register("collision_circle", F_CollisionCircle, 6);
    Builtin_Register("collision_circle_list", F_CollisionCircleList, 8);
    Builtin_Register("collision_ellipse", F_CollisionEllipse, 7);
    Builtin_Register("collision_ellipse_list", F_CollisionEllipseList, 9);
    Builtin_Register("collision_line", F_CollisionLine, 7);
    Builtin_Register("collision_line_list", F_CollisionLineList, 9);
    Builtin_Register("instance_place", F_InstancePlace, 3);
    Builtin_Register("instance_place_list", F_InstancePlaceList, 5);
    Builtin_Register("place_meeting", F_PlaceMeeting, 3);
    Builtin_Register("place_free", F_PlaceFree, 2);
    Builtin_Register("place_empty", F_PlaceEmpty, 2);
    Builtin_Register("place_snapped", F_PlaceSnapped, 2);
    Builtin_Register("instance_position", F_InstancePosition, 3);
    Builtin_Register("instance_position_list", F_InstancePositionList, 4);
    Builtin_Register("position_empty", F_PositionEmpty, 2);
    Builtin_Register("position_meeting", F_PositionMeeting, 3);
    Query_RegisterBuiltins();
}
