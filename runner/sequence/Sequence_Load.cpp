// Reading sequences from the package: the "SEQN" chunk's list of sequence
// records, each with its message-event keys, its tree of track records with
// their keyframe blocks, its event-method entries and its moment keys.
//
// Records carry no lengths of their own, so one record that cannot be read
// whole (it runs past the package, holds a count larger than the bytes left,
// nests tracks too deeply, or names a track kind this runner does not know)
// leaves nothing after it locatable: the whole chunk is refused.
#include <string.h>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/PackageRead.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/KeyframeStore.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceTrack.h"
#include "runner/sequence/Sequence_Read.h"

// Turns the chunk's offset table into CSequence objects: Sequence_LoadChunk places a new sequence
// at each table index, and Sequence_LoadRecord fills it in one forward pass of a shared SeqCursor.
// The cursor's failed flag carries read errors up through ReadTrack, ReadKeyframeBlock and
// ReadKey, so callers test it after a run of reads. The order of the reads is the format itself: a
// word skipped or read twice shifts whatever follows. Keys belong to a local KeyChannelMap until a
// keyframe store accepts them, and DropKeys clears them on the refused paths.
void Sequence_PlaceAt(CSequence* s, int32_t index);

namespace {

// Deeper track trees than this are refused rather than read by recursion.
constexpr int32_t kMaxTrackDepth = 64;
// Message and moment keyframes within this of the sequence's end snap to it.
constexpr float kEndSnap = 0.0002f;

// Five 4-byte words: time, length, stretch, disabled and the channel count. Change it together
// with ReadHeader.
constexpr uint32_t kKeyframeHeaderBytes = 20;
// The smallest channel record is its channel word and one more word, so 8 bytes bound a channel
// count before any key is made.
constexpr uint32_t kMinChannelBytes = 8;

// A refused keyframe's keys go with it.
void DropKeys(KeyChannelMap* map) {
    // With the collector on, dropped keys are left to it; with it off nothing else would free
    // them.
    if (!g_GCEnabled) {
        for (auto& e : *map) delete e.second;
    }
    map->clear();
}

// The two flags take a whole word each in the package, though they are held as bool here.
struct KeyframeHeader {
    float time;
    float length;
    bool stretch;
    bool disabled;
    uint32_t channels;
};

// Fails when the channel count cannot fit in the bytes left: 100 channels need at least 800. The
// callers' channel loops depend on that bound.
bool ReadHeader(SeqCursor* cur, KeyframeHeader* h) {
    h->time = cur->F32();
    h->length = cur->F32();
    h->stretch = cur->U32() != 0;
    h->disabled = cur->U32() != 0;
    h->channels = cur->U32();
    return cur->Fits(h->channels, kMinChannelBytes);
}

// The message-event or moment keyframes of a sequence record.
bool ReadEventKeyframes(SeqCursor* cur, CSequence* s, IKeyframeStore* store, bool moments) {
    const uint32_t count = cur->U32();
    // Bounds the loop before it starts: a count of 1000 needs at least 20000 bytes left.
    if (!cur->Fits(count, kKeyframeHeaderBytes)) return false;
    for (uint32_t k = 0; k < count; ++k) {
        KeyframeHeader h;
        if (!ReadHeader(cur, &h)) return false;
        // Needs s->length, so the record's fields must be read first. With a length of 60, a time
        // of 59.9999 becomes 60, while 59.9 and times past the end stay as they are.
        if (s->length - kEndSnap < h.time && h.time < s->length) h.time = s->length;
        KeyChannelMap map;
        for (uint32_t c = 0; c < h.channels; ++c) {
            const int32_t channel = cur->I32();
            const uint32_t n = cur->U32();
            // The texts take a word each. The keys already read for this keyframe have no other
            // owner yet, so they are dropped before leaving.
            if (!cur->Fits(n, 4)) {
                DropKeys(&map);
                return false;
            }
            CTrackKeyBase* key;
            if (moments) {
                auto* moment = new CMomentEventKey();
                // Without a text, eventName keeps what the constructor gave it.
                if (n > 0) moment->eventName = Seq_CopyText(cur->Text());
                key = moment;
            } else {
                auto* message = new CMessageEventKey();
                std::vector<char*> texts;
                for (uint32_t m = 0; m < n; ++m) texts.push_back(Seq_CopyText(cur->Text()));
                message->SetMessages(std::move(texts));
                key = message;
            }
            key->channel = channel;
            KeyChannelMap_Put(&map, channel, key);
        }
        // Checked once after all channels, so a keyframe with a failed read never reaches the
        // store.
        if (cur->failed) {
            DropKeys(&map);
            return false;
        }
        // Event keyframes are stored with length 0, whatever the header held. A keyframe the store
        // refuses is dropped without failing the record, because its words have been read and the
        // cursor stands at the next one.
        if (!store->AddKeyframe(h.time, 0, h.stretch, h.disabled, map)) DropKeys(&map);
    }
    return true;
}

// One channel record of a track key, after its channel word.
void ReadKey(SeqCursor* cur, CTrackKeyBase* key) {
    // The key's type decides how many words are read, so each case must consume just what its
    // record holds.
    switch (key->keyType) {
        case SEQ_KEY_GRAPHIC: static_cast<CGraphicTrackKey*>(key)->spriteIndex = cur->I32(); break;
        case SEQ_KEY_SEQUENCE: static_cast<CSequenceTrackKey*>(key)->sequenceId = cur->I32(); break;
        case SEQ_KEY_SPRITE_FRAMES: static_cast<CSpriteFramesTrackKey*>(key)->imageIndex = cur->I32(); break;
        case SEQ_KEY_INSTANCE: static_cast<CInstanceTrackKey*>(key)->objectIndex = cur->I32(); break;
        case SEQ_KEY_PARTICLE: static_cast<CParticleTrackKey*>(key)->particleSystemIndex = cur->I32(); break;
        // Only the low byte counts: 0x100 reads as false, 0x101 as true.
        case SEQ_KEY_BOOL: static_cast<CBoolTrackKey*>(key)->value = (cur->U32() & 0xFF) != 0; break;
        case SEQ_KEY_STRING: static_cast<CStringTrackKey*>(key)->value = Seq_CopyText(cur->Text()); break;
        case SEQ_KEY_AUDIO: {
            auto* a = static_cast<CAudioTrackKey*>(key);
            a->soundIndex = cur->I32();
            a->emitterIndex = cur->I32();
            a->playbackMode = cur->I32();
            break;
        }
        case SEQ_KEY_TEXT: {
            auto* t = static_cast<CTextTrackKey*>(key);
            t->text = Seq_CopyText(cur->Text());
            // Wrapping is on for exactly 1; a stored 2 turns it off.
            t->wrap = cur->I32() == 1;
            t->alignment = cur->I32();
            t->fontIndex = cur->I32();
            break;
        }
        case SEQ_KEY_REAL:
        case SEQ_KEY_COLOUR:
        case SEQ_KEY_AUDIO_EFFECT: {
            auto* c = static_cast<CCurveTrackKey*>(key);
            // Read as raw bits because the three kinds share this word: a colour keeps it
            // unchanged, the others take it as a float, so 0x3F800000 becomes 1.0.
            const uint32_t value = cur->U32();
            if (key->keyType == SEQ_KEY_COLOUR) {
                static_cast<CColorTrackKey*>(key)->value = value;
            } else {
                float f;
                memcpy(&f, &value, 4);
                if (key->keyType == SEQ_KEY_REAL) static_cast<CRealTrackKey*>(key)->value = f;
                else static_cast<CAudioEffectTrackKey*>(key)->value = f;
            }
            c->embeddedFlag = cur->I32();
            c->curveIndex = cur->I32();
            // Curve data follows in the stream only when the flag is set. After a failed read the
            // flag itself means nothing, so no curve is tried.
            if (c->embeddedFlag != 0 && !cur->failed) {
                c->embedded = AnimCurve_LoadEmbedded(cur, false);
                if (c->embedded != nullptr) GC_WriteBarrier(c, c->embedded);
            }
            break;
        }
        // The size of a key of an unknown type is unknown too, so reading cannot go on.
        default: cur->failed = true; break;
    }
}

// Expects the track's tags to be set, since a link tag decides which store receives the keys, and
// a track type that has a key type. ReadTrack sees to both.
bool ReadKeyframeBlock(SeqCursor* cur, CSequenceBaseTrack* track) {
    // The block begins on a four-byte boundary: position 13 moves on to 16, and 16 stays.
    cur->Align4();
    // These three kinds have an interpolation word ahead of the keyframe count; for the others the
    // count comes first.
    if (track->type == SEQ_TRACK_REAL || track->type == SEQ_TRACK_COLOUR || track->type == SEQ_TRACK_AUDIO_EFFECT) {
        static_cast<CSequenceParameterTrack*>(track)->interpolation = cur->I32();
    }
    IKeyframeStore* store = track->GetLinkedKeyframeStore();
    const int32_t keyType = SequenceTrack_KeyTypeOf(track->type);
    // A link to a track of another kind would put these keys in a store of
    // another key type, where every reader takes them for its own kind; such
    // keys stay in the track's own store.
    if (store == nullptr || store->keyType != keyType) store = track->GetKeyframeStore();
    const uint32_t count = cur->U32();
    if (!cur->Fits(count, kKeyframeHeaderBytes)) return false;
    for (uint32_t k = 0; k < count; ++k) {
        KeyframeHeader h;
        if (!ReadHeader(cur, &h)) return false;
        KeyChannelMap map;
        for (uint32_t c = 0; c < h.channels && !cur->failed; ++c) {
            const int32_t channel = cur->I32();
            CTrackKeyBase* key = TrackKey_Create(keyType);
            key->channel = channel;
            ReadKey(cur, key);
            // Put in the map before the failure check, so that DropKeys also reaches a key that
            // was only partly read.
            KeyChannelMap_Put(&map, channel, key);
        }
        if (cur->failed) {
            DropKeys(&map);
            return false;
        }
        // Gathered while the map still holds the keys, but reported to the collector only once the
        // store has accepted the keyframe.
        std::vector<CAnimCurve*> curves;
        if (keyType == SEQ_KEY_REAL) {
            for (auto& e : map)
                if (CAnimCurve* c = AnimCurveManager::Get(static_cast<CCurveTrackKey*>(e.second)->curveIndex)) curves.push_back(c);
        }
        if (!store->AddKeyframe(h.time, h.length, h.stretch, h.disabled, map)) {
            DropKeys(&map);
            continue;
        }
        // A table curve a real key follows lives as long as the store.
        for (CAnimCurve* c : curves) GC_WriteBarrier(store, c);
    }
    return true;
}

// Returns null only when refused before a track exists, always with cur->failed set. Later
// failures return the partly read track, so that the caller can link it into the tree and it keeps
// an owner.
CSequenceBaseTrack* ReadTrack(SeqCursor* cur, int32_t depth) {
    // Top-level tracks have depth 0, so depth 64 is still read and 65 is refused.
    if (depth > kMaxTrackDepth) {
        Console_Printf("SEQN: tracks nested more than %d deep\n", kMaxTrackDepth);
        cur->failed = true;
        return nullptr;
    }
    const char* typeName = cur->Text();
    if (cur->failed) return nullptr;
    // The first two characters are a prefix and are skipped: "XYabc" is looked up as "abc". The
    // length test keeps the pointer from passing the end of a shorter name.
    const int32_t type = typeName != nullptr && strlen(typeName) >= 2 ? SequenceTrack_KindFromName(typeName + 2) : -1;
    if (type < 0) {
        Console_Printf("SEQN: a track of unknown type \"%s\" at offset %zu\n", typeName != nullptr ? typeName : "",
                       cur->pos - 4);
        cur->failed = true;
        return nullptr;
    }
    CSequenceBaseTrack* track = SequenceTrack_Create(type);
    track->name = Seq_CopyText(cur->Text());
    track->subType = cur->I32();
    track->traits = cur->I32();
    track->creationFlag = cur->U32() != 0;
    const uint32_t tags = cur->U32();
    const uint32_t resources = cur->U32();
    // All three counts stand ahead of the lists they describe, so each is checked later, just
    // before its own list.
    const uint32_t children = cur->U32();
    if (!cur->Fits(tags, 4)) return track;
    for (uint32_t t = 0; t < tags; ++t) {
        const uint32_t tagKind = cur->U32();
        // Only a link tag has a word after its kind. An unlisted kind is passed over as a single
        // word.
        if (tagKind == kTrackTagLink) track->SetTag(kTrackTagLink, new TagLink(cur->I32()));
        else if (tagKind == kTrackTagInvisible) track->SetTag(kTrackTagInvisible, new TagInvisible());
        else if (tagKind == kTrackTagDisable) track->SetTag(kTrackTagDisable, new TagDisable());
    }
    if (!cur->Fits(resources, 4)) return track;
    for (uint32_t r = 0; r < resources && !cur->failed; ++r) {
        const char* resourceType = cur->Text();
        if (resourceType == nullptr || strcmp(resourceType, "KWAnimCurve") != 0) continue;
        if (CAnimCurve* curve = AnimCurve_LoadEmbedded(cur, true)) {
            track->ownedCurves.push_back(curve);
            GC_WriteBarrier(track, curve);
        }
    }
    // A child needs at least the eight words read above, from type name to child count: 32 bytes.
    if (!cur->Fits(children, 32)) return track;
    for (uint32_t c = 0; c < children && !cur->failed; ++c) {
        if (CSequenceBaseTrack* child = ReadTrack(cur, depth + 1)) track->AppendChild(child);
    }
    // Keyframes come after the whole child subtree, and only for track types that have a key type.
    if (!cur->failed && SequenceTrack_KeyTypeOf(type) >= 0) ReadKeyframeBlock(cur, track);
    return track;
}

}  // namespace

// Fills s in record order: fields, message events, tracks, event methods, moments. On failure s
// keeps what was read so far.
bool Sequence_LoadRecord(CSequence* s, SeqCursor* cur) {
    if (s == nullptr || cur == nullptr) return false;
    s->name = Seq_CopyText(cur->Text());
    s->playbackMode = cur->I32();
    s->playbackSpeed = cur->F32();
    s->speedType = cur->I32();
    s->length = cur->F32();
    s->xOrigin = float(cur->I32());
    s->yOrigin = float(cur->I32());
    s->volume = cur->F32();
    s->width = cur->I32();
    s->height = cur->I32();
    if (cur->failed || !ReadEventKeyframes(cur, s, s->messageEvents, false)) return false;
    const uint32_t tracks = cur->U32();
    if (!cur->Fits(tracks, 32)) return false;
    for (uint32_t t = 0; t < tracks && !cur->failed; ++t) {
        CSequenceBaseTrack* track = ReadTrack(cur, 0);
        // A null track comes with cur->failed set, so the final check refuses the record.
        if (track == nullptr) break;
        TrackList_Append(&s->firstTrack, &s->lastTrack, track);
        GC_WriteBarrier(s, track);
    }
    const uint32_t methods = cur->U32();
    if (!cur->Fits(methods, 8)) return false;
    for (uint32_t m = 0; m < methods; ++m) {
        const int32_t event = cur->I32();
        const char* function = cur->Text();
        if (function == nullptr || function[0] == '\0') continue;
        // Counts entries that name a function, even those not kept below. Named entries for events
        // 5, 5 and -1 count 3 but leave a single pair in eventMethods.
        ++s->eventMethodCount;
        int32_t id = -1;
        if (event == -1 || !Function_FindIdByName(function, &id)) continue;
        bool replaced = false;
        // A later entry for the same event replaces the earlier function, so an event appears
        // once.
        for (auto& e : s->eventMethods) {
            if (e.first != event) continue;
            e.second = id;
            replaced = true;
        }
        if (!replaced) s->eventMethods.push_back({event, id});
    }
    if (cur->failed || !ReadEventKeyframes(cur, s, s->moments, true)) return false;
    return !cur->failed;
}

// Stops at the first unreadable sequence and returns false; sequences placed before it, and the
// failed one itself, stay placed.
bool Sequence_LoadChunk(const DataPackage_Chunk& chunk) {
    SeqCursor cur;
    uint32_t count = 0;
    size_t table = 0;
    if (!SeqCursor_OpenTable(chunk, "sequences", &cur, &count, &table)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = cur.RecordOffset(table, i);
        auto* s = new CSequence();
        Sequence_PlaceAt(s, int32_t(i));
        // Offset 0 marks an empty entry. It still gets a blank sequence, so that with offsets 400,
        // 0 and 900 the last one keeps index 2.
        if (offset != 0) {
            cur.pos = offset;
            if (!Sequence_LoadRecord(s, &cur)) {
                Console_Printf("SEQN: sequence %u (offset %u) cannot be read: it runs past the end of the game "
                               "file or holds records that do not fit it\n",
                               i, offset);
                return false;
            }
        }
        s->fromPackage = true;
    }
    return true;
}
