// Sprites from data URIs and URLs through the built-ins, with the
// image-loaded events (other-event subtype 60) game code sees: downloads go
// through a stand-in HTTP getter that answers from a table, in the results
// pass of the asynchronous channel.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "runner/base/Base64.h"
#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Kwl.h"
#include "runner/debug/Extension_Interface.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Texture.h"
#include "runner/net/AsyncEvent.h"
#include "runner/net/Http.h"
#include "runner/object/Instance.h"
#include "runner/sprite/Bitmap.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/SpriteFile.h"
#include "runner/sprite/SpriteLoad.h"
#include "runner/code/Code_Error.h"
#include "tests/io/BufferAsyncTestGame.h"
#include "tests/io/FileTestArea.h"
#include "tests/net/HttpTestServer.h"
#include "tests/object/ObjectFixture.h"

using objtest::Log;

using asynctest::MapText;

// The image-loaded event: the map's fields, or "no map".
KWL_EVENT(kwl_Object_oLoader_Other_60) {
    if (AsyncLoadMapId < 0) {
        Log().push_back("no map");
        return;
    }
    Log().push_back(MapText(AsyncLoadMapId, "filename").substr(0, 24) + " id=" + MapText(AsyncLoadMapId, "id") +
                    " http=" + MapText(AsyncLoadMapId, "http_status") +
                    " status=" + MapText(AsyncLoadMapId, "status"));
}

namespace {

// A w x h RGBA PNG file of the pixels (rows top first).
std::vector<uint8_t> Png(int w, int h, const std::vector<uint32_t>& pixels) {
    auto u32 = [](std::vector<uint8_t>* out, uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out->push_back(uint8_t(v >> s));
    };
    auto chunk = [&](std::vector<uint8_t>* out, const char* type, const std::vector<uint8_t>& body) {
        u32(out, uint32_t(body.size()));
        std::vector<uint8_t> typed(type, type + 4);
        typed.insert(typed.end(), body.begin(), body.end());
        out->insert(out->end(), typed.begin(), typed.end());
        u32(out, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
    };
    std::vector<uint8_t> header;
    u32(&header, uint32_t(w));
    u32(&header, uint32_t(h));
    header.insert(header.end(), {8, 6, 0, 0, 0});
    std::vector<uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixels[size_t(y * w + x)];
            raw.insert(raw.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)});
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, raw.data(), uLong(raw.size()));
    packed.resize(packedSize);
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    chunk(&file, "IHDR", header);
    chunk(&file, "IDAT", packed);
    chunk(&file, "IEND", {});
    return file;
}

// An 8 x 2 strip: opaque red, with a green first column.
std::vector<uint8_t> Strip() {
    std::vector<uint32_t> px(16, 0xFF0000FFu);
    px[0] = px[8] = 0xFF00FF00u;
    return Png(8, 2, px);
}

// A 4 x 1 QOI-style "fioq" block: four opaque pixels, one operation each.
std::vector<uint8_t> QoiStrip() {
    std::vector<uint8_t> b = {'f', 'i', 'o', 'q', 4, 0, 1, 0, 0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) b.insert(b.end(), {0xFF, uint8_t(40 * i), 0, 0, 255});
    return b;
}

std::string DataUri(const std::vector<uint8_t>& bytes) {
    std::string text(bytes.size() * 2 + 8, '\0');
    Base64_Encode(bytes.data(), bytes.size(), text.data(), text.size());
    return "data:image/png;base64," + std::string(text.c_str());
}

// The stand-in getter's answers: URL -> status and body.
struct Answer {
    int32_t status;
    std::vector<uint8_t> body;
};
std::map<std::string, Answer>& Answers() {
    static std::map<std::string, Answer> answers;
    return answers;
}

void TableGet(const char* url, HttpResultFn onResult, HttpCleanupFn onCleanup, void* userData) {
    const auto it = Answers().find(url);
    const Answer answer = it != Answers().end() ? it->second : Answer{404, {}};
    auto* c = new HTTP_REQ_CONTEXT(url, int32_t(answer.body.size()), onResult, onCleanup, userData, true);
    if (!answer.body.empty()) memcpy(c->m_data, answer.body.data(), answer.body.size());
    c->m_downloaded.store(int32_t(answer.body.size()));
    c->m_httpStatus.store(answer.status);
    c->m_state.store(eHttpState_Finished);
}

RValue Text(const std::string& s) {
    RValue v;
    Value_InitString(&v, s.c_str());
    return v;
}

RValue Num(double d) {
    RValue v;
    Value_InitReal(&v, d);
    return v;
}

// A built-in's sprite result (its index, or -1) or number.
double Call(const char* name, std::vector<RValue> args) {
    int32_t id = -1;
    EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
    if (id < 0) return -12345;
    RValue result;
    Value_InitUndefined(&result);
    Builtin_Row(id)->routine(&result, nullptr, nullptr, int(args.size()), args.data());
    const double d = Value_Kind(&result) == VALUE_REF ? Value_RefIndex(&result) : Value_AsReal(&result);
    Value_Free(&result);
    for (RValue& a : args) Value_Free(&a);
    return d;
}

class SpriteDownload : public objtest::Game {
protected:
    void SetUp() override {
        Game::SetUp();
        ASSERT_TRUE(GR_D3D_Init(nullptr, 32, 32, 0));
        ASSERT_TRUE(Load({{"oLoader", -1, {{EVENT_OTHER, 60, "kwl_Object_oLoader_Other_60"}}}}));
        Create(0);
        Log().clear();
        Answers().clear();
        g_SpriteHttpGet = TableGet;
    }
    void TearDown() override {
        g_SpriteHttpGet = nullptr;
        AsyncEvent_FreeAll();
        Game::TearDown();
        GR_Shutdown();
    }
    // A loopback server answering every request with the strip's PNG.
    static HttpTestResponse ServeStrip(const HttpTestRequest&) {
        const std::vector<uint8_t> png = Strip();
        return HttpReply(200, std::string(png.begin(), png.end()), "Content-Type: image/png\r\n");
    }
    // Frames until a real download's image-loaded event arrives (at most 5 s).
    void WaitForTheImageLoadedEvent() {
        for (int i = 0; i < 500 && Log().empty(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Frames until every sprite load request has finished: reads and decodes
    // run on job workers, so the frames poll for their results (bounded).
    void FramesUntilLoaded() {
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         g_SpriteLoadListed.load() > 0 && std::chrono::steady_clock::now() < end;) {
            Frames(1);
            std::this_thread::yield();
        }
        Frames(1);
    }
    // The frames after a load: the load manager's steps and the results pass.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            TextureLoadManager::UpdateSpriteRequests();
            Events_HttpResults();
        }
    }
};

TEST_F(SpriteDownload, SpriteAddFromAUrlFillsTheSpriteWhenTheDownloadEnds) {
    Answers()["http://example.test/strip.png"] = {200, Strip()};
    Answers()["http://example.test/empty.png"] = {200, {}};
    Answers()["http://example.test/junk.png"] = {200, {1, 2, 3, 4}};
    const double strip = Call("sprite_add", {Text("http://example.test/strip.png"), Num(2), Num(0), Num(0), Num(0), Num(0)});
    const double empty = Call("sprite_add", {Text("http://example.test/empty.png"), Num(1), Num(0), Num(0), Num(0), Num(0)});
    const double junk = Call("sprite_add", {Text("http://example.test/junk.png"), Num(1), Num(0), Num(0), Num(0), Num(0)});
    const double missing = Call("sprite_add", {Text("https://example.test/gone.png"), Num(1), Num(0), Num(0), Num(0), Num(0)});
    ASSERT_GE(strip, 0);
    EXPECT_EQ(Call("sprite_get_number", {Num(strip)}), 0) << "empty until the download ends";
    EXPECT_TRUE(Log().empty());
    // An instance showing the sprite has its box brought up to date.
    CInstance* shower = CurrentRoom->activeHead;  // the loader itself
    ASSERT_NE(shower, nullptr);
    shower->SetSpriteIndex(int32_t(strip));
    shower->ComputeBoundingBox(false);
    ASSERT_EQ(shower->instanceFlags & kInstBoxDirty, 0u);
    Frames(1);
    EXPECT_NE(shower->instanceFlags & kInstBoxDirty, 0u);
    EXPECT_EQ(Call("sprite_get_number", {Num(strip)}), 2);
    EXPECT_EQ(Call("sprite_get_width", {Num(strip)}), 4);
    EXPECT_EQ(Call("sprite_get_number", {Num(junk)}), 0);
    EXPECT_EQ(Log(), std::vector<std::string>({
                         "http://example.test/stri id=" + std::to_string(int(strip)) + " http=200 status=0",
                         "http://example.test/empt id=" + std::to_string(int(empty)) + " http=200 status=-1",
                         "http://example.test/junk id=" + std::to_string(int(junk)) + " http=200 status=0",
                         "https://example.test/gon id=" + std::to_string(int(missing)) + " http=404 status=-1",
                     }));
    EXPECT_NE(console.text.find("Failed to decode data in Sprite_Add http://example.test/junk.png\n"),
              std::string::npos);

    // sprite_replace from a URL answers false now and refills the sprite later.
    EXPECT_EQ(Call("sprite_replace", {Num(junk), Text("http://example.test/strip.png"), Num(1), Num(0), Num(0), Num(0), Num(0)}), 0);
    Frames(1);
    EXPECT_EQ(Call("sprite_get_width", {Num(junk)}), 8);
}

// With no getter installed, a URL goes through the runner's HTTP client: a
// strip served on the loopback host fills the sprite.
TEST_F(SpriteDownload, WithoutAGetterTheRunnersHttpClientDownloads) {
    g_SpriteHttpGet = nullptr;
    HttpTestServer server(ServeStrip);
    const std::string url = server.Url("/strip.png");
    const double strip = Call("sprite_add", {Text(url.c_str()), Num(2), Num(0), Num(0), Num(0), Num(0)});
    ASSERT_GE(strip, 0);
    WaitForTheImageLoadedEvent();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_NE(Log()[0].find("http=200 status=0"), std::string::npos) << Log()[0];
    EXPECT_EQ(Call("sprite_get_number", {Num(strip)}), 2);
    EXPECT_EQ(Call("sprite_get_width", {Num(strip)}), 4);
    Http_Shutdown();
}

// A download an extension starts itself through the runner interface (entry
// 38 makes the sprite and its record, 33 downloads, 36 fills the sprite and
// answers the image-loaded event, 37 frees the record) honours the record's
// option bits: bit 0 per-pixel masks, bit 1 background removal.
TEST_F(SpriteDownload, ExtensionDownloadsFillTheSpriteTheirRecordNames) {
    HttpTestServer server(ServeStrip);
    void* table[kRunnerInterfaceEntries] = {};
    ExtensionInterface_Fill(table);
    using CreateFn = void* (*)(int32_t*, int32_t, int32_t, int32_t, int32_t);
    using GetFn = void (*)(const char*, HttpResultFn, HttpCleanupFn, void*);
    int32_t index = -1;
    void* record = reinterpret_cast<CreateFn>(table[38])(&index, 1, 2, 2, 0x1 | 0x2);
    ASSERT_GE(index, 0);
    EXPECT_EQ(std::string(Sprite_Get(index)->name), "__newsprite" + std::to_string(index));
    reinterpret_cast<GetFn>(table[33])(server.Url("/strip.png").c_str(), reinterpret_cast<HttpResultFn>(table[36]),
                                       reinterpret_cast<HttpCleanupFn>(table[37]), record);
    WaitForTheImageLoadedEvent();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_NE(Log()[0].find("http=200 status=0"), std::string::npos) << Log()[0];
    EXPECT_EQ(Call("sprite_get_number", {Num(index)}), 2);
    EXPECT_EQ(Call("sprite_get_xoffset", {Num(index)}), 1);
    const CSprite* s = Sprite_Get(index);
    EXPECT_EQ(s->collisionKind, kCollisionMask);
    // The key colour (the bottom-left pixel, green) is transparent.
    TBitmap* frame = s->GetFrameBitmapCopy(0);
    ASSERT_NE(frame, nullptr);
    int pitch = 0;
    const uint8_t* px = frame->Lock(0, nullptr, &pitch);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(px[3], 0) << "green column";
    EXPECT_EQ(px[4 + 3], 255) << "red";
    frame->Unlock(nullptr);
    delete frame;
    Http_Shutdown();
}

// An ASTC texture file downloaded for a sprite makes one frame of the whole
// image, whatever frame count the record asks for, with the file's texels.
TEST_F(SpriteDownload, ExtensionDownloadsTakeAstcFiles) {
    // 8 x 4 texels in two 4 x 4 blocks: luminance endpoints 0 and 255, a 4 x 4
    // grid of 2-bit weights, texel column x taking weight x (0, 21, 43, 64 of
    // 64: 0, 84, 171, 255).
    const std::vector<uint8_t> block = {0x42, 0x00, 0x00, 0xFE, 0x01, 0x00, 0x00, 0x00,
                                        0x00, 0x00, 0x00, 0x00, 0x27, 0x27, 0x27, 0x27};
    std::vector<uint8_t> file = {0x13, 0xAB, 0xA1, 0x5C, 4, 4, 1, 8, 0, 0, 4, 0, 0, 1, 0, 0};
    file.insert(file.end(), block.begin(), block.end());
    file.insert(file.end(), block.begin(), block.end());
    Answers()["http://example.test/ramp.astc"] = {200, file};
    int32_t index = -1;
    void* record = Sprite_CreateForAsyncLoad(&index, 0, 0, 2, 0x2);
    TableGet("http://example.test/ramp.astc", Sprite_AsyncLoadProcess, Sprite_AsyncLoadCleanup, record);
    Frames(1);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Call("sprite_get_number", {Num(index)}), 1);
    EXPECT_EQ(Call("sprite_get_width", {Num(index)}), 8);
    EXPECT_EQ(Call("sprite_get_height", {Num(index)}), 4);
    TBitmap* frame = Sprite_Get(index)->GetFrameBitmapCopy(0);
    ASSERT_NE(frame, nullptr);
    int pitch = 0;
    const uint8_t* px = frame->Lock(0, nullptr, &pitch);
    ASSERT_NE(px, nullptr);
    const uint8_t expect[4] = {0, 84, 171, 255};
    for (int x = 0; x < 8; ++x) {
        const uint8_t* p = px + size_t(pitch) * 2 + size_t(x) * 4;
        EXPECT_EQ(p[0], expect[x % 4]) << x;
        EXPECT_EQ(p[3], 255) << x << ": the file's own alpha, no background removed";
    }
    frame->Unlock(nullptr);
    delete frame;
}

TEST_F(SpriteDownload, AFailedDownloadCanLeaveThePlaceholderCircle) {
    Draw_SetColour(0x00FFFF);
    const int32_t index = Sprite_Add("http://example.test/gone.png", 1, false, false, 0, 0, true);
    Frames(1);
    EXPECT_EQ(Log(), std::vector<std::string>({"no map"}));
    const CSprite* s = Sprite_Get(index);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->frameCount, 1);
    EXPECT_EQ(s->width, 64);
    EXPECT_EQ(s->height, 64);
    // The circle's box: it reaches the image's edges in the middle only.
    EXPECT_EQ(s->bboxLeft, 0);
    EXPECT_EQ(s->bboxRight, 63);
    TBitmap* frame = s->GetFrameBitmapCopy(0);
    ASSERT_NE(frame, nullptr);
    int pitch = 0;
    const uint8_t* px = frame->Lock(0, nullptr, &pitch);
    ASSERT_NE(px, nullptr);
    auto alpha = [&](int x, int y) { return px[size_t(y) * size_t(pitch) + size_t(x) * 4 + 3]; };
    EXPECT_EQ(alpha(32, 32), 255);
    EXPECT_EQ(alpha(0, 0), 0);
    // In the draw colour, yellow: the frame's bytes run blue, green, red.
    const uint8_t* centre = px + size_t(32) * size_t(pitch) + 32 * 4;
    EXPECT_EQ(centre[0], 0);
    EXPECT_EQ(centre[1], 255);
    EXPECT_EQ(centre[2], 255);
    frame->Unlock(nullptr);
    delete frame;
}

TEST_F(SpriteDownload, SpriteAddExtReportsEveryOutcomeByEvent) {
    Answers()["http://example.test/strip.png"] = {200, Strip()};
    Answers()["http://example.test/junk.png"] = {200, {1, 2, 3, 4}};
    const std::string uri = DataUri(Strip());
    const double fromUri = Call("sprite_add_ext", {Text(uri), Num(2), Num(0), Num(0), Num(1)});
    const double fromUrl = Call("sprite_add_ext", {Text("http://example.test/strip.png"), Num(4), Num(0), Num(0), Num(1)});
    const double gone = Call("sprite_add_ext", {Text("http://example.test/gone.png"), Num(1), Num(0), Num(0), Num(1)});
    const double junk = Call("sprite_add_ext", {Text("http://example.test/junk.png"), Num(1), Num(0), Num(0), Num(1)});
    EXPECT_EQ(Call("sprite_add_ext", {Text("none.png"), Num(1), Num(0), Num(0), Num(1)}), -1);
    // The QOI-style blocks load in the background only.
    const std::string qoi = DataUri(QoiStrip());
    const double fromBlock = Call("sprite_add_ext", {Text(qoi), Num(2), Num(0), Num(0), Num(1)});
    EXPECT_EQ(Call("sprite_add", {Text(qoi), Num(2), Num(0), Num(0), Num(0), Num(0)}), -1);
    ASSERT_GE(fromUri, 0);
    ASSERT_GE(fromUrl, 0);
    FramesUntilLoaded();
    EXPECT_EQ(g_SpriteLoadListed.load(), 0);
    EXPECT_EQ(Call("sprite_get_number", {Num(fromUri)}), 2);
    EXPECT_EQ(Call("sprite_get_width", {Num(fromUri)}), 4);
    EXPECT_EQ(Call("sprite_get_number", {Num(fromUrl)}), 4);
    EXPECT_EQ(Call("sprite_get_width", {Num(fromUrl)}), 2);
    EXPECT_EQ(Call("sprite_get_number", {Num(fromBlock)}), 2);
    EXPECT_EQ(Call("sprite_get_width", {Num(fromBlock)}), 2);
    auto id = [](double d) { return std::to_string(int(d)); };
    const std::vector<std::string> events = {
        "none.png id=-1 http=0 status=-3",
        "data:image/png;base64,iV id=" + id(fromUri) + " http=200 status=0",
        "data:image/png;base64,Zm id=" + id(fromBlock) + " http=200 status=0",
        "http://example.test/gone id=" + id(gone) + " http=404 status=-4",
        "http://example.test/stri id=" + id(fromUrl) + " http=200 status=0",
        "http://example.test/junk id=" + id(junk) + " http=200 status=-5",
    };
    std::vector<std::string> seen = Log();
    std::sort(seen.begin(), seen.end());
    std::vector<std::string> wanted = events;
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(seen, wanted);
    EXPECT_EQ(Log().front(), events.front()) << "a missing file reports at once";
}

// A sprite deleted while its download runs keeps its request waiting for
// the download; the download's end then reports how it went: a refused
// download or one whose sprite has gone both fail the fetch (-4).
TEST_F(SpriteDownload, ADownloadOfADeletedSpriteReportsItsEnd) {
    Answers()["http://example.test/strip.png"] = {200, Strip()};
    const double gone = Call("sprite_add_ext", {Text("http://example.test/gone.png"), Num(1), Num(0), Num(0), Num(0)});
    const double strip = Call("sprite_add_ext", {Text("http://example.test/strip.png"), Num(1), Num(0), Num(0), Num(0)});
    ASSERT_GE(gone, 0);
    ASSERT_GE(strip, 0);
    Call("sprite_delete", {Num(gone)});
    Call("sprite_delete", {Num(strip)});
    FramesUntilLoaded();
    auto id = [](double d) { return std::to_string(int(d)); };
    std::vector<std::string> seen = Log();
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"http://example.test/gone id=" + id(gone) + " http=404 status=-4",
                                              "http://example.test/stri id=" + id(strip) + " http=200 status=-4"}));
    EXPECT_EQ(Sprite_Get(int32_t(strip)), nullptr) << "nothing fills a deleted sprite's slot";
}

}  // namespace

namespace {

// Alpha of pixel (x, y) of a sprite's frame; -1 without a frame bitmap.
int Alpha(const CSprite* s, int frame, int x, int y) {
    TBitmap* bitmap = s != nullptr ? s->GetFrameBitmapCopy(frame) : nullptr;
    if (bitmap == nullptr) return -1;
    int pitch = 0;
    const uint8_t* px = bitmap->Lock(0, nullptr, &pitch);
    const int a = px != nullptr ? px[size_t(y) * size_t(pitch) + size_t(x) * 4 + 3] : -1;
    bitmap->Unlock(nullptr);
    delete bitmap;
    return a;
}

// sprite_add's sprites collide by their box and sprite_replace's by their
// masks; removing the background makes the key colour (the bottom-left
// pixel's) transparent.
TEST_F(SpriteDownload, CollisionKindAndBackgroundOfSynchronousLoads) {
    std::vector<uint32_t> px(16, 0xFF0000FFu);
    px[8] = 0xFF00FF00u;  // bottom-left green, the key colour
    px[0] = 0xFF00FF00u;
    px[1] = 0x800000FFu;  // half-transparent red
    const std::string uri = DataUri(Png(8, 2, px));
    const int32_t plain = int32_t(Call("sprite_add", {Text(uri), Num(1), Num(0), Num(0), Num(0), Num(0)}));
    const int32_t keyed = int32_t(Call("sprite_add", {Text(uri), Num(1), Num(1), Num(0), Num(0), Num(0)}));
    ASSERT_GE(plain, 0);
    ASSERT_GE(keyed, 0);
    EXPECT_EQ(Sprite_Get(plain)->collisionKind, 0);
    EXPECT_EQ(Alpha(Sprite_Get(plain), 0, 0, 0), 255);
    EXPECT_EQ(Alpha(Sprite_Get(plain), 0, 1, 0), 128);  // its own alpha kept
    EXPECT_EQ(Alpha(Sprite_Get(keyed), 0, 0, 0), 0);     // the key colour
    EXPECT_EQ(Alpha(Sprite_Get(keyed), 0, 1, 0), 255);   // its own alpha dropped
    EXPECT_EQ(Call("sprite_replace", {Num(plain), Text(uri), Num(1), Num(0), Num(0), Num(0), Num(0)}), 1);
    EXPECT_EQ(Sprite_Get(plain)->collisionKind, 1);
    // A flag is a whole number above 0: a fraction below 1 is no flag.
    const int32_t half = int32_t(Call("sprite_add", {Text(uri), Num(1), Num(0.5), Num(0), Num(0), Num(0)}));
    ASSERT_GE(half, 0);
    EXPECT_EQ(Alpha(Sprite_Get(half), 0, 0, 0), 255);
    EXPECT_EQ(Call("sprite_replace", {Num(plain), Text(uri), Num(1), Num(1.5), Num(0), Num(0), Num(0)}), 1);
    EXPECT_EQ(Alpha(Sprite_Get(plain), 0, 0, 0), 0);
}

// Pixel (x, y) of a sprite's frame as the word 0xAARRGGBB; 0 without one.
uint32_t Word(const CSprite* s, int frame, int x, int y) {
    TBitmap* bitmap = s != nullptr ? s->GetFrameBitmapCopy(frame) : nullptr;
    if (bitmap == nullptr) return 0;
    int pitch = 0;
    const uint8_t* px = bitmap->Lock(0, nullptr, &pitch) + size_t(y) * size_t(pitch) + size_t(x) * 4;
    const uint32_t w = uint32_t(px[0]) | uint32_t(px[1]) << 8 | uint32_t(px[2]) << 16 | uint32_t(px[3]) << 24;
    delete bitmap;
    return w;
}

// Background removal and smoothing see the strip as one image: the key colour
// is the strip's bottom-left pixel's in every frame, and bleeding and
// smoothing reach across frame edges. A 4 x 2 strip of two frames:
//   R R | G W
//   G R | B B      (G the key colour)
TEST_F(SpriteDownload, BackgroundPassesRunOverTheWholeStrip) {
    const uint32_t R = 0xFF0000FFu, G = 0xFF00FF00u, B = 0xFFFF0000u, W = 0xFFFFFFFFu;
    const std::string uri = DataUri(Png(4, 2, {R, R, G, W, G, R, B, B}));
    const int32_t s = int32_t(Call("sprite_add", {Text(uri), Num(2), Num(1), Num(1), Num(0), Num(0)}));
    ASSERT_GE(s, 0);
    const CSprite* sprite = Sprite_Get(s);
    ASSERT_EQ(sprite->frameCount, 2);
    EXPECT_EQ(sprite->width, 2);
    // Frame 1's green pixel is keyed and bleeds from frame 0's red on its
    // left; frame 1's blue row stays, but loses alpha to its keyed neighbour.
    EXPECT_EQ(Word(sprite, 1, 0, 0), 0x00FF0000u);
    EXPECT_EQ(Word(sprite, 1, 0, 1), 0xDF0000FFu);
    EXPECT_EQ(Word(sprite, 1, 1, 1), 0xDF0000FFu);
    EXPECT_EQ(Word(sprite, 1, 1, 0), 0xDFFFFFFFu);
    // Frame 0's top-right pixel is smoothed by both keyed pixels, one of them
    // in frame 1.
    EXPECT_EQ(Word(sprite, 0, 1, 0), 0xBFFF0000u);
    EXPECT_EQ(Word(sprite, 0, 0, 1) >> 24, 0u);
}

// The automatic box of a strip is the union of its frames' opaque pixels: a
// frame whose pixels are all of the key colour adds nothing to it.
//   G G | G G
//   G R | G G
TEST_F(SpriteDownload, AStripsBoxSkipsFramesWithNoOpaquePixel) {
    const uint32_t R = 0xFF0000FFu, G = 0xFF00FF00u;
    const std::string uri = DataUri(Png(4, 2, {G, G, G, G, G, R, G, G}));
    const int32_t s = int32_t(Call("sprite_add", {Text(uri), Num(2), Num(1), Num(0), Num(0), Num(0)}));
    ASSERT_GE(s, 0);
    const CSprite* sprite = Sprite_Get(s);
    EXPECT_EQ((std::vector<float>{sprite->bboxLeft, sprite->bboxTop, sprite->bboxRight, sprite->bboxBottom}),
              (std::vector<float>{1, 1, 1, 1}));
}

}  // namespace

namespace {

// A file world of the test's own (FileTestArea's), started and stopped by hand
// inside the game fixture.
struct Files : FileTestArea {
    void TestBody() override {}
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    using FileTestArea::bundle;
    using FileTestArea::save;
    using FileTestArea::WriteFile;
};

std::vector<std::string> g_errors;

class SpriteAddExt : public SpriteDownload {
protected:
    Files files;
    void SetUp() override {
        SpriteDownload::SetUp();
        files.Start();
        g_errors.clear();
        Error_SetReportHandler([](const char* text) { g_errors.push_back(text); });
    }
    void TearDown() override {
        Error_SetReportHandler(nullptr);
        FramesUntilLoaded();
        files.Stop();
        SpriteDownload::TearDown();
    }
    void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
        Files::WriteFile(path, std::string(bytes.begin(), bytes.end()));
    }
};

uint32_t ScreenPixel(int x, int y) {
    uint32_t v = 0;
    if (uint8_t* px = GR_Screen_ReadPixels(x, y, 1, 1)) {
        memcpy(&v, px, 4);
        delete[] px;
    }
    return v;
}

// A 16 x 4 strip of four frames: frame 0 holds one red pixel at (1, 1),
// frame 1 a green block at columns 2-3 and rows 0-2, frame 2 nothing, frame 3
// one blue pixel at (1, 2).
std::vector<uint8_t> TrimStrip() {
    std::vector<uint32_t> px(16 * 4, 0);
    px[1 * 16 + 1] = 0xFF0000FFu;
    for (int y = 0; y <= 2; ++y) px[size_t(y) * 16 + 6] = px[size_t(y) * 16 + 7] = 0xFF00FF00u;
    px[2 * 16 + 13] = 0xFFFF0000u;
    return Png(16, 4, px);
}

// The strip is read in the background (from the game folder) or at once (from
// the save area), decoded on a job worker and cut into frames trimmed to
// their visible pixels; the frames are entries on one texture of the strip.
TEST_F(SpriteAddExt, FramesAreTrimmedToTheirPixelsInTheBackground) {
    Write(files.bundle + "/strip.png", TrimStrip());
    Write(files.save + "/saved.png", TrimStrip());
    for (const char* file : {"strip.png", "saved.png"}) {
        for (const bool prefetch : {false, true}) {
            SCOPED_TRACE(std::string(file) + (prefetch ? " prefetch" : ""));
            Log().clear();
            const int32_t index =
                int32_t(Call("sprite_add_ext", {Text(file), Num(4), Num(0), Num(0), Num(prefetch ? 1 : 0)}));
            ASSERT_GE(index, 0);
            FramesUntilLoaded();
            EXPECT_EQ(Log(), (std::vector<std::string>{std::string(file) + " id=" + std::to_string(index) +
                                                       " http=200 status=0"}));
            const CSprite* s = Sprite_Get(index);
            ASSERT_EQ(s->frameCount, 4);
            EXPECT_EQ(s->width, 4);
            EXPECT_EQ(s->height, 4);
            EXPECT_EQ(s->collisionKind, kCollisionRectangle);
            ASSERT_TRUE(s->ownsFrames);
            struct Want {
                int sx, sy, sw, sh, tx, ty;
            } want[4] = {{1, 1, 1, 1, 1, 1}, {6, 0, 2, 3, 2, 0}, {8, 0, 0, 0, 0, 0}, {13, 2, 1, 1, 1, 2}};
            for (int f = 0; f < 4; ++f) {
                const TexturePageEntry* e = s->frames[f];
                EXPECT_EQ(e->sourceX, want[f].sx) << f;
                EXPECT_EQ(e->sourceY, want[f].sy) << f;
                EXPECT_EQ(e->sourceWidth, want[f].sw) << f;
                EXPECT_EQ(e->sourceHeight, want[f].sh) << f;
                EXPECT_EQ(e->targetX, want[f].tx) << f;
                EXPECT_EQ(e->targetY, want[f].ty) << f;
                EXPECT_EQ(e->boundingWidth, 4);
                EXPECT_EQ(e->boundingHeight, 4);
                EXPECT_EQ(e->texturePage, s->frames[0]->texturePage) << "one texture for the strip";
            }
            EXPECT_EQ(s->bboxLeft, 1);
            EXPECT_EQ(s->bboxRight, 3);
            EXPECT_EQ(s->bboxTop, 0);
            EXPECT_EQ(s->bboxBottom, 2);
            // Frame 1 drawn at (10, 10) shows its block where the frame has it.
            GR_BeginFrame();
            Draw_Clear(0);
            Sprite_Get(index)->DrawExt(1, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
            VertexBuilder_Flush();
            EXPECT_EQ(ScreenPixel(12, 10), 0xFF00FF00u);
            EXPECT_EQ(ScreenPixel(13, 12), 0xFF00FF00u);
            EXPECT_EQ(ScreenPixel(11, 10) & 0xFFFFFFu, 0u);
            EXPECT_EQ(ScreenPixel(12, 13) & 0xFFFFFFu, 0u);
        }
    }
    // A negative frame count finishes as one frame.
    const int32_t one = int32_t(Call("sprite_add_ext", {Text("strip.png"), Num(-3), Num(0), Num(0), Num(0)}));
    FramesUntilLoaded();
    EXPECT_EQ(Sprite_Get(one)->frameCount, 1);
    EXPECT_EQ(Sprite_Get(one)->width, 16);
}

// Sources that fail as the load starts make no sprite and report at once
// with "id" -1; a skeleton without its atlas and data a decoder does not know
// report later with the sprite.
TEST_F(SpriteAddExt, FailuresAtTheStartAndInTheDecoder) {
    Files::WriteFile(files.bundle + "/shape.zbs", "not a vector file");
    Files::WriteFile(files.bundle + "/SHAPE2.ZBS", "not a vector file either");
    Files::WriteFile(files.bundle + "/broken.json", "{\"bones\": []}");  // no atlas beside it
    Files::WriteFile(files.bundle + "/.json", "{\"bones\": []}");        // the shortest skeleton name
    Files::WriteFile(files.bundle + "/fake.jpg", std::string("\xFF\xD8\x00\x10 not a JPEG at all", 24));
    struct Case {
        const char* file;
        bool made;           // a sprite is made
        const char* event;   // the event's fields after the file name
    } cases[] = {
        {"shape.zbs", false, " id=-1 http=0 status=-4"},
        {"SHAPE2.ZBS", false, " id=-1 http=0 status=-4"},
        // A skeleton's texts are read in the background: one missing fails later.
        {"broken.json", true, " http=200 status=-4"},
        {".json", true, " http=200 status=-4"},
        {"fake.jpg", true, " http=200 status=-5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Log().clear();
        const int32_t size = Sprite_TableSize();
        const int32_t index = int32_t(Call("sprite_add_ext", {Text(c.file), Num(1), Num(0), Num(0), Num(0)}));
        if (!c.made) {
            EXPECT_EQ(index, -1);
            EXPECT_EQ(Sprite_TableSize(), size) << "the slot is given up";
            Frames(1);
            EXPECT_EQ(Log(), (std::vector<std::string>{std::string(c.file) + c.event})) << "in the same step";
        } else {
            ASSERT_GE(index, 0);
            FramesUntilLoaded();
            EXPECT_EQ(Log(), (std::vector<std::string>{std::string(c.file) + " id=" + std::to_string(index) + c.event}));
        }
    }
    // Two bytes FF D8 are no JPEG: the synchronous load refuses the file
    // without a decoder error.
    EXPECT_EQ(Call("sprite_add", {Text("fake.jpg"), Num(1), Num(0), Num(0), Num(0), Num(0)}), -1);
    EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// Deleting a sprite whose load is pending ends that load as cancelled, and
// only that one: another sprite's load goes on and fills it. The deleted
// sprite's slot stays empty.
TEST_F(SpriteAddExt, DeletingTheSpriteCancelsItsLoad) {
    Write(files.bundle + "/strip.png", TrimStrip());
    Write(files.bundle + "/other.png", TrimStrip());
    const int32_t index = int32_t(Call("sprite_add_ext", {Text("strip.png"), Num(4), Num(0), Num(0), Num(0)}));
    ASSERT_GE(index, 0);
    const int32_t other = int32_t(Call("sprite_add_ext", {Text("other.png"), Num(4), Num(0), Num(0), Num(0)}));
    ASSERT_GE(other, 0);
    Call("sprite_delete", {Num(index)});
    FramesUntilLoaded();
    std::vector<std::string> log = Log();
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"other.png id=" + std::to_string(other) + " http=200 status=0",
                                             "strip.png id=" + std::to_string(index) + " http=200 status=-2"}));
    EXPECT_EQ(Sprite_Get(index), nullptr);
    ASSERT_NE(Sprite_Get(other), nullptr);
    EXPECT_EQ(Sprite_Get(other)->frameCount, 4);
}

// Sprite_Replace fills an empty slot inside the table with a new sprite (the
// built-in refuses a missing sprite before it gets there); an index outside
// the table is refused.
TEST_F(SpriteAddExt, ReplaceGivesAnEmptySlotANewSprite) {
    const std::string uri = DataUri(Strip());
    const int32_t index = int32_t(Call("sprite_add", {Text(uri), Num(1), Num(0), Num(0), Num(0), Num(0)}));
    ASSERT_GE(index, 0);
    Call("sprite_delete", {Num(index)});
    ASSERT_EQ(Sprite_Get(index), nullptr);
    EXPECT_FALSE(Sprite_Replace(index, "missing.png", 2, false, false, 0, 0));
    EXPECT_EQ(Sprite_Get(index), nullptr) << "a missing file leaves the slot empty";
    EXPECT_TRUE(Sprite_Replace(index, uri.c_str(), 2, false, false, 0, 0));
    ASSERT_NE(Sprite_Get(index), nullptr);
    EXPECT_EQ(Sprite_Get(index)->frameCount, 2);
    EXPECT_EQ(Sprite_Get(index)->width, 4);
    EXPECT_STREQ(Sprite_GetName(index), ("__newsprite" + std::to_string(index)).c_str());
    EXPECT_FALSE(Sprite_Replace(Sprite_TableSize(), uri.c_str(), 2, false, false, 0, 0));
}

}  // namespace
