// Chunk writers. Each follows the reader's table of offsets field by field; the
// offsets in the comments are from the start of the chunk body.
#include "tools/pack/Chunks.h"

namespace pack {

namespace {

void TextOrNone(Chunk& c, const std::string& text) {
  if (text.empty()) {
    c.Null();
  } else {
    c.Str(text);
  }
}

void RefOrNone(Chunk& c, Label label) {
  if (label.id == Label().id) {
    c.Null();
  } else {
    c.Ref(label);
  }
}

constexpr uint8_t kNewCodeLayoutVersion = 15;

void RoomOrder(Chunk& c, const std::vector<uint32_t>& order) {
  c.U32(uint32_t(order.size()));
  for (uint32_t room : order) c.U32(room);
}

}  // namespace

Chunk WriteGeneral(Builder& builder, const GeneralInfo& info) {
  Chunk c = builder.AddChunk("GEN8");
  const uint8_t v = info.formatVersion;
  c.U8(info.debugDisabled);           // 0x00
  c.U8(v);                            // 0x01
  c.U16(0);                           // 0x02
  TextOrNone(c, info.fileName);       // 0x04
  TextOrNone(c, info.configName);     // 0x08
  c.U32(info.lastObjectId);           // 0x0C
  c.U32(info.lastTileId);             // 0x10
  c.U32(info.gameId);                 // 0x14
  c.Bytes(info.buildGuid, 16);        // 0x18
  TextOrNone(c, info.projectName);    // 0x28
  if (v < 8) {
    RoomOrder(c, info.roomOrder);     // 0x2C
    return c;
  }
  for (uint32_t part : info.version) c.U32(part);  // 0x2C
  c.U32(info.windowWidth);            // 0x3C
  c.U32(info.windowHeight);           // 0x40
  c.U32(info.optionFlags);            // 0x44
  c.Bytes(info.reserved, 20);         // 0x48
  c.U64(info.timeStamp);              // 0x5C
  if (v < 10) {
    RoomOrder(c, info.roomOrder);     // 0x64
    return c;
  }
  TextOrNone(c, info.displayName);    // 0x64
  if (v < 11) {
    RoomOrder(c, info.roomOrder);     // 0x68
    return c;
  }
  c.U64(info.platformMask);           // 0x68
  if (v < 12) {
    RoomOrder(c, info.roomOrder);     // 0x70
    return c;
  }
  c.U64(info.featureMask);            // 0x70
  if (v < 13) {
    RoomOrder(c, info.roomOrder);     // 0x78
    return c;
  }
  c.I32(info.storeAppId);             // 0x78
  if (v < 14) {
    RoomOrder(c, info.roomOrder);     // 0x7C
    return c;
  }
  c.U32(info.debuggerPort);           // 0x7C
  RoomOrder(c, info.roomOrder);       // 0x80
  c.Pad(5 * 8);                       // 0x84 + 4n: unused
  c.F32(info.frameRate);              // 0xAC + 4n
  return c;
}

Chunk WriteCode(Builder& builder, const std::vector<std::string>& names, uint8_t formatVersion) {
  Chunk c = builder.AddChunk("CODE");
  std::vector<Label> slots = c.OffsetList(uint32_t(names.size()), "code");
  for (size_t i = 0; i < names.size(); ++i) {
    c.Bind(slots[i]);
    c.Str(names[i]);     // name
    c.U32(0);            // body length: the routine is compiled into the runner
    if (formatVersion >= kNewCodeLayoutVersion) {
      c.U16(0);          // locals count
      c.U16(0);          // argument word
      c.U32(0);          // body offset, relative to this field
      c.U32(0);          // shares another entry's body: no
    }
  }
  return c;
}

Chunk WriteVariables(Builder& builder, const VariablesInfo& info) {
  Chunk c = builder.AddChunk("VARI");
  const bool newLayout = info.formatVersion >= kNewCodeLayoutVersion;
  if (newLayout) {
    c.U32(info.globalCount);
    c.U32(info.instanceCount);
    c.U32(info.localCount);
  }
  for (const VariableFixup& v : info.variables) {
    c.Str(v.name);
    if (newLayout) {
      c.I32(v.instanceKind);
      c.I32(v.variableId);
    }
    c.U32(v.occurrences);
    RefOrNone(c, v.first);
  }
  return c;
}

Chunk WriteFunctions(Builder& builder, const std::vector<FunctionFixup>& functions, uint8_t formatVersion) {
  Chunk c = builder.AddChunk("FUNC");
  if (formatVersion >= kNewCodeLayoutVersion) c.U32(uint32_t(functions.size()));
  for (const FunctionFixup& f : functions) {
    c.Str(f.name);
    c.U32(f.occurrences);
    RefOrNone(c, f.first);
  }
  return c;
}

Chunk WriteOptions(Builder& builder, const OptionsInfo& info) {
  Chunk c = builder.AddChunk("OPTN");
  c.I32(info.formatMarker);                  // 0x00
  if (info.formatMarker >= 0) return c;
  c.I32(info.version);                       // 0x04
  c.U64(info.optionFlags);                   // 0x08
  c.I32(0);                                  // 0x10: unused
  c.U32(info.windowColour);                  // 0x14
  c.Pad(9 * 4);                              // 0x18: unused
  c.U32(uint32_t(info.constants.size()));    // 0x3C
  for (const auto& [name, value] : info.constants) {  // 0x40
    c.Str(name);
    c.Str(value);
  }
  return c;
}

Chunk WriteTexturePageEntries(Builder& builder, const std::vector<TexturePageEntryInfo>& entries) {
  Chunk c = builder.AddChunk("TPAG");
  std::vector<Label> slots = c.OffsetList(uint32_t(entries.size()), "texture page entry");
  for (size_t i = 0; i < entries.size(); ++i) {
    const TexturePageEntryInfo& e = entries[i];
    c.Bind(slots[i]);
    for (int16_t v : {e.sourceX, e.sourceY, e.sourceWidth, e.sourceHeight, e.targetX, e.targetY, e.targetWidth,
                      e.targetHeight, e.boundingWidth, e.boundingHeight, e.texturePage}) {
      c.U16(uint16_t(v));
    }
  }
  return c;
}

Chunk WriteTexturePages(Builder& builder, const std::vector<TexturePageInfo>& pages) {
  Chunk c = builder.AddChunk("TXTR");
  std::vector<Label> slots = c.OffsetList(uint32_t(pages.size()), "texture page");
  std::vector<Label> images;
  for (size_t i = 0; i < pages.size(); ++i) {
    const TexturePageInfo& p = pages[i];
    images.push_back(builder.NewLabel("texture page image"));
    c.Bind(slots[i]);
    c.U32(p.flags);                       // 0x00
    c.U32(p.mipLevels);                   // 0x04
    c.U32(uint32_t(p.image.size()));      // 0x08
    c.U32(p.width);                       // 0x0C
    c.U32(p.height);                      // 0x10
    c.U32(p.groupIndex);                  // 0x14
    RefOrNone(c, p.image.empty() ? Label() : images.back());  // 0x18
  }
  for (size_t i = 0; i < pages.size(); ++i) {
    if (pages[i].image.empty()) continue;
    c.Bind(images[i]);
    c.Bytes(pages[i].image.data(), pages[i].image.size());
  }
  return c;
}

// ---- Scripts ----

Chunk WriteScripts(Builder& builder, const std::vector<ScriptInfo>& scripts) {
  Chunk c = builder.AddChunk("SCPT");
  std::vector<Label> slots = c.OffsetList(uint32_t(scripts.size()), "script");
  for (size_t i = 0; i < scripts.size(); ++i) {
    const ScriptInfo& s = scripts[i];
    if (s.empty) {
      c.BindNull(slots[i]);
      continue;
    }
    c.Bind(slots[i]);
    if (s.name.empty()) {
      c.Null();
    } else {
      c.Str(s.name);
    }
    c.U32(s.codeWord);
  }
  return c;
}

// ---- Objects ----

Chunk WriteObjects(Builder& builder, const std::vector<ObjectInfo>& objects, uint8_t formatVersion) {
  constexpr uint32_t kActionWordsBeforeCode = 8;  // the code index sits at 0x20 of an action
  Chunk c = builder.AddChunk("OBJT");
  std::vector<Label> slots = c.OffsetList(uint32_t(objects.size()), "object");
  for (size_t i = 0; i < objects.size(); ++i) {
    const ObjectInfo& o = objects[i];
    if (!o.present) {
      c.BindNull(slots[i]);
      continue;
    }
    c.Bind(slots[i]);
    if (o.name.empty()) {
      c.Null();
    } else {
      c.Str(o.name);
    }
    c.I32(o.sprite);
    c.U32(o.visible ? 1 : 0);
    c.U32(o.managed ? 1 : 0);
    c.U32(o.solid ? 1 : 0);
    c.I32(o.depth);
    c.U32(o.persistent ? 1 : 0);
    c.I32(o.parent);
    c.I32(o.mask);
    if (formatVersion >= 6) {
      c.U32(o.usesPhysics ? 1 : 0);
      c.U32(o.sensor ? 1 : 0);
      c.U32(o.shape);
      c.F32(o.density);
      c.F32(o.restitution);
      c.I32(o.group);
      c.F32(o.linearDamping);
      c.F32(o.angularDamping);
      c.I32(int32_t(o.vertices.size()));
      if (formatVersion >= 9) {
        c.F32(o.friction);
        c.U32(o.awake ? 1 : 0);
        c.U32(o.kinematic ? 1 : 0);
      }
      for (const auto& [x, y] : o.vertices) {
        c.F32(x);
        c.F32(y);
      }
    }
    // The event table: one list per type up to the highest type used.
    uint32_t typeCount = 0;
    for (const ObjectEventInfo& e : o.events) typeCount = std::max(typeCount, e.type + 1);
    std::vector<Label> lists = c.OffsetList(typeCount, "object[" + std::to_string(i) + "].events");
    for (uint32_t type = 0; type < typeCount; ++type) {
      std::vector<const ObjectEventInfo*> ofType;
      for (const ObjectEventInfo& e : o.events) {
        if (e.type == type) ofType.push_back(&e);
      }
      c.Bind(lists[type]);
      std::vector<Label> entries = c.OffsetList(uint32_t(ofType.size()), "event");
      for (size_t k = 0; k < ofType.size(); ++k) {
        c.Bind(entries[k]);
        c.U32(uint32_t(ofType[k]->subtype));
        c.U32(ofType[k]->hasAction ? 1 : 0);
        if (!ofType[k]->hasAction) continue;
        Label action = builder.NewLabel("action");
        c.Ref(action);
        c.Bind(action);
        for (uint32_t w = 0; w < kActionWordsBeforeCode; ++w) c.U32(0);
        c.I32(ofType[k]->codeIndex);
      }
    }
  }
  return c;
}

}  // namespace pack
