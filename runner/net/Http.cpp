// The HTTP client over libcurl (see Http.h).
//
// Invariants:
// - The thread table and the starting of threads are touched only under
//   "HttpMutex".
// - A request thread works on its own context only and never takes
//   "HttpMutex"; the reaper marks a context finished only after its thread
//   has returned and been joined, so the dispatcher reads the response after
//   the thread's last write.
// - Each context gets one result: a request that cannot start (libcurl or the
//   thread refuses) is marked finished at once with its error text, never
//   dropped.
#include "runner/net/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Mutex.h"
#include "runner/base/Thread.h"
#include "runner/code/Code_Text.h"
#include "runner/net/HttpHeaders.h"
#include "runner/net/Socket.h"

int32_t HttpConnectTimeout = 60000;
bool HttpRequestsMade = false;
int64_t g_HttpResponseLimit = int64_t(1) << 30;
// Long enough for any download a game makes over a slow link.
int32_t g_HttpRequestTimeout = 30 * 60 * 1000;
// Longer than a server takes to answer an ordinary request.
int32_t g_HttpStallSeconds = 60;
int32_t g_HttpRefusedThreadStarts = 0;

int32_t g_HttpThreadCount = 0;

namespace {

constexpr const char* kUserAgent = "Kilnworks HTTP";
// Redirects followed before a request fails: enough for every ordinary chain
// (http to https, a trailing slash, a login hop), few enough to end a loop.
constexpr long kMaxRedirects = 10;
constexpr size_t kErrorTextSize = 512;
// The most a Content-Length makes the receive buffer grow before the body
// arrives: the length is the server's word, and memory is not spent on it
// beyond this.
constexpr int64_t kPresizeLimit = 64 * 1024 * 1024;

// What failed, named by the step of the request (the texts the error lines
// have always carried).
constexpr const char* kStepOpen = "InternetOpen";
constexpr const char* kStepUrl = "InternetCanonicalizeUrl";
constexpr const char* kStepConnect = "InternetConnect";
constexpr const char* kStepOpenRequest = "HttpOpenRequest";
constexpr const char* kStepSend = "HttpSendRequest";
constexpr const char* kStepRead = "InternetReadFile";
constexpr const char* kStepThread = "Create Http Thread";

struct ThreadEntry {
    Thread* thread;
    HTTP_REQ_CONTEXT_WIN32* context;
};
ThreadEntry g_threads[kHttpMaxThreads];

bool g_curlReady = false;
// The runner's cookie store, shared by every request that does not refuse
// cookies; emptied at shutdown.
CURLSH* g_cookies = nullptr;
std::mutex g_cookieLock;

void LockCookies(CURL*, curl_lock_data, curl_lock_access, void*) {
    g_cookieLock.lock();
}
void UnlockCookies(CURL*, curl_lock_data, void*) {
    g_cookieLock.unlock();
}

// libcurl's process-wide set-up, the cookie store and the reaper; false (and
// a console line) when libcurl cannot start. Under "HttpMutex".
bool EnsureReady() {
    if (!g_curlReady) {
        CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (code != CURLE_OK) {
            Console_Printf("%s: %s\n", kStepOpen, curl_easy_strerror(code));
            return false;
        }
        g_curlReady = true;
    }
    if (g_cookies == nullptr) {
        g_cookies = curl_share_init();
        if (g_cookies != nullptr) {
            curl_share_setopt(g_cookies, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
            curl_share_setopt(g_cookies, CURLSHOPT_LOCKFUNC, LockCookies);
            curl_share_setopt(g_cookies, CURLSHOPT_UNLOCKFUNC, UnlockCookies);
        }
    }
    AsyncEvent_SetReaper(Http_ReapThreads);
    AsyncEvent_SetStopper(Http_Shutdown);
    return true;
}

// Ends a request that never ran: finished at once, with its error text.
void FailAtStart(HTTP_REQ_CONTEXT_WIN32* c, const char* step, const char* message) {
    Http_FormatError(c, step, message);
    c->m_state.store(eHttpState_Finished);
}

// ---- one transfer, on the request's thread ----

struct Transfer {
    HTTP_REQ_CONTEXT_WIN32* c;
    CURL* easy = nullptr;
    HttpHeaderBlock headers;    // of the latest response
    bool headersDone = false;   // the block went to the header map; the body is being read
    const char* failure = nullptr;  // our own reason to stop the transfer
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

bool HasHeader(const char* lines, const char* name) {
    const size_t n = std::strlen(name);
    for (const char* p = lines; p != nullptr && *p != '\0';) {
        if (strncasecmp(p, name, n) == 0 && p[n] == ':') return true;
        p = std::strchr(p, '\n');
        if (p != nullptr) ++p;
    }
    return false;
}

// A header line as libcurl is to send it. libcurl drops a line whose value
// is blank ("Name:" only turns off a header of its own), so such a line goes
// as "Name;", which libcurl sends as the header with an empty value in place
// of any of its own of that name.
std::string HeaderLineToSend(const std::string& line) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0 || line.find_first_not_of(" \t", colon + 1) != std::string::npos)
        return line;
    return line.substr(0, colon) + ";";
}

// Hands the final response's headers to the context and sizes the buffer to
// its Content-Length. False when that length is over the limit.
bool FinishHeaders(Transfer& t) {
    if (t.headersDone) return true;
    t.headersDone = true;
    HTTP_REQ_CONTEXT_WIN32* c = t.c;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    c->m_httpStatus.store(int32_t(status));
    HttpRequest_ParseResponseHeaders(c, t.headers.text.c_str());
    c->m_state.store(eHttpState_Reading);
    curl_off_t length = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length < 0) return true;
    c->m_contentLength.store(int64_t(length));
    if (length > g_HttpResponseLimit) return false;
    // The buffer takes the announced length at once, so a body is read
    // without moves; a larger claim is only believed as the bytes arrive.
    // One byte more than the length is allocated and the capacity is the
    // length, so a body of exactly that length still fits without a move.
    const int64_t presize = std::min(int64_t(length), kPresizeLimit);
    if (c->m_capacity < presize) {
        c->m_data = static_cast<uint8_t*>(MEM_REALLOC(c->m_data, size_t(presize) + 1));
        c->m_capacity = presize;
    }
    return true;
}

// True when a header block just ended is the response the body belongs to:
// not an interim 1xx, and not a redirect libcurl goes on to follow (a 3xx
// naming a Location). A redirect it does not follow after all is finished
// when its body or the transfer's end comes.
bool IsFinalBlock(const std::string& block) {
    const size_t space = block.find(' ');
    if (space == std::string::npos) return false;
    const int status = std::atoi(block.c_str() + space + 1);
    if (status >= 100 && status < 200) return false;
    if (status >= 300 && status < 400 && HasHeader(block.c_str(), "Location")) return false;
    return true;
}

size_t OnHeader(char* bytes, size_t size, size_t count, void* user) {
    Transfer& t = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    if (!t.headers.Add(bytes, length)) {
        t.failure = "the response headers are too long";
        return 0;
    }
    // The blank line ends a block: once the final response's headers are in,
    // the request is reading (progress events from now on) and the buffer
    // takes the Content-Length, before any body byte arrives.
    const bool blank = (length == 2 && bytes[0] == '\r' && bytes[1] == '\n') || (length == 1 && bytes[0] == '\n');
    if (blank && t.headers.statusSeen && !t.headersDone && IsFinalBlock(t.headers.text) && !FinishHeaders(t)) {
        t.failure = "the response is larger than the limit";
        return 0;
    }
    return length;
}

size_t OnBody(char* bytes, size_t size, size_t count, void* user) {
    Transfer& t = *static_cast<Transfer*>(user);
    HTTP_REQ_CONTEXT_WIN32* c = t.c;
    const int64_t length = int64_t(size * count);
    if (c->m_abort.load()) return 0;
    if (!FinishHeaders(t)) {
        t.failure = "the response is larger than the limit";
        return 0;
    }
    const int64_t have = c->m_downloaded.load();
    const int64_t need = have + length;
    if (need > g_HttpResponseLimit) {
        t.failure = "the response is larger than the limit";
        return 0;
    }
    if (need > c->m_capacity) {
        // Grows by half so a long body is read with few moves.
        int64_t grown = std::max(c->m_capacity * 3 / 2, need);
        grown = std::min(grown, g_HttpResponseLimit + 1);
        c->m_data = static_cast<uint8_t*>(MEM_REALLOC(c->m_data, size_t(grown)));
        c->m_capacity = grown;
    }
    std::memcpy(c->m_data + have, bytes, size_t(length));
    c->m_downloaded.store(need);
    return size_t(length);
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->c->m_abort.load() ? 1 : 0;
}

// The URL as libcurl will use it: the password part of a URL is never sent,
// and a plain "http://" URL on port 443 speaks TLS. Null when the text is no
// URL.
CURLU* CrackUrl(const char* text) {
    CURLU* url = curl_url();
    if (url == nullptr) return nullptr;
    if (text == nullptr || curl_url_set(url, CURLUPART_URL, text, 0) != CURLUE_OK) {
        curl_url_cleanup(url);
        return nullptr;
    }
    curl_url_set(url, CURLUPART_PASSWORD, nullptr, 0);
    char* scheme = nullptr;
    char* port = nullptr;
    curl_url_get(url, CURLUPART_SCHEME, &scheme, 0);
    curl_url_get(url, CURLUPART_PORT, &port, 0);
    if (scheme != nullptr && port != nullptr && std::strcmp(scheme, "http") == 0 && std::strcmp(port, "443") == 0) {
        curl_url_set(url, CURLUPART_SCHEME, "https", 0);
    }
    curl_free(scheme);
    curl_free(port);
    return url;
}

// An HTTP method is a token: letters, digits and a few marks, never spaces
// or line ends, which would let the text write more of the request.
bool IsMethodToken(const char* method) {
    if (method == nullptr || method[0] == '\0') return false;
    for (const char* p = method; *p != '\0'; ++p) {
        const unsigned char ch = static_cast<unsigned char>(*p);
        if (ch <= 32 || ch >= 127 || std::strchr("\"(),/:;<=>?@[\\]{}", ch) != nullptr) return false;
    }
    return true;
}

// Failures before a connection to the server stood (with TLS done).
bool FailedToConnect(CURLcode code) {
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
        return true;
    default:
        return false;
    }
}

enum class Kind { Get, Post, Request };

// Sets the method, body and header lines; false (with the error text) when
// the request cannot be made.
bool SetUpRequest(Transfer& t, Kind kind, curl_slist** lines) {
    HTTP_REQ_CONTEXT_WIN32* c = t.c;
    CURL* easy = t.easy;
    const char* body = c->m_body != nullptr ? reinterpret_cast<const char*>(c->m_body) : "";
    // libcurl would add these on its own; the runner sends only what the
    // caller asked for.
    *lines = curl_slist_append(*lines, "Expect:");
    if (kind == Kind::Get) {
        // A GET names no accept type: libcurl's own "Accept: */*" is left out.
        *lines = curl_slist_append(*lines, "Accept:");
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        c->m_state.store(eHttpState_Opened);
        return true;
    }
    if (kind == Kind::Post) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(c->m_bodyLength));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body);
        *lines = curl_slist_append(*lines, "Content-Type: application/x-www-form-urlencoded");
        c->m_state.store(eHttpState_Opened);
        return true;
    }
    HTTP_REQ_CONTEXT_FULL* f = static_cast<HTTP_REQ_CONTEXT_FULL*>(c);
    if (!IsMethodToken(f->m_method)) {
        Http_FormatError(c, kStepOpenRequest, "the method is not a valid HTTP method");
        return false;
    }
    const bool isGet = std::strcmp(f->m_method, "GET") == 0;
    const bool isHead = std::strcmp(f->m_method, "HEAD") == 0;
    if (isGet && c->m_bodyLength == 0) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (isHead && c->m_bodyLength == 0) {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(c->m_bodyLength));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body);
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, f->m_method);
        if (!HasHeader(f->m_headers, "Content-Type")) *lines = curl_slist_append(*lines, "Content-Type:");
    }
    // Exactly "GET" names no accept type; every other method accepts "*/*",
    // which libcurl sends unless the caller's lines name their own.
    if (isGet && !HasHeader(f->m_headers, "Accept")) *lines = curl_slist_append(*lines, "Accept:");
    // Header lines as given, one per CR LF.
    for (const char* p = f->m_headers; p != nullptr && *p != '\0';) {
        const size_t length = std::strcspn(p, "\r\n");
        if (length > 0) *lines = curl_slist_append(*lines, HeaderLineToSend(std::string(p, length)).c_str());
        p += length;
        while (*p == '\r' || *p == '\n') ++p;
    }
    if (std::strcmp(f->m_method, "POST") == 0) {
        c->m_state.store(eHttpState_PostOpened);
    } else if (isGet) {
        c->m_state.store(eHttpState_Opened);
    }
    return true;
}

// Runs the request to its end; 0 when a response was read (whatever its
// status), -1 when none came.
int64_t Perform(HTTP_REQ_CONTEXT_WIN32* c, Kind kind) {
    // libcurl is told not to touch signals (CURLOPT_NOSIGNAL), so it does not
    // ignore SIGPIPE for its writes either: the request's thread blocks it.
    Network_BlockPipeSignal();
    Transfer t;
    t.c = c;
    CURLU* url = CrackUrl(c->m_url);
    if (url == nullptr) {
        Console_Printf("%s: %s\n", kStepUrl, "the URL could not be read");
        Http_FormatError(c, kStepConnect, "the URL could not be read");
        return -1;
    }
    t.easy = curl_easy_init();
    if (t.easy == nullptr) {
        curl_url_cleanup(url);
        Http_FormatError(c, kStepOpenRequest, "libcurl could not make a request");
        return -1;
    }
    CURL* easy = t.easy;
    curl_easy_setopt(easy, CURLOPT_CURLU, url);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(c->m_connectTimeout));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(c->m_requestTimeout));
    // Below one byte a second for the stall time counts as no byte moving.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(c->m_stallSeconds));
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer);
    // A proxy's answer to the tunnel request is not the response: its header
    // block would otherwise end as the first final one.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    const bool noCookies = kind == Kind::Request && static_cast<HTTP_REQ_CONTEXT_FULL*>(c)->m_noCookies;
    if (!noCookies && g_cookies != nullptr) {
        curl_easy_setopt(easy, CURLOPT_SHARE, g_cookies);
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    }
    curl_slist* lines = nullptr;
    int64_t exitCode = -1;
    if (SetUpRequest(t, kind, &lines)) {
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, lines);
        const CURLcode code = curl_easy_perform(easy);
        if (t.headers.statusSeen && !FinishHeaders(t) && t.failure == nullptr) t.failure = "the response is larger than the limit";
        if (code == CURLE_OK && t.failure == nullptr) {
            c->m_complete.store(true);
        } else {
            // Which step failed: nothing answered, the request did not go out
            // whole, or the response broke off.
            const char* step = t.headers.statusSeen ? kStepRead : FailedToConnect(code) ? kStepConnect : kStepSend;
            const char* message = t.failure != nullptr       ? t.failure
                                  : c->m_abort.load()        ? "the request was stopped"
                                  : t.errorBuffer[0] != '\0' ? t.errorBuffer
                                                             : curl_easy_strerror(code);
            Http_FormatError(c, step, message);
        }
        exitCode = t.headers.statusSeen ? 0 : -1;
    }
    curl_slist_free_all(lines);
    curl_easy_cleanup(easy);
    curl_url_cleanup(url);
    return exitCode;
}

int64_t Http_GetThreadProc(void* context) {
    return Perform(static_cast<HTTP_REQ_CONTEXT_WIN32*>(context), Kind::Get);
}
int64_t Http_PostThreadProc(void* context) {
    return Perform(static_cast<HTTP_REQ_CONTEXT_WIN32*>(context), Kind::Post);
}
int64_t Http_RequestThreadProc(void* context) {
    return Perform(static_cast<HTTP_REQ_CONTEXT_WIN32*>(context), Kind::Request);
}

// ---- threads, on the main thread under "HttpMutex" ----

// False only when every thread slot is taken. A thread the system refuses
// ends the request at once as failed: its error is printed and game code gets
// the request's HTTP event with "status" -1, as for any other failure. The
// request is not dropped without a word, since game code waiting for the
// result of its request id would then wait for good.
bool StartThread(HTTP_REQ_CONTEXT_WIN32* c, ThreadProcedure procedure) {
    if (g_HttpThreadCount >= kHttpMaxThreads) return false;
    Thread* thread = new Thread();
    const bool refused = g_HttpRefusedThreadStarts > 0;
    if (refused) {
        --g_HttpRefusedThreadStarts;
        thread->lastError = EAGAIN;
    }
    if (refused || !thread->Start(procedure, c, "Http", kThreadPriorityNormal)) {
        const char* message = std::strerror(int(thread->lastError));
        Console_Printf("%s: %s\n", kStepThread, message);
        FailAtStart(c, kStepThread, message);
        delete thread;
        return true;
    }
    g_threads[g_HttpThreadCount++] = {thread, c};
    return true;
}

ThreadProcedure ProcedureForWaitState(int32_t state) {
    if (state == eHttpState_WaitPost) return Http_PostThreadProc;
    if (state == eHttpState_WaitRequest) return Http_RequestThreadProc;
    return Http_GetThreadProc;
}

void Start(HTTP_REQ_CONTEXT_WIN32* c, HttpRequestState waitState) {
    MutexHold hold(HttpRequest_Mutex());
    if (!EnsureReady()) {
        FailAtStart(c, kStepOpen, "libcurl could not start");
        return;
    }
    if (!StartThread(c, ProcedureForWaitState(waitState))) c->m_state.store(waitState);
}

// Starts the oldest waiting request: requests go in at the head of the list,
// so the last waiting one is the oldest. False when none waits.
bool StartOldestWaiting() {
    HTTP_REQ_CONTEXT* oldest = nullptr;
    for (HTTP_REQ_CONTEXT* c = HttpRequest_ListHead(); c != nullptr; c = c->m_next) {
        const int32_t state = c->m_state.load();
        if (c->m_active && (state == eHttpState_WaitPost || state == eHttpState_WaitGet ||
                            state == eHttpState_WaitRequest)) {
            oldest = c;
        }
    }
    auto* request = dynamic_cast<HTTP_REQ_CONTEXT_WIN32*>(oldest);
    if (request == nullptr) return false;
    ThreadProcedure procedure = ProcedureForWaitState(request->m_state.load());
    request->m_state.store(eHttpState_Running);
    StartThread(request, procedure);
    return true;
}

void ForgetThread(int32_t i) {
    g_threads[i].thread->Join();
    g_threads[i].thread->Close();
    delete g_threads[i].thread;
    g_threads[i] = g_threads[--g_HttpThreadCount];
}

}  // namespace

HTTP_REQ_CONTEXT_WIN32::HTTP_REQ_CONTEXT_WIN32(const char* url, const void* body, int64_t bodyLength,
                                               HttpResultFn onResult, HttpCleanupFn onCleanup, void* userData,
                                               int32_t connectTimeout)
    : HTTP_REQ_CONTEXT(url, kHttpInitialBuffer, onResult, onCleanup, userData, false),
      m_body(nullptr),
      m_bodyLength(0),
      m_errorText(nullptr),
      m_connectTimeout(connectTimeout),
      m_requestTimeout(g_HttpRequestTimeout),
      m_stallSeconds(g_HttpStallSeconds),
      m_abort(false) {
    // The body has a block of its own rather than sharing the receive
    // buffer: libcurl sends and receives in one loop, so a server that
    // answers before the upload ends would have its response written over
    // body bytes still to be sent.
    if (body != nullptr && bodyLength > 0) {
        m_body = static_cast<uint8_t*>(MEM_ALLOC_RAW(size_t(bodyLength)));
        std::memcpy(m_body, body, size_t(bodyLength));
        m_bodyLength = bodyLength;
    }
}

HTTP_REQ_CONTEXT_WIN32::~HTTP_REQ_CONTEXT_WIN32() {
    if (m_body != nullptr) MEM_FREE(m_body);
    std::free(m_errorText);
}

HTTP_REQ_CONTEXT_FULL::HTTP_REQ_CONTEXT_FULL(const char* url, const char* method, const char* headers,
                                             const void* body, int64_t bodyLength, HttpResultFn onResult,
                                             HttpCleanupFn onCleanup, void* userData, int32_t connectTimeout,
                                             bool noCookies)
    : HTTP_REQ_CONTEXT_WIN32(url, body, bodyLength, onResult, onCleanup, userData, connectTimeout),
      m_method(String_Duplicate(method != nullptr ? method : "")),
      m_headers(String_Duplicate(headers != nullptr ? headers : "")),
      m_noCookies(noCookies) {}

HTTP_REQ_CONTEXT_FULL::~HTTP_REQ_CONTEXT_FULL() {
    MEM_FREE(m_method);
    MEM_FREE(m_headers);
}

void Http_Get(const char* url, HttpResultFn onResult, HttpCleanupFn onCleanup, void* userData,
              int32_t connectTimeout) {
    Start(new HTTP_REQ_CONTEXT_WIN32(url, nullptr, 0, onResult, onCleanup, userData, connectTimeout),
          eHttpState_WaitGet);
}

void Http_Post(const char* url, const char* body, HttpResultFn onResult, HttpCleanupFn onCleanup, void* userData,
               int32_t connectTimeout) {
    const int64_t length = body != nullptr ? int64_t(std::strlen(body)) : 0;
    Start(new HTTP_REQ_CONTEXT_WIN32(url, body, length, onResult, onCleanup, userData, connectTimeout),
          eHttpState_WaitPost);
}

void Http_Request(const char* url, const char* method, const char* headers, const void* body,
                  HttpResultFn onResult, HttpCleanupFn onCleanup, void* userData, int32_t connectTimeout,
                  int64_t bodyLength, bool noCookies) {
    if (body == nullptr) {
        bodyLength = 0;
    } else if (bodyLength < 0) {
        bodyLength = int64_t(std::strlen(static_cast<const char*>(body)));
    }
    Start(new HTTP_REQ_CONTEXT_FULL(url, method, headers, body, bodyLength, onResult, onCleanup, userData,
                                    connectTimeout, noCookies),
          eHttpState_WaitRequest);
}

void Http_ReapThreads() {
    MutexHold hold(HttpRequest_Mutex());
    for (int32_t i = 0; i < g_HttpThreadCount; ++i) {
        if (g_threads[i].thread->running.load() != 0) continue;
        HTTP_REQ_CONTEXT_WIN32* c = g_threads[i].context;
        // An entry moved into slot i is looked at by the next call.
        ForgetThread(i);
        if (c->m_errorText != nullptr && HttpRequestsMade) Console_Printf("HttpError:%s\n", c->m_errorText);
        c->m_state.store(eHttpState_Finished);
    }
    // Every free slot takes a waiting request; one whose thread is refused
    // ends failed and leaves its slot to the next.
    while (g_HttpThreadCount < kHttpMaxThreads && StartOldestWaiting()) {
    }
}

void Http_Shutdown() {
    MutexHold hold(HttpRequest_Mutex());
    for (int32_t i = 0; i < g_HttpThreadCount; ++i) g_threads[i].context->m_abort.store(true);
    while (g_HttpThreadCount > 0) {
        HTTP_REQ_CONTEXT_WIN32* c = g_threads[g_HttpThreadCount - 1].context;
        ForgetThread(g_HttpThreadCount - 1);
        c->m_state.store(eHttpState_Finished);
    }
    if (g_cookies != nullptr) curl_share_cleanup(g_cookies);
    g_cookies = nullptr;
}

void Http_FormatError(HTTP_REQ_CONTEXT_WIN32* context, const char* callName, const char* message) {
    if (context->m_errorText == nullptr) {
        context->m_errorText = static_cast<char*>(std::malloc(kErrorTextSize));
        if (context->m_errorText == nullptr) return;
    }
    std::snprintf(context->m_errorText, kErrorTextSize, "%s: %s\n", callName, message);
}

