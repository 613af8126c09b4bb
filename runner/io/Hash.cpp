#include "runner/io/Hash.h"

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "runner/base/Base64.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/io/Digest.h"
#include "runner/io/FilePath.h"

namespace {

// The next code point of UTF-8 text at *p, advancing past it. A byte that
// starts no valid sequence stands for itself.
uint32_t NextCodePoint(const unsigned char** p) {
    const unsigned char* s = *p;
    uint32_t c = s[0];
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (c >= 0xF8) extra = 0;
    for (int i = 1; i <= extra; ++i) {
        if ((s[i] & 0xC0) != 0x80) {
            *p = s + 1;
            return c;
        }
    }
    if (extra == 0) {
        *p = s + 1;
        return c;
    }
    uint32_t cp = c & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) cp = (cp << 6) | (s[i] & 0x3F);
    *p = s + extra + 1;
    return cp;
}

// Feeds the text's 16-bit units, little-endian: a code point below U+10000 is
// one unit; above, its low 16 bits and then the rest.
template <typename Digest>
void FeedUnits(Digest& digest, const char* text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        uint32_t cp = NextCodePoint(&p);
        uint8_t unit[2] = {static_cast<uint8_t>(cp), static_cast<uint8_t>(cp >> 8)};
        digest.Update(unit, 2);
        if (cp >= 0x10000) {
            uint8_t high[2] = {static_cast<uint8_t>(cp >> 16), static_cast<uint8_t>(cp >> 24)};
            digest.Update(high, 2);
        }
    }
}

void SetString(RValue* result, const char* text) {
    Value_Free(result);
    Value_InitString(result, text);
}

void ResultMd5(RValue* result, Md5Context& md5) {
    md5.Final();
    char text[33];
    md5.ToText(text);
    SetString(result, text);
}

void ResultSha1(RValue* result, Sha1Context& sha) {
    sha.Final();
    char text[41];
    sha.ToText(text);
    SetString(result, text);
}

// A file goes to the digest in pieces of this many bytes, so that a file of
// any length is hashed without being held in memory.
constexpr size_t kFilePiece = 2048;
constexpr size_t kFileReadBuffer = 65536;

// Feeds the file from the save area, else from the bundle folder: its length
// taken at the open, in pieces until that length is used up or a read gives
// nothing (a file that shrank meanwhile gives what was there). False when the
// file is in neither place or does not open. A file of the game's folder goes
// piece by piece too: the same digest as one whole-file buffer would give, also
// for a file too large for a buffer (over 2 GiB), which would otherwise hash
// to the empty text of a missing file.
template <typename Digest>
bool FeedFile(Digest& digest, const char* name) {
    std::string path;
    if (File_ExistsInSave(name)) {
        path = Path_ResolveSave(name);
    } else if (File_Exists(name)) {
        path = Path_ResolveBundle(name);
    } else {
        return false;
    }
    FILE* file = File_OpenUtf8(path.c_str(), "rb");
    if (file == nullptr) return false;
    // Reads from the system in larger blocks than the pieces.
    setvbuf(file, nullptr, _IOFBF, kFileReadBuffer);
    struct stat info;
    uint64_t left = fstat(fileno(file), &info) == 0 && info.st_size > 0 ? uint64_t(info.st_size) : 0;
    uint8_t piece[kFilePiece];
    while (left > 0) {
        const size_t got = fread(piece, 1, left < kFilePiece ? size_t(left) : kFilePiece, file);
        if (got == 0) break;
        digest.Update(piece, got);
        left -= got;
    }
    fclose(file);
    return true;
}

#define BUILTIN(name) void name(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args)

BUILTIN(F_Md5StringUtf8) {
    const char* text = Arg_GetString(args, 0);
    Md5Context md5;
    md5.Update(text, strlen(text));
    ResultMd5(result, md5);
}

BUILTIN(F_Md5StringUnicode) {
    Md5Context md5;
    FeedUnits(md5, Arg_GetString(args, 0));
    ResultMd5(result, md5);
}

BUILTIN(F_Md5File) {
    Md5Context md5;
    if (FeedFile(md5, Arg_GetString(args, 0))) ResultMd5(result, md5);
    else SetString(result, "");
}

BUILTIN(F_Sha1StringUtf8) {
    const char* text = Arg_GetString(args, 0);
    Sha1Context sha;
    sha.Update(text, strlen(text));
    ResultSha1(result, sha);
}

BUILTIN(F_Sha1StringUnicode) {
    Sha1Context sha;
    FeedUnits(sha, Arg_GetString(args, 0));
    ResultSha1(result, sha);
}

BUILTIN(F_Sha1File) {
    Sha1Context sha;
    if (FeedFile(sha, Arg_GetString(args, 0))) ResultSha1(result, sha);
    else SetString(result, "");
}

BUILTIN(F_Base64Encode) {
    const char* text = Arg_GetString(args, 0);
    size_t length = strlen(text);
    size_t capacity = (length + 2) / 3 * 4 + 1;
    char* out = static_cast<char*>(MEM_ALLOC_RAW(capacity));
    if (Base64_Encode(reinterpret_cast<const uint8_t*>(text), length, out, capacity) < 0) out[0] = '\0';
    SetString(result, out);
    MEM_FREE(out);
}

BUILTIN(F_Base64Decode) {
    const char* text = Arg_GetString(args, 0);
    size_t capacity = Base64_DecodedLength(text) + 1;
    uint8_t* out = static_cast<uint8_t*>(MEM_ALLOC(capacity));
    // Text mode ends the bytes with a zero; the string stops at the first zero.
    Base64_Decode(text, out, capacity, true);
    SetString(result, reinterpret_cast<const char*>(out));
    MEM_FREE(out);
}

#undef BUILTIN

}  // namespace

void Hash_RegisterBuiltins() {
    Builtin_Register("md5_string_utf8", F_Md5StringUtf8, 1);
    Builtin_Register("md5_string_unicode", F_Md5StringUnicode, 1);
    Builtin_Register("md5_file", F_Md5File, 1);
    Builtin_Register("sha1_string_utf8", F_Sha1StringUtf8, 1);
    Builtin_Register("sha1_string_unicode", F_Sha1StringUnicode, 1);
    Builtin_Register("sha1_file", F_Sha1File, 1);
    Builtin_Register("base64_encode", F_Base64Encode, 1);
    Builtin_Register("base64_decode", F_Base64Decode, 1);
}
