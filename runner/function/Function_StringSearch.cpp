// Measuring texts, reading and changing single characters and bytes, cutting
// and splicing, substring search, prefix and suffix tests, and string_foreach.
//
// Positions count characters from 1. "Skipping k characters" steps over k
// characters from the start and stops early at the terminator; positions of 1
// or less all mean the first character.
#include <string.h>

#include <vector>

#include "runner/code/Code_Error.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Function_Array.h"
#include "runner/function/Function_ArrayCall.h"
#include "runner/function/Function_String.h"
#include "runner/function/Function_StringBuild.h"
#include "runner/function/Function_Utf8.h"
#include "runner/function/Function_Variable.h"

namespace {

// The characters to skip for a 1-based position.
int64_t SkipFor(int32_t position) { return position > 1 ? static_cast<int64_t>(position) - 1 : 0; }

// Whether the n bytes of sub follow at p, with end the text's terminator.
bool MatchesAt(const char* p, const char* end, const char* sub, size_t n) {
    return static_cast<size_t>(end - p) >= n && memcmp(p, sub, n) == 0;
}

// The 1-based position of the first match of sub at or after the character
// start p, counting from base (the position of p), or 0.
double SearchForward(const char* p, const char* end, const char* sub, size_t n, int64_t base) {
    if (n == 0) return static_cast<double>(base);
    int64_t steps = 0;
    const char* found = Utf8_FindFrom(p, end, sub, n, &steps);
    return found != nullptr ? static_cast<double>(base + steps) : 0.0;
}

// One character back from p (not before first): one byte from an ASCII byte
// or the terminator, else back over continuation bytes.
const char* StepBack(const char* first, const char* p) {
    if (p == first) return p;
    --p;
    while (p > first && Utf8_IsContinuation(static_cast<uint8_t>(*p))) --p;
    return p;
}

// The 1-based position of the last match of sub at or before p, whose
// position is counter, walking backward one character at a time; 0 when none.
double SearchBackward(const char* first, const char* p, const char* end, const char* sub, size_t n, int64_t counter) {
    for (;;) {
        if (MatchesAt(p, end, sub, n)) return static_cast<double>(counter);
        if (p == first) return 0;
        p = StepBack(first, p);
        --counter;
    }
}

}  // namespace

double String_ByteAt(const char* text, int32_t position) {
    const size_t n = strlen(text);
    if (n == 0) return 0;
    int64_t index = position > 1 ? static_cast<int64_t>(position) - 1 : 0;
    if (static_cast<uint64_t>(index) >= n) index = static_cast<int64_t>(n) - 1;
    return static_cast<uint8_t>(text[index]);
}

// ---- measuring and single characters ----

void F_StringLength(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    Result_SetReal(result, static_cast<double>(Utf8_Length(Arg_GetString(args, 0))));
}

void F_StringByteLength(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    Result_SetReal(result, static_cast<double>(strlen(Arg_GetString(args, 0))));
}

void F_StringCharAt(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    const char* text = Arg_GetString(args, 0);
    const int64_t want = SkipFor(Arg_GetInt32(args, 1));
    int64_t skipped = 0;
    const char* p = Utf8_Skip(text, want, &skipped);
    if (skipped < want) {
        String_SetResult(result, "", 0);
        return;
    }
    String_SetResult(result, p, static_cast<size_t>(Utf8_Step(p)));
}

void F_StringOrdAt(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    const char* text = Arg_GetString(args, 0);
    const int64_t want = SkipFor(Arg_GetInt32(args, 1));
    int64_t skipped = 0;
    const char* p = Utf8_Skip(text, want, &skipped);
    Result_SetReal(result, skipped < want ? -1.0 : static_cast<double>(Utf8_Decode(p)));
}

void F_StringByteAt(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    const char* text = Arg_GetString(args, 0);
    Result_SetReal(result, String_ByteAt(text, Arg_GetInt32(args, 1)));
}

void F_StringSetByteAt(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(3);
    const char* text = Arg_GetString(args, 0);
    const int64_t index = static_cast<int64_t>(Arg_GetInt32(args, 1)) - 1;
    const int32_t byte = Arg_GetInt32(args, 2);
    const size_t n = strlen(text);
    std::vector<char> copy(text, text + n);
    if (index >= 0 && static_cast<uint64_t>(index) < n) {
        copy[static_cast<size_t>(index)] = static_cast<char>(byte & 0xFF);
    } else {
        Error_ReportRuntime("string_set_byte_at : index beyond end of string");
    }
    // The copy is read up to its first zero byte.
    size_t length = 0;
    while (length < n && copy[length] != '\0') ++length;
    String_SetResult(result, copy.data(), length);
}

// ---- cutting and splicing ----

void F_StringCopy(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(3);
    const char* text = Arg_GetString(args, 0);
    const int64_t want = SkipFor(Arg_GetInt32(args, 1));
    const int32_t count = Arg_GetInt32(args, 2);
    int64_t skipped = 0;
    const char* from = Utf8_Skip(text, want, &skipped);
    if (skipped < want || count <= 0) {
        String_SetResult(result, "", 0);
        return;
    }
    const char* to = Utf8_Skip(from, count, nullptr);
    String_SetResult(result, from, static_cast<size_t>(to - from));
}

void F_StringDelete(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(3);
    const char* text = Arg_GetString(args, 0);
    int32_t position = Arg_GetInt32(args, 1);
    const int32_t count = Arg_GetInt32(args, 2);
    const size_t bytes = strlen(text);
    const int64_t length = Utf8_Length(text);
    if (position > 0) --position;
    IndexRange range = IndexRange_Resolve(length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length), position, count);
    if (range.count == 0) {
        String_SetResult(result, text, bytes);
        return;
    }
    int64_t skipped = 0;
    const char* cut = Utf8_Skip(text, range.Lowest(), &skipped);
    if (skipped < range.Lowest()) {
        String_SetResult(result, text, bytes);
        return;
    }
    const char* rest = Utf8_Skip(cut, range.count, nullptr);
    StringBuilder out(bytes + 1);
    out.Append(text, static_cast<size_t>(cut - text));
    out.Append(rest, static_cast<size_t>(text + bytes - rest));
    out.Finish(result);
}

void F_StringInsert(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(3);
    const char* sub = Arg_GetString(args, 0);
    const char* text = Arg_GetString(args, 1);
    const char* at = Utf8_Skip(text, SkipFor(Arg_GetInt32(args, 2)), nullptr);
    const size_t subLength = strlen(sub);
    const size_t bytes = strlen(text);
    StringBuilder out(bytes + subLength + 1);
    out.Append(text, static_cast<size_t>(at - text));
    out.Append(sub, subLength);
    out.Append(at, static_cast<size_t>(text + bytes - at));
    out.Finish(result);
}

// ---- searching ----

void F_StringPos(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    const char* sub = Arg_GetString(args, 0);
    const char* text = Arg_GetString(args, 1);
    const size_t n = strlen(sub);
    const size_t bytes = strlen(text);
    Result_SetReal(result, n > bytes ? 0.0 : SearchForward(text, text + bytes, sub, n, 1));
}

void F_StringPosExt(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(3);
    const char* sub = Arg_GetString(args, 0);
    const char* text = Arg_GetString(args, 1);
    const int32_t start = Arg_GetInt32(args, 2);
    const size_t n = strlen(sub);
    const size_t bytes = strlen(text);
    if (start < 0 || n > bytes) {
        Result_SetReal(result, 0);
        return;
    }
    int64_t skipped = 0;
    const char* from = Utf8_Skip(text, SkipFor(start), &skipped);
    Result_SetReal(result, SearchForward(from, text + bytes, sub, n, skipped + 1));
}

void F_StringLastPos(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    const char* sub = Arg_GetString(args, 0);
    const char* text = Arg_GetString(args, 1);
    const size_t n = strlen(sub);
    const size_t bytes = strlen(text);
    if (n > bytes || bytes == 0) {
        Result_SetReal(result, 0);
        return;
    }
    // The last character: back from the last byte over continuation bytes.
    const char* last = text + bytes - 1;
    while (last > text && Utf8_IsContinuation(static_cast<uint8_t>(*last))) --last;
    Result_SetReal(result, SearchBackward(text, last, text + bytes, sub, n, Utf8_Length(text)));
}

void F_StringLastPosExt(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(3);
    const char* sub = Arg_GetString(args, 0);
    const char* text = Arg_GetString(args, 1);
    const int32_t start = Arg_GetInt32(args, 2);
    const size_t n = strlen(sub);
    const size_t bytes = strlen(text);
    if (start < 0 || n > bytes) {
        Result_SetReal(result, 0);
        return;
    }
    const int64_t length = Utf8_Length(text);
    int64_t want = static_cast<int64_t>(start) - 1;
    if (want > length) want = length;
    if (want < 0) want = 0;
    int64_t skipped = 0;
    const char* from = Utf8_Skip(text, want, &skipped);
    Result_SetReal(result, SearchBackward(text, from, text + bytes, sub, n, skipped + 1));
}

void F_StringCount(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    const char* sub = Arg_GetString(args, 0);
    const char* text = Arg_GetString(args, 1);
    const size_t n = strlen(sub);
    const char* end = text + strlen(text);
    int64_t count = 0;
    if (n == 0) {
        // An empty substring matches at every character.
        for (const char* p = text; *p != '\0'; p += Utf8_Step(p)) ++count;
    } else {
        const char* p = text;
        while (const char* found = Utf8_FindFrom(p, end, sub, n, nullptr)) {
            ++count;
            // Matches may overlap: the walk goes on one character later.
            p = found + Utf8_Step(found);
        }
    }
    Result_SetReal(result, static_cast<double>(count));
}

void F_StringStartsWith(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    const char* text = Arg_GetString(args, 0);
    const char* prefix = Arg_GetString(args, 1);
    const size_t bytes = strlen(text);
    const size_t n = strlen(prefix);
    Result_SetBool(result, n <= bytes && memcmp(text, prefix, n) == 0);
}

void F_StringEndsWith(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    const char* text = Arg_GetString(args, 0);
    const char* suffix = Arg_GetString(args, 1);
    const size_t bytes = strlen(text);
    const size_t n = strlen(suffix);
    Result_SetBool(result, n <= bytes && memcmp(text + bytes - n, suffix, n) == 0);
}

// ---- calling a function per character ----

void F_StringForeach(RValue*, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    // The function may drop the caller's string while it runs: the call keeps
    // its own reference to the text.
    TempValue held;
    Value_Copy(&held.v, &args[0]);
    const char* text = Arg_GetString(&held.v, 0);
    Callback callback;
    if (!Callback_Read(&callback, args, 1, self, other)) return;
    const int64_t length64 = Utf8_Length(text);
    if (length64 == 0) return;
    const int32_t length = length64 > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length64);
    // Whole numbers, as every position here: a real position is truncated
    // toward zero before it is made 0-based, so 0.5 means the first character.
    int32_t position = argc > 2 ? Arg_GetInt32(args, 2) : 1;
    if (position > 0) position -= 1;
    const int32_t count = argc > 3 ? Arg_GetInt32(args, 3) : length;
    IndexRange range = IndexRange_Resolve(length, position, count);

    if (range.count == 0) return;

    auto call = [&](const char* at, int64_t oneBased) {
        TempValue character;
        String_SetResult(&character.v, at, static_cast<size_t>(Utf8_Step(at)));
        RValue values[2];
        values[0] = character.v;
        Value_InitReal(&values[1], static_cast<double>(oneBased));
        values[1].flags = 0;
        TempValue answer;
        Callback_Call(&callback, &answer.v, 2, values);
    };

    if (range.step > 0) {
        int64_t skipped = 0;
        const char* p = Utf8_Skip(text, range.start, &skipped);
        for (int32_t k = 0; k < range.count && *p != '\0'; ++k) {
            call(p, static_cast<int64_t>(range.start) + 1 + k);
            p += Utf8_Step(p);
        }
        return;
    }
    // Backward: the byte offsets of the characters start - count + 1 .. start,
    // kept in a ring while the walk goes forward to start.
    const int32_t n = range.count;
    std::vector<size_t> ring(static_cast<size_t>(n));
    const char* p = text;
    int32_t reached = -1;
    for (int32_t i = 0; i <= range.start && *p != '\0'; ++i) {
        ring[static_cast<size_t>(i % n)] = static_cast<size_t>(p - text);
        reached = i;
        p += Utf8_Step(p);
    }
    for (int32_t i = reached; i >= 0 && i > reached - n; --i) call(text + ring[static_cast<size_t>(i % n)], i + 1);
}
