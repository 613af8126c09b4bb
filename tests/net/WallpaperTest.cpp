// The live-wallpaper link against a host of the test's own on 127.0.0.1:
// length-prefixed JSON messages both ways, the config and subscription
// structs, and other events 79 and 81.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Kwl.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/io/Json.h"
#include "runner/net/Socket.h"
#include "runner/net/Wallpaper.h"
#include "runner/run/CommandLine.h"
#include "tests/io/FileTestArea.h"
#include "tests/net/Loopback.h"
#include "tests/net/PipeSignal.h"
#include "tests/object/ObjectFixture.h"

using objtest::Log;

KWL_EVENT(kwl_Object_oPaper_Other_79) {
    Log().push_back("config");
}

KWL_EVENT(kwl_Object_oPaper_Other_81) {
    Log().push_back("data");
}

namespace {

constexpr uint32_t kOtherEvent = 7;

// The wallpaper host: listens on a loopback port the system picks.
class Host {
public:
    Host() {
        m_listener = Loopback_Listen(&port, 4);
    }
    ~Host() {
        if (client >= 0) close(client);
        close(m_listener);
    }
    bool Accept() {
        pollfd p{m_listener, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0) return false;
        client = accept(m_listener, nullptr, nullptr);
        return client >= 0;
    }
    // The next message's text; "<none>" when nothing whole arrives within
    // the wait, "<closed>" when the runner closed the connection. The runner
    // sends inside the call that makes a message, so a message it sent is
    // here at once: a read that must find nothing waits kNothingSentMs.
    std::string Read(int waitMs = 1000) {
        std::string head = ReadBytes(4, waitMs);
        if (head.size() < 4) return head.empty() && m_closed ? "<closed>" : "<none>";
        uint32_t n = 0;
        for (int i = 0; i < 4; ++i) n |= uint32_t(uint8_t(head[size_t(i)])) << (8 * i);
        std::string text = ReadBytes(n, waitMs);
        return text.size() == n ? text : "<none>";
    }
    static constexpr int kNothingSentMs = 100;
    void SendRaw(const std::string& bytes) { send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    static std::string Frame(const std::string& text) {
        std::string out(4, '\0');
        for (int i = 0; i < 4; ++i) out[size_t(i)] = char((text.size() >> (8 * i)) & 0xFF);
        return out + text;
    }
    int port = 0;
    int client = -1;

private:
    std::string ReadBytes(size_t n, int waitMs) {
        std::string out;
        while (out.size() < n) {
            pollfd p{client, POLLIN, 0};
            if (poll(&p, 1, waitMs) <= 0) break;
            char chunk[4096];
            ssize_t got = recv(client, chunk, std::min(sizeof chunk, n - out.size()), 0);
            if (got <= 0) {
                m_closed = true;
                break;
            }
            out.append(chunk, size_t(got));
        }
        return out;
    }
    int m_listener = -1;
    bool m_closed = false;
};

class Wallpaper : public objtest::Game {
protected:
    void SetUp() override {
        objtest::Game::SetUp();
        ASSERT_TRUE(Load({{"oPaper",
                           -1,
                           {{kOtherEvent, 79, "kwl_Object_oPaper_Other_79"},
                            {kOtherEvent, 81, "kwl_Object_oPaper_Other_81"}}}}));
        Create(0);
        g_WallpaperHostPort = host.port;
        g_CommandLine.wallpaper = true;
    }
    void TearDown() override {
        NetworkManager_Destroy();
        Wallpaper_Reset();
        g_CommandLine.wallpaper = false;
        g_WallpaperHostPort = 38183;
        objtest::Game::TearDown();
    }

    // Starts the link and lets the host take the connection and its ping.
    void Connect() {
        NetworkManager_Create();
        g_NetworkManager->Process();
        ASSERT_TRUE(host.Accept());
        EXPECT_EQ(host.Read(), "{\"type\": \"ping\"}");
    }

    // Frames until what the host sent has been handled.
    void Frames(int count = 20) {
        for (int i = 0; i < count; ++i) {
            g_NetworkManager->Process();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    static Val Json(const char* text) {
        Val v;
        EXPECT_TRUE(Json_ParseText(&v.v, text)) << text;
        return v;
    }

    // A member of the struct a variable reads, as JSON; "<none>" when the
    // variable has no value.
    static std::string Read(const char* variable, const char* member) {
        Val v;
        if (!BuiltinVar_Get(nullptr, Variable_FindIdByName(variable), 0, &v.v)) return "<none>";
        if (Value_Kind(&v.v) != VALUE_OBJECT) return "<not a struct>";
        RValue* cell = v.v.obj->FindVarByName(member);
        if (cell == nullptr) return "<missing>";
        Val copy;
        Value_Free(&copy.v);
        Value_CopyInto(&copy.v, cell);
        return CallBuiltin("json_stringify", {copy}).Text();
    }

    // The member at a dotted path of a JSON text, as JSON ("<missing>" when
    // absent): messages are compared by their members, whose order JSON
    // objects do not keep.
    static std::string Field(const std::string& json, const std::string& path) {
        Val v;
        if (!Json_ParseText(&v.v, json.c_str())) return "<not json>";
        Val at;
        Value_Free(&at.v);
        Value_CopyInto(&at.v, &v.v);
        size_t start = 0;
        while (start <= path.size() && !path.empty()) {
            size_t dot = path.find('.', start);
            std::string name = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            if (Value_Kind(&at.v) != VALUE_OBJECT) return "<missing>";
            RValue* cell = at.v.obj->FindVarByName(name.c_str());
            if (cell == nullptr) return "<missing>";
            Val next;
            Value_Free(&next.v);
            Value_CopyInto(&next.v, cell);
            Value_Free(&at.v);
            Value_CopyInto(&at.v, &next.v);
            if (dot == std::string::npos) break;
            start = dot + 1;
        }
        return CallBuiltin("json_stringify", {at}).Text();
    }

    Host host;
};

const char* kDefinition =
    "[{\"type\": \"section\", \"name\": \"audio\", \"children\": [{\"name\": \"volume\", \"value\": 0.5}]},"
    " {\"name\": \"on\", \"value\": true}, {\"name\": \"label\", \"value\": \"x\"}, {\"type\": \"section\"}]";

TEST_F(Wallpaper, TheVariablesHaveNoValueUntilTheirBuiltInsRan) {
    EXPECT_EQ(Read("wallpaper_config", "a"), "<none>");
    EXPECT_EQ(Read("wallpaper_subscription_data", "a"), "<none>");
    CallBuiltin("wallpaper_set_subscriptions", {Json("[\"battery\"]")});
    EXPECT_EQ(Read("wallpaper_subscription_data", "a"), "<missing>");  // an empty struct
    EXPECT_EQ(Read("wallpaper_config", "a"), "<none>");
}

// The link's connection is a TCP socket of the socket layer: the layer is
// started (the flag the network built-ins share), the socket has the link's
// receive buffer, and its connect ran in the background without leaving the
// layer's setting on.
TEST_F(Wallpaper, TheConnectionIsASocketOfTheSocketLayer) {
    Network_Started = false;
    NetworkManager_Create();
    EXPECT_TRUE(Network_Started);
    ASSERT_NE(g_NetworkManager->m_socket, nullptr);
    EXPECT_EQ(g_NetworkManager->m_socket->m_type, uint32_t(eSocketType_tcp));
    EXPECT_EQ(g_NetworkManager->m_socket->m_recvBuffer.size(), 65536u);
    EXPECT_TRUE(g_NetworkManager->m_socket->m_asyncConnecting);
    EXPECT_FALSE(g_network_async_connect);
    EXPECT_EQ(std::string(g_NetworkManager->m_socket->m_address), "127.0.0.1");
    g_NetworkManager->Process();
    ASSERT_TRUE(host.Accept());
    EXPECT_EQ(host.Read(), "{\"type\": \"ping\"}");
}

TEST_F(Wallpaper, ConfigIsBuiltFromTheDefinitionAndSentToTheHost) {
    Connect();
    CallBuiltin("wallpaper_set_config", {Json(kDefinition)});
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(Read("wallpaper_config", "audio"), "{\"volume\":0.5}");
    EXPECT_EQ(Read("wallpaper_config", "on"), "1.0");
    EXPECT_EQ(Read("wallpaper_config", "label"), "\"x\"");
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], "config");
    const std::string definition = host.Read();
    EXPECT_EQ(Field(definition, "type"), "\"config_definition\"");
    Val given = Json(kDefinition);
    EXPECT_EQ(Field(definition, "value"), CallBuiltin("json_stringify", {given}).Text());
    const std::string config = host.Read();
    EXPECT_EQ(Field(config, "type"), "\"config\"");
    EXPECT_EQ(Field(config, "value.audio.volume"), "0.5");
    EXPECT_EQ(Field(config, "value.on"), "1.0");
    EXPECT_EQ(Field(config, "value.label"), "\"x\"");
}

TEST_F(Wallpaper, BadDefinitionsAreReportedAndKeepThePreviousConfig) {
    CallBuiltin("wallpaper_set_config", {Json("[{\"name\": \"a\", \"value\": 2}]")});
    const struct {
        const char* definition;
        const char* error;
    } cases[] = {
        {"[{\"name\": \"list\", \"value\": [1]}]",
         "Error in LiveWallpaper config definition. Unsupported value of property 'list' of kind '2'."},
        {"[3]", "Error in LiveWallpaper config definition. Array members should be objects."},
        {"[{\"type\": \"section\", \"name\": \"s\", \"children\": 4}]",
         "Error in LiveWallpaper config definition. Expected array in children property in section."},
        {"{\"a\": 1}", "Error in LiveWallpaper config definition. Expected array."},
    };
    for (const auto& c : cases) {
        CallBuiltin("wallpaper_set_config", {Json(c.definition)});
        EXPECT_TRUE(console.Has(c.error)) << c.definition << " gave " << console.text;
        EXPECT_EQ(Read("wallpaper_config", "a"), "2.0");
    }
}

TEST_F(Wallpaper, OutsideWallpaperModeTheConfigIsBuiltButNothingIsSent) {
    Connect();
    g_CommandLine.wallpaper = false;
    CallBuiltin("wallpaper_set_config", {Json("[{\"name\": \"a\", \"value\": 1}]")});
    EXPECT_EQ(Read("wallpaper_config", "a"), "1.0");
    EXPECT_EQ(Log().size(), 1u);
    CallBuiltin("wallpaper_set_subscriptions", {Json("[\"desktop_mouse\"]")});
    EXPECT_FALSE(g_DesktopMouseWanted);
    EXPECT_EQ(Read("wallpaper_subscription_data", "x"), "<none>");  // no holder was made: no value
    EXPECT_EQ(host.Read(Host::kNothingSentMs), "<none>");
}

// "connected" applies its value, then the runner sends the definition, the
// config and the subscriptions, in this order.
TEST_F(Wallpaper, ConnectedSendsEverythingTheHostNeeds) {
    CallBuiltin("wallpaper_set_config", {Json("[{\"name\": \"volume\", \"value\": 0.5}]")});
    CallBuiltin("wallpaper_set_subscriptions", {Json("[\"desktop_mouse\", \"audio\"]")});
    EXPECT_TRUE(g_DesktopMouseWanted);
    EXPECT_FALSE(Input_SetDesktopMouseHook(true));  // no desktop to hook on this system
    Connect();
    Log().clear();
    host.SendRaw(Host::Frame("{\"type\": \"connected\", \"value\": {\"volume\": 0.75}}"));
    Frames();
    EXPECT_EQ(Read("wallpaper_config", "volume"), "0.75");
    EXPECT_EQ(Log(), std::vector<std::string>{"config"});
    EXPECT_EQ(Field(host.Read(), "type"), "\"config_definition\"");
    const std::string config = host.Read();
    EXPECT_EQ(Field(config, "type"), "\"config\"");
    EXPECT_EQ(Field(config, "value.volume"), "0.75");
    const std::string subscriptions = host.Read();
    EXPECT_EQ(Field(subscriptions, "type"), "\"subscriptions\"");
    EXPECT_EQ(Field(subscriptions, "value.subscriber"), "\"win_runner\"");
    EXPECT_EQ(Field(subscriptions, "value.subscriptions"), "[\"desktop_mouse\",\"audio\"]");
    CallBuiltin("wallpaper_set_subscriptions", {Json("[\"audio\"]")});
    EXPECT_FALSE(g_DesktopMouseWanted);
    CallBuiltin("wallpaper_set_subscriptions", {Json("[\"audio\", 5]")});
    EXPECT_TRUE(console.Has("Error in LiveWallpaper subscriptions definition. Array members should be strings."));
    // The hook goes on as "desktop_mouse" is met, before a later element fails.
    CallBuiltin("wallpaper_set_subscriptions", {Json("[\"desktop_mouse\", 5]")});
    EXPECT_TRUE(g_DesktopMouseWanted);
}

// Two messages in one read are handled in order; a message split over two
// frames is handled once when its last byte is in.
TEST_F(Wallpaper, MessagesAreHandledWholeAcrossReads) {
    CallBuiltin("wallpaper_set_config", {Json("[{\"name\": \"volume\", \"value\": 0.5}]")});
    CallBuiltin("wallpaper_set_subscriptions", {Json("[\"weather\"]")});
    Connect();
    Log().clear();
    host.SendRaw(Host::Frame("{\"type\": \"config_update\", \"value\": {\"volume\": 0.1, \"extra\": 1}}") +
                 Host::Frame("{\"type\": \"subscription_data\", \"value\": {\"rain\": 3}}"));
    Frames();
    EXPECT_EQ(Log(), (std::vector<std::string>{"config", "data"}));
    EXPECT_EQ(Read("wallpaper_config", "extra"), "1.0");
    EXPECT_EQ(Read("wallpaper_subscription_data", "rain"), "3.0");

    const std::string split = Host::Frame("{\"type\": \"config_update\", \"value\": {\"volume\": 0.25}}");
    host.SendRaw(split.substr(0, 10));
    Frames();
    host.SendRaw(split.substr(10));
    Frames();
    EXPECT_EQ(Log().size(), 3u);
    EXPECT_EQ(Read("wallpaper_config", "volume"), "0.25");
    EXPECT_EQ(Read("wallpaper_config", "extra"), "<missing>");  // replaced whole, not merged

    // config_reset brings back the config as set up, and sends it.
    while (host.Read(Host::kNothingSentMs) != "<none>") {
    }
    host.SendRaw(Host::Frame("{\"type\": \"config_reset\"}"));
    Frames();
    EXPECT_EQ(Read("wallpaper_config", "volume"), "0.5");
    const std::string config = host.Read();
    EXPECT_EQ(Field(config, "type"), "\"config\"");
    EXPECT_EQ(Field(config, "value.volume"), "0.5");
}

TEST_F(Wallpaper, BadMessagesRaiseTheirErrors) {
    CallBuiltin("wallpaper_set_config", {Json("[{\"name\": \"volume\", \"value\": 0.5}]")});
    CallBuiltin("wallpaper_set_subscriptions", {Json("[\"battery\"]")});
    Connect();
    const struct {
        const char* message;
        const char* error;
    } cases[] = {
        {"{not json", "JSON parse error of packet."},
        {"[1, 2]", "Unsupported structure of packet."},
        {"{\"type\": \"config_update\", \"value\": 4}",
         "Error in LiveWallpaper config update. Expected object as argument."},
        {"{\"type\": \"config_update\", \"value\": null}",
         "Error in LiveWallpaper config update. Expected object as argument."},
        {"{\"type\": \"subscription_data\", \"value\": null}",
         "Error in LiveWallpaper config update. Expected object as argument."},
    };
    for (const auto& c : cases) {
        console.text.clear();
        host.SendRaw(Host::Frame(c.message));
        Frames();
        EXPECT_TRUE(console.Has(c.error)) << c.message << " gave " << console.text;
    }
    EXPECT_EQ(Read("wallpaper_config", "volume"), "0.5");
}

// A length no host message can have loses the framing: the bytes go and the
// connection is closed, to be made anew at the next ping.
TEST_F(Wallpaper, AnImpossibleLengthDropsTheConnection) {
    Connect();
    host.SendRaw(std::string("\xff\xff\xff\xff", 4) + "{}");
    Frames();
    EXPECT_EQ(g_NetworkManager->m_socket, nullptr);
    EXPECT_EQ(host.Read(), "<closed>");
}

// Writes to a host that has left fail; with SIGPIPE at its default action the
// game goes on.
TEST_F(Wallpaper, WritesToAHostThatLeftFailWithoutEndingTheProcess) {
    PipeSignalDefault defaultAction;
    Connect();
    Loopback_Leave(host.client);
    host.client = -1;
    for (int i = 0; i < 3; ++i) EXPECT_LT(g_NetworkManager->Send("{}", 2), 0);
    Frames(3);
}

TEST_F(Wallpaper, WithoutAHostTheGameRunsOn) {
    int closedPort = 0;
    {
        Host gone;
        closedPort = gone.port;
    }  // nothing listens there any more
    g_WallpaperHostPort = closedPort;
    NetworkManager_Create();
    EXPECT_TRUE(console.Has("Connecting to localhost:" + std::to_string(g_WallpaperHostPort) + "...")) << console.text;
    Frames(3);
    EXPECT_EQ(g_NetworkManager->m_socket, nullptr);
    EXPECT_TRUE(console.Has("Error connecting socket") || console.Has("Error sending packet")) << console.text;
}

}  // namespace
