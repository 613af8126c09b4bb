// Debug views, sections and controls: their lists, the rule by which a new
// control finds its place, their drawing through the GUI library, section
// copy and paste as JSON text, and the queue of button calls.
#include "runner/debug/DebugView.h"

#include <float.h>
#include <json-c/json.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "runner/code/Code_Call.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Operators.h"
#include "runner/code/Code_Value.h"
#include "runner/debug/DebugOverlay_Internal.h"
#include "runner/debug/DebugRef.h"
#include "runner/function/Function_Debug.h"
#include "runner/gfx/Texture.h"
#include "runner/io/Json.h"
#include "runner/net/AsyncEvent.h"
#include "runner/os/Window.h"
#include "runner/sprite/Sprite.h"

namespace {

// Numbers given to controls as they are constructed. DBGSection::Draw pushes them as GUI ids, so
// two controls with the same label in one section don't clash.
int32_t g_NextControlId = 0;

// Returns a new[] copy that the caller must delete[]. Null stays null, which lets a drop-down
// entry go without a label.
char* CopyText(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t n = strlen(text) + 1;
    char* copy = new char[n];
    memcpy(copy, text, n);
    return copy;
}

// A value read through a reference, released when it leaves scope.
struct RefValue {
    // Set to undefined before the read, so the destructor has a valid value to free even when
    // DebugRef_Get fails and ok is false.
    RValue v;
    bool ok;
    explicit RefValue(int32_t ref) {
        Value_InitUndefined(&v);
        v.flags = 0;
        ok = DebugRef_Get(ref, &v);
    }
    ~RefValue() { Value_Free(&v); }
};

// Takes over the value: it is freed here after the set, so callers hand in one they have just
// built or copied and must not free it themselves.
void Write(int32_t ref, RValue value) {
    DebugRef_Set(ref, &value);
    Value_Free(&value);
}

RValue Real(double d) {
    RValue v;
    Value_InitReal(&v, d);
    v.flags = 0;
    return v;
}

}  // namespace

// Without a label the control shows the name of its reference. The text is copied, so the caller's
// string need not outlive the call.
BoundControl::BoundControl(const char* label, int32_t ref) : ref(ref) {
    this->label = CopyText(label ? label : DebugRef_Name(ref));
}

BoundControl::~BoundControl() { delete[] label; }

// Draws one row of the section's two-column layout: the label on the left, the subclass's Widget
// on the right. The value is read afresh each time, so a change made by the game shows up at the
// next draw.
void BoundControl::Draw() {
    ImGui::TextUnformatted(label);
    ImGui::NextColumn();
    // When the reference is no longer valid the right cell stays empty, but both NextColumn calls
    // still run, so the rows below keep their label and widget sides.
    if (DebugRef_Valid(ref)) {
        RefValue value(ref);
        ImGui::BeginDisabled(!value.ok);
        char id[32];
        // Text after ## counts towards the id but isn't displayed, so the widget doesn't repeat
        // the label that is already in the left column.
        snprintf(id, sizeof id, "##%p", static_cast<void*>(this));
        Widget(id, &value.v, value.ok);
        ImGui::EndDisabled();
    }
    ImGui::NextColumn();
}

// Adds the value under the reference's name, and the object then owns the encoded node. An
// unreadable value is left out. Two references with the same name share one key, so the one copied
// later replaces the earlier.
void BoundControl::CopyRef(json_object* object, int32_t ref) {
    RefValue value(ref);
    if (value.ok) json_object_object_add(object, DebugRef_Name(ref), Json_EncodeValue(DebugRef_Name(ref), &value.v));
}

// DebugView_PasteSection offers each key to each control, so a key that isn't this reference's
// name is the normal case and is ignored. References sharing a name all receive the pasted value.
void BoundControl::PasteRef(const char* key, json_object* node, int32_t ref) {
    if (!DebugRef_Valid(ref) || strcmp(key, DebugRef_Name(ref)) != 0) return;
    RValue v;
    Value_InitUndefined(&v);
    v.flags = 0;
    Json_DecodeValue(&v, key, node);
    Write(ref, v);
}

namespace {

class DBGCheckBox : public BoundControl {
public:
    using BoundControl::BoundControl;
    void Widget(const char* id, RValue* value, bool ok) override {
        // Refreshed from the game's value before the box is drawn; the field holds no state of its
        // own between frames.
        ticked = ok && Value_ToBool(value);
        if (ImGui::Checkbox(id, &ticked)) {
            RValue b;
            Value_InitBool(&b, ticked ? 1 : 0);
            b.flags = 0;
            Write(ref, b);
        }
    }
    bool ticked = false;
};

// Edits a colour held as an integer with red in the lowest byte, then green, then blue: 0x0000FF
// is pure red and 0xFF0000 pure blue.
class DBGColour : public BoundControl {
public:
    using BoundControl::BoundControl;
    void Widget(const char* id, RValue* value, bool ok) override {
        // White stands in for a value that can't be read.
        const uint32_t c = ok ? uint32_t(Value_ToInt32(value)) : 0xFFFFFFFFu;
        float rgb[4] = {float(c & 0xff) / 255, float((c >> 8) & 0xff) / 255, float((c >> 16) & 0xff) / 255,
                        float(c >> 24) / 255};
        if (ImGui::ColorEdit3(id, rgb)) {
            const uint32_t r = uint32_t(rgb[0] * 255) & 0xff, g = uint32_t(rgb[1] * 255) & 0xff,
                           b = uint32_t(rgb[2] * 255) & 0xff;
            RValue out;
            // The top byte is carried over from the old value, since the widget edits just three
            // channels. A 64-bit integer keeps a colour with its top bit set positive: 0xFF0000FF
            // is stored as 4278190335.
            Value_InitInt64(&out, int64_t((c & 0xff000000u) | b << 16 | g << 8 | r));
            out.flags = 0;
            Write(ref, out);
        }
    }
};

// Shows the value as text and never writes it, so it also keeps out of section copy and paste.
class DBGWatch : public BoundControl {
public:
    using BoundControl::BoundControl;
    void Widget(const char*, RValue* value, bool ok) override {
        ImGui::TextUnformatted(ok ? Console_ValueText(value).c_str() : "Unable to evaluate");
    }
    void CopyValue(json_object*) override {}
    void PasteValue(const char*, json_object*) override {}
};

// The GUI's sliders stop the process on a range past half their type's span
// either way, which the default bounds of dbg_slider (the smallest positive
// and the largest double) and of dbg_slider_int (up to the largest 32-bit
// integer) are. The widget's range is held within that span; the game's value
// is only written when the slider moves.
constexpr double kSliderFloatSpan = double(FLT_MAX) / 2;
// The division is done in integers, giving 1073741823.
constexpr double kSliderIntSpan = double(INT32_MAX / 2);

// Clamping comes before the cast because a double beyond the range of float has no defined
// conversion. The largest double becomes half of FLT_MAX.
float SliderFloatBound(double v) { return float(std::clamp(v, -kSliderFloatSpan, kSliderFloatSpan)); }
int SliderIntBound(double v) { return int(std::clamp(v, -kSliderIntSpan, kSliderIntSpan)); }
// The positions of a stepped slider, from 0, and the one a value stands at.
int SliderPositions(double minimum, double maximum, double step) {
    // Callers must have checked that step is above zero. The result is the highest position, cut
    // to a whole number: 0 to 1 by 0.25 gives 4, while 0 to 10 by 3 gives 3, so the slider ends at
    // 9. A maximum below the minimum gives 0.
    return int(std::clamp((maximum - minimum) / step, 0.0, kSliderIntSpan));
}
// Not held to the slider's own positions: a value below the minimum gives a negative one and a
// value past the maximum a higher one. The clamp just keeps the cast to int in range.
int SliderPosition(double value, double minimum, double step) {
    return int(std::clamp((value - minimum) / step, -kSliderIntSpan, kSliderIntSpan));
}

// A slider with two modes: a step above zero makes it move over whole positions, and a step of
// zero or less makes it continuous.
class DBGSlider : public BoundControl {
public:
    DBGSlider(const char* label, int32_t ref, double minimum, double maximum, double step)
        : BoundControl(label, ref), minimum(minimum), maximum(maximum), step(step) {}
    void Widget(const char* id, RValue* value, bool ok) override {
        const double current = ok ? Value_ToReal(value) : 0.0;
        if (step > 0) {
            char format[64];
            // The integer slider would display its position, so the current value is printed into
            // the format string instead. It holds no conversion, so the GUI shows it as it stands.
            snprintf(format, sizeof format, "%.3f", current);
            // Moving the slider writes minimum + position * step: with a minimum of 10 and a step
            // of 2.5, position 3 writes 17.5. The result passes through float, so both modes write
            // single-precision values.
            int position = SliderPosition(current, minimum, step);
            if (ImGui::SliderInt(id, &position, 0, SliderPositions(minimum, maximum, step), format))
                Write(ref, Real(double(float(minimum + position * step))));
            return;
        }
        float f = float(current);
        if (ImGui::SliderFloat(id, &f, SliderFloatBound(minimum), SliderFloatBound(maximum), "%.3f"))
            Write(ref, Real(double(f)));
    }
    double minimum, maximum, step;
};

// The whole-number form of DBGSlider. It reads the value as a 32-bit integer but still writes the
// result back as a real.
class DBGSliderInt : public DBGSlider {
public:
    using DBGSlider::DBGSlider;
    void Widget(const char* id, RValue* value, bool ok) override {
        const int32_t current = ok ? Value_ToInt32(value) : 0;
        if (step > 0) {
            char format[64];
            snprintf(format, sizeof format, "%d", current);
            // Works in positions as the base class does. With a minimum of 5 and a step of 3,
            // position 2 writes 5 + 6 = 11.
            int position = SliderPosition(current, minimum, step);
            if (ImGui::SliderInt(id, &position, 0, SliderPositions(minimum, maximum, step), format))
                Write(ref, Real(double(Real_TruncateInt32(minimum) + Real_TruncateInt32(position * step))));
            return;
        }
        int v = current;
        // The bounds are cut to 32-bit integers first and then held within the span the GUI
        // accepts, so a maximum of 2147483647 becomes 1073741823.
        const int low = SliderIntBound(Real_TruncateInt32(minimum)), high = SliderIntBound(Real_TruncateInt32(maximum));
        if (ImGui::SliderInt(id, &v, low, high, "%d")) Write(ref, Real(double(v)));
    }
};

// A text box whose contents are turned back into the type named by kind. The buffer is refilled
// from the game's value before each draw, and each edit is written at once.
class DBGTextInput : public BoundControl {
public:
    DBGTextInput(const char* label, int32_t ref, int32_t kind) : BoundControl(label, ref), kind(kind) {}
    void Widget(const char* id, RValue* value, bool ok) override {
        const std::string text = !ok || Value_Kind(value) == VALUE_UNSET ? "unset" : Console_ValueText(value);
        // Longer text is cut at 1022 characters, which with the terminator fills the 1023 bytes
        // InputText is told it may use.
        const size_t n = text.size() < 1022 ? text.size() : 1022;
        memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        if (!ImGui::InputText(id, buffer, 1023)) return;
        RValue out;
        Value_InitUndefined(&out);
        out.flags = 0;
        if (kind == 2) {
            // Read as an integer of its own, so every 64-bit value is exact.
            int64_t i = 0;
            // Text that doesn't parse as a number writes 0 rather than leaving the old value in
            // place; the real branch below does the same.
            Value_InitInt64(&out, String_ParseInt64(buffer, &i) ? i : 0);
        } else if (kind == 3) {
            double d = 0;
            Value_InitReal(&out, String_ParseNumber(buffer, &d) ? d : 0.0);
        } else {
            Value_InitString(&out, buffer);
        }
        Write(ref, out);
    }
    char buffer[1024] = {};
    int32_t kind;  // 1 text, 2 integer, 3 real
};

}  // namespace

// The control owns its entries. A list built from a spec has numbers and one built from game
// values has values, so the array that wasn't used is null here. Single labels may be null as
// well, which delete[] accepts.
DBGDropDown::~DBGDropDown() {
    for (int32_t i = 0; i < count; ++i) delete[] labels[i];
    delete[] labels;
    delete[] numbers;
    if (values)
        for (int32_t i = 0; i < count; ++i) Value_Free(&values[i]);
    delete[] values;
}

// Finds the entry equal to the current value, shows the list, and writes the entry picked. Game
// values are compared with the runtime's epsilon, spec numbers exactly as doubles.
void DBGDropDown::Widget(const char* id, RValue* value, bool ok) {
    // With no match, or a value that can't be read, the first entry is shown as selected, though
    // nothing is written until the user picks one. If several entries match, the first wins.
    int selected = 0;
    if (ok) {
        for (int32_t i = 0; i < count; ++i) {
            const bool match = values != nullptr ? Value_Compare(&values[i], value, g_RuntimeEpsilon, false) == 0
                                                 : double(numbers[i]) == Value_ToReal(value);
            if (match) {
                selected = i;
                break;
            }
        }
    }
    // An entry without a label shows the list's own placeholder text.
    const auto entry = [](void* data, int i, const char** text) {
        *text = static_cast<char**>(data)[i];
        return *text != nullptr;
    };
    if (!ImGui::Combo(id, &selected, entry, labels, count, 4)) return;
    if (values != nullptr) {
        RValue copy;
        // Write frees what it is given, so the entry is copied; handing it over directly would
        // release a value the list still owns.
        Value_CopyInto(&copy, &values[selected]);
        Write(ref, copy);
    } else {
        Write(ref, Real(double(numbers[selected])));
    }
}

namespace {

// A sprite frame of a sprite and an image index, with its texture rectangle.
struct SpriteFrame {
    const CSprite* sprite;
    int32_t image;
    const TexturePageEntry* entry;
    const TextureSlot* slot;
};

// Reads both references and finds what is needed to draw the frame. It returns true only if the
// sprite has frames and its texture is loaded; on false, out may be unset or partly filled and
// must not be used.
bool ReadFrame(int32_t spriteRef, int32_t imageRef, SpriteFrame* out) {
    RefValue s(spriteRef), i(imageRef);
    if (!s.ok || !i.ok) return false;
    const CSprite* sprite = Sprite_Get(Value_ToInt32(&s.v));
    if (sprite == nullptr || sprite->frameCount <= 0) return false;
    // Indices wrap around the frame count: with 4 frames, 6 gives 2, and -1 gives -1 from the
    // remainder and then 3.
    int32_t image = Value_ToInt32(&i.v) % sprite->frameCount;
    if (image < 0) image += sprite->frameCount;  // a negative index counts back from the end
    out->sprite = sprite;
    out->image = image;
    out->entry = sprite->GetFrameEntry(image);
    out->slot = out->entry != nullptr ? GR_Texture_Get(out->entry->texturePage) : nullptr;
    return out->entry != nullptr && out->slot != nullptr && out->slot->texture != nullptr;
}

// Shows a sprite frame with a caption of its name and number. The base class's ref holds the
// sprite and imageRef the image index, so both take part in copy and paste.
class DBGSprite : public BoundControl {
public:
    DBGSprite(const char* label, int32_t spriteRef, int32_t imageRef, int32_t width, int32_t height)
        : BoundControl(label, spriteRef), imageRef(imageRef), width(width), height(height) {}
    // The value passed in is ignored, because ReadFrame reads the sprite and the image index
    // together.
    void Widget(const char*, RValue*, bool) override {
        SpriteFrame f;
        if (!ReadFrame(ref, imageRef, &f)) return;
        ImGui::Text("%s - frame %d/%d", f.sprite->name ? f.sprite->name : "", f.image, f.sprite->frameCount);
        const TexturePageEntry& e = *f.entry;
        const float w = width > 0 ? float(width) : float(e.targetWidth);
        // A width of zero or less takes the frame's own, and a height of zero or less follows the
        // width in proportion: a 64 x 32 frame shown 128 wide becomes 64 high.
        const float h = height > 0 ? float(height) : float(int(float(e.targetHeight) * w / float(e.targetWidth)));
        const ImVec2 start = ImGui::GetCursorPos();
        ImGui::SetCursorPos(ImVec2(start.x + e.targetX, start.y + e.targetY));
        // The corners are the frame's place on its texture page in pixels, multiplied by the texel
        // size to give texture coordinates.
        ImGui::Image(static_cast<ImTextureID>(f.slot->texture), ImVec2(w, h),
                     ImVec2(e.sourceX * f.slot->texelWidth, e.sourceY * f.slot->texelHeight),
                     ImVec2((e.sourceX + e.targetWidth) * f.slot->texelWidth,
                            (e.sourceY + e.targetHeight) * f.slot->texelHeight));
        ImGui::SetCursorPos(ImVec2(start.x + w, start.y + h));
    }
    void CopyValue(json_object* object) override {
        CopyRef(object, ref);
        CopyRef(object, imageRef);
    }
    void PasteValue(const char* key, json_object* value) override {
        PasteRef(key, value, ref);
        PasteRef(key, value, imageRef);
    }
    int32_t imageRef;
    int32_t width, height;
};

// A sprite frame, or a part of one, that queues a call when pressed. It replaces Draw as a whole,
// so it has neither the label column nor the caption of DBGSprite.
class DBGSpriteButton : public DBGSprite {
public:
    DBGSpriteButton(int32_t callableRef, int32_t spriteRef, int32_t imageRef, int32_t width, int32_t height)
        : DBGSprite(nullptr, spriteRef, imageRef, width, height), callableRef(callableRef) {
        char id[32];
        snprintf(id, sizeof id, "#%p", static_cast<void*>(this));
        // The base constructor was given no label and copied the sprite reference's name. That
        // copy must be freed before the label is replaced by an id made from this object's
        // address, which Draw pushes around the button.
        delete[] label;
        label = CopyText(id);
        layoutFlags = 1;
    }
    void Draw() override {
        RefValue callable(callableRef);
        // Nothing is drawn unless the reference currently holds a script or method, whereas
        // DBGButton stays visible and greyed out.
        if (!callable.ok || !Value_IsScriptOrMethod(&callable.v)) return;
        SpriteFrame f;
        if (!ReadFrame(ref, imageRef, &f)) return;
        const TexturePageEntry& e = *f.entry;
        const float w = width > 0 ? float(width) : float(e.targetWidth);
        const float h = height > 0 ? float(height) : float(int(float(e.targetHeight) * w / float(e.targetWidth)));
        const int left = partLeft > e.targetWidth ? 0 : partLeft;
        const int top = partTop > e.targetHeight ? 0 : partTop;
        // A part width of zero or less takes the whole frame, which is also the default. For a
        // left edge inside the frame the part is cut at the right border: 16 pixels from 24 in a
        // frame 32 wide leave 8. The height below follows the same rule.
        int pw = partWidth > 0 ? partWidth : e.targetWidth;
        if (partLeft + pw > e.targetWidth) pw = e.targetWidth - partLeft;
        int ph = partHeight > 0 ? partHeight : e.targetHeight;
        if (partTop + ph > e.targetHeight) ph = e.targetHeight - partTop;
        const ImVec2 start = ImGui::GetCursorPos();
        ImGui::SetCursorPos(ImVec2(start.x + e.targetX + left, start.y + e.targetY + top));
        const float tw = f.slot->texelWidth, th = f.slot->texelHeight;
        ImGui::PushID(label);
        const bool pressed = ImGui::ImageButton(
            static_cast<ImTextureID>(f.slot->texture), ImVec2(w, h), ImVec2((e.sourceX + left) * tw, (e.sourceY + top) * th),
            ImVec2((e.sourceX + left + pw) * tw, (e.sourceY + top + ph) * th), -1,
            ImGui::ColorConvertU32ToFloat4(background), ImGui::ColorConvertU32ToFloat4(tint));
        ImGui::PopID();
        if (pressed) {
            RValue zero = Real(0);
            // The press queues the call with a single real 0 instead of running the script here,
            // in the middle of drawing the GUI.
            AsyncEvent_QueueScriptCall(&callable.v, &zero);
        }
        ImGui::SetCursorPos(ImVec2(start.x + w, start.y + h));
    }
    int32_t callableRef;
    int32_t partLeft = 0, partTop = 0, partWidth = 0, partHeight = 0;
    uint32_t background = 0xFF000000u, tint = 0xFFFFFFFFu;
};

// A text button for a script or method. It derives from DBGControl directly, so it owns its label
// itself and draws across the row without a label column.
class DBGButton : public DBGControl {
public:
    DBGButton(const char* label, int32_t ref, int32_t width, int32_t height)
        : label(CopyText(label ? label : DebugRef_Name(ref))), ref(ref), width(width), height(height) {
        layoutFlags = 1;
    }
    ~DBGButton() override { delete[] label; }
    void Draw() override {
        if (!DebugRef_Valid(ref)) return;
        RefValue callable(ref);
        // Checked at each draw, since the reference may come to hold something that can't be
        // called; the button is then disabled and a press isn't queued.
        const bool enabled = callable.ok && Value_IsScriptOrMethod(&callable.v);
        ImGui::BeginDisabled(!enabled);
        if (ImGui::Button(label, ImVec2(float(width), float(height))) && enabled) {
            RValue zero = Real(0);
            AsyncEvent_QueueScriptCall(&callable.v, &zero);
        }
        ImGui::EndDisabled();
    }
    void CopyValue(json_object*) override {}
    void PasteValue(const char*, json_object*) override {}
    char* label;
    int32_t ref;
    int32_t width, height;
};

// Text across the whole row: the reference's current value if there is one, else the fixed label.
// It has nothing to edit, so copy and paste pass it by.
class DBGText : public DBGControl {
public:
    DBGText(const char* label, int32_t ref) : label(CopyText(label ? label : DebugRef_Name(ref))), ref(ref) {
        layoutFlags = 1;
    }
    ~DBGText() override { delete[] label; }
    std::string Text() const {
        // Reached by fixed texts, whose reference is -1, and by a control whose reference has
        // since become invalid; the latter falls back to the label copied at construction.
        if (!DebugRef_Valid(ref)) return label != nullptr ? label : "";
        RefValue value(ref);
        return value.ok ? Console_ValueText(&value.v) : "Unable to evaluate";
    }
    void Draw() override { ImGui::TextUnformatted(Text().c_str()); }
    void CopyValue(json_object*) override {}
    void PasteValue(const char*, json_object*) override {}
    char* label;
    int32_t ref;  // -1: a fixed text
};

// A separator line with a title at the left, centre or right.
class DBGTextSeparator : public DBGText {
public:
    DBGTextSeparator(const char* label, int32_t ref, float align) : DBGText(label, ref), align(align) {}
    // Draws the title with a line on either side, 4 pixels clear of it. For a row 200 wide, a
    // title 40 wide and an align of 0.5, the title starts at 80 and the lines run from 0 to 76 and
    // from 124 to 200.
    void Draw() override {
        const std::string text = Text();
        ImDrawList* draw = ImGui::GetWindowDrawList();
        const ImVec2 pos = ImGui::GetCursorScreenPos();
        const float width = ImGui::GetContentRegionAvail().x;
        const ImVec2 size = ImGui::CalcTextSize(text.c_str());
        const float textX = pos.x + (width - size.x) * align;
        const float midY = pos.y + size.y / 2;
        const uint32_t colour = ImGui::GetColorU32(ImGuiCol_Separator);
        // A line is left out when the title reaches its end of the row, as on the left side of a
        // left-aligned title.
        if (textX - 4 > pos.x) draw->AddLine(ImVec2(pos.x, midY), ImVec2(textX - 4, midY), colour);
        if (textX + size.x + 4 < pos.x + width)
            draw->AddLine(ImVec2(textX + size.x + 4, midY), ImVec2(pos.x + width, midY), colour);
        ImGui::SetCursorScreenPos(ImVec2(textX, pos.y));
        ImGui::TextUnformatted(text.c_str());
    }
    // The share of the free width that goes to the left of the title: 0 left, 0.5 centre, 1 right.
    float align;
};

class DBGSameLine : public DBGControl {
public:
    // Flagged like buttons and texts, so the section doesn't change its column count between two
    // of them, which would break the shared row.
    DBGSameLine() { layoutFlags = 1; }
    void Draw() override { ImGui::SameLine(0, -1); }
    void CopyValue(json_object*) override {}
    void PasteValue(const char*, json_object*) override {}
};

// ---- lists ----

template <typename List, typename Node>
void Append(List* list, Node* node) {
    // The old tail must be linked before list->last is replaced. The new node becomes the tail,
    // which is what makes the newest view and section the place for the next control.
    node->previous = list->last;
    node->next = nullptr;
    if (list->last) list->last->next = node;
    else list->first = node;
    list->last = node;
}

// Takes the node out and repairs its neighbours, or the list's ends when it was first or last. The
// node's own links stay as they were and it isn't freed; that is left to the caller.
template <typename List, typename Node>
void Unlink(List* list, Node* node) {
    if (node->previous) node->previous->next = node->next;
    else list->first = static_cast<decltype(list->first)>(node->next);
    if (node->next) node->next->previous = node->previous;
    else list->last = static_cast<decltype(list->last)>(node->previous);
}

// Creates the list of views on first use, so the functions below can rely on it not being null,
// even before a view has been added.
KWDebugViewControl* Host() {
    if (g_Overlay.viewControl == nullptr) g_Overlay.viewControl = new KWDebugViewControl();
    return g_Overlay.viewControl;
}

// Adds its bits to those already set, so other overlay windows that are open stay open.
void ShowOverlay() { DebugOverlay_OpenWindows |= kOverlayShown | kOverlayDebugView; }

DBGView* NewView(const char* name, bool visible, int32_t x, int32_t y, int32_t w, int32_t h) {
    auto* view = new DBGView();
    // The name is never left null, since drawing the window title and the menu item both use it as
    // a string.
    view->name = CopyText(name ? name : "");
    view->visible = visible;
    view->x = x;
    view->y = y;
    view->width = w;
    view->height = h;
    Append(Host(), view);
    return view;
}

DBGSection* NewSection(DBGView* view, const char* name, bool open) {
    auto* section = new DBGSection();
    section->name = CopyText(name ? name : "");
    section->openByDefault = open;
    Append(view, section);
    return section;
}

// Hands the control over to the view lists, which delete it along with its section, and opens the
// overlay so that it can be seen.
void Add(DBGControl* control) {
    Host()->AddControl(control);
    ShowOverlay();
}

}  // namespace

// Gathers the section's controls into one JSON object, each adding its own keys, so controls with
// nothing to copy leave no trace.
std::string DebugView_CopySection(DBGSection* section) {
    json_object* object = json_object_new_object();
    for (DBGControl* c = section->first; c; c = c->next) c->CopyValue(object);
    // The string returned belongs to the object, so it must be copied before json_object_put
    // releases both.
    std::string text = json_object_to_json_string_ext(object, JSON_C_TO_STRING_PRETTY);
    json_object_put(object);
    return text;
}

// Text that isn't valid JSON, or whose top level isn't an object, changes nothing. Keys that match
// no control are skipped, so text copied from another section can be pasted for the names they
// share.
void DebugView_PasteSection(DBGSection* section, const char* text) {
    json_object* object = json_tokener_parse(text);
    if (object == nullptr) return;
    if (json_object_is_type(object, json_type_object)) {
        json_object_object_foreach(object, key, value) {
            for (DBGControl* c = section->first; c; c = c->next) c->PasteValue(key, value);
        }
    }
    json_object_put(object);
}

// ---------------------------------------------------------------------------

DBGControl::DBGControl() : id(g_NextControlId++) {}

DBGView::~DBGView() {
    while (DBGSection* s = first) {
        // The head moves on before the delete, because the link to the next section lies in the
        // object being freed.
        first = static_cast<DBGSection*>(s->next);
        delete s;
    }
    delete[] name;
}

void DBGView::Draw() {
    if (!visible) return;
    // Only -1 for both coordinates leaves the placing to the GUI. Position and size are applied
    // once, so a window the user has moved or resized stays as it is.
    if (x != -1 || y != -1) ImGui::SetNextWindowPos(ImVec2(float(x), float(y)), ImGuiCond_Once);
    ImGui::SetNextWindowSize(ImVec2(float(width), float(height)), ImGuiCond_Once);
    // The stored state is imposed on each frame and read back after Begin, which is where a click
    // on the collapse arrow takes effect.
    ImGui::SetNextWindowCollapsed(collapsed, ImGuiCond_Always);
    char title[256];
    // The address after ## keeps views of the same name apart. The name is cut to 200 characters
    // so that the address still fits in the buffer.
    snprintf(title, sizeof title, "%.200s##%p", name, static_cast<void*>(this));
    // Passing visible gives the window a close button that clears it. The view stays in the list,
    // and its menu item can show it again.
    if (ImGui::Begin(title, &visible)) {
        ImGui::BeginChild("##Sections", ImVec2(0, 0));
        for (DBGSection* s = first; s; s = static_cast<DBGSection*>(s->next)) {
            ImGui::PushID(s->id);
            s->Draw();
            ImGui::PopID();
        }
        ImGui::EndChild();
    }
    collapsed = ImGui::IsWindowCollapsed();
    // Must run even when Begin returned false, as Begin and End have to be paired.
    ImGui::End();
}

DBGSection::~DBGSection() {
    while (DBGControl* c = first) {
        first = c->next;
        delete c;
    }
    delete[] name;
}

// Draws the header with its two buttons, then the controls if the section is open. The buttons
// come before the check on open, so a closed section can be copied and pasted too.
void DBGSection::Draw() {
    // Lets the buttons placed on top of the header take their own clicks, which the header would
    // otherwise claim.
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_AllowItemOverlap;
    if (openByDefault) flags |= ImGuiTreeNodeFlags_DefaultOpen;
    const bool open = ImGui::CollapsingHeader(name, flags);
    const float right = ImGui::GetWindowContentRegionMax().x;
    // Measured from the right edge: Copy covers 122 to 62 pixels from it and Paste the last 60,
    // leaving a gap of 2. Both ids are the same in each section and are told apart by the id
    // DBGView::Draw pushes.
    ImGui::SameLine(right - 122);
    if (ImGui::Button("Copy##foo", ImVec2(60, 20))) os::Clipboard_SetText(DebugView_CopySection(this).c_str());
    ImGui::SameLine(right - 60);
    if (ImGui::Button("Paste##foo", ImVec2(60, 20)) && os::Clipboard_HasText())
        DebugView_PasteSection(this, os::Clipboard_GetText().c_str());
    if (!open) return;
    // Starts as if a full-row control had come before, which matches the single column in force
    // below the header.
    int32_t previous = rowMask;
    for (DBGControl* c = first; c; c = c->next) {
        ImGui::PushID(c->id);
        // The column count is changed only where the kind of row changes: a run of labelled
        // controls shares one two-column block, and a button or text between them goes back to a
        // single column.
        if ((c->layoutFlags & rowMask) != (previous & rowMask))
            ImGui::Columns((c->layoutFlags & rowMask) ? 1 : 2, nullptr, true);
        previous = c->layoutFlags;
        c->Draw();
        ImGui::PopID();
    }
    // Back to one column, so the next section's header isn't squeezed into half the width.
    ImGui::Columns(1, nullptr, true);
}

// A control goes into the last section of the last view, and whichever is missing is made first.
// NewView appends to Host(), so this must be called on that same object for last to be set on the
// next line.
void KWDebugViewControl::AddControl(DBGControl* control) {
    if (last == nullptr) NewView("Default", true, -1, -1, 500, 400);
    if (last->last == nullptr) NewSection(last, "Default", true);
    Append(last->last, control);
}

void KWDebugViewControl::Draw() {
    for (DBGView* v = first; v; v = static_cast<DBGView*>(v->next)) v->Draw();
}

// Lists each view with a tick when it is visible; choosing it flips the flag that DBGView::Draw
// tests.
void DebugView_MenuItems() {
    for (DBGView* v = Host()->first; v; v = static_cast<DBGView*>(v->next))
        if (ImGui::MenuItem(v->name, nullptr, v->visible)) v->visible = !v->visible;
}


DBGView* DebugView_AddView(const char* name, bool visible, int32_t x, int32_t y, int32_t width, int32_t height) {
    DBGView* view = NewView(name, visible, x, y, width, height);
    ShowOverlay();
    return view;
}

// The section goes into the newest view, with a default one made if there is none. The pointer
// returned also serves as the handle for DebugView_SectionExists and DebugView_DeleteSection.
DBGSection* DebugView_AddSection(const char* name, bool openByDefault) {
    if (Host()->last == nullptr) NewView("Default", true, -1, -1, 500, 400);
    DBGSection* section = NewSection(Host()->last, name, openByDefault);
    ShowOverlay();
    return section;
}

// As with the other Add functions for bound controls, an invalid reference adds nothing and gives
// no error.
void DebugView_AddButton(const char* label, int32_t ref, int32_t width, int32_t height) {
    if (DebugRef_Valid(ref)) Add(new DBGButton(label, ref, width, height));
}
void DebugView_AddCheckBox(const char* label, int32_t ref) {
    if (DebugRef_Valid(ref)) Add(new DBGCheckBox(label, ref));
}
void DebugView_AddColour(const char* label, int32_t ref) {
    if (DebugRef_Valid(ref)) Add(new DBGColour(label, ref));
}
void DebugView_AddWatch(const char* label, int32_t ref) {
    if (DebugRef_Valid(ref)) Add(new DBGWatch(label, ref));
}
void DebugView_AddTextInput(const char* label, int32_t ref, const char* kind) {
    if (!DebugRef_Valid(ref)) return;
    int32_t k = 1;
    // Only the first letter counts, and in lower case: d or i reads integers, f, g or r reads
    // reals, and anything else, null included, is plain text.
    if (kind != nullptr && (kind[0] == 'd' || kind[0] == 'i')) k = 2;
    else if (kind != nullptr && (kind[0] == 'f' || kind[0] == 'g' || kind[0] == 'r')) k = 3;
    Add(new DBGTextInput(label, ref, k));
}
void DebugView_AddSlider(const char* label, int32_t ref, double minimum, double maximum, double step) {
    if (DebugRef_Valid(ref)) Add(new DBGSlider(label, ref, minimum, maximum, step));
}
void DebugView_AddSliderInt(const char* label, int32_t ref, int32_t minimum, int32_t maximum, int32_t step) {
    if (DebugRef_Valid(ref)) Add(new DBGSliderInt(label, ref, minimum, maximum, step));
}

// Splits a comma-separated list of labels, each with an optional number after a colon. Entries
// without a number continue from the one before, starting at 0: "a,b:5,c" gives 0, 5 and 6. The
// caller owns both arrays and each label.
DropDownItems DropDown_ParseSpec(const char* spec) {
    const std::string text = spec != nullptr ? spec : "";
    DropDownItems items{1, nullptr, nullptr};
    // There is one more entry than there are commas, so an empty item still counts: "a,,b" makes
    // three entries.
    for (char c : text)
        if (c == ',') ++items.count;
    items.labels = new char*[size_t(items.count)];
    items.numbers = new int64_t[size_t(items.count)];
    int64_t running = 0;
    size_t start = 0;
    for (int32_t i = 0; i < items.count; ++i) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        const size_t colon = item.find(':');
        if (colon != std::string::npos) {
            // Text after the colon that doesn't start with a number reads as 0. The label is cut
            // at the first colon.
            running = atoi(item.c_str() + colon + 1);
            item.resize(colon);
        }
        items.labels[i] = CopyText(item.c_str());
        items.numbers[i] = running++;
        start = end + 1;
    }
    return items;
}

void DebugView_AddDropDown(const char* label, int32_t ref, const char* spec) {
    if (!DebugRef_Valid(ref)) return;
    auto* d = new DBGDropDown(label, ref);
    const DropDownItems items = DropDown_ParseSpec(spec);
    // The arrays move to the control, whose destructor frees them; items must not free them as
    // well.
    d->count = items.count;
    d->labels = items.labels;
    d->numbers = items.numbers;
    Add(d);
}

// The drop-down for arbitrary game values. Labels and values are both copied, so the caller keeps
// its own arrays, and labels may be null as a whole or entry by entry.
void DebugView_AddDropDownValues(const char* label, int32_t ref, int32_t count, const char* const* labels,
                                 const RValue* values) {
    if (!DebugRef_Valid(ref) || count < 0) return;
    auto* d = new DBGDropDown(label, ref);
    d->count = count;
    d->labels = new char*[size_t(count)];
    d->values = new RValue[size_t(count)];
    for (int32_t i = 0; i < count; ++i) {
        d->labels[i] = CopyText(labels != nullptr ? labels[i] : nullptr);
        Value_CopyInto(&d->values[i], &values[i]);
    }
    Add(d);
}

void DebugView_AddSprite(const char* label, int32_t spriteRef, int32_t imageRef, int32_t width, int32_t height) {
    if (DebugRef_Valid(spriteRef) && DebugRef_Valid(imageRef))
        Add(new DBGSprite(label, spriteRef, imageRef, width, height));
}

void DebugView_AddSpriteButton(int32_t callableRef, int32_t spriteRef, int32_t imageRef, int32_t width,
                               int32_t height, int32_t partLeft, int32_t partTop, int32_t partWidth,
                               int32_t partHeight, uint32_t background, uint32_t tint) {
    // The callable, the sprite and the image index must all be valid references, or no button is
    // made.
    if (!DebugRef_Valid(callableRef) || !DebugRef_Valid(spriteRef) || !DebugRef_Valid(imageRef)) return;
    auto* b = new DBGSpriteButton(callableRef, spriteRef, imageRef, width, height);
    b->partLeft = partLeft;
    b->partTop = partTop;
    b->partWidth = partWidth;
    b->partHeight = partHeight;
    b->background = background;
    b->tint = tint;
    Add(b);
}

// Needs a valid reference or a label. An invalid reference is stored as -1, and since the label is
// then known to be set, the constructor doesn't ask for the reference's name.
void DebugView_AddText(const char* label, int32_t ref) {
    if (!DebugRef_Valid(ref) && label == nullptr) return;
    Add(new DBGText(label, DebugRef_Valid(ref) ? ref : -1));
}

void DebugView_AddTextSeparator(const char* label, int32_t ref, int32_t alignment) {
    if (!DebugRef_Valid(ref) && label == nullptr) return;
    // 1 centres the title, 2 puts it at the right, and any other number at the left.
    const float align = alignment == 1 ? 0.5f : (alignment == 2 ? 1.0f : 0.0f);
    Add(new DBGTextSeparator(label, DebugRef_Valid(ref) ? ref : -1, align));
}

void DebugView_AddSameLine() { Add(new DBGSameLine()); }

// Compares addresses without reading through the argument, so a pointer to a view that has already
// been deleted can be asked about.
bool DebugView_ViewExists(const void* view) {
    for (DBGView* v = Host()->first; v; v = static_cast<DBGView*>(v->next))
        if (v == view) return true;
    return false;
}

bool DebugView_SectionExists(const void* section) {
    for (DBGView* v = Host()->first; v; v = static_cast<DBGView*>(v->next))
        for (DBGSection* s = v->first; s; s = static_cast<DBGSection*>(s->next))
            if (s == section) return true;
    return false;
}

bool DebugView_DeleteView(const void* view) {
    for (DBGView* v = Host()->first; v; v = static_cast<DBGView*>(v->next)) {
        if (v != view) continue;
        // Unlinking comes first, while the view's links can still be read. The return must follow
        // the delete, because going on with the loop would read next from freed memory. The view's
        // sections and their controls go with it.
        Unlink(Host(), v);
        delete v;
        return true;
    }
    return false;
}

// Searches all views, as the caller passes just the section. A view left without sections stays in
// the list, and AddControl gives it a default section if a control is added while it is the last
// view.
bool DebugView_DeleteSection(const void* section) {
    for (DBGView* v = Host()->first; v; v = static_cast<DBGView*>(v->next))
        for (DBGSection* s = v->first; s; s = static_cast<DBGSection*>(s->next)) {
            if (s != section) continue;
            Unlink(v, s);
            delete s;
            return true;
        }
    return false;
}
