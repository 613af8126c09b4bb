// Sprites read from image files: a PNG, GIF or JPEG strip read whole from the
// save area or else the game folder, cut into `frames` frames of equal width
// (at least one, none narrower than a pixel), with the image's alpha.
#pragma once

#include <stdint.h>

#include <vector>

// The bytes of a "data:" URI: the base64 text after its first ',', decoded
// up to its end, a '=' or the first character outside the alphabet. False
// (out empty) for a text without a ','.
bool Sprite_DecodeDataUri(const char* uri, std::vector<uint8_t>* out);

// A new sprite of the file's frames (a "data:" URI serves as the file); its index, or -1 (no sprite made) when
// the file is missing or no image this runner decodes.
int32_t Sprite_Add(const char* file, int32_t frames, bool removeBackground, bool smooth, int32_t ox, int32_t oy);
// A new empty sprite that the file's frames fill in a later frame, when the
// texture load manager applies the load and posts the image-loaded event
// (status 0; -4 when the file cannot be read, -5 when it holds no image).
// Gives the sprite's index; a file in neither the save area nor the game
// folder makes no sprite, gives -1 and posts the event (id -1, status -3) now.
int32_t Sprite_AddAsync(const char* file, int32_t frames, int32_t ox, int32_t oy, bool prefetch);
// The sprite's frames become the file's (or a "data:" URI's); its name and index stay. False, the
// sprite unchanged, when there is no such sprite or the file gives no image.
bool Sprite_Replace(int32_t index, const char* file, int32_t frames, bool removeBackground, bool smooth, int32_t ox,
                    int32_t oy);
