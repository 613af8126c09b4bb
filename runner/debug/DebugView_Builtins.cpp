// The debug-view built-ins: dbg_view ... dbg_add_font_glyphs, ref_create and
// the overlay queries. They read and check their script arguments and call
// the debug-view operations (DebugView.h); a missing or undefined argument
// takes its default. Where a dbgref or an array is accepted, an array makes
// one control per element that is a debug reference, in order.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Internal.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"
#include "runner/debug/DebugOverlay.h"
#include "runner/debug/DebugRef.h"
#include "runner/debug/DebugView.h"
#include "runner/io/FilePath.h"

namespace {

#define DBG_BUILTIN(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)

// The counter of the hidden function variables of buttons, shared by
// dbg_button and dbg_sprite_button. Both name their variable
// "@@DbgRef%d@@", so a counter of each would give a sprite button the name of
// an earlier button: its function would overwrite the button's, and pressing
// the button would call the wrong one. One counter keeps every name apart.
int32_t g_HiddenFunctionCount = 0;

bool Given(int argc, const RValue* args, int i) { return i < argc && Value_Kind(&args[i]) != VALUE_UNDEFINED; }

const char* Text(int argc, const RValue* args, int i) { return Given(argc, args, i) ? Arg_GetString(args, i) : nullptr; }
double RealOr(int argc, const RValue* args, int i, double fallback) {
    return Given(argc, args, i) ? Arg_GetReal(args, i) : fallback;
}
int32_t IntOr(int argc, const RValue* args, int i, int32_t fallback) {
    return Given(argc, args, i) ? Arg_GetInt32(args, i) : fallback;
}

bool IsDbgRef(const RValue* v) { return Value_Kind(v) == VALUE_REF && Value_RefType(v) == REF_DBGREF; }

// One dbgref argument: its index, or -1 after the reader's report.
int32_t RefArg(int argc, const RValue* args, int i) {
    if (i >= argc) return -1;
    const int32_t index = Arg_GetRef(args, i, REF_DBGREF, DebugRef_Count(), nullptr, false, false);
    return DebugRef_Valid(index) ? index : -1;
}

// The elements of an array argument by position: each a dbgref's index, or
// -1 for an element that is none.
std::vector<int32_t> RefsByPosition(const RValue* v) {
    std::vector<int32_t> refs;
    const ArrayData* a = v->arr;
    for (int k = 0; a != nullptr && k < a->length; ++k) {
        const RValue* e = &a->elements[k];
        refs.push_back(IsDbgRef(e) && DebugRef_Valid(Value_RefIndex(e)) ? Value_RefIndex(e) : -1);
    }
    return refs;
}

// A dbgref or an array of them; elements that are none are left out.
std::vector<int32_t> RefList(int argc, const RValue* args, int i) {
    std::vector<int32_t> refs;
    if (i < argc && Value_Kind(&args[i]) == VALUE_ARRAY) {
        for (int32_t ref : RefsByPosition(&args[i]))
            if (ref >= 0) refs.push_back(ref);
        return refs;
    }
    const int32_t ref = RefArg(argc, args, i);
    if (ref >= 0) refs.push_back(ref);
    return refs;
}

void SetPointer(RValue* result, void* p) {
    Value_Free(result);
    result->kind = VALUE_PTR;
    result->flags = 0;
    result->ptr = p;
}

void SetBool(RValue* result, bool b) {
    Value_Free(result);
    Value_InitBool(result, b ? 1 : 0);
    result->flags = 0;
}

// The pointer of a pointer value, or null for any other kind.
const void* PointerArg(int argc, const RValue* args, int i) {
    return i < argc && Value_Kind(&args[i]) == VALUE_PTR ? args[i].ptr : nullptr;
}

// The function argument of the buttons: a dbgref binds the control to it; a
// callable method, number or script reference is kept in a hidden variable of
// the global object that a new reference names. A method, number or script
// reference that names nothing callable is reported; a value of any other
// kind (a text, an array, a bool, a pointer, undefined or a missing argument)
// makes no control and reports nothing. -1 when no control is made.
int32_t FunctionRef(int argc, const RValue* args, int i, const char* notCallable) {
    if (i >= argc) return -1;
    const RValue* v = &args[i];
    const uint32_t kind = Value_Kind(v);
    if (kind == VALUE_REF && Value_RefType(v) != REF_SCRIPT) return RefArg(argc, args, i);
    const bool functionKind = kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_REF ||
                              (kind == VALUE_OBJECT && v->obj != nullptr && v->obj->kind == OBJECT_KIND_METHOD);
    if (!functionKind) return -1;
    if (!Value_IsScriptOrMethod(v)) {
        Error_ReportRuntime("%s", notCallable);
        return -1;
    }
    if (g_GlobalObject == nullptr) return -1;
    char name[32];
    snprintf(name, sizeof name, "@@DbgRef%d@@", g_HiddenFunctionCount++);
    const int32_t id = Variable_GetMemberId(g_GlobalObject, name);
    RValue copy;
    Value_CopyInto(&copy, v);
    g_GlobalObject->SetVariable(id, kDebugRefNoIndex, &copy);
    Value_Free(&copy);
    return DebugRef_Create(name, g_GlobalObject, id, kDebugRefNoIndex);
}

DBG_BUILTIN(F_DbgView) {
    (void)self, (void)other;
    DBGView* view = DebugView_AddView(Text(argc, args, 0), argc > 1 && Arg_GetBool(args, 1), IntOr(argc, args, 2, -1),
                                      IntOr(argc, args, 3, -1), IntOr(argc, args, 4, 500), IntOr(argc, args, 5, 400));
    SetPointer(result, view);
}

DBG_BUILTIN(F_DbgSection) {
    (void)self, (void)other;
    const bool open = Given(argc, args, 1) ? Arg_GetBool(args, 1) : true;
    SetPointer(result, DebugView_AddSection(Text(argc, args, 0), open));
}

DBG_BUILTIN(F_DbgViewDelete) {
    (void)result, (void)self, (void)other;
    if (const void* p = PointerArg(argc, args, 0)) DebugView_DeleteView(p);
}

DBG_BUILTIN(F_DbgViewExists) {
    (void)self, (void)other;
    const void* p = PointerArg(argc, args, 0);
    SetBool(result, p != nullptr && DebugView_ViewExists(p));
}

DBG_BUILTIN(F_DbgSectionDelete) {
    (void)result, (void)self, (void)other;
    if (const void* p = PointerArg(argc, args, 0)) DebugView_DeleteSection(p);
}

DBG_BUILTIN(F_DbgSectionExists) {
    (void)self, (void)other;
    const void* p = PointerArg(argc, args, 0);
    SetBool(result, p != nullptr && DebugView_SectionExists(p));
}

DBG_BUILTIN(F_DbgSameLine) {
    (void)result, (void)self, (void)other, (void)argc, (void)args;
    DebugView_AddSameLine();
}

DBG_BUILTIN(F_DbgButton) {
    (void)result, (void)self, (void)other;
    const int32_t ref = FunctionRef(argc, args, 1, "argument 1 needs to be function");
    if (ref < 0) return;
    if (Given(argc, args, 4)) (void)Arg_GetInt32(args, 4);  // read and not used
    DebugView_AddButton(Text(argc, args, 0), ref, IntOr(argc, args, 2, 150), IntOr(argc, args, 3, 25));
}

DBG_BUILTIN(F_DbgSpriteButton) {
    (void)result, (void)self, (void)other;
    const int32_t callable = FunctionRef(argc, args, 0, "argument 0 needs to be function");
    if (callable < 0) return;
    const int32_t sprite = RefArg(argc, args, 1);
    const int32_t image = RefArg(argc, args, 2);
    if (sprite < 0 || image < 0) return;
    DebugView_AddSpriteButton(callable, sprite, image, IntOr(argc, args, 3, 0), IntOr(argc, args, 4, 0),
                              IntOr(argc, args, 5, 0), IntOr(argc, args, 6, 0), IntOr(argc, args, 7, 0),
                              IntOr(argc, args, 8, 0), uint32_t(IntOr(argc, args, 9, int32_t(0xFF000000u))),
                              uint32_t(IntOr(argc, args, 10, int32_t(0xFFFFFFFFu))));
}

DBG_BUILTIN(F_DbgCheckbox) {
    (void)result, (void)self, (void)other;
    for (int32_t ref : RefList(argc, args, 0)) DebugView_AddCheckBox(Text(argc, args, 1), ref);
}

DBG_BUILTIN(F_DbgColour) {
    (void)result, (void)self, (void)other;
    for (int32_t ref : RefList(argc, args, 0)) DebugView_AddColour(Text(argc, args, 1), ref);
}

DBG_BUILTIN(F_DbgWatch) {
    (void)result, (void)self, (void)other;
    for (int32_t ref : RefList(argc, args, 0)) DebugView_AddWatch(Text(argc, args, 1), ref);
}

DBG_BUILTIN(F_DbgTextInput) {
    (void)result, (void)self, (void)other;
    const char* kind = Given(argc, args, 2) ? Arg_GetString(args, 2) : "s";
    for (int32_t ref : RefList(argc, args, 0)) DebugView_AddTextInput(Text(argc, args, 1), ref, kind);
}

// The smallest positive double and the largest: the sliders' default range.
constexpr double kSliderMin = 2.2250738585072014e-308;
constexpr double kSliderMax = 1.7976931348623157e308;

DBG_BUILTIN(F_DbgSlider) {
    (void)result, (void)self, (void)other;
    const double lo = RealOr(argc, args, 1, kSliderMin), hi = RealOr(argc, args, 2, kSliderMax);
    const double step = RealOr(argc, args, 4, -1);
    for (int32_t ref : RefList(argc, args, 0)) DebugView_AddSlider(Text(argc, args, 3), ref, lo, hi, step);
}

DBG_BUILTIN(F_DbgSliderInt) {
    (void)result, (void)self, (void)other;
    // The sliders' default bounds as integers: the smallest positive double
    // truncates to 0, and the largest is held at the greatest 32-bit value.
    const int32_t lo = Given(argc, args, 1) ? Arg_GetInt32(args, 1) : 0;
    const int32_t hi = Given(argc, args, 2) ? Arg_GetInt32(args, 2) : INT32_MAX;
    const int32_t step = IntOr(argc, args, 4, -1);
    for (int32_t ref : RefList(argc, args, 0)) DebugView_AddSliderInt(Text(argc, args, 3), ref, lo, hi, step);
}

DBG_BUILTIN(F_DbgDropDown) {
    (void)result, (void)self, (void)other;
    const bool valueForm = argc > 1 && Value_Kind(&args[1]) == VALUE_ARRAY;
    const bool labelsArray = argc > 2 && Value_Kind(&args[2]) == VALUE_ARRAY;
    if (!valueForm && labelsArray) {
        Error_ReportRuntime("dbg_drop_down :: when value array is not provided, label array is not supported.");
        return;
    }
    // The label: argument 2 when it is given and holds no labels, else
    // argument 3 when given.
    const char* label = nullptr;
    if (Given(argc, args, 2) && !labelsArray) {
        label = Arg_GetString(args, 2);
    } else if (Given(argc, args, 3)) {
        label = Arg_GetString(args, 3);
    }
    const std::string labelText = label != nullptr ? label : "";
    const std::vector<int32_t> refs = RefList(argc, args, 0);
    if (!valueForm) {
        const std::string spec = argc > 1 ? Arg_GetString(args, 1) : "";
        for (int32_t ref : refs) DebugView_AddDropDown(label ? labelText.c_str() : nullptr, ref, spec.c_str());
        return;
    }
    // One entry per value; with given labels, a value past the last label
    // has none (the list shows its own placeholder for it).
    const ArrayData* values = args[1].arr;
    const ArrayData* given = labelsArray ? args[2].arr : nullptr;
    const int32_t count = values != nullptr ? values->length : 0;
    const int32_t labelCount = given != nullptr ? given->length : 0;
    std::vector<std::string> texts(static_cast<size_t>(count));
    std::vector<const char*> labels(size_t(count), nullptr);
    for (int32_t i = 0; i < count; ++i) {
        if (labelsArray && i >= labelCount) continue;
        texts[size_t(i)] = Console_ValueText(given != nullptr ? &given->elements[i] : &values->elements[i]);
        labels[size_t(i)] = texts[size_t(i)].c_str();
    }
    for (int32_t ref : refs)
        DebugView_AddDropDownValues(label ? labelText.c_str() : nullptr, ref, count, labels.data(),
                                    values != nullptr ? values->elements : nullptr);
}

DBG_BUILTIN(F_DbgSprite) {
    (void)result, (void)self, (void)other;
    const char* label = Text(argc, args, 2);
    const int32_t w = IntOr(argc, args, 3, -1), h = IntOr(argc, args, 4, -1);
    if (argc > 1 && Value_Kind(&args[0]) == VALUE_ARRAY && Value_Kind(&args[1]) == VALUE_ARRAY) {
        // Paired by position: an element that is no dbgref drops its own
        // pair only.
        const std::vector<int32_t> sprites = RefsByPosition(&args[0]), images = RefsByPosition(&args[1]);
        for (size_t i = 0; i < sprites.size() && i < images.size(); ++i)
            if (sprites[i] >= 0 && images[i] >= 0) DebugView_AddSprite(label, sprites[i], images[i], w, h);
        return;
    }
    const int32_t sprite = RefArg(argc, args, 0), image = RefArg(argc, args, 1);
    if (sprite >= 0 && image >= 0) DebugView_AddSprite(label, sprite, image, w, h);
}

// dbg_text and dbg_text_separator: bound to references, or a fixed text.
void TextControls(int argc, RValue* args, bool separator, int32_t alignment) {
    if (argc < 1) return;
    auto add = [&](const char* label, int32_t ref) {
        if (separator) DebugView_AddTextSeparator(label, ref, alignment);
        else DebugView_AddText(label, ref);
    };
    if (IsDbgRef(&args[0]) || Value_Kind(&args[0]) == VALUE_ARRAY) {
        for (int32_t ref : RefList(argc, args, 0)) add(nullptr, ref);
        return;
    }
    const std::string text = Console_ValueText(&args[0]);
    add(text.c_str(), -1);
}

DBG_BUILTIN(F_DbgText) {
    (void)result, (void)self, (void)other;
    TextControls(argc, args, false, 0);
}

DBG_BUILTIN(F_DbgTextSeparator) {
    (void)result, (void)self, (void)other;
    TextControls(argc, args, true, IntOr(argc, args, 1, 0));
}

DBG_BUILTIN(F_DbgAddFontGlyphs) {
    (void)result, (void)self, (void)other;
    if (argc < 1) return;
    const std::string name = Arg_GetString(args, 0);
    uint32_t size = 0;
    uint8_t* data = nullptr;
    if (File_ExistsInSave(name.c_str())) data = File_LoadFromSave(name.c_str(), &size);
    else if (File_Exists(name.c_str())) data = File_LoadFromBundle(name.c_str(), &size);
    if (data == nullptr) return;
    const int32_t pixelSize = IntOr(argc, args, 1, 8);
    // A file the overlay cannot use is left out with a line in the log; the
    // game goes on.
    switch (DebugView_QueueFontGlyphs(data, int32_t(size), pixelSize, IntOr(argc, args, 2, -1))) {
    case kFontQueued: break;
    case kFontQueueBadSize:
        DebugConsole->Output("dbg_add_font_glyphs: pixel size %d is not above 0\n", pixelSize);
        break;
    case kFontQueueNotAFont:
        DebugConsole->Output("dbg_add_font_glyphs: \"%s\" is not a font the overlay can read\n", name.c_str());
        break;
    }
    Memory_Free(data);
}

// The member argument of ref_create: a name or a variable id.
void Member(const RValue* arg, ZBObjectBase* target, int32_t* id, std::string* name) {
    if (Value_Kind(arg) == VALUE_STRING) {
        *name = Arg_GetString(arg, 0);
        *id = Variable_GetMemberId(target, name->c_str());
    } else {
        *id = Arg_GetInt32(arg, 0);
        const char* n = Variable_GetName(*id);
        *name = n != nullptr ? n : "";
    }
}

void ResultRef(RValue* result, int32_t index) {
    Value_Free(result);
    Value_InitRefTyped(result, REF_DBGREF, index);
    result->flags = 0;
}

DBG_BUILTIN(F_RefCreate) {
    if (argc < 2) {
        Error_ReportRuntime("Unable to create a ref");
        return;
    }
    const RValue* first = &args[0];
    if (IsDbgRef(first)) {
        const int32_t parent = RefArg(argc, args, 0);
        if (parent < 0) return;
        const RValue* second = &args[1];
        if (Value_Kind(second) == VALUE_REF) {
            if (Value_RefType(second) != REF_DBGREF) {
                Error_ReportRuntime("argument 1 invalid handle, expecting dbgref got %s",
                                    RefType_GetName(Value_RefType(second)));
                return;
            }
            const int32_t index = RefArg(argc, args, 1);
            if (index >= 0) ResultRef(result, DebugRef_CreateElementByRef(parent, index));
            return;
        }
        if (Value_Kind(second) == VALUE_STRING) {
            int32_t id = -1;
            std::string name;
            Member(second, nullptr, &id, &name);
            const int32_t n = Given(argc, args, 2) ? Arg_GetInt32(args, 2) : kDebugRefNoIndex;
            ResultRef(result, DebugRef_CreateMember(parent, id, n));
            return;
        }
        int32_t n = Arg_GetInt32(args, 1);
        if (Given(argc, args, 2)) {
            n = Arg_GetInt32(args, 2);
            if (n < 0) n = kDebugRefNoIndex;
        }
        ResultRef(result, DebugRef_CreateElement(parent, n));
        return;
    }
    ZBObjectBase* target = nullptr;
    // A reference of another type is reported, then read as an instance
    // target like the rest.
    if (Value_Kind(first) == VALUE_REF && Value_RefType(first) != REF_INSTANCE && Value_RefType(first) != REF_OBJECT)
        Error_ReportRuntime("argument 0 invalid handle, expecting dbgref got %s", RefType_GetName(Value_RefType(first)));
    if (Value_Kind(first) == VALUE_OBJECT) target = first->obj;
    else target = Instance_FromTarget(self, other, first);
    if (target == nullptr) {
        Error_ReportRuntime("Unable to create a ref");
        return;
    }
    int32_t id = -1;
    std::string name;
    Member(&args[1], target, &id, &name);
    if (argc > 2 && IsDbgRef(&args[2])) {
        const int32_t index = RefArg(argc, args, 2);
        if (index >= 0) ResultRef(result, DebugRef_CreateIndexedByRef(name.c_str(), target, id, index));
        return;
    }
    const int32_t n = Given(argc, args, 2) ? Arg_GetInt32(args, 2) : kDebugRefNoIndex;
    ResultRef(result, DebugRef_Create(name.c_str(), target, id, n));
}

DBG_BUILTIN(F_IsMouseOverDebugOverlay) {
    (void)self, (void)other, (void)argc, (void)args;
    SetBool(result, DebugOverlay_WantsMouse());
}

DBG_BUILTIN(F_IsKeyboardUsedDebugOverlay) {
    (void)self, (void)other, (void)argc, (void)args;
    SetBool(result, DebugOverlay_WantsKeyboard());
}

}  // namespace

void DebugView_RegisterBuiltins() {
    Builtin_Register("dbg_view", F_DbgView, -1);
    Builtin_Register("dbg_view_delete", F_DbgViewDelete, 1);
    Builtin_Register("dbg_view_exists", F_DbgViewExists, 1);
    Builtin_Register("dbg_section", F_DbgSection, -1);
    Builtin_Register("dbg_section_delete", F_DbgSectionDelete, 1);
    Builtin_Register("dbg_section_exists", F_DbgSectionExists, 1);
    Builtin_Register("dbg_same_line", F_DbgSameLine, 0);
    Builtin_Register("dbg_button", F_DbgButton, -1);
    Builtin_Register("dbg_sprite_button", F_DbgSpriteButton, -1);
    Builtin_Register("dbg_checkbox", F_DbgCheckbox, -1);
    Builtin_Register("dbg_colour", F_DbgColour, -1);
    Builtin_Register("dbg_color", F_DbgColour, -1);
    Builtin_Register("dbg_watch", F_DbgWatch, -1);
    Builtin_Register("dbg_slider", F_DbgSlider, -1);
    Builtin_Register("dbg_slider_int", F_DbgSliderInt, -1);
    Builtin_Register("dbg_sprite", F_DbgSprite, -1);
    Builtin_Register("dbg_text", F_DbgText, 1);
    Builtin_Register("dbg_text_separator", F_DbgTextSeparator, -1);
    Builtin_Register("dbg_text_input", F_DbgTextInput, -1);
    Builtin_Register("dbg_drop_down", F_DbgDropDown, -1);
    Builtin_Register("dbg_add_font_glyphs", F_DbgAddFontGlyphs, -1);
    Builtin_Register("ref_create", F_RefCreate, -1);
    Builtin_Register("is_mouse_over_debug_overlay", F_IsMouseOverDebugOverlay, -1);
    Builtin_Register("is_keyboard_used_debug_overlay", F_IsKeyboardUsedDebugOverlay, -1);
}
