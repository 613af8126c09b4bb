// The HTTP built-ins and their result builders (see HttpResult.h).
#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/io/FilePath.h"
#include "runner/net/Http.h"
#include "runner/net/HttpResult.h"
#include "runner/run/CommandLine.h"

namespace {

constexpr int32_t kHttpEvent = 62;
constexpr int32_t kMinConnectTimeout = 1;
constexpr int32_t kMaxConnectTimeout = 600000;

double Id(const HTTP_REQ_CONTEXT* c) {
    return double(c->m_id);
}
const char* Url(const HTTP_REQ_CONTEXT* c) {
    return c->m_url != nullptr ? c->m_url : "";
}
double Status(const HTTP_REQ_CONTEXT* c) {
    return c->m_complete.load() ? 0.0 : -1.0;
}

// The received bytes; a count that does not fit a buffer or a text's length
// never arises under the response limit, and is cut if the limit was raised.
int32_t Received(const HTTP_REQ_CONTEXT* c) {
    const int64_t n = c->m_data != nullptr ? c->m_downloaded.load() : 0;
    return n > INT32_MAX - 1 ? INT32_MAX - 1 : int32_t(n);
}

// Every request built-in starts here: the wallpaper check and the mark that
// game code made requests.
void BeginRequest(const char* name) {
    if (g_CommandLine.wallpaper) Error_ReportRuntime("Error :: %s invalid in a Live Wallpaper\n", name);
    HttpRequestsMade = true;
}

// Only "http://" and "https://" URLs, in these letters, are requested.
bool IsHttpUrl(const char* url) {
    return url != nullptr && (std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0);
}

void F_HttpGet(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    BeginRequest("http_get");
    const char* url = Arg_GetString(args, 0);
    Value_SetReal(result, -1);
    if (!IsHttpUrl(url)) return;
    const int32_t id = RequestIdCounter;
    Http_Get(url, HttpResult_Text, nullptr, nullptr, HttpConnectTimeout);
    Value_SetReal(result, id);
}

void F_HttpGetFile(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    BeginRequest("http_get_file");
    const char* url = Arg_GetString(args, 0);
    const std::string name = Arg_GetString(args, 1);
    Value_SetReal(result, -1);
    if (!IsHttpUrl(url)) return;
    // The folder is made now, whether or not the download succeeds; a refused
    // name resolves to nothing and its write fails later.
    const std::string path = Path_ResolveSave(name.c_str());
    if (!path.empty()) File_CreateParentDir(path.c_str());
    const int32_t id = RequestIdCounter;
    Http_Get(url, HttpResult_File, HttpCleanup_File, String_Duplicate(path.c_str()), HttpConnectTimeout);
    Value_SetReal(result, id);
}

void F_HttpPostString(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    BeginRequest("http_post_string");
    const char* url = Arg_GetString(args, 0);
    const char* body = Arg_GetString(args, 1);
    Value_SetReal(result, -1);
    if (!IsHttpUrl(url)) return;
    const int32_t id = RequestIdCounter;
    Http_Post(url, body, HttpResult_Text, nullptr, nullptr, HttpConnectTimeout);
    Value_SetReal(result, id);
}

void F_HttpRequest(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    BeginRequest("http_request");
    const char* url = Arg_GetString(args, 0);
    const char* method = Arg_GetString(args, 1);
    const int32_t headerMap = Arg_GetInt32(args, 2);
    Value_SetReal(result, -1);
    // The body: a text, a buffer's used bytes, or nothing; an empty buffer
    // receives the response instead.
    const void* body = nullptr;
    int64_t length = 0;
    int32_t receiver = -1;
    // A text body is limited by a Content-Length header as a buffer body is:
    // the header line and the bytes sent always agree. Writing a text body's
    // header number back unchanged would send a length the body does not
    // have: a larger one leaves the server waiting until the request times
    // out, a smaller one leaves the rest of the text on the connection, where
    // the server reads it as the start of the next request.
    if (Value_Kind(&args[3]) == VALUE_STRING && args[3].str != nullptr) {
        body = Arg_GetString(args, 3);
        length = int64_t(std::strlen(static_cast<const char*>(body)));
    } else {
        const int32_t index = Arg_GetRefChecked(args, 3, REF_BUFFER, nullptr, true, false);
        if (IBuffer* buffer = Buffer_GetByIndex(index)) {
            if (buffer->usedSize > 0) {
                body = buffer->data;
                length = buffer->usedSize;
            } else {
                receiver = index;
            }
        }
    }
    bool noCookies = false;
    char* headers = Http_BuildHeaderText(headerMap, &length, &noCookies);
    if (!IsHttpUrl(url)) {
        MEM_FREE(headers);
        return;
    }
    const int32_t id = RequestIdCounter;
    if (receiver >= 0) {
        // Kept alive until the result has been copied in.
        ++Buffer_GetByIndex(receiver)->refCount;
        Http_Request(url, method, headers, nullptr, HttpResult_Buffer, HttpCleanup_Buffer,
                     reinterpret_cast<void*>(intptr_t(receiver)), HttpConnectTimeout, 0, noCookies);
    } else {
        Http_Request(url, method, headers, body, HttpResult_Text, nullptr, nullptr, HttpConnectTimeout,
                     body != nullptr ? length : 0, noCookies);
    }
    MEM_FREE(headers);
    Value_SetReal(result, id);
}

void F_HttpGetConnectTimeout(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    if (g_CommandLine.wallpaper) {
        Error_ReportRuntime("Error :: %s invalid in a Live Wallpaper\n", "http_get_connect_timeout");
    }
    // A 32-bit integer value, not a real.
    Value_Free(result);
    result->i64 = HttpConnectTimeout;
    result->kind = VALUE_INT32;
}

void F_HttpSetConnectTimeout(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    if (g_CommandLine.wallpaper) {
        Error_ReportRuntime("Error :: %s invalid in a Live Wallpaper\n", "http_set_connect_timeout");
    }
    int32_t ms = Arg_GetInt32(args, 0);
    if (ms > kMaxConnectTimeout) ms = kMaxConnectTimeout;
    if (ms < kMinConnectTimeout) ms = kMinConnectTimeout;
    HttpConnectTimeout = ms;
}

// Cross-origin requests are a browser matter: the setting is kept nowhere.
void F_HttpGetRequestCrossorigin(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    if (g_CommandLine.wallpaper) {
        Error_ReportRuntime("Error :: %s invalid in a Live Wallpaper\n", "http_get_request_crossorigin");
    }
    Value_Free(result);
    Value_InitString(result, "");
}

void F_HttpSetRequestCrossorigin(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    if (g_CommandLine.wallpaper) {
        Error_ReportRuntime("Error :: %s invalid in a Live Wallpaper\n", "http_set_request_crossorigin");
    }
}

const char* KeyText(DsMapEntry* e) {
    return Arg_GetString(&e->key, 0);
}

}  // namespace

char* Http_BuildHeaderText(int32_t mapId, int64_t* length, bool* noCookies) {
    DsMutexHold hold;
    CDS_Map* map = DsMap_GetById(mapId);
    if (map == nullptr) return String_Duplicate("");
    for (DsHashNode* n = map->FirstNode(); n != nullptr; n = map->NextNode(n)) {
        DsMapEntry* e = n->entry;
        if (Value_Kind(&e->key) != VALUE_STRING) continue;
        const char* key = KeyText(e);
        if (strcasecmp(key, "Content-Length") == 0) {
            // A header may shorten the body, never lengthen it past what there
            // is. A negative number sends no body bytes (and says 0): as a
            // body length it would mean "the text length of the body", which
            // a buffer's bytes do not have.
            long long number = std::atoll(Arg_GetString(&e->value, 0));
            if (number < 0) number = 0;
            if (number < *length) *length = number;
        } else if (strcasecmp(key, "Cookie") == 0) {
            *noCookies = true;
        }
    }
    std::string text;
    for (DsHashNode* n = map->FirstNode(); n != nullptr; n = map->NextNode(n)) {
        DsMapEntry* e = n->entry;
        const std::string key = KeyText(e);
        text += key;
        text += ": ";
        if (Value_Kind(&e->key) == VALUE_STRING && strcasecmp(key.c_str(), "Content-Length") == 0) {
            text += std::to_string(*length);
        } else {
            text += Arg_GetString(&e->value, 0);
        }
        text += "\r\n";
    }
    return String_Duplicate(text.c_str());
}

int32_t HttpResult_Text(HTTP_REQ_CONTEXT* c, void*, int32_t* mapId) {
    const int32_t n = Received(c);
    char* text = static_cast<char*>(MEM_ALLOC_RAW(size_t(n) + 1));
    if (n > 0) std::memcpy(text, c->m_data, size_t(n));
    text[n] = '\0';
    *mapId = DsMap_CreateFromPairs(6, "id", Id(c), nullptr, "url", 0.0, Url(c), "result", 0.0, text, "http_status",
                                   double(c->m_httpStatus.load()), nullptr, "response_headers",
                                   double(c->m_headerMap), nullptr, "status", Status(c), nullptr);
    MEM_FREE(text);
    return kHttpEvent;
}

int32_t HttpResult_File(HTTP_REQ_CONTEXT* c, void* userData, int32_t* mapId) {
    const char* path = userData != nullptr ? static_cast<const char*>(userData) : "";
    // A download that broke off leaves the file as it was: half a file would
    // replace a good one and be reported as written.
    bool written = false;
    if (c->m_complete.load() && path[0] != '\0') {
        written = File_WriteToSave(path, c->m_data, size_t(Received(c)));
    }
    *mapId = DsMap_CreateFromPairs(6, "id", Id(c), nullptr, "url", 0.0, Url(c), "result", 0.0, path, "http_status",
                                   double(c->m_httpStatus.load()), nullptr, "response_headers",
                                   double(c->m_headerMap), nullptr, "status", written ? 0.0 : -1.0, nullptr);
    return kHttpEvent;
}

void HttpCleanup_File(HTTP_REQ_CONTEXT* c) {
    if (c->m_userData != nullptr) MEM_FREE(c->m_userData);
    c->m_userData = nullptr;
}

namespace {

// The receiving buffer lets go of the request: game code may delete it in
// the event that reports the download.
void ReleaseReceiver(int32_t index) {
    IBuffer* buffer = Buffer_GetByIndex(index);
    if (buffer != nullptr && --buffer->refCount < 0) {
        Console_Printf("Decrementing buffer ref count to less than zero\n");
    }
}

// What a request's user value holds once its buffer has been let go.
void* const kReceiverReleased = reinterpret_cast<void*>(intptr_t(-1));

}  // namespace

int32_t HttpResult_Buffer(HTTP_REQ_CONTEXT* c, void* userData, int32_t* mapId) {
    const int32_t n = Received(c);
    double position = 0;
    const int32_t index = int32_t(intptr_t(userData));
    if (IBuffer* buffer = Buffer_GetByIndex(index)) {
        // Nothing placed (an empty response, a full fixed buffer) leaves the
        // position where it was.
        const int32_t end = n > 0 ? Buffer_CopyRegion(buffer, c->m_data, n, 0, n, buffer->position,
                                                      buffer->type == eBuffer_Grow, false, false)
                                  : -1;
        if (end >= 0) buffer->Seek(eBufferSeek_Start, end);
        position = buffer->position;
    }
    ReleaseReceiver(index);
    c->m_userData = kReceiverReleased;
    *mapId = DsMap_CreateFromPairs(8, "id", Id(c), nullptr, "url", 0.0, Url(c), "result", position, nullptr,
                                   "http_status", double(c->m_httpStatus.load()), nullptr, "response_headers",
                                   double(c->m_headerMap), nullptr, "contentLength", double(n), nullptr,
                                   "sizeDownloaded", double(n), nullptr, "status", Status(c), nullptr);
    return kHttpEvent;
}

// A request freed before its result (program end) still lets go of its buffer.
void HttpCleanup_Buffer(HTTP_REQ_CONTEXT* c) {
    if (c->m_userData != kReceiverReleased) ReleaseReceiver(int32_t(intptr_t(c->m_userData)));
}

void Http_RegisterBuiltins() {
    Builtin_Register("http_post_string", &F_HttpPostString, 2);
    Builtin_Register("http_get", &F_HttpGet, 1);
    Builtin_Register("http_get_file", &F_HttpGetFile, 2);
    Builtin_Register("http_request", &F_HttpRequest, 4);
    Builtin_Register("http_get_request_crossorigin", &F_HttpGetRequestCrossorigin, 0);
    Builtin_Register("http_set_request_crossorigin", &F_HttpSetRequestCrossorigin, 1);
    Builtin_Register("http_get_connect_timeout", &F_HttpGetConnectTimeout, 0);
    Builtin_Register("http_set_connect_timeout", &F_HttpSetConnectTimeout, 1);
}
