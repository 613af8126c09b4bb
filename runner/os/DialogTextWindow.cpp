// The dialog windows of our own, the text-entry dialog and the button
// dialog: SDL windows with a software renderer, drawn with the dialog font,
// run modally until the player answers or a quit request comes.
#include <SDL.h>

#include <algorithm>

#include "runner/os/Dialog.h"
#include "runner/os/DialogText.h"
#include "runner/os/Window.h"
#include "runner/os/Window_Internal.h"

namespace os {

namespace {

// Screen pixels per font pixel, and the character cell around a glyph.
constexpr int kScale = 2;
constexpr int kCellW = (kDialogFontWidth + 1) * kScale;
constexpr int kCellH = (kDialogFontHeight + 3) * kScale;
// Dialog layout in pixels.
constexpr int kDialogWidth = 480;
constexpr int kMargin = 12;
constexpr int kFieldHeight = kCellH + 10;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = kCellH + 12;
constexpr int kColumns = (kDialogWidth - 2 * kMargin) / kCellW;
constexpr int kFieldColumns = (kDialogWidth - 2 * kMargin - 8) / kCellW;
// Prompt lines shown at most; a longer prompt is cut.
constexpr int kMaxPromptLines = 20;
// The button dialog: its width (it grows when its buttons need more), the
// text lines it shows at most (a longer text is cut, marked by a last line
// "..."; the whole text stays in the request) and the gap between buttons.
constexpr int kButtonDialogWidth = 640;
constexpr int kMaxTextLines = 28;
constexpr int kButtonGap = kMargin / 2;
// How long the loop sleeps when no event is waiting, in milliseconds.
constexpr int kWaitMillis = 10;

// The next event, or false after a short sleep. The loops poll rather than
// block in the event wait: a blocked wait names the dialog's window as the
// one other threads wake it through, and a wake-up sent just as the window
// is destroyed is an X error, which ends the process.
bool NextEvent(SDL_Event* e) {
    if (SDL_PollEvent(e) != 0) return true;
    SDL_Delay(kWaitMillis);
    return false;
}

struct Layout {
    int height;
    SDL_Rect field, ok, cancel;
};

Layout MakeLayout(int promptLines) {
    Layout l;
    const int fieldTop = kMargin + promptLines * kCellH + kMargin / 2;
    l.field = SDL_Rect{kMargin, fieldTop, kDialogWidth - 2 * kMargin, kFieldHeight};
    const int buttonTop = fieldTop + kFieldHeight + kMargin;
    l.cancel = SDL_Rect{kDialogWidth - kMargin - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight};
    l.ok = SDL_Rect{l.cancel.x - kMargin / 2 - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight};
    l.height = buttonTop + kButtonHeight + kMargin;
    return l;
}

void DrawGlyph(SDL_Renderer* r, uint32_t c, int x, int y) {
    const uint16_t bits = DialogFont_Glyph(c);
    for (int row = 0; row < kDialogFontHeight; ++row) {
        for (int col = 0; col < kDialogFontWidth; ++col) {
            if ((bits & (1u << (row * kDialogFontWidth + col))) == 0) continue;
            SDL_Rect px{x + col * kScale, y + row * kScale, kScale, kScale};
            SDL_RenderFillRect(r, &px);
        }
    }
}

void DrawText(SDL_Renderer* r, const std::vector<uint32_t>& text, size_t from, size_t count, int x, int y) {
    for (size_t i = from; i < text.size() && i < from + count; ++i) {
        if (text[i] != ' ') DrawGlyph(r, text[i], x + int(i - from) * kCellW, y);
    }
}

void DrawBox(SDL_Renderer* r, const SDL_Rect& box, Uint8 fill, int border) {
    SDL_SetRenderDrawColor(r, 0x30, 0x30, 0x30, 0xFF);
    SDL_RenderFillRect(r, &box);
    SDL_Rect inner{box.x + border, box.y + border, box.w - 2 * border, box.h - 2 * border};
    SDL_SetRenderDrawColor(r, fill, fill, fill, 0xFF);
    SDL_RenderFillRect(r, &inner);
}

void DrawButton(SDL_Renderer* r, const SDL_Rect& box, const char* label, bool isDefault) {
    DrawBox(r, box, 0xDD, isDefault ? 2 : 1);
    const std::vector<uint32_t> text = Utf8_Decode(label);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0xFF);
    const int w = int(text.size()) * kCellW - kScale;
    DrawText(r, text, 0, text.size(), box.x + (box.w - w) / 2, box.y + (box.h - kDialogFontHeight * kScale) / 2);
}

// A text field: its text, every character shown as '*' when masked, and the
// caret when it has the focus. The field shows the part of the text that ends
// at the caret when the whole text does not fit.
void DrawField(SDL_Renderer* r, const SDL_Rect& box, const TextEntry& entry, bool masked, bool focused) {
    DrawBox(r, box, 0xFF, 1);
    std::vector<uint32_t> text = Utf8_Decode(entry.text.c_str());
    if (masked) std::fill(text.begin(), text.end(), uint32_t('*'));
    const size_t caret = Utf8_Decode(entry.text.substr(0, entry.caret).c_str()).size();
    const size_t columns = size_t(kFieldColumns);
    const size_t from = caret >= columns ? caret - columns + 1 : 0;
    const int textX = box.x + 4, textY = box.y + (box.h - kDialogFontHeight * kScale) / 2;
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0xFF);
    DrawText(r, text, from, columns, textX, textY);
    if (!focused) return;
    SDL_Rect bar{textX + int(caret - from) * kCellW - kScale, textY - kScale, 1, (kDialogFontHeight + 2) * kScale};
    SDL_RenderFillRect(r, &bar);
}

void Draw(SDL_Renderer* r, const Layout& l, const std::vector<std::vector<uint32_t>>& prompt, const TextEntry& entry) {
    SDL_SetRenderDrawColor(r, 0xF0, 0xF0, 0xF0, 0xFF);
    SDL_RenderClear(r);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0xFF);
    for (size_t i = 0; i < prompt.size(); ++i) {
        DrawText(r, prompt[i], 0, prompt[i].size(), kMargin, kMargin + int(i) * kCellH);
    }
    DrawField(r, l.field, entry, false, true);
    DrawButton(r, l.ok, "OK", true);
    DrawButton(r, l.cancel, "Cancel", false);
    SDL_RenderPresent(r);
}

bool Inside(const SDL_Rect& box, int x, int y) {
    return x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
}

// One event: the answer it gives (1 OK, 0 Cancel) or -1 to go on.
int HandleEvent(const SDL_Event& e, Uint32 dialogId, const Layout& l, TextEntry* entry, bool* quit) {
    switch (e.type) {
        // The dialog is modal: typing goes to its field whichever window
        // the system reports it for.
        case SDL_TEXTINPUT: TextEntry_Insert(entry, e.text.text); break;
        case SDL_KEYDOWN:
            switch (e.key.keysym.sym) {
                case SDLK_RETURN:
                case SDLK_KP_ENTER: return 1;
                case SDLK_ESCAPE: return 0;
                case SDLK_BACKSPACE: TextEntry_Backspace(entry); break;
                case SDLK_DELETE: TextEntry_Delete(entry); break;
                case SDLK_LEFT: TextEntry_Left(entry); break;
                case SDLK_RIGHT: TextEntry_Right(entry); break;
                case SDLK_HOME: TextEntry_Home(entry); break;
                case SDLK_END: TextEntry_End(entry); break;
                case SDLK_v:
                    if ((e.key.keysym.mod & KMOD_CTRL) != 0 && SDL_HasClipboardText()) {
                        char* clip = SDL_GetClipboardText();
                        TextEntry_Insert(entry, clip);
                        SDL_free(clip);
                    }
                    break;
                default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.windowID != dialogId || e.button.button != SDL_BUTTON_LEFT) break;
            if (Inside(l.ok, e.button.x, e.button.y)) return 1;
            if (Inside(l.cancel, e.button.x, e.button.y)) return 0;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.windowID == dialogId && e.window.event == SDL_WINDOWEVENT_CLOSE) return 0;
            break;
        case SDL_QUIT:
            *quit = true;
            return 0;
        default: break;
    }
    return -1;
}

// A modal window of ours over the owner window, with its renderer.
struct ModalWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    Uint32 id = 0;
    bool ownsVideo = false;  // the video subsystem was started for this window alone
};

// Makes and raises the window; false (nothing made) when it cannot be shown.
// A dialog over no window (the runner has none yet) starts the video
// subsystem for itself, and stops it as it closes.
bool OpenModal(Window* owner, const char* title, int width, int height, ModalWindow* modal) {
    const bool ownsVideo = owner == nullptr && SDL_WasInit(SDL_INIT_VIDEO) == 0;
    if (ownsVideo && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    auto fail = [ownsVideo] {
        if (ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    };
    // The software renderer draws into the window's framebuffer, which SDL
    // would otherwise make an OpenGL texture of, through a GL context of its
    // own on this thread: the game's device could no longer map its buffers
    // once the dialog closed.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Made hidden and then shown, the show's wait for the window system
    // bounded, as the game's window is.
    SDL_Window* window = SDL_CreateWindow(title != nullptr ? title : "", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_HIDDEN);
    if (window == nullptr) return fail();
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) {
        SDL_DestroyWindow(window);
        return fail();
    }
    if (SDL_Window* native = Window_Native(owner)) SDL_SetWindowModalFor(window, native);
    Window_CallBoundedByMap(window, SDL_ShowWindow);
    SDL_RaiseWindow(window);
    *modal = ModalWindow{window, renderer, SDL_GetWindowID(window), ownsVideo};
    return true;
}

void CloseModal(ModalWindow* modal, bool quit) {
    SDL_DestroyRenderer(modal->renderer);
    SDL_DestroyWindow(modal->window);
    // With no window of the game's, a quit request ends the dialog as a
    // cancel does, and nobody is left to be told of it.
    if (modal->ownsVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        quit = false;
    }
    *modal = ModalWindow{};
    // The quit request belongs to the game; it sees it on its next pump.
    if (quit) {
        SDL_Event e = {};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }
    // Keys and buttons held when the dialog opened were released into it.
    if (g_WindowHooks.focusChanged) g_WindowHooks.focusChanged(false);
}

// ---- the button dialog ----

struct ButtonLayout {
    int width, height;
    std::vector<SDL_Rect> buttons;  // the request's buttons, in its order
};

ButtonLayout MakeButtonLayout(int textLines, int buttonCount) {
    ButtonLayout l;
    const int row = buttonCount * kButtonWidth + (buttonCount - 1) * kButtonGap;
    l.width = std::max(kButtonDialogWidth, row + 2 * kMargin);
    const int top = kMargin + textLines * kCellH + kMargin;
    // The row stands at the right, the buttons in the request's order.
    int x = l.width - kMargin - row;
    for (int i = 0; i < buttonCount; ++i, x += kButtonWidth + kButtonGap) {
        l.buttons.push_back(SDL_Rect{x, top, kButtonWidth, kButtonHeight});
    }
    l.height = top + kButtonHeight + kMargin;
    return l;
}

void DrawButtonDialog(SDL_Renderer* r, const ButtonLayout& l, const std::vector<std::vector<uint32_t>>& lines,
                      const std::vector<DialogButton>& buttons, int defaultAnswer) {
    SDL_SetRenderDrawColor(r, 0xF0, 0xF0, 0xF0, 0xFF);
    SDL_RenderClear(r);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0xFF);
    for (size_t i = 0; i < lines.size(); ++i) {
        DrawText(r, lines[i], 0, lines[i].size(), kMargin, kMargin + int(i) * kCellH);
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        DrawButton(r, l.buttons[i], buttons[i].label, buttons[i].answer == defaultAnswer);
    }
    SDL_RenderPresent(r);
}

// One event: whether it answers the dialog (*answer set). Return and Escape
// give the default answer, as closing the dialog does; a quit request, or
// closing the game window under the dialog, gives it too and is kept for the
// game (*quit).
bool HandleButtonEvent(const SDL_Event& e, Uint32 dialogId, const ButtonLayout& l,
                       const std::vector<DialogButton>& buttons, int defaultAnswer, int* answer, bool* quit) {
    switch (e.type) {
        case SDL_KEYDOWN: {
            const SDL_Keycode key = e.key.keysym.sym;
            if (key != SDLK_RETURN && key != SDLK_KP_ENTER && key != SDLK_ESCAPE) return false;
            *answer = defaultAnswer;
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.windowID != dialogId || e.button.button != SDL_BUTTON_LEFT) return false;
            for (size_t i = 0; i < buttons.size(); ++i) {
                if (Inside(l.buttons[i], e.button.x, e.button.y)) {
                    *answer = buttons[i].answer;
                    return true;
                }
            }
            return false;
        case SDL_WINDOWEVENT:
            if (e.window.event != SDL_WINDOWEVENT_CLOSE) return false;
            *quit = e.window.windowID != dialogId;
            *answer = defaultAnswer;
            return true;
        case SDL_QUIT:
            *quit = true;
            *answer = defaultAnswer;
            return true;
        default: return false;
    }
}

// ---- the login dialog ----

// The labelled user name and password fields, one under the other, and the
// OK and Cancel buttons under them (in `buttons`, whose field is the first).
struct LoginLayout {
    Layout buttons;
    SDL_Rect fields[2];
    int labelTop[2];
};

LoginLayout MakeLoginLayout() {
    LoginLayout l;
    int top = kMargin;
    for (int i = 0; i < 2; ++i) {
        l.labelTop[i] = top;
        l.fields[i] = SDL_Rect{kMargin, top + kCellH, kDialogWidth - 2 * kMargin, kFieldHeight};
        top = l.fields[i].y + kFieldHeight + kMargin;
    }
    l.buttons.field = l.fields[0];
    l.buttons.cancel = SDL_Rect{kDialogWidth - kMargin - kButtonWidth, top, kButtonWidth, kButtonHeight};
    l.buttons.ok = SDL_Rect{l.buttons.cancel.x - kMargin / 2 - kButtonWidth, top, kButtonWidth, kButtonHeight};
    l.buttons.height = top + kButtonHeight + kMargin;
    return l;
}

void DrawLogin(SDL_Renderer* r, const LoginLayout& l, const TextEntry* entries, int focus) {
    static const char* const kLabels[2] = {"Username", "Password"};
    SDL_SetRenderDrawColor(r, 0xF0, 0xF0, 0xF0, 0xFF);
    SDL_RenderClear(r);
    for (int i = 0; i < 2; ++i) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 0xFF);
        const std::vector<uint32_t> label = Utf8_Decode(kLabels[i]);
        DrawText(r, label, 0, label.size(), kMargin, l.labelTop[i]);
        DrawField(r, l.fields[i], entries[i], i == 1, i == focus);
    }
    DrawButton(r, l.buttons.ok, "OK", true);
    DrawButton(r, l.buttons.cancel, "Cancel", false);
    SDL_RenderPresent(r);
}

}  // namespace

int LoginDialog_Run(Window* owner, const char* title, const char* userName, const char* password,
                    std::string* userOut, std::string* passwordOut) {
    const LoginLayout layout = MakeLoginLayout();
    ModalWindow modal;
    if (!OpenModal(owner, title, kDialogWidth, layout.buttons.height, &modal)) return -1;
    const bool textWasOn = SDL_IsTextInputActive() == SDL_TRUE;
    SDL_StartTextInput();

    TextEntry entries[2];
    TextEntry_Set(&entries[0], userName);
    TextEntry_Set(&entries[1], password);
    int focus = 0;  // the user name's field first
    bool quit = false;
    int answer = -1;
    while (answer < 0) {
        DrawLogin(modal.renderer, layout, entries, focus);
        SDL_Event e;
        if (!NextEvent(&e)) continue;
        // Tab moves the focus to the other field, a click into a field gives
        // it the focus; everything else is the focused field's or the buttons'.
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_TAB) {
            focus = 1 - focus;
            continue;
        }
        if (e.type == SDL_MOUSEBUTTONDOWN && e.button.windowID == modal.id && e.button.button == SDL_BUTTON_LEFT) {
            for (int i = 0; i < 2; ++i) {
                if (Inside(layout.fields[i], e.button.x, e.button.y)) focus = i;
            }
        }
        answer = HandleEvent(e, modal.id, layout.buttons, &entries[focus], &quit);
    }

    if (!textWasOn) SDL_StopTextInput();
    CloseModal(&modal, quit);
    *userOut = answer == 1 ? entries[0].text : std::string();
    *passwordOut = answer == 1 ? entries[1].text : std::string();
    DialogText_Fit(userOut, kDialogTextBytes, kDialogFieldUnits);
    DialogText_Fit(passwordOut, kDialogTextBytes, kDialogFieldUnits);
    return answer;
}

bool ButtonDialog_Run(Window* owner, const DialogRequest& request, int* answer) {
    std::vector<DialogButton> buttons(request.buttons, request.buttons + std::max(request.buttonCount, 0));
    if (buttons.empty()) buttons.push_back({request.defaultAnswer, "OK"});
    std::vector<std::vector<uint32_t>> lines =
        DialogText_Wrap(request.text != nullptr ? request.text : "", (kButtonDialogWidth - 2 * kMargin) / kCellW);
    if (lines.size() > size_t(kMaxTextLines)) {
        lines.resize(size_t(kMaxTextLines - 1));
        lines.push_back(Utf8_Decode("..."));
    }
    const ButtonLayout layout = MakeButtonLayout(int(lines.size()), int(buttons.size()));
    ModalWindow modal;
    if (!OpenModal(owner, request.title, layout.width, layout.height, &modal)) return false;
    bool quit = false;
    bool answered = false;
    while (!answered) {
        DrawButtonDialog(modal.renderer, layout, lines, buttons, request.defaultAnswer);
        SDL_Event e;
        if (!NextEvent(&e)) continue;
        answered = HandleButtonEvent(e, modal.id, layout, buttons, request.defaultAnswer, answer, &quit);
    }
    CloseModal(&modal, quit);
    return true;
}

int TextEntryDialog_Run(Window* owner, const char* title, const char* prompt, const char* defaultText,
                        std::string* result) {
    std::vector<std::vector<uint32_t>> lines = DialogText_Wrap(prompt != nullptr ? prompt : "", kColumns);
    if (lines.size() > size_t(kMaxPromptLines)) lines.resize(size_t(kMaxPromptLines));
    // The prompt area holds one line more than the prompt's last piece wraps
    // to, a blank line above the text field. A piece that ends in a line
    // break takes the lines it wraps to as well, not just one: sized to one
    // line, the rest of a long piece would be hidden.
    const Layout layout = MakeLayout(int(lines.size()) + 1);
    ModalWindow modal;
    if (!OpenModal(owner, title, kDialogWidth, layout.height, &modal)) return -1;
    const bool textWasOn = SDL_IsTextInputActive() == SDL_TRUE;
    SDL_StartTextInput();

    TextEntry entry;
    TextEntry_Set(&entry, defaultText);
    bool quit = false;
    int answer = -1;
    while (answer < 0) {
        Draw(modal.renderer, layout, lines, entry);
        SDL_Event e;
        if (!NextEvent(&e)) continue;
        answer = HandleEvent(e, modal.id, layout, &entry, &quit);
    }

    if (!textWasOn) SDL_StopTextInput();
    CloseModal(&modal, quit);
    *result = answer == 1 ? entry.text : std::string();
    // The entered text is read back as at most 4096 UTF-16 units, then
    // converted into the 8194-byte buffer.
    DialogText_Fit(result, kDialogTextBytes, kDialogFieldUnits);
    return answer;
}

}  // namespace os
