// The header block of an HTTP response, collected line by line as the lines
// arrive. Every response of a request (a followed redirect, an interim 100)
// starts with its status line, so only the last response's block is kept.
#pragma once

#include <stddef.h>

#include <string>

// A response's header block may hold at most this much; servers send a few
// kilobytes, so more is refused rather than collected without bound.
constexpr size_t kHttpHeaderBlockLimit = 256 * 1024;

struct HttpHeaderBlock {
    std::string text;         // the lines of the latest response, as received
    bool statusSeen = false;  // a status line arrived

    // Adds one received line (with its line end); false when the block would
    // pass the limit (nothing is added then).
    bool Add(const char* bytes, size_t length);
};
