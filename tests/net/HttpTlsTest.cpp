// HTTPS requests verify the server's certificate: a server on 127.0.0.1 with
// a certificate nobody vouches for is refused before any request is sent.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "runner/net/AsyncEvent.h"
#include "runner/net/Http.h"
#include "tests/net/TlsServer.h"

namespace {

struct Outcome {
    bool complete = false;
    int64_t received = -1;
    std::string error;
};

int32_t KeepOutcome(HTTP_REQ_CONTEXT* context, void* user, int32_t*) {
    auto* c = static_cast<HTTP_REQ_CONTEXT_WIN32*>(context);
    auto* out = static_cast<Outcome*>(user);
    out->complete = c->m_complete.load();
    out->received = c->m_downloaded.load();
    out->error = c->m_errorText != nullptr ? c->m_errorText : "";
    return 0;  // no event
}

TEST(HttpTls, AnUntrustedCertificateIsRefused) {
    TlsServer server;
    Outcome outcome;
    Http_Get(("https://127.0.0.1:" + std::to_string(server.port) + "/").c_str(), KeepOutcome, nullptr, &outcome,
             HttpConnectTimeout);
    for (int i = 0; i < 5000 && outcome.received < 0; ++i) {
        Events_HttpResults();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    AsyncEvent_FreeAll();
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.received, 0);
    EXPECT_EQ(server.requestsRead.load(), 0);
    EXPECT_NE(outcome.error.find("certificate"), std::string::npos) << outcome.error;
}

}  // namespace
