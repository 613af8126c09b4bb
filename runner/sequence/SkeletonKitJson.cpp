// The skeleton kit's JSON reader: skeleton data from the JSON form described
// in SkeletonKit.h. Every failure names what was wrong in the reader's error
// text and gives null; nothing read so far is kept.
#include <json-c/json.h>
#include <stdlib.h>
#include <string.h>

#include "runner/sequence/SkeletonKit.h"

namespace sk {

namespace {

// Limits that keep hostile data from asking for absurd amounts of memory or
// indexes that do not fit the 16-bit triangle lists.
constexpr size_t kMaxVertices = 65535;

// Thrown by the helpers and by Reader wherever the data breaks a rule, and caught in
// ReadSkeletonData, which copies the text into the reader's error. Code in between needs no
// failure checks, but whatever it holds must be freed by its own destructor, hence the unique_ptrs
// below.
struct Fail {
  std::string text;
};

// Gives a borrowed pointer that lives as long as the parsed tree, so callers never release it. A
// value that is not an object counts as having no members, and json-c represents a JSON null as a
// null pointer, so "x": null reads the same as a missing "x".
json_object* Member(json_object* o, const char* key) {
  json_object* v = nullptr;
  if (o == nullptr || !json_object_is_type(o, json_type_object) || !json_object_object_get_ex(o, key, &v))
    return nullptr;
  return v;
}

// The fallback covers a missing or null member only. A value of the wrong kind, such as the text
// "12", fails the read rather than being converted.
float Num(json_object* o, const char* key, float fallback) {
  json_object* v = Member(o, key);
  if (v == nullptr) return fallback;
  if (!json_object_is_type(v, json_type_double) && !json_object_is_type(v, json_type_int))
    throw Fail{std::string("\"") + key + "\" is not a number"};
  // json_object_get_double also converts integer values, so 3 and 3.0 give the same float.
  return float(json_object_get_double(v));
}

// Copies the text out of the tree, so the result outlives json_object_put. The fallback becomes a
// std::string and must therefore not be null.
std::string Str(json_object* o, const char* key, const char* fallback) {
  json_object* v = Member(o, key);
  if (v == nullptr || json_object_is_type(v, json_type_null)) return fallback;
  if (!json_object_is_type(v, json_type_string)) throw Fail{std::string("\"") + key + "\" is not a text"};
  return json_object_get_string(v);
}

// Null means the list is absent, which callers treat as nothing to read, except ReadBones, which
// fails on it. An empty list comes back as a real array of length 0.
json_object* ArrayOf(json_object* o, const char* key) {
  json_object* v = Member(o, key);
  if (v == nullptr) return nullptr;
  if (!json_object_is_type(v, json_type_array)) throw Fail{std::string("\"") + key + "\" is not a list"};
  return v;
}

json_object* ObjectOf(json_object* o, const char* key) {
  json_object* v = Member(o, key);
  if (v == nullptr) return nullptr;
  if (!json_object_is_type(v, json_type_object)) throw Fail{std::string("\"") + key + "\" is not an object"};
  return v;
}

// A null array gives an empty vector, so an optional list can be passed straight from ArrayOf. A
// null element inside the list is not a number and fails the read.
std::vector<float> Floats(json_object* array) {
  std::vector<float> out;
  if (array == nullptr) return out;
  const size_t n = json_object_array_length(array);
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    json_object* e = json_object_array_get_idx(array, i);
    if (!json_object_is_type(e, json_type_double) && !json_object_is_type(e, json_type_int))
      throw Fail{"a number list holds something else"};
    out.push_back(float(json_object_get_double(e)));
  }
  return out;
}

// "rrggbbaa" (or "rrggbb") hex into a colour.
Colour HexColour(const std::string& hex, bool withAlpha) {
  // The length must match exactly: a slot colour needs its alpha digits, while a dark colour must
  // come without them.
  const size_t need = withAlpha ? 8 : 6;
  if (hex.size() != need || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    throw Fail{"bad colour \"" + hex + "\""};
  // Takes the i-th pair of hex digits. For "ff8000", byte(1) reads "80", which is 128, and gives
  // 128 / 255, about 0.502. The digit check above means strtol cannot meet anything it would stop
  // at.
  auto byte = [&](size_t i) { return float(strtol(hex.substr(i * 2, 2).c_str(), nullptr, 16)) / 255.0f; };
  return {byte(0), byte(1), byte(2), withAlpha ? byte(3) : 1.0f};
}

int32_t TransformModeOf(const std::string& name) {
  // The position in this table is the returned mode, so the order must match the TransformMode
  // values: "noScale" is at index 3, which is kTransformNoScale. A new mode needs an entry here
  // and a higher loop limit.
  static const char* const kNames[] = {"normal", "onlyTranslation", "noRotationOrReflection", "noScale",
                                       "noScaleOrReflection"};
  for (int32_t i = 0; i < 5; ++i)
    if (name == kNames[i]) return i;
  throw Fail{"unknown bone transform mode: " + name};
}

// Fills one SkeletonData from one parsed tree. It owns neither the atlas nor the data:
// ReadSkeletonData creates the data and deletes it if Read throws, so a half-filled state never
// reaches a caller.
class Reader {
 public:
  Reader(Atlas* atlas, SkeletonData* data) : atlas_(atlas), data_(data) {}

  void Read(json_object* root) {
    if (!json_object_is_type(root, json_type_object)) throw Fail{"the skeleton is not a JSON object"};
    if (json_object* sk = ObjectOf(root, "skeleton")) {
      data_->width = Num(sk, "width", 0);
      data_->height = Num(sk, "height", 0);
    }
    // The order of these reads matters because names are resolved against what is already stored.
    // Slots look up bones, skins look up slots and check weighted vertices against the bone count,
    // and animations look up bones, slots and events.
    ReadBones(ArrayOf(root, "bones"));
    ReadSlots(ArrayOf(root, "slots"));
    ReadEvents(ObjectOf(root, "events"));
    ReadSkins(Member(root, "skins"));
    // Clipping attachments only noted the name of their end slot while the skins were read. The
    // noted pointers are still valid here because moving a unique_ptr into the data does not move
    // the attachment itself.
    for (auto& c : pendingClipEnds_) {
      c.first->endSlot = data_->FindSlot(c.second);
      if (c.first->endSlot == nullptr) throw Fail{"clipping end slot not found: " + c.second};
    }
    ReadAnimations(ObjectOf(root, "animations"));
  }

 private:
  void ReadBones(json_object* bones) {
    if (bones == nullptr || json_object_array_length(bones) == 0) throw Fail{"the skeleton has no bones"};
    for (size_t i = 0; i < json_object_array_length(bones); ++i) {
      json_object* b = json_object_array_get_idx(bones, i);
      auto bone = std::make_unique<BoneData>();
      // The index is the position in data_->bones. Timelines and weighted vertices store this
      // number instead of a pointer, and ApplyTimelines uses it directly on the skeleton's bones,
      // so the two orders must stay the same.
      bone->index = int32_t(i);
      bone->name = Str(b, "name", "");
      if (bone->name.empty()) throw Fail{"a bone has no name"};
      const std::string parent = Str(b, "parent", "");
      if (!parent.empty()) {
        // The new bone is stored only at the end of the loop body, so a parent must come earlier
        // in the list. That rules out cycles and a bone being its own parent, and lets a pass in
        // list order meet parents before children.
        bone->parent = data_->FindBone(parent);
        if (bone->parent == nullptr) throw Fail{"parent bone not found: " + parent};
      } else if (i != 0) {
        throw Fail{"only the first bone may be without a parent: " + bone->name};
      }
      bone->length = Num(b, "length", 0);
      bone->x = Num(b, "x", 0);
      bone->y = Num(b, "y", 0);
      bone->rotation = Num(b, "rotation", 0);
      bone->scaleX = Num(b, "scaleX", 1);
      bone->scaleY = Num(b, "scaleY", 1);
      bone->shearX = Num(b, "shearX", 0);
      bone->shearY = Num(b, "shearY", 0);
      // Older data names the mode "transform", newer "inherit".
      bone->transformMode = TransformModeOf(Str(b, "inherit", Str(b, "transform", "normal").c_str()));
      data_->bones.push_back(std::move(bone));
    }
  }

  void ReadSlots(json_object* slots) {
    if (slots == nullptr) return;
    for (size_t i = 0; i < json_object_array_length(slots); ++i) {
      json_object* s = json_object_array_get_idx(slots, i);
      auto slot = std::make_unique<SlotData>();
      slot->index = int32_t(i);
      slot->name = Str(s, "name", "");
      if (slot->name.empty()) throw Fail{"a slot has no name"};
      const std::string bone = Str(s, "bone", "");
      // A slot without a "bone" member looks up the empty name, which no stored bone can have, so
      // it fails here too.
      slot->bone = data_->FindBone(bone);
      if (slot->bone == nullptr) throw Fail{"slot bone not found: " + bone};
      const std::string colour = Str(s, "color", "");
      if (!colour.empty()) slot->colour = HexColour(colour, true);
      const std::string dark = Str(s, "dark", "");
      // Tinting with a dark colour is switched on by the member being there, not by its value:
      // "000000" still sets hasDark. The alpha of the dark colour becomes 1.
      if (!dark.empty()) {
        slot->hasDark = true;
        slot->dark = HexColour(dark, false);
      }
      slot->attachmentName = Str(s, "attachment", "");
      // Names other than the three tested below leave the slot at kBlendNormal, its default.
      const std::string blend = Str(s, "blend", "normal");
      if (blend == "additive") {
        slot->blendMode = kBlendAdditive;
      } else if (blend == "multiply") {
        slot->blendMode = kBlendMultiply;
      } else if (blend == "screen") {
        slot->blendMode = kBlendScreen;
      }
      data_->slots.push_back(std::move(slot));
    }
  }

  void ReadEvents(json_object* events) {
    if (events == nullptr) return;
    // The macro declares the key and value variables itself, so nested loops in this class need
    // different names. An event whose value is not an object is still stored, with zero numbers
    // and an empty text.
    json_object_object_foreach(events, name, e) {
      auto ev = std::make_unique<EventData>();
      ev->name = name;
      ev->intValue = int32_t(Num(e, "int", 0));
      ev->floatValue = Num(e, "float", 0);
      ev->stringValue = Str(e, "string", "");
      data_->events.push_back(std::move(ev));
    }
  }

  void ReadSkins(json_object* skins) {
    if (skins == nullptr) return;
    if (!json_object_is_type(skins, json_type_array)) throw Fail{"\"skins\" is not a list"};
    for (size_t i = 0; i < json_object_array_length(skins); ++i) {
      json_object* s = json_object_array_get_idx(skins, i);
      auto skin = std::make_unique<Skin>(Str(s, "name", ""));
      if (skin->name.empty()) throw Fail{"a skin has no name"};
      if (json_object* slots = ObjectOf(s, "attachments")) {
        json_object_object_foreach(slots, slotName, entries) {
          SlotData* slot = data_->FindSlot(slotName);
          if (slot == nullptr) throw Fail{std::string("skin slot not found: ") + slotName};
          if (!json_object_is_type(entries, json_type_object)) throw Fail{"skin attachments are not an object"};
          json_object_object_foreach(entries, attachmentName, a) {
            // The skin files the attachment under the object's key, even when the attachment
            // carries a different "name". Attachment keys in animations are looked up by this key,
            // through GetAttachment.
            skin->SetAttachment(slot->index, attachmentName, ReadAttachment(a, attachmentName));
          }
        }
      }
      // The pointer is taken before the move and stays good, since the unique_ptr hands over the
      // same object. If several skins bear this name, the last one becomes the default.
      if (skin->name == "default") data_->defaultSkin = skin.get();
      data_->skins.push_back(std::move(skin));
    }
  }

  // The vertices of a vertex attachment: plain pairs when there are
  // vertexCount * 2 numbers, else weighted groups.
  void ReadVertices(json_object* a, VertexAttachment* v, size_t vertexCount) {
    const std::vector<float> raw = Floats(ArrayOf(a, "vertices"));
    if (vertexCount > kMaxVertices) throw Fail{"too many vertices"};
    // Counts floats, not vertices, in both forms: 4 vertices give 8.
    v->worldVerticesLength = int32_t(vertexCount * 2);
    // The size alone tells the forms apart. A weighted vertex with one bone takes 5 numbers and
    // one with two bones takes 9, so such data is longer than the 2 numbers a plain vertex takes.
    // Leaving bones empty marks the result as unweighted.
    if (raw.size() == vertexCount * 2) {
      v->vertices = raw;
      return;
    }
    size_t i = 0;
    for (size_t n = 0; n < vertexCount; ++n) {
      if (i >= raw.size()) throw Fail{"weighted vertices are cut short"};
      // With vertexCount 1, the numbers 2, 0, 5, 6, 0.5, 1, 7, 8, 0.5 name two bones. The result
      // is bones {2, 0, 1} and vertices {5, 6, 0.5, 7, 8, 0.5}, and i ends at 9, the size of the
      // list.
      const int32_t bones = int32_t(raw[i++]);
      // Checks the whole group at once, so the reads of raw[i] to raw[i + 3] below need no checks
      // of their own. The subtraction cannot wrap, because i is at most raw.size() after the
      // increment.
      if (bones < 0 || size_t(bones) * 4 > raw.size() - i) throw Fail{"weighted vertices are cut short"};
      v->bones.push_back(bones);
      for (int32_t b = 0; b < bones; ++b) {
        const int32_t bone = int32_t(raw[i]);
        if (bone < 0 || size_t(bone) >= data_->bones.size()) throw Fail{"a weighted vertex names no bone"};
        v->bones.push_back(bone);
        v->vertices.push_back(raw[i + 1]);
        v->vertices.push_back(raw[i + 2]);
        v->vertices.push_back(raw[i + 3]);
        i += 4;
      }
    }
    // Numbers left over mean the vertex count and the list disagree, for example when a mesh has
    // fewer uv pairs than weighted groups.
    if (i != raw.size()) throw Fail{"weighted vertices do not match the vertex count"};
  }

  Attachment* ReadAttachment(json_object* a, const char* key) {
    if (!json_object_is_type(a, json_type_object)) throw Fail{"an attachment is not an object"};
    // The skin's key is the default name, and the name is in turn the default path. With key
    // "head" and name "head-red" but no path, the region looked up is "head-red", while the skin
    // still files it under "head".
    const std::string name = Str(a, "name", key);
    const std::string type = Str(a, "type", "region");
    std::unique_ptr<Attachment> out;
    if (type == "region") {
      auto r = std::make_unique<RegionAttachment>();
      r->path = Str(a, "path", name.c_str());
      r->x = Num(a, "x", 0), r->y = Num(a, "y", 0);
      r->scaleX = Num(a, "scaleX", 1), r->scaleY = Num(a, "scaleY", 1);
      r->rotation = Num(a, "rotation", 0);
      r->width = Num(a, "width", 32), r->height = Num(a, "height", 32);
      const std::string colour = Str(a, "color", "");
      if (!colour.empty()) r->colour = HexColour(colour, true);
      r->region = FindRegion(r->path);
      // Must come after the fields and the region are set, because the corners and uvs are worked
      // out from them.
      r->UpdateOffset();
      out = std::move(r);
    } else if (type == "mesh") {
      auto m = std::make_unique<MeshAttachment>();
      m->path = Str(a, "path", name.c_str());
      const std::string colour = Str(a, "color", "");
      if (!colour.empty()) m->colour = HexColour(colour, true);
      m->regionUVs = Floats(ArrayOf(a, "uvs"));
      if (m->regionUVs.size() % 2 != 0) throw Fail{"mesh uvs are not pairs"};
      // The uv pairs set the vertex count of a mesh. This call also enforces kMaxVertices, so it
      // must run before the triangles are read: their indexes are then at most 65534 and fit the
      // uint16_t cast.
      ReadVertices(a, m.get(), m->regionUVs.size() / 2);
      for (float t : Floats(ArrayOf(a, "triangles"))) {
        if (t < 0 || size_t(t) >= m->regionUVs.size() / 2) throw Fail{"a mesh triangle names no vertex"};
        m->triangles.push_back(uint16_t(t));
      }
      if (m->triangles.size() % 3 != 0) throw Fail{"mesh triangles are not triples"};
      m->region = FindRegion(m->path);
      m->UpdateUVs();
      out = std::move(m);
    } else if (type == "boundingbox" || type == "clipping") {
      std::unique_ptr<VertexAttachment> v;
      if (type == "clipping") {
        auto c = std::make_unique<ClippingAttachment>();
        const std::string end = Str(a, "end", "");
        if (!end.empty()) pendingClipEnds_.push_back({c.get(), end});
        v = std::move(c);
      } else {
        v = std::make_unique<BoundingBoxAttachment>();
      }
      const float count = Num(a, "vertexCount", 0);
      // A missing count reads as 0 and fails here as well.
      if (count < 3) throw Fail{"a polygon needs at least three vertices: " + name};
      ReadVertices(a, v.get(), size_t(count));
      out = std::move(v);
    } else if (type == "point") {
      auto p = std::make_unique<PointAttachment>();
      p->x = Num(a, "x", 0), p->y = Num(a, "y", 0), p->rotation = Num(a, "rotation", 0);
      out = std::move(p);
    } else {
      throw Fail{"unknown attachment type: " + type};
    }
    out->name = name;
    // From here on the data owns the attachment, and the skin only borrows the returned pointer.
    // The pointer survives growth of the vector, as only the unique_ptrs move.
    data_->attachments.push_back(std::move(out));
    return data_->attachments.back().get();
  }

  AtlasRegion* FindRegion(const std::string& path) {
    AtlasRegion* r = Atlas_FindRegion(atlas_, path);
    // With an atlas, an unknown region fails the whole read. Without one, the attachment is kept
    // with a null region, so a skeleton can be read for its bones and animations alone.
    if (r == nullptr && atlas_ != nullptr) throw Fail{"region not found in atlas: " + path};
    return r;
  }

  // A key with no curve keeps the default, linear. The curve belongs to the stretch from this key
  // to the next, so the one on the last key has no effect.
  static void ReadCurve(json_object* key, Curve* curve) {
    json_object* c = Member(key, "curve");
    if (c == nullptr) return;
    if (json_object_is_type(c, json_type_string)) {
      if (strcmp(json_object_get_string(c), "stepped") != 0) throw Fail{"unknown curve"};
      curve->kind = Curve::kStepped;
      return;
    }
    const std::vector<float> p = Floats(json_object_is_type(c, json_type_array) ? c : nullptr);
    if (p.size() < 4 || p.size() % 4 != 0 || p.size() > 16) throw Fail{"a bezier curve needs four numbers a value"};
    curve->kind = Curve::kBezier;
    // Shorter lists repeat to fill all 16 places. Four numbers are shared by all the channels,
    // while eight give channels 0 and 1 their own sets. Interpolate reads four floats from index c
    // * 4.
    for (size_t i = 0; i < 16; ++i) curve->points[i] = p[i % p.size()];
  }

  // Keys of a value timeline: "time" and the named values.
  Timeline ValueTimeline(json_object* keys, int32_t kind, int32_t target, std::initializer_list<const char*> names,
                         float fallback, Animation* animation) {
    if (!json_object_is_type(keys, json_type_array)) throw Fail{"timeline keys are not a list"};
    Timeline tl;
    tl.kind = kind;
    tl.target = target;
    tl.valueCount = int32_t(names.size());
    for (size_t i = 0; i < json_object_array_length(keys); ++i) {
      json_object* k = json_object_array_get_idx(keys, i);
      AddTime(&tl, Num(k, "time", 0), animation);
      // Each key adds one number per name, so key i starts at i * valueCount, the layout Evaluate
      // expects. Values, times and curves must grow together.
      for (const char* n : names) tl.values.push_back(Num(k, n, fallback));
      Curve curve;
      ReadCurve(k, &curve);
      tl.curves.push_back(curve);
    }
    return tl;
  }

  static void AddTime(Timeline* tl, float time, Animation* animation) {
    // Evaluate searches the times with upper_bound, which needs them sorted. Equal times are
    // allowed: the search settles on the last of them, giving a jump in value.
    if (time < 0 || (!tl->times.empty() && time < tl->times.back())) throw Fail{"timeline keys are out of order"};
    tl->times.push_back(time);
    // The duration is the latest key of any timeline, events included. With a last rotate key at
    // 1.0 and an event at 1.5, the animation lasts 1.5.
    if (time > animation->duration) animation->duration = time;
  }

  void ReadAnimations(json_object* animations) {
    if (animations == nullptr) return;
    json_object_object_foreach(animations, animName, anim) {
      auto a = std::make_unique<Animation>();
      a->name = animName;
      if (json_object* bones = ObjectOf(anim, "bones")) {
        json_object_object_foreach(bones, boneName, timelines) {
          BoneData* bone = data_->FindBone(boneName);
          if (bone == nullptr) throw Fail{std::string("animation bone not found: ") + boneName};
          if (json_object* k = Member(timelines, "rotate"))
            a->timelines.push_back(ValueTimeline(k, kTimelineRotate, bone->index, {"value"}, 0, a.get()));
          if (json_object* k = Member(timelines, "translate"))
            a->timelines.push_back(ValueTimeline(k, kTimelineTranslate, bone->index, {"x", "y"}, 0, a.get()));
          // The fallback is 1 here and 0 for the other two because ApplyTimelines multiplies the
          // setup scale by the key but adds rotation and translation to the setup pose. A missing
          // axis thus leaves the setup value as it is.
          if (json_object* k = Member(timelines, "scale"))
            a->timelines.push_back(ValueTimeline(k, kTimelineScale, bone->index, {"x", "y"}, 1, a.get()));
        }
      }
      if (json_object* slots = ObjectOf(anim, "slots")) {
        json_object_object_foreach(slots, slotName, timelines) {
          SlotData* slot = data_->FindSlot(slotName);
          if (slot == nullptr) throw Fail{std::string("animation slot not found: ") + slotName};
          if (json_object* keys = ArrayOf(timelines, "attachment")) {
            Timeline tl;
            tl.kind = kTimelineAttachment;
            tl.target = slot->index;
            for (size_t i = 0; i < json_object_array_length(keys); ++i) {
              json_object* k = json_object_array_get_idx(keys, i);
              AddTime(&tl, Num(k, "time", 0), a.get());
              // An attachment timeline has no values or curves, only a name for each time. A
              // missing or null name is stored as empty, and applying that key clears the slot's
              // attachment.
              tl.names.push_back(Str(k, "name", ""));
            }
            a->timelines.push_back(std::move(tl));
          }
          if (json_object* keys = ArrayOf(timelines, "rgba")) {
            Timeline tl;
            tl.kind = kTimelineColour;
            tl.target = slot->index;
            tl.valueCount = 4;
            for (size_t i = 0; i < json_object_array_length(keys); ++i) {
              json_object* k = json_object_array_get_idx(keys, i);
              AddTime(&tl, Num(k, "time", 0), a.get());
              const Colour c = HexColour(Str(k, "color", "ffffffff"), true);
              tl.values.insert(tl.values.end(), {c.r, c.g, c.b, c.a});
              Curve curve;
              ReadCurve(k, &curve);
              tl.curves.push_back(curve);
            }
            a->timelines.push_back(std::move(tl));
          }
        }
      }
      // All event keys go into a single timeline, which suits EventTimeline, as it returns only
      // the first one it finds.
      if (json_object* keys = ArrayOf(anim, "events")) {
        Timeline tl;
        tl.kind = kTimelineEvent;
        for (size_t i = 0; i < json_object_array_length(keys); ++i) {
          json_object* k = json_object_array_get_idx(keys, i);
          const std::string name = Str(k, "name", "");
          const EventData* ed = data_->FindEvent(name);
          if (ed == nullptr) throw Fail{"event not found: " + name};
          Event e;
          e.data = ed;
          e.time = Num(k, "time", 0);
          AddTime(&tl, e.time, a.get());
          // A key without its own number takes the one from the event's definition; the float
          // below works the same way.
          e.intValue = int32_t(Num(k, "int", float(ed->intValue)));
          e.floatValue = Num(k, "float", ed->floatValue);
          // Tells a key that sets an empty text apart from one that sets none, as stringValue is
          // empty in both cases. The definition's text is not copied into the key but can be
          // reached through data.
          e.hasString = Member(k, "string") != nullptr;
          e.stringValue = Str(k, "string", "");
          tl.events.push_back(std::move(e));
        }
        a->timelines.push_back(std::move(tl));
      }
      data_->animations.push_back(std::move(a));
    }
  }

  Atlas* atlas_;
  SkeletonData* data_;
  std::vector<std::pair<ClippingAttachment*, std::string>> pendingClipEnds_;
};

}  // namespace

// On success the caller owns the returned data. Its attachments may point at regions of the atlas,
// so the atlas must outlive it.
SkeletonData* JsonReader::ReadSkeletonData(const char* text, size_t length) {
  error.clear();
  json_tokener* tok = json_tokener_new();
  json_object* root = tok != nullptr ? json_tokener_parse_ex(tok, text, int(length)) : nullptr;
  if (root == nullptr) {
    error = std::string("Invalid JSON: ") +
            (tok != nullptr ? json_tokener_error_desc(json_tokener_get_error(tok)) : "out of memory");
    if (tok != nullptr) json_tokener_free(tok);
    return nullptr;
  }
  // The parsed tree does not depend on the tokener, so it can go now. In the failure branch above
  // it is freed only after its error has been read.
  json_tokener_free(tok);
  auto* data = new SkeletonData();
  try {
    Reader(atlas, data).Read(root);
  } catch (const Fail& f) {
    error = f.text;
    // Frees all that was read before the failure, since the data holds its parts in unique_ptrs.
    delete data;
    data = nullptr;
  }
  // Reached after success and after a Fail alike. The names and texts kept in the data are copies,
  // so nothing there points into the tree.
  json_object_put(root);
  return data;
}

}  // namespace sk
