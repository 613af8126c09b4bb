// JSON for maps: a writer over map entries and their nested marked
// structures, and a small recursive-descent reader that builds them back.
#include "runner/function/DsJson.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Array.h"
#include "runner/function/Ds.h"
#include "runner/function/DsTables.h"

namespace {

// Nesting deeper than this is written as null and refused when read: a map
// marked to hold itself must not recurse without end, and a hostile text
// must not exhaust the stack.
constexpr int32_t kMaxJsonDepth = 256;

// ---- writing ----

void WriteString(std::string& out, const char* text) {
    out += '"';
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text != nullptr ? text : ""); *p; ++p) {
        switch (*p) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (*p < 0x20) {
                char buf[8];
                snprintf(buf, sizeof buf, "\\u%04x", *p);
                out += buf;
            } else {
                out += static_cast<char>(*p);
            }
        }
    }
    out += '"';
}

void WriteNumber(std::string& out, double d) {
    if (!isfinite(d)) {
        out += "null";
        return;
    }
    char buf[40];
    if (d == floor(d) && fabs(d) < 1e15) {
        snprintf(buf, sizeof buf, "%lld", static_cast<long long>(d));
    } else {
        snprintf(buf, sizeof buf, "%.17g", d);
    }
    out += buf;
}

void WriteMap(std::string& out, CDS_Map* map, int32_t depth);
void WriteList(std::string& out, CDS_List* list, int32_t depth);

// The maps and lists being written, outermost first: a marked value that
// leads back to one of them is written as null.
std::vector<const void*> g_open;

bool IsOpen(const void* container) {
    for (const void* c : g_open) {
        if (c == container) return true;
    }
    return false;
}

void WriteValue(std::string& out, const RValue* v, int32_t depth) {
    if (depth >= kMaxJsonDepth) {
        out += "null";
        return;
    }
    if ((v->kind & kDsMarkMap) != 0) {
        CDS_Map* map = Ds_At<CDS_Map>(DS_KIND_MAP, Ds_SlotOfValue(DS_KIND_MAP, v));
        if (map != nullptr) {
            if (IsOpen(map)) {
                out += "null";
            } else {
                WriteMap(out, map, depth + 1);
            }
            return;
        }
    } else if ((v->kind & kDsMarkList) != 0) {
        CDS_List* list = Ds_At<CDS_List>(DS_KIND_LIST, Ds_SlotOfValue(DS_KIND_LIST, v));
        if (list != nullptr) {
            if (IsOpen(list)) {
                out += "null";
            } else {
                WriteList(out, list, depth + 1);
            }
            return;
        }
    }
    switch (Value_Kind(v)) {
    case VALUE_REAL: WriteNumber(out, v->real); break;
    case VALUE_INT32: WriteNumber(out, v->i32); break;
    case VALUE_INT64: WriteNumber(out, static_cast<double>(v->i64)); break;
    case VALUE_BOOL: out += v->real > 0.5 ? "true" : "false"; break;
    case VALUE_STRING: WriteString(out, Value_GetText(v)); break;
    case VALUE_ARRAY: {
        out += '[';
        int32_t n = v->arr != nullptr ? v->arr->length : 0;
        for (int32_t i = 0; i < n; ++i) {
            if (i > 0) out += ',';
            WriteValue(out, &v->arr->elements[i], depth + 1);
        }
        out += ']';
        break;
    }
    default: out += "null"; break;
    }
}

void WriteMap(std::string& out, CDS_Map* map, int32_t depth) {
    g_open.push_back(map);
    out += '{';
    bool first = true;
    for (DsHashNode* n = map->FirstNode(); n != nullptr; n = map->NextNode(n)) {
        if (!first) out += ',';
        first = false;
        const RValue* key = &n->entry->key;
        if (Value_Kind(key) == VALUE_STRING) {
            WriteString(out, Value_GetText(key));
        } else {
            std::string number;
            WriteNumber(number, Value_Kind(key) == VALUE_REAL ? key->real : 0);
            WriteString(out, number.c_str());
        }
        out += ':';
        WriteValue(out, &n->entry->value, depth);
    }
    out += '}';
    g_open.pop_back();
}

void WriteList(std::string& out, CDS_List* list, int32_t depth) {
    g_open.push_back(list);
    out += '[';
    for (int32_t i = 0; i < list->Size(); ++i) {
        if (i > 0) out += ',';
        WriteValue(out, list->GetItem(i), depth);
    }
    out += ']';
    g_open.pop_back();
}

// ---- reading ----

class Reader {
public:
    explicit Reader(const char* text) : m_p(text) {}

    // The top-level object into a new map (not in the table).
    CDS_Map* TopObject() {
        Skip();
        if (*m_p != '{') return nullptr;
        CDS_Map* map = new CDS_Map();
        if (!ObjectInto(map, 0)) {
            delete map;
            return nullptr;
        }
        Skip();
        if (*m_p != '\0') {
            delete map;
            return nullptr;
        }
        return map;
    }

private:
    void Skip() {
        while (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r') ++m_p;
    }
    bool Take(char c) {
        Skip();
        if (*m_p != c) return false;
        ++m_p;
        return true;
    }

    static void AppendUtf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool Hex4(uint32_t* out) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = m_p[i];
            int d = c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : (c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1));
            if (d < 0) return false;
            v = v << 4 | static_cast<uint32_t>(d);
        }
        m_p += 4;
        *out = v;
        return true;
    }

    bool String(std::string& out) {
        if (!Take('"')) return false;
        while (*m_p != '"') {
            if (*m_p == '\0') return false;
            if (*m_p != '\\') {
                out += *m_p++;
                continue;
            }
            ++m_p;
            char e = *m_p++;
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                uint32_t cp;
                if (!Hex4(&cp)) return false;
                if (cp >= 0xD800 && cp < 0xDC00 && m_p[0] == '\\' && m_p[1] == 'u') {
                    m_p += 2;
                    uint32_t low;
                    if (!Hex4(&low) || low < 0xDC00 || low > 0xDFFF) return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                AppendUtf8(out, cp);
                break;
            }
            default: return false;
            }
        }
        ++m_p;
        return true;
    }

    // A nested structure goes into its table; the value names it with its mark.
    void Publish(RValue* v, int32_t kind, void* container) {
        int32_t slot = DsTable_Allocate(kind);
        DsTable_Put(kind, slot, container);
        v->flags = 0;
        Value_InitReal(v, DsTable_Handle(kind, slot));
        v->kind |= kind == DS_KIND_MAP ? kDsMarkMap : kDsMarkList;
    }

    // One value into v (uninitialised); false on a syntax error.
    bool Value(RValue* v, int32_t depth) {
        v->flags = 0;
        Value_InitUndefined(v);
        Skip();
        char c = *m_p;
        if ((c == '{' || c == '[') && depth >= kMaxJsonDepth) return false;
        if (c == '{') {
            CDS_Map* map = new CDS_Map();
            Publish(v, DS_KIND_MAP, map);  // released with the parent on failure
            return ObjectInto(map, depth + 1);
        }
        if (c == '[') {
            CDS_List* list = new CDS_List();
            Publish(v, DS_KIND_LIST, list);
            return ArrayInto(list, depth + 1);
        }
        if (c == '"') {
            std::string s;
            if (!String(s)) return false;
            Value_InitString(v, s.c_str());
            return true;
        }
        if (strncmp(m_p, "true", 4) == 0 || strncmp(m_p, "false", 5) == 0) {
            bool t = c == 't';
            m_p += t ? 4 : 5;
            Value_InitBool(v, t ? 1 : 0);
            return true;
        }
        if (strncmp(m_p, "null", 4) == 0) {
            m_p += 4;
            return true;
        }
        char* end = nullptr;
        double d = strtod(m_p, &end);
        if (end == m_p || (c != '-' && (c < '0' || c > '9'))) return false;
        m_p = end;
        Value_InitReal(v, d);
        return true;
    }

    // Entries go into the container as they are read, so that a failure
    // part-way still lets the container's clear destroy every nested one.
    bool ObjectInto(CDS_Map* map, int32_t depth) {
        if (!Take('{')) return false;
        if (Take('}')) return true;
        do {
            std::string key;
            Skip();
            if (!String(key) || !Take(':')) return false;
            RValue v;
            bool ok = Value(&v, depth);
            RValue k;
            k.flags = 0;
            Value_InitString(&k, key.c_str());
            if (!map->Add(&k, &v)) {
                // Of two equal keys the first stays; a structure the second
                // one built goes again.
                uint32_t stamp = 0;
                Ds_BeginClear(&stamp);
                Ds_DestroyNested(&v);
                Ds_EndClear();
            }
            Value_Free(&k);
            if (!ok) {
                Value_Free(&v);
                return false;
            }
            Value_Free(&v);
        } while (Take(','));
        return Take('}');
    }

    bool ArrayInto(CDS_List* list, int32_t depth) {
        if (!Take('[')) return false;
        if (Take(']')) return true;
        do {
            RValue v;
            bool ok = Value(&v, depth);
            list->Add(&v);
            Value_Free(&v);
            if (!ok) return false;
        } while (Take(','));
        return Take(']');
    }

    const char* m_p;
};

}  // namespace

char* DsJson_MapToText(int32_t mapSlot) {
    DsMutexHold hold;
    CDS_Map* map = Ds_At<CDS_Map>(DS_KIND_MAP, mapSlot);
    if (map == nullptr) return nullptr;
    std::string out;
    WriteMap(out, map, 0);
    char* text = static_cast<char*>(Memory_Alloc(out.size() + 1, __FILE__, __LINE__, false));
    memcpy(text, out.c_str(), out.size() + 1);
    return text;
}

int32_t DsJson_MapFromText(const char* text) {
    if (text == nullptr) return -1;
    DsMutexHold hold;
    Reader reader(text);
    CDS_Map* map = reader.TopObject();
    if (map == nullptr) return -1;
    int32_t slot = DsTable_Allocate(DS_KIND_MAP);
    DsTable_Put(DS_KIND_MAP, slot, map);
    return DsTable_Handle(DS_KIND_MAP, slot);
}
