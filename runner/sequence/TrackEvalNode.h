// An evaluation node: what one track of a running sequence evaluated to at
// the last head position (transform, colours, audio values, the sprite,
// instance, particle system or nested sequence it shows). Nodes form a tree
// that mirrors the track tree and belong to the sequence instance; drawing
// and scripts read them.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include "runner/sequence/SequenceBase.h"

class CSequenceBaseTrack;
class CSequence;

// Text effects of a text track's node, made on first use. Colours hold red
// in bits 0-7, green 8-15, blue 16-23; their alpha is kept apart as a float.
struct TextEffects {
    bool effectsEnabled = false;
    float thickness = 0;
    uint32_t coreColour = 0xFFFFFFFFu;
    float coreAlpha = 1;
    bool glowEnabled = false;
    float glowStart = 0;
    float glowEnd = 32.0f;
    uint32_t glowColour = 0xFFFFFFFFu;
    float glowAlpha = 1;
    bool outlineEnabled = false;
    float outlineDist = 1.0f;
    uint32_t outlineColour = 0xFF000000u;
    float outlineAlpha = 1;
    bool dropShadowEnabled = false;
    float shadowSoftness = 0;
    float shadowOffsetX = 0, shadowOffsetY = 0;
    uint32_t shadowColour = 0xFF000000u;
    float shadowAlpha = 1;
};

// Node flag bits: what a script set or a track keyed.
constexpr uint8_t kNodeFlagOriginX = 0x1;
constexpr uint8_t kNodeFlagOriginY = 0x2;
constexpr uint8_t kNodeFlagImageSpeed = 0x4;
constexpr uint8_t kNodeFlagImageIndex = 0x8;

class TrackEvalNode : public CSequenceBaseClass {
public:
    TrackEvalNode();
    ~TrackEvalNode() override;
    bool Mark() override;

    // The text effects block, made with its defaults when missing.
    TextEffects* Effects();
    // Local matrix = the transform of the node's own values.
    void RebuildMatrix();

    CSequenceBaseTrack* track = nullptr;  // the track last evaluated into it
    float matrix[16] = {};                // local matrix, row by row
    float lastHead = -1.0f;
    uint8_t flags = 0;                    // kNodeFlag* bits
    uint64_t creationMask = 0;            // parameters applied by creation tracks
    uint64_t setMask = 0;                 // parameters set in the last evaluation (bit p: parameter p)
    float posx = 0, posy = 0, rotation = 0, scalex = 1, scaley = 1;
    float colourMultiply[4] = {1, 1, 1, 1};  // r, g, b, a
    float colourAdd[4] = {0, 0, 0, 0};       // r, g, b, a
    float xorigin = 0, yorigin = 0;
    float gain = 1, pitch = 1;
    float falloffRef = 100.0f, falloffMax = 10000.0f, falloffFactor = 1;
    float imageindex = 0, imagespeed = 1;
    float imageFrames = 0;  // frames advanced since the active key began; -1 none
    TextEffects* textEffects = nullptr;  // owned; text tracks only
    // Kind slots, reset at each evaluation.
    int32_t spriteIndex = -1;
    int32_t emitterIndex = -1, soundIndex = -1;
    int32_t instanceId = -4;
    int32_t particleSystemId = -1;
    CSequence* nestedSequence = nullptr;
    int32_t sequenceId = -1;
    float frameSizeX = 0, frameSizeY = 0, characterSpacing = 0, lineSpacing = 0, paragraphSpacing = 0;
    TrackEvalNode* nextSibling = nullptr;
    TrackEvalNode* parent = nullptr;
    TrackEvalNode* firstChild = nullptr;
};

// Fills m (row by row) with translate(-ox, -oy) x scale(sx, sy) x
// rotate-z(rotation degrees) x translate(x, y).
void Matrix_ComposeTransform(float m[16], float x, float y, float rotation, float sx, float sy, float ox, float oy);
