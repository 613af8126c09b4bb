// Changed copies of texts: case mapping, keeping letters or digits, replacing
// substrings, trimming white space or a set of strings, and splitting a text
// into an array of pieces.
#include <ctype.h>
#include <string.h>

#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Function_Array.h"
#include "runner/function/Function_String.h"
#include "runner/function/Function_StringBuild.h"
#include "runner/function/Function_Utf8.h"

namespace {

// The whole-text walks of the case and filter built-ins.
enum class CaseMap { Lower, Upper };

// Decodes each character, maps the code point and encodes it again into a new text, so a mapped
// character may take more or fewer bytes than its source.
void MapCase(RValue* result, const char* text, CaseMap map) {
    StringBuilder out(strlen(text) + 8);
    const char* p = text;
    while (*p != '\0') {
        uint32_t c = Utf8_Next(&p);
        // Code points from 0x10000 up skip the mapping and are written back as they were decoded.
        if (c < 0x10000) {
            if (map == CaseMap::Lower && Utf8_IsUpper(c)) c = Utf8_ToLower(c);
            if (map == CaseMap::Upper && Utf8_IsLower(c)) c = Utf8_ToUpper(c);
        }
        // Four bytes hold the longest UTF-8 sequence. No terminator is needed because Append is
        // given the length.
        char encoded[4];
        out.Append(encoded, static_cast<size_t>(Utf8_Encode(encoded, c)));
    }
    out.Finish(result);
}

// Copies whole the characters whose first byte passes keep (the C library's
// classification of that byte as an unsigned value).
void KeepCharacters(RValue* result, const char* text, int (*keep)(int)) {
    // The kept bytes never outnumber those of the text, and the extra byte is the one Append's
    // capacity test adds.
    StringBuilder out(strlen(text) + 1);
    const char* p = text;
    while (*p != '\0') {
        int n = Utf8_Step(p);
        // The cast matters: the C classifiers take unsigned byte values, and a plain char may be
        // negative from 0x80 up. In the C locale the first byte of a multi-byte character passes
        // none of them, so "é1b" filtered with isalnum gives "1b".
        if (keep(static_cast<uint8_t>(*p)) != 0) out.Append(p, static_cast<size_t>(n));
        p += n;
    }
    out.Finish(result);
}

// ---- trimming ----

// The set's strings as texts with their lengths; false when one is not a string.
struct TrimSet {
    // Borrowed pointers into the set's own strings, parallel to lengths by index. They hold only
    // while the set's elements stay unchanged, so a TrimSet should not outlive the call that reads
    // it.
    std::vector<const char*> texts;
    std::vector<size_t> lengths;
    bool Read(const ArrayData* set) {
        for (int32_t i = 0; i < set->length; ++i) {
            const RValue* v = &set->elements[i];
            if (v->kind != VALUE_STRING) return false;
            // A string value without text counts as empty, which the trim loops then skip.
            const char* text = v->str != nullptr && v->str->text != nullptr ? v->str->text : "";
            texts.push_back(text);
            lengths.push_back(strlen(text));
        }
        return true;
    }
};

// The offset after the leading white space.
size_t SkipSpace(const char* text) {
    // Stops at the terminator too, so a text of white space alone gives its full byte length.
    const char* p = text;
    while (*p != '\0' && Utf8_IsSpace(p)) p += Utf8_Step(p);
    return static_cast<size_t>(p - text);
}

// The byte length up to the end of the last character that is not white space.
size_t EndOfContent(const char* text) {
    // Walks forward and moves end past each character that is not white space, so inner spaces are
    // kept: "a b  " gives 3. White space alone gives 0.
    const char* p = text;
    const char* end = text;
    while (*p != '\0') {
        // Tested before the step, since afterwards p already stands on the next character.
        bool space = Utf8_IsSpace(p);
        p += Utf8_Step(p);
        if (!space) end = p;
    }
    return static_cast<size_t>(end - text);
}

enum class TrimSide { Start, End, Both };

// Lets the shared Trim report errors under the name of the built-in that was called.
struct TrimNames {
    const char* name;        // the built-in in the set message
    const char* countError;  // the argument-count message
};

// One argument trims white space, two trim the strings of a set. Both ways reduce to a byte range
// from..to of the text, which is copied once at the end. The error paths return without writing
// result here.
void Trim(RValue* result, int argc, RValue* args, TrimSide side, const TrimNames& names) {
    if (argc != 1 && argc != 2) {
        Error_ReportRuntime("%s", names.countError);
        return;
    }
    const char* text = Arg_GetString(args, 0);
    const size_t bytes = strlen(text);
    if (argc == 1) {
        size_t from = side == TrimSide::End ? 0 : SkipSpace(text);
        // The end is measured only in what the start trim left, so the range cannot turn negative:
        // for four spaces from is 4, EndOfContent gives 0 and to is 4, an empty string.
        size_t to = side == TrimSide::Start ? bytes : from + EndOfContent(text + from);
        String_SetResult(result, text + from, to - from);
        return;
    }
    const ArrayData* set = Arg_GetArray(args, 1, false);
    if (set == nullptr) return;
    int64_t from = 0;
    if (side != TrimSide::End) {
        from = String_TrimStartSet(text, set);
        if (from < 0) {
            Error_ReportRuntime("%s :: argument1 should be an array of strings", names.name);
            return;
        }
    }
    int64_t to = static_cast<int64_t>(bytes);
    if (side != TrimSide::Start) {
        // Only the remainder is offered to the end trim, so no byte is removed twice. With "aba"
        // and the set ["ab", "ba"], the start takes "ab", "ba" no longer fits in "a", and the
        // result is "a".
        int64_t kept = String_TrimEndSet(text + from, bytes - static_cast<size_t>(from), set);
        if (kept < 0) {
            Error_ReportRuntime("%s :: argument1 should be an array of strings", names.name);
            return;
        }
        // kept counts from text + from, so from is added to get an offset in the whole text.
        to = from + kept;
    }
    String_SetResult(result, text + from, static_cast<size_t>(to - from));
}

// ---- splitting ----

// Receives the pieces of a split. The walk runs twice: the first pass only
// counts the pieces, so the result array is sized once, and the second stores
// them as new strings. Both passes see the same text and find the same pieces.
struct PieceSink {
    ArrayData* out;    // null while counting
    bool removeEmpty;  // empty pieces are not added
    int32_t count;     // pieces added so far

    void Add(const char* from, const char* to) {
        // A dropped piece does not advance count either, so the stored pieces stay at consecutive
        // indexes.
        if (from == to && removeEmpty) return;
        if (out != nullptr && count < out->length) {
            String_SetResult(&out->elements[count], from, static_cast<size_t>(to - from));
        }
        ++count;
    }
};

// walk is called twice and must find the same pieces each time, so it has to set up its position
// and split counter inside its own body, not in captured variables that it changes.
template <typename Walk>
void SplitInto(ArrayData* out, bool removeEmpty, Walk walk) {
    PieceSink counter{nullptr, removeEmpty, 0};
    walk(counter);
    Array_Resize(out, counter.count);
    // If the array did not reach the counted length, nothing is stored.
    if (out->length != counter.count) return;
    PieceSink filler{out, removeEmpty, 0};
    walk(filler);
}

// The optional remove-empty flag (argument 2) and maximum (argument 3).
struct SplitOptions {
    // maximumGiven keeps an absent maximum apart from one passed in: only a passed maximum of 0 or
    // less turns splitting off.
    bool removeEmpty = false;
    bool maximumGiven = false;
    double maximum = 2147483647.0;
    SplitOptions(int argc, RValue* args) {
        if (argc >= 3) removeEmpty = Arg_GetBool(args, 2);
        if (argc >= 4) {
            maximumGiven = true;
            maximum = Arg_GetReal(args, 3);
        }
    }
};

// out (new and empty) := [a counted copy of value].
void StoreWhole(ArrayData* out, const RValue* value) {
    // Stores the argument value itself, not the text read from it.
    Array_Resize(out, 1);
    if (out->length != 1) return;
    RootHold hold(out->holder);
    Value_Copy(&out->elements[0], value);
}

}  // namespace

// ---- replacing ----

void String_Replace(RValue* result, const char* text, const char* sub, const char* replacement, bool all) {
    const size_t bytes = strlen(text);
    const size_t n = strlen(sub);
    // The walk advances by n after a match, so an empty sub would never move it on.
    if (n == 0) {
        String_SetResult(result, text, bytes);
        return;
    }
    const size_t replacementLength = strlen(replacement);
    const char* end = text + bytes;
    // Room for the text and some growth, so most replacements never regrow.
    StringBuilder out(bytes + bytes / 8 + 64);
    // copied marks the first source byte not yet written, p where the next search starts. The
    // search runs over the source only, so a replacement containing sub is not replaced again.
    // Replacing all "aa" in "aaa" with "b" matches at 0, resumes at 2 and gives "ba".
    const char* copied = text;
    const char* p = text;
    while (const char* found = Utf8_FindFrom(p, end, sub, n, nullptr)) {
        out.Append(copied, static_cast<size_t>(found - copied));
        out.Append(replacement, replacementLength);
        copied = p = found + n;
        if (!all) break;
    }
    // Writes what follows the last match, or the whole text when there was none.
    out.Append(copied, static_cast<size_t>(end - copied));
    out.Finish(result);
}

// After each removal the set is tried again from its first element, so its order can matter. For
// "aab", ["a", "ab"] removes "a" twice and gives 2, while ["ab", "a"] removes "a", then "ab", and
// gives 3.
int64_t String_TrimStartSet(const char* text, const ArrayData* set) {
    TrimSet strings;
    if (!strings.Read(set)) return -1;
    const char* p = text;
    const char* end = text + strlen(text);
    for (bool moved = true; moved;) {
        moved = false;
        for (size_t i = 0; i < strings.texts.size(); ++i) {
            const size_t n = strings.lengths[i];
            // The length test comes before memcmp so that the comparison stays inside the text. An
            // empty string must be skipped, as it would set moved without progress and the loop
            // would never end.
            if (n == 0 || static_cast<size_t>(end - p) < n || memcmp(p, strings.texts[i], n) != 0) continue;
            p += n;
            moved = true;
            break;
        }
    }
    return p - text;
}

// Mirrors the start trim, with e as the number of bytes still kept: "x,;" with [",", ";"] goes
// from 3 to 2 to 1. The text is bounded by length, not by a terminator.
int64_t String_TrimEndSet(const char* text, size_t length, const ArrayData* set) {
    TrimSet strings;
    if (!strings.Read(set)) return -1;
    size_t e = length;
    for (bool moved = true; moved;) {
        moved = false;
        for (size_t i = 0; i < strings.texts.size(); ++i) {
            const size_t n = strings.lengths[i];
            if (n == 0 || n > e || memcmp(text + e - n, strings.texts[i], n) != 0) continue;
            e -= n;
            moved = true;
            break;
        }
    }
    return static_cast<int64_t>(e);
}

// ---- the built-ins ----

void F_StringLower(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    MapCase(result, Arg_GetString(args, 0), CaseMap::Lower);
}

void F_StringUpper(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    MapCase(result, Arg_GetString(args, 0), CaseMap::Upper);
}

void F_StringLetters(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    KeepCharacters(result, Arg_GetString(args, 0), isalpha);
}

void F_StringDigits(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    KeepCharacters(result, Arg_GetString(args, 0), isdigit);
}

void F_StringLettersDigits(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(1);
    KeepCharacters(result, Arg_GetString(args, 0), isalnum);
}

void F_StringReplace(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(3);
    String_Replace(result, Arg_GetString(args, 0), Arg_GetString(args, 1), Arg_GetString(args, 2), false);
}

void F_StringReplaceAll(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(3);
    String_Replace(result, Arg_GetString(args, 0), Arg_GetString(args, 1), Arg_GetString(args, 2), true);
}

void F_StringTrim(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    static const TrimNames names = {"string_trim", "string_trim :: function expects either 1 or 2 arguments"};
    Trim(result, argc, args, TrimSide::Both, names);
}

void F_StringTrimStart(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    static const TrimNames names = {"string_trim_start",
                                    "string_trim_start:: function expects either 1 or 2 arguments"};
    Trim(result, argc, args, TrimSide::Start, names);
}

void F_StringTrimEnd(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    static const TrimNames names = {"string_trim_end", "string_trim_end :: function expects either 1 or 2 arguments"};
    Trim(result, argc, args, TrimSide::End, names);
}

void F_StringSplit(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    ArrayData* out = Array_NewResult(result);
    const char* text = Arg_GetString(args, 0);
    const char* delimiter = Arg_GetString(args, 1);
    const SplitOptions options(argc, args);
    const size_t n = strlen(delimiter);
    // With no cut possible the array holds the first argument alone. The remove-empty flag is not
    // applied on this path, so an empty text still gives one element.
    if ((options.maximumGiven && options.maximum <= 0) || n == 0) {
        StoreWhole(out, &args[0]);
        return;
    }
    const char* end = text + strlen(text);
    SplitInto(out, options.removeEmpty, [&](PieceSink& sink) {
        const char* piece = text;
        // A double, to compare directly with a real maximum: 1.5 still allows a second cut,
        // because 1 is below it.
        double splits = 0;
        // Stops once the splits are at least the maximum, which a NaN never is.
        while (!(splits >= options.maximum)) {
            const char* found = Utf8_FindFrom(piece, end, delimiter, n, nullptr);
            if (found == nullptr) break;
            sink.Add(piece, found);
            piece = found + n;
            // A cut counts even when its piece was dropped as empty: ",,a" with remove-empty and a
            // maximum of 1 gives just ",a".
            splits += 1;
        }
        // The rest after the last cut is a piece too, so "a," gives "a" and an empty string, and
        // "a,b,c" with a maximum of 1 gives "a" and "b,c".
        sink.Add(piece, end);
    });
}

void F_StringSplitExt(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args) {
    KW_ARGS_AT_LEAST(2);
    ArrayData* out = Array_NewResult(result);
    const char* text = Arg_GetString(args, 0);
    if (Value_Kind(&args[1]) != VALUE_ARRAY || args[1].arr == nullptr) {
        // result already holds the new array here, so after the report it stays an empty array.
        Error_ReportRuntime("string_split_ext :: argument 1 is not an array");
        return;
    }
    const SplitOptions options(argc, args);
    if (options.maximumGiven && options.maximum <= 0) {
        StoreWhole(out, &args[0]);
        return;
    }
    const ArrayData* set = args[1].arr;
    std::vector<const char*> delimiters(static_cast<size_t>(set->length));
    std::vector<size_t> lengths(static_cast<size_t>(set->length));
    for (int32_t i = 0; i < set->length; ++i) {
        // Elements are read like arguments, so a delimiter that is not a string is used in its
        // text form, whereas the trim sets reject such an element.
        delimiters[static_cast<size_t>(i)] = Arg_GetString(set->elements, i);
        lengths[static_cast<size_t>(i)] = strlen(delimiters[static_cast<size_t>(i)]);
    }
    const char* end = text + strlen(text);
    SplitInto(out, options.removeEmpty, [&](PieceSink& sink) {
        // piece is where the current piece began and moves only at a cut; p is the position being
        // tested.
        const char* piece = text;
        const char* p = text;
        double splits = 0;
        while (!(splits >= options.maximum)) {
            const size_t remaining = static_cast<size_t>(end - p);
            // Tells whether some non-empty delimiter is still short enough for the remaining
            // bytes. Once none is, no later position can match and the scan ends. This also ends
            // it at the terminator, and at once for a set that is empty or holds only empty
            // strings.
            bool fitted = false;
            size_t matched = 0;
            for (size_t d = 0; d < delimiters.size(); ++d) {
                const size_t n = lengths[d];
                if (n == 0 || n > remaining) continue;
                fitted = true;
                // The first match in array order wins, not the longest: "a--b" with ["-", "--"]
                // gives "a", "" and "b", but with ["--", "-"] it gives "a" and "b".
                if (memcmp(p, delimiters[d], n) == 0) {
                    matched = n;
                    break;
                }
            }
            if (!fitted) break;
            if (matched == 0) {
                // Moves a whole character, so delimiters are never tried in the middle of one.
                p += Utf8_Step(p);
                continue;
            }
            sink.Add(piece, p);
            p = piece = p + matched;
            splits += 1;
        }
        sink.Add(piece, end);
    });
}
