/*
 * Writes layers as trees of records. Each layer goes through Tree, which emits the header and
 * child offsets, calls back for the node's own data, then writes the children in order, recursing
 * for panels and handing other kinds to Element. The order of writes is the binary layout, so
 * fields cannot be regrouped freely.
 */
#include "tools/pack/Chunks_UILayer.h"

namespace pack {

namespace {

void Value(Chunk& c, const UIValue& v) {
  c.F32(v.value);
  c.I32(v.unit);
}

void Container(Chunk& c, const UIContainerStyle& s) {
  c.I32(s.alignItems);
  c.I32(s.flexDirection);
  c.I32(s.flexWrap);
  c.I32(s.alignContent);
  c.F32(s.rowGap);
  c.F32(s.columnGap);
  Value(c, s.paddingLeft);
  Value(c, s.paddingRight);
  Value(c, s.paddingTop);
  Value(c, s.paddingBottom);
  c.I32(s.justifyContent);
  c.I32(s.direction);
}

// A null offset marks a missing name; Str with an empty text would instead give the offset of a
// pooled empty string.
void Name(Chunk& c, const std::string& name) {
  if (name.empty()) c.Null();
  else c.Str(name);
}

// Seven words that close each element record, whatever its kind; flags take a full word.
void Flex(Chunk& c, const UIElementInfo& e) {
  c.U32(e.visible ? 1 : 0);
  c.I32(e.anchor);
  for (bool flag : {e.stretchWidth, e.stretchHeight, e.tileHorizontal, e.tileVertical, e.keepAspect}) {
    c.U32(flag ? 1 : 0);
  }
}

// The two zero words stand where Tree puts the data offset and child count; the fields follow at
// byte 12. Field order differs between the kinds: the index precedes the offsets for kinds 4 and 5
// but follows them for the others.
void Element(Chunk& c, uint32_t kind, const UIElementInfo& e) {
  c.U32(kind);
  c.U32(0);
  c.U32(0);
  if (kind == 3) {
    c.I32(e.offsetX);
    c.I32(e.offsetY);
    c.I32(e.index);
    c.I32(e.instanceId);
    c.I32(e.creationCode);
    c.F32(e.scaleX);
    c.F32(e.scaleY);
    c.F32(e.imageSpeed);
    // The instance form stores head as an integer, dropping any fraction: 2.75 becomes 2. Kinds 4
    // and 5 keep the float.
    c.I32(int32_t(e.head));
    c.U32(e.colour);
    c.F32(e.angle);
    c.I32(e.preCreateCode);
    Flex(c, e);
  } else if (kind == 4 || kind == 5) {
    Name(c, e.name);
    c.I32(e.index);
    c.I32(e.offsetX);
    c.I32(e.offsetY);
    c.F32(e.scaleX);
    c.F32(e.scaleY);
    c.U32(e.colour);
    c.F32(e.imageSpeed);
    c.I32(e.speedType);
    c.F32(e.head);
    c.F32(e.angle);
    Flex(c, e);
  } else {
    // Taken by kind 6 and also by any kind not matched above.
    Name(c, e.name);
    c.I32(e.offsetX);
    c.I32(e.offsetY);
    c.I32(e.index);
    c.F32(e.scaleX);
    c.F32(e.scaleY);
    c.F32(e.angle);
    c.U32(e.colour);
    c.F32(e.originX);
    c.F32(e.originY);
    // Unlike the name, an empty text is still written as a pooled string, not as a null offset.
    c.Str(e.text);
    c.I32(e.alignment);
    c.F32(e.charSpacing);
    c.F32(e.lineSpacing);
    c.F32(e.frameWidth);
    c.F32(e.frameHeight);
    c.U32(e.wrap ? 1 : 0);
    Flex(c, e);
  }
}

// A kind-0 or kind-1 record: header, child offsets, data block, children.
void Tree(Builder& b, Chunk& c, uint32_t kind, const std::vector<UINodeInfo>& children,
          void (*data)(Chunk&, const void*), const void* info) {
  Label block = b.NewLabel("uilr.data");
  c.U32(kind);
  c.Ref(block);
  c.U32(uint32_t(children.size()));
  std::vector<Label> slots;
  // The child offsets must be contiguous after the count, so they are all reserved before any
  // data. With two children the data block starts 12 + 8 = 20 bytes into the record.
  for (size_t i = 0; i < children.size(); ++i) {
    slots.push_back(b.NewLabel("uilr.child"));
    c.Ref(slots.back());
  }
  c.Bind(block);
  data(c, info);
  // Depth first: a child's whole subtree is written before the next child is bound.
  for (size_t i = 0; i < children.size(); ++i) {
    c.Bind(slots[i]);
    const UINodeInfo& n = children[i];
    // Only kind 1 recurses; children set on a node of another kind are not written.
    if (n.kind == 1) {
      // The lambda captures nothing, so it converts to the plain function pointer Tree takes; the
      // node's data travels through the void pointer, which must match the cast inside.
      Tree(b, c, 1, n.children, [](Chunk& ch, const void* p) {
        const UIPanelInfo& s = *static_cast<const UIPanelInfo*>(p);
        Name(ch, s.name);
        for (const UIValue* v : {&s.width, &s.height, &s.minWidth, &s.minHeight, &s.maxWidth, &s.maxHeight, &s.left,
                                 &s.right, &s.top, &s.bottom}) {
          Value(ch, *v);
        }
        ch.U32(s.clipContent ? 1 : 0);
        ch.I32(s.positionType);
        ch.I32(s.alignSelf);
        for (const UIValue* v : {&s.marginLeft, &s.marginRight, &s.marginTop, &s.marginBottom}) Value(ch, *v);
        ch.F32(s.flexGrow);
        ch.F32(s.flexShrink);
        Container(ch, s.container);
      }, &n.panel);
    } else {
      Element(c, n.kind, n.element);
    }
  }
}

}  // namespace

UINodeInfo UIPanel(const std::string& name) {
  UINodeInfo n;
  n.kind = 1;
  n.panel.name = name;
  return n;
}

UINodeInfo UIElement(uint32_t kind, int32_t index) {
  UINodeInfo n;
  n.kind = kind;
  n.element.index = index;
  return n;
}

Chunk WriteUILayers(Builder& builder, const std::vector<UILayerInfo>& layers) {
  Chunk c = builder.AddChunk("UILR");
  std::vector<Label> slots = c.OffsetList(uint32_t(layers.size()), "uilayer");
  for (size_t i = 0; i < layers.size(); ++i) {
    c.Bind(slots[i]);
    // The layer's kind is written as given, but the data block has the layer form whatever that
    // kind is.
    Tree(builder, c, layers[i].kind, layers[i].children, [](Chunk& ch, const void* p) {
      const UILayerInfo& l = *static_cast<const UILayerInfo*>(p);
      ch.Str(l.name);
      ch.I32(l.space);
      ch.U32(l.visible ? 1 : 0);
      Container(ch, l.container);
    }, &layers[i]);
  }
  return c;
}

}  // namespace pack
