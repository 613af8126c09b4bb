// The dialog windows of our own, drawn with a tiny built-in bitmap font so
// that they need no font system:
// - the text-entry dialog of the input query (message boxes have no text
//   field): the prompt, a one-line text field and the "OK" and "Cancel"
//   buttons;
// - the login dialog: a user name field, a masked password field and the
//   "OK" and "Cancel" buttons;
// - the button dialog: a text and a row of buttons, whose loop also ends on
//   a quit request (SIGTERM and SIGINT come as one), where the system's
//   message box would wait for a button only.
//
// The editing model, the font and the prompt layout are plain code; only
// TextEntryDialog_Run, LoginDialog_Run and ButtonDialog_Run touch SDL. Main thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace os {

struct Window;
struct DialogRequest;

// The dialogs' text buffer holds 8194 bytes of UTF-8 with its terminator; the
// text read back from a text field is at most 4097 UTF-16 units with its
// terminator.
constexpr size_t kDialogTextBytes = 8193;
constexpr size_t kDialogFieldUnits = 4096;
// Cuts a UTF-8 text to at most maxBytes bytes and maxUnits UTF-16 units (a
// code point above U+FFFF counts two), dropping a code point that does not
// fit whole.
void DialogText_Fit(std::string* text, size_t maxBytes, size_t maxUnits);

// The text of the field: UTF-8, the caret a byte offset on a code-point
// boundary. At most maxBytes bytes are kept (a terminated buffer of
// maxBytes + 1 bytes holds it); a code point that does not fit is dropped
// whole.
struct TextEntry {
    std::string text;
    size_t caret = 0;
    size_t maxBytes = kDialogTextBytes;
};

// Replaces the text (cut to fit) and puts the caret at its end.
void TextEntry_Set(TextEntry* entry, const char* utf8);
// Inserts typed or pasted text at the caret; control characters (line
// breaks, tabs, ...) are left out, as the field holds one line.
void TextEntry_Insert(TextEntry* entry, const char* utf8);
// Removes the code point before (Backspace) or after (Delete) the caret.
void TextEntry_Backspace(TextEntry* entry);
void TextEntry_Delete(TextEntry* entry);
void TextEntry_Left(TextEntry* entry);
void TextEntry_Right(TextEntry* entry);
void TextEntry_Home(TextEntry* entry);
void TextEntry_End(TextEntry* entry);

// The dialog font: 3 x 5 pixel cells; bit (row * 3 + column) of the answer
// is set where the glyph has ink. Lower-case letters use the capitals;
// characters without a glyph show as a filled box.
constexpr int kDialogFontWidth = 3;
constexpr int kDialogFontHeight = 5;
uint16_t DialogFont_Glyph(uint32_t codePoint);

// The code points of a UTF-8 text (a broken sequence gives U+FFFD).
std::vector<uint32_t> Utf8_Decode(const char* utf8);

// The prompt's lines: broken at line breaks and wrapped at spaces (or inside
// a word longer than a line) to at most `columns` characters.
std::vector<std::vector<uint32_t>> DialogText_Wrap(const char* utf8, int columns);

// Shows the text-entry dialog over the owner window until OK (Return) or
// Cancel (Escape, closing the dialog, or quitting) is chosen. Gives 1 for OK
// with the text in result, 0 for Cancel with result emptied, and -1 when the
// dialog could not be shown (result untouched).
int TextEntryDialog_Run(Window* owner, const char* title, const char* prompt, const char* defaultText,
                        std::string* result);

// Shows the login dialog over the owner window: a field for the user name
// and one for the password (shown as '*'), filled with the names offered,
// the user name's field focused; Tab or a click moves the focus. OK (Return)
// gives 1 with both texts, Cancel (Escape, closing the dialog, or quitting)
// 0 with both emptied, and -1 when the dialog could not be shown (the texts
// untouched).
int LoginDialog_Run(Window* owner, const char* title, const char* userName, const char* password,
                    std::string* userOut, std::string* passwordOut);

// Shows the request's text (wrapped; a text too long for the screen is cut)
// and buttons over the owner window until a button is clicked (*answer its
// answer). Return, Escape, closing the dialog and a quit request give the
// default answer; a quit request, or closing the owner window meanwhile, is
// left queued for the game. False when the dialog could not be shown
// (*answer untouched).
bool ButtonDialog_Run(Window* owner, const DialogRequest& request, int* answer);

}  // namespace os
