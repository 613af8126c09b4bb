// Machine-bound map files: an 80-character signature derived from the machine
// identifier, then the Base64 text of the map's JSON text and its zero byte.
// Only the machine that saved such a text loads it back.
#include "runner/function/DsSecure.h"

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "runner/base/Base64.h"
#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/function/Ds.h"
#include "runner/function/DsBuiltins.h"
#include "runner/function/DsJson.h"
#include "runner/function/DsTables.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/io/Digest.h"
#include "runner/io/FilePath.h"
#include "runner/io/Json.h"
#include "runner/os/Os.h"

namespace {

constexpr size_t kSignatureLength = 80;
// The signature mixes one character of the identifier into the hashed text:
// the character at this index chooses the position ...
constexpr int32_t kSignaturePositionIndex = 3;
// ... and the character at that position is combined with one of these,
// by the parity of the position.
constexpr int32_t kSignatureMixEven = 0x5C;
constexpr int32_t kSignatureMixOdd = 0x36;
// Save-area paths are resolved into a buffer of this size.
constexpr size_t kPathCapacity = 1024;
// The longest secure map text written or read: a signature and 192 MiB of
// JSON in Base64, far beyond the map of any saved game. A longer file is not
// read into memory at all, and a map whose text would be longer is not saved
// (it could not be loaded back).
constexpr size_t kSecureTextMaxBytes = size_t(256) << 20;

const char kNoMachineId[] = "NOT SUPPORTED";

DsSecureIo g_io = {};

// SHA-1 of the text and its zero byte: the zero byte is hashed too.
void Digest(const std::string& text, uint32_t out[5]) {
    Sha1Context sha;
    sha.Update(text.c_str(), text.size() + 1);
    sha.Final();
    memcpy(out, sha.hash, sizeof sha.hash);
}

// ---- files ----

bool ResolvePath(const char* name, char* path) {
    return g_io.resolveSavePath != nullptr && name != nullptr && g_io.resolveSavePath(name, path, kPathCapacity);
}

// The secure text of the map in the slot: signature then Base64 (a new engine
// block). Null, with the error reported, when the map nests deeper than its
// JSON text would read back or the text would be longer than a secure map
// file may be: nothing is saved then.
char* SecureText(int32_t slot) {
    char* json = DsJson_MapToText(slot);
    if (json == nullptr) {
        Json_ReportTooDeep(Builtin_GetName(g_CurrentBuiltin));
        return nullptr;
    }
    const char* body = json;
    size_t length = strlen(body);
    if (kSignatureLength + (length + 1 + 2) / 3 * 4 > kSecureTextMaxBytes) {
        Memory_Free(json, 0);
        Error_ReportRuntime("%s : the map's text of %zu bytes is longer than a secure map file may be",
                            Builtin_GetName(g_CurrentBuiltin), length);
        return nullptr;
    }
    size_t capacity = kSignatureLength + (length + 1 + 2) / 3 * 4 + 1;
    char* text = static_cast<char*>(Memory_Alloc(capacity, __FILE__, __LINE__, true));
    char* signature = DsMap_BuildSecureSignature();
    memcpy(text, signature, kSignatureLength);
    Memory_Free(signature, 0);
    Base64_Encode(reinterpret_cast<const uint8_t*>(body), length + 1, text + kSignatureLength,
                  capacity - kSignatureLength);
    Memory_Free(json, 0);
    return text;
}

// A map from the secure text's body (after the signature); its id or -1.
int32_t MapFromBody(const char* body, size_t bodyLength) {
    size_t capacity = 3 * bodyLength / 4 + 4;
    uint8_t* decoded = static_cast<uint8_t*>(Memory_Alloc(capacity, __FILE__, __LINE__, true));
    Base64_Decode(body, decoded, capacity, true);
    int32_t id = DsJson_MapFromText(reinterpret_cast<const char*>(decoded));
    Memory_Free(decoded, 0);
    return id;
}

void SetMapRef(RValue* result, int32_t id) {
    Value_Free(result);
    result->flags = 0;
    Value_InitRefTyped(result, REF_DS_MAP, id);
}

DS_BUILTIN(F_DsMapSecureSave) {
    Ds_ReturnNumber(result, 0);
    int32_t slot = Ds_ResolveArg(args, 0, DS_KIND_MAP, true);
    if (slot < 0) return;
    const char* name = Arg_GetString(args, 1);
    char path[kPathCapacity];
    if (!ResolvePath(name, path)) return;
    char* text = SecureText(slot);
    if (text == nullptr) return;
    // A new file renamed over the old one: a failed or cut-short write leaves
    // the previous save whole.
    // A write that fails says so on the debug console: a save the player
    // believes made and that is not there would otherwise go unnoticed.
    File_CreateParentDir(path);
    if (!File_WriteWhole(path, text, strlen(text))) {
        Console_Printf("ds_map_secure_save : could not write \"%s\", the previous file is kept\n", name);
    }
    Memory_Free(text, 0);
}

DS_BUILTIN(F_DsMapSecureLoad) {
    SetMapRef(result, -1);
    const char* name = Arg_GetString(args, 0);
    char path[kPathCapacity];
    if (!ResolvePath(name, path)) return;
    FILE* f = fopen(path, "rb");
    if (f == nullptr) return;
    // Only a plain file of a size a secure map text can have is read.
    struct stat info;
    const bool readable = fstat(fileno(f), &info) == 0 && S_ISREG(info.st_mode);
    const long size = readable ? static_cast<long>(info.st_size) : -1;
    if (size < static_cast<long>(kSignatureLength) || static_cast<size_t>(size) > kSecureTextMaxBytes) {
        fclose(f);
        return;
    }
    char* text = static_cast<char*>(Memory_Alloc(static_cast<size_t>(size) + 1, __FILE__, __LINE__, true));
    size_t got = fread(text, 1, static_cast<size_t>(size), f);
    fclose(f);
    if (got == static_cast<size_t>(size) && DsMap_CheckSecureSignature(text)) {
        SetMapRef(result, MapFromBody(text + kSignatureLength, got - kSignatureLength));
    }
    Memory_Free(text, 0);
}

DS_BUILTIN(F_DsMapSecureLoadBuffer) {
    SetMapRef(result, -1);
    int32_t buffer = Arg_GetRefChecked(args, 0, REF_BUFFER, nullptr, true, false);
    if (g_io.bufferSize == nullptr || g_io.bufferRead == nullptr) return;
    int64_t size = g_io.bufferSize(buffer);
    if (size < static_cast<int64_t>(kSignatureLength)) return;
    char signature[kSignatureLength + 1] = {};
    if (g_io.bufferRead(buffer, signature, kSignatureLength) != static_cast<int64_t>(kSignatureLength)) return;
    if (!DsMap_CheckSecureSignature(signature)) return;
    int64_t rest = size - static_cast<int64_t>(kSignatureLength);
    char* body = static_cast<char*>(Memory_Alloc(static_cast<size_t>(rest) + 1, __FILE__, __LINE__, true));
    int64_t got = g_io.bufferRead(buffer, body, rest);
    if (got > 0) SetMapRef(result, MapFromBody(body, static_cast<size_t>(got)));
    Memory_Free(body, 0);
}

DS_BUILTIN(F_DsMapSecureSaveBuffer) {
    Ds_ReturnNumber(result, 0);
    int32_t slot = Ds_ResolveArg(args, 0, DS_KIND_MAP, true);
    if (slot < 0) return;
    int32_t buffer = Arg_GetInt32(args, 1);
    char* text = SecureText(slot);
    if (text == nullptr) {
        Ds_ReturnNumber(result, -1);
        return;
    }
    Ds_ReturnNumber(result, g_io.bufferWriteText != nullptr ? g_io.bufferWriteText(buffer, text) : -1);
    Memory_Free(text, 0);
}

}  // namespace

// The runner's machine identifier, the one every part of it reads.
const char* DsSecure_MachineId() {
    static char id[256];
    const std::string machine = os::Os_GetMachineId();
    snprintf(id, sizeof id, "%s", machine.empty() ? kNoMachineId : machine.c_str());
    return id;
}

char* DsSecure_SignatureFor(const char* machineId) {
    std::string id = machineId != nullptr && machineId[0] != '\0' ? machineId : kNoMachineId;
    int32_t n = static_cast<int32_t>(id.size());
    int32_t p = static_cast<int8_t>(id[kSignaturePositionIndex % n]) % n;
    if (p < 0) p += n;  // a character above 127 reads negative
    int32_t mixed = static_cast<int8_t>(id[p]) ^ (p % 2 == 0 ? kSignatureMixEven : kSignatureMixOdd);
    char t[16];
    snprintf(t, sizeof t, "%03d", mixed);
    std::string s = id.substr(0, p) + t + id.substr(p);
    uint32_t a[5], b[5];
    Digest(s, a);
    Digest(t, b);
    char* out = static_cast<char*>(Memory_Alloc(kSignatureLength + 1, __FILE__, __LINE__, true));
    for (int i = 0; i < 5; ++i) snprintf(out + 16 * i, 17, "%08x%08x", a[i], b[i]);
    return out;
}

char* DsMap_BuildSecureSignature() { return DsSecure_SignatureFor(DsSecure_MachineId()); }

bool DsMap_CheckSecureSignature(const char* text) {
    char* signature = DsMap_BuildSecureSignature();
    bool same = strncmp(text, signature, kSignatureLength) == 0;
    Memory_Free(signature, 0);
    return same;
}

void DsMap_SetSecureIo(const DsSecureIo* io) { g_io = io != nullptr ? *io : DsSecureIo{}; }

namespace {

// The runner's own file layer and buffer table behind the secure map files.
bool ResolveSaveName(const char* name, char* path, size_t size) {
    // A refused name resolves to the empty text.
    return Path_ResolveSave(path, size, name) == 0 && path[0] != '\0';
}

int32_t WriteTextToBuffer(int32_t buffer, const char* text) {
    RValue value;
    Value_InitString(&value, text);
    int32_t status = Buffer_WriteById(buffer, eBuffer_Text, &value);
    Value_Free(&value);
    return status;
}

int64_t BufferSizeOf(int32_t buffer) {
    IBuffer* b = Buffer_GetByIndex(buffer);
    return b != nullptr ? b->size : -1;
}

int64_t ReadFromBuffer(int32_t buffer, void* out, int64_t n) {
    IBuffer* b = Buffer_GetByIndex(buffer);
    if (b == nullptr || n <= 0) return 0;
    if (n > INT32_MAX) n = INT32_MAX;
    return b->ReadBytes(out, 1, static_cast<int32_t>(n));
}

const DsSecureIo kRunnerSecureIo = {ResolveSaveName, WriteTextToBuffer, BufferSizeOf, ReadFromBuffer};

}  // namespace

void DsSecure_InstallRunnerIo() { DsMap_SetSecureIo(&kRunnerSecureIo); }

void DsSecure_RegisterBuiltins() {
    Builtin_Register("ds_map_secure_save", F_DsMapSecureSave, 2);
    Builtin_Register("ds_map_secure_load", F_DsMapSecureLoad, 1);
    Builtin_Register("ds_map_secure_load_buffer", F_DsMapSecureLoadBuffer, 1);
    Builtin_Register("ds_map_secure_save_buffer", F_DsMapSecureSaveBuffer, 2);
}
