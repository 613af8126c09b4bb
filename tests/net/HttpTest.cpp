// The HTTP client and built-ins against a server of the test's own on
// 127.0.0.1: results reach game code as the HTTP event (other event 62) with
// their maps, failures as "status" -1.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/base/Mutex.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Kwl.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/io/SaveArea.h"
#include "runner/net/AsyncEvent.h"
#include "runner/net/Http.h"
#include "runner/net/HttpResult.h"
#include "runner/run/Startup.h"
#include "runner/run/CommandLine.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteFile.h"
#include "tests/io/FileStateReset.h"
#include "tests/io/FileTestArea.h"
#include "tests/net/HttpTestServer.h"
#include "tests/net/PipeSignal.h"
#include "tests/object/ObjectFixture.h"

namespace {

int32_t ThreadsAlive() {
    MutexHold hold(HttpRequest_Mutex());
    return g_HttpThreadCount;
}

constexpr uint32_t kOtherEvent = 7;

using EventMap = std::map<std::string, std::string>;
std::vector<EventMap> g_events;

std::string ValueText(const RValue& v) {
    if ((v.kind & kValueKindMask) == VALUE_STRING) return v.str != nullptr && v.str->text ? v.str->text : "";
    char text[64];
    snprintf(text, sizeof text, "%.17g", Value_ToReal(&v));
    return text;
}

// Every entry of the map; entries of the response-header map as "h:<key>".
EventMap CopyMap(int32_t id) {
    EventMap out;
    CDS_Map* map = DsMap_GetById(id);
    if (map == nullptr) return out;
    for (DsHashNode* n = map->FirstNode(); n != nullptr; n = map->NextNode(n)) {
        out[ValueText(n->entry->key)] = ValueText(n->entry->value);
    }
    if (out.count("response_headers") != 0) {
        CDS_Map* headers = DsMap_GetById(int32_t(std::atof(out["response_headers"].c_str())));
        for (DsHashNode* n = headers != nullptr ? headers->FirstNode() : nullptr; n != nullptr;
             n = headers->NextNode(n)) {
            out["h:" + ValueText(n->entry->key)] = ValueText(n->entry->value);
        }
    }
    return out;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// A buffer whose reference count the event records as game code sees it.
int32_t g_watchedBuffer = -1;
int32_t g_refCountInEvent = -99;

KWL_EVENT(kwl_Object_oHttp_Other_62) {
    g_events.push_back(CopyMap(AsyncLoadMapId));
    if (IBuffer* b = Buffer_GetByIndex(g_watchedBuffer)) g_refCountInEvent = b->refCount;
}

namespace {

std::string Id(double id) {
    char text[64];
    snprintf(text, sizeof text, "%.17g", id);
    return text;
}

class Http : public objtest::Game {
protected:
    void SetUp() override {
        objtest::Game::SetUp();
        g_events.clear();
        g_watchedBuffer = -1;
        g_refCountInEvent = -99;
        ASSERT_TRUE(Load({{"oHttp", -1, {{kOtherEvent, 62, "kwl_Object_oHttp_Other_62"}}}}));
        Create(0);
    }
    void TearDown() override {
        AsyncEvent_FreeAll();
        HttpConnectTimeout = 60000;
        g_HttpResponseLimit = int64_t(1) << 30;
        g_HttpRequestTimeout = m_requestTimeout;
        g_HttpStallSeconds = m_stallSeconds;
        g_HttpRefusedThreadStarts = 0;
        objtest::Game::TearDown();
    }
    const int32_t m_requestTimeout = g_HttpRequestTimeout;
    const int32_t m_stallSeconds = g_HttpStallSeconds;

    // Dispatches frames until the result event of the request arrives.
    EventMap Result(double id) {
        const std::string key = Id(id);
        for (auto start = std::chrono::steady_clock::now();
             std::chrono::steady_clock::now() - start < std::chrono::seconds(20);) {
            Events_HttpResults();
            for (const EventMap& e : g_events) {
                if (e.at("id") == key && e.at("status") != "1") return e;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ADD_FAILURE() << "no result for request " << key;
        return {};
    }

    // Dispatches frames until a progress event of the request that passes
    // the test; empty when none comes.
    EventMap Progress(double id, bool (*wanted)(const EventMap&)) {
        const std::string key = Id(id);
        for (int i = 0; i < 5000; ++i) {
            Events_HttpResults();
            for (const EventMap& e : g_events) {
                if (e.at("id") == key && e.at("status") == "1" && wanted(e)) return e;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return {};
    }
};

HttpTestResponse Echo(const HttpTestRequest& r) {
    return HttpReply(200, r.method + " " + r.target + " " + r.body, "X-Seen: one\r\nX-Seen: two\r\n");
}

TEST_F(Http, GetDeliversBodyStatusAndHeadersAsTheHttpEvent) {
    HttpTestServer server(Echo);
    const double expected = RequestIdCounter;
    Val id = CallBuiltin("http_get", {Val(server.Url("/path?q=1"))});
    EXPECT_EQ(id.Real(), expected);
    EventMap e = Result(id.Real());
    EXPECT_EQ(e["status"], "0");
    EXPECT_EQ(e["http_status"], "200");
    EXPECT_EQ(e["url"], server.Url("/path?q=1"));
    EXPECT_EQ(e["result"], "GET /path?q=1 ");
    EXPECT_EQ(e["h:X-Seen"], "one");  // the first of a repeated header
    EXPECT_EQ(e["h:Content-Length"], "14");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Header("user-agent"), "Kilnworks HTTP");
}

// GET names no accept type; POST and every other method (also "get" in
// lower case) accept "*/*"; an Accept line of the caller's own is sent as
// given.
TEST_F(Http, AcceptTypesFollowTheMethod) {
    HttpTestServer server(Echo);
    struct Case {
        const char* builtin;
        const char* method;        // http_request only
        const char* acceptLine;    // a header map entry, or null
        const char* sent;          // the Accept value the server sees, or null for none
    };
    const Case cases[] = {
        {"http_get", nullptr, nullptr, nullptr},
        {"http_post_string", nullptr, nullptr, "*/*"},
        {"http_request", "GET", nullptr, nullptr},
        {"http_request", "get", nullptr, "*/*"},
        {"http_request", "PUT", nullptr, "*/*"},
        {"http_request", "GET", "text/plain", "text/plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.builtin) + " " + (c.method != nullptr ? c.method : ""));
        const size_t before = server.Requests().size();
        double id = -1;
        if (std::strcmp(c.builtin, "http_request") == 0) {
            const int32_t mapId = int32_t(CallBuiltin("ds_map_create").Real());
            if (c.acceptLine != nullptr) DsMap_AddStringById(mapId, "Accept", c.acceptLine);
            id = CallBuiltin("http_request", {Val(server.Url("/a")), Val(c.method), Val(double(mapId)), Val("")})
                     .Real();
            DsMap_DestroyById(mapId);
        } else if (std::strcmp(c.builtin, "http_get") == 0) {
            id = CallBuiltin("http_get", {Val(server.Url("/a"))}).Real();
        } else {
            id = CallBuiltin("http_post_string", {Val(server.Url("/a")), Val("x=1")}).Real();
        }
        EXPECT_EQ(Result(id)["status"], "0");
        const HttpTestRequest r = server.Requests().at(before);
        if (c.sent == nullptr) {
            EXPECT_EQ(r.headers.count("accept"), 0u) << r.Header("accept");
        } else {
            EXPECT_EQ(r.Header("accept"), c.sent);
        }
    }
}

// Once the headers are in, progress events come (nothing downloaded yet,
// the announced length known) and the buffer holds the announced length;
// a short response keeps the first buffer.
TEST_F(Http, ProgressBeginsWhenTheHeadersAreIn) {
    const std::string body(200000, 'z');
    std::atomic<bool> resume{false};
    HttpTestServer server([&](const HttpTestRequest& r) {
        if (r.target == "/short") return HttpReply(200, "0123456789");
        HttpTestResponse held = HttpReply(200, body);
        held.pauseAt = held.bytes.size() - body.size();
        held.resume = &resume;
        return held;
    });
    const double id = CallBuiltin("http_get", {Val(server.Url("/held"))}).Real();
    EventMap p = Progress(id, [](const EventMap&) { return true; });
    EXPECT_EQ(p["sizeDownloaded"], "0");
    EXPECT_EQ(p["contentLength"], std::to_string(body.size()));
    resume.store(true);
    EXPECT_EQ(Result(id)["status"], "0");

    // What the result sees of the buffer.
    struct Seen {
        int64_t capacity = -1, downloaded = -1, contentLength = -1;
        bool complete = false;
    };
    auto record = [](HTTP_REQ_CONTEXT* c, void* user, int32_t*) -> int32_t {
        Seen* seen = static_cast<Seen*>(user);
        *seen = {c->m_capacity, c->m_downloaded.load(), c->m_contentLength.load(), c->m_complete.load()};
        return 0;
    };
    const struct {
        const char* path;
        int64_t capacity, length;
    } cases[] = {{"/sized", 200000, 200000}, {"/short", kHttpInitialBuffer, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Seen seen;
        Http_Get(server.Url(c.path).c_str(), record, nullptr, &seen, HttpConnectTimeout);
        for (int i = 0; i < 5000 && seen.downloaded < 0; ++i) {
            Events_HttpResults();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(seen.complete);
        EXPECT_EQ(seen.capacity, c.capacity);
        EXPECT_EQ(seen.downloaded, c.length);
        EXPECT_EQ(seen.contentLength, c.length);
    }
}

// Through a proxy (taken from the environment), the proxy's answer to the
// tunnel request is not the response: its headers reach no request.
TEST_F(Http, AProxysTunnelAnswerIsNotTheResponse) {
    int port = 0;
    const int listener = Loopback_Listen(&port);
    ASSERT_GE(listener, 0);
    std::string requestLine;
    std::thread proxy([&] {
        pollfd p{listener, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) return;
        const int client = accept(listener, nullptr, nullptr);
        std::string in;
        char chunk[1024];
        while (in.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = recv(client, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            in.append(chunk, size_t(n));
        }
        requestLine = in.substr(0, in.find("\r\n"));
        const std::string answer = "HTTP/1.1 200 Connection established\r\nX-Proxy: yes\r\n\r\n";
        send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
        close(client);
    });
    // The environment as it was comes back afterwards.
    const char* names[] = {"https_proxy", "no_proxy", "NO_PROXY"};
    std::vector<std::pair<bool, std::string>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        saved.emplace_back(value != nullptr, value != nullptr ? value : "");
        unsetenv(name);
    }
    setenv("https_proxy", ("http://127.0.0.1:" + std::to_string(port)).c_str(), 1);
    EventMap e = Result(CallBuiltin("http_get", {Val("https://127.0.0.1:9/tunnel")}).Real());
    proxy.join();
    close(listener);
    for (size_t i = 0; i < saved.size(); ++i) {
        unsetenv(names[i]);
        if (saved[i].first) setenv(names[i], saved[i].second.c_str(), 1);
    }
    EXPECT_EQ(requestLine.rfind("CONNECT 127.0.0.1:9 ", 0), 0u) << requestLine;
    EXPECT_EQ(e["status"], "-1");
    EXPECT_EQ(e.count("h:X-Proxy"), 0u);
    EXPECT_TRUE(console.Has("HttpError:InternetConnect: ")) << console.text;
}

TEST_F(Http, PostStringSendsAFormBody) {
    HttpTestServer server([](const HttpTestRequest& r) { return HttpReply(201, r.body); });
    Val id = CallBuiltin("http_post_string", {Val(server.Url("/form")), Val("a=1&b=2")});
    EventMap e = Result(id.Real());
    EXPECT_EQ(e["status"], "0");
    EXPECT_EQ(e["http_status"], "201");
    EXPECT_EQ(e["result"], "a=1&b=2");
    HttpTestRequest r = server.Requests().at(0);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.Header("content-type"), "application/x-www-form-urlencoded");
}

// http_request: the method, the map's header lines, and a Content-Length
// header that may shorten the body but never lengthen it.
TEST_F(Http, RequestSendsMethodHeadersAndABodyTheHeaderCanOnlyShorten) {
    HttpTestServer server(Echo);
    struct Case {
        const char* method;
        const char* lengthKey;
        const char* lengthValue;
        std::string body;     // a text body, or empty for a buffer of 100 bytes 'b'
        std::string sent;     // the body the server receives
        std::string line;     // its Content-Length line
    };
    const std::string hundred(100, 'b');
    const Case cases[] = {
        {"PUT", "Content-Length", "3", "abcdef", "abc", "Content-Length: 3"},
        {"PUT", "content-length", "40", "", hundred.substr(0, 40), "content-length: 40"},
        {"PATCH", "Content-Length", "500", "", hundred, "Content-Length: 100"},
        {"DELETE", "Content-Length", "99", "xyz", "xyz", "Content-Length: 3"},
        // A negative length sends no bytes of the buffer and says so.
        {"POST", "Content-Length", "-5", "", "", "Content-Length: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        Val map = CallBuiltin("ds_map_create");
        const int32_t mapId = int32_t(map.Real());
        DsMap_AddStringById(mapId, "X-Key", "value");
        DsMap_AddStringById(mapId, c.lengthKey, c.lengthValue);
        int32_t buffer = -1;
        Val body(c.body);
        if (c.body.empty()) {
            buffer = Buffer_Create(100, eBuffer_Grow, 1);
            Buffer_WriteRawById(buffer, hundred.data(), 100);
            Value_Free(&body.v);
            Value_InitRefTyped(&body.v, REF_BUFFER, buffer);
        }
        const size_t before = server.Requests().size();
        Val id = CallBuiltin("http_request", {Val(server.Url("/r")), Val(c.method), Val(double(mapId)), body});
        EventMap e = Result(id.Real());
        EXPECT_EQ(e["status"], "0");
        HttpTestRequest r = server.Requests().at(before);
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.body, c.sent);
        EXPECT_EQ(r.Header("x-key"), "value");
        EXPECT_NE(std::find(r.headerLines.begin(), r.headerLines.end(), c.line), r.headerLines.end());
        if (buffer >= 0) Buffer_Delete(buffer);
        DsMap_DestroyById(mapId);
    }
}

// A header of the map with an empty value reaches the server as that header
// with no value; one named like a header the client adds itself is sent in
// its place.
TEST_F(Http, HeadersWithAnEmptyValueAreSent) {
    HttpTestServer server(Echo);
    Val map = CallBuiltin("ds_map_create");
    const int32_t mapId = int32_t(map.Real());
    DsMap_AddStringById(mapId, "X-Empty", "");
    DsMap_AddStringById(mapId, "Accept", "");
    DsMap_AddStringById(mapId, "X-Key", "value");
    Val id = CallBuiltin("http_request", {Val(server.Url("/e")), Val("PUT"), Val(double(mapId)), Val("abc")});
    EXPECT_EQ(Result(id.Real())["status"], "0");
    ASSERT_EQ(server.Requests().size(), 1u);
    const HttpTestRequest r = server.Requests()[0];
    for (const char* name : {"x-empty:", "accept:"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> named;
        for (const std::string& line : r.headerLines) {
            std::string lower = line;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            if (lower.rfind(name, 0) == 0) named.push_back(line);
        }
        ASSERT_EQ(named.size(), 1u);
        EXPECT_EQ(named[0].find_first_not_of(' ', std::strlen(name)), std::string::npos) << named[0];
    }
    EXPECT_EQ(r.Header("x-key"), "value");
    EXPECT_EQ(r.body, "abc");
    DsMap_DestroyById(mapId);
}

TEST_F(Http, AnEmptyBufferReceivesTheResponseAfterItsPosition) {
    HttpTestServer server([](const HttpTestRequest&) { return HttpReply(200, "payload"); });
    const int32_t buffer = Buffer_Create(4, eBuffer_Grow, 1);
    IBuffer* b = Buffer_GetByIndex(buffer);
    b->Seek(eBufferSeek_Start, 5);
    ASSERT_EQ(b->usedSize, 0);
    Val body;
    Value_InitRefTyped(&body.v, REF_BUFFER, buffer);
    Val id = CallBuiltin("http_request", {Val(server.Url("/b")), Val("GET"), Val(-1.0), body});
    EXPECT_EQ(b->refCount, 1);  // kept alive while the request runs
    g_watchedBuffer = buffer;
    EventMap e = Result(id.Real());
    EXPECT_EQ(g_refCountInEvent, 0);  // free to delete in the event itself
    EXPECT_EQ(e["status"], "0");
    EXPECT_EQ(e["result"], "12");
    EXPECT_EQ(e["contentLength"], "7");
    EXPECT_EQ(e["sizeDownloaded"], "7");
    ASSERT_GE(b->size, 12);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b->data) + 5, 7), "payload");
    EXPECT_EQ(b->refCount, 0);
    Buffer_Delete(buffer);
}

TEST_F(Http, RedirectsAreFollowedButNotInALoopOrOutOfHttp) {
    HttpTestServer server([](const HttpTestRequest& r) {
        if (r.target == "/old") return HttpReply(302, "", "Location: /new\r\nX-Hop: yes\r\n");
        if (r.target == "/loop") return HttpReply(302, "", "Location: /loop\r\n");
        if (r.target == "/file") return HttpReply(302, "", "Location: file:///etc/hostname\r\n");
        return HttpReply(200, "moved", "X-Final: yes\r\n");
    });
    EventMap e = Result(CallBuiltin("http_get", {Val(server.Url("/old"))}).Real());
    EXPECT_EQ(e["status"], "0");
    EXPECT_EQ(e["http_status"], "200");
    EXPECT_EQ(e["result"], "moved");
    EXPECT_EQ(e["h:X-Final"], "yes");
    EXPECT_EQ(e.count("h:X-Hop"), 0u);  // only the final response's headers
    EXPECT_EQ(e["url"], server.Url("/old"));

    EventMap loop = Result(CallBuiltin("http_get", {Val(server.Url("/loop"))}).Real());
    EXPECT_EQ(loop["status"], "-1");
    // A redirect may lead to HTTP and HTTPS only, never to a local file.
    EventMap file = Result(CallBuiltin("http_get", {Val(server.Url("/file"))}).Real());
    EXPECT_EQ(file["status"], "-1");
    EXPECT_EQ(file["result"], "");
}

// A body far beyond the first receive buffer arrives whole, with and without
// a Content-Length, and progress events count it while it comes.
TEST_F(Http, ALargeBodyArrivesWholeWithProgressEvents) {
    std::string big(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char('a' + i % 26);
    std::atomic<bool> resume{false};
    HttpTestServer server([&](const HttpTestRequest& r) {
        if (r.target == "/unsized") {
            HttpTestResponse plain;
            plain.bytes = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big;
            return plain;
        }
        HttpTestResponse sized = HttpReply(200, big);
        sized.pauseAt = sized.bytes.size() - big.size() + 1000;
        sized.resume = &resume;
        return sized;
    });
    const double id = CallBuiltin("http_get", {Val(server.Url("/sized"))}).Real();
    // The server holds the rest back until a progress event has been seen.
    EventMap p = Progress(id, [](const EventMap& e) { return e.at("sizeDownloaded") != "0"; });
    const bool progress = !p.empty();
    EXPECT_EQ(p["contentLength"], std::to_string(big.size()));
    EXPECT_EQ(p["url"], server.Url("/sized"));
    EXPECT_TRUE(progress);
    resume.store(true);
    EventMap e = Result(id);
    EXPECT_EQ(e["status"], "0");
    EXPECT_TRUE(e["result"] == big);

    EventMap unsized = Result(CallBuiltin("http_get", {Val(server.Url("/unsized"))}).Real());
    EXPECT_EQ(unsized["status"], "0");
    EXPECT_TRUE(unsized["result"] == big);
}

// Failures still bring their result: "status" -1, "http_status" 200 when no
// response came, and the reaper prints the error.
TEST_F(Http, RefusedConnectionsAndEarlyClosesAreReportedAsFailed) {
    HttpTestServer server([](const HttpTestRequest&) {
        HttpTestResponse r = HttpReply(200, std::string(1000, 'x'));
        r.sendOnly = r.bytes.size() - 990;
        return r;
    });
    EventMap cut = Result(CallBuiltin("http_get", {Val(server.Url("/cut"))}).Real());
    EXPECT_EQ(cut["status"], "-1");
    EXPECT_EQ(cut["http_status"], "200");
    EXPECT_EQ(cut["result"], std::string(10, 'x'));
    EXPECT_TRUE(console.Has("HttpError:InternetReadFile: ")) << console.text;

    const std::string refusedUrl = "http://127.0.0.1:" + std::to_string(HttpTestServer::ClosedPort()) + "/";
    EventMap refused = Result(CallBuiltin("http_get", {Val(refusedUrl)}).Real());
    EXPECT_EQ(refused["status"], "-1");
    EXPECT_EQ(refused["http_status"], "200");
    EXPECT_EQ(refused["result"], "");
    EXPECT_TRUE(console.Has("HttpError:InternetConnect: ")) << console.text;
}

// A sprite loaded from a URL is a request of game code's too: its failure
// prints its error, also when no HTTP built-in was called before.
TEST_F(Http, AFailedSpriteDownloadPrintsItsError) {
    HttpRequestsMade = false;
    const std::string refusedUrl = "http://127.0.0.1:" + std::to_string(HttpTestServer::ClosedPort()) + "/a.png";
    const int32_t sprite = Sprite_Add(refusedUrl.c_str(), 1, false, false, 0, 0);
    ASSERT_GE(sprite, 0);
    for (auto start = std::chrono::steady_clock::now();
         HttpRequest_ListHead() != nullptr && std::chrono::steady_clock::now() - start < std::chrono::seconds(20);) {
        Events_HttpResults();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(HttpRequest_ListHead(), nullptr);
    EXPECT_TRUE(console.Has("HttpError:InternetConnect: ")) << console.text;
    Sprite_Delete(sprite);
}

// Sizes are 64-bit, and a response past the limit fails instead of being
// collected without bound, whether its length is announced or not; so does
// a header block past its own limit.
TEST_F(Http, ResponsesBeyondTheLimitFail) {
    HttpTestServer server([](const HttpTestRequest& r) {
        HttpTestResponse h;
        if (r.target == "/huge") {
            h.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 5000000000\r\nConnection: close\r\n\r\nabc";
        } else if (r.target == "/headers") {
            std::string many;
            for (int i = 0; i < 300; ++i) many += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'h') + "\r\n";
            h = HttpReply(200, "small", many);
        } else if (r.target == "/long") {
            h.bytes = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(5000, 'y');
        } else {
            h = HttpReply(200, std::string(900, 'z'));
        }
        return h;
    });
    EventMap huge = Result(CallBuiltin("http_get", {Val(server.Url("/huge"))}).Real());
    EXPECT_EQ(huge["status"], "-1");
    EXPECT_TRUE(console.Has("larger than the limit")) << console.text;
    EXPECT_EQ(Result(CallBuiltin("http_get", {Val(server.Url("/headers"))}).Real())["status"], "-1");

    g_HttpResponseLimit = 1000;
    EXPECT_EQ(Result(CallBuiltin("http_get", {Val(server.Url("/long"))}).Real())["status"], "-1");
    EXPECT_EQ(Result(CallBuiltin("http_get", {Val(server.Url("/fits"))}).Real())["status"], "0");
}

// http_get_file makes the file's folder at once and writes the file only
// when the whole response arrived: a download that breaks off leaves the old
// file as it was.
TEST_F(Http, GetFileWritesOnlyCompleteDownloads) {
    char pattern[] = "/tmp/kw_http_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = std::filesystem::canonical(pattern).string();
    std::filesystem::create_directories(root + "/game");
    std::ofstream(root + "/game/data.win") << "FORM";
    const char* oldData = getenv("XDG_DATA_HOME");
    const std::string previous = oldData != nullptr ? oldData : "";
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    iotest::ClearSaveArea();
    SaveArea_SetGameFile((root + "/game/data.win").c_str());
    iotest::SetSaveProject("TestGame", false);
    const std::string save = root + "/data/TestGame";

    HttpTestServer server([](const HttpTestRequest& r) {
        HttpTestResponse h = HttpReply(200, std::string(100, r.target == "/cut" ? 'c' : 'w'));
        if (r.target == "/cut") h.sendOnly = h.bytes.size() - 50;
        return h;
    });
    const double id = CallBuiltin("http_get_file", {Val(server.Url("/whole")), Val("sub/dir/f.txt")}).Real();
    EXPECT_TRUE(std::filesystem::is_directory(save + "/sub/dir"));  // before the download
    EventMap whole = Result(id);
    EXPECT_EQ(whole["status"], "0");
    EXPECT_EQ(whole["result"], save + "/sub/dir/f.txt");
    EXPECT_EQ(ReadWhole(save + "/sub/dir/f.txt"), std::string(100, 'w'));

    EventMap cut = Result(CallBuiltin("http_get_file", {Val(server.Url("/cut")), Val("sub/dir/f.txt")}).Real());
    EXPECT_EQ(cut["status"], "-1");
    EXPECT_EQ(ReadWhole(save + "/sub/dir/f.txt"), std::string(100, 'w'));

    iotest::ClearSaveArea();
    if (oldData != nullptr) {
        setenv("XDG_DATA_HOME", previous.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    std::filesystem::remove_all(root);
}

// A length past 4 GiB is counted in 64 bits; the buffer is not sized to the
// server's claim, and a body that stops short of it fails.
TEST_F(Http, SizesAreSixtyFourBit) {
    g_HttpResponseLimit = int64_t(8) << 30;
    std::atomic<bool> resume{false};
    HttpTestServer server([&](const HttpTestRequest&) {
        HttpTestResponse h;
        h.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 5000000000\r\nConnection: close\r\n\r\n0123456789";
        h.pauseAt = h.bytes.size();
        h.resume = &resume;
        return h;
    });
    const double id = CallBuiltin("http_get", {Val(server.Url("/big"))}).Real();
    EventMap p = Progress(id, [](const EventMap& e) { return e.at("sizeDownloaded") == "10"; });
    const bool seen = !p.empty();
    EXPECT_EQ(p["contentLength"], "5000000000");
    EXPECT_TRUE(seen);
    {
        MutexHold hold(HttpRequest_Mutex());
        for (HTTP_REQ_CONTEXT* c = HttpRequest_ListHead(); c != nullptr; c = c->m_next) {
            EXPECT_LE(c->m_capacity, int64_t(64) << 20);
        }
    }
    resume.store(true);
    EventMap e = Result(id);
    EXPECT_EQ(e["status"], "-1");
    EXPECT_EQ(e["result"], "0123456789");
}

// A URL's user name goes with the request, its password never; the port and
// query are used as written.
TEST_F(Http, AUrlPasswordIsNeverSent) {
    HttpTestServer server(Echo);
    const std::string url = "http://user:secret@127.0.0.1:" + std::to_string(server.Port()) + "/p?q=1";
    EXPECT_EQ(Result(CallBuiltin("http_get", {Val(url)}).Real())["result"], "GET /p?q=1 ");
    const HttpTestRequest r = server.Requests().at(0);
    for (const std::string& line : r.headerLines) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        EXPECT_EQ(line.find("c2VjcmV0"), std::string::npos) << line;  // "secret" in base64
    }
}

TEST_F(Http, InWallpaperModeRequestsReportTheirError) {
    HttpTestServer server(Echo);
    g_CommandLine.wallpaper = true;
    Val id = CallBuiltin("http_get", {Val(server.Url("/w"))});
    g_CommandLine.wallpaper = false;
    EXPECT_EQ(LastError().find("Error :: http_get invalid in a Live Wallpaper"), 0u) << LastError();
    EXPECT_EQ(Result(id.Real())["status"], "0");  // where the report returns, the request goes on
}

TEST_F(Http, TheNinthRequestWaitsForAThread) {
    std::atomic<bool> release{false};
    HttpTestServer server([&](const HttpTestRequest&) {
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return HttpReply(200, "done");
    });
    std::vector<double> ids;
    for (int i = 0; i < 9; ++i) ids.push_back(CallBuiltin("http_get", {Val(server.Url("/slow"))}).Real());
    EXPECT_EQ(ThreadsAlive(), kHttpMaxThreads);
    int32_t waiting = 0;
    {
        MutexHold hold(HttpRequest_Mutex());
        for (HTTP_REQ_CONTEXT* c = HttpRequest_ListHead(); c != nullptr; c = c->m_next) {
            if (c->m_state.load() == eHttpState_WaitGet) ++waiting;
        }
    }
    EXPECT_EQ(waiting, 1);
    for (int i = 0; i < 300 && server.Requests().size() < 8; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(server.Requests().size(), 8u);
    release.store(true);
    for (double id : ids) EXPECT_EQ(Result(id)["result"], "done");
    EXPECT_EQ(server.Requests().size(), 9u);
}

// A thread the system refuses fails its own request only: the requests
// waiting behind it still start as slots free up.
TEST_F(Http, ARefusedThreadDoesNotStallTheRequestsWaitingBehindIt) {
    std::atomic<bool> release{false};
    HttpTestServer server([&](const HttpTestRequest&) {
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return HttpReply(200, "done");
    });
    std::vector<double> ids;
    for (int i = 0; i < kHttpMaxThreads + 2; ++i) ids.push_back(CallBuiltin("http_get", {Val(server.Url("/slow"))}).Real());
    EXPECT_EQ(ThreadsAlive(), kHttpMaxThreads);
    g_HttpRefusedThreadStarts = 1;
    release.store(true);
    EventMap refused = Result(ids[kHttpMaxThreads]);
    EXPECT_EQ(refused["status"], "-1");
    EXPECT_EQ(Result(ids[kHttpMaxThreads + 1])["result"], "done");
    for (int i = 0; i < kHttpMaxThreads; ++i) EXPECT_EQ(Result(ids[size_t(i)])["result"], "done");
    EXPECT_EQ(server.Requests().size(), size_t(kHttpMaxThreads + 1));
}

// Servers that never answer, or stop sending halfway, fail their requests
// after the time-outs and free the thread slots for the requests behind.
TEST_F(Http, StalledServersTimeOutAndFreeTheirSlots) {
    std::atomic<bool> release{false};
    HttpTestServer silent([&](const HttpTestRequest&) {
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return HttpReply(200, "late");
    });
    HttpTestServer quick(Echo);
    g_HttpRequestTimeout = 300;
    const auto start = std::chrono::steady_clock::now();
    std::vector<double> stalled;
    for (int i = 0; i < kHttpMaxThreads; ++i) stalled.push_back(CallBuiltin("http_get", {Val(silent.Url("/hang"))}).Real());
    g_HttpRequestTimeout = m_requestTimeout;
    const double behind = CallBuiltin("http_get", {Val(quick.Url("/behind"))}).Real();
    EXPECT_EQ(Result(behind)["result"], "GET /behind ");
    for (double id : stalled) EXPECT_EQ(Result(id)["status"], "-1");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(console.Has("HttpError:InternetConnect: ")) << console.text;

    // A response that stops after its first byte fails after the stall time,
    // however long the whole request may run.
    g_HttpRequestTimeout = 60000;
    g_HttpStallSeconds = 1;
    HttpTestServer halfway([&](const HttpTestRequest&) {
        HttpTestResponse r = HttpReply(200, std::string(1000, 'x'));
        r.pauseAt = r.bytes.size() - 999;
        r.resume = &release;
        return r;
    });
    EventMap cut = Result(CallBuiltin("http_get", {Val(halfway.Url("/half"))}).Real());
    EXPECT_EQ(cut["status"], "-1");
    EXPECT_EQ(cut["result"], "x");
    EXPECT_TRUE(console.Has("HttpError:InternetReadFile: ")) << console.text;
    release.store(true);
}

// A server that leaves while the body is still going up fails the request;
// with SIGPIPE at its default action the process goes on.
TEST_F(Http, AServerLeavingDuringTheUploadFailsTheRequestOnly) {
    PipeSignalDefault defaultAction;
    int port = 0;
    const int listener = Loopback_Listen(&port);
    ASSERT_GE(listener, 0);
    std::thread server([listener] {
        pollfd p{listener, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) return;
        const int client = accept(listener, nullptr, nullptr);
        std::string head;
        char chunk[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            pollfd c{client, POLLIN, 0};
            if (poll(&c, 1, 5000) <= 0) break;
            const ssize_t n = recv(client, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            head.append(chunk, size_t(n));
        }
        Loopback_Leave(client);
    });
    const std::string body(8 << 20, 'u');
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/up";
    EXPECT_EQ(Result(CallBuiltin("http_post_string", {Val(url), Val(body)}).Real())["status"], "-1");
    server.join();
    close(listener);
}

// The runner keeps the cookies servers set, unless the request sends its own
// Cookie header.
TEST_F(Http, CookiesAreKeptUnlessTheRequestSendsItsOwn) {
    HttpTestServer server([](const HttpTestRequest& r) {
        if (r.target == "/set") return HttpReply(200, "", "Set-Cookie: session=abc; Path=/\r\n");
        return HttpReply(200, r.Header("cookie"));
    });
    Result(CallBuiltin("http_get", {Val(server.Url("/set"))}).Real());
    EXPECT_EQ(Result(CallBuiltin("http_get", {Val(server.Url("/see"))}).Real())["result"], "session=abc");
    Val map = CallBuiltin("ds_map_create");
    DsMap_AddStringById(int32_t(map.Real()), "Cookie", "mine=1");
    Val id = CallBuiltin("http_request", {Val(server.Url("/see")), Val("GET"), map, Val("")});
    EXPECT_EQ(Result(id.Real())["result"], "mine=1");
    DsMap_DestroyById(int32_t(map.Real()));
}

TEST_F(Http, AMethodThatIsNoTokenIsRefused) {
    HttpTestServer server(Echo);
    Val id = CallBuiltin("http_request",
                         {Val(server.Url("/")), Val("GET / HTTP/1.1\r\nX-Evil: 1\r\n"), Val(-1.0), Val("")});
    EXPECT_EQ(Result(id.Real())["status"], "-1");
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(Http, TextResultsStopAtTheFirstZeroByte) {
    HttpTestServer server([](const HttpTestRequest& r) {
        return HttpReply(200, r.target == "/zero" ? std::string("ab\0cd", 5) : std::string());
    });
    EXPECT_EQ(Result(CallBuiltin("http_get", {Val(server.Url("/zero"))}).Real())["result"], "ab");
    EventMap empty = Result(CallBuiltin("http_get", {Val(server.Url("/empty"))}).Real());
    EXPECT_EQ(empty["result"], "");
    EXPECT_EQ(empty["status"], "0");
}

TEST_F(Http, OnlyHttpAndHttpsUrlsStartRequests) {
    const int32_t before = RequestIdCounter;
    for (const char* url : {"ftp://127.0.0.1/", "HTTP://127.0.0.1/", "", "http:/x"}) {
        EXPECT_EQ(CallBuiltin("http_get", {Val(url)}).Real(), -1) << url;
        EXPECT_EQ(CallBuiltin("http_post_string", {Val(url), Val("x")}).Real(), -1) << url;
        EXPECT_EQ(CallBuiltin("http_request", {Val(url), Val("GET"), Val(-1.0), Val("")}).Real(), -1) << url;
    }
    EXPECT_EQ(RequestIdCounter, before);
    // An empty buffer named as the body of a refused URL is not held.
    const int32_t buffer = Buffer_Create(4, eBuffer_Grow, 1);
    Val body;
    Value_InitRefTyped(&body.v, REF_BUFFER, buffer);
    EXPECT_EQ(CallBuiltin("http_request", {Val("ftp://x/"), Val("GET"), Val(-1.0), body}).Real(), -1);
    EXPECT_EQ(Buffer_GetByIndex(buffer)->refCount, 0);
    Buffer_Delete(buffer);
}

TEST_F(Http, ConnectTimeoutIsClampedAndCrossOriginIgnored) {
    const std::pair<double, int> cases[] = {{0, 1}, {700000, 600000}, {2500, 2500}, {-5, 1}};
    for (auto [set, got] : cases) {
        CallBuiltin("http_set_connect_timeout", {Val(set)});
        Val v = CallBuiltin("http_get_connect_timeout");
        EXPECT_EQ(Value_Kind(&v.v), VALUE_INT32);
        EXPECT_EQ(v.Real(), got);
    }
    CallBuiltin("http_set_request_crossorigin", {Val("use-credentials")});
    EXPECT_EQ(CallBuiltin("http_get_request_crossorigin").Text(), "");
}

// A request still running at program end is stopped, not waited for.
TEST_F(Http, ProgramEndStopsRunningRequests) {
    std::atomic<bool> release{false};
    HttpTestServer server([&](const HttpTestRequest&) {
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return HttpReply(200, "late");
    });
    CallBuiltin("http_get", {Val(server.Url("/hang"))});
    for (int i = 0; i < 500 && server.Requests().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const auto start = std::chrono::steady_clock::now();
    AsyncEvent_FreeAll();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(ThreadsAlive(), 0);
    EXPECT_EQ(HttpRequest_ListHead(), nullptr);
    release.store(true);
}

TEST_F(Http, HeaderTextFromContentLengthAndCookieKeys) {
    const int32_t map = DsMap_CreateFromPairs(3, "Content-Length", 0.0, "40", "Cookie", 0.0, "a=b", "Accept", 0.0,
                                              "text/plain");
    int64_t length = 100;
    bool noCookies = false;
    char* text = Http_BuildHeaderText(map, &length, &noCookies);
    const std::string t = text;
    MEM_FREE(text);
    EXPECT_EQ(length, 40);
    EXPECT_TRUE(noCookies);
    EXPECT_NE(t.find("Content-Length: 40\r\n"), std::string::npos);
    EXPECT_NE(t.find("Cookie: a=b\r\n"), std::string::npos);
    EXPECT_NE(t.find("Accept: text/plain\r\n"), std::string::npos);
    DsMap_DestroyById(map);

    length = 7;
    noCookies = false;
    text = Http_BuildHeaderText(-1, &length, &noCookies);
    EXPECT_STREQ(text, "");
    MEM_FREE(text);
    EXPECT_EQ(length, 7);
    EXPECT_FALSE(noCookies);
}

// The error text is made once and replaced by later errors, cut to 511 characters.
TEST_F(Http, ErrorTextIsReplacedAndCut) {
    auto* c = new HTTP_REQ_CONTEXT_WIN32("http://x/", nullptr, 0, nullptr, nullptr, nullptr, 1);
    Http_FormatError(c, "InternetConnect", "first");
    char* first = c->m_errorText;
    EXPECT_STREQ(c->m_errorText, "InternetConnect: first\n");
    Http_FormatError(c, "InternetReadFile", std::string(600, 'm').c_str());
    EXPECT_EQ(c->m_errorText, first);
    EXPECT_EQ(std::strlen(c->m_errorText), 511u);
    AsyncEvent_FreeAll();
    EXPECT_EQ(HttpRequest_ListHead(), nullptr);
}

// The requests a game starts are listed newest first (so the last waiting
// one is the oldest), until the game's end stops and frees every one still
// running.
TEST_F(Http, RequestsAreListedInOrderUntilTheGameEndFreesThem) {
    std::atomic<bool> release{false};
    HttpTestServer server([&](const HttpTestRequest&) {
        for (int i = 0; i < 5000 && !release.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return HttpReply(200, "late");
    });
    std::string started;
    for (const char* path : {"/0", "/1", "/2"}) {
        ASSERT_GE(CallBuiltin("http_get", {Val(server.Url(path))}).Real(), 0) << path;
        started = server.Url(path) + started;
    }
    std::string listed;
    {
        MutexHold hold(HttpRequest_Mutex());
        for (HTTP_REQ_CONTEXT* c = HttpRequest_ListHead(); c != nullptr; c = c->m_next) listed += c->m_url;
    }
    EXPECT_EQ(listed, started);
    for (int i = 0; i < 500 && server.Requests().size() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Runner_Finalise();
    EXPECT_EQ(HttpRequest_ListHead(), nullptr);
    EXPECT_EQ(ThreadsAlive(), 0);
    release.store(true);
}

// A body that is neither a text nor a buffer is reported as the wrong kind of
// argument; where the report returns, the request goes without a body.
TEST_F(Http, ABodyOfAnotherKindIsReportedAndSendsNothing) {
    HttpTestServer server(Echo);
    struct Case {
        const char* what;
        Val body;
        const char* error;
    };
    Val undefinedBody;
    Val mapBody;
    Value_InitRefTyped(&mapBody.v, REF_DS_MAP, 0);
    const Case cases[] = {
        {"undefined", undefinedBody, "argument 4 incorrect type (undefined) expecting a buffer"},
        {"a map", mapBody, "argument 4 incorrect type (ds_map) expecting a buffer"},
        {"no buffer", Val(-1.0), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Val id = CallBuiltin("http_request", {Val(server.Url("/k")), Val("POST"), Val(-1.0), c.body});
        if (c.error[0] == '\0') {
            EXPECT_EQ(LastError(), "");
        } else {
            EXPECT_NE(LastError().find(c.error), std::string::npos) << LastError();
        }
        EventMap e = Result(id.Real());
        EXPECT_EQ(e["status"], "0");
        EXPECT_EQ(e["result"], "POST /k ");
    }
}

}  // namespace
