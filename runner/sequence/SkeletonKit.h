// The skeletal-animation kit: a small runtime of our own behind skeleton
// sprites. It reads a text atlas (pages and named regions) and a skeleton
// description in JSON, poses skeletons of bones and slots with skins of
// attachments, plays animations of keyed timelines on tracks with mixing,
// and gives the bounding polygons and clipping the drawing needs.
//
// Atlas text: a page is a line with the page's image name after a blank line
// (or at the start), followed by "key: values" lines ("size: w,h"); a region
// is a line with its name followed by its "key: values" lines ("bounds:
// x,y,w,h", or "xy: x,y" and "size: w,h"; "offsets: ox,oy,ow,oh", or
// "offset: ox,oy" and "orig: ow,oh"; "rotate: true|false|90").
//
// Skeleton JSON: "bones" (name, parent, length, x, y, rotation, scaleX,
// scaleY), "slots" (name, bone, color, dark, attachment, blend), "skins"
// (name, attachments: slot -> attachment name -> {type, ...}), "events"
// (name -> int, float, string), "animations" (name -> "bones" (rotate,
// translate, scale keys), "slots" (attachment, rgba keys), "events" keys).
// Keys carry "time" and their values; "curve" is "stepped" or a list of
// bezier control points, four per value.
//
// Angles are degrees; colours are floats 0..1. The y axis points up in the
// data; g_YDown flips it for drawing on a y-down screen. Main thread only,
// except that data can be read on a worker as long as nobody else uses it.
#pragma once

#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sk {

// Makes the y axis point down: set before every pose and draw.
extern bool g_YDown;

struct Colour {
  float r = 1, g = 1, b = 1, a = 1;
};

// ---- atlas ----

struct AtlasPage {
  std::string name;
  int32_t width = 0, height = 0;
  void* rendererObject = nullptr;  // the host's page texture record
  struct Atlas* atlas = nullptr;   // the atlas the page belongs to
  AtlasPage* next = nullptr;
};

struct AtlasRegion {
  std::string name;
  AtlasPage* page = nullptr;
  int32_t x = 0, y = 0, width = 0, height = 0;
  float u = 0, v = 0, u2 = 0, v2 = 0;
  float offsetX = 0, offsetY = 0;
  int32_t originalWidth = 0, originalHeight = 0;
  bool rotate = false;
  AtlasRegion* next = nullptr;
};

struct Atlas {
  AtlasPage* pages = nullptr;      // owned list
  AtlasRegion* regions = nullptr;  // owned list
  void* rendererObject = nullptr;  // what the host passed at creation
};

// Reads the atlas text; pages get their textures through the host's
// Skeleton_CreatePageTexture (page, folder + page name). Null when the text
// holds no page.
Atlas* Atlas_Create(const char* text, int32_t length, const char* folder, void* rendererObject);
// Calls Skeleton_DisposePageTexture for each page, then frees everything.
void Atlas_Dispose(Atlas* atlas);
AtlasRegion* Atlas_FindRegion(const Atlas* atlas, const std::string& name);
int32_t Atlas_PageCount(const Atlas* atlas);

// ---- data ----

struct BoneData {
  int32_t index = 0;
  std::string name;
  BoneData* parent = nullptr;
  float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
  // Read from the data and reported; the pose does not apply them.
  float shearX = 0, shearY = 0;
  int32_t transformMode = 0;  // kTransform*
};

// How a bone takes its parent's transform, as the data names it.
enum TransformMode : int32_t {
  kTransformNormal = 0,
  kTransformOnlyTranslation = 1,
  kTransformNoRotationOrReflection = 2,
  kTransformNoScale = 3,
  kTransformNoScaleOrReflection = 4,
};

enum BlendMode : int32_t { kBlendNormal = 0, kBlendAdditive = 1, kBlendMultiply = 2, kBlendScreen = 3 };

struct SlotData {
  int32_t index = 0;
  std::string name;
  BoneData* bone = nullptr;
  Colour colour;
  bool hasDark = false;
  Colour dark{0, 0, 0, 1};
  std::string attachmentName;  // empty: none
  int32_t blendMode = kBlendNormal;
};

enum AttachmentKind : int32_t {
  kAttachmentRegion = 0,
  kAttachmentBoundingBox = 1,
  kAttachmentMesh = 2,
  kAttachmentPoint = 5,
  kAttachmentClipping = 6,
};

struct Slot;
struct Bone;
struct Skeleton;

struct Attachment {
  explicit Attachment(int32_t k) : kind(k) {}
  virtual ~Attachment() = default;
  int32_t kind;
  std::string name;
};

// Region, bounding box, mesh and clipping attachments share the vertex form:
// plain vertices relative to the slot's bone, or weighted ones (per vertex a
// bone count, then bone index, x, y, weight for each).
struct VertexAttachment : Attachment {
  using Attachment::Attachment;
  std::vector<int32_t> bones;     // empty: unweighted
  std::vector<float> vertices;    // unweighted: x, y pairs; weighted: x, y, weight triples
  int32_t worldVerticesLength = 0;  // floats (2 per vertex)
  // World positions of the vertices into out (pairs).
  void ComputeWorldVertices(const Skeleton* skeleton, const Slot* slot, float* out) const;
};

struct RegionAttachment : Attachment {
  RegionAttachment() : Attachment(kAttachmentRegion) {}
  std::string path;
  float x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, width = 0, height = 0;
  Colour colour;
  AtlasRegion* region = nullptr;  // null: not drawn
  float offset[8] = {};           // local corners: bottom-left, top-left, top-right, bottom-right
  float uvs[8] = {};
  // Recomputes the corners and uvs from the fields and the region.
  void UpdateOffset();
  void ComputeWorldVertices(const Bone* bone, float* out) const;  // 4 pairs
};

struct MeshAttachment : VertexAttachment {
  MeshAttachment() : VertexAttachment(kAttachmentMesh) {}
  std::string path;
  Colour colour;
  AtlasRegion* region = nullptr;
  std::vector<float> regionUVs;  // 0..1 within the region
  std::vector<float> uvs;        // on the page
  std::vector<uint16_t> triangles;
  void UpdateUVs();
};

struct BoundingBoxAttachment : VertexAttachment {
  BoundingBoxAttachment() : VertexAttachment(kAttachmentBoundingBox) {}
};

struct ClippingAttachment : VertexAttachment {
  ClippingAttachment() : VertexAttachment(kAttachmentClipping) {}
  SlotData* endSlot = nullptr;  // clipping stops after this slot; null: at the end
};

struct PointAttachment : Attachment {
  PointAttachment() : Attachment(kAttachmentPoint) {}
  float x = 0, y = 0, rotation = 0;
};

// Attachments by slot index and name. A skin owns nothing: attachments belong
// to the skeleton data (or to whoever made them at run time).
struct Skin {
  explicit Skin(std::string n) : name(std::move(n)) {}
  std::string name;
  std::map<std::pair<int32_t, std::string>, Attachment*> entries;
  void SetAttachment(int32_t slot, const std::string& attachmentName, Attachment* attachment);
  Attachment* GetAttachment(int32_t slot, const std::string& attachmentName) const;
  // Copies every entry of other into this skin.
  void AddSkin(const Skin* other);
};

struct EventData {
  std::string name;
  int32_t intValue = 0;
  float floatValue = 0;
  std::string stringValue;
};

struct Event {
  const EventData* data = nullptr;
  float time = 0;
  int32_t intValue = 0;
  float floatValue = 0;
  std::string stringValue;
  bool hasString = false;
};

// Interpolation between a key and the next.
struct Curve {
  enum Kind : uint8_t { kLinear, kStepped, kBezier } kind = kLinear;
  float points[4 * 4] = {};  // per value: cx1, cy1, cx2, cy2 (absolute time and value)
};

enum TimelineKind : int32_t {
  kTimelineRotate,
  kTimelineTranslate,
  kTimelineScale,
  kTimelineAttachment,
  kTimelineColour,
  kTimelineEvent,
};

struct Timeline {
  int32_t kind = 0;
  int32_t target = 0;           // bone or slot index
  int32_t valueCount = 0;       // values per key
  std::vector<float> times;
  std::vector<float> values;    // valueCount per key
  std::vector<Curve> curves;    // one per key (to the next key)
  std::vector<std::string> names;  // attachment keys ("" none)
  std::vector<Event> events;       // event keys
  // The values at time into out (valueCount floats); false before the first key.
  bool Evaluate(float time, float* out) const;
};

struct Animation {
  std::string name;
  float duration = 0;
  std::vector<Timeline> timelines;
  const Timeline* EventTimeline() const;  // the first event timeline, or null
};

struct SkeletonData {
  std::vector<std::unique_ptr<BoneData>> bones;
  std::vector<std::unique_ptr<SlotData>> slots;
  std::vector<std::unique_ptr<Skin>> skins;
  std::vector<std::unique_ptr<EventData>> events;
  std::vector<std::unique_ptr<Animation>> animations;
  std::vector<std::unique_ptr<Attachment>> attachments;  // owned by the data
  Skin* defaultSkin = nullptr;
  float width = 0, height = 0;

  BoneData* FindBone(const std::string& name) const;
  SlotData* FindSlot(const std::string& name) const;
  Skin* FindSkin(const std::string& name) const;
  Animation* FindAnimation(const std::string& name) const;
  EventData* FindEvent(const std::string& name) const;
};

// Reads skeleton data over an atlas; the error text of the last failure stays.
struct JsonReader {
  Atlas* atlas = nullptr;
  std::string error;
  SkeletonData* ReadSkeletonData(const char* text, size_t length);  // null on failure
};

// ---- pose ----

struct Bone {
  const BoneData* data = nullptr;
  Bone* parent = nullptr;
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
  float appliedRotation = 0;
  float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
  void SetToSetupPose();
  float WorldRotationX() const;
  float WorldRotationY() const;
  float WorldScaleX() const;
  float WorldScaleY() const;
  void WorldToLocal(float worldX, float worldY, float* localX, float* localY) const;
};

struct Slot {
  const SlotData* data = nullptr;
  Bone* bone = nullptr;
  Colour colour;
  bool hasDark = false;
  Colour dark;
  Attachment* attachment = nullptr;
  void SetToSetupPose(const Skeleton* skeleton);
};

struct Skeleton {
  explicit Skeleton(const SkeletonData* data);
  const SkeletonData* data;
  std::vector<Bone> bones;
  std::vector<Slot> slots;
  std::vector<Slot*> drawOrder;
  const Skin* skin = nullptr;
  Colour colour;
  float x = 0, y = 0, scaleX = 1, scaleY = 1;

  Bone* RootBone() { return bones.empty() ? nullptr : &bones[0]; }
  Bone* FindBone(const std::string& name);
  Slot* FindSlot(const std::string& name);
  // Sets the skin; without a previous skin, slots take their setup attachment
  // from the new one.
  void SetSkin(const Skin* newSkin);
  bool SetSkinByName(const std::string& name);  // false when unknown
  // The skin's attachment, else the default skin's; null when none.
  Attachment* GetAttachment(int32_t slotIndex, const std::string& name) const;
  void UpdateWorldTransform();
  void SetBonesToSetupPose();
  void SetSlotsToSetupPose();
};

// ---- animation state ----

struct AnimationStateData {
  explicit AnimationStateData(const SkeletonData* d) : data(d) {}
  const SkeletonData* data;
  float defaultMix = 0;
  std::map<std::pair<const Animation*, const Animation*>, float> mixes;
  float GetMix(const Animation* from, const Animation* to) const;
  // False when either name is unknown.
  bool SetMix(const std::string& from, const std::string& to, float duration);
};

struct TrackEntry {
  const Animation* animation = nullptr;
  int32_t trackIndex = 0;
  bool loop = false;
  float trackTime = 0;
  float trackLast = -1;  // track time of the last apply; -1 before the first
  float timeScale = 1;
  float mixTime = 0, mixDuration = 0;
  TrackEntry* mixingFrom = nullptr;  // owned
  ~TrackEntry() { delete mixingFrom; }
  float AnimationTime() const;  // the track time within the animation
};

// Notification kinds handed to the listener.
enum EventKind : int32_t { kEventStart, kEventInterrupt, kEventEnd, kEventComplete, kEventDispose, kEventEvent = 5 };

struct AnimationState;
// Called with the track the notification is about. Events are handed over
// after every track has been applied, so a listener may change the state.
typedef void (*StateListener)(AnimationState* state, int32_t kind, int32_t track, const Event* event);

struct AnimationState {
  AnimationState(AnimationStateData* data, StateListener listener, void* rendererObject);
  ~AnimationState();
  AnimationStateData* data;
  StateListener listener;
  void* rendererObject;
  std::vector<TrackEntry*> tracks;  // owned; null: an empty track

  void Update(float delta);
  // Poses the skeleton from every track and fires the events passed since
  // the last apply.
  void Apply(Skeleton* skeleton);
  TrackEntry* SetAnimation(int32_t track, const Animation* animation, bool loop);
  TrackEntry* SetEmptyAnimation(int32_t track, float mixDuration);
  void ClearTrack(int32_t track);
  TrackEntry* GetCurrent(int32_t track) const;
};

// The animation with no timelines that empty tracks mix to.
const Animation* EmptyAnimation();

// ---- bounds and clipping ----

struct Polygon {
  std::vector<float> vertices;  // pairs
};

struct SkeletonBounds {
  std::vector<Polygon> polygons;
  std::vector<BoundingBoxAttachment*> attachments;
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  void Update(const Skeleton* skeleton, bool updateBox);
  void RecomputeBox();
  bool ContainsPoint(float x, float y) const;           // any polygon
  bool IntersectsSegment(float x1, float y1, float x2, float y2) const;
  static bool PolygonContains(const Polygon& p, float x, float y);
  static bool PolygonIntersects(const Polygon& p, float x1, float y1, float x2, float y2);
};

// Clips triangles against the polygon of a clipping attachment until its end
// slot.
struct Clipper {
  const ClippingAttachment* clip = nullptr;
  std::vector<float> polygon;  // world pairs, counter-clockwise in screen terms
  std::vector<float> clippedVertices, clippedUVs;
  std::vector<uint16_t> clippedTriangles;
  void Start(const Skeleton* skeleton, const Slot* slot, const ClippingAttachment* attachment);
  void EndSlot(const Slot* slot);
  void End();
  bool IsClipping() const { return clip != nullptr; }
  void ClipTriangles(const float* vertices, const uint16_t* triangles, int32_t triangleCount, const float* uvs);
};

}  // namespace sk

// Host routines the atlas calls for each page (defined by the skeleton
// sprites).
void Skeleton_CreatePageTexture(sk::AtlasPage* page, const char* path);
void Skeleton_DisposePageTexture(sk::AtlasPage* page);
