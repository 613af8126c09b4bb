// HTTP response headers as a server sends them: collected line by line into
// the header block (status lines start a new block), then parsed into the
// request's header map.
#include "runner/net/AsyncEvent.h"
#include "runner/net/HttpHeaders.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    HttpHeaderBlock block;
    const char* bytes = reinterpret_cast<const char*>(data);
    size_t start = 0;
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != '\n' && i + 1 != size) continue;
        if (!block.Add(bytes + start, i + 1 - start)) break;
        start = i + 1;
    }
    HTTP_REQ_CONTEXT* context = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr, false);
    HttpRequest_ParseResponseHeaders(context, block.text.c_str());
    delete context;
    return 0;
}
