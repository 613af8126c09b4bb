// The skeleton kit's timelines and animation state: keyed values with
// linear, stepped or bezier curves, tracks of animations with mixing, and the
// events fired between two applies.
#include <math.h>

#include <algorithm>

#include "runner/sequence/SkeletonKit.h"

namespace sk {

namespace {

// Bisection steps for the bezier time: 2^-20 of a key span is far below a frame.
constexpr int kBezierSteps = 20;
// A jump over more loops than this fires the events of this many only.
constexpr float kMaxLoopsFired = 100;

float Bezier(float p0, float p1, float p2, float p3, float t) {
  const float u = 1 - t;
  return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

// The value of channel `c` between key i and i + 1 at time.
float Interpolate(const Timeline& tl, size_t i, int32_t c, float time) {
  const size_t n = size_t(tl.valueCount);
  const float v0 = tl.values[i * n + size_t(c)], v1 = tl.values[(i + 1) * n + size_t(c)];
  const float t0 = tl.times[i], t1 = tl.times[i + 1];
  const Curve& curve = tl.curves[i];
  if (curve.kind == Curve::kStepped) return v0;
  if (curve.kind == Curve::kLinear || t1 <= t0) {
    const float k = t1 > t0 ? (time - t0) / (t1 - t0) : 0;
    return v0 + (v1 - v0) * k;
  }
  const float* p = &curve.points[std::min(c, 3) * 4];
  float lo = 0, hi = 1;
  for (int s = 0; s < kBezierSteps; ++s) {
    const float mid = (lo + hi) / 2;
    if (Bezier(t0, p[0], p[2], t1, mid) < time) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return Bezier(v0, p[1], p[3], v1, (lo + hi) / 2);
}

float ShortestAngle(float from, float to) {
  float d = fmodf(to - from, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

Colour Lerp(const Colour& a, const Colour& b, float k) {
  return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}

// Applies one animation's timelines (not its events) at time with alpha.
void ApplyTimelines(const Animation* animation, Skeleton* skeleton, float time, float alpha, bool attachments) {
  float v[4];
  for (const Timeline& tl : animation->timelines) {
    switch (tl.kind) {
      case kTimelineRotate: {
        if (!tl.Evaluate(time, v)) break;
        Bone& bone = skeleton->bones[size_t(tl.target)];
        const float target = bone.data->rotation + v[0];
        bone.rotation += ShortestAngle(bone.rotation, target) * alpha;
        break;
      }
      case kTimelineTranslate: {
        if (!tl.Evaluate(time, v)) break;
        Bone& bone = skeleton->bones[size_t(tl.target)];
        bone.x += (bone.data->x + v[0] - bone.x) * alpha;
        bone.y += (bone.data->y + v[1] - bone.y) * alpha;
        break;
      }
      case kTimelineScale: {
        if (!tl.Evaluate(time, v)) break;
        Bone& bone = skeleton->bones[size_t(tl.target)];
        bone.scaleX += (bone.data->scaleX * v[0] - bone.scaleX) * alpha;
        bone.scaleY += (bone.data->scaleY * v[1] - bone.scaleY) * alpha;
        break;
      }
      case kTimelineColour: {
        if (!tl.Evaluate(time, v)) break;
        Slot& slot = skeleton->slots[size_t(tl.target)];
        slot.colour = Lerp(slot.colour, Colour{v[0], v[1], v[2], v[3]}, alpha);
        break;
      }
      case kTimelineAttachment: {
        if (!attachments || tl.times.empty() || time < tl.times[0]) break;
        const size_t i = size_t(std::upper_bound(tl.times.begin(), tl.times.end(), time) - tl.times.begin()) - 1;
        Slot& slot = skeleton->slots[size_t(tl.target)];
        const std::string& name = tl.names[i];
        slot.attachment = name.empty() ? nullptr : skeleton->GetAttachment(tl.target, name);
        break;
      }
      default:
        break;
    }
  }
}

// Events passed by an apply, in order: the track and the event key.
using Fired = std::vector<std::pair<int32_t, const Event*>>;

// Queues the event keys with from < time <= to (from < 0 takes keys at 0 too).
void FireRange(Fired* fired, TrackEntry* entry, const Timeline* tl, float from, float to) {
  for (const Event& e : tl->events) {
    if ((e.time > from || (from < 0 && e.time >= 0)) && e.time <= to) fired->push_back({entry->trackIndex, &e});
  }
}

void FireEvents(Fired* fired, TrackEntry* entry) {
  const Timeline* tl = entry->animation->EventTimeline();
  if (tl == nullptr || entry->trackTime <= entry->trackLast) return;
  const float duration = entry->animation->duration;
  if (!entry->loop || duration <= 0) {
    const float end = duration > 0 ? std::min(entry->trackTime, duration) : entry->trackTime;
    if (entry->trackLast < end) FireRange(fired, entry, tl, entry->trackLast, end);
    return;
  }
  // Looping: the rest of the loop the last apply was in, then every loop
  // passed since from its start, the current one up to now.
  const float last = entry->trackLast, now = entry->trackTime;
  const float first = last < 0 ? 0 : floorf(last / duration);
  const float current = floorf(now / duration);
  for (float k = first; k <= current && k - first <= kMaxLoopsFired; k += 1) {
    const float from = (k == first && last >= 0) ? last - k * duration : -1;
    const float to = k == current ? now - k * duration : duration;
    FireRange(fired, entry, tl, from, to);
  }
}

}  // namespace

bool Timeline::Evaluate(float time, float* out) const {
  if (times.empty() || time < times[0]) return false;
  const size_t n = size_t(valueCount);
  const size_t count = times.size();
  if (time >= times[count - 1]) {
    for (size_t c = 0; c < n; ++c) out[c] = values[(count - 1) * n + c];
    return true;
  }
  const size_t i = size_t(std::upper_bound(times.begin(), times.end(), time) - times.begin()) - 1;
  for (int32_t c = 0; c < valueCount; ++c) out[c] = Interpolate(*this, i, c, time);
  return true;
}

const Timeline* Animation::EventTimeline() const {
  for (const Timeline& tl : timelines)
    if (tl.kind == kTimelineEvent) return &tl;
  return nullptr;
}

const Animation* EmptyAnimation() {
  static const Animation* empty = [] {
    Animation* a = new Animation();
    a->name = "<empty>";
    return a;
  }();
  return empty;
}

float AnimationStateData::GetMix(const Animation* from, const Animation* to) const {
  auto it = mixes.find({from, to});
  return it != mixes.end() ? it->second : defaultMix;
}

bool AnimationStateData::SetMix(const std::string& from, const std::string& to, float duration) {
  const Animation* a = data->FindAnimation(from);
  const Animation* b = data->FindAnimation(to);
  if (a == nullptr || b == nullptr) return false;
  mixes[{a, b}] = duration;
  return true;
}

float TrackEntry::AnimationTime() const {
  const float duration = animation->duration;
  if (loop && duration > 0) return fmodf(trackTime, duration);
  return std::min(trackTime, duration);
}

AnimationState::AnimationState(AnimationStateData* d, StateListener l, void* r)
    : data(d), listener(l), rendererObject(r) {}

AnimationState::~AnimationState() {
  for (TrackEntry* e : tracks) delete e;
}

TrackEntry* AnimationState::GetCurrent(int32_t track) const {
  return track >= 0 && size_t(track) < tracks.size() ? tracks[size_t(track)] : nullptr;
}

void AnimationState::Update(float delta) {
  for (TrackEntry* e : tracks) {
    if (e == nullptr) continue;
    e->trackTime += delta * e->timeScale;
    for (TrackEntry* f = e->mixingFrom; f != nullptr; f = f->mixingFrom) f->trackTime += delta * f->timeScale;
    if (e->mixingFrom != nullptr) {
      e->mixTime += delta;
      if (e->mixTime >= e->mixDuration) {
        delete e->mixingFrom;
        e->mixingFrom = nullptr;
      }
    }
  }
}

void AnimationState::Apply(Skeleton* skeleton) {
  Fired fired;
  for (TrackEntry* e : tracks) {
    if (e == nullptr) continue;
    if (e->mixingFrom != nullptr && e->mixDuration > 0) {
      // The outgoing animations first, oldest first, then the new one blended
      // in by how far the mix has come.
      std::vector<TrackEntry*> chain;
      for (TrackEntry* f = e->mixingFrom; f != nullptr; f = f->mixingFrom) chain.push_back(f);
      for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        ApplyTimelines((*it)->animation, skeleton, (*it)->AnimationTime(), 1, true);
      const float alpha = std::min(1.0f, e->mixTime / e->mixDuration);
      ApplyTimelines(e->animation, skeleton, e->AnimationTime(), alpha, alpha >= 0.5f);
    } else {
      ApplyTimelines(e->animation, skeleton, e->AnimationTime(), 1, true);
    }
    FireEvents(&fired, e);
    e->trackLast = e->trackTime;
  }
  // The listener may change tracks (or the whole state's owner may be asked
  // to change): nothing of the loop above is used after this point.
  if (listener == nullptr) return;
  for (const auto& f : fired) listener(this, kEventEvent, f.first, f.second);
}

TrackEntry* AnimationState::SetAnimation(int32_t track, const Animation* animation, bool loop) {
  if (track < 0 || animation == nullptr) return nullptr;
  if (size_t(track) >= tracks.size()) tracks.resize(size_t(track) + 1, nullptr);
  TrackEntry* current = tracks[size_t(track)];
  TrackEntry* entry = new TrackEntry();
  entry->animation = animation;
  entry->trackIndex = track;
  entry->loop = loop;
  if (current != nullptr) {
    entry->mixDuration = data->GetMix(current->animation, animation);
    if (entry->mixDuration > 0) {
      entry->mixingFrom = current;
    } else {
      delete current;
    }
  }
  tracks[size_t(track)] = entry;
  return entry;
}

TrackEntry* AnimationState::SetEmptyAnimation(int32_t track, float mixDuration) {
  TrackEntry* e = SetAnimation(track, EmptyAnimation(), false);
  if (e == nullptr) return nullptr;
  e->mixDuration = mixDuration;
  if (mixDuration <= 0 && e->mixingFrom != nullptr) {
    delete e->mixingFrom;
    e->mixingFrom = nullptr;
  }
  return e;
}

void AnimationState::ClearTrack(int32_t track) {
  if (track < 0 || size_t(track) >= tracks.size()) return;
  delete tracks[size_t(track)];
  tracks[size_t(track)] = nullptr;
}

}  // namespace sk
