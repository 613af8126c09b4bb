// Flex panels: layout nodes (FlexLayout.h) with a record of the runner's own
// (id, name, data struct and element container), the process-wide node table
// that gives every node its id, and the conversion between a node tree and
// its description as a script struct (its style struct).
//
// Ids are handed out in creation order from 0 and never reused; deleting a
// node only empties its slot. Game code holds a node by a reference of type
// "flexpanel" whose index is the id.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include "runner/font/FlexLayout.h"

struct RValue;
class ZBObjectBase;
namespace kw::uilayer {
class UILayerContainer;
}

struct FlexPanelNode {
    char* name = nullptr;           // engine-allocator copy, or null
    ZBObjectBase* data = nullptr;   // kept in the object container while set
    int32_t nameHash = 0;           // member id of the name; 0 without a name
    int32_t id = -1;                // slot in the node table
    kw::uilayer::UILayerContainer* container = nullptr;  // owned; the UI layer itself for its root

    // Swaps the data struct, moving the object-container hold.
    void SetData(ZBObjectBase* object);
};

// A new parentless node with the next id; null when none can be made.
FlexNode* FlexPanel_CreateNode(kw::uilayer::UILayerContainer* container);
// Frees the node (with its subtree when recursive; else its children are
// left parentless), its container, data and name.
void FlexPanel_DeleteNode(FlexNode* node, bool recursive);
// Pre-order search: by exact name when name is given, else by name hash.
FlexNode* FlexPanel_FindInSubtree(FlexNode* node, const char* name, int32_t hash);
// Applies a style struct, building children and elements; false when this or
// a nested struct named an unknown key (FlexPanel_LastStyleError).
bool FlexPanel_ApplyStruct(FlexNode* node, const RValue* value);
// result (released first) := the node's style struct.
void FlexPanel_NodeToStruct(FlexNode* node, RValue* result);
// Writes one style value under key: points as a number, percent as text
// ("50%", "12.50%"), auto as "auto"; undefined writes nothing.
void FlexPanel_WriteStyleValue(ZBObjectBase* object, const char* key, FlexValue value);
void FlexPanel_SetName(FlexNode* node, const char* text);
FlexPanelNode* FlexPanel_Context(const FlexNode* node);
int32_t FlexPanel_GetNodeId(const FlexNode* node);
kw::uilayer::UILayerContainer* FlexPanel_GetContainer(const FlexNode* node);
// The node of an id; null for a deleted one or outside [0, next id).
FlexNode* FlexPanel_GetNode(int32_t id);
int32_t FlexPanel_NextId();
// The table for reference checks (FlexPanel_NextId entries).
void* const* FlexPanel_Table();
// For the debugger: the style struct of node id, unset outside the table and
// undefined for a deleted node.
void FlexPanel_StructByIndex(int32_t id, RValue* result);
// Gives every node of the subtree without a container an empty panel one.
void FlexPanel_EnsureContainers(FlexNode* node);
// Raises *maximum to the highest element order under node (not its own).
void FlexPanel_MaxElementOrder(FlexNode* node, int32_t* maximum);
// The text of the last unknown style key report.
const char* FlexPanel_LastStyleError();
// Deletes every node and starts the ids again (shutdown, a new package).
void FlexPanel_Reset();
