// The flexpanel built-ins and the relayout that follows inserting a panel
// into a UI layer's tree.
#pragma once

struct FlexNode;

// Registers the 66 flexpanel built-ins, in their fixed order.
void FlexPanel_RegisterBuiltins();
// After child was inserted under parent: containers for the child's subtree,
// element orders below the parent's, the child's elements attached (with
// their events) and the UI layer above laid out again.
void FlexPanel_RelayoutAfterInsert(FlexNode* parent, FlexNode* child);
