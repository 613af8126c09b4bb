// The "ROOM" chunk: one template room per room record, with its views,
// placed instances, creation order and layers.
//
// The package comes from outside the program: every record, list and text
// is checked to lie inside it before it is read, and a room whose data does
// not fit is refused with a line naming the room and the field.
#include <stdlib.h>
#include <stdio.h>
#include <string.h>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/PackageRead.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Main.h"
#include "runner/gfx/Camera.h"
#include "runner/physics/Physics.h"
#include "runner/room/Room.h"
#include "runner/run/DataPackage.h"
#include "runner/sequence/Sequence.h"

namespace {

// A code id in a room record is the package's code index. The code table's
// entry at that index was bound when the code chunk was read (a compiled
// routine by its name, whose registration order need not follow the
// package's, or the entry's bytecode); the room's own entry runs the same
// code, or is an empty slot when the package's entry has none.
int32_t AddCodeFor(int32_t codeId) {
    // A code id of -1 means the record has no code. It still gets a table entry here, so a caller
    // can store the returned index without a special case.
    if (codeId == -1) return Code_Add(-1, 0);
    return Code_AddSameAs(codeId);
}

// Bounds-checked reads of one room's data by absolute offset. The first read
// that does not fit is reported and makes every later read give 0.
class RoomReader {
public:
    // The reader keeps a reference to the chunk, so the chunk must outlive it. The room number is
    // used only in the failure message.
    RoomReader(const DataPackage_Chunk& chunk, int32_t room) : c(chunk), m_room(room) {}

    // Once false this stays false. Callers can therefore read a run of fields and test it once
    // afterwards, because failed reads give harmless zeros meanwhile.
    bool ok() const { return m_ok; }
    void Fail(const char* what, uint64_t offset) {
        // Only the first failure prints. The zeros that follow it would otherwise lead to further
        // messages about fields that are not at fault.
        if (!m_ok) return;
        Console_Printf("ROOM: room %d is corrupt: %s at offset %llu lies outside the package (%zu bytes)\n", m_room,
                       what, static_cast<unsigned long long>(offset), c.size);
        m_ok = false;
    }
    // True when bytes [offset, offset + count) lie inside the package.
    bool Has(uint64_t offset, uint64_t count, const char* what) {
        if (!m_ok) return false;
        // The sum is taken in 64 bits, so an offset near the 32-bit limit cannot wrap round to a
        // small one: 0xFFFFFFFE + 4 gives 0x100000002 and is refused for a smaller package.
        if (offset + count > c.size) {
            Fail(what, offset);
            return false;
        }
        return true;
    }
    uint32_t U32(uint64_t offset, const char* what) {
        if (!Has(offset, 4, what)) return 0;
        uint32_t v;
        // Copying the bytes avoids a misaligned read, since a field may lie at any offset. The
        // value is taken in the machine's own byte order.
        memcpy(&v, c.data + offset, 4);
        return v;
    }
    int32_t I32(uint64_t offset, const char* what) { return static_cast<int32_t>(U32(offset, what)); }
    float F32(uint64_t offset, const char* what) {
        const uint32_t bits = U32(offset, what);
        float f;
        memcpy(&f, &bits, 4);
        return f;
    }
    // The text at the absolute offset stored at `field`; null for 0.
    const char* Text(uint64_t field, const char* what) {
        const uint32_t at = U32(field, what);
        // Null has two meanings here: with ok() still true the text is absent, with ok() false the
        // read failed. Callers that must tell them apart test ok() after the call.
        if (!m_ok || at == 0) return nullptr;
        const char* text = DataPackage_TextAt(c.data, c.size, at);
        if (text == nullptr) Fail(what, at);
        return text;
    }
    // A list of `count` u32 entries at `at` (count first); its count, 0 for
    // offset 0 and when it does not fit.
    uint32_t ListCount(uint32_t at, const char* what) {
        // Offset 0 is a valid way to say "no list", so it gives 0 without marking the room as
        // corrupt.
        if (at == 0) return 0;
        const uint32_t count = U32(at, what);
        // The whole entry table is checked before the count is given out. With the list at 100 and
        // a count of 1000, bytes 104 to 4103 must exist. Callers can then loop up to the count or
        // reserve memory for it, as an absurd count never reaches them.
        if (!Has(uint64_t(at) + 4, uint64_t(count) * 4, what)) return 0;
        return count;
    }

    // Public because the tilemap case of BuildLayers needs the raw data pointer and the package
    // size, not just single fields.
    const DataPackage_Chunk& c;

private:
    int32_t m_room;
    bool m_ok = true;
};

// The general chunk's format byte: "GEN8" is the first chunk of a package.
int32_t PackageFormatVersion(const DataPackage_Chunk& chunk) {
    // The tag is compared at bytes 8 to 11 and the version is byte 17, so 18 bytes are the least
    // that can be read. A package that begins otherwise counts as format 0, which makes LoadRoom
    // skip the physics fields.
    if (chunk.size < 18 || memcmp(chunk.data + 8, "GEN8", 4) != 0) return 0;
    return chunk.data[17];
}

char* CopyText(const char* text) {
    // An absent text stays null rather than becoming an empty string. The copy comes from the
    // engine allocator and belongs to the caller.
    if (text == nullptr) return nullptr;
    const size_t n = strlen(text) + 1;
    char* copy = static_cast<char*>(Memory_Alloc(n, __FILE__, __LINE__, false));
    memcpy(copy, text, n);
    return copy;
}

// The top byte is the alpha and the low 24 bits are the colour. For example 0x80FF0000 gives blend
// 0xFF0000 and alpha 128 / 255, about 0.502.
void SplitColour(uint32_t colour, int32_t* blend, float* alpha) {
    *blend = static_cast<int32_t>(colour & 0xFFFFFF);
    *alpha = static_cast<float>(colour >> 24) / 255.0f;
}

// Builds a layer's effect description from its properties; consecutive
// properties of one name make one parameter.
LayerEffectInfo* BuildEffectInfo(RoomReader& r, uint32_t record, const char* typeName, uint32_t propertyCount) {
    // The caller hands the result to the layer, which owns it. A read failure still returns what
    // was built so far, so those parts are freed along with the layer.
    auto* info = new LayerEffectInfo();
    info->name = CopyText(typeName);
    uint32_t lastName = 0;
    for (uint32_t j = 0; j < propertyCount && r.ok(); ++j) {
        // The properties follow the 0x30 fixed bytes of the layer record, 12 bytes each: type,
        // name offset, value offset. Property 2 therefore starts at record + 0x48.
        const uint64_t p = uint64_t(record) + 0x30 + 12ull * j;
        const uint32_t type = r.U32(p, "an effect property");
        const uint32_t nameAt = r.U32(p + 4, "an effect property");
        const char* name = r.Text(p + 4, "an effect property name");
        const char* value = r.Text(p + 8, "an effect property value");
        if (!r.ok()) break;
        // strstr and strtod below need a real string, so an absent value is read as an empty one,
        // which counts as the number 0.
        if (value == nullptr) value = "";
        // Values that name an image file are dropped before the grouping below. lastName is left
        // alone, so properties of one name on either side of a dropped one still join.
        if (strstr(value, ".png") != nullptr || strstr(value, ".jpg") != nullptr) continue;
        const int32_t kind = type == 2 ? 4 : 1;
        // Names are compared by their offset in the package, not by their letters. The test for no
        // parameters yet is needed because the first name offset may itself be 0, the starting
        // value of lastName.
        if (info->paramCount == 0 || nameAt != lastName) {
            info->params = static_cast<LayerEffectParam*>(Memory_Realloc(
                info->params, sizeof(LayerEffectParam) * size_t(info->paramCount + 1), __FILE__, __LINE__));
            info->params[info->paramCount] = LayerEffectParam{CopyText(name != nullptr ? name : ""), kind, 0, nullptr};
            ++info->paramCount;
            lastName = nameAt;
        }
        // Taken only after the array has grown, because the reallocation above may have moved it.
        LayerEffectParam& param = info->params[info->paramCount - 1];
        // A property of type 1 is a colour and adds four floats, and other types add one value.
        // Two colours of one name thus give a parameter with a count of 8.
        const int32_t added = type == 1 ? 4 : 1;
        const size_t size = param.kind == 4 ? sizeof(char*) : sizeof(float);
        param.values = Memory_Realloc(param.values, size * size_t(param.count + added), __FILE__, __LINE__);
        if (type == 2) {
            static_cast<char**>(param.values)[param.count] = CopyText(value);
        } else if (type == 1) {
            float* out = static_cast<float*>(param.values) + param.count;
            // A colour that does not begin with '#' keeps these four zeros.
            memset(out, 0, sizeof(float) * 4);
            if (value[0] == '#') {
                char hex[64];
                snprintf(hex, sizeof hex, "0x%s", value + 1);
                const uint32_t bits = static_cast<uint32_t>(strtoul(hex, nullptr, 16));
                // The lowest byte comes first. "#FF800000" gives 0, 0, 128 / 255 and 1, and the
                // short "#80" gives 128 / 255 followed by three zeros.
                for (int32_t b = 0; b < 4; ++b) out[b] = static_cast<float>((bits >> (8 * b)) & 0xFF) / 255.0f;
            }
        } else {
            static_cast<float*>(param.values)[param.count] = static_cast<float>(strtod(value, nullptr));
        }
        // Raised only after the write, because until then the old count is the index of the first
        // new slot.
        param.count += added;
    }
    // True for every effect at this point; BuildLayers clears it afterwards for layers of type 6.
    info->singleLayerOnly = true;
    return info;
}

void AddElement(CRoom* room, CLayer* layer, CLayerElement* e) {
    // The id must be set before linking, because the room files the element in its map under that
    // id. From the link on, the room is responsible for the element.
    e->id = Layer_NextElementId();
    room->LinkLayerElement(layer, e, false);
}

// The asset records of an assets layer: tiles, sprites, sequences, particle
// systems and texts, in this order.
void BuildAssetElements(RoomReader& r, CRoom* room, CLayer* layer, uint64_t d) {
    uint32_t lists[5];
    // The five offsets stand in the same order as kRecordSize and the switch cases, so k selects
    // list, record size and element kind together.
    for (int32_t k = 0; k < 5; ++k) lists[k] = r.U32(d + 4ull * k, "an asset layer's lists");
    // Each size must reach the end of the last field its case reads. A text record's last field is
    // at 64, hence 68. A case that reads further needs a larger size here.
    static const uint32_t kRecordSize[5] = {48, 44, 44, 32, 68};
    for (int32_t k = 0; k < 5 && r.ok(); ++k) {
        const uint32_t count = r.ListCount(lists[k], "an asset list");
        for (uint32_t i = 0; i < count && r.ok(); ++i) {
            const uint32_t at = r.U32(uint64_t(lists[k]) + 4 + 4ull * i, "an asset list");
            // An offset of 0 is an empty entry and is passed over, while a record that does not
            // fit also ends both loops through ok(). Since the whole record is checked here, the
            // field reads below can use an empty label.
            if (at == 0 || !r.Has(at, kRecordSize[k], "an asset record")) continue;
            CLayerElement* e = nullptr;
            switch (k) {
                case 0: {
                    e = Layer_NewElement(LAYER_ELEMENT_TILE);
                    auto& t = e->tile;
                    t.visible = 1;
                    t.angle = 0;
                    t.x = static_cast<float>(r.I32(at, ""));
                    t.y = static_cast<float>(r.I32(at + 4, ""));
                    t.sprite = r.I32(at + 8, "");
                    t.left = r.I32(at + 12, "");
                    t.top = r.I32(at + 16, "");
                    t.width = r.I32(at + 20, "");
                    t.height = r.I32(at + 24, "");
                    t.xScale = r.F32(at + 36, "");
                    t.yScale = r.F32(at + 40, "");
                    SplitColour(r.U32(at + 44, ""), &t.blendColour, &t.alpha);
                    break;
                }
                case 1: {
                    e = Layer_NewElement(LAYER_ELEMENT_SPRITE);
                    auto& s = e->sprite;
                    // Unlike the plain fields, a text lies outside the record at an offset of its
                    // own, so this read can still fail. The check after the switch deals with
                    // that.
                    e->name = r.Text(at, "a sprite element name");
                    s.sprite = r.I32(at + 4, "");
                    s.x = static_cast<float>(r.I32(at + 8, ""));
                    s.y = static_cast<float>(r.I32(at + 12, ""));
                    s.xScale = r.F32(at + 16, "");
                    s.yScale = r.F32(at + 20, "");
                    SplitColour(r.U32(at + 24, ""), &s.blendColour, &s.alpha);
                    s.imageSpeed = r.F32(at + 28, "");
                    s.speedType = r.I32(at + 32, "");
                    s.imageIndex = r.F32(at + 36, "");
                    // The run-time position starts at the frame stored in the record.
                    s.headPosition = s.imageIndex;
                    s.angle = r.F32(at + 40, "");
                    break;
                }
                case 2: {
                    e = Layer_NewElement(LAYER_ELEMENT_SEQUENCE);
                    auto& s = e->sequence;
                    e->name = r.Text(at, "a sequence element name");
                    s.sequence = r.I32(at + 4, "");
                    s.x = static_cast<float>(r.I32(at + 8, ""));
                    s.y = static_cast<float>(r.I32(at + 12, ""));
                    s.xScale = r.F32(at + 16, "");
                    s.yScale = r.F32(at + 20, "");
                    float alpha;
                    SplitColour(r.U32(at + 24, ""), &s.blendColour, &alpha);
                    s.alpha = alpha;
                    s.speedScale = r.F32(at + 28, "");
                    s.speedType = r.I32(at + 32, "");
                    s.headPosition = r.F32(at + 36, "");
                    s.angle = r.F32(at + 40, "");
                    break;
                }
                case 3: {
                    e = Layer_NewElement(LAYER_ELEMENT_PARTICLE);
                    auto& p = e->particle;
                    e->name = r.Text(at, "a particle element name");
                    p.asset = r.I32(at + 4, "");
                    // No particle system is running for the element yet; the record only names the
                    // asset.
                    p.systemInstance = -1;
                    p.x = static_cast<float>(r.I32(at + 8, ""));
                    p.y = static_cast<float>(r.I32(at + 12, ""));
                    p.xScale = r.F32(at + 16, "");
                    p.yScale = r.F32(at + 20, "");
                    SplitColour(r.U32(at + 24, ""), &p.blendColour, &p.alpha);
                    p.angle = r.F32(at + 28, "");
                    break;
                }
                // Reached only for k equal to 4, the texts, so every pass through the switch sets
                // e.
                default: {
                    e = Layer_NewElement(LAYER_ELEMENT_TEXT);
                    auto& t = e->text;
                    e->name = r.Text(at, "a text element name");
                    t.x = static_cast<float>(r.I32(at + 4, ""));
                    t.y = static_cast<float>(r.I32(at + 8, ""));
                    t.font = r.I32(at + 12, "");
                    t.xScale = r.F32(at + 16, "");
                    t.yScale = r.F32(at + 20, "");
                    t.angle = r.F32(at + 24, "");
                    SplitColour(r.U32(at + 28, ""), &t.blendColour, &t.alpha);
                    t.xOrigin = r.F32(at + 32, "");
                    t.yOrigin = r.F32(at + 36, "");
                    t.text = r.Text(at + 40, "a text element's text");
                    // Both alignments share one field, horizontal in the lowest byte and vertical
                    // in the next: 0x0201 gives hAlign 1 and vAlign 2.
                    const uint32_t align = r.U32(at + 44, "");
                    t.hAlign = static_cast<uint8_t>(align & 0xFF);
                    t.vAlign = static_cast<uint8_t>((align >> 8) & 0xFF);
                    t.charSpacing = r.F32(at + 48, "");
                    t.lineSpacing = r.F32(at + 52, "");
                    t.frameWidth = r.F32(at + 56, "");
                    t.frameHeight = r.F32(at + 60, "");
                    t.wrap = r.U32(at + 64, "") != 0;
                    break;
                }
            }
            if (!r.ok()) {
                // The element is not linked yet, so the room would not free it and it must go back
                // to its pool here. Elements added earlier stay with the room.
                Layer_ReleaseElement(e);
                return;
            }
            AddElement(room, layer, e);
        }
    }
}

// Builds the room's layers from the layer list at `listAt`.
bool BuildLayers(RoomReader& r, CRoom* room, uint32_t listAt) {
    Layer_InitPools();
    const uint32_t count = r.ListCount(listAt, "the layer list");
    for (uint32_t i = 0; i < count && r.ok(); ++i) {
        const uint32_t at = r.U32(uint64_t(listAt) + 4 + 4ull * i, "the layer list");
        if (at == 0) continue;
        if (!r.Has(at, 0x30, "a layer record")) break;
        const uint32_t propertyCount = r.U32(uint64_t(at) + 0x2C, "a layer record");
        // Checked before the layer is made, because both the effect properties and the position of
        // the type-specific data depend on this count.
        if (!r.Has(uint64_t(at) + 0x30, uint64_t(propertyCount) * 12, "a layer's effect properties")) break;
        const char* name = r.Text(at, "a layer name");
        const int32_t id = r.I32(uint64_t(at) + 4, "");
        const int32_t type = r.I32(uint64_t(at) + 8, "");
        CLayer* layer = Layer_New();
        // The name stays in the package, as the names of the layer's
        // background and tilemap elements do: they outlive the layer.
        layer->name = name;
        layer->id = id;
        // Must be set before InsertLayer, which places the layer by depth. Among layers of equal
        // depth the order of the records is kept, as the newer one goes later.
        layer->depth = r.I32(uint64_t(at) + 0x0C, "");
        layer->xOffset = r.F32(uint64_t(at) + 0x10, "");
        layer->yOffset = r.F32(uint64_t(at) + 0x14, "");
        layer->hSpeed = r.F32(uint64_t(at) + 0x18, "");
        layer->vSpeed = r.F32(uint64_t(at) + 0x1C, "");
        layer->visible = r.U32(uint64_t(at) + 0x20, "") != 0;
        layer->effectEnabled = layer->effectToBeEnabled = r.U32(uint64_t(at) + 0x24, "") != 0;
        // The name offset decides whether the layer has an effect. Without one its properties are
        // not read, though they still count towards the offset of the data behind them.
        if (r.U32(uint64_t(at) + 0x28, "") != 0) {
            const char* effectName = r.Text(uint64_t(at) + 0x28, "an effect name");
            if (r.ok()) layer->effectInfo = BuildEffectInfo(r, at, effectName, propertyCount);
        }
        // The layer joins the room before its elements, so that a failure
        // below leaves everything owned by the room.
        room->InsertLayer(layer);
        // Raises the floor for run-time ids, so that layers made during play do not take an id
        // from the package. After an id of 12 the next run-time id is at least 13, as long as
        // larger ids remain.
        Layer_NoteId(id);
        // The type-specific data begins right after the properties: with three of them it is at
        // record + 0x30 + 36, that is record + 0x54.
        const uint64_t d = uint64_t(at) + 0x30 + 12ull * propertyCount;
        switch (type) {
            case 1: {
                // This break leaves only the switch. The layer loop then stops by itself, because
                // the failed check has cleared ok().
                if (!r.Has(d, 40, "a background layer")) break;
                CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_BACKGROUND);
                auto* s = new CBackgroundSettings();
                s->visible = r.U32(d, "") != 0;
                s->foreground = r.U32(d + 4, "") != 0;
                s->sprite = r.I32(d + 8, "");
                s->tileHorizontal = r.U32(d + 12, "") != 0;
                s->tileVertical = r.U32(d + 16, "") != 0;
                s->stretch = r.U32(d + 20, "") != 0;
                SplitColour(r.U32(d + 24, ""), &s->blendColour, &s->alpha);
                s->imageIndex = r.F32(d + 28, "");
                s->imageSpeed = r.F32(d + 32, "");
                s->imageSpeedType = r.I32(d + 36, "");
                // The element owns the settings from here on and frees them when it is released.
                e->background.settings = s;
                e->name = layer->name;
                AddElement(room, layer, e);
                break;
            }
            case 2: {
                const uint32_t n = r.ListCount(static_cast<uint32_t>(d), "an instance layer's ids");
                // ListCount takes a 32-bit offset, so a count read for a larger d would belong to
                // another place and is not used.
                if (d > 0xFFFFFFFFull) break;
                for (uint32_t k = 0; k < n && r.ok(); ++k) {
                    CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_INSTANCE);
                    // Only the id is recorded. The instance pointer stays null, since a template
                    // room has no live instances to point at.
                    e->instance.instanceId = r.I32(d + 4 + 4ull * k, "");
                    AddElement(room, layer, e);
                }
                break;
            }
            case 3: BuildAssetElements(r, room, layer, d); break;
            case 4: {
                if (!r.Has(d, 12, "a tilemap layer")) break;
                const int32_t tileset = r.I32(d, "");
                const int32_t w = r.I32(d + 4, "");
                const int32_t h = r.I32(d + 8, "");
                // A tilemap layer without a tileset is valid: the layer stays in the room but gets
                // no element.
                if (tileset < 0) break;
                // A run makes at most 128 cells from 5 bytes: larger maps
                // cannot come from the data that follows.
                const uint64_t bytes = r.c.size - (d + 12);
                // The signs are tested first, since a negative size would turn huge in the
                // unsigned product. The added 1 allows for a remainder below 5 bytes. With 50
                // bytes left the limit is 11 * 128 = 1408 cells, so 40 x 30 passes and 64 x 32 is
                // refused.
                if (w < 0 || h < 0 || uint64_t(w) * uint64_t(h) > (bytes / 5 + 1) * 128) {
                    Console_Printf("ROOM: room layer %d has a tilemap of %d x %d cells that its data cannot hold\n",
                                   id, w, h);
                    // The message above names the layer and its size; this call is what makes the
                    // whole room be refused.
                    r.Fail("a tilemap's cells", d + 12);
                    break;
                }
                CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_TILEMAP);
                e->tilemap.tileset = tileset;
                e->tilemap.width = w;
                e->tilemap.height = h;
                // The cells are not expanded here. The element points into the package, which must
                // therefore stay in memory as long as the element may be decoded.
                e->tilemap.encoded = r.c.data + d + 12;
                e->tilemap.encodedEnd = r.c.data + r.c.size;
                e->name = layer->name;
                AddElement(room, layer, e);
                break;
            }
            case 6:
                // Has to come after the effect description is built. The pointer is null when the
                // layer names no effect.
                if (layer->effectInfo != nullptr) layer->effectInfo->singleLayerOnly = false;
                break;
            default: break;
        }
    }
    return r.ok();
}

// Reads a room record into room; false when it does not fit the package.
bool LoadRoom(CRoom* room, const DataPackage_Chunk& chunk, uint32_t rec, int32_t index) {
    RoomReader r(chunk, index);
    // Covers the record up to its last field at 0x60, so the fixed fields below need no label of
    // their own. It comes before Clear, so a bad offset leaves the room as it was.
    if (!r.Has(rec, 0x64, "the room record")) return false;
    room->Clear();
    room->hasRecord = true;
    Memory_Free(room->name, 0);
    room->name = CopyText(r.Text(rec, "the room name"));
    room->caption = CopyText(r.Text(uint64_t(rec) + 4, "the room caption"));
    room->width = r.I32(uint64_t(rec) + 0x08, "");
    room->height = r.I32(uint64_t(rec) + 0x0C, "");
    room->speed = r.I32(uint64_t(rec) + 0x10, "");
    room->persistent = r.U32(uint64_t(rec) + 0x14, "") != 0;
    const int32_t codeId = r.I32(uint64_t(rec) + 0x20, "");
    if (Code_GetMode() != CODE_MODE_NONE) {
        room->creationCodeText = CopyText("");
        // A room without creation code gets a null pointer and uses up no table entry, unlike the
        // placed instances below.
        room->creationCode = codeId != -1 ? Code_GetByIndex(AddCodeFor(codeId)) : nullptr;
    }
    // The low bits are switches and the upper half is the record version. 0x00040001 means views
    // on, view background not cleared, display buffer cleared and version 4. Bit 2 works the other
    // way round: set, it turns the clearing off.
    const uint32_t flags = r.U32(uint64_t(rec) + 0x24, "");
    room->viewsEnabled = (flags & 1) != 0;
    room->clearViewBackground = (flags & 2) != 0;
    room->clearDisplayBuffer = (flags & 4) == 0;
    // Read as a signed 16-bit number, so 0xFFFF becomes -1 and fails each version test below.
    const int32_t version = static_cast<int16_t>(flags >> 16);
    room->formatVersion = version;
    // Older formats keep the room's existing physics settings, because these fields are not read
    // for them.
    if (PackageFormatVersion(chunk) >= 6) {
        room->physicsWorldEnabled = r.U32(uint64_t(rec) + 0x3C, "") != 0;
        room->physicsGravityX = Real_TruncateInt32(r.F32(uint64_t(rec) + 0x50, ""));
        room->physicsGravityY = Real_TruncateInt32(r.F32(uint64_t(rec) + 0x54, ""));
        room->physicsPixelsToMetres = r.F32(uint64_t(rec) + 0x58, "");
    }
    // An existing world is kept. A new one takes its rate from the game header and not from the
    // room's speed, so the header must be filled in before rooms are loaded.
    if (room->physicsWorldEnabled && room->physicsWorld == nullptr) {
        room->physicsWorld =
            PhysicsWorld_Create(room->physicsPixelsToMetres, Real_TruncateInt32(g_GameHeader.frameRate));
        PhysicsWorld_SetGravity(room->physicsWorld, float(room->physicsGravityX), float(room->physicsGravityY));
    }
    // Backgrounds of this old list are only reported, never built; backgrounds come from layers.
    if (r.ListCount(r.U32(uint64_t(rec) + 0x28, ""), "the background list") != 0) {
        Error_ReportRuntime("Background found");
    }
    const uint32_t viewsAt = r.U32(uint64_t(rec) + 0x2C, "");
    const uint32_t viewCount = r.ListCount(viewsAt, "the view list");
    // A room has eight views, and further entries are ignored. An entry of 0 leaves its view as it
    // is.
    for (uint32_t i = 0; i < viewCount && i < 8 && r.ok(); ++i) {
        const uint32_t at = r.U32(uint64_t(viewsAt) + 4 + 4ull * i, "");
        if (at == 0 || !r.Has(at, 56, "a view record")) continue;
        CRoomView* v = room->views[i];
        v->visible = r.U32(at, "") != 0;
        v->xview = static_cast<float>(r.I32(uint64_t(at) + 4, ""));
        v->yview = static_cast<float>(r.I32(uint64_t(at) + 8, ""));
        v->wview = static_cast<float>(r.I32(uint64_t(at) + 12, ""));
        v->hview = static_cast<float>(r.I32(uint64_t(at) + 16, ""));
        v->xport = r.I32(uint64_t(at) + 20, "");
        v->yport = r.I32(uint64_t(at) + 24, "");
        v->wport = r.I32(uint64_t(at) + 28, "");
        v->hport = r.I32(uint64_t(at) + 32, "");
        v->angle = 0;
        v->hborder = r.I32(uint64_t(at) + 36, "");
        v->vborder = r.I32(uint64_t(at) + 40, "");
        v->hspeed = r.I32(uint64_t(at) + 44, "");
        v->vspeed = r.I32(uint64_t(at) + 48, "");
        v->object = r.I32(uint64_t(at) + 52, "");
        // Each package view has a camera of its own; room starts copy it.
        v->cameraId = g_CameraManager.CreateFromView(*v)->id;
    }
    const uint32_t placedAt = r.U32(uint64_t(rec) + 0x30, "");
    const uint32_t placedCount = r.ListCount(placedAt, "the placed-instance list");
    room->hasPlacedTable = placedCount != 0;
    // The count cannot be absurd here, since ListCount has checked that its entries lie in the
    // package.
    room->placed.reserve(placedCount);
    for (uint32_t i = 0; i < placedCount && r.ok(); ++i) {
        const uint32_t at = r.U32(uint64_t(placedAt) + 4 + 4ull * i, "");
        if (!r.Has(at, 48, "a placed-instance record")) break;
        RoomPlacedInstance p;
        // The record is copied as raw bytes, so the layout of RoomPlacedInstance must match that
        // of the package. A field added to the struct would break the load.
        memcpy(&p, chunk.data + at, sizeof p);
        // Placed-instance codes are looked up by their code-table index from here on.
        p.creationCode = AddCodeFor(p.creationCode);
        // Both code fields are overwritten in the copy p only. The package keeps its own indices,
        // so loading the record a second time starts from the right values.
        p.preCreationCode = AddCodeFor(p.preCreationCode);
        room->placed.push_back(p);
    }
    if (r.ListCount(r.U32(uint64_t(rec) + 0x34, ""), "the tile list") != 0) Error_ReportRuntime("Room tiles found\n");
    // The versions add up: 2 brings layers, 3 the sequence list and 4 the creation order, which is
    // read before the layers all the same.
    if (version >= 4) {
        const uint32_t orderAt = r.U32(uint64_t(rec) + 0x38, "");
        const uint32_t n = r.ListCount(orderAt, "the creation order");
        for (uint32_t i = 0; i < n && r.ok(); ++i) {
            room->AddToCreationOrder(r.I32(uint64_t(orderAt) + 4 + 4ull * i, ""), static_cast<int32_t>(n));
        }
    }
    // Stops before any layer is built when one of the reads above has failed.
    if (!r.ok()) return false;
    if (version < 2) return true;
    if (!BuildLayers(r, room, r.U32(uint64_t(rec) + 0x5C, ""))) return false;
    if (version >= 3) {
        const uint32_t seqAt = r.U32(uint64_t(rec) + 0x60, "");
        const uint32_t n = r.ListCount(seqAt, "the sequence list");
        // The ids are collected first, so that no sequence is added to the room unless the whole
        // list could be read.
        std::vector<int32_t> ids;
        for (uint32_t i = 0; i < n && r.ok(); ++i) {
            ids.push_back(r.I32(uint64_t(seqAt) + 4 + 4ull * i, "the sequence list"));
        }
        // Only sequences read before this chunk exist yet: a package that
        // lists its sequences after its rooms gets no element for them.
        if (r.ok()) SequenceManager::AddRoomSequences(room, ids.data(), static_cast<int32_t>(ids.size()));
    }
    return r.ok();
}

}  // namespace

bool CRoom::LoadFromData(const DataPackage_Chunk& chunk, uint32_t recordOffset) {
    // The room's own index serves only to name it in messages about corrupt data.
    return LoadRoom(this, chunk, recordOffset, index);
}

void CRoom::CreateEmptyRecord() {
    // Marks a room without package data as having a record, with a speed of 30. The placed list is
    // emptied together with its flag, so the two agree.
    hasRecord = true;
    ownsRecord = false;
    speed = 30;
    hasPlacedTable = false;
    placed.clear();
}

bool Room_LoadChunk(const DataPackage_Chunk& chunk) {
    // Also keeps the subtraction in the next check from wrapping below zero.
    if (chunk.bodySize < 4) {
        Console_Printf("ROOM: the chunk is %u bytes, too short for its room count\n", chunk.bodySize);
        return false;
    }
    uint32_t n;
    memcpy(&n, chunk.body, 4);
    // Multiplied in 64 bits, because in 32 bits a count of 0x40000001 would give 4 and pass. The
    // check also keeps n small enough for the casts to int32_t below.
    if (uint64_t(n) * 4 > chunk.bodySize - 4) {
        Console_Printf("ROOM: %u rooms do not fit in the chunk's %u bytes\n", n, chunk.bodySize);
        return false;
    }
    Room_ResizeTable(static_cast<int32_t>(n));
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t at;
        memcpy(&at, chunk.body + 4 + 4 * i, 4);
        // An offset of 0 is an unused room number. Its slot stays in the table as null, so that
        // later rooms keep their indices.
        if (at == 0) {
            Room_StoreLoaded(static_cast<int32_t>(i), nullptr, nullptr);
            continue;
        }
        auto* room = new CRoom(static_cast<int32_t>(i));
        if (!room->LoadFromData(chunk, at)) {
            // Deleting the room also disposes of the layers and elements already linked to it. The
            // slot is set to null, and rooms loaded earlier stay in the table.
            delete room;
            Room_StoreLoaded(static_cast<int32_t>(i), nullptr, nullptr);
            return false;
        }
        // The table is given a separate copy of the name, because room->name belongs to the room
        // and is freed when the record is loaded again.
        Room_StoreLoaded(static_cast<int32_t>(i), room, CopyText(room->name));
    }
    // Cameras made later by game code search for a free slot from the last
    // view camera on, so they never take the package views' slots.
    g_CameraManager.firstFreeStart = g_CameraManager.cachedSlot;
    return true;
}
