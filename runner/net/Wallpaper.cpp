// The live-wallpaper link (see Wallpaper.h).
//
// The stored state is replaced as a whole, never merged: the config holder
// {"type": "config", "value": config struct}, the subscription holder
// {"type": "subscription_data", "value": data struct} and the texts sent to
// the host. The holders are pinned in the collector's object container while
// they are held here.
#include "runner/net/Wallpaper.h"

#include <json-c/json.h>
#include <poll.h>

#include <cerrno>
#include <cstring>

#include "runner/base/Console.h"
#include "runner/base/Timing.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Internal.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/function/Function_Array.h"
#include "runner/io/Json.h"
#include "runner/net/Socket.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/run/CommandLine.h"

int32_t g_WallpaperHostPort = 38183;
NetworkManager* g_NetworkManager = nullptr;

bool g_DesktopMouseWanted = false;

namespace {

constexpr int32_t kOtherEvent = 7;
constexpr int32_t kConfigEvent = 79;
constexpr int32_t kSubscriptionEvent = 81;
constexpr uint32_t kReceiveBufferSize = 65536;
// Ten seconds between pings, and so between reconnection attempts.
constexpr int64_t kPingIntervalMicros = 10000000;
// How long a send waits for a connect still under way: on the loopback host
// a connect completes at once, so this is only a guard.
constexpr int kConnectWaitMs = 50;
// Rounds of waiting for room to send before a packet counts as not sent.
constexpr int kSendTries = 20;
constexpr char kPing[] = "{\"type\": \"ping\"}";

ZBObjectBase* g_configHolder = nullptr;
ZBObjectBase* g_subscriptionHolder = nullptr;
std::string g_definitionText;
std::string g_initialConfigText;
std::string g_subscriptionsText;
bool g_haveDefinition = false;
bool g_haveInitialConfig = false;
bool g_haveSubscriptions = false;

bool IsStruct(const RValue* v) {
    return v != nullptr && Value_Kind(v) == VALUE_OBJECT && v->obj != nullptr && v->obj->kind == OBJECT_KIND_STRUCT;
}

bool HasValue(const RValue* v) {
    return v != nullptr && Value_Kind(v) != VALUE_UNSET && Value_Kind(v) != VALUE_UNDEFINED;
}

// The member's cell, or null when the struct has none holding a value.
const RValue* Member(ZBObjectBase* s, const char* name) {
    const RValue* v = s->FindVarByName(name);
    return HasValue(v) ? v : nullptr;
}

const char* StringOf(const RValue* v) {
    if (v == nullptr || Value_Kind(v) != VALUE_STRING) return nullptr;
    return v->str != nullptr && v->str->text != nullptr ? v->str->text : "";
}

std::string Stringify(const RValue* value) {
    JsonEncodeRoot root;
    json_object* tree = Json_EncodeValue(nullptr, value);
    std::string text = tree != nullptr ? json_object_to_json_string_ext(tree, JSON_C_TO_STRING_PLAIN) : "null";
    json_object_put(tree);
    return text;
}

// A new pinned struct {"type": type, "value": value}.
ZBObjectBase* MakeHolder(const char* type, ZBObjectBase* value) {
    ZBObjectBase* holder = Object_Create();
    ObjectContainer_Add(holder);
    holder->AddString("type", type, kPropertyPut);
    holder->AddObject("value", value, kPropertyPut);
    return holder;
}

void DropHolder(ZBObjectBase** holder) {
    if (*holder != nullptr) ObjectContainer_Remove(*holder);
    *holder = nullptr;
}

void SendText(bool have, const std::string& text) {
    if (have && g_CommandLine.wallpaper && g_NetworkManager != nullptr) {
        g_NetworkManager->Send(text.data(), text.size());
    }
}

void SendDefinition() {
    SendText(g_haveDefinition, g_definitionText);
}

void SendConfig() {
    if (g_configHolder == nullptr) return;
    RValue holder;
    Value_InitObject(&holder, g_configHolder);
    SendText(true, Stringify(&holder));
}

void SendSubscriptions() {
    SendText(g_haveSubscriptions, g_subscriptionsText);
}

// Replaces the holder's "value" with the struct value and performs the event.
void ApplyTo(ZBObjectBase* holder, const RValue* value, int32_t event) {
    if (holder == nullptr) return;
    if (!IsStruct(value)) {
        Error_ReportRuntime("Error in LiveWallpaper config update. Expected object as argument.");
        return;
    }
    if (!IsStruct(holder->FindVarByName("value"))) return;
    RootHold keep(holder);
    holder->AddObject("value", value->obj, kPropertyPut);
    Event_PerformAll(kOtherEvent, event);
}

void ApplyConfig(const RValue* value) {
    ApplyTo(g_configHolder, value, kConfigEvent);
}

void ApplyConfigText(const std::string& text) {
    RValue parsed;
    Value_InitUndefined(&parsed);
    if (!g_haveInitialConfig || !Json_ParseText(&parsed, text.c_str())) {
        Value_Free(&parsed);
        Error_ReportRuntime("JSON parse error of LiveWallpaper config update.");
        return;
    }
    ApplyConfig(&parsed);
    Value_Free(&parsed);
}

// Fills s from a definition array; false after reporting what was wrong.
bool BuildConfig(ZBObjectBase* s, const ArrayData* array) {
    if (array == nullptr) return true;
    for (int32_t i = 0; i < array->length; ++i) {
        const RValue* entry = &array->elements[i];
        if (!IsStruct(entry)) {
            Error_ReportRuntime("Error in LiveWallpaper config definition. Array members should be objects.");
            return false;
        }
        ZBObjectBase* e = entry->obj;
        const char* type = StringOf(Member(e, "type"));
        const bool section = type != nullptr && std::strcmp(type, "section") == 0;
        const char* name = StringOf(Member(e, "name"));
        const RValue* value = Member(e, "value");
        const RValue* children = Member(e, "children");
        if (section && children != nullptr) {
            if (Value_Kind(children) != VALUE_ARRAY) {
                Error_ReportRuntime(
                    "Error in LiveWallpaper config definition. Expected array in children property in section.");
                return false;
            }
            ZBObjectBase* child = Object_Create();
            RootHold keep(child);
            if (!BuildConfig(child, children->arr)) return false;
            // A section without a name has nowhere to go.
            if (name != nullptr) s->AddObject(name, child, kPropertyPut);
            continue;
        }
        if (name == nullptr || value == nullptr) continue;
        RValue copy;
        switch (Value_Kind(value)) {
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_INT32:
        case VALUE_INT64:
            Value_CopyInto(&copy, value);
            break;
        case VALUE_BOOL:
            Value_InitReal(&copy, value->real > 0.5 ? 1.0 : 0.0);
            break;
        default:
            Error_ReportRuntime(
                "Error in LiveWallpaper config definition. Unsupported value of property '%s' of kind '%i'.", name,
                int(Value_Kind(value)));
            return false;
        }
        s->AddValue(name, &copy, kPropertyPut);
        Value_Free(&copy);
    }
    return true;
}

void F_WallpaperSetConfig(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    if (Value_Kind(&args[0]) != VALUE_ARRAY) {
        Error_ReportRuntime("Error in LiveWallpaper config definition. Expected array.");
        return;
    }
    ZBObjectBase* config = Object_Create();
    RootHold keepConfig(config);
    if (!BuildConfig(config, args[0].arr)) {
        Error_ReportRuntime("Error parsing LiveWallpaper initial config.");
        return;
    }
    DropHolder(&g_configHolder);
    ZBObjectBase* message = Object_Create();
    RootHold keepMessage(message);
    message->AddString("type", "config_definition", kPropertyPut);
    message->AddValue("value", &args[0], kPropertyPut);
    RValue v;
    Value_InitObject(&v, message);
    g_definitionText = Stringify(&v);
    g_haveDefinition = true;
    g_configHolder = MakeHolder("config", config);
    Value_InitObject(&v, config);
    g_initialConfigText = Stringify(&v);
    g_haveInitialConfig = true;
    Event_PerformAll(kOtherEvent, kConfigEvent);
    if (g_CommandLine.wallpaper) {
        SendDefinition();
        SendConfig();
    }
}

void F_WallpaperSetSubscriptions(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    if (!g_CommandLine.wallpaper) return;
    if (Value_Kind(&args[0]) != VALUE_ARRAY) {
        Error_ReportRuntime("Error in LiveWallpaper subscriptions definition. Expected array.");
        return;
    }
    const ArrayData* names = args[0].arr;
    RValue list;
    Value_InitUndefined(&list);
    Array_NewResult(&list);
    bool desktopMouse = false;
    for (int32_t i = 0; names != nullptr && i < names->length; ++i) {
        RValue* element = &names->elements[i];
        const char* text = StringOf(element);
        if (text == nullptr) {
            Value_Free(&list);
            Error_ReportRuntime("Error in LiveWallpaper subscriptions definition. Array members should be strings.");
            return;
        }
        if (std::strcmp(text, "desktop_mouse") == 0) {
            desktopMouse = true;
            Input_SetDesktopMouseHook(true);
        }
        Value_SetArrayElement(&list, element, nullptr, i);
    }
    if (!desktopMouse) Input_SetDesktopMouseHook(false);
    ZBObjectBase* value = Object_Create();
    RootHold keepValue(value);
    value->AddString("subscriber", "win_runner", kPropertyPut);
    value->AddValue("subscriptions", &list, kPropertyPut);
    Value_Free(&list);
    ZBObjectBase* message = Object_Create();
    RootHold keepMessage(message);
    message->AddString("type", "subscriptions", kPropertyPut);
    message->AddObject("value", value, kPropertyPut);
    DropHolder(&g_subscriptionHolder);
    RValue v;
    Value_InitObject(&v, message);
    g_subscriptionsText = Stringify(&v);
    g_haveSubscriptions = true;
    g_subscriptionHolder = MakeHolder("subscription_data", Object_Create());
    SendSubscriptions();
}

// The holder's "value" struct. No holder yet (its built-in has not run):
// the read fails, and the variable has no value. A holder whose "value" is
// not a struct reads as undefined.
bool GetHeld(ZBObjectBase* holder, RValue* out) {
    if (holder == nullptr) return false;
    const RValue* v = holder->FindVarByName("value");
    if (!IsStruct(v)) {
        Value_InitUndefined(out);
        return true;
    }
    Value_InitObject(out, v->obj);
    return true;
}

bool GetConfig(ZBObjectBase*, int32_t, RValue* out) {
    return GetHeld(g_configHolder, out);
}

bool GetSubscriptionData(ZBObjectBase*, int32_t, RValue* out) {
    return GetHeld(g_subscriptionHolder, out);
}

// ---- the connection ----

void CloseSocket(NetworkManager* m) {
    delete m->m_socket;
    m->m_socket = nullptr;
}

// A connect still under way finishes before bytes go out.
void AwaitConnected(const zbSocket* s) {
    pollfd p{s->m_socket, POLLOUT, 0};
    poll(&p, 1, kConnectWaitMs);
}

}  // namespace

NetworkManager::NetworkManager()
    : m_socket(nullptr),
      m_bufferSize(kReceiveBufferSize),
      m_lastPing(0),
      m_host("localhost"),
      m_port(g_WallpaperHostPort),
      m_pingInterval(kPingIntervalMicros) {}

NetworkManager::~NetworkManager() {
    CloseSocket(this);
}

void NetworkManager::Connect() {
    if (m_socket != nullptr) return;
    m_socket = new zbSocket(eSocketType_tcp);
    if (!Network_Started) {
        Network_Startup();
        Network_Started = true;
    }
    const int init = m_socket->PlatformInit();
    if (init < 0) {
        Console_Printf("Error initializing socket. Error code: %i!\n", init);
        CloseSocket(this);
        return;
    }
    m_socket->AllocReceiveBuffer(int32_t(m_bufferSize));
    m_socket->Create();
    Console_Printf("Connecting to %s:%i...\n", m_host.c_str(), m_port);
    // The connect returns at once and completes in the background. A connect
    // to a loopback port nobody listens on is refused at once on Linux, so
    // without a host the failure shows here rather than at the first ping.
    const bool wasAsync = g_network_async_connect;
    g_network_async_connect = true;
    const int result = m_socket->Connect(m_host.c_str(), m_port);
    const int error = errno;
    g_network_async_connect = wasAsync;
    if (result < 0) {
        Console_Printf("Error connecting socket to %s:%i. Error code: %i, errno: %i!\n", m_host.c_str(), m_port,
                       result, error);
        CloseSocket(this);
    }
}

int32_t NetworkManager::Send(const char* text, size_t length) {
    if (m_socket == nullptr) return -1;
    std::string packet(4, '\0');
    const uint32_t n = uint32_t(length);
    for (int i = 0; i < 4; ++i) packet[size_t(i)] = char((n >> (8 * i)) & 0xFF);
    packet.append(text, length);
    // The whole packet goes out, or the host would read the rest of it as
    // the next length: a connect still under way (the ping follows the
    // connect at once) or a full send buffer is waited on for a moment, and
    // a packet only partly sent counts as not sent.
    size_t sent = 0;
    for (int tries = 0; sent < packet.size() && tries < kSendTries; ++tries) {
        AwaitConnected(m_socket);
        const int n = m_socket->Send(packet.data() + sent, int(packet.size() - sent));
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN) break;
        if (n > 0) sent += size_t(n);
    }
    const int32_t result = sent < packet.size() ? -1 : int32_t(sent);
    if (result < 0) Console_Printf("Error sending packet. Error code: %i!\n", result);
    return result;
}

void NetworkManager::Process() {
    const int64_t now = Timing_Time();
    if (m_lastPing == 0 || now - m_lastPing >= m_pingInterval) {
        m_lastPing = now;
        Connect();
        if (m_socket == nullptr) return;
        if (Send(kPing, sizeof kPing - 1) < 0) {
            CloseSocket(this);
            return;
        }
    }
    if (m_socket == nullptr || m_socket->BytesAvailable() <= 0) return;
    uint8_t* chunk = m_socket->m_recvBuffer.data();
    for (;;) {
        const int n = m_socket->Recv(chunk, int(m_socket->m_recvBuffer.size()), 0);
        Console_Printf("NetworkManager::Process, read %i bytes.\n", n);
        if (n <= 0) break;
        m_received.append(reinterpret_cast<const char*>(chunk), size_t(n));
        if (!Wallpaper_TakeMessages(m_received, HandleMessage)) {
            // Framing lost: start over with a fresh connection at the next ping.
            CloseSocket(this);
            return;
        }
    }
}

bool Wallpaper_TakeMessages(std::string& received, void (*handle)(const char* text, size_t length)) {
    while (received.size() >= 4) {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits |= uint32_t(uint8_t(received[size_t(i)])) << (8 * i);
        const int32_t n = int32_t(bits);
        if (n < 0 || n > kWallpaperMessageLimit) {
            received.clear();
            return false;
        }
        if (received.size() < size_t(n) + 4) return true;
        // Taken off first: the handler may raise an error that leaves.
        const std::string text = received.substr(4, size_t(n));
        received.erase(0, size_t(n) + 4);
        Console_Printf("NetworkManager::Process, processing message of %i bytes: %s.\n", n, text.c_str());
        handle(text.c_str(), text.size());
    }
    return true;
}

void NetworkManager::HandleMessage(const char* text, size_t length) {
    RValue parsed;
    Value_InitUndefined(&parsed);
    const std::string copy(text, length);
    if (!Json_ParseText(&parsed, copy.c_str())) {
        Value_Free(&parsed);
        Error_ReportRuntime("JSON parse error of packet.");
        return;
    }
    if (!IsStruct(&parsed)) {
        Value_Free(&parsed);
        Error_ReportRuntime("Unsupported structure of packet.");
        return;
    }
    RootHold keep(parsed.obj);
    const char* type = StringOf(parsed.obj->FindVarByName("type"));
    // A "value" member of any kind counts, null included (it reads as
    // undefined): only a message without the member has no value.
    const RValue* value = parsed.obj->FindVarByName("value");
    if (value != nullptr && Value_Kind(value) == VALUE_UNSET) value = nullptr;
    if (type == nullptr) {
        // Ignored: a message without a type.
    } else if (std::strcmp(type, "config_update") == 0) {
        if (value != nullptr) ApplyConfig(value);
    } else if (std::strcmp(type, "config_reset") == 0) {
        ApplyConfigText(g_initialConfigText);
        SendConfig();
    } else if (std::strcmp(type, "connected") == 0) {
        if (value != nullptr) ApplyConfig(value);
        SendDefinition();
        SendConfig();
        SendSubscriptions();
    } else if (std::strcmp(type, "subscription_data") == 0) {
        if (value != nullptr) ApplyTo(g_subscriptionHolder, value, kSubscriptionEvent);
    }
    Value_Free(&parsed);
}

void NetworkManager_Create() {
    if (g_NetworkManager != nullptr) return;
    g_NetworkManager = new NetworkManager();
    g_NetworkManager->Connect();
}

void NetworkManager_Destroy() {
    delete g_NetworkManager;
    g_NetworkManager = nullptr;
}

void Wallpaper_RegisterBuiltins() {
    Builtin_Register("wallpaper_set_config", &F_WallpaperSetConfig, 1);
    Builtin_Register("wallpaper_set_subscriptions", &F_WallpaperSetSubscriptions, 1);
    BuiltinVar_Provide("wallpaper_config", GetConfig, nullptr);
    BuiltinVar_Provide("wallpaper_subscription_data", GetSubscriptionData, nullptr);
}

void Wallpaper_Reset() {
    DropHolder(&g_configHolder);
    DropHolder(&g_subscriptionHolder);
    g_definitionText.clear();
    g_initialConfigText.clear();
    g_subscriptionsText.clear();
    g_haveDefinition = g_haveInitialConfig = g_haveSubscriptions = false;
    g_DesktopMouseWanted = false;
}

bool Input_SetDesktopMouseHook(bool on) {
    g_DesktopMouseWanted = on;
    return false;
}
