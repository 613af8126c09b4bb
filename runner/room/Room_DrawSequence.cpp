// Drawing a sequence element: its running sequence evaluated for drawing,
// then its tracks walked beside their evaluation nodes, each node's matrix
// applied over its parent's; graphic tracks draw their key's sprite, instance
// tracks the instances the sequence drives, particle tracks the systems it
// made, nested sequences their own tracks.
#include <math.h>
#include <string.h>

#include <algorithm>

#include "runner/gfx/Graphics.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room_Draw.h"
#include "runner/room/Room_Layers.h"
#include "runner/run/MainLoop.h"
#include "runner/sequence/Particle.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceTrack.h"
#include "runner/sequence/Skeleton.h"
#include "runner/sequence/Sequence_Player.h"
#include "runner/sprite/Sprite.h"
#include "runner/sequence/TrackEvalNode.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteDraw.h"

namespace {

constexpr int32_t kMaxNesting = 32;

struct SequenceDraw {
    CLayer* layer;
    CLayerElement* element;
    CSequenceInstance* instance;
};

bool IsParameterKind(int32_t type) {
    return (type >= SEQ_TRACK_REAL && type <= SEQ_TRACK_STRING) || type == SEQ_TRACK_AUDIO_EFFECT;
}

// The element's blend colour times the node's colour factors, and its alpha.
void NodeColour(const SequenceDraw& d, const TrackEvalNode* node, uint32_t* colour, float* alpha) {
    const uint32_t blend = uint32_t(d.element->sequence.blendColour);
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        const float factor = node->colourMultiply[c] + node->colourAdd[c];
        const float v = float((blend >> (8 * c)) & 0xFF) * factor;
        out |= uint32_t(std::min(255.0f, std::max(0.0f, v))) << (8 * c);
    }
    *colour = out;
    *alpha = std::min(1.0f, std::max(0.0f, (node->colourMultiply[3] + node->colourAdd[3]) * d.element->sequence.alpha));
}

// A frame number truncated and wrapped into 0..frames-1 (negative ones
// counting from the end).
int32_t WrapFrame(float f, int32_t frames) {
    int32_t i = int32_t(f) % frames;
    if (i < 0) i += frames;
    return i;
}

void DrawGraphic(const SequenceDraw& d, const TrackEvalNode* node, CSequenceBaseTrack* t, const CSequence* sequence,
                 float head) {
    IKeyframeStore* store = t->GetLinkedKeyframeStore();
    const int32_t k = Sequence_ActiveKeyframe(store, head, sequence->length);
    if (k < 0) return;
    const Keyframe* key = store->keyframes[size_t(k)];
    const CTrackKeyBase* channel = key->FirstChannelKey();
    if (channel == nullptr || channel->keyType != SEQ_KEY_GRAPHIC) return;
    CSprite* sprite = Sprite_Get(static_cast<const CGraphicTrackKey*>(channel)->spriteIndex);
    if (sprite == nullptr) return;
    float image = 0;
    const int32_t frames = sprite->frameCount;
    if (frames >= 2) {
        const CSequence* own = sprite->sequence;
        float f = 0;
        if (own == nullptr) {
            const float t0 = std::min(std::max(head, key->time), key->time + key->length) - key->time;
            float speed = sprite->playbackSpeed != 0 ? sprite->playbackSpeed : 1;
            if (sprite->playbackSpeedType == 0 && sequence->playbackSpeed != 0) speed /= sequence->playbackSpeed;
            f = speed * t0;
            if ((node->flags & kNodeFlagImageSpeed) != 0 && node->imageFrames >= 0) f = node->imageFrames * speed;
        }
        if ((node->flags & kNodeFlagImageIndex) != 0) {
            image = std::min(std::max(node->imageindex, 0.0f), float(frames - 1));
        } else if (own != nullptr) {
            // The sprite's own sequence times its frames, from the head the
            // evaluation finds for it (a stretched key reaches to the next).
            const Keyframe* next = size_t(k) + 1 < store->keyframes.size() ? store->keyframes[size_t(k) + 1] : nullptr;
            f = Sequence_SpriteSequenceHead(node, key, next, sprite, sequence, head);
            CSequenceBaseTrack* framesTrack = Sequence_SpriteFramesTrack(own);
            image = framesTrack != nullptr ? SpriteFramesTrack_KeyFrameAt(framesTrack, f) : float(WrapFrame(f, frames));
        } else {
            image = float(WrapFrame(f, frames));
        }
    }
    uint32_t colour;
    float alpha;
    NodeColour(d, node, &colour, &alpha);
    // A nine-slice sprite takes the node's scale as its drawn size, not
    // through the matrix, so that its borders keep their width.
    float sx = 1, sy = 1, saved[16];
    bool rescaled = false;
    if (sprite->nineSlice != nullptr && sprite->nineSlice->enabled) {
        const float l1 = sqrtf(node->matrix[0] * node->matrix[0] + node->matrix[1] * node->matrix[1]);
        const float l2 = sqrtf(node->matrix[4] * node->matrix[4] + node->matrix[5] * node->matrix[5]);
        auto unit = [](float l) { return l >= 0.999f && l <= 1.001f; };
        if ((!unit(l1) || !unit(l2)) && l1 > 0 && l2 > 0) {
            float world[16];
            GR_GetMatrix(MATRIX_WORLD, saved);
            memcpy(world, saved, sizeof world);
            world[0] /= l1;
            world[1] /= l1;
            world[4] /= l2;
            world[5] /= l2;
            GR_SetMatrix(MATRIX_WORLD, world);
            sx = l1;
            sy = l2;
            rescaled = true;
        }
    }
    sprite->DrawExt(image, float(sprite->originX) * sx + d.layer->xOffset, float(sprite->originY) * sy + d.layer->yOffset,
                    sx, sy, 0, colour, alpha);
    if (rescaled) GR_SetMatrix(MATRIX_WORLD, saved);
}

// A particle track draws the system its evaluation made for this path.
void DrawParticles(const SequenceDraw& d, const TrackEvalNode* node, CSequenceBaseTrack* t) {
    if (d.instance->maps == nullptr) return;
    TrackStackHold hold(t);
    auto found = d.instance->maps->particles.find(SequenceTrackStack_CopyPath());
    if (found == d.instance->maps->particles.end() || found->second.system == -1) return;
    uint32_t colour;
    float alpha;
    NodeColour(d, node, &colour, &alpha);
    ParticleSystem_Draw(found->second.system, colour, alpha);
}

void DrawInstances(const SequenceDraw& d, CSequenceBaseTrack* t, const CSequence* sequence, float head) {
    IKeyframeStore* store = t->GetLinkedKeyframeStore();
    const int32_t k = Sequence_ActiveKeyframe(store, head, sequence->length);
    if (k < 0 || d.instance->maps == nullptr) return;
    Keyframe* key = store->keyframes[size_t(k)];
    TrackStackHold keyHold(key);
    float saved[16], identity[16];
    GR_GetMatrix(MATRIX_WORLD, saved);
    SeqMatrix_Identity(identity);
    GR_SetMatrix(MATRIX_WORLD, identity);
    for (auto& e : key->channels) {
        if (e.second == nullptr) continue;
        TrackStackHold channelHold(e.second);
        auto found = d.instance->maps->instances.find(SequenceTrackStack_CopyPath());
        if (found == d.instance->maps->instances.end()) continue;
        CInstance* inst = Instance_FindById(found->second.instanceId);
        if (inst == nullptr || (inst->instanceFlags & kInstDrawnBySequence) == 0) continue;
        if ((inst->instanceFlags & (kInstNotLive | kInstVisible)) != kInstVisible) continue;
        if (inst->objectRecord != nullptr && inst->objectRecord->HasEvent(EVENT_DRAW, 0)) {
            // The draw event's own drawing belongs to the track's instance.
            CInstance* previous = Draw_CurrentInstance;
            Draw_CurrentInstance = inst;
            Event_PerformOnInstance(inst, inst, EVENT_DRAW, 0);
            Draw_CurrentInstance = previous;
        } else {
            Room_DrawInstanceSprite(inst);
        }
    }
    GR_SetMatrix(MATRIX_WORLD, saved);
}

void DrawText(const SequenceDraw& d, const TrackEvalNode* node, CSequenceBaseTrack* t, const CSequence* sequence,
              float head) {
    IKeyframeStore* store = t->GetLinkedKeyframeStore();
    const int32_t k = Sequence_ActiveKeyframe(store, head, sequence->length);
    if (k < 0) return;
    const CTextTrackKey* key = nullptr;
    for (auto& e : store->keyframes[size_t(k)]->channels) {
        if (e.second != nullptr && e.second->keyType == SEQ_KEY_TEXT) {
            key = static_cast<const CTextTrackKey*>(e.second);
            break;
        }
    }
    if (key == nullptr || key->text == nullptr) return;
    uint32_t colour;
    float alpha;
    NodeColour(d, node, &colour, &alpha);
    auto set = [&](int p) { return (node->setMask & (uint64_t(1) << p)) != 0; };
    Draw_TextBlock(key->text, key->fontIndex, colour, alpha, set(20) ? node->frameSizeX : -1,
                   set(20) ? node->frameSizeY : -1, key->alignment, key->wrap, set(21) ? node->characterSpacing : 0,
                   set(22) ? node->lineSpacing : 0, set(23) ? node->paragraphSpacing : 0, node->textEffects, true,
                   true);
}

void DrawTrackList(const SequenceDraw& d, TrackEvalNode* nodes, CSequenceBaseTrack* last, const CSequence* sequence,
                   float head, float previous, int32_t depth);

// Nesting of clip masks being drawn: the stencil value inside the current
// one. It stays raised while a clip mask's parts draw, so that a clip mask in
// a subject tests and marks the stencil one level further in.
int32_t g_clipDepth = 0;

// Render state values of the device encoding.
constexpr uint32_t kCompareEqual = 3, kCompareGreater = 5;
constexpr uint32_t kStencilKeep = 1, kStencilIncrement = 7, kStencilDecrement = 8;

// The states a clip mask sets.
constexpr int kClipStates[] = {RS_ALPHATESTENABLE, RS_ALPHAREF,   RS_ALPHAFUNC,        RS_STENCILENABLE, RS_STENCILFUNC,
                               RS_STENCILREF,      RS_STENCILPASS, RS_COLORWRITEENABLE, RS_ZWRITEENABLE};
constexpr size_t kClipStateCount = sizeof kClipStates / sizeof kClipStates[0];

// A mask pass tests the stencil against reference and applies passOp where it
// holds: the first pass raises depth to depth + 1, the last lowers it back.
void SetMaskPassStates(uint32_t passOp, int32_t reference) {
    RenderStateManager::SetState(RS_ALPHATESTENABLE, 1);
    RenderStateManager::SetState(RS_ALPHAREF, 0);
    RenderStateManager::SetState(RS_ALPHAFUNC, kCompareGreater);
    RenderStateManager::SetState(RS_STENCILENABLE, 1);
    RenderStateManager::SetState(RS_STENCILFUNC, kCompareEqual);
    RenderStateManager::SetState(RS_STENCILREF, uint32_t(reference));
    RenderStateManager::SetState(RS_STENCILPASS, passOp);
    RenderStateManager::SetState(RS_COLORWRITEENABLE, 0);
    RenderStateManager::SetState(RS_ZWRITEENABLE, 0);
}

void RestoreFromPushed(std::initializer_list<int> states) {
    for (int s : states) RenderStateManager::SetState(s, RenderStateManager::PeekPrevState(s));
}

// A clip mask: its subject shows only where its mask draws, through the
// stencil buffer (incremented by the mask, tested by the subject, then
// decremented again so that enclosing masks keep their values). Nested in an
// enclosing subject, the stencil holds the nesting depth wherever every
// enclosing mask drew, so the inner mask marks, and the inner subject shows,
// only inside all of them.
void DrawClipMask(const SequenceDraw& d, TrackEvalNode* node, CSequenceBaseTrack* t, const CSequence* sequence,
                  float head, float previous, int32_t depth) {
    CSequenceBaseTrack *mask = nullptr, *subject = nullptr;
    TrackEvalNode *maskNode = nullptr, *subjectNode = nullptr;
    TrackEvalNode* n = node->firstChild;
    for (CSequenceBaseTrack* c = t->lastChild; c != nullptr && (mask == nullptr || subject == nullptr); c = c->prevSibling) {
        if (IsParameterKind(c->type) || !c->IsEnabled()) continue;
        if (c->type == SEQ_TRACK_CLIP_MASK_MASK && mask == nullptr) {
            mask = c;
            maskNode = n;
        } else if (c->type == SEQ_TRACK_CLIP_MASK_SUBJECT && subject == nullptr) {
            subject = c;
            subjectNode = n;
        }
        if (n != nullptr) n = n->nextSibling;
    }
    if (mask == nullptr || subject == nullptr || maskNode == nullptr || subjectNode == nullptr) return;
    const int32_t level = g_clipDepth;
    const bool outermost = level == 0;
    // An inner clip mask runs inside a pass of the enclosing one, whose states
    // are put back when it is done: left as its own last pass set them, the
    // rest of the enclosing subject would write no colour and test the inner
    // level's reference, drawing nothing.
    uint32_t enclosing[kClipStateCount];
    if (outermost) RenderStateManager::PushState();
    else for (size_t i = 0; i < kClipStateCount; ++i) enclosing[i] = RenderStateManager::GetState(kClipStates[i]);
    auto drawPart = [&](CSequenceBaseTrack* part, TrackEvalNode* partNode) {
        TrackStackHold hold(part);
        DrawTrackList(d, partNode->firstChild, part->lastChild, sequence, head, previous, depth);
    };
    g_clipDepth = level + 1;
    SetMaskPassStates(kStencilIncrement, level);
    drawPart(mask, maskNode);
    // The subject draws with the writes and alpha test the outermost clip mask
    // found, at every level: an inner subject left with the mask pass's writes
    // off would show nowhere.
    RestoreFromPushed({RS_COLORWRITEENABLE, RS_ZWRITEENABLE, RS_ALPHATESTENABLE, RS_ALPHAREF, RS_ALPHAFUNC});
    RenderStateManager::SetState(RS_STENCILREF, uint32_t(level + 1));
    RenderStateManager::SetState(RS_STENCILPASS, kStencilKeep);
    drawPart(subject, subjectNode);
    SetMaskPassStates(kStencilDecrement, level + 1);
    drawPart(mask, maskNode);
    g_clipDepth = level;
    if (outermost) RenderStateManager::PopState(false);
    else for (size_t i = 0; i < kClipStateCount; ++i) RenderStateManager::SetState(kClipStates[i], enclosing[i]);
}

// A nested sequence track draws the sequence its key at the head names, at
// the local head that key's span gives. The key, its channel key and the
// nested sequence go on the track stack as the evaluation put them there, so
// that the instances and particle systems of the nested tracks are found
// under the same paths.
void DrawNested(const SequenceDraw& d, TrackEvalNode* node, CSequenceBaseTrack* t, const CSequence* sequence,
                float head, float previous, int32_t depth) {
    if (depth >= kMaxNesting) return;
    IKeyframeStore* store = t->GetLinkedKeyframeStore();
    const int32_t k = Sequence_ActiveKeyframe(store, head, sequence->length);
    if (k < 0) return;
    Keyframe* key = store->keyframes[size_t(k)];
    CTrackKeyBase* channel = key->FirstChannelKey();
    if (channel == nullptr || channel->keyType != SEQ_KEY_SEQUENCE) return;
    CSequence* nested = SequenceManager::GetSequence(static_cast<const CSequenceTrackKey*>(channel)->sequenceId);
    if (nested == nullptr) return;
    TrackStackHold keyHold(key);
    TrackStackHold channelHold(channel);
    TrackStackHold nestedHold(nested);
    const float start = key->time;
    float span = key->length;
    if (key->stretch) {
        span = (size_t(k) + 1 < store->keyframes.size() ? store->keyframes[size_t(k) + 1]->time : sequence->length) -
               start;
    }
    if (head < start || head >= start + span) return;
    float ratio = 1;
    if (sequence->playbackSpeed != 0) {
        ratio = nested->playbackSpeed;
        if (sequence->speedType == 0) ratio /= sequence->playbackSpeed;
    }
    if ((node->flags & kNodeFlagImageSpeed) != 0) ratio *= node->imagespeed;
    auto local = [&](float h) { return (std::min(std::max(h, start), start + span - 1) - start) * ratio; };
    float localHead = local(head);
    const float localPrevious = local(previous);
    float direction = head < previous ? -1.0f : 1.0f;
    bool finished, wrapped;
    Sequence_WrapHead(nested, &localHead, &direction, &finished, &wrapped);
    DrawTrackList(d, node->firstChild, nested->lastTrack, nested, localHead, localPrevious, depth + 1);
}

void DrawTrackList(const SequenceDraw& d, TrackEvalNode* nodes, CSequenceBaseTrack* last, const CSequence* sequence,
                   float head, float previous, int32_t depth) {
    TrackEvalNode* node = nodes;
    for (CSequenceBaseTrack* t = last; t != nullptr; t = t->prevSibling) {
        if (IsParameterKind(t->type) || !t->IsEnabled()) continue;
        if (!t->IsVisible() || node == nullptr) {
            if (node != nullptr) node = node->nextSibling;
            continue;
        }
        TrackStackHold trackHold(t);
        if (t->type != SEQ_TRACK_CLIP_MASK_MASK && t->type != SEQ_TRACK_CLIP_MASK_SUBJECT) {
            float saved[16], world[16];
            GR_GetMatrix(MATRIX_WORLD, saved);
            SeqMatrix_Multiply(node->matrix, saved, world);
            GR_SetMatrix(MATRIX_WORLD, world);
            switch (t->type) {
                case SEQ_TRACK_GRAPHIC: DrawGraphic(d, node, t, sequence, head); break;
                case SEQ_TRACK_INSTANCE: DrawInstances(d, t, sequence, head); break;
                case SEQ_TRACK_SEQUENCE: DrawNested(d, node, t, sequence, head, previous, depth); break;
                case SEQ_TRACK_TEXT: DrawText(d, node, t, sequence, head); break;
                case SEQ_TRACK_PARTICLE: DrawParticles(d, node, t); break;
                case SEQ_TRACK_CLIP_MASK: DrawClipMask(d, node, t, sequence, head, previous, depth); break;
                default: break;
            }
            if (t->lastChild != nullptr) DrawTrackList(d, node->firstChild, t->lastChild, sequence, head, previous, depth);
            GR_SetMatrix(MATRIX_WORLD, saved);
        }
        node = node->nextSibling;
    }
}

}  // namespace

void Draw_SequenceElement(const DrawRegion&, CLayer* layer, CLayerElement* element) {
    SequenceManager::UpdateElement(element, true);
    CSequenceInstance* instance = SequenceManager::GetInstance(element->sequence.sequenceInstance);
    if (instance == nullptr || instance->evalRoot == nullptr) return;
    CSequence* sequence = SequenceManager::GetSequence(instance->sequence);
    if (sequence == nullptr) return;
    const auto& e = element->sequence;
    float saved[16];
    GR_GetMatrix(MATRIX_WORLD, saved);
    float world[16];
    memcpy(world, saved, sizeof world);
    if (e.x != 0 || e.y != 0 || e.angle != 0 || e.xScale != 1 || e.yScale != 1) {
        float m[16];
        SeqMatrix_Identity(m);
        Matrix_ComposeTransform(m, e.x, e.y, e.angle, e.xScale, e.yScale, 0, 0);
        SeqMatrix_Multiply(m, saved, world);
    }
    if (sequence->xOrigin != 0 || sequence->yOrigin != 0) {
        float origin[16];
        SeqMatrix_Identity(origin);
        origin[12] = -sequence->xOrigin;
        origin[13] = -sequence->yOrigin;
        SeqMatrix_Multiply(origin, world, world);
    }
    GR_SetMatrix(MATRIX_WORLD, world);
    {
        TrackStackHold hold(sequence);
        SequenceDraw d{layer, element, instance};
        DrawTrackList(d, instance->evalRoot, sequence->lastTrack, sequence, instance->headPosition,
                      instance->lastHeadPosition, 0);
    }
    GR_SetMatrix(MATRIX_WORLD, saved);
}
