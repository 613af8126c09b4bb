// The HTTP client: each request runs over libcurl on a thread of its own, at
// most kHttpMaxThreads at once; further requests wait in the request list
// (AsyncEvent.h) until a thread ends. TLS certificates and host names are
// always verified.
//
// Using it (e.g. to fetch a file from a URL):
//
//   int32_t id = RequestIdCounter;          // the id the request will carry
//   Http_Get(url, OnResult, OnCleanup, myRecord, HttpConnectTimeout);
//
// The result arrives on the main thread, inside Events_HttpResults, through
// OnResult(context, myRecord, &mapId): by then the request's thread has
// ended and the context holds the response:
//   context->m_data, context->m_downloaded    the body (m_downloaded bytes)
//   context->m_httpStatus                     the status; 200 when no response came
//   context->m_complete                       true only when the whole response was read
//   context->m_headerMap                      ds_map id of the response headers
// OnResult returns an other-event subtype (below 60: no event) and may set
// *mapId to a map that the event receives as async_load. OnCleanup (may be
// null) then releases myRecord; the context is deleted afterwards.
//
// Every request started gets exactly one result call, also when it fails
// before any byte moves (then m_complete is false and m_downloaded 0).
#pragma once

#include <stdint.h>

#include "runner/net/AsyncEvent.h"

// Request threads alive at once.
constexpr int32_t kHttpMaxThreads = 8;
// The receive buffer every request starts with.
constexpr int64_t kHttpInitialBuffer = 131072;

// Connect time-out in milliseconds for the requests the runner starts (60000
// at start; the built-ins keep it between 1 and 600000).
extern int32_t HttpConnectTimeout;
// Set by the request built-ins and by sprite loads from a URL (extensions do
// not set it); the reaper prints a failed request's error text only when it
// is set.
extern bool HttpRequestsMade;
// The most bytes a response body may have (1 GiB unless changed): a larger
// Content-Length or a body that grows past it fails the request, so a server
// cannot make the runner allocate without bound.
extern int64_t g_HttpResponseLimit;

// No request runs longer than this many milliseconds (30 minutes unless
// changed), so a server that trickles its answer cannot hold a thread slot
// for good. Each request keeps the values of these two from when it was made.
extern int32_t g_HttpRequestTimeout;
// A request fails when no byte moves for this many whole seconds (60 unless
// changed): a stalled server frees its thread slot.
extern int32_t g_HttpStallSeconds;
// Request threads the system is to refuse (tests): while above 0, each thread
// start fails as a refused system thread does, and counts it down.
extern int32_t g_HttpRefusedThreadStarts;

// A request of Http_Get or Http_Post.
struct HTTP_REQ_CONTEXT_WIN32 : HTTP_REQ_CONTEXT {
    HTTP_REQ_CONTEXT_WIN32(const char* url, const void* body, int64_t bodyLength, HttpResultFn onResult,
                           HttpCleanupFn onCleanup, void* userData, int32_t connectTimeout);
    ~HTTP_REQ_CONTEXT_WIN32() override;

    uint8_t* m_body;             // the bytes to send (engine allocator); null when there is no body. Owned
    int64_t m_bodyLength;        // bytes in m_body
    char* m_errorText;           // the last error of the request, 512 bytes; null while there is none. Owned
    int32_t m_connectTimeout;    // milliseconds
    int32_t m_requestTimeout;    // milliseconds; g_HttpRequestTimeout when the request was made
    int32_t m_stallSeconds;      // g_HttpStallSeconds when the request was made
    std::atomic<bool> m_abort;   // set at program end: the transfer stops at its next progress check
};

// A request of Http_Request: any method and header lines.
struct HTTP_REQ_CONTEXT_FULL : HTTP_REQ_CONTEXT_WIN32 {
    HTTP_REQ_CONTEXT_FULL(const char* url, const char* method, const char* headers, const void* body,
                          int64_t bodyLength, HttpResultFn onResult, HttpCleanupFn onCleanup, void* userData,
                          int32_t connectTimeout, bool noCookies);
    ~HTTP_REQ_CONTEXT_FULL() override;

    char* m_method;     // engine-allocator copy
    char* m_headers;    // complete header lines, each ending in CR LF; engine-allocator copy
    bool m_noCookies;   // the runner's cookie store is neither read nor written
};

// Start requests; the caller reads RequestIdCounter just before to know the
// id. A URL that is not "http://" or "https://" fails at connect (the
// built-ins refuse such URLs before calling).
void Http_Get(const char* url, HttpResultFn onResult, HttpCleanupFn onCleanup, void* userData,
              int32_t connectTimeout);
// Sends the text as "application/x-www-form-urlencoded".
void Http_Post(const char* url, const char* body, HttpResultFn onResult, HttpCleanupFn onCleanup, void* userData,
               int32_t connectTimeout);
// bodyLength -1: the text length of body; body may be null (no body).
void Http_Request(const char* url, const char* method, const char* headers, const void* body,
                  HttpResultFn onResult, HttpCleanupFn onCleanup, void* userData, int32_t connectTimeout,
                  int64_t bodyLength, bool noCookies);

// Run by every dispatch before it delivers (installed by the first request):
// marks the contexts of ended threads finished and starts waiting requests,
// oldest first, while a thread slot is free.
void Http_ReapThreads();
// Program end: asks every running transfer to stop, waits for the threads and
// forgets them. Requests started afterwards work again.
void Http_Shutdown();

// Writes "%s: %s\n" (what failed, its description) into the request's error
// text, cut to 511 characters; the text is allocated on the first error.
void Http_FormatError(HTTP_REQ_CONTEXT_WIN32* context, const char* callName, const char* message);

// Request threads alive, under "HttpMutex".
extern int32_t g_HttpThreadCount;
