// Bytes from the live-wallpaper host: length-prefixed messages taken off the
// received bytes as they arrive in pieces (the first input byte sets the
// piece size), each message parsed and handled as a host message.
#include "runner/code/Code_Value.h"
#include "runner/io/Json.h"
#include "runner/net/Wallpaper.h"
#include "runner/run/CommandLine.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A running game: events 79 and 81 go to its instances, and the
    // collector's object container keeps the link's structs.
    fuzz::StartSmallGame();
    if (size == 0) return 0;
    // A config and subscriptions for the messages to change.
    g_CommandLine.wallpaper = true;
    RValue definition;
    Json_ParseText(&definition, "[{\"name\": \"volume\", \"value\": 0.5}]");
    fuzz::Call("wallpaper_set_config", {definition});
    RValue names;
    Json_ParseText(&names, "[\"weather\"]");
    fuzz::Call("wallpaper_set_subscriptions", {names});
    const size_t piece = size_t(data[0]) + 1;
    std::string received;
    fuzz::Answered([&] {
        for (size_t at = 1; at < size; at += piece) {
            const size_t n = size - at < piece ? size - at : piece;
            received.append(reinterpret_cast<const char*>(data + at), n);
            if (!Wallpaper_TakeMessages(received, NetworkManager::HandleMessage)) break;
        }
    });
    Wallpaper_Reset();
    fuzz::FreeRunState();
    return 0;
}
