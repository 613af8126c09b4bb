// The HTTP built-ins and what they hand to game code: the result builders
// that turn a finished request into the map of its HTTP event (other event
// 62), and the header text of http_request.
#pragma once

#include <stdint.h>

struct HTTP_REQ_CONTEXT;

// Result builders: they store the response where the request asked for it,
// make the event's map and give the subtype 62.
// Text: "result" is the body as text (up to its first zero byte).
int32_t HttpResult_Text(HTTP_REQ_CONTEXT* context, void* userData, int32_t* mapId);
// File: userData is the resolved save-area path (engine allocator, freed by
// HttpCleanup_File); "result" is the path. The file is written only when the
// whole response arrived.
int32_t HttpResult_File(HTTP_REQ_CONTEXT* context, void* userData, int32_t* mapId);
void HttpCleanup_File(HTTP_REQ_CONTEXT* context);
// Buffer: userData is the buffer index; the body is copied in at the buffer's
// position, which moves past it. HttpCleanup_Buffer releases the reference
// http_request took on the buffer.
int32_t HttpResult_Buffer(HTTP_REQ_CONTEXT* context, void* userData, int32_t* mapId);
void HttpCleanup_Buffer(HTTP_REQ_CONTEXT* context);

// Header lines "key: value\r\n" of the map's entries in its iteration order
// (engine allocator; the caller frees). A "Content-Length" key (any case) can
// shorten *length, never lengthen it, and its line carries the final length;
// a "Cookie" key sets *noCookies. An id that names no map gives "".
char* Http_BuildHeaderText(int32_t mapId, int64_t* length, bool* noCookies);

// Registers the eight HTTP built-ins (with the file built-ins).
void Http_RegisterBuiltins();
