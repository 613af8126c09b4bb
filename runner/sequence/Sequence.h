// Sequences: timeline assets, each a tree of tracks with keyframe stores
// (SequenceTrack.h, KeyframeStore.h), plus its own message-event and moment
// keys; and running sequences (sequence instances), the playback state of one
// sequence element.
//
// The sequence table holds the package's sequences at their chunk positions
// and those made at run time in the next free slots; the running-sequence
// table holds one entry per live sequence element. Both keep their objects
// alive through the object container until they leave the table.
//
// Main thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <utility>
#include <vector>

#include "runner/sequence/SequenceBase.h"

struct RValue;
struct DataPackage_Chunk;
struct SeqCursor;
class IKeyframeStore;
class CSequenceBaseTrack;
class TrackEvalNode;
struct SequenceInstanceMaps;
struct CLayerElement;
class CRoom;
class CInstance;
class CSprite;

// Sequence events handed to CallInstanceEvent.
constexpr int32_t kSequenceEventCreate = 0;
constexpr int32_t kSequenceEventDestroy = 1;
constexpr int32_t kSequenceEventStep = 3;      // subtype 0 step, 1 begin step, 2 end step
constexpr int32_t kSequenceEventCleanUp = 12;
constexpr int32_t kSequenceEventOther = 7;     // subtype 75 system, 76 broadcast
// The sequence members that receive event methods, by event number.
constexpr int32_t kSequenceEventMemberCount = 8;
extern const char* const kSequenceEventMembers[kSequenceEventMemberCount];

// SequencePlaybackMode.
constexpr int32_t kSequencePlayOnce = 0;
constexpr int32_t kSequencePlayLoop = 1;
constexpr int32_t kSequencePlayPingPong = 2;

class CSequence : public CSequenceBaseClass {
public:
    CSequence();
    ~CSequence() override;
    bool Mark() override;

    int32_t index = 0;          // slot in the sequence table
    char* name = nullptr;       // owned
    int32_t playbackMode = 0;   // SequencePlaybackMode
    float playbackSpeed = 30.0f;
    int32_t speedType = 0;      // 0 frames per second, 1 frames per game frame
    float length = 0;           // frames
    float xOrigin = 0, yOrigin = 0;
    float volume = 1.0f;
    // The sequence's own size as the package stores it (the two words after
    // the volume); only UI-layer sequence elements read it, to measure and
    // stretch themselves.
    int32_t width = 0, height = 0;
    bool fromPackage = false;
    IKeyframeStore* messageEvents;  // message-event keyframes
    IKeyframeStore* moments;        // moment keyframes
    CSequenceBaseTrack* lastTrack = nullptr;   // first in list order
    CSequenceBaseTrack* firstTrack = nullptr;
    int32_t eventMethodCount = 0;
    std::vector<std::pair<int32_t, int32_t>> eventMethods;  // event number -> function id
};

class CSequenceInstance : public CSequenceBaseClass {
public:
    CSequenceInstance();
    ~CSequenceInstance() override;
    bool Mark() override;
    void ClearWeakRefs() override;

    int32_t id = -1;                 // slot in the running-sequence table
    TrackEvalNode* evalRoot = nullptr;  // first top-level evaluation node
    int32_t sequence = -1;           // sequence index it plays
    float headPosition = 0;          // frames
    float lastHeadPosition = 0;      // head position before the last advance
    float headDirection = 1;         // 1 forward, -1 backward
    float speedScale = 1;
    float volume = 1;
    bool paused = false;
    bool finished = false;
    bool started = false;
    bool wrapped = false;
    int32_t elementID = -1;          // last layer element found showing it
    SequenceInstanceMaps* maps = nullptr;  // owned; made on first use

    void Pause();
    void Resume();
};

namespace SequenceManager {
// A new sequence in the first free slot of the table, named name (none:
// empty), of length frames.
CSequence* CreateSequence(const char* name = nullptr, float length = 0);
CSequence* GetSequence(int32_t index);       // null when none
bool Contains(const ZBObjectBase* object);   // the pointer stands in the table
CSequence* FindSequenceByName(const char* name);  // the lowest slot's; null when none
// Slots of the sequence table.
int32_t Capacity();
// A new running sequence in the first free slot of the running table.
CSequenceInstance* CreateInstance();
// Empties the first slot holding a run-time sequence; the collector frees it
// once unreachable. Null does nothing.
void DestroySequence(CSequence* sequence);
CSequenceInstance* GetInstance(int32_t id);  // null when none
void DestroyInstance(int32_t id);
// Calls the sequence's event method for the running sequence, when the
// sequence defines it (event types 0 create, 1 destroy, 3 step with subtype
// 0, 1 or 2, 12 clean up).
void CallInstanceEvent(CSequenceInstance* instance, int32_t event, int32_t subtype);
// Calls the event method of every running sequence of the room's sequence
// elements that is neither paused nor finished (step events; other 75, 76).
void DispatchRoomEvents(CRoom* room, int32_t event, int32_t subtype);
// Advances the element's running sequence by one frame (or, in draw mode,
// only evaluates it), evaluates its tracks and queues the keys it crossed.
void UpdateElement(CLayerElement* element, bool drawMode);
// While a room is built from the package: a "Sequence" layer at depth 0
// holding one sequence element, in list order, for each listed id that names
// a loaded sequence; the elements' running sequences are made at room start.
// No layer for an empty list; ids that name no sequence are skipped.
void AddRoomSequences(CRoom* room, const int32_t* ids, int32_t count);
// Drops both tables (a new package, shutdown).
void Clear();
}  // namespace SequenceManager

// The sequence a value names: a sequence object, a sequence name, or a
// sequence index or reference; null when none.
CSequence* Arg_GetSequence(const RValue* args, int i);

bool Sequence_Exists(int32_t index);
const char* Sequence_GetName(int32_t index);  // null when none
int32_t Sequence_FindByName(const char* name);
void Sequence_ListIds(std::vector<int32_t>* out);

// Reads the package's "SEQN" chunk into the sequence table. A chunk whose
// records run past the package, or hold a track of an unknown kind, is
// refused (false, with a console line).
bool Sequence_LoadChunk(const DataPackage_Chunk& chunk);
// Reads one sequence record at the cursor into the sequence; false (cursor
// failed) when the record cannot be read whole.
bool Sequence_LoadRecord(CSequence* sequence, SeqCursor* cursor);
// Turns the function names read with the sequences into method values:
// event members and moment "event" members. Run once the code is bound.
bool Sequence_BindEventMethods();
// At game end: both sequence tables and the curve table.
void Sequence_FreeAll();

// The id of the room layer element (a sequence element) that shows the
// running sequence in the current room, or -1; remembered on the instance.
int32_t SequenceInstance_FindElementId(CSequenceInstance* instance);
// The map of the asynchronous event being dispatched (-1 outside one).
int32_t SequenceInstance_AsyncLoadMap();
// The distinct object indices the sequence's instance tracks create, nested
// sequences included, in the order they are met.
std::vector<int32_t> SequenceGetObjects(CSequence* sequence);
// Applies the playback mode to a head: clamps (once), wraps (loop) or
// reflects (ping-pong, turning the direction).
void Sequence_WrapHead(const CSequence* sequence, float* head, float* direction, bool* finished, bool* wrapped);
// The room's sequence pass of the frame: updates every sequence element,
// then delivers the broadcast messages and moments their heads crossed.
void SequenceRoom_Update(CRoom* room);

// ---- sprites' own sequences ----

// A sprite's sequence from the sequence block at `at` of the package (one
// word, then a sequence record), held for the collector; null, with a
// console line naming the sprite, when the block does not read.
CSequence* Sequence_LoadSpriteSequence(const uint8_t* data, size_t size, size_t at, const char* spriteName);
// Lets go of a sprite's sequence.
void Sequence_ReleaseSpriteSequence(CSequence* sequence);
// The sequence's first track when it is a sprite-frames track, else null.
CSequenceBaseTrack* Sequence_SpriteFramesTrack(const CSequence* sequence);
// The time of the first key of the sprite's own sequence's frames track;
// false when the sprite plays no sequence or the track has no key.
bool Sequence_SpriteFirstKey(const CSprite* sprite, float* time);
// The image index of the sprite-frames key holding head; -1 when none.
float SpriteFramesTrack_KeyFrameAt(CSequenceBaseTrack* track, float head);
// The fractional image index at head, running from a key's image towards
// the next key's; -1 when no key holds head.
float SpriteFramesTrack_FrameAt(CSequenceBaseTrack* track, float head);
// Queues the message keys of a sprite's sequence crossed between previous and
// head, delivered by SpriteMessages_Dispatch with the given id.
void Sequence_QueueSpriteMessages(CSequence* sequence, int32_t id, double gameSpeed, float speedScale,
                                  float direction, float previous, float head);
// Sprite-sequence frames per frame of the owning sequence: the speeds' ratio,
// times fps when the sprite's sequence counts per game frame.
float Sequence_SpriteSequenceRatio(const CSequence* spriteSequence, const CSequence* owner, double fps);
// A head in the sprite's sequence wrapped by its playback mode (the
// direction is not changed: the caller's stays).
float Sequence_WrapSpriteHead(const CSequence* sequence, float t);
// One step of an instance's animation through its sprite's own sequence
// (when its first track is a sprite-frames track): an image_index set from
// outside moves the head to that frame, then the head advances by
// image_speed; false, nothing done, for any other sprite.
bool Sequence_AdvanceInstanceAnimation(CInstance* inst, double fps);
// One step of a sprite layer element whose sprite carries its own sequence:
// the element's head advances and wraps, its image index follows the
// sprite-frames keys and crossed message keys are queued with the element's
// id; false, nothing done, for any other sprite.
bool Sequence_AdvanceSpriteElement(CLayerElement* element, double fps);
// Broadcasts every queued sprite message ("sprite event").
void SpriteMessages_Dispatch();
void SpriteMessages_Reset();
// Pausing and resuming a running sequence pause and resume its voices.
void SequenceLayer_PauseVoices(CSequenceInstance* instance);
void SequenceLayer_ResumeVoices(CSequenceInstance* instance);

// Makes the running sequence's instance tracks that create object (-3: every
// object) use replacement instead: an object index, made by the next walk, or
// an instance id (10000 and up) that stands in at once. The sequence's own
// instance of that object is destroyed.
void SequenceInstance_OverrideObject(CSequenceInstance* instance, int32_t object, int32_t replacement);
// The map of the sequence event being dispatched (-1 outside one).
extern int32_t g_SequenceEventDataMap;
