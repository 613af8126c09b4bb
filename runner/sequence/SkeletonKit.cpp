// The skeleton kit's atlas reader, pose, skins, attachments, bounds and
// clipping.
#include "runner/sequence/SkeletonKit.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

namespace sk {

// Read afresh on each UpdateWorldTransform, so a change shows up only after the next call. It
// flips the vertical scale of the root bones, and the other bones inherit the flip through their
// parents.
bool g_YDown = false;

namespace {

constexpr float kDegRad = 3.14159265f / 180.0f;

// Stripping the carriage return as well lets text with Windows line endings parse the same. A
// string of nothing but blanks makes the two ends meet and comes back empty.
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

// "key: a,b,c" into key and up to four numbers or texts.
bool SplitKeyValues(const std::string& line, std::string* key, std::vector<std::string>* values) {
  const size_t colon = line.find(':');
  // A line without a colon is reported as not a field; Atlas_Create relies on this to tell page
  // and region names from their settings.
  if (colon == std::string::npos) return false;
  *key = Trim(line.substr(0, colon));
  values->clear();
  std::string rest = line.substr(colon + 1);
  size_t start = 0;
  // The bound is inclusive so that the text after the last comma is stored even when empty. "
  // 1024,512" gives two values, and a bare "key:" gives one empty value, so a successful split has
  // at least one.
  while (start <= rest.size()) {
    size_t comma = rest.find(',', start);
    if (comma == std::string::npos) comma = rest.size();
    values->push_back(Trim(rest.substr(start, comma - start)));
    start = comma + 1;
  }
  return true;
}

// A missing value reads as 0, and so does text that is no number, because atoi returns 0 for it.
// Short field lines therefore need no length check by the caller.
int32_t Int(const std::vector<std::string>& v, size_t i) { return i < v.size() ? int32_t(atoi(v[i].c_str())) : 0; }

}  // namespace

// ---- atlas ----

Atlas* Atlas_Create(const char* text, int32_t length, const char* folder, void* rendererObject) {
  if (text == nullptr || length <= 0) return nullptr;
  Atlas* atlas = new Atlas();
  atlas->rendererObject = rendererObject;
  AtlasPage* page = nullptr;
  // Points at the link that the next page must fill, first the list head and then the last page's
  // next. Appending this way keeps file order without a special case for the first entry;
  // regionTail does the same.
  AtlasPage** pageTail = &atlas->pages;
  AtlasRegion* region = nullptr;
  AtlasRegion** regionTail = &atlas->regions;
  // True at the start and after a blank line: the next line without a colon then names a page
  // rather than a region.
  bool expectPage = true;
  const std::string all(text, size_t(length));
  // Textures are created only after the whole text is read, because a page's size line comes after
  // its name. The full path is kept here until then.
  std::vector<std::pair<AtlasPage*, std::string>> pagePaths;
  size_t at = 0;
  // The inclusive bound gives text ending in a newline one last empty pass, which leaves through
  // the break below. Without a final newline, at moves past the end and the loop stops by itself.
  while (at <= all.size()) {
    size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    const std::string raw = all.substr(at, end - at);
    at = end + 1;
    const std::string line = Trim(raw);
    if (line.empty()) {
      // A blank line closes the current page's block. Dropping region keeps the next page's fields
      // from landing in the last region read.
      expectPage = true;
      region = nullptr;
      if (end == all.size()) break;
      continue;
    }
    std::string key;
    std::vector<std::string> values;
    const bool isField = SplitKeyValues(line, &key, &values);
    if (!isField) {
      if (expectPage) {
        page = new AtlasPage();
        page->name = line;
        page->atlas = atlas;
        *pageTail = page;
        pageTail = &page->next;
        pagePaths.push_back({page, std::string(folder != nullptr ? folder : "") + line});
        expectPage = false;
        region = nullptr;
      } else if (page != nullptr) {
        region = new AtlasRegion();
        region->name = line;
        region->page = page;
        *regionTail = region;
        regionTail = &region->next;
      }
      continue;
    }
    expectPage = false;
    // Fields before the first region name belong to the page. Only its size is used; other page
    // settings are skipped.
    if (region == nullptr) {
      if (page != nullptr && key == "size") {
        page->width = Int(values, 0);
        page->height = Int(values, 1);
      }
      continue;
    }
    // The text may give a region's rectangle in one field (bounds) or in two (xy and size), and
    // both spellings fill the same members. The same goes for offsets against offset plus orig.
    if (key == "bounds") {
      region->x = Int(values, 0), region->y = Int(values, 1);
      region->width = Int(values, 2), region->height = Int(values, 3);
    } else if (key == "xy") {
      region->x = Int(values, 0), region->y = Int(values, 1);
    } else if (key == "size") {
      region->width = Int(values, 0), region->height = Int(values, 1);
    } else if (key == "offsets") {
      region->offsetX = float(Int(values, 0)), region->offsetY = float(Int(values, 1));
      region->originalWidth = Int(values, 2), region->originalHeight = Int(values, 3);
    } else if (key == "offset") {
      region->offsetX = float(Int(values, 0)), region->offsetY = float(Int(values, 1));
    } else if (key == "orig") {
      region->originalWidth = Int(values, 0), region->originalHeight = Int(values, 1);
    } else if (key == "rotate") {
      region->rotate = !values.empty() && (values[0] == "true" || values[0] == "90");
    }
  }
  // Regions are created only under a page, so with no page there is nothing usable to return. No
  // texture exists yet at this point.
  if (atlas->pages == nullptr) {
    Atlas_Dispose(atlas);
    return nullptr;
  }
  // Textures first: the host may change a page's size to its image's.
  for (auto& pp : pagePaths) Skeleton_CreatePageTexture(pp.first, pp.second.c_str());
  // Texture coordinates are worked out last, since they divide by the page size that the texture
  // step may have changed.
  for (AtlasRegion* r = atlas->regions; r != nullptr; r = r->next) {
    // With no original size in the text, the packed size stands in for it, which amounts to a
    // region with nothing trimmed off.
    if (r->originalWidth == 0) r->originalWidth = r->width;
    if (r->originalHeight == 0) r->originalHeight = r->height;
    // Dividing by 1 when a page has no known size avoids a division by zero.
    const float pw = r->page->width > 0 ? float(r->page->width) : 1.0f;
    const float ph = r->page->height > 0 ? float(r->page->height) : 1.0f;
    r->u = float(r->x) / pw;
    r->v = float(r->y) / ph;
    // Width and height describe the upright image, so a rotated region takes up height across the
    // page and width down it. A 30 by 60 region at 0,0 on a 120 by 120 page gets u2 = 60/120 = 0.5
    // and v2 = 30/120 = 0.25.
    if (r->rotate) {
      r->u2 = float(r->x + r->height) / pw;
      r->v2 = float(r->y + r->width) / ph;
    } else {
      r->u2 = float(r->x + r->width) / pw;
      r->v2 = float(r->y + r->height) / ph;
    }
  }
  return atlas;
}

// Frees the pages and regions along with the atlas, so region pointers held by attachments must
// not be used afterwards. A null atlas is ignored.
void Atlas_Dispose(Atlas* atlas) {
  if (atlas == nullptr) return;
  for (AtlasPage* p = atlas->pages; p != nullptr;) {
    AtlasPage* next = p->next;
    // The host's hook is handed the page itself, so it has to run before the page is deleted.
    Skeleton_DisposePageTexture(p);
    delete p;
    p = next;
  }
  for (AtlasRegion* r = atlas->regions; r != nullptr;) {
    AtlasRegion* next = r->next;
    delete r;
    r = next;
  }
  delete atlas;
}

// Scans in file order, so with duplicate names the first region wins.
AtlasRegion* Atlas_FindRegion(const Atlas* atlas, const std::string& name) {
  if (atlas == nullptr) return nullptr;
  for (AtlasRegion* r = atlas->regions; r != nullptr; r = r->next)
    if (r->name == name) return r;
  return nullptr;
}

int32_t Atlas_PageCount(const Atlas* atlas) {
  int32_t n = 0;
  if (atlas != nullptr)
    for (AtlasPage* p = atlas->pages; p != nullptr; p = p->next) ++n;
  return n;
}

// ---- data lookups ----

template <typename T>
T* FindNamed(const std::vector<std::unique_ptr<T>>& list, const std::string& name) {
  // The first match wins on duplicate names. The list keeps ownership, so the pointer returned
  // lasts only as long as its entry.
  for (const auto& e : list)
    if (e->name == name) return e.get();
  return nullptr;
}

BoneData* SkeletonData::FindBone(const std::string& name) const { return FindNamed(bones, name); }
SlotData* SkeletonData::FindSlot(const std::string& name) const { return FindNamed(slots, name); }
Skin* SkeletonData::FindSkin(const std::string& name) const { return FindNamed(skins, name); }
Animation* SkeletonData::FindAnimation(const std::string& name) const { return FindNamed(animations, name); }
EventData* SkeletonData::FindEvent(const std::string& name) const { return FindNamed(events, name); }

// ---- skins ----

void Skin::SetAttachment(int32_t slot, const std::string& attachmentName, Attachment* attachment) {
  // An existing entry for the same slot and name is replaced.
  entries[{slot, attachmentName}] = attachment;
}

Attachment* Skin::GetAttachment(int32_t slot, const std::string& attachmentName) const {
  auto it = entries.find({slot, attachmentName});
  return it != entries.end() ? it->second : nullptr;
}

void Skin::AddSkin(const Skin* other) {
  // Only pointers are copied, so both skins then share the same attachments. Where both have an
  // entry for a slot and name, the other skin's wins.
  for (const auto& e : other->entries) entries[e.first] = e.second;
}

// ---- attachments ----

void RegionAttachment::UpdateOffset() {
  // The quad is laid out for the untrimmed image, then narrowed to the packed part. With width
  // 100, original width 50, packed width 40, offsetX 5 and scaleX 1, the region scale is 2, so the
  // left edge is -50 + 10 = -40 and the right edge -40 + 80 = 40.
  const float ow = region != nullptr && region->originalWidth > 0 ? float(region->originalWidth) : width;
  const float oh = region != nullptr && region->originalHeight > 0 ? float(region->originalHeight) : height;
  const float rw = region != nullptr ? float(region->width) : width;
  const float rh = region != nullptr ? float(region->height) : height;
  const float regionScaleX = ow != 0 ? width / ow * scaleX : scaleX;
  const float regionScaleY = oh != 0 ? height / oh * scaleY : scaleY;
  const float ox = region != nullptr ? region->offsetX : 0, oy = region != nullptr ? region->offsetY : 0;
  const float localX = -width / 2 * scaleX + ox * regionScaleX;
  const float localY = -height / 2 * scaleY + oy * regionScaleY;
  const float localX2 = localX + rw * regionScaleX;
  const float localY2 = localY + rh * regionScaleY;
  const float radians = rotation * kDegRad;
  const float cs = cosf(radians), sn = sinf(radians);
  // Rotates a corner about the attachment's own centre, then moves it to the attachment's place in
  // the bone's space. The bone's transform comes later, in ComputeWorldVertices.
  auto put = [&](int i, float lx, float ly) {
    offset[i * 2] = lx * cs - ly * sn + x;
    offset[i * 2 + 1] = lx * sn + ly * cs + y;
  };
  put(0, localX, localY);    // bottom-left
  put(1, localX, localY2);   // top-left
  put(2, localX2, localY2);  // top-right
  put(3, localX2, localY);   // bottom-right
  // Without a region the corners are still valid, but uvs keeps whatever it held.
  if (region == nullptr) return;
  const float u = region->u, v = region->v, u2 = region->u2, v2 = region->v2;
  if (region->rotate) {
    const float r[8] = {u, v, u2, v, u2, v2, u, v2};
    memcpy(uvs, r, sizeof r);
  } else {
    // Follows the corner order used above. Page v grows downwards, so the bottom corners take v2.
    const float r[8] = {u, v2, u, v, u2, v, u2, v2};
    memcpy(uvs, r, sizeof r);
  }
}

// Writes eight floats, x and y for each corner in the order set by UpdateOffset. UpdateOffset must
// have run since the last change to the attachment, and the bone's world transform must be
// current.
void RegionAttachment::ComputeWorldVertices(const Bone* bone, float* out) const {
  for (int i = 0; i < 4; ++i) {
    const float ox = offset[i * 2], oy = offset[i * 2 + 1];
    out[i * 2] = ox * bone->a + oy * bone->b + bone->worldX;
    out[i * 2 + 1] = ox * bone->c + oy * bone->d + bone->worldY;
  }
}

void MeshAttachment::UpdateUVs() {
  uvs.resize(regionUVs.size());
  // With no region these defaults pass the mesh's own coordinates through unchanged. Otherwise
  // they map the 0 to 1 range onto the region's rectangle on the page.
  float u = 0, v = 0, w = 1, h = 1;
  if (region != nullptr) u = region->u, v = region->v, w = region->u2 - region->u, h = region->v2 - region->v;
  for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
    if (region != nullptr && region->rotate) {
      uvs[i] = u + regionUVs[i + 1] * w;
      uvs[i + 1] = v + (1 - regionUVs[i]) * h;
    } else {
      uvs[i] = u + regionUVs[i] * w;
      uvs[i + 1] = v + regionUVs[i + 1] * h;
    }
  }
}

// Fills out with worldVerticesLength floats, two per vertex, from the bones' current world
// transforms. An empty bones list means plain x, y pairs in the space of the slot's bone;
// otherwise the vertices are weighted and the slot is not used.
void VertexAttachment::ComputeWorldVertices(const Skeleton* skeleton, const Slot* slot, float* out) const {
  if (bones.empty()) {
    const Bone* bone = slot->bone;
    for (int32_t i = 0; i + 1 < worldVerticesLength; i += 2) {
      const float vx = vertices[size_t(i)], vy = vertices[size_t(i) + 1];
      out[i] = vx * bone->a + vy * bone->b + bone->worldX;
      out[i + 1] = vx * bone->c + vy * bone->d + bone->worldY;
    }
    return;
  }
  // For each vertex, bones holds a count followed by that many bone indices, while vertices holds
  // x, y and weight per influence. With bones {2, 0, 3, 1, 0}, the first vertex blends bones 0 and
  // 3 using vertices 0 to 5, and the second follows bone 0 using vertices 6 to 8.
  size_t v = 0, b = 0;
  for (int32_t w = 0; w + 1 < worldVerticesLength; w += 2) {
    float wx = 0, wy = 0;
    const int32_t n = bones[v++];
    for (int32_t k = 0; k < n; ++k, b += 3) {
      const Bone& bone = skeleton->bones[size_t(bones[v++])];
      const float vx = vertices[b], vy = vertices[b + 1], weight = vertices[b + 2];
      // Weights are applied as given and not normalised, so a vertex's weights need to add up to 1
      // to stay in place.
      wx += (vx * bone.a + vy * bone.b + bone.worldX) * weight;
      wy += (vx * bone.c + vy * bone.d + bone.worldY) * weight;
    }
    out[w] = wx;
    out[w + 1] = wy;
  }
}

// ---- bones, slots, skeleton ----

void Bone::SetToSetupPose() {
  // Resets the local pose only; the world values stay as they were until UpdateWorldTransform
  // runs.
  x = data->x, y = data->y, rotation = data->rotation;
  scaleX = data->scaleX, scaleY = data->scaleY;
  appliedRotation = rotation;
}

// The angle in degrees of the bone's x axis in world space, from -180 to 180. With g_YDown set, an
// unscaled root bone turned by 30 reports -30.
float Bone::WorldRotationX() const { return atan2f(c, a) / kDegRad; }
float Bone::WorldRotationY() const { return atan2f(d, b) / kDegRad; }
float Bone::WorldScaleX() const { return sqrtf(a * a + c * c); }
float Bone::WorldScaleY() const { return sqrtf(b * b + d * d); }

void Bone::WorldToLocal(float wx, float wy, float* lx, float* ly) const {
  const float det = a * d - b * c;
  // A bone scaled to nothing has no inverse; using 0 makes the result the bone's origin instead of
  // dividing by zero.
  const float inv = det != 0 ? 1 / det : 0;
  const float px = wx - worldX, py = wy - worldY;
  *lx = px * d * inv - py * b * inv;
  *ly = py * a * inv - px * c * inv;
}

void Slot::SetToSetupPose(const Skeleton* skeleton) {
  colour = data->colour;
  hasDark = data->hasDark;
  if (hasDark) dark = data->dark;
  // The lookup goes through the skeleton so that its current skin can supply the attachment. An
  // empty name leaves the slot with nothing to show.
  attachment = data->attachmentName.empty() ? nullptr : skeleton->GetAttachment(data->index, data->attachmentName);
}

Skeleton::Skeleton(const SkeletonData* d) : data(d) {
  // Sized once before any address is taken: parents, slot bones and drawOrder point into these
  // vectors, so resizing them later would leave those pointers dangling. The data is also
  // referenced, not copied, and must outlive the skeleton.
  bones.resize(d->bones.size());
  for (size_t i = 0; i < bones.size(); ++i) {
    bones[i].data = d->bones[i].get();
    // Relies on each bone's index matching its position in the data's list.
    if (d->bones[i]->parent != nullptr) bones[i].parent = &bones[size_t(d->bones[i]->parent->index)];
  }
  slots.resize(d->slots.size());
  for (size_t i = 0; i < slots.size(); ++i) {
    slots[i].data = d->slots[i].get();
    slots[i].bone = &bones[size_t(d->slots[i]->bone->index)];
  }
  // Sets local values only; UpdateWorldTransform must run before anything reads world positions.
  SetBonesToSetupPose();
  SetSlotsToSetupPose();
}

Bone* Skeleton::FindBone(const std::string& name) {
  for (Bone& b : bones)
    if (b.data->name == name) return &b;
  return nullptr;
}

Slot* Skeleton::FindSlot(const std::string& name) {
  for (Slot& s : slots)
    if (s.data->name == name) return &s;
  return nullptr;
}

void Skeleton::SetSkin(const Skin* newSkin) {
  if (newSkin == skin) return;
  // Going from no skin to a skin fills the slots' setup attachments from it, where it has them.
  // Replacing or clearing a skin changes later lookups only; slots keep their current attachment
  // until it is set again, for instance by SetSlotsToSetupPose.
  if (newSkin != nullptr && skin == nullptr) {
    for (Slot& s : slots) {
      if (s.data->attachmentName.empty()) continue;
      Attachment* a = newSkin->GetAttachment(s.data->index, s.data->attachmentName);
      if (a != nullptr) s.attachment = a;
    }
  }
  skin = newSkin;
}

bool Skeleton::SetSkinByName(const std::string& name) {
  const Skin* s = data->FindSkin(name);
  // An unknown name leaves the current skin in place.
  if (s == nullptr) return false;
  SetSkin(s);
  return true;
}

Attachment* Skeleton::GetAttachment(int32_t slotIndex, const std::string& name) const {
  // The current skin is asked first and the default skin fills the gaps, so a skin need hold only
  // what differs. The result is null when neither has the entry.
  if (skin != nullptr) {
    Attachment* a = skin->GetAttachment(slotIndex, name);
    if (a != nullptr) return a;
  }
  return data->defaultSkin != nullptr ? data->defaultSkin->GetAttachment(slotIndex, name) : nullptr;
}

void Skeleton::SetBonesToSetupPose() {
  for (Bone& b : bones) b.SetToSetupPose();
}

void Skeleton::SetSlotsToSetupPose() {
  // Rebuilt in the slots' own order, which undoes any reordering along with the slot states.
  drawOrder.clear();
  for (Slot& s : slots) {
    drawOrder.push_back(&s);
    s.SetToSetupPose(this);
  }
}

// Turns local poses into world transforms in one pass. A bone's parent must come before it in
// bones, because the parent's values are read as already updated in this pass.
void Skeleton::UpdateWorldTransform() {
  const float sx = scaleX, sy = scaleY * (g_YDown ? -1.0f : 1.0f);
  for (Bone& bone : bones) {
    bone.appliedRotation = bone.rotation;
    // The y axis sits 90 degrees past the x axis. For rotation 90 and scale 1, x points along (0,
    // 1) and y along (-1, 0), stored as columns a, c and b, d.
    const float rx = bone.rotation * kDegRad, ry = (bone.rotation + 90) * kDegRad;
    const float la = cosf(rx) * bone.scaleX, lb = cosf(ry) * bone.scaleY;
    const float lc = sinf(rx) * bone.scaleX, ld = sinf(ry) * bone.scaleY;
    const Bone* p = bone.parent;
    // The skeleton's own scale and position enter at root bones only; applying them to children
    // too would count them twice. With y 100, scaleY 1 and g_YDown set, a root bone at y 10 lands
    // at 90.
    if (p == nullptr) {
      bone.a = la * sx, bone.b = lb * sx, bone.c = lc * sy, bone.d = ld * sy;
      bone.worldX = bone.x * sx + x;
      bone.worldY = bone.y * sy + y;
      continue;
    }
    // The position uses the parent's axes and not this bone's, so a bone's own rotation and scale
    // do not move its origin.
    bone.worldX = p->a * bone.x + p->b * bone.y + p->worldX;
    bone.worldY = p->c * bone.x + p->d * bone.y + p->worldY;
    bone.a = p->a * la + p->b * lc;
    bone.b = p->a * lb + p->b * ld;
    bone.c = p->c * la + p->d * lc;
    bone.d = p->c * lb + p->d * ld;
  }
}

// ---- bounds ----

void SkeletonBounds::Update(const Skeleton* skeleton, bool updateBox) {
  // Rebuilt from the slots' current attachments and world transforms, so call it after
  // UpdateWorldTransform. polygons and attachments stay parallel: the same index means the same
  // box.
  polygons.clear();
  attachments.clear();
  for (const Slot& slot : skeleton->slots) {
    if (slot.attachment == nullptr || slot.attachment->kind != kAttachmentBoundingBox) continue;
    auto* box = static_cast<BoundingBoxAttachment*>(slot.attachment);
    Polygon p;
    p.vertices.resize(size_t(box->worldVerticesLength));
    box->ComputeWorldVertices(skeleton, &slot, p.vertices.data());
    polygons.push_back(std::move(p));
    attachments.push_back(box);
  }
  // Without this step the box keeps its earlier values while the polygons are new.
  if (updateBox) RecomputeBox();
}

void SkeletonBounds::RecomputeBox() {
  // The first vertex seeds the box, so the zeros above do not pull it towards the origin. They
  // remain only when there are no vertices.
  bool first = true;
  minX = minY = maxX = maxY = 0;
  for (const Polygon& p : polygons) {
    for (size_t i = 0; i + 1 < p.vertices.size(); i += 2) {
      const float x = p.vertices[i], y = p.vertices[i + 1];
      if (first) {
        minX = maxX = x, minY = maxY = y;
        first = false;
        continue;
      }
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  }
}

// Counts the edges crossed to the left of the point at its height; an odd count means inside. For
// a square from 0,0 to 10,10 and the point 5,5, only the edge at x 0 counts, so the point is
// inside.
bool SkeletonBounds::PolygonContains(const Polygon& p, float x, float y) {
  const size_t n = p.vertices.size() / 2;
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const float xi = p.vertices[i * 2], yi = p.vertices[i * 2 + 1];
    const float xj = p.vertices[j * 2], yj = p.vertices[j * 2 + 1];
    // One end is compared strictly and the other is not, so a corner exactly at height y is not
    // counted twice. Horizontal edges fail both halves, which also keeps yj - yi from being zero
    // in the division below.
    if ((yi < y && yj >= y) || (yj < y && yi >= y)) {
      if (xi + (y - yi) / (yj - yi) * (xj - xi) < x) inside = !inside;
    }
  }
  return inside;
}

// Tests the segment against the outline only, so one lying wholly inside the polygon gives false.
bool SkeletonBounds::PolygonIntersects(const Polygon& p, float x1, float y1, float x2, float y2) {
  const size_t n = p.vertices.size() / 2;
  if (n < 2) return false;
  // Orientation tests in double precision: computing the crossing point and
  // checking it against the ends misses horizontal and vertical segments,
  // whose rounded crossing falls just off their single coordinate.
  auto side = [](double ax, double ay, double bx, double by, double cx, double cy) {
    // The sign tells on which side of the line a to b the point c lies, with 0 meaning on the
    // line.
    const double c = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    return c > 0 ? 1 : c < 0 ? -1 : 0;
  };
  auto within = [](double ax, double ay, double bx, double by, double cx, double cy) {
    // A box check, which proves that c is on the segment only once side has returned 0 for it.
    return std::min(ax, bx) <= cx && cx <= std::max(ax, bx) && std::min(ay, by) <= cy && cy <= std::max(ay, by);
  };
  // Starting from the last vertex makes the closing edge the first one tested.
  double x3 = p.vertices[(n - 1) * 2], y3 = p.vertices[(n - 1) * 2 + 1];
  for (size_t i = 0; i < n; ++i) {
    const double x4 = p.vertices[i * 2], y4 = p.vertices[i * 2 + 1];
    const int d1 = side(x3, y3, x4, y4, x1, y1), d2 = side(x3, y3, x4, y4, x2, y2);
    const int d3 = side(x1, y1, x2, y2, x3, y3), d4 = side(x1, y1, x2, y2, x4, y4);
    // A true crossing needs each segment's ends on opposite sides of the other. Checking one pair
    // alone would accept segments that only meet when extended.
    if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    // Touching counts: an end lying on the other segment.
    if ((d1 == 0 && within(x3, y3, x4, y4, x1, y1)) || (d2 == 0 && within(x3, y3, x4, y4, x2, y2)) ||
        (d3 == 0 && within(x1, y1, x2, y2, x3, y3)) || (d4 == 0 && within(x1, y1, x2, y2, x4, y4)))
      return true;
    x3 = x4, y3 = y4;
  }
  return false;
}

bool SkeletonBounds::ContainsPoint(float x, float y) const {
  for (const Polygon& p : polygons)
    if (PolygonContains(p, x, y)) return true;
  return false;
}

bool SkeletonBounds::IntersectsSegment(float x1, float y1, float x2, float y2) const {
  for (const Polygon& p : polygons)
    if (PolygonIntersects(p, x1, y1, x2, y2)) return true;
  return false;
}

// ---- clipping ----

void Clipper::Start(const Skeleton* skeleton, const Slot* slot, const ClippingAttachment* attachment) {
  // One clip is active at a time; a second Start is ignored until the first has ended.
  if (clip != nullptr) return;
  clip = attachment;
  polygon.resize(size_t(attachment->worldVerticesLength));
  attachment->ComputeWorldVertices(skeleton, slot, polygon.data());
  // Orient counter-clockwise (positive area) so "inside" is to the left.
  float area = 0;
  const size_t n = polygon.size() / 2;
  // Sums twice the signed area. The corners 0,0 then 0,10 then 10,10 then 10,0 give -200, so that
  // order is reversed below. It is measured in world space because a mirrored bone or g_YDown can
  // turn the winding round.
  for (size_t i = 0, j = n - 1; i < n; j = i++)
    area += polygon[j * 2] * polygon[i * 2 + 1] - polygon[i * 2] * polygon[j * 2 + 1];
  if (area < 0) {
    // Swaps whole x, y pairs from both ends towards the middle; an odd middle vertex stays put.
    for (size_t i = 0; i < n / 2; ++i) {
      std::swap(polygon[i * 2], polygon[(n - 1 - i) * 2]);
      std::swap(polygon[i * 2 + 1], polygon[(n - 1 - i) * 2 + 1]);
    }
  }
}

void Clipper::EndSlot(const Slot* slot) {
  // The clip ends at the slot its attachment names, so this belongs after that slot has been
  // drawn. If that slot never comes up, the caller has to use End.
  if (clip != nullptr && clip->endSlot == slot->data) End();
}

void Clipper::End() {
  clip = nullptr;
  polygon.clear();
}

// Cuts each triangle by each polygon edge in turn, keeping the part to the left, which expects a
// convex polygon wound as Start leaves it. Results replace those of the previous call, so use them
// before clipping again. With no active polygon, triangles come through uncut.
void Clipper::ClipTriangles(const float* vertices, const uint16_t* triangles, int32_t indexCount, const float* uvs) {
  clippedVertices.clear();
  clippedUVs.clear();
  clippedTriangles.clear();
  const size_t n = polygon.size() / 2;
  struct P {
    float x, y, u, v;
  };
  std::vector<P> input, output;
  for (int32_t t = 0; t + 2 < indexCount; t += 3) {
    input.clear();
    for (int k = 0; k < 3; ++k) {
      const size_t i = triangles[t + k];
      input.push_back({vertices[i * 2], vertices[i * 2 + 1], uvs[i * 2], uvs[i * 2 + 1]});
    }
    // Each edge works on what the previous one left, and the loop stops early once nothing
    // remains.
    for (size_t e = 0; e < n && !input.empty(); ++e) {
      const float ex = polygon[e * 2], ey = polygon[e * 2 + 1];
      const float fx = polygon[((e + 1) % n) * 2], fy = polygon[((e + 1) % n) * 2 + 1];
      auto side = [&](const P& p) { return (fx - ex) * (p.y - ey) - (fy - ey) * (p.x - ex); };
      output.clear();
      for (size_t i = 0; i < input.size(); ++i) {
        const P& a = input[i];
        const P& b = input[(i + 1) % input.size()];
        const float sa = side(a), sb = side(b);
        // A point exactly on the edge counts as inside, so triangles touching the border keep
        // their corners.
        if (sa >= 0) output.push_back(a);
        if ((sa >= 0) != (sb >= 0)) {
          // The two sides differ here, so the divisor cannot be zero. With sa 3 and sb -1, k is
          // 0.75: the cut lies three quarters of the way from a to b, and the texture coordinates
          // are blended by the same share.
          const float k = sa / (sa - sb);
          output.push_back({a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.u + (b.u - a.u) * k, a.v + (b.v - a.v) * k});
        }
      }
      input.swap(output);
    }
    // Fewer than three points enclose no area, so the triangle adds nothing.
    if (input.size() < 3) continue;
    // Indices count from the first vertex of this piece, as vertices are not shared between source
    // triangles.
    const size_t base = clippedVertices.size() / 2;
    for (const P& p : input) {
      clippedVertices.push_back(p.x), clippedVertices.push_back(p.y);
      clippedUVs.push_back(p.u), clippedUVs.push_back(p.v);
    }
    // A triangle cut by straight lines stays convex, so a fan from its first point covers it. Five
    // points give 0,1,2 then 0,2,3 then 0,3,4, each shifted by base.
    for (size_t k = 1; k + 1 < input.size(); ++k) {
      clippedTriangles.push_back(uint16_t(base));
      clippedTriangles.push_back(uint16_t(base + k));
      clippedTriangles.push_back(uint16_t(base + k + 1));
    }
  }
}

}  // namespace sk
