// The buffer built-ins game code calls. Bad buffer arguments raise runtime
// errors; refused value operations give their status.
#include <string.h>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferAsync.h"
#include "runner/io/BufferGraphics.h"
#include "runner/io/BufferManager.h"

namespace {

// The largest alignment buffer_create accepts (requests above 512 are reduced
// modulo 512 by the buffer).
constexpr int32_t kMaxRequestedAlignment = 1024;

// Frees the old value first, because built-ins often store a default and then the real answer in
// the same result, and the value replaced may own memory.
void SetRef(RValue* result, int32_t index) {
    Value_Free(result);
    Value_InitRefTyped(result, REF_BUFFER, index);
}

void SetReal(RValue* result, double d) {
    Value_Free(result);
    Value_InitReal(result, d);
}

void SetBool(RValue* result, bool b) {
    Value_Free(result);
    Value_InitBool(result, b ? 1 : 0);
}

// The buffer named by argument i: the reference conversion reports an index
// outside the table; an empty slot reports "Illegal Buffer Index %d". Null
// after a report.
IBuffer* BufferArg(RValue* args, int i, int32_t* indexOut = nullptr) {
    int32_t index = Arg_GetRef(args, i, REF_BUFFER, Buffer_SlotCount(), nullptr, false, false);
    // Stored before the range test, so the caller gets the index even when the function answers
    // null.
    if (indexOut != nullptr) *indexOut = index;
    // Silent on purpose of the rule above: the conversion has already reported this index, and a
    // second message here would double it.
    if (index < 0 || index >= Buffer_SlotCount()) return nullptr;
    IBuffer* buffer = Buffer_GetByIndex(index);
    if (buffer == nullptr) Error_ReportRuntime("Illegal Buffer Index %d", index);
    return buffer;
}

// The index of the buffer argument i, through the reference conversion, which
// reports an index outside the table; the caller reports an empty slot in its
// own words. False after the conversion's report.
bool BufferIndexInTable(RValue* args, int i, int32_t* index) {
    *index = Arg_GetRef(args, i, REF_BUFFER, Buffer_SlotCount(), nullptr, false, false);
    return *index >= 0 && *index < Buffer_SlotCount();
}

// The same without any report: for the built-ins that answer -1 or false.
// Numbers, numeric strings, integers, bools and buffer references name a
// slot; anything else names none.
IBuffer* BufferArgQuiet(const RValue* arg) {
    // Held in 64 bits so that a large number stays large until the range test, and started at -1,
    // which names no slot.
    int64_t index = -1;
    switch (Value_Kind(arg)) {
    case VALUE_REAL:
    // Bools keep their value in the real field, so both kinds share this path. A fraction is cut
    // off: 2.9 names slot 2.
    case VALUE_BOOL: index = Real_TruncateInt64(arg->real); break;
    case VALUE_INT32:
    // The low 32 bits are read as a signed number, so 0xFFFFFFFF gives -1 and names no slot.
    case VALUE_INT64: index = static_cast<int32_t>(arg->bits & 0xFFFFFFFFu); break;
    case VALUE_REF:
        // A reference to another kind of resource names no buffer, even when a buffer happens to
        // have the same index.
        if (Value_RefType(arg) != REF_BUFFER) return nullptr;
        index = Value_RefIndex(arg);
        break;
    case VALUE_STRING: {
        double d = 0;
        const char* text = arg->str != nullptr ? arg->str->text : nullptr;
        // Text that does not parse as a number answers null here, instead of leaving d at 0 and
        // naming slot 0.
        if (text == nullptr || !String_ParseNumber(text, &d)) return nullptr;
        index = Real_TruncateInt64(d);
        break;
    }
    default: return nullptr;
    }
    // Must come before the narrowing cast: 4294967296 would turn into 0 and wrongly name the first
    // slot.
    if (index < 0 || index > INT32_MAX) return nullptr;
    return Buffer_GetByIndex(static_cast<int32_t>(index));
}

#define BUILTIN(name) void name(RValue* result, ZBObjectBase*, ZBObjectBase*, int argc, RValue* args)

BUILTIN(F_BufferCreate) {
    (void)argc;
    // The failure answer is a plain number, stored first so that each refusal below can simply
    // return; success replaces it with a buffer reference.
    SetReal(result, -1);
    int32_t size = Arg_GetInt32(args, 0);
    int32_t type = Arg_GetInt32(args, 1);
    int32_t alignment = Arg_GetInt32(args, 2);
    // Size 0 is accepted; only negative sizes and those above kBufferMaxSize are refused.
    if (size < 0 || size > kBufferMaxSize) {
        Error_ReportRuntime("buffer_create: Illegal size %d", size);
        return;
    }
    // 1 and 1024 are both accepted, 0 and 1025 are not.
    if (alignment < 1 || alignment > kMaxRequestedAlignment) {
        Error_ReportRuntime("buffer_create: Illegal alignment size %d", alignment);
        return;
    }
    int32_t index = Buffer_Create(size, type, alignment);
    if (index >= 0) SetRef(result, index);
}

BUILTIN(F_BufferDelete) {
    (void)result;
    (void)argc;
    int32_t index = -1;
    if (!BufferIndexInTable(args, 0, &index)) return;
    // An empty slot does nothing.
    IBuffer* buffer = Buffer_GetByIndex(index);
    if (buffer == nullptr) return;
    // Pending loads and the sounds that play from its bytes keep it alive.
    const int32_t users = buffer->refCount + buffer->audioRefCount;
    if (users > 0) {
        Error_ReportRuntime("Cannot delete buffer, it's in use by %d others", users);
        return;
    }
    Buffer_Delete(index);
}

BUILTIN(F_BufferWrite) {
    (void)argc;
    SetReal(result, -1);
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    int32_t kind = Arg_GetInt32(args, 1);
    // Only undefined is turned away here; other kinds are left to Write, whose status becomes the
    // answer. The message counts arguments from 1, so args[2] is its argument 3.
    if (Value_Kind(&args[2]) == VALUE_UNDEFINED) {
        Error_ReportRuntime("%s: argument 3 incorrect type (%s) expecting a Number (ZBGR)",
                            Builtin_GetName(g_CurrentBuiltin), Value_KindName(&args[2]));
        return;
    }
    SetReal(result, buffer->Write(kind, &args[2]));
}

BUILTIN(F_BufferRead) {
    (void)argc;
    SetReal(result, 0);
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    int32_t kind = Arg_GetInt32(args, 1);
    int32_t status = buffer->Read(kind, result);
    // A read past the end is recognised by a negative status together with -3 left in the result.
    // Both are needed: the status keeps a stored value of -3 that was read successfully from being
    // taken for the marker.
    if (status < 0 && Value_Kind(result) == VALUE_REAL && result->real == -3.0) {
        // Replaced before the report, since a raised error may not come back and the script must
        // not see the marker.
        SetReal(result, 0);
        Error_ReportRuntime("Attempting to read from outside the buffer, returning 0");
    }
}

BUILTIN(F_BufferPoke) {
    (void)result;
    (void)argc;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    buffer->Poke(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), &args[3]);
}

// The buffer writes the value straight into the result. After a bad buffer argument the result is
// left as it came in.
BUILTIN(F_BufferPeek) {
    (void)argc;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    buffer->Peek(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), result);
}

BUILTIN(F_BufferSeek) {
    (void)argc;
    SetReal(result, -1);
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    // Replaces the -1 with whatever Seek returns, so -1 from the line above stands only for a bad
    // buffer argument.
    SetReal(result, buffer->Seek(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)));
}

BUILTIN(F_BufferSave) {
    (void)argc;
    SetReal(result, 0);
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    // Offset 0 and size -1 stand for the whole content. The answer stays 0 whatever Save returns.
    buffer->Save(Arg_GetString(args, 1), 0, -1);
}

BUILTIN(F_BufferSaveExt) {
    (void)result;
    (void)argc;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    buffer->Save(Arg_GetString(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3));
}

// The buffer is filled before it gets a slot, so a failed load uses up no index. Failure gives a
// console line and -1, not a runtime error, and game code can test for it.
BUILTIN(F_BufferLoad) {
    (void)argc;
    SetReal(result, -1);
    const char* name = Arg_GetString(args, 0);
    IBuffer* buffer = new Buffer_Standard();
    if (!buffer->Load(name, 0, -1, 0)) {
        // Until Buffer_Adopt takes it, the object belongs to this function and has to be deleted
        // here.
        delete buffer;
        Console_Printf("ERROR!!! :: Failed to open file: %s for buffer_load()\n", name);
        return;
    }
    SetRef(result, Buffer_Adopt(buffer));
}

BUILTIN(F_BufferLoadExt) {
    (void)result;
    (void)argc;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    // Reads the whole file from its start into a buffer that exists already; argument 2 is where
    // in the buffer the bytes go.
    buffer->Load(Arg_GetString(args, 1), 0, -1, Arg_GetInt32(args, 2));
}

BUILTIN(F_BufferLoadPartial) {
    (void)result;
    (void)argc;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    // The general form of the call in buffer_load_ext: arguments 2 and 3 choose the part of the
    // file, in place of 0 and -1, and argument 4 the place in the buffer.
    buffer->Load(Arg_GetString(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4));
}

// Source and destination are looked up in separate steps so that each reports an empty slot in its
// own words; the destination is argument 3, after the source's offset and size.
BUILTIN(F_BufferCopy) {
    (void)argc;
    SetReal(result, 0);
    int32_t sourceIndex = -1;
    if (!BufferIndexInTable(args, 0, &sourceIndex)) return;
    IBuffer* source = Buffer_GetByIndex(sourceIndex);
    if (source == nullptr) {
        Error_ReportRuntime("Illegal Source Buffer Index %d", sourceIndex);
        return;
    }
    int32_t destinationIndex = -1;
    if (!BufferIndexInTable(args, 3, &destinationIndex)) return;
    IBuffer* destination = Buffer_GetByIndex(destinationIndex);
    if (destination == nullptr) {
        Error_ReportRuntime("Illegal Destination Buffer Index %d", destinationIndex);
        return;
    }
    // Compares the objects, after both lookups have shown them to exist, so two null pointers
    // cannot pass for the same buffer.
    if (source == destination) {
        Error_ReportRuntime("Source and Destination buffers can't be the same");
        return;
    }
    source->CopyTo(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), destination, Arg_GetInt32(args, 4), true);
}

// Offset wrapped into 0 .. size - 1 (a negative offset counts from the end).
int64_t WrapNegative(int64_t offset, int64_t size) {
    // A non-negative offset is returned unchanged even beyond the size, and size 0 returns early
    // because the modulo below would divide by zero.
    if (offset >= 0 || size <= 0) return offset;
    // With size 10, offset -3 gives 7 and -13 gives 7 too, as -13 % 10 is -3 in C++. The outer
    // modulo is for exact multiples: -10 gives 10 and then 0.
    return (size + offset % size) % size;
}

BUILTIN(F_BufferCopyStride) {
    (void)argc;
    SetReal(result, 0);
    int32_t sourceIndex = Arg_GetInt32(args, 0);
    IBuffer* source = Buffer_GetByIndex(sourceIndex);
    if (source == nullptr) {
        Error_ReportRuntime("Illegal Source Buffer Index %d", sourceIndex);
        return;
    }
    // Offsets, strides and counts are held in 64 bits because the products below can pass the
    // int32_t range; two 32-bit factors cannot overflow an int64_t.
    int64_t sourceOffset = WrapNegative(Arg_GetInt32(args, 1), source->size);
    int64_t size = Arg_GetInt32(args, 2);
    int64_t sourceStride = Arg_GetInt32(args, 3);
    int64_t count = Arg_GetInt32(args, 4);
    if (size < 0) {
        Error_ReportRuntime("Size cannot be a negative number");
        return;
    }
    if (count < 0) {
        Error_ReportRuntime("Count cannot be a negative number");
        return;
    }
    int32_t destinationIndex = Arg_GetInt32(args, 5);
    IBuffer* destination = Buffer_GetByIndex(destinationIndex);
    if (destination == nullptr) {
        Error_ReportRuntime("Illegal Destination Buffer Index %d", destinationIndex);
        return;
    }
    if (source == destination) {
        Error_ReportRuntime("Source and Destination buffers can't be the same");
        return;
    }
    // Must precede the growth sum, where a count of 0 would give (0 - 1) * stride and a block that
    // does not exist.
    if (size == 0 || count == 0) return;
    int64_t destinationOffset = WrapNegative(Arg_GetInt32(args, 6), destination->size);
    int64_t destinationStride = Arg_GetInt32(args, 7);
    if (destination->type == eBuffer_Grow) {
        int64_t first = destinationOffset;
        int64_t last = destinationOffset + (count - 1) * destinationStride;
        // With offset 0, size 8, stride 16 and count 3, the last block starts at 32 and the end is
        // 40. A negative stride puts the first block farthest out, hence the larger of the two
        // starts.
        int64_t end = (first > last ? first : last) + size;
        // Growth happens once, before the copy. If the end lies above kBufferMaxSize, the buffer
        // keeps its size and the loop below stops at the first byte that does not fit.
        if (end > destination->size && end <= kBufferMaxSize) destination->Resize(static_cast<int32_t>(end));
    }
    const bool sourceWrap = source->type == eBuffer_Wrap;
    const bool destinationWrap = destination->type == eBuffer_Wrap;
    for (int64_t block = 0; block < count; ++block) {
        // Goes byte by byte because a single block can cross the end of a wrap buffer, on either
        // side, and has to continue at its start.
        for (int64_t i = 0; i < size; ++i) {
            int64_t s = sourceOffset + block * sourceStride + i;
            int64_t d = destinationOffset + block * destinationStride + i;
            if (s < 0 || s >= source->size) {
                // Without wrapping, the first byte outside the source ends the whole copy, not
                // just this block; bytes copied so far stay.
                if (!sourceWrap || source->size <= 0) return;
                // In a buffer of 10 bytes, 12 becomes 2 and -3 becomes 7; adding the size before
                // the second modulo is what makes the negative case come out in range.
                s = ((s % source->size) + source->size) % source->size;
            }
            if (d < 0 || d >= destination->size) {
                if (!destinationWrap || destination->size <= 0) return;
                d = ((d % destination->size) + destination->size) % destination->size;
            }
            destination->data[d] = source->data[s];
            // Raised with each byte written, so it is right even when the copy stops early.
            // Writing position 9 needs a used size of 10, and a write below the used size changes
            // nothing.
            if (d + 1 > destination->usedSize) destination->usedSize = static_cast<int32_t>(d + 1);
        }
    }
}

BUILTIN(F_BufferExists) {
    (void)argc;
    // Uses the quiet lookup because asking about a deleted or foreign value is the normal use, and
    // an error would defeat the question.
    SetBool(result, BufferArgQuiet(&args[0]) != nullptr);
}

BUILTIN(F_BufferGetType) {
    (void)argc;
    IBuffer* buffer = BufferArgQuiet(&args[0]);
    // -1 answers for a value that names no buffer, without an error, unlike buffer_get_size, which
    // reports it.
    SetReal(result, buffer != nullptr ? buffer->type : -1);
}

BUILTIN(F_BufferGetAlignment) {
    (void)argc;
    IBuffer* buffer = BufferArgQuiet(&args[0]);
    SetReal(result, buffer != nullptr ? buffer->alignment : -1);
}

BUILTIN(F_BufferFill) {
    (void)result;
    (void)argc;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    // The script's order differs from Fill's: argument 4 goes in ahead of argument 2, and the
    // value is passed as it is, for the buffer to convert.
    buffer->Fill(Arg_GetInt32(args, 1), Arg_GetInt32(args, 4), Arg_GetInt32(args, 2), &args[3], -1, true);
}

BUILTIN(F_BufferGetSize) {
    (void)argc;
    SetReal(result, -1);
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer != nullptr) SetReal(result, buffer->size);
}

BUILTIN(F_BufferTell) {
    (void)argc;
    SetReal(result, -1);
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer != nullptr) SetReal(result, buffer->position);
}

BUILTIN(F_BufferResize) {
    (void)result;
    (void)argc;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    buffer->Resize(Arg_GetInt32(args, 1));
}

BUILTIN(F_BufferMd5) {
    (void)argc;
    IBuffer* buffer = BufferArg(args, 0);
    // The buffer writes the digest into the result itself; after a bad buffer argument the result
    // stays untouched. The other checksums and the base64 encoding work the same way.
    if (buffer != nullptr) buffer->Md5(result, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

BUILTIN(F_BufferSha1) {
    (void)argc;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer != nullptr) buffer->Sha1(result, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

BUILTIN(F_BufferCrc32) {
    (void)argc;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer != nullptr) buffer->Crc32(result, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

BUILTIN(F_BufferBase64Encode) {
    (void)argc;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer != nullptr) buffer->Base64Encode(result, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

BUILTIN(F_BufferBase64Decode) {
    (void)argc;
    // The failure answer is a reference with the invalid index, not the number -1 that buffer_load
    // gives.
    SetRef(result, kBufferInvalidIndex);
    IBuffer* buffer = new Buffer_Standard();
    // Decodes into a buffer that has no slot yet, so text that cannot be decoded costs a delete
    // and no index.
    if (!buffer->Base64Decode(Arg_GetString(args, 0), 0, -1)) {
        delete buffer;
        return;
    }
    SetRef(result, Buffer_Adopt(buffer));
}

BUILTIN(F_BufferBase64DecodeExt) {
    (void)result;
    (void)argc;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    // Writes into an existing buffer at the offset in argument 2; no outcome is handed to the
    // script.
    buffer->Base64Decode(Arg_GetString(args, 1), Arg_GetInt32(args, 2), -1);
}

BUILTIN(F_BufferSizeof) {
    (void)argc;
    SetReal(result, Buffer_KindSize(Arg_GetInt32(args, 0)));
}

BUILTIN(F_BufferGetAddress) {
    (void)argc;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    // The old value is released before the fields are written by hand. The pointer is the buffer's
    // own storage, not a copy, so it is good only while the buffer lives and keeps this block.
    Value_Free(result);
    result->kind = VALUE_PTR;
    result->flags = 0;
    result->ptr = buffer->data;
}

BUILTIN(F_BufferGetUsedSize) {
    (void)argc;
    SetReal(result, -1);
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer != nullptr) SetReal(result, buffer->usedSize);
}

BUILTIN(F_BufferSetUsedSize) {
    (void)result;
    (void)argc;
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    int32_t used = Arg_GetInt32(args, 1);
    if (used < 0) {
        Error_ReportRuntime("Illegal size passed to buffer_set_used_size %d", used);
        return;
    }
    // With size 100 and 40 bytes used, a request for 500 is cut to 100 and sets that, while 20
    // leaves the 40 in place. The used size thus stays within the buffer.
    if (used > buffer->size) used = buffer->size;
    if (used > buffer->usedSize) buffer->usedSize = used;
}

// A new buffer of the source's type and alignment over a block of bytes the
// engine allocator gave; a fast buffer copies them, so the block is freed.
void ResultFromBlock(RValue* result, const IBuffer* source, uint8_t* block, int32_t length) {
    // Takes over the block on each path. An empty outcome frees it and leaves the result alone, so
    // the caller must have stored the invalid reference beforehand.
    if (block == nullptr || length <= 0) {
        if (block != nullptr) MEM_FREE(block);
        return;
    }
    int32_t index = Buffer_CreateFromMemory(block, length, true, source->type, source->alignment);
    // The other types go on using the block as their storage, so freeing it for them would leave
    // the new buffer with released memory.
    if (source->type == eBuffer_Fast) MEM_FREE(block);
    SetRef(result, index);
}

BUILTIN(F_BufferCompress) {
    (void)argc;
    // Stored first, as ResultFromBlock writes a result only when there are bytes to hold.
    SetRef(result, kBufferInvalidIndex);
    int32_t index = -1;
    if (!BufferIndexInTable(args, 0, &index)) return;
    IBuffer* buffer = Buffer_GetByIndex(index);
    if (buffer == nullptr) {
        Error_ReportRuntime("Error in buffer_compress(): Illegal Buffer Index");
        return;
    }
    int32_t length = 0;
    // Works on the part of the buffer given by arguments 1 and 2 and hands back a separate block;
    // its length comes through the pointer, started at 0 so that no block also means no bytes.
    uint8_t* block = buffer->Compress(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), &length);
    ResultFromBlock(result, buffer, block, length);
}

BUILTIN(F_BufferDecompress) {
    (void)argc;
    SetRef(result, kBufferInvalidIndex);
    int32_t index = -1;
    if (!BufferIndexInTable(args, 0, &index)) return;
    IBuffer* buffer = Buffer_GetByIndex(index);
    if (buffer == nullptr) {
        Error_ReportRuntime("Error in buffer_decompress(): Illegal Buffer Index");
        return;
    }
    int32_t length = 0;
    // Takes no range, unlike buffer_compress. The new buffer gets the type and alignment of the
    // compressed one.
    uint8_t* block = buffer->Decompress(&length);
    ResultFromBlock(result, buffer, block, length);
}

#undef BUILTIN

}  // namespace

void Buffer_RegisterBuiltins() {
    Buffer_FrameMutex();
    // The number is the argument count and bounds what a built-in may read from args:
    // buffer_copy_stride uses args[7] and is registered with 8. Code that reads a further argument
    // needs a higher count here.
    Builtin_Register("buffer_create", F_BufferCreate, 3);
    Builtin_Register("buffer_delete", F_BufferDelete, 1);
    Builtin_Register("buffer_write", F_BufferWrite, 3);
    Builtin_Register("buffer_read", F_BufferRead, 2);
    Builtin_Register("buffer_poke", F_BufferPoke, 4);
    Builtin_Register("buffer_peek", F_BufferPeek, 3);
    Builtin_Register("buffer_seek", F_BufferSeek, 3);
    Builtin_Register("buffer_save", F_BufferSave, 2);
    Builtin_Register("buffer_save_ext", F_BufferSaveExt, 4);
    Builtin_Register("buffer_load", F_BufferLoad, 1);
    Builtin_Register("buffer_load_ext", F_BufferLoadExt, 3);
    Builtin_Register("buffer_load_partial", F_BufferLoadPartial, 5);
    // The asynchronous built-ins are registered from within this list, as are the graphics and
    // vertex copy ones below, so a caller needs this one function for them all.
    AsyncBuffer_RegisterBuiltins();
    Builtin_Register("buffer_copy", F_BufferCopy, 5);
    Builtin_Register("buffer_copy_stride", F_BufferCopyStride, 8);
    Builtin_Register("buffer_exists", F_BufferExists, 1);
    Builtin_Register("buffer_get_type", F_BufferGetType, 1);
    Builtin_Register("buffer_get_alignment", F_BufferGetAlignment, 1);
    Builtin_Register("buffer_fill", F_BufferFill, 5);
    Builtin_Register("buffer_get_size", F_BufferGetSize, 1);
    Builtin_Register("buffer_tell", F_BufferTell, 1);
    Builtin_Register("buffer_resize", F_BufferResize, 2);
    Builtin_Register("buffer_md5", F_BufferMd5, 3);
    Builtin_Register("buffer_sha1", F_BufferSha1, 3);
    Builtin_Register("buffer_crc32", F_BufferCrc32, 3);
    Builtin_Register("buffer_base64_encode", F_BufferBase64Encode, 3);
    Builtin_Register("buffer_base64_decode", F_BufferBase64Decode, 1);
    Builtin_Register("buffer_base64_decode_ext", F_BufferBase64DecodeExt, 3);
    Builtin_Register("buffer_sizeof", F_BufferSizeof, 1);
    Builtin_Register("buffer_get_address", F_BufferGetAddress, 1);
    Buffer_RegisterGraphicsBuiltins();
    Builtin_Register("buffer_get_used_size", F_BufferGetUsedSize, 1);
    Builtin_Register("buffer_set_used_size", F_BufferSetUsedSize, 2);
    Buffer_RegisterVertexCopyBuiltins();
    Builtin_Register("buffer_compress", F_BufferCompress, 3);
    Builtin_Register("buffer_decompress", F_BufferDecompress, 1);
}
