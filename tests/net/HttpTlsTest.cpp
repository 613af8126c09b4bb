// HTTPS requests verify the server's certificate: a server on 127.0.0.1 with
// a certificate nobody vouches for is refused before any request is sent.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "runner/net/AsyncEvent.h"
#include "runner/net/Http.h"
#include "tests/net/Loopback.h"
#include "tests/net/PipeSignal.h"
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

// The test's TLS server answers a client that has already left: its writes
// fail, and the process goes on.
TEST(HttpTls, TheServerOutlivesAClientThatLeft) {
    PipeSignalDefault defaultAction;
    TlsServer server;
    // A client's first handshake message, made over memory buffers.
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL* ssl = SSL_new(context);
    BIO* out = BIO_new(BIO_s_mem());
    SSL_set_bio(ssl, BIO_new(BIO_s_mem()), out);
    SSL_set_connect_state(ssl);
    SSL_do_handshake(ssl);
    char* hello = nullptr;
    const long length = BIO_get_mem_data(out, &hello);
    ASSERT_GT(length, 0);
    const int client = Loopback_Dial(server.port);
    ASSERT_GE(client, 0);
    EXPECT_EQ(send(client, hello, size_t(length), MSG_NOSIGNAL), length);
    SSL_free(ssl);
    SSL_CTX_free(context);
    Loopback_Leave(client);
    for (int i = 0; i < 2500 && server.connectionsEnded.load() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(server.connectionsEnded.load(), 1);
}

}  // namespace
