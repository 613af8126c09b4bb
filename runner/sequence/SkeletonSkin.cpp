// The script-visible make-up of a skeleton instance: skin objects and skins by
// name, custom region attachments made from textures and sprite frames,
// attachments put on slots, slot colours, and bone data and state read and
// written through maps.
#include <math.h>

#include <algorithm>

#include "runner/base/Console.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/gfx/Texture.h"
#include "runner/object/Instance.h"
#include "runner/sequence/Skeleton.h"
#include "runner/sequence/SkeletonKit.h"
#include "runner/sprite/Sprite.h"

namespace {

// Works on one skeleton instance at a time, looking names up first in its live skeleton or shared
// data and failing softly when something is missing. A skin comes either from the shared data or
// from a reference-counted skin object, and putting on either one first releases the object held
// before. Custom attachments live in two parallel vectors, atlases and attachments, where equal
// indexes belong together. Slots hold plain pointers to attachments, so an attachment is swapped
// out of the slots before it is deleted. Map and list access happens under the data-structure
// lock, and world positions cross the map with the instance's image angle taken out.
constexpr double kDegreesToRadians = 3.1415927 / 180.0;
// A target within this distance of the bone's world position keeps the local
// position the map gives.
constexpr float kWorldTolerance = 0.01f;

// The map's number under key; false when the key is absent.
bool MapNumber(CDS_Map* map, const char* key, float* out) {
  // The temporary key is freed before the null test, so an absent key leaks nothing. In that case
  // out is left untouched, and the bone setters rely on this: they pass the bone's own fields, so
  // a map holding only "angle" changes only the angle.
  RValue k{};
  Value_InitString(&k, key);
  DsMapEntry* e = map->Find(&k);
  Value_Free(&k);
  if (e == nullptr) return false;
  *out = float(Value_AsReal(&e->value));
  return true;
}

// Frees a custom attachment's one-page atlas and its page record (the
// texture is borrowed and stays).
void DisposeCustomAtlas(sk::Atlas* atlas) {
  // The page records are deleted here by hand because Skeleton_DisposePageTexture does nothing
  // outside CSkeletonSprite::Free. Clearing rendererObject keeps a freed record from being reached
  // while the atlas is disposed.
  if (atlas == nullptr) return;
  for (sk::AtlasPage* p = atlas->pages; p != nullptr; p = p->next) {
    delete static_cast<SkeletonPageTexture*>(p->rendererObject);
    p->rendererObject = nullptr;
  }
  sk::Atlas_Dispose(atlas);
}

// (x, y) turned by degrees about (cx, cy).
void Turn(float degrees, float cx, float cy, float* x, float* y) {
  const double t = double(degrees) * kDegreesToRadians;
  const float c = float(cos(t)), s = float(sin(t));
  // Both offsets are taken before *x is written, since the new y still needs the old x. Turning
  // (10, 0) by 90 about (0, 0) gives (0, 10), and turning that by -90 gives (10, 0) back.
  const float dx = *x - cx, dy = *y - cy;
  *x = dx * c - dy * s + cx;
  *y = dx * s + dy * c + cy;
}

}  // namespace

// ---- skin objects ----

CSkeletonSkin::CSkeletonSkin() : ZBObjectBase(0, VALUE_UNSET) {
  GC_RegisterObject(this);
  kind = kObjectKindSkeletonSkin;
}

CSkeletonSkin::~CSkeletonSkin() {
  // Only a skin marked as owned is deleted. The object can also point at a skin that belongs to
  // something else, which must outlive it.
  if (ownsSkin) delete skin;
  skin = nullptr;
}

// The object destroys itself, so the caller's pointer is dead on return. The base class has to
// finish its own release first, because nothing may touch members after the delete.
void CSkeletonSkin::Free(bool keepSmallMap) {
  ZBObjectBase::Free(keepSmallMap);
  delete this;
}

void CSkeletonSkin::FreeToList(bool keepSmallMap, DecrefList* list) {
  ZBObjectBase::FreeToList(keepSmallMap, list);
  delete this;
}

// Drops the skin early while the object itself lives on. The pointer must become null here, since
// ownsSkin stays set and the destructor would otherwise delete the same skin a second time.
void CSkeletonSkin::ClearWeakRefs() {
  ZBObjectBase::ClearWeakRefs();
  if (ownsSkin) delete skin;
  skin = nullptr;
}

// Builds a new skin by merging the named ones in the order given. A name the data does not know is
// logged and skipped, so the result is never null but may be an empty skin. No reference is
// counted yet; that happens in SetSkinObject.
CSkeletonSkin* CSkeletonInstance::CreateSkin(const char* name, const std::vector<std::string>& skins) {
  auto* object = new CSkeletonSkin();
  object->skin = new sk::Skin(name != nullptr ? name : "");
  object->ownsSkin = true;
  for (const std::string& s : skins) {
    const sk::Skin* source = data != nullptr ? data->FindSkin(s) : nullptr;
    if (source == nullptr) {
      Console_Printf("Skin %s not found in skeleton\n", s.c_str());
      continue;
    }
    object->skin->AddSkin(source);
  }
  return object;
}

void CSkeletonInstance::ReleaseSkinObject() {
  if (skinObject == nullptr) return;
  // The skeleton must let go of the skin before the count drops, because the skin may die with its
  // object. When the count reaches zero the object also leaves the container that SetSkinObject
  // put it in.
  if (skeleton != nullptr) skeleton->skin = nullptr;
  if (--skinObject->referenceCount == 0) ObjectContainer_Remove(skinObject);
  skinObject = nullptr;
}

void CSkeletonInstance::SetSkinObject(CSkeletonSkin* object) {
  if (skeleton == nullptr || object == nullptr || object->skin == nullptr) return;
  // Setting the skin already worn is a no-op, so the slots keep their current attachments and the
  // count does not move.
  if (object->skin == skeleton->skin) return;
  ReleaseSkinObject();
  // The count is of instances wearing the object, and the container holds it once however many
  // there are. With two wearers the count goes 0, 1, 2 and only the first step adds it; the
  // matching removal comes when the last wearer releases it.
  if (object->referenceCount++ == 0) ObjectContainer_Add(object);
  skinObject = object;
  skeleton->skin = nullptr;
  skeleton->SetSkin(object->skin);
  ResetSlotsToSetupPose();
}

void CSkeletonInstance::SetSkinByName(const char* name) {
  if (skeleton == nullptr) return;
  // Release comes before any early return below, so an instance that wore a skin object has no
  // skin at this point. A null name then asks for the data's default skin, and if there is none,
  // or it has an empty name, the instance stays without one.
  ReleaseSkinObject();
  std::string wanted;
  if (name == nullptr) {
    if (data->defaultSkin == nullptr || data->defaultSkin->name.empty()) return;
    wanted = data->defaultSkin->name;
  } else {
    wanted = name;
  }
  // After a skin object was released the skin is null, so this test fails and a data skin with the
  // same name as the object's is still applied.
  if (skeleton->skin != nullptr && skeleton->skin->name == wanted) return;
  // The slots go back to the setup pose even when the kit knows no skin of
  // that name.
  skeleton->SetSkinByName(wanted);
  ResetSlotsToSetupPose();
}

std::string CSkeletonInstance::GetSkinName() const {
  return skeleton != nullptr && skeleton->skin != nullptr ? skeleton->skin->name : "";
}

void CSkeletonInstance::ResetSlotsToSetupPose() {
  if (skeleton != nullptr) skeleton->SetSlotsToSetupPose();
}

// ---- custom attachments ----

bool CSkeletonInstance::AddCustomAttachment(const char* name, const char* pageName, int32_t textureId, float width,
                                            float height, float u, float v, float u2, float v2, float x, float y,
                                            float xscale, float yscale, float rotation, const float* colour,
                                            bool replace) {
  if (skeleton == nullptr || name == nullptr) return false;
  // An index equal to the vector's size means no attachment of that name exists yet. A refused
  // duplicate returns before anything is allocated.
  size_t match = customAttachments.size();
  for (size_t i = 0; i < customAttachments.size(); ++i)
    if (customAttachments[i]->name == name) match = i;
  if (match < customAttachments.size() && !replace) {
    Error_ReportRuntime("Custom attachment with name '%s' already exists", name);
    return false;
  }
  auto* atlas = new sk::Atlas();
  auto* page = new sk::AtlasPage();
  page->name = pageName != nullptr ? pageName : "";
  if (const TextureSlot* slot = GR_Texture_Get(textureId)) {
    page->width = slot->width;
    page->height = slot->height;
  }
  auto* record = new SkeletonPageTexture();
  record->textureId = textureId;
  // Marks the texture as belonging to someone else, so disposing of the page must not free it.
  record->borrowed = true;
  page->rendererObject = record;
  auto* region = new sk::AtlasRegion();
  region->name = name;
  region->page = page;
  // The region keeps whole pixels while the attachment below keeps the exact size: a width of 32.5
  // gives a region of 32 and an attachment of 32.5.
  region->width = region->originalWidth = int32_t(width);
  region->height = region->originalHeight = int32_t(height);
  region->u = u, region->v = v, region->u2 = u2, region->v2 = v2;
  atlas->pages = page;
  atlas->regions = region;

  auto* attachment = new sk::RegionAttachment();
  attachment->name = name;
  attachment->path = name;
  attachment->region = region;
  attachment->width = width, attachment->height = height;
  attachment->x = x, attachment->y = y, attachment->scaleX = xscale, attachment->scaleY = yscale;
  attachment->rotation = rotation;
  attachment->colour = {colour[0], colour[1], colour[2], colour[3]};
  // The corner offsets are worked out from the size, position, scale, rotation and region set
  // above, so this call has to come after them.
  attachment->UpdateOffset();

  if (match < customAttachments.size()) {
    // Slots showing the old attachment are pointed at the new one before the old one and its atlas
    // are deleted; the other order would leave them with dangling pointers. The new pair takes
    // over the same index in both vectors.
    ReplaceAttachmentUses(customAttachments[match], attachment);
    DisposeCustomAtlas(customAtlases[match]);
    delete customAttachments[match];
    customAtlases[match] = atlas;
    customAttachments[match] = attachment;
  } else {
    customAtlases.push_back(atlas);
    customAttachments.push_back(attachment);
  }
  return true;
}

bool CSkeletonInstance::CreateAttachmentFromSprite(const char* name, const CSprite* s, int32_t frame, float x,
                                                   float y, float xscale, float yscale, float rotation,
                                                   uint32_t colour, float alpha, bool replace) {
  if (s == nullptr) return false;
  if (s->frameCount <= 0 || s->frames == nullptr || s->kind != kSpriteKindBitmap) {
    OutputConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n",
                          s->name != nullptr ? s->name : "");
    return false;
  }
  // Wraps the frame into range for negative numbers too, as % keeps the sign in C++. With 4
  // frames, 5 gives 1, and -1 gives -1 + 4 = 3.
  const TexturePageEntry* e = s->frames[((frame % s->frameCount) + s->frameCount) % s->frameCount];
  const TextureSlot* slot = e != nullptr ? GR_Texture_Get(e->texturePage) : nullptr;
  if (slot == nullptr) return false;
  const float tw = slot->texelWidth, th = slot->texelHeight;
  if (e->sourceWidth != e->boundingWidth || e->sourceHeight != e->boundingHeight)
    Console_Printf("WARNING: Sprite '%s' is cropped, sprites used by Spine must be uncropped\n", s->name);
  const float rgba[4] = {float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                         float((colour >> 16) & 0xFF) / 255.0f, alpha};
  // Texel sizes turn the frame's pixel rectangle on its page into texture coordinates: with a
  // texelWidth of 0.001, sourceX 200 and sourceWidth 100 give u 0.2 and u2 0.3. The position is
  // shifted back by the frame's target offset.
  return AddCustomAttachment(name, s->name, e->texturePage, e->sourceWidth, e->sourceHeight, e->sourceX * tw,
                             e->sourceY * th, (e->sourceX + e->sourceWidth) * tw, (e->sourceY + e->sourceHeight) * th,
                             x - e->targetX, y - e->targetY, xscale, yscale, rotation, rgba, replace);
}

bool CSkeletonInstance::DestroyCustomAttachment(const char* name) {
  for (size_t i = 0; i < customAttachments.size(); ++i) {
    if (customAttachments[i]->name != name) continue;
    // Slots showing the attachment are emptied before it is deleted. Both vectors then lose the
    // same index, which keeps them paired.
    ReplaceAttachmentUses(customAttachments[i], nullptr);
    DisposeCustomAtlas(customAtlases[i]);
    delete customAttachments[i];
    customAtlases.erase(customAtlases.begin() + ptrdiff_t(i));
    customAttachments.erase(customAttachments.begin() + ptrdiff_t(i));
    return true;
  }
  return false;
}

bool CSkeletonInstance::FindAttachment(const char* slot, const char* attachment, bool customOnly) const {
  if (data == nullptr || attachment == nullptr) return false;
  if (!customOnly) {
    const sk::SlotData* s = slot != nullptr ? data->FindSlot(slot) : nullptr;
    // An unknown or null slot searches the skins under index -1, and the custom attachments are
    // still tried afterwards, as they are not tied to a slot.
    const int32_t index = s != nullptr ? s->index : -1;
    for (const auto& skin : data->skins)
      if (skin->GetAttachment(index, attachment) != nullptr) return true;
  }
  for (const sk::RegionAttachment* a : customAttachments)
    if (a->name == attachment) return true;
  return false;
}

void CSkeletonInstance::SetSlotAttachment(const char* slot, const char* attachment, bool customOnly) {
  if (skeleton == nullptr || skeleton->skin == nullptr) {
    Console_Printf(skeleton == nullptr
                       ? "Skeleton instance invalid - attempting to set attachment \"%s\" on slot \"%s\"\n"
                       : "Skeleton instance has no skin set so cannot set attachment \"%s\" on slot \"%s\"\n",
                   attachment != nullptr ? attachment : "", slot != nullptr ? slot : "");
    return;
  }
  sk::Slot* s = slot != nullptr ? skeleton->FindSlot(slot) : nullptr;
  if (s == nullptr) return;
  if (attachment == nullptr) {
    s->attachment = nullptr;
    return;
  }
  const int32_t index = s->data->index;
  sk::Attachment* found = nullptr;
  // The first match wins: the worn skin, then the data's other skins in order, then the custom
  // attachments. With customOnly just the last group is searched. A name found nowhere leaves the
  // slot as it was; only a null name empties it.
  if (!customOnly) {
    found = skeleton->skin->GetAttachment(index, attachment);
    for (size_t i = 0; found == nullptr && i < data->skins.size(); ++i) {
      if (data->skins[i].get() == skeleton->skin) continue;
      found = data->skins[i]->GetAttachment(index, attachment);
    }
  }
  for (size_t i = 0; found == nullptr && i < customAttachments.size(); ++i)
    if (customAttachments[i]->name == attachment) found = customAttachments[i];
  if (found != nullptr) s->attachment = found;
}

void CSkeletonInstance::ReplaceAttachmentUses(const void* oldAttachment, void* newAttachment) {
  if (skeleton == nullptr) return;
  for (sk::Slot& s : skeleton->slots)
    if (s.attachment == oldAttachment) s.attachment = static_cast<sk::Attachment*>(newAttachment);
}

std::string CSkeletonInstance::GetSlotAttachmentName(const char* slot) const {
  const sk::Slot* s = skeleton != nullptr && slot != nullptr ? skeleton->FindSlot(slot) : nullptr;
  return s != nullptr && s->attachment != nullptr ? s->attachment->name : "";
}

// ---- slot colours ----

float CSkeletonInstance::GetSlotAlpha(const char* slot) const {
  const sk::Slot* s = skeleton != nullptr && slot != nullptr ? skeleton->FindSlot(slot) : nullptr;
  return s != nullptr ? s->colour.a : 1.0f;
}

int32_t CSkeletonInstance::GetSlotColour(const char* slot) const {
  const sk::Slot* s = skeleton != nullptr && slot != nullptr ? skeleton->FindSlot(slot) : nullptr;
  if (s == nullptr) return -1;
  // Clamps before scaling so that a channel cannot spill into its neighbour, and drops the
  // fraction: 0.5 gives 127, 1.7 gives 255. Red sits in the lowest byte and the top byte is always
  // 255; the slot's alpha is read through GetSlotAlpha instead.
  auto byte = [](float f) { return uint32_t(std::min(1.0f, std::max(0.0f, f)) * 255.0f); };
  return int32_t(0xFF000000u | byte(s->colour.b) << 16 | byte(s->colour.g) << 8 | byte(s->colour.r));
}

void CSkeletonInstance::SetSlotAlpha(const char* slot, float alpha) {
  sk::Slot* s = skeleton != nullptr && slot != nullptr ? skeleton->FindSlot(slot) : nullptr;
  if (s != nullptr) s->colour.a = alpha;
}

void CSkeletonInstance::SetSlotColour(const char* slot, uint32_t colour) {
  sk::Slot* s = skeleton != nullptr && slot != nullptr ? skeleton->FindSlot(slot) : nullptr;
  if (s == nullptr) return;
  // Unpacks the same byte order GetSlotColour packs, so 0x0000FF is pure red. The top byte is
  // ignored and the slot's alpha stays as it is.
  s->colour.r = float(colour & 0xFF) / 255.0f;
  s->colour.g = float((colour >> 8) & 0xFF) / 255.0f;
  s->colour.b = float((colour >> 16) & 0xFF) / 255.0f;
}

// ---- bones ----

bool CSkeletonInstance::GetBoneData(const char* bone, int32_t mapId) const {
  const sk::BoneData* b = data != nullptr && bone != nullptr ? data->FindBone(bone) : nullptr;
  if (b == nullptr) return false;
  // The lock is held from the lookup to the last write, so the map cannot be changed midway by
  // other code that takes it. The map is cleared only once both bone and map are known to exist.
  DsMutexHold hold;
  CDS_Map* map = DsMap_GetById(mapId);
  if (map == nullptr) return false;
  map->Clear();
  map->AddNamed("length", b->length, nullptr);
  map->AddNamed("x", b->x, nullptr);
  map->AddNamed("y", b->y, nullptr);
  map->AddNamed("angle", b->rotation, nullptr);
  map->AddNamed("xscale", b->scaleX, nullptr);
  map->AddNamed("yscale", b->scaleY, nullptr);
  // A root bone gets an empty parent name here, whereas GetBoneState leaves the key out
  // altogether.
  map->AddNamed("parent", 0, b->parent != nullptr ? b->parent->name.c_str() : "");
  return true;
}

bool CSkeletonInstance::SetBoneData(const char* bone, int32_t mapId) {
  // The setup values belong to the sprite's data: every instance sees them.
  sk::BoneData* b = data != nullptr && bone != nullptr ? data->FindBone(bone) : nullptr;
  if (b == nullptr) return false;
  DsMutexHold hold;
  CDS_Map* map = DsMap_GetById(mapId);
  if (map == nullptr) return false;
  MapNumber(map, "length", &b->length);
  MapNumber(map, "x", &b->x);
  MapNumber(map, "y", &b->y);
  MapNumber(map, "angle", &b->rotation);
  MapNumber(map, "xscale", &b->scaleX);
  MapNumber(map, "yscale", &b->scaleY);
  return true;
}

bool CSkeletonInstance::GetBoneState(const CInstance* inst, const char* bone, int32_t mapId) const {
  const sk::Bone* b = skeleton != nullptr && bone != nullptr ? skeleton->FindBone(bone) : nullptr;
  if (b == nullptr) return false;
  DsMutexHold hold;
  CDS_Map* map = DsMap_GetById(mapId);
  if (map == nullptr) return false;
  const float imageAngle = inst != nullptr ? inst->imageAngle : angle;
  float wx = b->worldX, wy = b->worldY;
  // Takes the image angle out of the world position by turning it back about the skeleton's
  // origin. At an angle of 90 with the skeleton at (0, 0), a bone at (0, 10) is reported as (10,
  // 0). The world angles below have the same angle subtracted.
  Turn(-imageAngle, skeleton->x, skeleton->y, &wx, &wy);
  map->Clear();
  map->AddNamed("x", b->x, nullptr);
  map->AddNamed("y", b->y, nullptr);
  map->AddNamed("angle", b->rotation, nullptr);
  map->AddNamed("xscale", b->scaleX, nullptr);
  map->AddNamed("yscale", b->scaleY, nullptr);
  map->AddNamed("worldX", wx, nullptr);
  map->AddNamed("worldY", wy, nullptr);
  map->AddNamed("worldAngleX", b->WorldRotationX() - imageAngle, nullptr);
  map->AddNamed("worldAngleY", b->WorldRotationY() - imageAngle, nullptr);
  map->AddNamed("worldScaleX", b->WorldScaleX(), nullptr);
  map->AddNamed("worldScaleY", b->WorldScaleY(), nullptr);
  map->AddNamed("appliedAngle", b->appliedRotation, nullptr);
  if (b->parent != nullptr) map->AddNamed("parent", 0, b->parent->data->name.c_str());
  return true;
}

bool CSkeletonInstance::SetBoneState(const CInstance* inst, const char* bone, int32_t mapId) {
  sk::Bone* b = skeleton != nullptr && bone != nullptr ? skeleton->FindBone(bone) : nullptr;
  if (b == nullptr) return false;
  DsMutexHold hold;
  CDS_Map* map = DsMap_GetById(mapId);
  if (map == nullptr) return false;
  MapNumber(map, "angle", &b->rotation);
  MapNumber(map, "xscale", &b->scaleX);
  MapNumber(map, "yscale", &b->scaleY);
  const float imageAngle = inst != nullptr ? inst->imageAngle : angle;
  // The target starts as the bone's present position in the form GetBoneState reports, so a
  // missing worldX or worldY means no move on that axis. The second Turn brings it back to real
  // world space for the comparison.
  float tx = b->worldX, ty = b->worldY;
  Turn(-imageAngle, skeleton->x, skeleton->y, &tx, &ty);
  MapNumber(map, "worldX", &tx);
  MapNumber(map, "worldY", &ty);
  Turn(imageAngle, skeleton->x, skeleton->y, &tx, &ty);
  // With the world position effectively unchanged, the map's local x and y apply. Otherwise they
  // are ignored and the local position is derived from the target, so a map filled by GetBoneState
  // can be edited through either pair.
  if (fabsf(tx - b->worldX) < kWorldTolerance && fabsf(ty - b->worldY) < kWorldTolerance) {
    MapNumber(map, "x", &b->x);
    MapNumber(map, "y", &b->y);
    return true;
  }
  if (b->parent != nullptr) {
    // Local coordinates are relative to the parent, so its current world transform does the
    // conversion.
    b->parent->WorldToLocal(tx, ty, &b->x, &b->y);
  } else {
    // The root's position is in the skeleton's space: undo its placement and
    // scale (its own axes would give an offset, not a position).
    const float sx = skeleton->scaleX, sy = skeleton->scaleY * (sk::g_YDown ? -1.0f : 1.0f);
    // With the skeleton at x 100 and scale 2, a target of 110 gives a local x of 5. A scale of
    // zero cannot be undone, so that axis keeps its old value.
    if (sx != 0) b->x = (tx - skeleton->x) / sx;
    if (sy != 0) b->y = (ty - skeleton->y) / sy;
  }
  return true;
}

bool CSkeletonInstance::ListSlotStates(int32_t list) const {
  if (skeleton == nullptr) return false;
  DsMutexHold hold;
  if (DsList_GetById(list) == nullptr) return false;
  for (const sk::Slot& s : skeleton->slots) {
    if (s.data == nullptr) continue;
    const char* attachment = s.attachment != nullptr ? s.attachment->name.c_str() : "(none)";
    // Each slot gets a map of its own, handed to the list by id, in the order of the skeleton's
    // slots.
    const int32_t map = DsMap_CreateFromPairs(3, "name", 0.0, s.data->name.c_str(), "bone", 0.0,
                                              s.data->bone->name.c_str(), "attachment", 0.0, attachment);
    DsList_AddMapById(list, map);
  }
  return true;
}
