// GIF capture: gif_open starts an animated GIF of a given size, each
// gif_add_surface appends a surface's current pixels as one frame, and
// gif_save or gif_save_buffer write the file (GIF89a, looping forever) into a
// named file or a buffer.
//
// Every GIF has the fixed 256-colour palette as its global colour table.
// A frame uses that palette (quantisation option 0) or a table of its own
// learnt by the neural-net quantiser (GifQuantiser). The file itself is
// encoded by giflib, which writes every frame's table with the frame.
//
// Main thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>


// The fixed palette's entry for an 8-bit colour: (R >> 5) * 32 + (G >> 5) * 4 + (B >> 6).
uint8_t Gif_FixedIndex(uint8_t red, uint8_t green, uint8_t blue);
// Entry i of the fixed palette as red, green, blue.
void Gif_FixedColour(int i, uint8_t rgb[3]);

// The neural-net quantiser for one frame: learns 256 colours from the pixels
// (32-bit words, red in bits 0-7, green 8-15, blue 16-23) and maps colours to
// their entries.
class GifQuantiser {
public:
    GifQuantiser(const uint32_t* pixels, int32_t count);
    // Learns, then builds the colour map and its index by green.
    void Run();
    // The colour table entry i (0-255) as red, green, blue.
    void Colour(int i, uint8_t rgb[3]) const;
    // The entry nearest to the colour.
    int Map(int blue, int green, int red) const;

private:
    void Learn();
    int Contest(double b, double g, double r);
    void MoveNeuron(int i, double a, double b, double g, double r);
    void MoveNeighbours(int radius, int i, double a, double b, double g, double r);
    void BuildIndex();

    const uint32_t* m_pixels;
    int32_t m_count;
    double m_network[256][3];  // b, g, r
    double m_bias[256];
    double m_freq[256];
    int m_colourMap[256][4];   // b, g, r, neuron number; sorted by green after BuildIndex
    int m_index[256];          // first sorted position to search from, by green
};

struct RValue;
class ZBObjectBase;
#define GIF_ROUTINE(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)
GIF_ROUTINE(F_GifOpen);
GIF_ROUTINE(F_GifAddSurface);
GIF_ROUTINE(F_GifSave);
GIF_ROUTINE(F_GifSaveBuffer);
#undef GIF_ROUTINE

// Closes every open GIF without writing it (game end).
void Gif_CloseAll();

// The most bytes gif_add_surface may take to build one frame: larger frames
// are refused with a message. 0 (the default): the memory the system has
// available at the time. Tests lower it.
extern int64_t g_GifFrameMemoryLimit;
