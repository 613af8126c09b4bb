// The console language of the overlay's log window: a line names a built-in
// routine, a script or a built-in variable, followed by literal arguments; it
// runs on the global object and its result or error goes to the log. There is
// no command table: the vocabulary is the runtime's registries.
//
// Completion lists the names that contain the word before the cursor, those
// beginning with it first, then shortest first. The history keeps every
// executed line for the run.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "runner/base/Console.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Script.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Code_Variable.h"
#include "runner/code/VM_Exec.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/debug/DebugOverlay_Internal.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Asset.h"

namespace {

// The search text of the last candidate search, for the sort.
const char* g_SearchText = "";
// Set together with g_SearchText, because std::sort hands its comparison two names and nothing
// else. Outside the sort in Console_FindCandidates the pair is the empty text and zero.
size_t g_SearchLength = 0;

// Array index meaning "the whole variable".
constexpr int32_t kWholeVariable = int32_t(0x80000000u);

}  // namespace

std::string Console_ValueText(const RValue* value) {
    ScopedTextSink sink(256);
    // The routine gets the addresses of all three sink fields, so sink.start has to be read after
    // this call. The text is then copied into the returned string before the sink goes out of
    // scope.
    Value_AppendAsText(&sink.position, &sink.start, &sink.capacity, value);
    return sink.start != nullptr ? std::string(sink.start) : std::string();
}

namespace {

// One word of a line as a runtime value.
void WordValue(const char* word, RValue* out) {
    Value_InitUndefined(out);
    out->flags = 0;
    if (word == nullptr) return;
    // Words arrive with their quotes still on, so the first and last characters come off here: "a
    // b" becomes the text a b. A lone quote leaves an empty string, on which pop_back would be
    // undefined, hence the test.
    if (word[0] == '"') {
        std::string text(word + 1);
        if (!text.empty()) text.pop_back();
        Value_InitString(out, text.c_str());
        return;
    }
    if (strcmp(word, "global") == 0) {
        Value_InitObject(out, g_GlobalObject);
        return;
    }
    // Asset names are tried before true, false and numbers, so an asset with such a name wins. A
    // result that is not a reference is released before out is initialised again.
    Asset_GetRefByName(word, out);
    if (Value_Kind(out) == VALUE_REF) return;
    Value_Free(out);
    if (strcmp(word, "true") == 0) {
        Value_InitBool(out, 1);
        return;
    }
    if (strcmp(word, "false") == 0) {
        Value_InitBool(out, 0);
        return;
    }
    double number = 0;
    // Decimal numbers may group their digits with '_' as well.
    std::string digits;
    // An underscore is dropped only between two digits: 1_000 becomes 1000, while _5, 5_ and 1__0
    // keep theirs. The p == word test has to come before p[-1], which would otherwise read in
    // front of the word.
    for (const char* p = word; *p != '\0'; ++p)
        if (*p != '_' || p == word || p[1] == '\0' || !isdigit((unsigned char)p[-1]) || !isdigit((unsigned char)p[1]))
            digits += *p;
    // The word is parsed as typed first; the copy without separators is tried only when it
    // differs.
    if (String_ParseNumber(word, &number) || (digits != word && String_ParseNumber(digits.c_str(), &number))) {
        Value_InitReal(out, number);
        return;
    }
    // Whatever is left is passed as text, so a plain word needs no quotes, and a misspelt asset
    // name reaches the routine as a string.
    Value_InitString(out, word);
}

// The word before the cursor: back from the cursor to white space or the
// start; a blank at the cursor gives an empty word.
int WordStart(const char* text, int cursor) {
    if (cursor < 0) return 0;
    int start = cursor;
    if (text[cursor] != '\0' && isspace(static_cast<unsigned char>(text[cursor]))) return cursor;
    while (start > 0 && !isspace(static_cast<unsigned char>(text[start - 1]))) --start;
    // Text behind the cursor is not part of the word: with the cursor after the seventh character
    // of draw_text, only draw_te is searched and later replaced.
    return start;
}

// Takes the word before the cursor and opens the candidate list when names
// contain it (Tab, and every frame while the list is open).
void Console_StartCompletion(ImGuiInputTextCallbackData* data, KWLogWindow* w) {
    const int start = WordStart(data->Buf, data->CursorPos);
    const int length = data->CursorPos - start;
    // Words under two characters are not searched. The length stands in for the word, so the
    // per-frame calls search again only after it has grown or shrunk.
    if (length < 2 || length == w->lastCompletionLength) return;
    w->lastCompletionLength = length;
    std::string word(data->Buf + start, size_t(length));
    // The list receives pointers to the names, not copies. The local word only has to live through
    // this call, since the search text is reset before it returns.
    Console_FindCandidates(&w->candidates, word.c_str());
    if (!w->candidates.empty()) {
        w->candidatesOpen = true;
        w->highlighted = 0;
        w->reclaimFocus = true;
    }
}

// Compares the characters, not the pointers, as equal names can come from different tables.
bool HasCandidate(const std::vector<const char*>& list, const char* name) {
    for (const char* c : list)
        if (strcmp(c, name) == 0) return true;
    return false;
}

}  // namespace

// Works in two passes: the first counts the words so that the array gets its exact size, the
// second ends each word with a terminator and stores its address. The words point into line, which
// must therefore outlive them and stay unchanged. The line show "a b" 3 gives three words.
void Console_SplitWords(char* line, int32_t* count, char*** words) {
    *count = 0;
    *words = nullptr;
    // Finds the end of the word at p: white space outside double quotes.
    auto wordEnd = [](char* p) {
        // Each quote flips the state, even inside a word, so a"b c"d is one word and an unclosed
        // quote runs to the end of the line.
        bool quoted = false;
        for (; *p != '\0'; ++p) {
            if (*p == '"') quoted = !quoted;
            else if (!quoted && isspace(static_cast<unsigned char>(*p))) break;
        }
        return p;
    };
    int32_t n = 0;
    for (char* p = line; *p != '\0';) {
        if (isspace(static_cast<unsigned char>(*p))) {
            ++p;
            continue;
        }
        ++n;
        p = wordEnd(p);
    }
    if (n == 0) return;
    char** out = new char*[size_t(n)]();
    int32_t i = 0;
    for (char* p = line; *p != '\0' && i < n;) {
        if (isspace(static_cast<unsigned char>(*p))) {
            ++p;
            continue;
        }
        out[i++] = p;
        char* end = wordEnd(p);
        // The last word already ends at the line's own terminator; stepping past that would read
        // beyond the text.
        if (*end == '\0') break;
        *end = '\0';
        p = end + 1;
    }
    *count = n;
    *words = out;
}

// The first word is looked up as a built-in routine, then as a script, then as a built-in
// variable, and the first hit wins. Routines and scripts share one path, a call of script_execute
// with the id found; a variable is read and printed, and further words are ignored.
void Console_Execute(int32_t count, char** words, bool quiet) {
    if (count < 1 || words == nullptr || words[0] == nullptr) return;
    int32_t id = -1;
    if (!Function_FindIdByName(words[0], &id)) id = -1;
    if (id == -1) id = Script_FindIdByName(words[0]);
    if (id == -1) {
        const int32_t var = Variable_FindIdByName(words[0]);
        // The index alone is not trusted to mean a built-in variable; the name stored at it has to
        // match the word as well.
        if (var >= 0 && strcmp(BuiltinVar_GetName(var), words[0]) == 0) {
            TempValue value;
            BuiltinVar_Get(g_GlobalObject, var, 0, &value.v);
            if (!quiet) {
                DebugConsole->Output("%s\n", Console_ValueText(&value.v).c_str());
            }
        } else {
            DebugConsole->Output("ERROR : unknown command \"%s\"\n", words[0]);
        }
        return;
    }
    int32_t executeId = -1;
    BuiltinRoutine execute = nullptr;
    if (Function_FindIdByName("script_execute", &executeId)) Builtin_GetEntry(executeId, nullptr, &execute, nullptr);
    RValue* args = new RValue[size_t(count)];
    // The id takes the place of the command word, so count is right as it stands: foo 1 2 becomes
    // script_execute(id of foo, 1, 2) with a count of 3.
    Value_InitReal(&args[0], double(id));
    args[0].flags = 0;
    // Every remaining element is initialised here, which the Value_Free loop at the end relies on.
    for (int32_t i = 1; i < count; ++i) WordValue(words[i], &args[i]);
    RValue result;
    Value_InitUndefined(&result);
    result.flags = 0;
    std::string output;
    try {
        if (execute != nullptr) execute(&result, g_GlobalObject, g_GlobalObject, count, args);
        // The conversion sits inside the try, so an exception thrown while making the text is
        // reported like one from the call.
        output = Console_ValueText(&result);
    } catch (ZBKWLException& e) {
        output = "ERROR : ";
        RValue* thrown = e.GetValue();
        // A thrown value that is not an object has no members to read and gives just the prefix
        // and a line break.
        if (Value_Kind(thrown) == VALUE_OBJECT && thrown->obj != nullptr) {
            TempValue message;
            if (Variable_GetFromObject(thrown->obj, Variable_GetMemberId(thrown->obj, "message"), kWholeVariable,
                                       &message.v, false, false) &&
                Value_Kind(&message.v) == VALUE_STRING) {
                output += Console_ValueText(&message.v);
            }
            output += "\n";
            TempValue trace;
            if (Variable_GetFromObject(thrown->obj, Variable_GetMemberId(thrown->obj, "stacktrace"), kWholeVariable,
                                       &trace.v, false, false) &&
                Value_Kind(&trace.v) == VALUE_ARRAY && trace.v.arr != nullptr) {
                for (int i = 0; i < trace.v.arr->length; ++i) {
                    const RValue* element = &trace.v.arr->elements[i];
                    if (Value_Kind(element) == VALUE_STRING) {
                        output += Console_ValueText(element);
                    }
                    // An element that is not a string still gets its line break and shows as an
                    // empty line.
                    output += "\n";
                }
            }
        } else {
            output += "\n";
        }
    } catch (...) {
        output = "ERROR : unhandled exception";
    }
    if (!quiet) DebugConsole->Output("%s\n", output.c_str());
    // Both handlers continue here, so the result and the arguments are released after an error
    // too.
    Value_Free(&result);
    for (int32_t i = 0; i < count; ++i) Value_Free(&args[i]);
    delete[] args;
}

// Links the entry itself, without a copy, so the caller must not free it afterwards. In an empty
// list both ends are null and the entry becomes both.
void ConsoleHistory_Append(LogText* entry, LogText** first, LogText** last) {
    entry->next = nullptr;
    entry->previous = *last;
    if (*last != nullptr) (*last)->next = entry;
    else *first = entry;
    *last = entry;
}

void Console_Enter(KWLogWindow* w) {
    w->scrollToEnd = true;
    const size_t n = strlen(w->input) + 1;
    auto* entry = new LogText();
    entry->text = new char[n];
    // The copy has to be made before the split, which writes terminators into w->input and would
    // leave only the first word for the echo and the history.
    memcpy(entry->text, w->input, n);
    int32_t count = 0;
    char** words = nullptr;
    Console_SplitWords(w->input, &count, &words);
    if (count > 0) {
        ConsoleHistory_Append(entry, &w->historyFirst, &w->historyLast);
        DebugConsole->Output(">%s\n", entry->text);
        Console_Execute(count, words, false);
    } else {
        // A blank line has no words and its entry was not linked, so nothing else would free it.
        delete[] entry->text;
        delete entry;
    }
    // Cleared only after the run, because the words point into this buffer.
    w->input[0] = '\0';
    w->reclaimFocus = true;
    w->historyCursor = nullptr;
    delete[] words;
    w->candidatesOpen = false;
    w->highlighted = -1;
}

// For the search text draw, draw_sprite comes before redraw although it is longer, because it
// begins with the text. The final strcmp gives names of equal length a fixed order and returns
// false for equal names, as std::sort requires.
bool Console_CompareCandidates(const char* a, const char* b) {
    const bool aBegins = strncmp(a, g_SearchText, g_SearchLength) == 0;
    const bool bBegins = strncmp(b, g_SearchText, g_SearchLength) == 0;
    if (aBegins != bBegins) return aBegins;
    const size_t la = strlen(a), lb = strlen(b);
    if (la != lb) return la < lb;
    return strcmp(a, b) < 0;
}

void Console_FindCandidates(std::vector<const char*>* list, const char* search) {
    list->clear();
    list->shrink_to_fit();
    for (int32_t i = 0; i < Builtin_Count(); ++i) {
        const char* name = nullptr;
        Builtin_GetEntry(i, &name, nullptr, nullptr);
        // The test for an empty name keeps name[1] from being read past the terminator.
        if (name == nullptr || name[0] == '@' || (name[0] != '\0' && name[1] == '@')) continue;
        if (strstr(name, search) != nullptr) list->push_back(name);
    }
    for (int32_t i = 0; i < g_BuiltinVarCount; ++i) {
        const char* name = BuiltinVar_GetName(i);
        if (name != nullptr && strstr(name, search) != nullptr) list->push_back(name);
    }
    for (int32_t i = 0; i < Object_Count(); ++i) {
        if (!Object_Exists(i)) continue;
        const char* name = Object_GetName(i);
        if (name != nullptr && strstr(name, search) != nullptr) list->push_back(name);
    }
    // The game's own texts that could be a name: one word, no line break,
    // no engine-internal at sign, each once.
    const char* const* texts = nullptr;
    int32_t textCount = 0;
    VM_GetStringTable(&texts, &textCount);
    for (int32_t i = 0; i < textCount && texts != nullptr; ++i) {
        const char* text = texts[i];
        if (text == nullptr || strpbrk(text, " \r\n@") != nullptr) continue;
        // The duplicate test scans the whole list, names from the registries included, so it runs
        // last and only for texts that match.
        if (strstr(text, search) != nullptr && !HasCandidate(*list, text)) list->push_back(text);
    }
    g_SearchText = search;
    g_SearchLength = strlen(search);
    std::sort(list->begin(), list->end(), Console_CompareCandidates);
    // The search text belongs to the caller, so no pointer to it is kept beyond the sort.
    g_SearchText = "";
    g_SearchLength = 0;
}

// Runs inside the GUI library's text input. Edits go through DeleteChars and InsertChars, which
// keep the library's text length and cursor in step; the arrow keys move through the candidates
// while the list is open and through the history otherwise.
int ConsoleInput_Callback(ImGuiInputTextCallbackData* data) {
    auto* w = static_cast<KWLogWindow*>(data->UserData);
    switch (data->EventFlag) {
    case ImGuiInputTextFlags_CallbackCompletion:
        Console_StartCompletion(data, w);
        break;
    case ImGuiInputTextFlags_CallbackHistory: {
        const bool up = data->EventKey == ImGuiKey_UpArrow;
        if (w->candidatesOpen) {
            const int n = int(w->candidates.size());
            if (n > 0) {
                if (up) {
                    int h = w->highlighted - 1;
                    // The highlight wraps at both ends: with five candidates, up from 0 goes to 4
                    // and down from 4 goes to 0.
                    if (h < 0) h = n - 1;
                    w->highlighted = abs(h) % n;
                } else {
                    w->highlighted = abs(w->highlighted + 1) % n;
                }
            }
            w->scrollToHighlighted = true;
            break;
        }
        // Without a cursor either key starts at the newest line. After that the steps wrap: up
        // from the oldest goes to the newest, down from the newest to the oldest. With an empty
        // history the cursor stays null and the input is left alone.
        if (w->historyCursor == nullptr) w->historyCursor = w->historyLast;
        else if (up) w->historyCursor = w->historyCursor->previous ? w->historyCursor->previous : w->historyLast;
        else w->historyCursor = w->historyCursor->next ? w->historyCursor->next : w->historyFirst;
        if (w->historyCursor != nullptr) {
            data->DeleteChars(0, data->BufTextLen);
            data->InsertChars(0, w->historyCursor->text);
        }
        break;
    }
    case ImGuiInputTextFlags_CallbackAlways:
        if (!w->candidatesOpen) break;
        // While nothing is chosen the list follows the typing; a chosen index replaces the word up
        // to the cursor and closes the list.
        if (w->chosen == -1) {
            Console_StartCompletion(data, w);
            break;
        }
        if (w->chosen < int(w->candidates.size())) {
            const int start = WordStart(data->Buf, data->CursorPos);
            data->DeleteChars(start, data->CursorPos - start);
            data->InsertChars(start, w->candidates[size_t(w->chosen)]);
        }
        w->candidatesOpen = false;
        w->chosen = w->highlighted = -1;
        break;
    default:
        break;
    }
    return 0;
}
