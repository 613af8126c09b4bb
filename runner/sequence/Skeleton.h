// Skeleton sprites: sprites of kind 2 whose frames are poses of a skeleton
// read by the skeleton kit (SkeletonKit.h) from a text atlas and a JSON
// skeleton description.
//
// - CSkeletonSprite: the skeleton data and atlas of one sprite, shared by
//   every instance showing it; page textures for the atlas pages.
// - CSkeletonInstance: the animation state of one instance (or of one draw):
//   its skeleton posed from "image_index", position, scale and angle, its
//   tracks, skin, custom attachments and bounds. Animation events reach the
//   instance as other event 59 with "event_data" naming a map of the event.
// - CSkeletonSkin: a script-visible skin combined from the data's skins.
//
// The sprite outlives its instances. Main thread only, except the
// asynchronous file load's job.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "runner/code/Code_Object.h"

class CInstance;
class CSprite;
struct TexturePageEntry;

namespace sk {
struct Atlas;
struct AtlasPage;
struct JsonReader;
struct SkeletonData;
struct Skeleton;
struct SkeletonBounds;
struct AnimationState;
struct AnimationStateData;
struct Animation;
struct RegionAttachment;
struct Skin;
struct Clipper;
}  // namespace sk

// The object kind of a skin object.
constexpr int32_t kObjectKindSkeletonSkin = 23;

// The page texture record of an atlas page: a package entry or a texture id;
// a borrowed texture belongs to someone else and is never freed here.
struct SkeletonPageTexture {
  TexturePageEntry* entry = nullptr;
  int32_t textureId = -1;
  bool borrowed = false;
};

// The byte the package texts' running key starts from (the package writer
// uses the same one).
constexpr uint8_t kSkeletonTextSeed = 0x5B;
// Unscrambles text in place: each byte has a running key subtracted; the key
// becomes key * (key + 1) after every byte, all in 8 bits.
void Skeleton_Unscramble(uint8_t* text, size_t length);

class CSkeletonSprite {
 public:
  CSkeletonSprite();
  ~CSkeletonSprite();
  CSkeletonSprite(const CSkeletonSprite&) = delete;
  CSkeletonSprite& operator=(const CSkeletonSprite&) = delete;

  // One atlas page of a package sprite: its declared size and its entry, or
  // (early blocks) the page image's bytes.
  struct PackagePage {
    int32_t width = 0, height = 0, third = 0;
    TexturePageEntry* entry = nullptr;
    const uint8_t* bytes = nullptr;
    size_t length = 0;
  };
  // The JSON text followed by the atlas text, both scrambled (unscrambled in
  // place). False when the data does not read; the reason is in LastError.
  bool LoadFromPackage(uint8_t* bytes, uint32_t jsonLength, uint32_t atlasLength,
                       const std::vector<PackagePage>& pages);
  // Loads "<folder><name>.atlas" and "<folder><name>.json" beside path now;
  // page images come from the atlas's folder.
  bool LoadFromFileNow(const char* path);
  // The same with the page images left for later: each page's path is added
  // to deferredPages and the page gets an empty texture record.
  bool LoadFromFileDeferred(const char* path, std::vector<std::string>* deferredPages);
  // Loads the files beside path in the background for the sprite load
  // request with that id, whose skeleton this is: the two texts are read (the
  // save area's copy at once, the game folder's on a job worker), then a job
  // builds the atlas, with its page images left to the request, and the
  // skeleton data. The request then moves to its page fetch (state 2), or
  // fails: 13 when a text is missing or does not read ("Error: %s" on the
  // console), 12 when it has no skeleton. False when there is no such
  // request.
  bool LoadFromFileAsync(const char* path, int32_t requestId);
  void Free();

  bool IsLoaded() const { return reader != nullptr && data != nullptr && atlas != nullptr; }
  int32_t GetAtlasPageCount() const;
  int32_t GetAtlasPageTexture(int32_t n) const;
  // Every attachment name any skin holds for the slot, sorted, unique.
  std::vector<std::string> GetSlotAttachmentNames(const char* slot) const;

  // Name lists appended to a ds_list (false when the list does not exist).
  bool ListAnimations(int32_t list) const;
  bool ListBones(int32_t list) const;
  bool ListSkins(int32_t list) const;
  bool ListSlots(int32_t list) const;
  bool ListSlotData(int32_t list) const;

  // ---- drawing ----
  void Draw(float frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha,
            CSprite* sprite);
  void DrawPosed(const char* animation, const char* skin, float frame, float x, float y, float xscale, float yscale,
                 float angle, uint32_t colour, float alpha, CInstance* inst, CSprite* sprite);
  void DrawAtTime(const char* animation, const char* skin, float time, float x, float y, float xscale, float yscale,
                  float angle, uint32_t colour, float alpha, CSprite* sprite);
  void DrawCollision(const char* animation, float frame, float x, float y, float xscale, float yscale, float angle,
                     CSprite* sprite);

  sk::JsonReader* reader = nullptr;
  sk::SkeletonData* data = nullptr;
  sk::Atlas* atlas = nullptr;
  sk::Clipper* clipper = nullptr;  // made by the first clipping attachment drawn
  bool premultiplied = false;
  uint32_t serial = 0;  // a new number for every load: instances of older data are stale
};

// The kit's last error text (reader failures), for the sprite loader's report.
const char* Skeleton_LastError();
// Skeleton blocks of the package that did not load since the reset (each
// load of a package starts from 0), for the report after the load.
int32_t Skeleton_LoadErrorCount();
void Skeleton_ResetLoadErrors();

class CSkeletonSkin : public ZBObjectBase {
 public:
  CSkeletonSkin();
  ~CSkeletonSkin() override;
  void Free(bool keepSmallMap) override;
  void FreeToList(bool keepSmallMap, DecrefList* list) override;
  void ClearWeakRefs() override;

  sk::Skin* skin = nullptr;
  bool ownsSkin = false;
  int32_t referenceCount = 0;
};

class CSkeletonInstance {
 public:
  explicit CSkeletonInstance(CSprite* sprite);
  ~CSkeletonInstance();
  CSkeletonInstance(const CSkeletonInstance&) = delete;
  CSkeletonInstance& operator=(const CSkeletonInstance&) = delete;

  // A new instance over other's data with its animation, skin, attachments,
  // mixes and pose.
  static CSkeletonInstance* CopyFrom(const CSkeletonInstance* other);

  // ---- animation control ----
  bool SetAnimation(const char* name, bool loop, CInstance* inst);
  bool SetAnimationOnTrack(const char* name, int32_t track, bool loop, CInstance* inst);
  void ClearTrack(int32_t track, bool withMix, float mixDuration);
  bool SetMix(const char* from, const char* to, float duration);
  std::string GetAnimationName(int32_t track) const;
  bool IsFinished(int32_t track) const;
  bool IsLooping(int32_t track) const;
  bool HasTrack(int32_t track) const;
  float GetAnimationFrameCount(const CSprite* sprite, int32_t track) const;
  float GetAnimationFrame(int32_t track) const;
  void SetAnimationFrame(int32_t track, float frame);
  float GetDuration(const char* name) const;
  int32_t GetAnimationFrames(const char* name) const;
  // False with the warning printed when the animation or event is missing.
  bool GetEventFrames(const char* animation, const char* event, std::vector<float>* frames) const;

  // ---- posing ----
  bool Pose(float frame, float x, float y, float sx, float sy, float angle, CInstance* inst, CSprite* sprite);
  // With the game speed as frame rate (drawing at a time).
  bool PoseAtGameSpeed(float frame, float x, float y, float sx, float sy, float angle);
  void UpdateFromInstance(CInstance* inst);
  void UpdateBounds();

  // ---- bounds and collisions ----
  bool GetBoundingBox(float frame, float x, float y, float sx, float sy, float angle, float* box);
  bool GetMinMax(float* box);
  // The extent of the drawn attachments in the current world transform:
  // region corners and mesh vertices, the running bounds truncated toward
  // zero after each vertex. box: min x, min y, max x, max y. False when no
  // attachment contributed.
  bool GetAttachmentBounds(float* box) const;
  // The same in the setup pose; when nothing is attached there, each skin of
  // the data in turn until one gives an extent.
  bool GetSetupAttachmentBounds(float* box);
  int32_t GetBoundsCount();
  bool GetBounds(int32_t i, std::string* name, std::vector<float>* points);
  bool CollidePoint(float frame, float x, float y, float sx, float sy, float angle, float px, float py);
  bool CollideLine(float frame, float x, float y, float sx, float sy, float angle, float x1, float y1, float x2,
                   float y2);
  bool CollideRectangle(float frame, float x, float y, float sx, float sy, float angle, float x1, float y1, float x2,
                        float y2);
  // rect: left, top, right, bottom of the ellipse's rectangle.
  bool CollideEllipse(float frame, float x, float y, float sx, float sy, float angle, const float* rect);
  // Whether an edge of other's polygons (posed as given) meets this one's.
  bool CollideSkeleton(float frame, float x, float y, float sx, float sy, float angle, CSkeletonInstance* other,
                       float otherFrame, float ox, float oy, float osx, float osy, float oangle);
  // Whether a set pixel of the sprite's mask, placed by its box (left, top,
  // right, bottom), frame, position, scales and angle, lies in this one's
  // polygons.
  bool CollideSprite(float frame, float x, float y, float sx, float sy, float angle, const CSprite* sprite,
                     const float* spriteBox, int32_t spriteFrame, float spriteX, float spriteY, float spriteXScale,
                     float spriteYScale, float spriteAngle);
  // The slots whose attachments contain (px, py), topmost first.
  std::vector<std::string> FindSlotsAt(float px, float py) const;

  // ---- skins (SkeletonSkin.cpp) ----
  CSkeletonSkin* CreateSkin(const char* name, const std::vector<std::string>& skins);
  void SetSkinObject(CSkeletonSkin* skin);
  void SetSkinByName(const char* name);
  std::string GetSkinName() const;
  void ResetSlotsToSetupPose();
  void ReleaseSkinObject();

  // ---- attachments ----
  // False after reporting a duplicate name without replace.
  bool AddCustomAttachment(const char* name, const char* pageName, int32_t textureId, float width, float height,
                           float u, float v, float u2, float v2, float x, float y, float xscale, float yscale,
                           float rotation, const float* colour, bool replace);
  bool CreateAttachmentFromSprite(const char* name, const CSprite* sprite, int32_t frame, float x, float y,
                                  float xscale, float yscale, float rotation, uint32_t colour, float alpha,
                                  bool replace);
  bool DestroyCustomAttachment(const char* name);
  bool FindAttachment(const char* slot, const char* attachment, bool customOnly) const;
  void SetSlotAttachment(const char* slot, const char* attachment, bool customOnly);
  void ReplaceAttachmentUses(const void* oldAttachment, void* newAttachment);
  std::string GetSlotAttachmentName(const char* slot) const;

  // ---- slot colours ----
  float GetSlotAlpha(const char* slot) const;
  int32_t GetSlotColour(const char* slot) const;
  void SetSlotAlpha(const char* slot, float alpha);
  void SetSlotColour(const char* slot, uint32_t colour);

  // ---- bone data and state through maps ----
  bool GetBoneData(const char* bone, int32_t map) const;
  bool SetBoneData(const char* bone, int32_t map);
  bool GetBoneState(const CInstance* inst, const char* bone, int32_t map) const;
  bool SetBoneState(const CInstance* inst, const char* bone, int32_t map);
  bool ListSlotStates(int32_t list) const;

  float frame = 0;             // the frame last applied
  int8_t direction = 0;        // 1 forward, -1 backward, 0 jump
  bool collisionDrawing = false;
  bool poseDirty = false;
  float angle = 0;             // degrees, of the last pose
  std::vector<sk::RegionAttachment*> customAttachments;  // owned
  std::vector<sk::Atlas*> customAtlases;                 // owned, parallel
  sk::Skeleton* skeleton = nullptr;
  sk::SkeletonBounds* bounds = nullptr;
  const sk::Animation* currentAnimation = nullptr;
  sk::AnimationState* state = nullptr;
  sk::AnimationStateData* stateData = nullptr;
  const sk::SkeletonData* data = nullptr;  // the sprite's
  CSkeletonSkin* skinObject = nullptr;
  CSprite* sprite = nullptr;  // for the frame rate of frame counts
  uint32_t serial = 0;        // the sprite's load it was built over

 private:
  bool PoseWithRate(float frame, float x, float y, float sx, float sy, float angle, CInstance* inst, float fps,
                    float frames);
};

// ---- hooks for the other areas ----

// The instance's skeleton instance, made on first use when its sprite is a
// loaded skeleton sprite; null otherwise.
CSkeletonInstance* Instance_GetSkeleton(CInstance* inst);
// Frees the instance's skeleton instance (sprite change, destruction).
void Instance_FreeSkeleton(CInstance* inst);
// Gives dest a copy of source's skeleton instance and mask skeleton
// (instance copies).
void Instance_CopySkeleton(CInstance* dest, const CInstance* source);
// The skeleton instance kept for the instance's mask when the mask sprite
// collides through its skeleton (collision kind 3); remade, with the box
// marked dirty, when the mask's skeleton data changed; freed and null when
// the mask is no such sprite.
CSkeletonInstance* Instance_GetMaskSkeleton(CInstance* inst);
void Instance_FreeMaskSkeleton(CInstance* inst);
// The box (left, top, right, bottom) of a skeleton sprite's setup pose;
// false when it has no loaded skeleton or no bounding polygon.
bool Skeleton_GetSetupBounds(CSprite* sprite, float* box);
// The setup pose's size: the extent's width and height rounded.
bool Skeleton_GetSetupSize(CSprite* sprite, int32_t* width, int32_t* height);

// The instance on whose behalf a sprite is being drawn or its box computed;
// the skeleton's event listener raises events on it.
extern CInstance* Draw_CurrentInstance;

// Reads the skeleton block of a package sprite of kind 2 (after its entry
// list); sets sprite->skeleton. False when the block does not lie inside the
// package.
bool Skeleton_LoadPackageBlock(CSprite* sprite, const uint8_t* data, size_t size, size_t at, const char* name);
// Whether a sprite file is a skeleton's ".json" (in any case).
bool Skeleton_IsSpriteFile(const char* path);
// The skeleton of a ".json" sprite file and its ".atlas" beside it, loaded
// now; null when it does not load.
CSkeletonSprite* Skeleton_LoadSpriteFile(const char* path);
// Makes the sprite a skeleton sprite of the loaded skeleton (owned from now
// on), sized by its setup pose.
void Skeleton_SetSprite(CSprite* sprite, CSkeletonSprite* skeleton);
// The apply step of a background load request of a ".json" sprite file
// (CSkeletonSprite::LoadFromFileAsync): the fetched page images become the pages'
// textures and the sprite becomes a skeleton sprite; the request's skeleton
// is then the sprite's. False when the sprite is gone.
struct SpriteLoadRequest;
bool Skeleton_ApplyLoad(SpriteLoadRequest* request);
// Frees a skeleton a request still owns.
void Skeleton_ReleaseLoad(void* skeleton);

// Frees a sprite's skeleton.
void Skeleton_FreeSprite(CSprite* sprite);
// Draws a kind-2 sprite (the sprite drawing's dispatch).
void Skeleton_DrawSprite(CSprite* sprite, float frame, float x, float y, float xscale, float yscale, float angle,
                         uint32_t colour, float alpha);

// Draws the skeleton's slots as triangles, turned by angle about (x, y).
void Skeleton_RenderSkeleton(CSkeletonSprite* owner, sk::Skeleton* skeleton, uint32_t colour, float alpha,
                             float angle, float x, float y);
// The bounds' box and polygons as lines.
void Skeleton_DrawBounds(const sk::SkeletonBounds* bounds);
// Draws a copy of source with the animation, skin (null: the default) and pose
// given, keeping source's slot attachments.
void Skeleton_DrawInstanceCopy(const CSkeletonInstance* source, const char* animation, const char* skin,
                               uint32_t colour, float alpha, float frame, float x, float y, float xscale, float yscale,
                               float angle);

// Registers the skeleton built-ins.
void Skeleton_RegisterBuiltins();
