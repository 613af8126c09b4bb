// Sprites read from image files: a PNG, GIF or JPEG strip read whole from the
// save area or else the game folder, given as a base64 "data:" URI, or
// downloaded from an "http://" or "https://" URL, cut into `frames` frames of
// equal width (at least one, none narrower than a pixel), with the image's
// alpha.
//
// Downloads go through the runner's HTTP client (or an installed getter);
// their results arrive in the asynchronous channel's results pass of a later step, which runs the
// image-loaded event (other-event subtype 60).
#pragma once

#include <stdint.h>

#include <vector>

#include "runner/net/AsyncEvent.h"

// Starts a GET of url whose finished context the asynchronous channel
// delivers through onResult and onCleanup with userData: the body is the
// first m_downloaded bytes of m_data, the status m_httpStatus.
typedef void (*SpriteHttpGet)(const char* url, HttpResultFn onResult, HttpCleanupFn onCleanup, void* userData);
// The getter sprite_add uses for a URL: null, as the program leaves it, is
// the runner's HTTP client; the tests of downloads point it at a table.
extern SpriteHttpGet g_SpriteHttpGet;

// Loads for extensions, which start the download themselves: a new empty
// sprite (its index in *index) and the record the download's result callback
// fills it from (flags: bit 0 per-pixel collision masks, bit 1 removes the
// background, bit 2 smooths its edges, bit 3 preload); the result callback
// answers the image-loaded event with its map; the clean-up frees the record.
void* Sprite_CreateForAsyncLoad(int32_t* index, int32_t ox, int32_t oy, int32_t frames, int32_t flags);
int32_t Sprite_AsyncLoadProcess(HTTP_REQ_CONTEXT* context, void* record, int32_t* mapId);
void Sprite_AsyncLoadCleanup(HTTP_REQ_CONTEXT* context);

// Whether the source names a download ("http://" or "https://", in that case).
bool Sprite_IsUrl(const char* source);

// The slot's sprite becomes a one-frame 64 x 64 image of a filled circle in
// the draw colour (what a failed download shows); its index, or -1 when the
// slot holds no sprite or the image cannot be drawn.
int32_t Sprite_MakePlaceholder(int32_t index);

// A PNG, GIF (first frame) or JPEG file as RGBA bytes, chosen by its first
// bytes; false (rgba empty) for anything else or an image that does not decode.
bool Sprite_DecodeImage(const uint8_t* data, uint32_t size, std::vector<uint8_t>* rgba, int* width, int* height);

// The bytes of a "data:" URI: the base64 text after its first ',', decoded
// up to its end, a '=' or the first character outside the alphabet. False
// (out empty) for a text without a ','.
bool Sprite_DecodeDataUri(const char* uri, std::vector<uint8_t>* out);

// sprite_add's sprites collide by their box, sprite_replace's by per-pixel
// masks; with remove background the key colour's pixels become the
// transparent ones in place of the image's own alpha.
//
// A new sprite of the file's frames (a "data:" URI serves as the file); its
// index, or -1 (no sprite made) when the file is missing or no image this
// runner decodes. A URL gives a new empty sprite at once, filled when the
// download finishes; the image-loaded event then reports "status" -1 for an
// empty body, else 0. With placeholder, a download that fails (status other
// than 200) leaves the placeholder circle and an event without a map.
int32_t Sprite_Add(const char* file, int32_t frames, bool removeBackground, bool smooth, int32_t ox, int32_t oy,
                   bool placeholder = false);
// A new empty sprite that the file's (data URI's, download's) frames fill in a
// later frame: the file is read (in the background from the game folder) and
// decoded on a job worker, each frame trimmed to its visible pixels, and the
// texture load manager applies the load and posts the image-loaded event
// (status 0; -4 when the file cannot be read or the download fails, with its
// "http_status", -5 when it holds no image). A ".json" file loads as a
// skeleton in the background. Gives the sprite's index; a file in neither the
// save area nor the game folder makes no sprite, gives -1 and posts the event
// (id -1, status -3) now. A ".zbs" vector file loads at once; one that does
// not read makes no sprite, gives -1 and posts the event (id -1, status -4).
int32_t Sprite_AddAsync(const char* file, int32_t frames, int32_t ox, int32_t oy, bool prefetch);
// The sprite's frames become the file's (or a "data:" URI's); its name and
// index stay. False, the sprite unchanged, when there is no such sprite or the
// file gives no image. A URL answers false at once and the sprite changes
// when the download finishes.
bool Sprite_Replace(int32_t index, const char* file, int32_t frames, bool removeBackground, bool smooth, int32_t ox,
                    int32_t oy);
