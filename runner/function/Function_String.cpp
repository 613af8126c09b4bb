// Text forms and formatting (string, string_ext, string_format), joining
// (string_concat, string_join and their array forms), string_repeat and
// string_hash_to_newline; the result builder and the registration of every
// string built-in.
#include "runner/function/Function_String.h"

#include <limits.h>
#include <math.h>
#include <stdio.h>

#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Function_Array.h"
#include "runner/function/Function_StringBuild.h"
#include "runner/function/Function_Utf8.h"

namespace {

// A built block much larger than its text is cut down before it becomes a
// string, so long-lived strings do not keep their growth slack.
constexpr size_t kStringSlackLimit = 4096;

// Decimal places past which every double prints only zeros: the smallest
// subnormal, 2^-1074, has 1074 decimals, and every double is a whole multiple
// of it.
constexpr int64_t kFormatExactDecimals = 1074;
// Room for a double printed with kFormatExactDecimals places: a sign, up to
// 309 whole digits, the point and the decimals.
constexpr size_t kFormatNumberRoom = 1 + 309 + 1 + kFormatExactDecimals + 1;

void ReportTooLong(unsigned long long n) {
    Error_ReportRuntime("%s :: result of %llu bytes is too long for a string", Builtin_GetName(g_CurrentBuiltin), n);
}

// A string record over an engine-allocator block holding n bytes and a
// terminator; the record owns the block.
void AdoptText(RValue* result, char* block, size_t n) {
    auto* record = static_cast<RefString*>(Memory_Alloc(sizeof(RefString), __FILE__, __LINE__, false));
    record->text = block;
    record->refCount = 1;
    record->length = static_cast<uint32_t>(n);
    Value_Free(result);
    result->flags = 0;
    result->kind = VALUE_STRING;
    result->str = record;
}

}  // namespace

// ---- building results ----

StringBuilder::StringBuilder(size_t firstBlock) : m_capacity(firstBlock > 0 ? firstBlock : 1) {
    m_data = static_cast<char*>(Memory_Alloc(m_capacity, __FILE__, __LINE__, false));
}

StringBuilder::~StringBuilder() { Memory_Free(m_data); }

void StringBuilder::Grow(size_t n) {
    size_t needed = m_length + n + 1;
    size_t capacity = m_capacity * 2;
    if (capacity < needed) capacity = needed;
    m_data = static_cast<char*>(Memory_Realloc(m_data, capacity, __FILE__, __LINE__));
    m_capacity = capacity;
}

void StringBuilder::Finish(RValue* result) {
    if (m_length > kStringMaxLength) {
        ReportTooLong(m_length);
        return;
    }
    m_data[m_length] = '\0';
    char* block = m_data;
    if (m_capacity - (m_length + 1) > kStringSlackLimit && m_capacity > 2 * (m_length + 1)) {
        block = static_cast<char*>(Memory_Realloc(block, m_length + 1, __FILE__, __LINE__));
    }
    AdoptText(result, block, m_length);
    // The block now belongs to the string; the builder starts over empty.
    m_capacity = 1;
    m_length = 0;
    m_data = static_cast<char*>(Memory_Alloc(m_capacity, __FILE__, __LINE__, false));
}

void String_SetResult(RValue* result, const char* bytes, size_t n) {
    if (n > kStringMaxLength) {
        ReportTooLong(n);
        return;
    }
    // One block holds the record and, right after it, the text: a result
    // costs one allocation instead of two. The text is marked static because
    // it is never freed on its own; it goes with the record's block.
    auto* record = static_cast<RefString*>(Memory_Alloc(sizeof(RefString) + n + 1, __FILE__, __LINE__, false));
    char* text = reinterpret_cast<char*>(record + 1);
    if (n != 0) memcpy(text, bytes, n);
    text[n] = '\0';
    record->text = text;
    record->refCount = 1;
    record->length = static_cast<uint32_t>(n) | kRefStringStatic;
    Value_Free(result);
    result->flags = 0;
    result->kind = VALUE_STRING;
    result->str = record;
}

// ---- placeholders ----

void String_FormatPlaceholders(RValue* result, const char* format, const char* const* texts, int n) {
    if (n <= 0) {
        String_SetResult(result, format, strlen(format));
        return;
    }
    StringBuilder out(strlen(format) + 64);
    const char* p = format;
    while (*p != '\0') {
        // The run up to the next brace, stepped by characters (a brace inside
        // a malformed character belongs to that character).
        const char* run = p;
        while (*p != '\0' && *p != '{' && *p != '}') p += Utf8_Step(p);
        out.Append(run, static_cast<size_t>(p - run));
        if (*p == '\0') break;
        if (*p == '{') {
            // A placeholder is "{" + an index below n in decimal without
            // leading zeros + "}": exactly the texts "{0}" .. "{n-1}".
            const char* d = p + 1;
            int64_t index = 0;
            int digits = 0;
            while (*d >= '0' && *d <= '9' && digits < 10) {
                index = index * 10 + (*d - '0');
                ++d;
                ++digits;
            }
            bool canonical = digits > 0 && !(digits > 1 && p[1] == '0');
            if (canonical && *d == '}' && index < n) {
                out.Append(texts[index]);
                p = d + 1;
                continue;
            }
        }
        if (p[1] == p[0]) {
            out.AppendByte(*p);
            p += 2;
            continue;
        }
        out.AppendByte(*p);
        ++p;
    }
    out.Finish(result);
}

// ---- text forms ----

void F_String(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    if (argc <= 0) {
        String_SetResult(result, "", 0);
        return;
    }
    if (args[0].kind == VALUE_STRING && argc >= 2) {
        std::vector<const char*> texts(static_cast<size_t>(argc - 1));
        for (int i = 1; i < argc; ++i) texts[static_cast<size_t>(i - 1)] = Arg_GetString(args, i);
        String_FormatPlaceholders(result, Arg_GetString(args, 0), texts.data(), argc - 1);
        return;
    }
    ScopedTextSink sink(kMessageTextFirstBlock);
    Value_AppendAsText(&sink.position, &sink.start, &sink.capacity, &args[0]);
    String_SetResult(result, sink.start != nullptr ? sink.start : "", static_cast<size_t>(sink.position - sink.start));
}

void F_StringExt(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    if (Value_Kind(&args[0]) != VALUE_STRING) {
        Error_ReportRuntime("string_ext :: argument 0 is not a string");
        return;
    }
    if (Value_Kind(&args[1]) != VALUE_ARRAY) {
        Error_ReportRuntime("string_ext :: argument 1 is not an array");
        return;
    }
    const ArrayData* array = args[1].arr;
    const int32_t n = array != nullptr ? array->length : 0;
    std::vector<const char*> texts(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) texts[static_cast<size_t>(i)] = Arg_GetString(array->elements, i);
    String_FormatPlaceholders(result, Arg_GetString(args, 0), texts.data(), n);
}

void F_StringFormat(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(3);
    if (args[0].kind == VALUE_STRING) {
        const char* text = Arg_GetString(args, 0);
        String_SetResult(result, text, strlen(text));
        return;
    }
    const double x = Arg_GetReal(args, 0);
    int64_t total = Arg_GetInt32(args, 1);
    int64_t decimals = Arg_GetInt32(args, 2);
    if (total < 0) total = 0;
    if (decimals < 0) decimals = 0;
    const int64_t width = decimals == 0 ? total : total + decimals + 1;
    // The C library's %f sets aside room for every decimal asked for before
    // it writes one, gigabytes for a huge count. A double's exact decimal
    // form ends within kFormatExactDecimals places, so the number is printed
    // with at most that many and the zeros beyond are added here; the width
    // is padded here too. The result's length is known before any of it is
    // allocated. (An infinity or NaN prints no decimals at all.)
    const int64_t printed = decimals > kFormatExactDecimals ? kFormatExactDecimals : decimals;
    char number[kFormatNumberRoom];
    char format[32];
    snprintf(format, sizeof format, "%%.%df", static_cast<int>(printed));
    const int n = snprintf(number, sizeof number, format, x);
    if (n < 0 || static_cast<size_t>(n) >= sizeof number) {
        String_SetResult(result, "", 0);
        return;
    }
    const int64_t zeros = isfinite(x) ? decimals - printed : 0;
    const int64_t length = n + zeros;
    const int64_t padding = width > length ? width - length : 0;
    if (static_cast<uint64_t>(padding + length) > kStringMaxLength) {
        ReportTooLong(static_cast<unsigned long long>(padding + length));
        return;
    }
    const size_t size = static_cast<size_t>(padding + length);
    char* block = static_cast<char*>(Memory_Alloc(size + 1, __FILE__, __LINE__, false));
    memset(block, ' ', static_cast<size_t>(padding));
    memcpy(block + padding, number, static_cast<size_t>(n));
    memset(block + padding + n, '0', static_cast<size_t>(zeros));
    block[size] = '\0';
    AdoptText(result, block, size);
}

// ---- joining ----

void F_StringConcat(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    if (argc <= 0) {
        Error_ReportRuntime("string_concat :: needs at least 1 argument to operate on");
        return;
    }
    StringBuilder out;
    for (int i = 0; i < argc; ++i) out.Append(Arg_GetString(args, i));
    out.Finish(result);
}

void F_StringConcatExt(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    if (Value_Kind(&args[0]) != VALUE_ARRAY || args[0].arr == nullptr) {
        Error_ReportRuntime("string_concat_ext :: argument 0 is not an array");
        return;
    }
    ArrayData* array = args[0].arr;
    IndexRange range = IndexRange_FromArgs(array->length, argc, args, 1);
    StringBuilder out;
    for (int32_t k = 0; k < range.count; ++k) out.Append(Arg_GetString(array->elements, range.start + range.step * k));
    out.Finish(result);
}

void F_StringJoin(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    if (argc < 2) {
        String_SetResult(result, "", 0);
        return;
    }
    const char* delimiter = Arg_GetString(args, 0);
    const size_t delimiterLength = strlen(delimiter);
    StringBuilder out;
    for (int i = 1; i < argc; ++i) {
        out.Append(Arg_GetString(args, i));
        out.Append(delimiter, delimiterLength);
    }
    out.Drop(delimiterLength);
    out.Finish(result);
}

void F_StringJoinExt(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    if (argc < 2) {
        String_SetResult(result, "", 0);
        return;
    }
    if (Value_Kind(&args[1]) != VALUE_ARRAY || args[1].arr == nullptr) {
        Error_ReportRuntime("string_join_ext :: argument 1 is not an array");
        return;
    }
    const char* delimiter = Arg_GetString(args, 0);
    const size_t delimiterLength = strlen(delimiter);
    ArrayData* array = args[1].arr;
    IndexRange range = IndexRange_FromArgs(array->length, argc, args, 2);
    StringBuilder out;
    for (int32_t k = 0; k < range.count; ++k) {
        if (k > 0) out.Append(delimiter, delimiterLength);
        out.Append(Arg_GetString(array->elements, range.start + range.step * k));
    }
    out.Finish(result);
}

void F_StringRepeat(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    const char* text = Arg_GetString(args, 0);
    const int32_t count = Arg_GetInt32(args, 1);
    const size_t length = strlen(text);
    if (count <= 0 || length == 0) {
        String_SetResult(result, "", 0);
        return;
    }
    const uint64_t total = static_cast<uint64_t>(length) * static_cast<uint64_t>(count);
    if (total > kStringMaxLength) {
        ReportTooLong(total);
        return;
    }
    char* block = static_cast<char*>(Memory_Alloc(static_cast<size_t>(total) + 1, __FILE__, __LINE__, false));
    Text_FillRepeated(block, text, length, static_cast<size_t>(total));
    block[total] = '\0';
    AdoptText(result, block, static_cast<size_t>(total));
}

void F_StringHashToNewline(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    const char* p = Arg_GetString(args, 0);
    StringBuilder out;
    bool afterBackslash = false;
    while (*p != '\0') {
        if (*p == '#') {
            if (afterBackslash) {
                out.Drop(1);
                out.AppendByte('#');
            } else {
                out.Append("\r\n", 2);
            }
            afterBackslash = false;
            ++p;
            continue;
        }
        if (*p == '\\') {
            out.AppendByte('\\');
            afterBackslash = true;
            ++p;
            continue;
        }
        int n = Utf8_Step(p);
        out.Append(p, static_cast<size_t>(n));
        p += n;
        afterBackslash = false;
    }
    out.Finish(result);
}
