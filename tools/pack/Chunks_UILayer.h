// Writer of the UI-layer chunk "UILR", laid out as the runner reads it.
//
//   pack::UILayerInfo hud;
//   hud.name = "hud";
//   pack::UINodeInfo panel = pack::UIPanel("bar");
//   panel.panel.width = {100, 1};
//   panel.children.push_back(pack::UISprite(3));
//   hud.children.push_back(panel);
//   pack::WriteUILayers(b, {hud});
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/Pack.h"

namespace pack {

// A style value: unit 0 none, 1 points, 2 percent, 3 auto.
struct UIValue {
  float value = 0;
  int32_t unit = 0;
};

// The container style of a node (64 bytes).
struct UIContainerStyle {
  int32_t alignItems = 4, flexDirection = 0, flexWrap = 0, alignContent = 1;
  float rowGap = 0, columnGap = 0;
  UIValue paddingLeft, paddingRight, paddingTop, paddingBottom;
  int32_t justifyContent = 0, direction = 0;
};

struct UIPanelInfo {
  std::string name;  // "" writes no name
  UIValue width, height, minWidth, minHeight, maxWidth, maxHeight, left, right, top, bottom;
  bool clipContent = false;
  int32_t positionType = 1, alignSelf = 0;
  UIValue marginLeft, marginRight, marginTop, marginBottom;
  float flexGrow = 0, flexShrink = 0;
  UIContainerStyle container;
};

// Record kinds: 1 panel, 3 instance, 4 sequence, 5 sprite, 6 text.
struct UIElementInfo {
  std::string name;             // sequences, sprites and texts; "" none
  int32_t index = -1;           // object, sequence, sprite or font
  int32_t instanceId = -1;
  int32_t creationCode = -1, preCreateCode = -1;  // package code ids
  int32_t offsetX = 0, offsetY = 0;
  float scaleX = 1, scaleY = 1, imageSpeed = 1;
  float head = 0;               // instance image index (whole), sprite image index, sequence head
  uint32_t colour = 0xFFFFFFFF;
  float angle = 0;
  int32_t speedType = 0;
  float originX = 0, originY = 0;
  std::string text;
  int32_t alignment = 0;
  float charSpacing = 0, lineSpacing = 0, frameWidth = 0, frameHeight = 0;
  bool wrap = false;
  bool visible = true;
  int32_t anchor = 0;
  bool stretchWidth = false, stretchHeight = false, tileHorizontal = false, tileVertical = false;
  bool keepAspect = false;
};

struct UINodeInfo {
  uint32_t kind = 1;
  UIPanelInfo panel;
  UIElementInfo element;
  std::vector<UINodeInfo> children;  // panels only
};

struct UILayerInfo {
  uint32_t kind = 0;  // another kind makes a top-level record the runner skips
  std::string name;
  int32_t space = 1;  // 1 GUI, 2 view, other room
  bool visible = true;
  UIContainerStyle container;
  std::vector<UINodeInfo> children;
};

UINodeInfo UIPanel(const std::string& name);
UINodeInfo UIElement(uint32_t kind, int32_t index);

// The UI layers, chunk "UILR": a count, the records' offsets, then the
// records with their data blocks and children.
Chunk WriteUILayers(Builder& builder, const std::vector<UILayerInfo>& layers);

}  // namespace pack
