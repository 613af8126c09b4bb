// Sprite load requests: one background load of a sprite from a file or URL,
// carried through the texture load manager's sprite-request list.
//
// The sprite loader fills a request with the file's bytes and decoded image
// and moves it to the apply state; for a skeleton source the skeleton loader
// fills in its texts and atlas page files and moves it to the page-fetch
// state, after which the pages are read and decoded here. Each frame the
// manager's update advances every request by one state; a finished request
// posts an image-loaded event (other-event subtype 60) with "filename",
// "id" (the sprite), "http_status" and "status", and is destroyed.
//
// The list and the requests' fields are guarded by "TextureLoadMutex".
#pragma once

#include <atomic>
#include <stdint.h>

struct TexturePageEntry;

// Request states; see TextureLoadManager::StepSpriteRequest.
enum SpriteLoadState : int32_t {
  SPRITELOAD_NEW = 0,
  SPRITELOAD_QUEUED = 1,        // waits for the sprite or skeleton loader
  SPRITELOAD_FETCH_PAGES = 2,   // set by the skeleton loader
  SPRITELOAD_READING_PAGES = 3,
  SPRITELOAD_DECODE_PAGES = 4,
  SPRITELOAD_DECODING_PAGES = 5,
  SPRITELOAD_APPLY = 6,         // set by the loaders once the images are in
  SPRITELOAD_APPLIED = 7,
  SPRITELOAD_CANCELLED = 8,
  SPRITELOAD_ABANDONED = 9,
  SPRITELOAD_REPORTED = 10,
  SPRITELOAD_FINISHED = 11,     // removed and destroyed by the next update
  SPRITELOAD_NOTHING = 12,      // no sprite to fill or nothing to load: status -3
  SPRITELOAD_FETCH_FAILED = 13, // status -4
  SPRITELOAD_DECODE_FAILED = 14,// status -5
  SPRITELOAD_APPLY_FAILED = 15, // status -6
};

// The image-loaded event: other-event subtype 60.
constexpr int32_t kImageLoadedEvent = 60;

// Status values of the image-loaded event.
constexpr int kSpriteLoadOk = 0;
constexpr int kSpriteLoadCancelled = -2;
constexpr int kSpriteLoadNothing = -3;
constexpr int kSpriteLoadFetchFailed = -4;
constexpr int kSpriteLoadDecodeFailed = -5;
constexpr int kSpriteLoadApplyFailed = -6;

// Posts the image-loaded event of a load that made no sprite: "id" -1,
// "http_status" 0 and the status.
void SpriteLoad_PostFailure(const char* source, int status);

// One atlas page of a skeleton source.
struct SpriteLoadPage {
  uint8_t* bytes;     // the page file, or null when missing (engine block)
  uint32_t length;
  uint8_t* pixels;    // decoded RGBA8, or null (engine block)
  int width, height;
};

struct SpriteLoadRequest {
  SpriteLoadRequest(const char* source, int32_t sprite, int32_t frameCount, int32_t xOrigin, int32_t yOrigin,
                    bool prefetch);
  ~SpriteLoadRequest();
  SpriteLoadRequest(const SpriteLoadRequest&) = delete;
  SpriteLoadRequest& operator=(const SpriteLoadRequest&) = delete;

  int32_t id;          // from a counter starting at 0, back to 0 after the largest
  int32_t sprite;      // the sprite index filled
  int32_t frameCount;  // at least 0
  int32_t xOrigin, yOrigin;
  bool prefetch;       // keep decoded pixels and upload them at once
  char* fileName;      // copy of the source ("filename" of the event)
  uint8_t* data;       // the whole file or download (engine block), or null
  uint32_t dataSize;
  uint8_t* pixels;     // the decoded strip (engine block), or null
  int width, height;
  int32_t httpStatus;  // 200, or a download's status
  TexturePageEntry** frames;  // one trimmed entry per frame (new / new[]), or null
  int32_t frameEntryCount;
  float bounds[4];            // left, right, top, bottom over all frames (frame-relative x)
  void* skeleton;            // the skeleton of a ".json" source, or null
  void (*releaseSkeleton)(void* skeleton);  // frees it while the request owns it
  char* folder;              // the skeleton's folder (page files are found from it), or null
  char* json;                // the skeleton's texts (engine blocks), or null
  char* atlas;
  uint32_t jsonLength, atlasLength;
  char** pageFiles;          // atlas page file names (engine blocks), pageCount of them
  int32_t pageCount;
  SpriteLoadPage* pages;     // one per page file once fetching starts
  std::atomic<int32_t> pending;  // reads in flight: a skeleton's two texts, then its page files
  std::atomic<int32_t> state;
  // A decoder is reading `data`, or the skeleton loader's job is reading the
  // texts and building the skeleton: the request must stay until that work
  // has moved it on, so the waiting state's checks hold off meanwhile.
  std::atomic<bool> busy;
  bool abandoned;  // ends without an event
  bool cancelled;  // the sprite was deleted
  bool delivered;  // the sprite took the data; it is no longer the request's
  SpriteLoadRequest* next;
  SpriteLoadRequest* previous;
};

// Takes the loaded result into the sprite (the sprite loader installs it);
// false when the sprite refuses it. Without one every apply fails. Once it
// succeeds the data, frames, page bytes and skeleton are the sprite's; the
// strip's pixels, the texts and the pages' pixels are still freed with the
// request unless the routine takes them and clears their pointers.
typedef bool (*SpriteLoadApply)(SpriteLoadRequest* request);
void SpriteLoad_SetApply(SpriteLoadApply apply);
// Whether a sprite index names a sprite; null, as the program leaves it: the
// sprite table answers. Tests of the requests alone point it elsewhere.
typedef bool (*SpriteLoadExists)(int32_t sprite);
extern SpriteLoadExists g_SpriteLoadExists;

// The completion of a file read for the request with that id (any thread):
// with bytes (an engine block, now the request's) they are decoded in the
// background, without them the request has failed (state 13). A request that
// has gone frees the bytes.
void Sprite_FileLoadedAsync(uint8_t* bytes, uint32_t size, int32_t requestId);
// Starts the decoder the encoded data's first bytes choose (GIF, PNG, the
// QOI-style blocks, JPEG) as a job; its pixels arrive in
// SpriteLoadRequest_OnPixels. Unknown data, or a decoder that refuses to
// start, fails the request (state 14). Called with "TextureLoadMutex" held.
void SpriteLoadRequest_Decode(SpriteLoadRequest* request);
// The decoded strip (an engine block, or null) of the request with that id:
// each frame is trimmed to its pixels of non-zero alpha, the entries and the
// bounds over all frames are stored, and the request moves to the apply
// state (state 14 without pixels). Runs on the decoding job's thread.
void SpriteLoadRequest_OnPixels(uint8_t* pixels, int width, int height, int32_t requestId);

// Requests in the list (the tests wait on it for loads to finish).
extern std::atomic<int> g_SpriteLoadListed;
// Destroys every request without events (a new game); one that a job or a
// decoder still works on is marked abandoned and ends, without an event, once
// that work has moved it on.
void SpriteLoad_Reset();
