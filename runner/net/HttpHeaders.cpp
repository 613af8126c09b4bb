/*
 * Gathers header lines into one bounded block, emptied whenever a status line arrives.
 */
#include "runner/net/HttpHeaders.h"

#include <cstring>

bool HttpHeaderBlock::Add(const char* bytes, size_t length) {
    if (length >= 5 && std::memcmp(bytes, "HTTP/", 5) == 0) {
        text.clear();
        statusSeen = true;
    }
    // Subtracting cannot wrap while text is within the limit; a sum with a huge length could.
    if (length > kHttpHeaderBlockLimit - text.size()) return false;
    text.append(bytes, length);
    return true;
}
