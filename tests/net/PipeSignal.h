// Writes to a peer that has gone: a test sets SIGPIPE back to its default
// action (ending the process) for its own length, so that a write sent
// without the signal suppressed shows, even where a library has set it to be
// ignored process-wide; and a peer leaves so that the next write to it fails.
#pragma once

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

class PipeSignalDefault {
public:
    PipeSignalDefault() {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(SIGPIPE, &action, &m_saved);
    }
    ~PipeSignalDefault() { sigaction(SIGPIPE, &m_saved, nullptr); }
    PipeSignalDefault(const PipeSignalDefault&) = delete;
    PipeSignalDefault& operator=(const PipeSignalDefault&) = delete;

private:
    struct sigaction m_saved {};
};

// Closes a connected TCP socket so that its peer's next write fails with
// EPIPE: the end of the stream first, then a reset.
inline void Loopback_Leave(int s) {
    shutdown(s, SHUT_WR);
    linger now{1, 0};
    setsockopt(s, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    close(s);
}
