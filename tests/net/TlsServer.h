// A TLS server on 127.0.0.1 with a fresh self-signed certificate, for tests
// that show certificates nobody vouches for are refused.
#pragma once

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/net/Loopback.h"

// A TLS server with a fresh self-signed certificate for 127.0.0.1; it
// answers every request that gets through the handshake with "secret".
class TlsServer {
public:
    TlsServer() {
        m_key = EVP_EC_gen("P-256");
        m_certificate = X509_new();
        X509_set_version(m_certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(m_certificate), 1);
        X509_gmtime_adj(X509_getm_notBefore(m_certificate), 0);
        X509_gmtime_adj(X509_getm_notAfter(m_certificate), 3600);
        X509_set_pubkey(m_certificate, m_key);
        X509_NAME* name = X509_get_subject_name(m_certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                                   -1, -1, 0);
        X509_set_issuer_name(m_certificate, name);
        X509_sign(m_certificate, m_key, EVP_sha256());
        m_context = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(m_context, m_certificate);
        SSL_CTX_use_PrivateKey(m_context, m_key);
        m_listener = Loopback_Listen(&port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~TlsServer() {
        m_stop.store(true);
        m_thread.join();
        close(m_listener);
        SSL_CTX_free(m_context);
        X509_free(m_certificate);
        EVP_PKEY_free(m_key);
    }

    int port = 0;
    std::atomic<int> requestsRead{0};
    std::atomic<int> connectionsEnded{0};

private:
    void Serve() {
        // OpenSSL writes to the socket with write(), which has no flag to
        // suppress SIGPIPE: the signal is blocked on this thread instead, so a
        // write to a client that has left fails rather than ending the process.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        while (!m_stop.load()) {
            pollfd p{m_listener, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            const int client = accept(m_listener, nullptr, nullptr);
            if (client < 0) continue;
            SSL* ssl = SSL_new(m_context);
            SSL_set_fd(ssl, client);
            if (SSL_accept(ssl) == 1) {
                char request[4096];
                if (SSL_read(ssl, request, sizeof request) > 0) {
                    ++requestsRead;
                    const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsecret";
                    SSL_write(ssl, reply, int(sizeof reply - 1));
                }
            }
            SSL_free(ssl);
            close(client);
            ++connectionsEnded;
        }
    }

    EVP_PKEY* m_key = nullptr;
    X509* m_certificate = nullptr;
    SSL_CTX* m_context = nullptr;
    int m_listener = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
