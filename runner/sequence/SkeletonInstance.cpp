// Skeleton instances: one instance's skeleton, animation state and bounds;
// posing from a frame number, animation control, frame queries, bounds and
// collisions, and the animation events raised on the instance.
//
// Frames and time: a skeleton sprite runs at the sprite's playback speed when
// that counts frames per second, else at the game speed. Track 0's frame
// bookkeeping follows "image_index": the difference between the new frame
// and the last one applied, read in the direction the animation was last
// moving, advances or rewinds the animation state.
#include <math.h>

#include <algorithm>

#include "runner/base/Console.h"
#include "runner/code/Code_Operators.h"
#include "runner/function/Ds.h"
#include "runner/input/IO_Builtins.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/run/MainLoop.h"
#include "runner/sequence/Skeleton.h"
#include "runner/sequence/SkeletonKit.h"
#include "runner/sprite/Sprite.h"

// The instance being drawn, posed or measured. Animation events go to it, Draw takes its skeleton
// and GetBoundingBox reads its sprite. While it is null, animation events are dropped.
CInstance* Draw_CurrentInstance = nullptr;

namespace {

constexpr int32_t kEventOther = 7;
constexpr int32_t kOtherAnimationUpdate = 58;
constexpr int32_t kOtherSkeletonEvent = 59;
constexpr double kDegreesToRadians = 3.1415927 / 180.0;

// Brings a into the range from 0 up to, but not including, n: with n = 30, 31 gives 1 and -2 gives
// 28. The second fmodf is for non-negative input, where adding n would otherwise overshoot. A
// length of 0 or less returns a unchanged and so avoids a division by zero.
float Wrap(float a, float n) {
  if (n <= 0 || (a >= 0 && a < n)) return a;
  return fmodf(fmodf(a, n) + n, n);
}

float GameFps() {
  const double fps = GameSpeed_GetFPS(&g_GameSpeed);
  return float(fps);
}

// Frames per second of a skeleton sprite (the sprite rule).
float SpriteFps(const CSprite* sprite) {
  // A sprite of the other speed type, or no sprite at all, counts frames at the game speed.
  if (sprite != nullptr && sprite->playbackSpeedType != 1) return sprite->playbackSpeed;
  return GameFps();
}

// The listener: events (only) while an instance is being drawn or posed for
// become other event 59 on it, "event_data" naming a map of the event.
void OnStateEvent(sk::AnimationState*, int32_t kind, int32_t track, const sk::Event* event) {
  if (kind != sk::kEventEvent || event == nullptr || Draw_CurrentInstance == nullptr) return;
  const std::string& name = event->data != nullptr ? event->data->name : std::string();
  // The event's own string wins over the default in its definition. Where neither exists the
  // reference holds an empty temporary, which lives as long as the reference does.
  const std::string& text =
      event->hasString ? event->stringValue : (event->data != nullptr ? event->data->stringValue : std::string());
  // Each entry is a key, a number and a string, with a null string marking a numeric value. So the
  // text entries pass 0.0 only to fill the place.
  const int32_t map =
      DsMap_CreateFromPairs(5, "name", 0.0, name.c_str(), "track", double(track), nullptr, "integer",
                            double(event->intValue), nullptr, "float", double(event->floatValue), nullptr, "string",
                            0.0, text.c_str());
  g_GestureEventData = map;
  // Kept in a local because the event runs game code, which can change the global.
  CInstance* inst = Draw_CurrentInstance;
  Event_PerformOnInstance(inst, inst, kEventOther, kOtherSkeletonEvent);
  {
    // The map lives only for the duration of the event, so game code that wants the values later
    // must copy them out.
    DsMutexHold hold;
    DsMap_DestroyById(map);
  }
  g_GestureEventData = -1;
}

// Game code runs inside a pose (the events it raises) and may change the
// instance's sprite or destroy it meanwhile; the skeleton instance being
// posed must outlive the pose and whoever called it. Skeleton instances
// freed while any pose runs wait here until the next lookup made outside one.
int32_t g_PoseDepth = 0;
// Instances already detached from their holder but perhaps still in use further up the call stack.
std::vector<CSkeletonInstance*> g_Freed;

// Counts nested poses. Being tied to scope, it counts down on every return path, including the
// early one in PoseWithRate.
struct PoseScope {
  PoseScope() { ++g_PoseDepth; }
  ~PoseScope() { --g_PoseDepth; }
};

void DeleteFreed() {
  if (g_PoseDepth > 0 || g_Freed.empty()) return;
  // The list is emptied before anything is deleted, so a destructor that queues another instance
  // cannot disturb the loop.
  std::vector<CSkeletonInstance*> freed;
  freed.swap(g_Freed);
  for (CSkeletonInstance* s : freed) delete s;
}

// A backward step applied by hand: every entry and what it mixes from move
// back, looping entries wrap at 0, others stop there.
void StepBack(sk::TrackEntry* e, float step, bool top) {
  if (e == nullptr) return;
  // The step is negative or 0. A track's own entry takes it as it is; an entry being mixed out
  // takes it scaled by its timeScale, and the next line holds it at 0.
  e->trackTime += top ? step : step * e->timeScale;
  if (!top && e->trackTime < 0) e->trackTime = 0;
  if (e->trackTime < 0) {
    const float duration = e->animation->duration;
    // Only looping track entries wrap. With a 2 second animation at 0.1, a step of -0.3 reaches
    // -0.2 and wraps to 1.8. Landing on exactly -2 gives 2, the end, and not 0.
    e->trackTime = e->loop && duration > 0 ? duration - fmodf(-e->trackTime, duration) : 0;
  }
  // The mix still moves forward by the size of the step, so a crossfade finishes even while the
  // animation runs backward.
  if (e->mixingFrom != nullptr) e->mixTime += fabsf(step);
  StepBack(e->mixingFrom, step, false);
}

}  // namespace

// Builds skeleton, animation state and bounds over the sprite's data, starting with the first
// animation and a null skin name. Without loaded data it returns with none of them made, which is
// why the other methods test for a null skeleton or state. Skeleton, state and bounds are created
// together, so a test of one covers the others.
CSkeletonInstance::CSkeletonInstance(CSprite* s) : sprite(s) {
  auto* owner = s != nullptr ? static_cast<CSkeletonSprite*>(s->skeleton) : nullptr;
  if (owner == nullptr || owner->data == nullptr) return;
  data = owner->data;
  // Remembers which load of the data this was built on. Instance_GetSkeleton compares it with the
  // sprite's to notice a reload.
  serial = owner->serial;
  skeleton = new sk::Skeleton(data);
  stateData = new sk::AnimationStateData(data);
  state = new sk::AnimationState(stateData, OnStateEvent, this);
  if (!data->animations.empty()) SetAnimation(nullptr, true, nullptr);
  SetSkinByName(nullptr);
  bounds = new sk::SkeletonBounds();
}

// The state goes before the stateData it was built on, and the skeleton before the custom
// attachments its slots may point to. The data is not deleted, since it belongs to the sprite and
// is shared by its instances.
CSkeletonInstance::~CSkeletonInstance() {
  ReleaseSkinObject();
  delete state;
  delete stateData;
  delete bounds;
  delete skeleton;
  for (sk::RegionAttachment* a : customAttachments) delete a;
  for (sk::Atlas* a : customAtlases) sk::Atlas_Dispose(a);
}

// ---- animation control ----

bool CSkeletonInstance::HasTrack(int32_t track) const {
  // The track list can have gaps: a track below its size may still be null. The track queries
  // below rely on this check before they index the list.
  return state != nullptr && track >= 0 && size_t(track) < state->tracks.size() && state->tracks[size_t(track)];
}

// Returns true only when track 0 changed and is now mixing from the old animation. False is
// therefore not a sign of failure: it also covers an immediate switch and a change on any other
// track.
bool CSkeletonInstance::SetAnimationOnTrack(const char* name, int32_t track, bool loop, CInstance* inst) {
  if (state == nullptr || track < 0) return false;
  const sk::Animation* animation = nullptr;
  if (name != nullptr) {
    animation = data->FindAnimation(name);
  } else if (track == 0 && !data->animations.empty()) {
    animation = data->animations[0].get();
  }
  if (animation == nullptr) return false;
  sk::TrackEntry* current = state->GetCurrent(track);
  // Where no mix time is set between the two animations, the track goes through an empty animation
  // of zero length, so the new one is not set directly over the old.
  if (current != nullptr && current->animation != nullptr && stateData->GetMix(current->animation, animation) == 0) {
    state->SetEmptyAnimation(track, 0);
    // With imageSpeed at 0 the frame number tends to stay the same, and posing then moves the
    // state by no time at all. This lets one millisecond pass regardless.
    if (inst != nullptr && inst->imageSpeed == 0) state->Update(0.001f);
  }
  sk::TrackEntry* entry = state->SetAnimation(track, animation, loop);
  // The fields below follow track 0 alone; other tracks leave the frame count and the dirty mark
  // as they were.
  if (track != 0) return false;
  currentAnimation = animation;
  // Without a mix the frame count restarts together with the animation. During a mix the old frame
  // is kept, so the next pose steps from where the instance already was.
  if (entry->mixDuration == 0) {
    frame = 0;
    poseDirty = true;
    return false;
  }
  return true;
}

bool CSkeletonInstance::SetAnimation(const char* name, bool loop, CInstance* inst) {
  return SetAnimationOnTrack(name, 0, loop, inst);
}

void CSkeletonInstance::ClearTrack(int32_t track, bool withMix, float mixDuration) {
  if (!HasTrack(track)) return;
  // With a mix, the track fades out over the given duration and stays occupied meanwhile; without
  // one it is emptied at once.
  if (withMix) {
    state->SetEmptyAnimation(track, mixDuration);
  } else {
    state->ClearTrack(track);
  }
}

bool CSkeletonInstance::SetMix(const char* from, const char* to, float duration) {
  return stateData != nullptr && stateData->SetMix(from, to, duration);
}

std::string CSkeletonInstance::GetAnimationName(int32_t track) const {
  if (!HasTrack(track)) return "";
  return state->tracks[size_t(track)]->animation->name;
}

bool CSkeletonInstance::IsFinished(int32_t track) const {
  if (!HasTrack(track)) return false;
  const sk::TrackEntry* e = state->tracks[size_t(track)];
  // A looping animation never counts as finished. Reaching the exact duration does count, so a
  // non-looping animation of zero length is finished from the start.
  return !e->loop && !(e->trackTime < e->animation->duration);
}

bool CSkeletonInstance::IsLooping(int32_t track) const {
  return HasTrack(track) && state->tracks[size_t(track)]->loop;
}

float CSkeletonInstance::GetAnimationFrameCount(const CSprite* s, int32_t track) const {
  if (!HasTrack(track)) return 0;
  // Counted at the sprite's rate and not rounded: 1.25 seconds at 30 frames per second gives 37.5.
  // GetAnimationFrame counts at the game speed instead, so the two agree only where the rates do.
  return state->tracks[size_t(track)]->animation->duration * SpriteFps(s);
}

float CSkeletonInstance::GetAnimationFrame(int32_t track) const {
  if (!HasTrack(track)) return 0;
  // The game speed is cut to a whole number first, so 59.94 counts as 59. SetAnimationFrame does
  // the same, which keeps the two inverse to each other.
  const float f = std::max(0.0f, float(int32_t(GameFps())));
  const sk::TrackEntry* e = state->tracks[size_t(track)];
  // The track time of a looping animation keeps growing, so it is wrapped: at 60 frames per
  // second, 2.5 seconds into a 2 second animation is 150, which gives frame 30.
  return Wrap(f * e->trackTime, f * e->animation->duration);
}

void CSkeletonInstance::SetAnimationFrame(int32_t track, float value) {
  const float f = float(int32_t(GameFps()));
  // A game speed below 1 is cut to 0 and would be divided by below, so the call does nothing then.
  if (!HasTrack(track) || f <= 0) return;
  sk::TrackEntry* e = state->tracks[size_t(track)];
  e->trackTime = Wrap(value, f * e->animation->duration) / f;
  // Only the track's time has moved, not the frame count that Pose compares. Without the mark, a
  // pose at the same frame and place would be skipped and the new time would not show.
  poseDirty = true;
}

float CSkeletonInstance::GetDuration(const char* name) const {
  const sk::Animation* a = data != nullptr && name != nullptr ? data->FindAnimation(name) : nullptr;
  if (a == nullptr) {
    Console_Printf("WARNING: Could not find animation \"%s\"\n", name != nullptr ? name : "");
    return 0;
  }
  return a->duration;
}

int32_t CSkeletonInstance::GetAnimationFrames(const char* name) const {
  const sk::Animation* a = data != nullptr && name != nullptr ? data->FindAnimation(name) : nullptr;
  if (a == nullptr) {
    Console_Printf("WARNING: Could not find animation \"%s\"\n", name != nullptr ? name : "");
    return 0;
  }
  // Rounded to the nearest frame: 1.51 seconds at 60 is 90.6, which gives 91. An unknown name
  // warns and gives 0.
  return int32_t(float(int32_t(GameFps())) * a->duration + 0.5f);
}

// Appends the frame of each event with the given name, counted at the game speed: 0.5 seconds at
// 60 is frame 30. The list should come in empty, because an empty list at the end is how a missing
// event is noticed. Both names must be non-null, and each way to fail prints its own warning.
bool CSkeletonInstance::GetEventFrames(const char* animation, const char* event, std::vector<float>* frames) const {
  const sk::Animation* a = data != nullptr ? data->FindAnimation(animation) : nullptr;
  if (a == nullptr) {
    Console_Printf("WARNING: Could not find animation \"%s\"\n", animation);
    return false;
  }
  if (a->timelines.empty()) {
    Console_Printf("WARNING: Animation \"%s\" has no timelines\n", animation);
    return false;
  }
  const sk::Timeline* tl = a->EventTimeline();
  if (tl == nullptr) {
    Console_Printf("WARNING: Could not find any events in animation \"%s\"\n", animation);
    return false;
  }
  const float fps = GameFps();
  for (const sk::Event& e : tl->events)
    if (e.data != nullptr && e.data->name == event) frames->push_back(e.time * fps);
  if (frames->empty()) {
    Console_Printf("WARNING: Could not find event with name \"%s\" in animation \"%s\"\n", event, animation);
    return false;
  }
  return true;
}

// ---- posing ----

bool CSkeletonInstance::Pose(float a, float x, float y, float sx, float sy, float ang, CInstance* inst,
                             CSprite* s) {
  if (skeleton == nullptr) return false;
  // The sprite is needed only for its playback speed. Callers that pass neither sprite nor
  // instance get the game speed.
  if (s == nullptr && inst != nullptr) s = Sprite_Get(inst->spriteIndex);
  const float fps = SpriteFps(s);
  const sk::TrackEntry* e = state->GetCurrent(0);
  const float frames = e != nullptr ? e->animation->duration * fps : 0;
  return PoseWithRate(a, x, y, sx, sy, ang, inst, fps, frames);
}

// Like Pose, but at the game speed whatever the sprite's playback speed, and without raising the
// update event.
bool CSkeletonInstance::PoseAtGameSpeed(float a, float x, float y, float sx, float sy, float ang) {
  if (skeleton == nullptr) return false;
  const float fps = GameFps();
  const sk::TrackEntry* e = state->GetCurrent(0);
  return PoseWithRate(a, x, y, sx, sy, ang, nullptr, fps, e != nullptr ? e->animation->duration * fps : 0);
}

// Does the work for both pose methods: a is the wanted frame, fps turns frames into seconds, and n
// is the length of track 0's animation in frames. The state can only be moved by a time step, so
// the step is worked out from the last frame applied. Returns whether anything was applied.
bool CSkeletonInstance::PoseWithRate(float a, float x, float y, float sx, float sy, float ang, CInstance* inst,
                                     float fps, float n) {
  if (skeleton == nullptr) return false;
  // From here until the return, skeleton instances that game code frees are queued and not
  // deleted, this one included.
  PoseScope scope;
  sk::g_YDown = true;
  const bool frameMoved = fabs(double(frame) - double(a)) > g_RuntimeEpsilon;
  const bool change = poseDirty || frameMoved || x != skeleton->x || y != skeleton->y || sx != skeleton->scaleX ||
                      sy != skeleton->scaleY || ang != angle;
  // Without an instance, an unchanged pose keeps the transforms and bounds of the last one. With
  // an instance the code goes on, so its update event is raised each time and the bounds are
  // refreshed.
  if (!change && inst == nullptr) return false;
  if (change) {
    float v = frame;
    // A dirty pose of an animation without length, or of no animation, has no frames to step
    // through and takes the last branch instead.
    if (!(poseDirty && n == 0)) {
      if (frameMoved && a != v) {
        // The direction is remembered only for moves shorter than half the animation. A longer
        // jump, as at a wrap, stores 0, and the next difference is then taken as it stands.
        const int8_t d = n * 0.5f > fabsf(a - v) ? int8_t(a > v ? 1 : -1) : int8_t(0);
        float target = a;
        if (direction <= 0) {
          // While moving backward, a larger frame number means the animation wrapped below 0. With
          // n = 30, going from 2 to 28 counts from 32, so the step is -4 frames and not +26.
          if (direction < 0 && a > v) v += n;
        } else if (a < v) {
          // While moving forward, a smaller number means it wrapped past the end: from 28 to 2
          // aims at 32, a step of +4 frames.
          target = a + n;
        }
        // A frame rate of 0 (a sprite playing at speed 0) would make the step
        // infinite and a step that is not a number would spread to every track
        // time; either would leave the animation unusable for good, so both
        // step by 0 instead.
        const float step = fps != 0 ? (target - v) / fps : 0;
        if (step < 0 || step != step) {
          // A comparison with itself fails only for a value that is not a number, and that case
          // becomes a step of 0.
          const float back = step != step ? 0 : step;
          for (sk::TrackEntry* t : state->tracks) StepBack(t, back, true);
          // StepBack has already moved the track times by hand, so the state is updated by no time
          // at all.
          state->Update(0);
        } else {
          state->Update(step);
        }
        // The wrapped frame is stored, so a value past the end compares properly next time: 32 of
        // 30 is kept as 2.
        frame = Wrap(a, n);
        direction = d;
      } else if (poseDirty && a == v) {
        // Only something other than the frame changed, such as the animation or a track time, so
        // the state is refreshed without advancing.
        state->Update(0);
      }
    } else {
      state->Update(1);
    }
    // The animation is applied first and the placement set after it, so position and scale are
    // those of the caller. The angle is kept apart, because the skeleton itself is not turned.
    state->Apply(skeleton);
    skeleton->x = x, skeleton->y = y, skeleton->scaleX = sx, skeleton->scaleY = sy;
    angle = ang;
    poseDirty = false;
  }
  // Raised after the animation is applied and before the world transforms are worked out, so bones
  // that game code moves in this event show in both the drawing and the bounds.
  if (inst != nullptr && inst->kind == OBJECT_KIND_INSTANCE)
    Event_PerformOnInstance(inst, inst, kEventOther, kOtherAnimationUpdate);
  // This also computes the world transforms that drawing reads, so it is needed even where nobody
  // asks for the bounds.
  UpdateBounds();
  return change;
}

void CSkeletonInstance::UpdateFromInstance(CInstance* inst) {
  if (inst == nullptr) return;
  // Saved and put back because this can run while another instance is current. In between,
  // animation events go to this instance.
  CInstance* previous = Draw_CurrentInstance;
  Draw_CurrentInstance = inst;
  // The frames the animation wrapped by since image_index was last set
  // belong to this step.
  const float frame = inst->GetImageIndex() + inst->framesWrapped;
  inst->framesWrapped = 0;
  // No instance is passed, so the update event is not raised here; animation events still arrive
  // through the current instance.
  Pose(frame, inst->x, inst->y, inst->imageXScale, inst->imageYScale, inst->imageAngle, nullptr,
       Sprite_Get(inst->spriteIndex));
  Draw_CurrentInstance = previous;
}

void CSkeletonInstance::UpdateBounds() {
  if (skeleton == nullptr || bounds == nullptr) return;
  sk::g_YDown = true;
  skeleton->UpdateWorldTransform();
  // Takes the polygons afresh from the skeleton, unturned. That is why this method can be called
  // repeatedly without the angle adding up.
  bounds->Update(skeleton, true);
  // The skeleton is never rotated itself: the angle turns the bounds here
  // and the vertices at drawing.
  const double t = -double(angle) * kDegreesToRadians;
  const float c = float(cos(t)), s = float(sin(t));
  for (sk::Polygon& p : bounds->polygons) {
    for (size_t i = 0; i + 1 < p.vertices.size(); i += 2) {
      // Turned about the skeleton's position, with the same formula and pivot as the drawn
      // vertices, so bounds and picture stay together.
      const float dx = p.vertices[i] - skeleton->x, dy = p.vertices[i + 1] - skeleton->y;
      p.vertices[i] = dx * c - dy * s + skeleton->x;
      p.vertices[i + 1] = dx * s + dy * c + skeleton->y;
    }
  }
  // The box from the update enclosed the unturned polygons, so it is worked out again from the
  // turned ones.
  bounds->RecomputeBox();
}

// ---- bounds and collisions ----

bool CSkeletonInstance::GetBoundingBox(float f, float x, float y, float sx, float sy, float ang, float* box) {
  if (skeleton == nullptr) return false;
  // The bounding-box code sets the instance being measured as the current one.
  Pose(f, x, y, sx, sy, ang, nullptr,
       Draw_CurrentInstance != nullptr ? Sprite_Get(Draw_CurrentInstance->spriteIndex) : nullptr);
  // A skeleton without bounding polygons gives no box, and the caller's array stays untouched.
  if (bounds->polygons.empty()) return false;
  box[0] = bounds->minX, box[1] = bounds->minY, box[2] = bounds->maxX, box[3] = bounds->maxY;
  return true;
}

// Unlike GetBoundingBox this does not pose: it measures the skeleton as it now stands, refreshing
// the transforms first.
bool CSkeletonInstance::GetMinMax(float* box) {
  if (skeleton == nullptr) return false;
  UpdateBounds();
  if (bounds->polygons.empty()) return false;
  box[0] = bounds->minX, box[1] = bounds->minY, box[2] = bounds->maxX, box[3] = bounds->maxY;
  return true;
}

// Measures the visible regions and meshes, not the bounding polygons. It reads the world
// transforms as they are, so they must be up to date, and it does not apply the angle.
bool CSkeletonInstance::GetAttachmentBounds(float* box) const {
  if (skeleton == nullptr) return false;
  float minX = 2147483648.0f, minY = 2147483648.0f, maxX = -2147483648.0f, maxY = -2147483648.0f;
  bool any = false;
  std::vector<float> world;
  for (const sk::Slot& slot : skeleton->slots) {
    const sk::Attachment* a = slot.attachment;
    if (a == nullptr) continue;
    if (a->kind == sk::kAttachmentRegion) {
      world.resize(8);
      static_cast<const sk::RegionAttachment*>(a)->ComputeWorldVertices(slot.bone, world.data());
    } else if (a->kind == sk::kAttachmentMesh) {
      const auto* mesh = static_cast<const sk::MeshAttachment*>(a);
      world.resize(size_t(std::max(mesh->worldVerticesLength, 0)));
      mesh->ComputeWorldVertices(skeleton, &slot, world.data());
    } else {
      continue;
    }
    for (size_t i = 0; i + 1 < world.size(); i += 2) {
      // Edges are cut toward zero to whole numbers at each vertex: a span from -3.7 to 10.9
      // becomes -3 to 10. The start values lie far outside, so the first vertex replaces them.
      minX = truncf(std::min(minX, world[i]));
      maxX = truncf(std::max(maxX, world[i]));
      minY = truncf(std::min(minY, world[i + 1]));
      maxY = truncf(std::max(maxY, world[i + 1]));
      any = true;
    }
  }
  // No region or mesh contributed a vertex, so the start values must not get out as a box.
  if (!any) return false;
  box[0] = minX, box[1] = minY, box[2] = maxX, box[3] = maxY;
  return true;
}

// Measures the skeleton as it stands and, if nothing is visible, tries each skin in turn and takes
// the first that shows something. This leaves that skin and the setup pose on the skeleton, so it
// suits throwaway instances such as those of the two functions at the end.
bool CSkeletonInstance::GetSetupAttachmentBounds(float* box) {
  if (skeleton == nullptr) return false;
  sk::g_YDown = true;
  skeleton->UpdateWorldTransform();
  if (GetAttachmentBounds(box)) return true;
  for (const auto& skin : data->skins) {
    // The slots take their setup attachments through the skin.
    skeleton->SetSkin(skin.get());
    skeleton->SetSlotsToSetupPose();
    skeleton->UpdateWorldTransform();
    if (GetAttachmentBounds(box)) return true;
  }
  return false;
}

int32_t CSkeletonInstance::GetBoundsCount() {
  if (skeleton == nullptr) return 0;
  // Refreshed here and again in GetBounds, so the count and the index refer to the skeleton's
  // present state.
  UpdateBounds();
  return int32_t(bounds->polygons.size());
}

bool CSkeletonInstance::GetBounds(int32_t i, std::string* name, std::vector<float>* points) {
  if (skeleton == nullptr) return false;
  UpdateBounds();
  // The attachments and polygons are parallel lists, so one range check serves both. The outputs
  // are left alone when the index is out of range.
  if (i < 0 || size_t(i) >= bounds->polygons.size()) return false;
  *name = bounds->attachments[size_t(i)]->name;
  *points = bounds->polygons[size_t(i)].vertices;
  return true;
}

// The collision tests pose the skeleton at the given place first, and it keeps that pose
// afterwards. No instance or sprite is passed, so no update event is raised and frames count at
// the game speed.
bool CSkeletonInstance::CollidePoint(float f, float x, float y, float sx, float sy, float ang, float px, float py) {
  if (skeleton == nullptr) return false;
  Pose(f, x, y, sx, sy, ang, nullptr, nullptr);
  return bounds->ContainsPoint(px, py);
}

bool CSkeletonInstance::CollideLine(float f, float x, float y, float sx, float sy, float ang, float x1, float y1,
                                    float x2, float y2) {
  if (skeleton == nullptr) return false;
  Pose(f, x, y, sx, sy, ang, nullptr, nullptr);
  return bounds->IntersectsSegment(x1, y1, x2, y2);
}

bool CSkeletonInstance::CollideRectangle(float f, float x, float y, float sx, float sy, float ang, float x1, float y1,
                                         float x2, float y2) {
  if (skeleton == nullptr) return false;
  Pose(f, x, y, sx, sy, ang, nullptr, nullptr);
  return bounds->IntersectsSegment(x1, y1, x2, y2) || bounds->IntersectsSegment(x1, y1, x2, y1) ||
         bounds->IntersectsSegment(x2, y1, x2, y2) || bounds->IntersectsSegment(x2, y2, x1, y2) ||
         bounds->IntersectsSegment(x1, y2, x1, y1);
}

bool CSkeletonInstance::CollideEllipse(float f, float x, float y, float sx, float sy, float ang, const float* rect) {
  if (skeleton == nullptr) return false;
  Pose(f, x, y, sx, sy, ang, nullptr, nullptr);
  if (bounds->polygons.empty()) return false;
  // The corners of the rectangle may come in either order. The search area is the part it shares
  // with the bounds' box, and if they do not overlap the loops below do not run.
  const float l = std::max(bounds->minX, std::min(rect[0], rect[2]));
  const float r = std::min(bounds->maxX, std::max(rect[0], rect[2]));
  const float t = std::max(bounds->minY, std::min(rect[1], rect[3]));
  const float b = std::min(bounds->maxY, std::max(rect[1], rect[3]));
  const double cx = (double(rect[0]) + rect[2]) / 2, cy = (double(rect[1]) + rect[3]) / 2;
  const double rx = fabs(double(rect[2]) - rect[0]) / 2, ry = fabs(double(rect[3]) - rect[1]) / 2;
  // A flat ellipse holds no area and would be divided by below.
  if (rx <= 0 || ry <= 0) return false;
  // Every candidate already lies in the bounds' box, and the polygon test
  // below is exact. Taking a candidate back into the skeleton's unscaled,
  // unturned frame from the box's corner and checking it against the box's
  // size again could only throw away real hits (the far half of a skeleton
  // drawn at half size, the corners of a turned one), so no such check is made.
  for (float py = ceilf(t); py <= b; py += 1) {
    for (float px = ceilf(l); px <= r; px += 1) {
      const double dx = (px - cx) / rx, dy = (py - cy) / ry;
      // Distances are scaled by the radii, so the ellipse becomes a circle of radius 1 and a point
      // exactly on its edge still counts.
      if (dx * dx + dy * dy > 1) continue;
      if (bounds->ContainsPoint(px, py)) return true;
    }
  }
  return false;
}

bool CSkeletonInstance::CollideSkeleton(float f, float x, float y, float sx, float sy, float ang,
                                        CSkeletonInstance* other, float otherFrame, float ox, float oy, float osx,
                                        float osy, float oangle) {
  if (skeleton == nullptr || other == nullptr || other->skeleton == nullptr) return false;
  Pose(f, x, y, sx, sy, ang, nullptr, nullptr);
  other->Pose(otherFrame, ox, oy, osx, osy, oangle, nullptr, nullptr);
  for (const sk::Polygon& p : other->bounds->polygons) {
    const size_t n = p.vertices.size() / 2;
    for (size_t i = 0; i < n; ++i) {
      const size_t j = (i + 1) % n;
      if (bounds->IntersectsSegment(p.vertices[i * 2], p.vertices[i * 2 + 1], p.vertices[j * 2],
                                    p.vertices[j * 2 + 1]))
        return true;
    }
  }
  return false;
}

// Tries the whole-numbered points in the overlap of the bounds' box and the sprite's box, given as
// left, top, right and bottom. A hit needs a point that is set in the sprite's mask and inside a
// polygon. A scale of 0 is turned away, since the way back into the sprite divides by it.
bool CSkeletonInstance::CollideSprite(float f, float x, float y, float sx, float sy, float ang, const CSprite* s,
                                      const float* box, int32_t spriteFrame, float spriteX, float spriteY,
                                      float spriteXScale, float spriteYScale, float spriteAngle) {
  if (skeleton == nullptr || s == nullptr || spriteXScale == 0 || spriteYScale == 0) return false;
  Pose(f, x, y, sx, sy, ang, nullptr, nullptr);
  if (bounds->polygons.empty()) return false;
  const float l = std::max(bounds->minX, box[0]), r = std::min(bounds->maxX, box[2]);
  const float t = std::max(bounds->minY, box[1]), b = std::min(bounds->maxY, box[3]);
  const double a = double(spriteAngle) * kDegreesToRadians;
  const float c = float(cos(a)), sn = float(sin(a));
  const uint8_t* mask = s->GetMaskData(spriteFrame);
  for (float py = ceilf(t); py <= b; py += 1) {
    for (float px = ceilf(l); px <= r; px += 1) {
      // Into the sprite's frame: turned back by its angle, unscaled, from its origin.
      const float dx = px - spriteX, dy = py - spriteY;
      // For an unturned sprite at x = 100 with scale 2 and origin 8, the point 104 gives 4 / 2 + 8
      // = column 10.
      const float fx = (dx * c - dy * sn) / spriteXScale + float(s->originX);
      const float fy = (dx * sn + dy * c) / spriteYScale + float(s->originY);
      // Rounded down and not cut toward zero, since a cast would turn -0.5 into column 0 and count
      // a point just outside the sprite.
      if (!s->TestMaskPixel(int32_t(floorf(fx)), int32_t(floorf(fy)), mask)) continue;
      if (bounds->ContainsPoint(px, py)) return true;
    }
  }
  return false;
}

std::vector<std::string> CSkeletonInstance::FindSlotsAt(float px, float py) const {
  std::vector<std::string> found;
  if (skeleton == nullptr) return found;
  // The sign tells on which side of an edge the point lies, and 0 means it is on the line. For the
  // edge from (0, 0) to (10, 0) and the point (5, 3) it is 30. The tests below are strict, so a
  // point on an edge is not a hit.
  auto cross = [&](float sx, float sy, float ex, float ey) { return (ex - sx) * (py - sy) - (ey - sy) * (px - sx); };
  std::vector<float> world;
  for (const sk::Slot* slot : skeleton->drawOrder) {
    const sk::Attachment* a = slot->attachment;
    if (a == nullptr) continue;
    bool hit = false;
    if (a->kind == sk::kAttachmentRegion) {
      float v[8];
      static_cast<const sk::RegionAttachment*>(a)->ComputeWorldVertices(slot->bone, v);
      hit = true;
      for (int i = 0; i < 4 && hit; ++i) {
        const int j = (i + 1) % 4;
        hit = cross(v[i * 2], v[i * 2 + 1], v[j * 2], v[j * 2 + 1]) > 0;
      }
    } else if (a->kind == sk::kAttachmentBoundingBox) {
      const auto* box = static_cast<const sk::BoundingBoxAttachment*>(a);
      world.resize(size_t(box->worldVerticesLength));
      box->ComputeWorldVertices(skeleton, slot, world.data());
      const size_t n = world.size() / 2;
      // Fewer than three corners enclose nothing, and without this start value an empty outline
      // would pass the loop as a hit.
      hit = n >= 3;
      for (size_t i = 0; i < n && hit; ++i) {
        const size_t j = (i + 1) % n;
        hit = cross(world[i * 2], world[i * 2 + 1], world[j * 2], world[j * 2 + 1]) < 0;
      }
    } else if (a->kind == sk::kAttachmentMesh) {
      const auto* mesh = static_cast<const sk::MeshAttachment*>(a);
      world.resize(size_t(mesh->worldVerticesLength));
      mesh->ComputeWorldVertices(skeleton, slot, world.data());
      // A mesh can have any outline, so its triangles are tried one by one until one contains the
      // point.
      for (size_t t = 0; t + 2 < mesh->triangles.size() && !hit; t += 3) {
        bool inside = true;
        for (int k = 0; k < 3 && inside; ++k) {
          const size_t i = mesh->triangles[t + size_t(k)], j = mesh->triangles[t + size_t((k + 1) % 3)];
          inside = cross(world[i * 2], world[i * 2 + 1], world[j * 2], world[j * 2 + 1]) > 0;
        }
        hit = inside;
      }
    }
    if (hit) found.push_back(slot->data->name);
  }
  // The draw order runs from back to front, so turning the list round puts the topmost slot first.
  std::reverse(found.begin(), found.end());
  return found;
}

// ---- copies ----

CSkeletonInstance* CSkeletonInstance::CopyFrom(const CSkeletonInstance* other) {
  // Builds a separate instance over the same sprite, owned by the caller. It is returned even when
  // there is no skeleton to copy, so callers must check its skeleton and not the pointer.
  auto* copy = new CSkeletonInstance(other->sprite);
  if (copy->skeleton == nullptr || other->skeleton == nullptr) return copy;
  // Only the animation of track 0 is carried over, and it is set to loop.
  if (other->HasTrack(0)) copy->SetAnimation(other->GetAnimationName(0).c_str(), true, nullptr);
  if (other->skinObject != nullptr) {
    copy->SetSkinObject(other->skinObject);
  } else {
    const std::string skin = other->GetSkinName();
    copy->SetSkinByName(skin.empty() ? nullptr : skin.c_str());
  }
  // Custom attachments are made anew and not shared, because each instance deletes its own. They
  // come before the slots, which look attachments up by name.
  for (size_t i = 0; i < other->customAttachments.size(); ++i) {
    const sk::RegionAttachment* a = other->customAttachments[i];
    const sk::AtlasRegion* r = a->region;
    const auto* record =
        r != nullptr ? static_cast<const SkeletonPageTexture*>(r->page->rendererObject) : nullptr;
    const float colour[4] = {a->colour.r, a->colour.g, a->colour.b, a->colour.a};
    copy->AddCustomAttachment(a->name.c_str(), r != nullptr ? r->page->name.c_str() : "",
                              record != nullptr ? record->textureId : -1, a->width, a->height,
                              r != nullptr ? r->u : 0, r != nullptr ? r->v : 0, r != nullptr ? r->u2 : 1,
                              r != nullptr ? r->v2 : 1, a->x, a->y, a->scaleX, a->scaleY, a->rotation, colour, false);
  }
  for (const sk::Slot& slot : other->skeleton->slots) {
    copy->SetSlotAttachment(slot.data->name.c_str(), slot.attachment != nullptr ? slot.attachment->name.c_str() : nullptr,
                            false);
  }
  // A separate copy of the mix times, so changing them on one instance later does not affect the
  // other.
  copy->stateData->mixes = other->stateData->mixes;
  copy->collisionDrawing = other->collisionDrawing;
  copy->skeleton->x = -other->skeleton->x;
  const sk::Bone* root = other->skeleton->bones.empty() ? nullptr : &other->skeleton->bones[0];
  copy->Pose(other->frame, other->skeleton->x, other->skeleton->y, root != nullptr ? root->scaleX : 1,
             root != nullptr ? root->scaleY : 1, other->angle, nullptr, nullptr);
  // The next pose then takes its frame difference as it stands, with no guess that the animation
  // wrapped.
  copy->direction = 0;
  // A later pose at the same frame and place is then skipped, which keeps the attachments just
  // copied from being animated over.
  copy->poseDirty = false;
  return copy;
}

// ---- the object area's hooks ----

CSkeletonInstance* Instance_GetSkeleton(CInstance* inst) {
  // This is the lookup that clears the queue. A skeleton pointer kept from before may be gone
  // afterwards unless a pose is running, so fetch it anew.
  DeleteFreed();
  if (inst == nullptr) return nullptr;
  auto* current = static_cast<CSkeletonInstance*>(inst->skeleton);
  CSprite* s = Sprite_Get(inst->spriteIndex);
  // A sprite replaced or reloaded since has new data: the old instance goes.
  const auto* owner = s != nullptr && s->kind == kSpriteKindSkeleton ? static_cast<CSkeletonSprite*>(s->skeleton)
                                                                      : nullptr;
  // The sprite pointer alone is not enough: a reload can keep the sprite and replace its data, and
  // then only the serial differs.
  if (current != nullptr && current->sprite == s && owner != nullptr && current->serial == owner->serial)
    return current;
  Instance_FreeSkeleton(inst);
  if (s == nullptr || s->kind != kSpriteKindSkeleton || s->skeleton == nullptr ||
      !static_cast<CSkeletonSprite*>(s->skeleton)->IsLoaded())
    return nullptr;
  // Made on first use and kept on the instance until its sprite changes, is reloaded, or the
  // skeleton is freed.
  auto* created = new CSkeletonInstance(s);
  inst->skeleton = created;
  return created;
}

namespace {

// Lets go of the skeleton instance a slot of an instance holds (deleted once
// no pose is running).
void FreeHeld(void** slot) {
  // The holder is cleared before anything is deleted, so it never points to a dead instance.
  // Outside a pose the deletion happens at once.
  auto* s = static_cast<CSkeletonInstance*>(*slot);
  *slot = nullptr;
  if (s != nullptr) g_Freed.push_back(s);
  DeleteFreed();
}

}  // namespace

void Instance_FreeSkeleton(CInstance* inst) {
  if (inst != nullptr) FreeHeld(&inst->skeleton);
}

// Gives the destination its own copies of the source's skeleton and mask skeleton, so the two
// instances never free the same object. Whatever the destination held is released first, and it
// ends up empty where the source has none. The source must not be null.
void Instance_CopySkeleton(CInstance* dest, const CInstance* source) {
  Instance_FreeSkeleton(dest);
  const auto* s = static_cast<const CSkeletonInstance*>(source->skeleton);
  if (s != nullptr) dest->skeleton = CSkeletonInstance::CopyFrom(s);
  Instance_FreeMaskSkeleton(dest);
  const auto* m = static_cast<const CSkeletonInstance*>(source->maskSkeleton);
  if (m != nullptr) dest->maskSkeleton = CSkeletonInstance::CopyFrom(m);
}

namespace {

// The loaded skeleton data of a skeleton sprite; null for any other sprite.
CSkeletonSprite* LoadedSkeleton(CSprite* s) {
  // The kind is checked before the cast, which itself checks nothing.
  if (s == nullptr || s->kind != kSpriteKindSkeleton || s->skeleton == nullptr) return nullptr;
  auto* owner = static_cast<CSkeletonSprite*>(s->skeleton);
  return owner->IsLoaded() ? owner : nullptr;
}

}  // namespace

// Finds the skeleton used for collisions when the instance has a mask sprite with skeleton
// collision. It is kept apart from the drawn skeleton and rebuilt when the mask or its data
// changes. With any other mask, one kept from before is released and the result is null.
CSkeletonInstance* Instance_GetMaskSkeleton(CInstance* inst) {
  // The common case, every box refresh: no mask and nothing kept.
  if (inst == nullptr || (inst->maskIndex < 0 && inst->maskSkeleton == nullptr)) return nullptr;
  CSprite* mask = inst->maskIndex >= 0 ? Sprite_Get(inst->maskIndex) : nullptr;
  CSkeletonSprite* owner = mask != nullptr && mask->collisionKind == kCollisionSkeleton ? LoadedSkeleton(mask) : nullptr;
  auto* current = static_cast<CSkeletonInstance*>(inst->maskSkeleton);
  if (owner == nullptr) {
    Instance_FreeMaskSkeleton(inst);
    return nullptr;
  }
  if (current != nullptr && current->sprite == mask && current->serial == owner->serial) return current;
  Instance_FreeMaskSkeleton(inst);
  inst->maskSkeleton = new CSkeletonInstance(mask);
  // By now current may have been deleted, so it is only compared with null. A first creation
  // leaves the box alone; only a replacement marks it for recalculation.
  if (current != nullptr) {
    // New skeleton data: the box it gave is stale.
    inst->instanceFlags |= kInstBoxDirty;
    inst->MarkMoved();
  }
  return static_cast<CSkeletonInstance*>(inst->maskSkeleton);
}

void Instance_FreeMaskSkeleton(CInstance* inst) {
  if (inst != nullptr) FreeHeld(&inst->maskSkeleton);
}

// Measures a sprite without an instance, by way of a temporary skeleton. The box is left, top,
// right and bottom, and is meaningful only when the result is true.
bool Skeleton_GetSetupBounds(CSprite* sprite, float* box) {
  if (LoadedSkeleton(sprite) == nullptr) return false;
  // A fresh instance stands in the setup pose until it is first posed.
  CSkeletonInstance temporary(sprite);
  if (!temporary.GetSetupAttachmentBounds(box)) return false;
  if (!sk::g_YDown) {
    const float top = box[1];
    box[1] = -box[3];
    box[3] = -top;
  }
  return true;
}

// Same measurement, reduced to a size. The edges are already whole numbers, so adding a half only
// guards the cast: a box from 3 to 10 gives 7.5 and then 7. The outputs stay untouched on failure.
bool Skeleton_GetSetupSize(CSprite* sprite, int32_t* width, int32_t* height) {
  if (LoadedSkeleton(sprite) == nullptr) return false;
  CSkeletonInstance temporary(sprite);
  float box[4];
  if (!temporary.GetSetupAttachmentBounds(box)) return false;
  *width = int32_t(box[2] - box[0] + 0.5f);
  *height = int32_t(box[3] - box[1] + 0.5f);
  return true;
}
