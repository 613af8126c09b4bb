// The live-wallpaper link: with "-wallpaper" the runner keeps one TCP
// connection to the wallpaper host on the loopback host and exchanges JSON
// messages with it, each preceded by its 32-bit little-endian length. The game
// declares its settings (wallpaper_set_config) and the desktop data it wants
// (wallpaper_set_subscriptions); the host sends changed settings and data,
// which game code reads through wallpaper_config and
// wallpaper_subscription_data and learns of through other events 79 and 81.
//
// Main thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

class zbSocket;

// The host's port (38183).
extern int32_t g_WallpaperHostPort;

class NetworkManager {
public:
    NetworkManager();
    ~NetworkManager();  // closes the connection
    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

    // Opens the connection (without waiting for it) when there is none.
    void Connect();
    // Once per frame: pings (and reconnects) every m_pingInterval, then
    // reads and handles the messages that arrived.
    void Process();
    // Sends one message; the bytes sent, or -1 without a connection.
    int32_t Send(const char* text, size_t length);
    // Handles one message text.
    static void HandleMessage(const char* text, size_t length);

    zbSocket* m_socket;        // the connection (a TCP socket of the socket layer); null while none. Owned
    uint32_t m_bufferSize;     // most bytes read at once
    int64_t m_lastPing;        // Timing_Time of the last ping; 0 at creation
    std::string m_host;        // the loopback host, by name
    int32_t m_port;
    int64_t m_pingInterval;    // microseconds between pings and reconnection attempts
    // Bytes of a message not yet complete, kept from one frame's reads to
    // the next: the connection is a byte stream, so a message may arrive in
    // parts. Dropping the first part would make the rest be read as a
    // length, and every message after it would be lost.
    std::string m_received;
};

// The program's link: made once at start-up in live-wallpaper mode (a second
// call does nothing); null otherwise.
extern NetworkManager* g_NetworkManager;
void NetworkManager_Create();
void NetworkManager_Destroy();

// Takes every complete message off the front of the received bytes and hands
// its text to handle; an incomplete one stays for later. A length that is
// negative or beyond kWallpaperMessageLimit cannot be a message of the host:
// the bytes are dropped and the answer is false (the framing is lost).
constexpr int32_t kWallpaperMessageLimit = 16 * 1024 * 1024;
bool Wallpaper_TakeMessages(std::string& received, void (*handle)(const char* text, size_t length));

// Registers wallpaper_set_config and wallpaper_set_subscriptions and provides
// the variables wallpaper_config and wallpaper_subscription_data.
void Wallpaper_RegisterBuiltins();
// Drops the config, the subscriptions and their texts (game end, tests).
void Wallpaper_Reset();

// The desktop mouse hook the "desktop_mouse" subscription asks for. Linux has
// no desktop to hook: the request is kept and the answer is always false
// (absent).
bool Input_SetDesktopMouseHook(bool on);
// What the last request asked for.
extern bool g_DesktopMouseWanted;
