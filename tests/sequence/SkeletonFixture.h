// A small skeleton for the skeleton tests: a 4 x 2 atlas page with two 2 x 2
// regions ("body" on the left, "arm" on the right), a root bone with an
// 8 x 8 body and a square bounding box, and a child bone "arm" 10 units to
// the right with a 4 x 4 arm.
//
// Animations (30 frames a second, so frame = 30 x seconds):
//   "walk"  1 s: the arm turns 0 -> 90 degrees; events "hit" at 0.25 s (text
//           "bang") and "step" at 0.5 s (int 3, float 1.5, the event's own
//           text "left").
//   "wave"  0.5 s: the arm turns 0 -> -90 degrees, stepped halfway.
// Skins: "default" (body, arm, hitbox) and "gold" (a second body "shiny" on
// slot body, and an "arm" of its own).
#pragma once

#include <string>
#include <vector>

#include "tools/pack/Chunks.h"
#include "tools/pack/Chunks_Sprite.h"
#include "tools/pack/Pack.h"

namespace skeltest {

inline const std::string& Atlas() {
  static const std::string text =
      "page.png\n"
      "size: 4,2\n"
      "filter: Nearest,Nearest\n"
      "body\n"
      "  bounds: 0,0,2,2\n"
      "arm\n"
      "  bounds: 2,0,2,2\n";
  return text;
}

inline const std::string& Json() {
  static const std::string text = R"({
  "skeleton": {"spine": "4.1", "width": 8, "height": 8},
  "bones": [
    {"name": "root"},
    {"name": "arm", "parent": "root", "x": 10, "length": 4}
  ],
  "slots": [
    {"name": "body", "bone": "root", "attachment": "body"},
    {"name": "arm", "bone": "arm", "attachment": "arm", "color": "ffffffff"},
    {"name": "hitbox", "bone": "root", "attachment": "hitbox"}
  ],
  "skins": [
    {"name": "default", "attachments": {
      "body": {"body": {"width": 8, "height": 8}},
      "arm": {"arm": {"width": 4, "height": 4}},
      "hitbox": {"hitbox": {"type": "boundingbox", "vertexCount": 4,
                            "vertices": [-4, -4, 4, -4, 4, 4, -4, 4]}}
    }},
    {"name": "gold", "attachments": {
      "body": {"shiny": {"path": "arm", "width": 8, "height": 8}},
      "arm": {"arm": {"path": "body", "width": 4, "height": 4}}
    }}
  ],
  "events": {
    "hit": {},
    "step": {"int": 1, "string": "left"}
  },
  "animations": {
    "walk": {
      "bones": {"arm": {"rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 90}]}},
      "events": [
        {"time": 0.25, "name": "hit", "string": "bang"},
        {"time": 0.5, "name": "step", "int": 3, "float": 1.5}
      ]
    },
    "wave": {
      "bones": {"arm": {"rotate": [{"time": 0, "value": 0, "curve": "stepped"}, {"time": 0.5, "value": -90}]}}
    }
  }
})";
  return text;
}

// The sprite record of the skeleton: kind 2, one atlas page on entry 0.
inline pack::SpriteInfo SpriteInfo(const std::string& name, pack::Label pageEntry, const std::string& json = Json(),
                                   const std::string& atlas = Atlas()) {
  pack::SpriteInfo s;
  s.name = name;
  s.width = s.height = 8;
  s.kind = 2;
  s.playbackSpeed = 30;
  s.playbackSpeedType = 0;
  s.bboxMode = 1;
  s.collisionKind = 0;
  s.frames = {pageEntry};
  s.kindData = pack::SkeletonBlock(json, atlas, {{4, 2, 0}});
  return s;
}

// Adds a texture page entry list and a sprite table of one skeleton sprite,
// "sSkel", whose data does not read: its one slot names a bone that is not
// there. BrokenReport is what the load then reports.
inline void WriteBrokenSprite(pack::Builder& b) {
  pack::TexturePageEntryInfo e;
  e.sourceWidth = e.targetWidth = e.boundingWidth = 4;
  e.sourceHeight = e.targetHeight = e.boundingHeight = 2;
  std::vector<pack::Label> entries = pack::WriteTexturePageEntryList(b, {e});
  const std::string bad = "{\"bones\": [{\"name\": \"root\"}], \"slots\": [{\"name\": \"s\", \"bone\": \"nobody\"}]}";
  pack::WriteSprites(b, {SpriteInfo("sSkel", entries[0], bad)});
}
constexpr const char* kBrokenReport =
    "Spine Errors Detected: 1 errors found - last error:\nSpine Error Detected: sSkel - slot bone not found: "
    "nobody\n see console output for further errors";

}  // namespace skeltest
