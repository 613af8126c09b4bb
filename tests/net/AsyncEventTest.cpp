// The asynchronous event channel: events posted from any thread reach the
// instances at the next dispatch with async_load naming their map, which is
// destroyed afterwards with everything the context owned.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "runner/code/Code_Value.h"
#include "runner/code/Kwl.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/io/BufferManager.h"
#include "runner/net/AsyncEvent.h"
#include "tests/object/ObjectFixture.h"

using objtest::Ev;
using objtest::Log;
using objtest::Obj;

namespace {

constexpr uint32_t kOtherEvent = 7;

// The text or number stored under key in the map `id`, as text; "-" when absent.
std::string MapValue(int32_t id, const char* key) {
    CDS_Map* map = DsMap_GetById(id);
    if (map == nullptr) return "-";
    TempValue k;
    Value_InitString(&k.v, key);
    DsMapEntry* e = map->Find(&k.v);
    if (e == nullptr) return "-";
    const RValue& v = e->value;
    if ((v.kind & kValueKindMask) == VALUE_STRING) return v.str != nullptr && v.str->text ? v.str->text : "";
    char text[32];
    snprintf(text, sizeof text, "%g", v.real);
    return text;
}

void LogEvent(const char* what) {
    Log().push_back(std::string(what) + " map=" + std::to_string(AsyncLoadMapId) + " key=" +
                    MapValue(AsyncLoadMapId, "key"));
}

}  // namespace

KWL_EVENT(kwl_Object_oNet_Other_68) {
    LogEvent("net");
}

KWL_EVENT(kwl_Object_oNet_Other_72) {
    LogEvent("save");
}

KWL_EVENT(kwl_Object_oNet_Other_62) {
    Log().push_back("http id=" + MapValue(AsyncLoadMapId, "id") + " status=" + MapValue(AsyncLoadMapId, "status") +
                             " length=" + MapValue(AsyncLoadMapId, "contentLength"));
}

namespace {

class AsyncEvents : public objtest::Game {
protected:
    void SetUp() override {
        objtest::Game::SetUp();
        ASSERT_TRUE(Load({{"oNet",
                           -1,
                           {{kOtherEvent, 68, "kwl_Object_oNet_Other_68"},
                            {kOtherEvent, 72, "kwl_Object_oNet_Other_72"},
                            {kOtherEvent, 62, "kwl_Object_oNet_Other_62"}}}}));
        Create(0);
    }
    void TearDown() override {
        AsyncEvent_FreeAll();
        objtest::Game::TearDown();
    }
};

int32_t MapWithKey(const char* value) {
    return DsMap_CreateFromPairs(1, "key", 0.0, value);
}

TEST_F(AsyncEvents, PostedFromAWorkerReachTheInstancesInOrderAndTheirMapsGo) {
    int32_t first = -1, second = -1;
    std::thread worker([&] {
        first = MapWithKey("a");
        AsyncEvent_Post(first, 68);
        second = MapWithKey("b");
        AsyncEvent_Post(second, 72);
    });
    worker.join();
    EXPECT_TRUE(Log().empty());  // nothing runs before the dispatch
    Events_HttpResults();
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0], "net map=" + std::to_string(first) + " key=a");
    EXPECT_EQ(Log()[1], "save map=" + std::to_string(second) + " key=b");
    EXPECT_EQ(DsMap_GetById(first), nullptr);
    EXPECT_EQ(DsMap_GetById(second), nullptr);
    EXPECT_EQ(AsyncLoadMapId, -1);
    Log().clear();
    Events_HttpResults();  // delivered once only
    EXPECT_TRUE(Log().empty());
}

TEST_F(AsyncEvents, APostedBufferIsDeletedAfterItsEvent) {
    int32_t buffer = Buffer_Create(16, 1, 1);
    ASSERT_GE(buffer, 0);
    AsyncEvent_PostWithBuffer(MapWithKey("data"), buffer, 68);
    Events_HttpResults();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Buffer_GetByIndex(buffer), nullptr);
}

// Result callbacks: subtypes below 60 run nothing, yet the context goes; a
// callback that leaves no map still performs its event.
int32_t g_subtype = 0;
int32_t g_cleanups = 0;
int32_t ResultWithoutMap(HTTP_REQ_CONTEXT*, void*, int32_t*) { return g_subtype; }
void CountCleanup(HTTP_REQ_CONTEXT*) { ++g_cleanups; }

TEST_F(AsyncEvents, SubtypesBelowSixtyPerformNothingButTheContextIsReleased) {
    struct Case {
        int32_t subtype;
        size_t events;
    } cases[] = {{59, 0}, {68, 1}, {65, 0}};
    for (const Case& c : cases) {
        Log().clear();
        g_subtype = c.subtype;
        g_cleanups = 0;
        HTTP_REQ_CONTEXT* context = new HTTP_REQ_CONTEXT(nullptr, 0, ResultWithoutMap, CountCleanup, nullptr, true);
        context->m_state = eHttpState_Finished;
        Events_HttpResults();
        EXPECT_EQ(Log().size(), c.events) << c.subtype;
        if (c.events == 1) EXPECT_EQ(Log()[0], "net map=-1 key=-") << c.subtype;
        EXPECT_EQ(g_cleanups, 1) << c.subtype;
        Log().clear();
        Events_HttpResults();
        EXPECT_TRUE(Log().empty()) << c.subtype;
    }
}

int32_t HttpResult(HTTP_REQ_CONTEXT*, void*, int32_t* mapId) {
    *mapId = DsMap_CreateFromPairs(1, "key", 0.0, "done");
    return 68;
}

// A download being read gets a progress event per visit: one per frame alone,
// and one more per delivery of the finished contexts behind it.
TEST_F(AsyncEvents, ADownloadInProgressGetsOneProgressEventPerVisit) {
    AsyncEvent_Post(MapWithKey("x"), 68);
    AsyncEvent_Post(MapWithKey("y"), 68);
    HTTP_REQ_CONTEXT* download = new HTTP_REQ_CONTEXT("http://example.invalid/f", 0, HttpResult, nullptr, nullptr, false);
    download->m_state = eHttpState_Reading;
    Events_HttpResults();
    ASSERT_EQ(Log().size(), 5u);
    EXPECT_EQ(Log()[0], "http id=" + std::to_string(download->m_id) + " status=1 length=-1");
    EXPECT_EQ(Log()[1].substr(Log()[1].find("key=")), "key=x");
    EXPECT_EQ(Log()[2].substr(0, 4), "http");
    EXPECT_EQ(Log()[3].substr(Log()[3].find("key=")), "key=y");
    EXPECT_EQ(Log()[4].substr(0, 4), "http");
    Log().clear();
    Events_HttpResults();
    ASSERT_EQ(Log().size(), 1u);  // alone: one per frame
    download->m_state = eHttpState_Finished;
    Log().clear();
    Events_HttpResults();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].substr(Log()[0].find("key=")), "key=done");
}

TEST_F(AsyncEvents, RequestIdsGrowByOneForEveryKindOfContext) {
    int32_t before = RequestIdCounter;
    HTTP_REQ_CONTEXT* a = new HTTP_REQ_CONTEXT(nullptr, 8, nullptr, nullptr, nullptr, false);
    AsyncEvent_Post(MapWithKey("p"), 68);
    HTTP_REQ_CONTEXT* b = new HTTP_REQ_CONTEXT("u", 0, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(a->m_id, before);
    EXPECT_EQ(b->m_id, before + 2);
    EXPECT_EQ(a->m_capacity, 8);
    EXPECT_EQ(a->m_data[7], 0xFF);
    EXPECT_EQ(b->m_contentLength.load(), -1);
    EXPECT_EQ(b->m_httpStatus.load(), 200);
}

TEST_F(AsyncEvents, ResponseHeadersKeepTheFirstValueAndSkipTheStatusLine) {
    HTTP_REQ_CONTEXT* c = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr, false);
    HttpRequest_ParseResponseHeaders(c, "HTTP/1.1 200 OK\r\nkey: first\r\n\r\nkey: second\nOther: x: y\r\n");
    EXPECT_EQ(MapValue(c->m_headerMap, "key"), "first");
    EXPECT_EQ(MapValue(c->m_headerMap, "Other"), "x: y");
    EXPECT_EQ(DsMap_GetById(c->m_headerMap)->Size(), 2);
    HttpRequest_ParseResponseHeaders(c, nullptr);  // nothing
    DsMap_DestroyById(c->m_headerMap);
    console.text.clear();
    HttpRequest_ParseResponseHeaders(c, "a: b\r\n");
    EXPECT_TRUE(console.Has("Unable to find ResponseHeaders map"));
}

}  // namespace
