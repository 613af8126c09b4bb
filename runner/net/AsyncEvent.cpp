#include "runner/net/AsyncEvent.h"

#include <cstring>
#include <string>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Mutex.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Ds.h"
#include "runner/io/BufferManager.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/room/Room.h"
#include "runner/sequence/Sequence.h"

int32_t RequestIdCounter = 0;
int32_t AsyncLoadMapId = -1;

namespace {

// Subtypes below this are not asynchronous events: nothing is performed.
constexpr int32_t kFirstAsyncSubtype = 60;
constexpr int32_t kAsyncSystemSubtype = 75;  // the asynchronous system event

// Head of the request list; guarded by HttpMutex.
HTTP_REQ_CONTEXT* g_RequestHead = nullptr;

// "HttpMutex": made on first use by whichever operation needs it first, from
// any thread, so it is a function-local static (made once, thread-safely).
Mutex& HttpMutex() {
    static Mutex* mutex = new Mutex("HttpMutex");
    return *mutex;
}

// The user data of a posted event.
struct AsyncEventRecord {
    int32_t mapId;
    int32_t subtype;
    int32_t bufferIndex;  // -1: none
};

// A script call queued for the next dispatch; its values are pinned in the
// collector's object container while they wait.
struct DeferredScriptCall {
    DeferredScriptCall* next;
    RValue callable;
    RValue argument;
};
DeferredScriptCall* g_DeferredHead = nullptr;
DeferredScriptCall* g_DeferredTail = nullptr;

void (*g_Reaper)() = nullptr;
void (*g_Stopper)() = nullptr;

ZBObjectBase* ObjectOf(const RValue& v) {
    return (v.kind & kValueKindMask) == VALUE_OBJECT ? v.obj : nullptr;
}

void Pin(const RValue& v) {
    if (ZBObjectBase* o = ObjectOf(v)) ObjectContainer_Add(o);
}

void Unpin(const RValue& v) {
    if (ZBObjectBase* o = ObjectOf(v)) ObjectContainer_Remove(o);
}

void Post(int32_t mapId, int32_t bufferIndex, int32_t subtype) {
    AsyncEventRecord* record = new AsyncEventRecord{mapId, subtype, bufferIndex};
    HTTP_REQ_CONTEXT* context =
        new HTTP_REQ_CONTEXT(nullptr, 0, AsyncEvent_Deliver, AsyncEvent_Cleanup, record, true);
    // Set after the constructor let go of the lock: a dispatch in between sees
    // a running context and leaves it for a later visit.
    context->m_state.store(eHttpState_Finished);
}

void RunDeferredCalls() {
    DeferredScriptCall* node = g_DeferredHead;
    g_DeferredHead = g_DeferredTail = nullptr;
    while (node != nullptr) {
        DeferredScriptCall* next = node->next;
        RValue result;
        result.flags = 0;
        Value_InitUndefined(&result);
        RValue* args[1] = {&node->argument};
        Method_Call(g_GlobalObject, g_GlobalObject, &result, 1, &node->callable, args);
        Value_Free(&result);
        Unpin(node->callable);
        Unpin(node->argument);
        Value_Free(&node->callable);
        Value_Free(&node->argument);
        delete node;
        node = next;
    }
}

// The progress event of a download being read: a fresh map every visit.
void SendProgress(HTTP_REQ_CONTEXT* c) {
    AsyncLoadMapId = -1;
    if (c->m_onResult == nullptr) return;
    AsyncLoadMapId = DsMap_CreateFromPairs(5, "id", double(c->m_id), nullptr, "status", 1.0, nullptr, "url", 0.0,
                                           c->m_url != nullptr ? c->m_url : "", "contentLength",
                                           double(c->m_contentLength.load()), nullptr, "sizeDownloaded",
                                           double(c->m_downloaded.load()), nullptr);
    Events_OtherForAll(62);
    if (AsyncLoadMapId >= 0) DsMap_DestroyById(AsyncLoadMapId);
    AsyncLoadMapId = -1;
}

// Delivers a finished context that is already out of the list, then deletes it.
void Deliver(HTTP_REQ_CONTEXT* c) {
    AsyncLoadMapId = -1;
    if (c->m_onResult != nullptr) {
        int32_t subtype = c->m_onResult(c, c->m_userData, &AsyncLoadMapId);
        // The system event reaches the running sequences first.
        if (subtype == kAsyncSystemSubtype) SequenceManager::DispatchRoomEvents(CurrentRoom, kSequenceEventOther, subtype);
        if (subtype >= kFirstAsyncSubtype) Events_OtherForAll(subtype);
    }
    if (AsyncLoadMapId >= 0) DsMap_DestroyById(AsyncLoadMapId);
    AsyncLoadMapId = -1;
    if (c->m_onCleanup != nullptr) c->m_onCleanup(c);
    delete c;
}

}  // namespace

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* url, int64_t bufferSize, HttpResultFn onResult,
                                   HttpCleanupFn onCleanup, void* userData, bool atTail)
    : m_next(nullptr),
      m_data(nullptr),
      m_userData(userData),
      m_url(String_Duplicate(url)),
      m_onResult(onResult),
      m_onCleanup(onCleanup),
      m_onFrame(nullptr),
      m_active(true),
      m_state(eHttpState_Running),
      m_id(0),
      m_complete(false),
      m_httpStatus(200),
      m_headerMap(-1),
      m_kind(0),
      m_capacity(bufferSize),
      m_downloaded(0),
      m_contentLength(-1) {
    if (bufferSize > 0) {
        m_data = static_cast<uint8_t*>(MEM_ALLOC_RAW(size_t(bufferSize)));
        std::memset(m_data, 0xFF, size_t(bufferSize));
    }
    // HttpMutex first, then DsMutex (the map maker takes it).
    MutexHold hold(HttpMutex());
    m_headerMap = DsMap_CreateFromPairs(0);
    if (atTail && g_RequestHead != nullptr) {
        HTTP_REQ_CONTEXT* last = g_RequestHead;
        while (last->m_next != nullptr) last = last->m_next;
        last->m_next = this;
    } else {
        m_next = g_RequestHead;
        g_RequestHead = this;
    }
    m_id = RequestIdCounter++;
}

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT() {
    MutexHold hold(HttpMutex());
    if (m_data != nullptr) MEM_FREE(m_data);
    m_data = nullptr;
    if (m_url != nullptr) MEM_FREE(m_url);
    m_url = nullptr;
    if (m_headerMap != -1) DsMap_DestroyById(m_headerMap);
    m_headerMap = -1;
}

void AsyncEvent_Post(int32_t mapId, int32_t subtype) {
    Post(mapId, -1, subtype);
}

void AsyncEvent_PostWithBuffer(int32_t mapId, int32_t bufferIndex, int32_t subtype) {
    Post(mapId, bufferIndex, subtype);
}

int32_t AsyncEvent_Deliver(HTTP_REQ_CONTEXT* /*context*/, void* record, int32_t* mapId) {
    const AsyncEventRecord* r = static_cast<const AsyncEventRecord*>(record);
    *mapId = r->mapId;
    return r->subtype;
}

void AsyncEvent_Cleanup(HTTP_REQ_CONTEXT* context) {
    AsyncEventRecord* r = static_cast<AsyncEventRecord*>(context->m_userData);
    if (r == nullptr) return;
    // The dispatcher has normally destroyed the map already; a map id that no
    // longer names a map does nothing.
    DsMap_DestroyById(r->mapId);
    if (r->bufferIndex >= 0) Buffer_Delete(r->bufferIndex);
    delete r;
    context->m_userData = nullptr;
}

void HttpRequest_ParseResponseHeaders(HTTP_REQ_CONTEXT* context, const char* text) {
    if (context == nullptr || text == nullptr) return;
    if (DsMap_GetById(context->m_headerMap) == nullptr) {
        Console_Printf("Unable to find ResponseHeaders map\n");
        return;
    }
    const char* p = text;
    while (*p != '\0') {
        size_t length = std::strcspn(p, "\r\n");
        if (length > 0) {
            std::string line(p, length);
            size_t colon = line.find(": ");
            // The map keeps the first value of a key that comes twice.
            if (colon != std::string::npos) {
                DsMap_AddStringById(context->m_headerMap, line.substr(0, colon).c_str(),
                                    line.c_str() + colon + 2);
            }
        }
        p += length;
        while (*p == '\r' || *p == '\n') ++p;
    }
}

void AsyncEvent_QueueScriptCall(const RValue* callable, const RValue* argument) {
    DeferredScriptCall* node = new DeferredScriptCall;
    node->next = nullptr;
    Value_CopyInto(&node->callable, callable);
    Value_CopyInto(&node->argument, argument);
    Pin(node->callable);
    Pin(node->argument);
    MutexHold hold(HttpMutex());
    if (g_DeferredTail != nullptr) {
        g_DeferredTail->next = node;
    } else {
        g_DeferredHead = node;
    }
    g_DeferredTail = node;
}

void AsyncEvent_SetReaper(void (*reaper)()) {
    g_Reaper = reaper;
}

void AsyncEvent_SetStopper(void (*stopper)()) {
    g_Stopper = stopper;
}

Mutex& HttpRequest_Mutex() {
    return HttpMutex();
}

HTTP_REQ_CONTEXT* HttpRequest_ListHead() {
    return g_RequestHead;
}

void Events_HttpResults() {
    if (g_Reaper != nullptr) g_Reaper();
    // Held to the end, also while game code runs in the events: a producer on
    // another thread waits in the constructor until this frame's walk is done.
    MutexHold hold(HttpMutex());
    RunDeferredCalls();
    HTTP_REQ_CONTEXT* previous = nullptr;
    HTTP_REQ_CONTEXT* c = g_RequestHead;
    while (c != nullptr) {
        HTTP_REQ_CONTEXT* next = c->m_next;
        if (!c->m_active) {
            previous = c;
            c = next;
            continue;
        }
        if (c->m_onFrame != nullptr) c->m_onFrame(c);
        int32_t state = c->m_state.load();
        if (state == eHttpState_Reading) {
            SendProgress(c);
        } else if (state == eHttpState_Finished) {
            if (previous != nullptr) {
                previous->m_next = next;
            } else {
                g_RequestHead = next;
            }
            Deliver(c);
            // Events may have changed the list: start again from the head.
            previous = nullptr;
            c = g_RequestHead;
            continue;
        }
        previous = c;
        c = next;
    }
}

void AsyncEvent_FreeAll() {
    if (g_Stopper != nullptr) g_Stopper();
    MutexHold hold(HttpMutex());
    while (g_RequestHead != nullptr) {
        HTTP_REQ_CONTEXT* c = g_RequestHead;
        g_RequestHead = c->m_next;
        if (c->m_onCleanup != nullptr) c->m_onCleanup(c);
        delete c;
    }
    DeferredScriptCall* node = g_DeferredHead;
    g_DeferredHead = g_DeferredTail = nullptr;
    while (node != nullptr) {
        DeferredScriptCall* next = node->next;
        Unpin(node->callable);
        Unpin(node->argument);
        Value_Free(&node->callable);
        Value_Free(&node->argument);
        delete node;
        node = next;
    }
    AsyncLoadMapId = -1;
}

bool AsyncEvent_GetAsyncLoad(ZBObjectBase* /*inst*/, int32_t /*arrayIndex*/, RValue* value) {
    Value_InitRefTyped(value, REF_DS_MAP, AsyncLoadMapId);
    return true;
}
