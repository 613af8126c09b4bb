// The asynchronous event channel: every asynchronous result reaches game code
// as an "other" event (subtype 60 or more) performed on every instance that has
// it, while `async_load` names a ds_map describing the result.
//
// A producer on any thread constructs a request context, which links itself
// into one request list under "HttpMutex"; when its work is done it sets the
// context's state to finished. Once per frame the main thread runs
// Events_HttpResults, which sends progress events for downloads being read and
// delivers every finished context: the result callback names the event and
// its map, the event runs, the map is destroyed, the clean-up callback runs and
// the context is deleted.
//
// Lock order: "HttpMutex" first, then "DsMutex".
#pragma once

#include <atomic>
#include <cstdint>

struct RValue;
class ZBObjectBase;

// What a context is doing (HTTP_REQ_CONTEXT::m_state). Only Reading and
// Finished make the dispatcher act; the others only tell the HTTP client.
enum HttpRequestState : int32_t {
    eHttpState_Running = 1,      // created; an HTTP request's thread runs
    eHttpState_Reading = 3,      // the body is being received: a progress event on every visit
    eHttpState_Opened = 5,       // request opened, being sent
    eHttpState_PostOpened = 6,   // as Opened, for a general "POST" request
    eHttpState_Finished = 7,     // result due: delivered and deleted at the next visit
    eHttpState_WaitPost = 8,     // waiting for a thread slot
    eHttpState_WaitGet = 9,
    eHttpState_WaitRequest = 10,
};

struct HTTP_REQ_CONTEXT;

// Builds the event's map (its id stored through mapId, -1 for none) and gives
// the event subtype; below 60 no event runs.
typedef int32_t (*HttpResultFn)(HTTP_REQ_CONTEXT* context, void* userData, int32_t* mapId);
// Releases what the producer attached to the context.
typedef void (*HttpCleanupFn)(HTTP_REQ_CONTEXT* context);
// Per-frame work of a producer that works on the main thread.
typedef void (*HttpFrameFn)(HTTP_REQ_CONTEXT* context);

struct HTTP_REQ_CONTEXT {
    // Links the context into the request list: at the tail when atTail is set
    // and the list is not empty (posted events keep their order), else at the
    // head. The dispatcher can see it once the constructor has returned.
    HTTP_REQ_CONTEXT(const char* url, int64_t bufferSize, HttpResultFn onResult, HttpCleanupFn onCleanup,
                     void* userData, bool atTail);
    // Frees the receive buffer, the URL and the header map. Does not unlink:
    // only contexts already taken out of the list are deleted.
    virtual ~HTTP_REQ_CONTEXT();
    HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
    HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

    HTTP_REQ_CONTEXT* m_next;        // next context of the request list; null at the end
    uint8_t* m_data;                 // receive buffer (engine allocator, 0xFF-filled); null for size 0. Owned
    void* m_userData;                // the producer's record; never freed here
    char* m_url;                     // copy of the URL; null when none was given. Owned
    HttpResultFn m_onResult;         // null: no map and no event
    HttpCleanupFn m_onCleanup;       // may be null
    HttpFrameFn m_onFrame;           // null from the constructor
    bool m_active;                   // only active contexts are looked at
    // Written by request threads without the lock, each as one atomic access.
    std::atomic<int32_t> m_state;          // HttpRequestState
    int32_t m_id;                          // request id: RequestIdCounter at construction
    std::atomic<bool> m_complete;          // the read loop reached the end of the response
    std::atomic<int32_t> m_httpStatus;     // 200 until the response says otherwise
    int32_t m_headerMap;                   // ds_map id of the response headers; destroyed with the context
    int32_t m_kind;                        // 0; dialogs set 1
    int64_t m_capacity;                    // bytes m_data holds for the body (sized to a Content-Length, one more is allocated)
    std::atomic<int64_t> m_downloaded;     // bytes received so far
    std::atomic<int64_t> m_contentLength;  // -1 until the response gives a Content-Length
};

// Ids of all kinds of context: the value the next context takes (0 at start).
extern int32_t RequestIdCounter;
// The map of the event being delivered (`async_load`); -1 outside one.
extern int32_t AsyncLoadMapId;

// Queue a finished result from any thread. The map (and the buffer) belong to
// the channel from then on and are destroyed after the event has run.
void AsyncEvent_Post(int32_t mapId, int32_t subtype);
void AsyncEvent_PostWithBuffer(int32_t mapId, int32_t bufferIndex, int32_t subtype);

// The result and clean-up callbacks of posted events.
int32_t AsyncEvent_Deliver(HTTP_REQ_CONTEXT* context, void* record, int32_t* mapId);
void AsyncEvent_Cleanup(HTTP_REQ_CONTEXT* context);

// Fills the context's header map from raw response headers ("Key: value"
// lines; the first value of a repeated key is kept). Nothing for null text.
void HttpRequest_ParseResponseHeaders(HTTP_REQ_CONTEXT* context, const char* text);

// Queues a call of `callable` with one argument, made by the next dispatch on
// the global object. The values are copied; objects they hold stay alive
// until the call has run.
void AsyncEvent_QueueScriptCall(const RValue* callable, const RValue* argument);

// The HTTP client's reaper, run first by every dispatch: it marks contexts of
// ended request threads finished and starts waiting requests. Null: none.
void AsyncEvent_SetReaper(void (*reaper)());

// Program end of a producer that runs threads: AsyncEvent_FreeAll calls it
// first, without "HttpMutex", so that no thread still works on a context that
// is about to be deleted. Null: none.
void AsyncEvent_SetStopper(void (*stopper)());

// "HttpMutex" (re-entrant) and the head of the request list it guards; the
// list is walked only while the lock is held.
class Mutex;
Mutex& HttpRequest_Mutex();
HTTP_REQ_CONTEXT* HttpRequest_ListHead();

// The per-frame dispatcher (main thread, once per step).
void Events_HttpResults();

// Program end: unlinks every context still in the list, runs its clean-up
// and deletes it, without delivering; drops queued script calls.
void AsyncEvent_FreeAll();

// Getter of the built-in variable `async_load`: a ds_map reference (or -1).
bool AsyncEvent_GetAsyncLoad(ZBObjectBase* inst, int32_t arrayIndex, RValue* value);
