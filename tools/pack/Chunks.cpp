// Chunk writers. Each follows the reader's table of offsets field by field; the
// offsets in the comments are from the start of the chunk body.
#include "tools/pack/Chunks.h"

#include <algorithm>

namespace pack {

namespace {

// Turns plain description records into the binary chunks of a game's data file. A writer adds its
// chunk to the Builder and emits the fields in the order the reader expects, so the order of the
// calls is the layout. Places not yet known go through labels: a reference or an offset list names
// a label, and Bind later ties it to the point where the next bytes go. Version numbers decide
// which fields exist and where the variable parts start. Names and captions that are empty become
// null references, while most texts that must exist are written as strings.
void TextOrNone(Chunk& c, const std::string& text) {
  if (text.empty()) {
    c.Null();
  } else {
    c.Str(text);
  }
}

// A label counts as unset when its id equals that of a default-made Label. Fixups without a first
// occurrence and pages without an image use this to get a null reference.
void RefOrNone(Chunk& c, Label label) {
  if (label.id == Label().id) {
    c.Null();
  } else {
    c.Ref(label);
  }
}

// From this format version on, the CODE, VARI and FUNC chunks all take their longer layout. The
// writers of the three are given the version separately, so one file must pass the same value to
// each.
constexpr uint8_t kNewCodeLayoutVersion = 15;

// Writes a count and then the room indices, 4 + 4n bytes in all, so whatever comes after it has no
// fixed offset. Three rooms take 16 bytes.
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
  // The room order closes the chunk in the versions below 14, and each newer version puts its
  // extra fields in front of it. That is why it is written at a different offset in each branch:
  // at 0x2C for version 7, but at 0x70 for version 11.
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
  // From here the offsets depend on the number of rooms. With three rooms the padding starts at
  // 0x84 + 12 = 0x90 and the frame rate lands at 0xB8.
  c.Pad(5 * 8);                       // 0x84 + 4n: unused
  c.F32(info.frameRate);              // 0xAC + 4n
  return c;
}

// Writes entries that carry a name and no bytecode. The entry's index is its place in names, so
// the order of the vector must match the code indices used by other chunks.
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

namespace {

// The bytecode of an entry, its labels bound where they point.
void Body(Chunk& c, const CodeEntryInfo& e) {
  // The bytecode goes out in pieces, cut at the labels, because a label is bound to the current
  // end of the chunk. With 12 bytes and labels at 4 and 8, it writes 4 bytes, binds, writes 4,
  // binds and writes the last 4.
  size_t at = 0;
  std::vector<std::pair<uint32_t, Label>> labels = e.labels;
  // A sorted copy keeps offset - at from going below zero and leaves the caller's entry as it was.
  // Two labels at the same offset are both bound there, with a piece of zero bytes between them.
  std::sort(labels.begin(), labels.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [offset, label] : labels) {
    // Checked before the piece is copied, which would otherwise read beyond the vector. An offset
    // equal to the size passes and binds the label just behind the last byte.
    if (offset > e.bytecode.size()) throw PackError("a label of code entry " + e.name + " lies past its bytecode");
    c.Bytes(e.bytecode.data() + at, offset - at);
    at = offset;
    c.Bind(label);
  }
  c.Bytes(e.bytecode.data() + at, e.bytecode.size() - at);
}

}  // namespace

// Writes real bytecode in either layout. The older one puts an entry's bytes straight after its
// length; the newer one keeps the entries together and reaches the bodies through offsets.
Chunk WriteCodeEntries(Builder& builder, const std::vector<CodeEntryInfo>& entries, uint8_t formatVersion) {
  Chunk c = builder.AddChunk("CODE");
  const uint32_t n = uint32_t(entries.size());
  std::vector<Label> slots = c.OffsetList(n, "code");
  if (formatVersion < kNewCodeLayoutVersion) {
    for (uint32_t i = 0; i < n; ++i) {
      c.Bind(slots[i]);
      c.Str(entries[i].name);
      c.U32(uint32_t(entries[i].bytecode.size()));
      Body(c, entries[i]);
    }
    return c;
  }
  // Fixed 20-byte entries, then the bodies; a body's offset is relative to
  // its entry's offset field.
  constexpr uint32_t kEntryBytes = 20, kOffsetField = 12;
  // The offset list takes a count word and n slots, and the entries follow it directly. The sums
  // below hold only while nothing else is written in between and an entry stays 20 bytes long.
  const uint32_t entriesStart = 4 + 4 * n;
  uint32_t body = entriesStart + kEntryBytes * n;
  for (uint32_t i = 0; i < n; ++i) {
    const CodeEntryInfo& e = entries[i];
    c.Bind(slots[i]);
    c.Str(e.name);
    c.U32(uint32_t(e.bytecode.size()));
    c.U16(e.localsCount);
    c.U16(e.argumentWord);
    // The distance runs from this field to the body. With two entries, the first of 8 bytes, the
    // entries start at 12 and the bodies at 52. The first field is at 24 and holds 52 - 24 = 28;
    // the second is at 44 and holds 60 - 44 = 16.
    c.I32(int32_t(body - (entriesStart + kEntryBytes * i + kOffsetField)));
    c.U32(0);  // starts at the beginning of its body
    body += uint32_t(e.bytecode.size());
  }
  // The bodies must follow in the same order as the entries and without padding, since the offsets
  // above were summed from the bare sizes.
  for (const CodeEntryInfo& e : entries) Body(c, e);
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
  // No count of the records is written in either layout. A record takes 12 bytes in the old one
  // and 20 in the new one.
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
  // Only the newer layout has this count; the records themselves are the same in both.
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
  // A marker of zero or more ends the chunk after this one word, and the rest of info is dropped.
  // The fields below are for a negative marker.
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

// Hands the entries' labels back through entryLabels, in the order of entries, so that other
// chunks can refer to an entry by its label. Null is allowed when nobody needs them.
Chunk WriteTexturePageEntries(Builder& builder, const std::vector<TexturePageEntryInfo>& entries,
                              std::vector<Label>* entryLabels) {
  Chunk c = builder.AddChunk("TPAG");
  std::vector<Label> slots = c.OffsetList(uint32_t(entries.size()), "texture page entry");
  for (size_t i = 0; i < entries.size(); ++i) {
    const TexturePageEntryInfo& e = entries[i];
    c.Bind(slots[i]);
    // Eleven 16-bit values make an entry of 22 bytes. The cast keeps the bit pattern of a negative
    // value, so -1 is written as 0xFFFF.
    for (int16_t v : {e.sourceX, e.sourceY, e.sourceWidth, e.sourceHeight, e.targetX, e.targetY, e.targetWidth,
                      e.targetHeight, e.boundingWidth, e.boundingHeight, e.texturePage}) {
      c.U16(uint16_t(v));
    }
  }
  if (entryLabels != nullptr) *entryLabels = slots;
  return c;
}

Chunk WriteTexturePages(Builder& builder, const std::vector<TexturePageInfo>& pages) {
  Chunk c = builder.AddChunk("TXTR");
  std::vector<Label> slots = c.OffsetList(uint32_t(pages.size()), "texture page");
  // Holds one label per page, even for a page without an image, so that images[i] in the second
  // loop belongs to pages[i]. The records all come first and the image bytes after them.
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
    // An empty image was given size 0 and a null reference above, so its label is used nowhere and
    // needs no place.
    if (pages[i].image.empty()) continue;
    c.Bind(images[i]);
    c.Bytes(pages[i].image.data(), pages[i].image.size());
    // An image of any length leaves what follows it (the next chunk's
    // records) on a word boundary, where the reader requires them.
    c.Align(4);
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
      // An unused script keeps its slot, as a null, so the scripts behind it keep their indices.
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

Chunk WriteGlobalCode(Builder& builder, const std::vector<uint32_t>& codeIndices) {
  Chunk c = builder.AddChunk("GLOB");
  c.U32(uint32_t(codeIndices.size()));
  for (uint32_t index : codeIndices) c.U32(index);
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
    // Below version 6 the whole physics block is left out and the event table follows the mask
    // directly.
    if (formatVersion >= 6) {
      c.U32(o.usesPhysics ? 1 : 0);
      c.U32(o.sensor ? 1 : 0);
      c.U32(o.shape);
      c.F32(o.density);
      c.F32(o.restitution);
      c.I32(o.group);
      c.F32(o.linearDamping);
      c.F32(o.angularDamping);
      // The vertex count stands apart from the vertices from version 9 on: friction, awake and
      // kinematic come between them. In versions 6 to 8 the vertices follow the count at once.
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
    // The table is indexed by event type, so types without events still need a list. Events of
    // types 0 and 3 give four lists, those of types 1 and 2 with a count of zero. An object
    // without events gets an empty table.
    for (const ObjectEventInfo& e : o.events) typeCount = std::max(typeCount, e.type + 1);
    std::vector<Label> lists = c.OffsetList(typeCount, "object[" + std::to_string(i) + "].events");
    for (uint32_t type = 0; type < typeCount; ++type) {
      // Gathers the events of one type in the order they have in o.events; the caller's order
      // within a type is kept, and subtypes are not sorted.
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
        // Without an action the event ends after its subtype and a count of 0.
        if (!ofType[k]->hasAction) continue;
        Label action = builder.NewLabel("action");
        // The reference points at the word right after itself, where the action begins.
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

// ---- Rooms ----

namespace pack {

namespace {

void Colour(Chunk& c, uint32_t colour) { c.U32(colour); }

// Writes the header that all layer types share and then a part that depends on the type. The tag
// goes into the names of the labels made here, such as room[2].layer[0].tile.
void WriteLayer(Builder& builder, Chunk& c, const RoomLayerInfo& l, const std::string& tag) {
  TextOrNone(c, l.name);                                 // 0x00
  c.I32(l.id);                                           // 0x04
  c.I32(l.type);                                         // 0x08
  c.I32(l.depth);                                        // 0x0C
  c.F32(l.xOffset);                                      // 0x10
  c.F32(l.yOffset);
  c.F32(l.hSpeed);                                       // 0x18
  c.F32(l.vSpeed);
  c.U32(l.visible ? 1 : 0);                              // 0x20
  c.U32(l.effectEnabled ? 1 : 0);                        // 0x24
  TextOrNone(c, l.effectType);                           // 0x28
  // A property takes three words, so the part for the layer's type moves with their number: with
  // two properties it starts at 0x30 + 24 = 0x48.
  c.U32(uint32_t(l.properties.size()));                  // 0x2C
  for (const RoomEffectProperty& p : l.properties) {     // 0x30
    c.U32(p.type);
    TextOrNone(c, p.name);
    c.Str(p.value);
  }
  switch (l.type) {
    case 1: {
      const RoomBackgroundInfo& b = l.background;
      c.U32(b.visible ? 1 : 0);
      c.U32(b.foreground ? 1 : 0);
      c.I32(b.sprite);
      c.U32(b.tileH ? 1 : 0);
      c.U32(b.tileV ? 1 : 0);
      c.U32(b.stretch ? 1 : 0);
      Colour(c, b.colour);
      c.F32(b.imageIndex);
      c.F32(b.imageSpeed);
      c.I32(b.speedType);
      break;
    }
    case 2:
      c.U32(uint32_t(l.instanceIds.size()));
      for (int32_t id : l.instanceIds) c.I32(id);
      break;
    case 3: {
      // Five references come first, then the lists in the same order: tiles, sprites, sequences,
      // particles and texts. All five are bound even when empty, which leaves a count of zero and
      // no null reference.
      Label lists[5];
      for (int k = 0; k < 5; ++k) {
        lists[k] = builder.NewLabel(tag + ".assets" + std::to_string(k));
        c.Ref(lists[k]);
      }
      c.Bind(lists[0]);
      std::vector<Label> slots = c.OffsetList(uint32_t(l.tiles.size()), tag + ".tile");
      for (size_t i = 0; i < l.tiles.size(); ++i) {
        const RoomTileInfo& t = l.tiles[i];
        c.Bind(slots[i]);
        c.I32(t.x); c.I32(t.y); c.I32(t.sprite); c.I32(t.left); c.I32(t.top); c.I32(t.width); c.I32(t.height);
        c.U32(t.unused[0]); c.U32(t.unused[1]);
        c.F32(t.xScale); c.F32(t.yScale);
        Colour(c, t.colour);
      }
      c.Bind(lists[1]);
      // The variable can be reused because the labels of the list before are all bound by now.
      slots = c.OffsetList(uint32_t(l.sprites.size()), tag + ".sprite");
      for (size_t i = 0; i < l.sprites.size(); ++i) {
        const RoomSpriteInfo& s = l.sprites[i];
        c.Bind(slots[i]);
        TextOrNone(c, s.name);
        c.I32(s.sprite); c.I32(s.x); c.I32(s.y);
        c.F32(s.xScale); c.F32(s.yScale);
        Colour(c, s.colour);
        c.F32(s.imageSpeed); c.I32(s.speedType); c.F32(s.imageIndex); c.F32(s.angle);
      }
      c.Bind(lists[2]);
      slots = c.OffsetList(uint32_t(l.sequences.size()), tag + ".sequence");
      for (size_t i = 0; i < l.sequences.size(); ++i) {
        const RoomSequenceInfo& s = l.sequences[i];
        c.Bind(slots[i]);
        TextOrNone(c, s.name);
        c.I32(s.sequence); c.I32(s.x); c.I32(s.y);
        c.F32(s.xScale); c.F32(s.yScale);
        Colour(c, s.colour);
        c.F32(s.imageSpeed); c.I32(s.speedType); c.F32(s.headPosition); c.F32(s.angle);
      }
      c.Bind(lists[3]);
      slots = c.OffsetList(uint32_t(l.particles.size()), tag + ".particle");
      for (size_t i = 0; i < l.particles.size(); ++i) {
        const RoomParticleInfo& p = l.particles[i];
        c.Bind(slots[i]);
        TextOrNone(c, p.name);
        c.I32(p.system); c.I32(p.x); c.I32(p.y);
        c.F32(p.xScale); c.F32(p.yScale);
        Colour(c, p.colour);
        c.F32(p.angle);
      }
      c.Bind(lists[4]);
      slots = c.OffsetList(uint32_t(l.texts.size()), tag + ".text");
      for (size_t i = 0; i < l.texts.size(); ++i) {
        const RoomTextInfo& t = l.texts[i];
        c.Bind(slots[i]);
        TextOrNone(c, t.name);
        c.I32(t.x); c.I32(t.y); c.I32(t.font);
        c.F32(t.xScale); c.F32(t.yScale); c.F32(t.angle);
        Colour(c, t.colour);
        c.F32(t.xOrigin); c.F32(t.yOrigin);
        c.Str(t.text);
        c.U32(t.alignment);
        c.F32(t.charSpacing); c.F32(t.lineSpacing); c.F32(t.frameWidth); c.F32(t.frameHeight);
        c.U32(t.wrap ? 1 : 0);
      }
      break;
    }
    case 4:
      c.I32(l.tileset);
      c.I32(l.tilemapWidth);
      c.I32(l.tilemapHeight);
      // The cells must arrive already packed in the form EncodeTileCells makes. Their byte length
      // is not stored, and since a packet is 1 + 4k bytes long, the end is padded to a word.
      c.Bytes(l.encodedCells.data(), l.encodedCells.size());
      c.Align(4);
      break;
    // A layer of another type consists of the shared header and its properties alone.
    default: break;
  }
}

// A list of values: count, then the values.
void ValueList(Chunk& c, const std::vector<int32_t>& values) {
  c.U32(uint32_t(values.size()));
  for (int32_t v : values) c.I32(v);
}

}  // namespace

Chunk WriteRooms(Builder& builder, const std::vector<RoomInfo>& rooms) {
  Chunk c = builder.AddChunk("ROOM");
  std::vector<Label> slots = c.OffsetList(uint32_t(rooms.size()), "room");
  for (size_t i = 0; i < rooms.size(); ++i) {
    const RoomInfo& r = rooms[i];
    // A missing room leaves a null in its slot, so the rooms behind it keep their indices.
    if (!r.present) {
      c.BindNull(slots[i]);
      continue;
    }
    const std::string tag = "room[" + std::to_string(i) + "]";
    // The room's fixed record refers to sections written after it, so their labels have to exist
    // before the record is begun.
    Label backgrounds = builder.NewLabel(tag + ".backgrounds");
    Label views = builder.NewLabel(tag + ".views");
    Label instances = builder.NewLabel(tag + ".instances");
    Label tiles = builder.NewLabel(tag + ".tiles");
    Label order = builder.NewLabel(tag + ".order");
    Label layers = builder.NewLabel(tag + ".layers");
    Label sequences = builder.NewLabel(tag + ".sequences");
    c.Bind(slots[i]);
    TextOrNone(c, r.name);                 // 0x00
    TextOrNone(c, r.caption);              // 0x04
    c.I32(r.width);                        // 0x08
    c.I32(r.height);                       // 0x0C
    c.I32(r.speed);                        // 0x10
    c.U32(r.persistent ? 1 : 0);           // 0x14
    c.U32(0);                              // 0x18
    c.U32(0);                              // 0x1C
    c.I32(r.creationCode);                 // 0x20
    // The low three bits are switches and the upper half is the room's version. Version 4 with
    // views enabled and the background cleared gives 0x00040003. The cast to 16 bits comes before
    // the widening, so that the shift starts from an unsigned value.
    c.U32((r.viewsEnabled ? 1u : 0u) | (r.clearViewBackground ? 2u : 0u) | (r.keepDisplayBuffer ? 4u : 0u) |
          uint32_t(uint16_t(r.version)) << 16);  // 0x24
    c.Ref(backgrounds);                    // 0x28
    c.Ref(views);                          // 0x2C
    c.Ref(instances);                      // 0x30
    c.Ref(tiles);                          // 0x34
    // Older versions get a null here and at the two fields below, which keeps the record's offsets
    // the same for all versions. The version tests must match those around the Bind calls further
    // down, or a reference would be left without its section.
    if (r.version >= 4) {
      c.Ref(order);                        // 0x38
    } else {
      c.Null();
    }
    c.U32(r.physicsWorld ? 1 : 0);         // 0x3C
    c.Pad(16);                             // 0x40
    c.F32(r.gravityX);                     // 0x50
    c.F32(r.gravityY);                     // 0x54
    c.F32(r.pixelsToMetres);               // 0x58
    if (r.version >= 2) {
      c.Ref(layers);                       // 0x5C
    } else {
      c.Null();
    }
    if (r.version >= 3) {
      c.Ref(sequences);                    // 0x60
    } else {
      c.Null();
    }
    c.Bind(backgrounds);
    std::vector<Label> bg = c.OffsetList(r.backgroundCount, tag + ".background");
    for (Label& l : bg) c.Bind(l);  // empty records: the runner refuses them before reading
    c.Bind(views);
    std::vector<Label> viewSlots = c.OffsetList(uint32_t(r.views.size()), tag + ".view");
    for (size_t v = 0; v < r.views.size(); ++v) {
      const RoomViewInfo& w = r.views[v];
      c.Bind(viewSlots[v]);
      c.U32(w.visible ? 1 : 0);
      c.I32(w.x); c.I32(w.y); c.I32(w.width); c.I32(w.height);
      c.I32(w.portX); c.I32(w.portY); c.I32(w.portWidth); c.I32(w.portHeight);
      c.I32(w.hborder); c.I32(w.vborder); c.I32(w.hspeed); c.I32(w.vspeed);
      c.I32(w.object);
    }
    c.Bind(instances);
    std::vector<Label> placed = c.OffsetList(uint32_t(r.instances.size()), tag + ".instance");
    for (size_t k = 0; k < r.instances.size(); ++k) {
      const RoomInstanceInfo& p = r.instances[k];
      c.Bind(placed[k]);
      c.I32(p.x); c.I32(p.y); c.I32(p.object); c.I32(p.id); c.I32(p.creationCode);
      c.F32(p.xScale); c.F32(p.yScale); c.F32(p.imageSpeed);
      c.I32(p.imageIndex);
      c.U32(p.colour);
      c.F32(p.angle);
      c.I32(p.preCreationCode);
    }
    c.Bind(tiles);
    std::vector<Label> tileSlots = c.OffsetList(r.legacyTileCount, tag + ".legacyTile");
    // As with the backgrounds, the slots all point at one spot because the records have no bytes.
    // Just the count tells the reader that there were any.
    for (Label& l : tileSlots) c.Bind(l);
    if (r.version >= 4) {
      c.Bind(order);
      ValueList(c, r.creationOrder);
    }
    if (r.version >= 2) {
      c.Bind(layers);
      std::vector<Label> layerSlots = c.OffsetList(uint32_t(r.layers.size()), tag + ".layer");
      for (size_t k = 0; k < r.layers.size(); ++k) {
        c.Bind(layerSlots[k]);
        WriteLayer(builder, c, r.layers[k], tag + ".layer[" + std::to_string(k) + "]");
      }
    }
    if (r.version >= 3) {
      c.Bind(sequences);
      ValueList(c, r.sequences);
    }
  }
  return c;
}

// Packs the cells into packets of a header byte and little-endian 32-bit values. A header with the
// top bit set means a repeated value, one without it a stretch of values copied as they are. The
// cells 5 5 5 7 8 8 become 0x82 and 5, 0x01 and 7, 0x81 and 8: 15 bytes in place of 24. No cells
// give no bytes.
std::vector<uint8_t> EncodeTileCells(const std::vector<uint32_t>& cells) {
  std::vector<uint8_t> out;
  auto put32 = [&](uint32_t v) {
    for (int b = 0; b < 4; ++b) out.push_back(uint8_t(v >> (8 * b)));
  };
  size_t i = 0;
  while (i < cells.size()) {
    size_t run = 1;
    while (i + run < cells.size() && run < 128 && cells[i + run] == cells[i]) ++run;
    if (run >= 2) {
      // The low seven bits hold the run less one, which is why a run stops at 128: that gives
      // 0xFF. The shortest run, 2, gives 0x81.
      out.push_back(uint8_t(0x80 | (run - 1)));
      put32(cells[i]);
      i += run;
      continue;
    }
    // The cell at i differs from the next one or is the last, so it belongs to the stretch in any
    // case.
    size_t literal = 1;
    // The stretch grows until the next two cells are equal, leaving that pair to start a run: 1 2
    // 3 3 gives a stretch of two and then a run of two. It ends at 127, the largest count that
    // keeps the header's top bit clear.
    while (i + literal < cells.size() && literal < 127 &&
           !(i + literal + 1 < cells.size() && cells[i + literal] == cells[i + literal + 1])) {
      ++literal;
    }
    out.push_back(uint8_t(literal));
    for (size_t k = 0; k < literal; ++k) put32(cells[i + k]);
    i += literal;
  }
  return out;
}

}  // namespace pack
