// Debug views: developer panels that game code builds inside the overlay.
// A view is its own overlay window holding collapsible sections of controls;
// each control is bound to a debug reference (DebugRef.h), shows the current
// value of its place every frame and writes edits straight back. Buttons
// queue their call for the next asynchronous-event pass of the step, never
// calling game code while the overlay draws.
//
// Views, sections and controls are doubly linked lists in creation order; a
// view owns its sections, a section its controls. The last view is current,
// and so is its last section: new controls go there.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include <string>

#include "runner/code/Code_Value.h"

class DBGControl {
public:
    DBGControl();
    virtual ~DBGControl() = default;
    virtual void Draw() = 0;
    // Adds the control's value to a JSON object under its reference's name.
    virtual void CopyValue(struct json_object* object) = 0;
    // Takes one JSON entry whose key is the reference's name.
    virtual void PasteValue(const char* key, struct json_object* value) = 0;

    DBGControl* next = nullptr;      // next of its list
    DBGControl* previous = nullptr;  // previous of its list
    int32_t layoutFlags = 0;         // bit 0: takes the whole row
    int32_t id;                      // unique; the GUI id scope of the control
    int32_t rowMask = 1;
};

class DBGSection;
class DBGView : public DBGControl {
public:
    ~DBGView() override;
    void Draw() override;
    void CopyValue(json_object*) override {}
    void PasteValue(const char*, json_object*) override {}

    char* name = nullptr;  // owned
    bool visible = true;
    bool collapsed = false;
    int32_t x = -1, y = -1;  // -1: not set
    int32_t width = 500, height = 400;
    DBGSection* first = nullptr;
    DBGSection* last = nullptr;
};

class DBGSection : public DBGControl {
public:
    ~DBGSection() override;
    void Draw() override;
    void CopyValue(json_object*) override {}
    void PasteValue(const char*, json_object*) override {}

    char* name = nullptr;  // owned
    DBGControl* first = nullptr;
    DBGControl* last = nullptr;
    bool openByDefault = true;
};

// ---- operations of the debug-view built-ins ----
// A reference argument is an index into the reference table; an invalid one
// creates nothing. A null label takes a copy of the reference's name. Each
// operation that creates something also shows the overlay and its debug-view
// window.

DBGView* DebugView_AddView(const char* name, bool visible, int32_t x, int32_t y, int32_t width, int32_t height);
DBGSection* DebugView_AddSection(const char* name, bool openByDefault);
void DebugView_AddButton(const char* label, int32_t ref, int32_t width, int32_t height);
void DebugView_AddCheckBox(const char* label, int32_t ref);
void DebugView_AddColour(const char* label, int32_t ref);
void DebugView_AddWatch(const char* label, int32_t ref);
void DebugView_AddTextInput(const char* label, int32_t ref, const char* kind);
void DebugView_AddSlider(const char* label, int32_t ref, double minimum, double maximum, double step);
void DebugView_AddSliderInt(const char* label, int32_t ref, int32_t minimum, int32_t maximum, int32_t step);
void DebugView_AddDropDown(const char* label, int32_t ref, const char* spec);
// labels may hold nulls; values are copied.
void DebugView_AddDropDownValues(const char* label, int32_t ref, int32_t count, const char* const* labels,
                                 const RValue* values);
void DebugView_AddSprite(const char* label, int32_t spriteRef, int32_t imageRef, int32_t width, int32_t height);
void DebugView_AddSpriteButton(int32_t callableRef, int32_t spriteRef, int32_t imageRef, int32_t width,
                               int32_t height, int32_t partLeft, int32_t partTop, int32_t partWidth,
                               int32_t partHeight, uint32_t background, uint32_t tint);
// ref -1: a fixed text showing the label.
void DebugView_AddText(const char* label, int32_t ref);
void DebugView_AddTextSeparator(const char* label, int32_t ref, int32_t alignment);
void DebugView_AddSameLine();
// Pointer comparisons only: a stale or foreign pointer is simply not found.
bool DebugView_DeleteView(const void* view);
bool DebugView_DeleteSection(const void* section);
bool DebugView_ViewExists(const void* view);
bool DebugView_SectionExists(const void* section);

// A section's values as pretty-printed JSON text, and pasting such text back
// (entries offered to every control; keys are reference names): the section's
// Copy and Paste buttons, through the clipboard.
std::string DebugView_CopySection(DBGSection* section);
void DebugView_PasteSection(DBGSection* section, const char* text);


// A drop-down's items from its item text ("Off,Low:10,High": labels with
// numbers, each one more than the last unless given after a colon).
struct DropDownItems {
    int32_t count;
    char** labels;    // owned copies
    int64_t* numbers;
};
DropDownItems DropDown_ParseSpec(const char* spec);
