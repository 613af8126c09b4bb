/*
 * Implements the file, folder, file-name, command-line and CSV functions that game code calls by
 * name. Open files live in two fixed tables, one for binary and one for text, and a handle is an
 * index into its table, so the same number can be valid in both. Reading looks in the save area
 * and then the bundle, while text writing, deleting, renaming and creating resolve to the save
 * area. File_RegisterBuiltins clears the tables and registers the functions; File_SaveAndClose
 * writes out the binary files, and File_Shutdown then drops whatever else one game left open.
 */
#include "runner/io/FileBuiltins.h"

#include <ctype.h>
#include <dirent.h>
#include <fnmatch.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Ds.h"
#include "runner/io/FileBuffered.h"
#include "runner/io/FilePath.h"
#include "runner/io/HighScore.h"
#include "runner/io/IniFile.h"
#include "runner/io/Json.h"
#include "runner/io/SaveArea.h"
#include "runner/io/Unzip.h"
#include "runner/net/HttpResult.h"
#include "runner/io/TempFolder.h"
#include "runner/run/Support.h"

namespace {

// Handles run from 1 to kFileSlots - 1; slot 0 is never given out.
constexpr int kFileSlots = 32;

// Attribute bits as game code sees them.
constexpr int kAttrReadOnly = 1;
constexpr int kAttrHidden = 2;
constexpr int kAttrFolder = 16;
constexpr int kAttrArchive = 32;
// 0x37 is 1 + 2 + 4 + 16 + 32. AttributesOf never sets the bit 4, so a request for it alone
// matches nothing.
constexpr int kAttrMask = 0x37;

// The slot owns file, which is released through BufferedFile_Close. name holds the resolved path,
// not the name the game gave, so that file_bin_rewrite can open the same place again.
struct BinarySlot {
    int state = 0;  // 0 free, 1 open
    std::string name;
    int mode = 0;  // 0 read, 1 write, 2 read and write
    BufferedFile* file = nullptr;
};

// The state also decides which functions accept the handle: TextSlotIn compares it with 1 for
// reading and 2 for writing. The slot owns file.
struct TextSlot {
    int state = 0;  // 0 free, 1 open for reading, 2 open for writing
    std::string name;
    BufferedFile* file = nullptr;
};

BinarySlot g_BinaryFiles[kFileSlots];
TextSlot g_TextFiles[kFileSlots];

// A search is a list of names gathered in full by file_find_first, so files made or removed later
// do not change it. index is the entry handed out last, or names.size() once the search has run
// out.
struct FindState {
    bool active = false;
    size_t index = 0;
    std::vector<std::string> names;
};
FindState g_Find;

std::vector<std::string> g_Parameters;

constexpr const char* kTooManyFiles = "Cannot open another file (maximum exceeded).";

void SetReal(RValue* result, double d) { Value_SetReal(result, d); }
// Passes a C string, so a text holding a zero byte is cut there.
void SetText(RValue* result, const std::string& text) { Value_AssignString(result, text.c_str()); }

// The save-area path when the name is there, else the bundle path when it is
// there, else empty.
std::string FoundPath(const char* name) {
    // The save area wins, so a saved copy hides the bundle file of the same name.
    if (File_ExistsInSave(name)) return Path_ResolveSave(name);
    if (File_Exists(name)) return Path_ResolveBundle(name);
    return std::string();
}

// ---- binary files ----

BinarySlot* BinarySlotOpen(RValue* args) {
    int32_t handle = Arg_GetInt32(args, 0);
    // The range is tested before the table is indexed. The null result carries no error: each
    // caller reports its own message.
    if (handle < 1 || handle >= kFileSlots || g_BinaryFiles[handle].state != 1) return nullptr;
    return &g_BinaryFiles[handle];
}

void F_FileBinOpen(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    // -1 is stored first, so each early return below reports failure without setting the result
    // again.
    SetReal(result, -1);
    std::string name = Arg_GetString(args, 0);
    int32_t mode = Arg_GetInt32(args, 1);
    int handle = 1;
    while (handle < kFileSlots && g_BinaryFiles[handle].state != 0) ++handle;
    if (handle == kFileSlots) {
        Error_ReportRuntime("%s", kTooManyFiles);
        return;
    }
    BinarySlot& slot = g_BinaryFiles[handle];
    if (slot.file != nullptr) {
        BufferedFile_Close(slot.file);
        slot.file = nullptr;
    }
    std::string path;
    if (File_ExistsInSave(name.c_str())) {
        path = Path_ResolveSave(name.c_str());
    } else if (File_Exists(name.c_str())) {
        path = Path_ResolveBundle(name.c_str());
    } else {
        // A name found nowhere resolves to the save area, which is where the write modes create
        // it.
        path = Path_ResolveSave(name.c_str());
    }
    BufferedFile* file = nullptr;
    if (!path.empty()) {
        if (mode == 1 || mode == 2) {
            File_CreateParentDir(path.c_str());
            // "wb" starts empty, while "rw" loads the present bytes and keeps them writable. Modes
            // other than 1 and 2 open read-only and are stored as 0.
            file = BufferedFile_Open(path.c_str(), mode == 1 ? "wb" : "rw");
        } else {
            file = BufferedFile_Open(path.c_str(), "rb");
        }
    }
    if (file == nullptr) {
        Console_Printf("Error opening binary file %s\n", name.c_str());
        return;
    }
    slot.state = 1;
    slot.name = path;
    slot.mode = (mode == 1 || mode == 2) ? mode : 0;
    slot.file = file;
    SetReal(result, handle);
}

void F_FileBinRewrite(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    BinarySlot* slot = BinarySlotOpen(args);
    if (slot == nullptr) {
        Error_ReportRuntime("Trying to rewrite unopened file.");
        return;
    }
    // Closing first writes out a writable file's current bytes. The reopening loads nothing, as
    // "wb+" has no 'r' or 'a', so the file is empty from here on.
    BufferedFile_Close(slot->file);
    slot->file = BufferedFile_Open(slot->name.c_str(), "wb+");
    slot->file->position = 0;
    // With mode 1, file_bin_read_byte refuses this handle from now on, even if it was opened for
    // reading and writing.
    slot->mode = 1;
}

void F_FileBinClose(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    BinarySlot* slot = BinarySlotOpen(args);
    if (slot == nullptr) {
        Error_ReportRuntime("Trying to close unopened file.");
        return;
    }
    // True just when bytes went to the save area, so closing a file opened for reading gives the
    // game 0.
    bool written = BufferedFile_Close(slot->file);
    *slot = BinarySlot();
    SetReal(result, written ? 1 : 0);
}

void F_FileBinPosition(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    BinarySlot* slot = BinarySlotOpen(args);
    if (slot == nullptr) {
        Error_ReportRuntime("File is not opened.");
        return;
    }
    // This can be larger than file_bin_size, since seeking past the end is allowed.
    SetReal(result, double(BufferedFile_Tell(slot->file)));
}

void F_FileBinSize(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    BinarySlot* slot = BinarySlotOpen(args);
    if (slot == nullptr) {
        Error_ReportRuntime("File is not opened.");
        return;
    }
    // The size of the copy in memory, so it includes bytes written since opening.
    SetReal(result, double(slot->file->data.size()));
}

void F_FileBinSeek(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    BinarySlot* slot = BinarySlotOpen(args);
    if (slot == nullptr) {
        Error_ReportRuntime("File is not opened.");
        return;
    }
    // Counts from the start of the file. A negative offset ends at 0; one past the end is kept,
    // and the next write fills the gap with zeros.
    BufferedFile_Seek(slot->file, Arg_GetInt64(args, 1), 0);
}

void F_FileBinReadByte(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    BinarySlot* slot = BinarySlotOpen(args);
    if (slot == nullptr) {
        Error_ReportRuntime("File is not opened.");
        return;
    }
    uint8_t byte = 0;
    // A write-only slot fails before the read, so its position does not move. Reading at the end
    // takes the same error path with result 0.
    if (slot->mode == 1 || BufferedFile_Read(slot->file, &byte, 1, 1) != 1) {
        SetReal(result, 0);
        Error_ReportRuntime("Error reading byte.");
        return;
    }
    SetReal(result, byte);
}

void F_FileBinWriteByte(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    BinarySlot* slot = BinarySlotOpen(args);
    if (slot == nullptr) {
        Error_ReportRuntime("File is not opened.");
        return;
    }
    // Writing to a file opened for reading is ignored without an error.
    if (slot->mode == 0) return;
    // Keeps the low 8 bits: 300 is written as 44 and -1 as 255.
    uint8_t byte = uint8_t(Arg_GetInt32(args, 1) & 0xFF);
    BufferedFile_Write(slot->file, &byte, 1, 1);
}

// ---- text files ----

int FreeTextSlot() {
    // The slot is found but not claimed: its state stays 0 until the caller stores an open file,
    // so a failed open has nothing to undo. When the table is full the error is reported here, and
    // callers just return.
    int handle = 1;
    while (handle < kFileSlots && g_TextFiles[handle].state != 0) ++handle;
    if (handle == kFileSlots) {
        Error_ReportRuntime("%s", kTooManyFiles);
        return -1;
    }
    g_TextFiles[handle].name.clear();
    return handle;
}

void F_FileTextOpenRead(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    SetReal(result, -1);
    int handle = FreeTextSlot();
    if (handle < 0) return;
    std::string name = Arg_GetString(args, 0);
    std::string path = FoundPath(name.c_str());
    if (path.empty()) {
        Console_Printf("ERROR!!! :: Failed to open file: %s\n", name.c_str());
        return;
    }
    // The 't' starts reading after a UTF-8 byte-order mark, so it does not show up in the first
    // text read.
    BufferedFile* file = BufferedFile_Open(path.c_str(), "rt");
    if (file == nullptr) {
        Console_Printf("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return;
    }
    g_TextFiles[handle] = TextSlot{1, path, file};
    SetReal(result, handle);
}

void OpenTextForWriting(RValue* result, RValue* args, bool append) {
    SetReal(result, -1);
    int handle = FreeTextSlot();
    if (handle < 0) return;
    std::string name = Arg_GetString(args, 0);
    std::string path = Path_ResolveSave(name.c_str());
    if (append && !path.empty() && !File_ExistsInSave(name.c_str()) && File_Exists(name.c_str())) {
        // Appending to a bundle file starts from a copy of it in the save area.
        BufferedFile* source = BufferedFile_Open(Path_ResolveBundle(name.c_str()).c_str(), "rb");
        // The copy exists in memory until it is closed, so the parent folder is created before
        // that close. Either pointer may be null, which BufferedFile_Close accepts.
        BufferedFile* copy = BufferedFile_Open(path.c_str(), "wb");
        if (source != nullptr && copy != nullptr) copy->data = source->data;
        BufferedFile_Close(source);
        File_CreateParentDir(path.c_str());
        BufferedFile_Close(copy);
    }
    BufferedFile* file = nullptr;
    if (!path.empty()) {
        File_CreateParentDir(path.c_str());
        // "a+" loads the present bytes and moves to the end; "w" starts empty. Neither needs a
        // 't', since the line-break conversion is done by BufferedFile_WriteText whatever the
        // mode.
        file = BufferedFile_Open(path.c_str(), append ? "a+" : "w");
    }
    if (file == nullptr) {
        Console_Printf("ERROR!!! :: Failed to open file: %s\n", path.empty() ? name.c_str() : path.c_str());
        return;
    }
    g_TextFiles[handle] = TextSlot{2, path, file};
    SetReal(result, handle);
}

void F_FileTextOpenWrite(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    OpenTextForWriting(result, args, false);
}

void F_FileTextOpenAppend(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    OpenTextForWriting(result, args, true);
}

void F_FileTextOpenFromString(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    SetReal(result, -1);
    int handle = FreeTextSlot();
    if (handle < 0) return;
    if (Value_Kind(&args[0]) != VALUE_STRING) {
        Console_Printf("ERROR!!! :: wrong type for filename\n");
        return;
    }
    const char* text = args[0].str != nullptr ? RefString_GetText(args[0].str) : "";
    if (text == nullptr) text = "";
    // The bytes are copied, so the file does not depend on the argument's lifetime. The name is
    // just a label: the file is neither writable nor named, so closing it writes nothing.
    g_TextFiles[handle] = TextSlot{1, "FileFromString", BufferedFile_FromBytes(text, strlen(text))};
    SetReal(result, handle);
}

void F_FileTextClose(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    int32_t handle = Arg_GetInt32(args, 0);
    if (handle < 1 || handle >= kFileSlots) {
        Error_ReportRuntime("Trying to close text file that has not been opened.");
        return;
    }
    TextSlot& slot = g_TextFiles[handle];
    bool written = false;
    // A free slot within the range is no error; it is reset again and the result is 0. For a
    // written file this close is the step that sends its text to the save area.
    if (slot.state == 1 || slot.state == 2) written = BufferedFile_Close(slot.file);
    slot = TextSlot();
    SetReal(result, written ? 1 : 0);
}

// The slot of an open text file in the state, or null after the error.
TextSlot* TextSlotIn(RValue* args, int state) {
    int32_t handle = Arg_GetInt32(args, 0);
    // The state must match exactly, so a file open for writing fails a read just as a closed one
    // does.
    if (handle >= 1 && handle < kFileSlots && g_TextFiles[handle].state == state) return &g_TextFiles[handle];
    Error_ReportRuntime(state == 1 ? "File is not opened for reading." : "File not opened for writing.");
    return nullptr;
}

void F_FileTextReadString(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    TextSlot* slot = TextSlotIn(args, 1);
    if (slot == nullptr) return;
    BufferedFile* file = slot->file;
    std::string text;
    while (true) {
        int c = BufferedFile_GetChar(file);
        if (c == '\r' || c == '\n') {
            // BufferedFile_GetChar has already passed the break, so step back and leave it for
            // file_text_readln. Until that is called, further string reads give an empty text.
            --file->position;
            break;
        }
        // The end is told by the position passing the data, not by the end
        // marker's value, so a 0xFF byte in the file is text like any other.
        if (c == kBufferedFileEnd && file->position > file->data.size()) {
            // Reading stopped at the end; the position stays at the end.
            file->position = file->data.size();
            break;
        }
        text += char(c);
        // Stops right after the last byte, so a last line without a break ends with the position
        // at the end of the data.
        if (BufferedFile_Eof(file)) break;
    }
    SetText(result, text);
}

void F_FileTextReadln(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    TextSlot* slot = TextSlotIn(args, 1);
    if (slot == nullptr) return;
    BufferedFile* file = slot->file;
    std::string text;
    while (!BufferedFile_Eof(file)) {
        int c = BufferedFile_GetChar(file);
        // The break is part of the result: "ab\r\n" comes back as all four characters. Just '\n'
        // ends the line; a lone '\r' is taken as text.
        text += char(c);
        if (c == '\n') break;
    }
    SetText(result, text);
}

void F_FileTextReadReal(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    TextSlot* slot = TextSlotIn(args, 1);
    if (slot == nullptr) return;
    double value = 0;
    // Line breaks count as white space here, so at the end of a line this takes the number from
    // the next one. With no number, value stays 0.
    BufferedFile_ReadReal(slot->file, &value);
    SetReal(result, value);
}

void F_FileTextEof(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    TextSlot* slot = TextSlotIn(args, 1);
    if (slot == nullptr) return;
    SetReal(result, BufferedFile_Eof(slot->file) ? 1 : 0);
}

void F_FileTextEoln(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    TextSlot* slot = TextSlotIn(args, 1);
    if (slot == nullptr) return;
    // Also 1 at the end of the file, not just in front of a line break.
    SetReal(result, BufferedFile_Eoln(slot->file) ? 1 : 0);
}

void F_FileTextWriteString(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    TextSlot* slot = TextSlotIn(args, 2);
    if (slot == nullptr) return;
    std::string text = Arg_GetString(args, 1);
    BufferedFile_WriteText(slot->file, text.c_str());
}

void F_FileTextWriteReal(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    TextSlot* slot = TextSlotIn(args, 2);
    if (slot == nullptr) return;
    char text[64];
    // %g keeps six significant digits: 3.14159265 becomes "3.14159 " and 1234567 becomes
    // "1.23457e+06 ". The trailing space keeps numbers written in a row apart for
    // file_text_read_real.
    snprintf(text, sizeof text, "%g ", Arg_GetReal(args, 1));
    BufferedFile_WriteText(slot->file, text);
}

void F_FileTextWriteln(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    TextSlot* slot = TextSlotIn(args, 2);
    if (slot == nullptr) return;
    // Reaches the file as CR LF through the conversion in BufferedFile_WriteText.
    BufferedFile_WriteText(slot->file, "\n");
}

// ---- whole files and folders ----

void F_FileExists(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    std::string name = Arg_GetString(args, 0);
    SetReal(result, File_Exists(name.c_str()) || File_ExistsInSave(name.c_str()) ? 1 : 0);
}

void F_FileDelete(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    std::string name = Arg_GetString(args, 0);
    // Just the save area is touched: a name present in the bundle alone gives 0.
    SetReal(result, File_ExistsInSave(name.c_str()) && File_DeleteFromSave(name.c_str()) ? 1 : 0);
}

void F_FileRename(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    std::string from = Arg_GetString(args, 0);
    std::string to = Arg_GetString(args, 1);
    SetReal(result, 0);
    // The source must be in the save area, since a bundle file cannot be moved out of its place.
    // The new name resolves to the save area too.
    if (!File_ExistsInSave(from.c_str())) return;
    std::string fromPath = Path_ResolveSave(from.c_str());
    std::string toPath = Path_ResolveSave(to.c_str());
    if (toPath.empty()) return;
    SetReal(result, File_RenameUtf8(fromPath.c_str(), toPath.c_str()) == 0 ? 1 : 0);
}

void F_FileCopy(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    std::string from = Arg_GetString(args, 0);
    std::string to = Arg_GetString(args, 1);
    // Unlike the neighbouring functions, success is 0 and failure is -1.
    SetReal(result, -1);
    std::string source = FoundPath(from.c_str());
    std::string destination = Path_ResolveSave(to.c_str());
    if (!destination.empty()) File_CreateParentDir(destination.c_str());
    uint32_t size = 0;
    uint8_t* bytes = File_ReadWhole(source.c_str(), &size);
    // If the resolved path yields nothing, the bundle loader is tried with the name as the game
    // gave it.
    if (bytes == nullptr) bytes = File_LoadFromBundle(from.c_str(), &size);
    if (bytes == nullptr) {
        Console_Printf("Unable to open source file %s\n", from.c_str());
        return;
    }
    bool written = File_WriteWhole(destination.c_str(), bytes, size);
    // Freed before the write result is tested, so both outcomes release the buffer.
    Memory_Free(bytes);
    if (!written) {
        Console_Printf("Unable to open destination file %s\n", to.c_str());
        return;
    }
    SetReal(result, 0);
}

// A path's attribute bits as game code sees them; -1 when it does not exist.
int AttributesOf(const std::string& path, const char* leaf) {
    struct stat info;
    // Folders and files are told apart by stat, which follows symbolic links, so a link has the
    // attributes of its target and a dangling one counts as absent.
    if (path.empty() || stat(path.c_str(), &info) != 0) return -1;
    int bits = 0;
    if (S_ISDIR(info.st_mode)) {
        bits |= kAttrFolder;
    } else {
        bits |= kAttrArchive;
    }
    // 0222 covers the write bits of owner, group and others, and read-only means none is set: 0444
    // is read-only, 0644 is not. A read-only file whose name starts with a dot gets 32 + 1 + 2 =
    // 35.
    if ((info.st_mode & 0222) == 0) bits |= kAttrReadOnly;
    if (leaf != nullptr && leaf[0] == '.') bits |= kAttrHidden;
    return bits;
}

const char* Leaf(const std::string& path) {
    size_t at = path.rfind('/');
    // The pointer leads into path's own characters, so it is valid only while that string lives
    // unchanged.
    return path.c_str() + (at == std::string::npos ? 0 : at + 1);
}

void F_FileAttributes(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    std::string name = Arg_GetString(args, 0);
    int32_t wanted = Arg_GetInt32(args, 1);
    std::string save = Path_ResolveSave(name.c_str());
    int bits = AttributesOf(save, Leaf(save));
    // The bundle is looked at just when the save area has no such entry; the two are not combined.
    if (bits < 0) {
        std::string bundle = Path_ResolveBundle(name.c_str());
        bits = AttributesOf(bundle, Leaf(bundle));
    }
    if (bits < 0) bits = 0;
    // The result is the set of wanted bits that are present, not a yes or no: a read-only file has
    // 33, and asking for 1 gives 1. A missing file gives 0, the same as one with none of the
    // wanted bits.
    SetReal(result, (bits & kAttrMask) & wanted);
}

void FindClose() {
    g_Find = FindState();
}

// Adds the entries of the folder of a resolved mask that match its last part.
void FindIn(const std::string& mask, int attributes) {
    if (mask.empty()) return;
    size_t at = mask.rfind('/');
    // A mask directly under the root has its slash at 0, where the plain substr would give an
    // empty folder name.
    std::string folder = at == 0 ? std::string("/") : mask.substr(0, at);
    std::string pattern = mask.substr(at + 1);
    // fnmatch would demand a dot for "*.*" and miss a name such as "readme", so the pattern is
    // widened to match everything.
    if (pattern == "*.*") pattern = "*";
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return;
    while (struct dirent* entry = readdir(listing)) {
        const char* leaf = entry->d_name;
        if (strcmp(leaf, ".") == 0 || strcmp(leaf, "..") == 0) continue;
        // FNM_NOESCAPE makes a backslash an ordinary character. FNM_PERIOD is not given, so "*"
        // also matches names that start with a dot.
        if (fnmatch(pattern.c_str(), leaf, FNM_NOESCAPE) != 0) continue;
        int bits = AttributesOf(folder + "/" + leaf, leaf);
        if (bits < 0) continue;
        // Folders are taken just when bit 16 is asked for. Files are taken when the request is 0
        // or exactly 16, or when they share a bit with it: a plain file has 32, so a request of 0
        // or 32 takes it, while 1 or 17 does not.
        bool take = (bits & kAttrFolder) ? (attributes & kAttrFolder) != 0
                                         : (attributes == 0 || attributes == kAttrFolder ||
                                            ((bits & kAttrMask) & attributes) != 0);
        if (!take) continue;
        bool known = false;
        // The save area and the bundle add to one list, so a name present in both is listed once.
        // The comparison is case-sensitive.
        for (const std::string& name : g_Find.names) known = known || name == leaf;
        if (!known) g_Find.names.push_back(leaf);
    }
    closedir(listing);
}

void F_FileFindFirst(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    std::string mask = Arg_GetString(args, 0);
    int32_t attributes = Arg_GetInt32(args, 1);
    // The previous search is dropped before the new one runs, even if the new one finds nothing.
    FindClose();
    // Save-area names come first in the results, followed by the bundle names not yet listed.
    // Within a folder the order is that of readdir, not sorted.
    FindIn(Path_ResolveSave(mask.c_str()), attributes);
    FindIn(Path_ResolveBundle(mask.c_str()), attributes);
    if (g_Find.names.empty()) {
        SetText(result, "");
        return;
    }
    g_Find.active = true;
    SetText(result, g_Find.names[0]);
}

void F_FileFindNext(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    if (g_Find.active && g_Find.index + 1 < g_Find.names.size()) {
        SetText(result, g_Find.names[++g_Find.index]);
        return;
    }
    // Steps once past the last name and then stays there: with three names index ends at 3, and
    // later calls keep giving an empty text.
    if (g_Find.active && g_Find.index < g_Find.names.size()) ++g_Find.index;
    SetText(result, "");
}

void F_FileFindClose(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue*) { FindClose(); }

void F_DirectoryExists(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    std::string name = Arg_GetString(args, 0);
    bool found = Dir_Exists(Path_ResolveSave(name.c_str()).c_str()) ||
                 Dir_Exists(Path_ResolveBundle(name.c_str()).c_str());
    SetReal(result, found ? 1 : 0);
}

void F_DirectoryCreate(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    std::string name = Arg_GetString(args, 0);
    std::string path = Path_ResolveSave(name.c_str());
    SetReal(result, !path.empty() && Dir_CreateRecursive(path.c_str()) ? 1 : 0);
}

void F_DirectoryDestroy(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    std::string name = Arg_GetString(args, 0);
    std::string path = Path_ResolveSave(name.c_str());
    // The folder is removed with its contents, in the save area alone. The game gets no result to
    // tell whether it worked.
    if (!path.empty()) Dir_DeleteTree(path.c_str());
}

// ---- file-name texts ----

size_t LastSeparator(const std::string& name) { return name.find_last_of("/\\"); }

void F_FilenameName(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    std::string name = Arg_GetString(args, 0);
    size_t at = LastSeparator(name);
    // A name that ends in a separator gives an empty text, as nothing follows it.
    SetText(result, at == std::string::npos ? name : name.substr(at + 1));
}

void F_FilenameExt(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    std::string name = Arg_GetString(args, 0);
    size_t at = name.rfind('.');
    // The dot is part of the result, and the last one counts: "save.tar.gz" gives ".gz".
    SetText(result, at == std::string::npos ? std::string() : name.substr(at));
}

void F_FilenameDrive(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    std::string name = Arg_GetString(args, 0);
    // The cast matters because isalpha is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    bool drive = name.size() >= 2 && isalpha(uint8_t(name[0])) && name[1] == ':';
    SetText(result, drive ? name.substr(0, 2) : std::string());
}

// The folder part of the name, or of the path where the name is found when it
// has none; with or without the final separator.
bool FolderOf(const std::string& name, bool keepSeparator, std::string* out) {
    // For "a/b.txt" the result is "a/" with the separator kept and "a" without it. A bare "b.txt"
    // is looked up instead and gives the folder it was found in; false means it was found in
    // neither place.
    size_t at = LastSeparator(name);
    std::string source = name;
    if (at == std::string::npos) {
        source = FoundPath(name.c_str());
        at = LastSeparator(source);
        if (source.empty() || at == std::string::npos) return false;
    }
    // The root folder keeps its separator.
    *out = source.substr(0, keepSeparator || at == 0 ? at + 1 : at);
    return true;
}

bool IsNullArgument(const RValue* v) {
    uint32_t kind = Value_Kind(v);
    // A value of string kind can still carry no string, so it counts as null along with the three
    // empty kinds.
    return kind == VALUE_UNDEFINED || kind == VALUE_NULL || kind == VALUE_UNSET ||
           (kind == VALUE_STRING && v->str == nullptr);
}

void F_FilenameDir(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    if (IsNullArgument(&args[0])) {
        Error_ReportRuntime("null string passed to filename_dir");
        return;
    }
    std::string name = Arg_GetString(args, 0);
    std::string folder;
    if (!FolderOf(name, false, &folder)) folder.clear();
    // Doubled separators leave one behind: "a//b" yields "a/" from FolderOf and "a" after this.
    // The size test keeps the root "/" whole.
    if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    SetText(result, folder);
}

void F_FilenamePath(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    if (IsNullArgument(&args[0])) {
        Error_ReportRuntime("null string passed to filename_path");
        return;
    }
    std::string name = Arg_GetString(args, 0);
    std::string folder;
    if (name.empty() || !FolderOf(name, true, &folder)) {
        SetText(result, "");
        return;
    }
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
    SetText(result, folder);
}

void F_FilenameChangeExt(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    std::string name = Arg_GetString(args, 0);
    std::string ext = Arg_GetString(args, 1);
    size_t at = name.rfind('.');
    // The old extension goes together with its dot, so ext must bring its own: "a.txt" with ".png"
    // gives "a.png". A dot is added just for a name that has none, where "a" with "png" gives
    // "a.png".
    if (at != std::string::npos) {
        SetText(result, name.substr(0, at) + ext);
    } else if (!ext.empty() && ext[0] != '.') {
        SetText(result, name + "." + ext);
    } else {
        SetText(result, name + ext);
    }
}

// ---- command line and environment ----

void F_ParameterCount(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    SetReal(result, double(g_Parameters.size()));
}

void F_ParameterString(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    int32_t index = Arg_GetInt32(args, 0);
    // The sign is tested before the cast, since a negative index would turn into a huge size_t. An
    // index out of range gives an empty text instead of an error.
    SetText(result, index >= 0 && size_t(index) < g_Parameters.size() ? g_Parameters[size_t(index)] : std::string());
}

void F_EnvironmentGetVariable(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    std::string name = Arg_GetString(args, 0);
    char* value = Env_GetVariable(name.c_str());
    // The text is handed over before value is freed; an unset variable gives an empty text.
    SetText(result, value != nullptr ? value : "");
    Memory_Free(value);
}

// ---- CSV into a grid ----

int32_t CsvCreateGrid(void*, int32_t width, int32_t height) {
    RValue grid;
    grid.flags = 0;
    Value_InitUndefined(&grid);
    DsGrid_Create(&grid, width, height);
    // The id is read before the holder is freed. If no grid reference came back, -1 stands for
    // failure.
    int32_t id = Value_RefType(&grid) == REF_DS_GRID ? Value_RefIndex(&grid) : -1;
    Value_Free(&grid);
    return id;
}

void CsvSetCell(void*, int32_t grid, int32_t column, int32_t row, const char* text) {
    RValue cell;
    cell.flags = 0;
    Value_InitString(&cell, text);
    DsGrid_Set(grid, column, row, &cell);
    // The cell is a temporary made for this one call and is released here.
    Value_Free(&cell);
}

void F_LoadCsv(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    Value_Free(result);
    result->flags = 0;
    // Starts as a grid reference with index -1, which is what the game gets from each early return
    // below.
    Value_InitRefTyped(result, REF_DS_GRID, -1);
    if (Value_Kind(&args[0]) != VALUE_STRING || args[0].str == nullptr) {
        Error_ReportRuntime("load_csv - parameter should be a filename");
        return;
    }
    // A name found nowhere (or refused) loads nothing.
    std::string path = FoundPath(Arg_GetString(args, 0));
    if (path.empty()) return;
    // Both callbacks ignore their first argument, so none is supplied.
    const CsvGridSink sink = {CsvCreateGrid, CsvSetCell, nullptr};
    int32_t grid = Csv_Load(path.c_str(), sink);
    Value_InitRefTyped(result, REF_DS_GRID, grid);
}

}  // namespace

void File_RegisterBuiltins() {
    for (BinarySlot& slot : g_BinaryFiles) {
        // Binary files left open are written out by this close, while the text files below are
        // deleted unwritten. Both calls cope with the null file of a free slot, so the loops cover
        // every slot.
        BufferedFile_Close(slot.file);
        slot = BinarySlot();
    }
    for (TextSlot& slot : g_TextFiles) {
        delete slot.file;
        slot = TextSlot();
    }
    FindClose();
    // The last number matches how many entries of args the function reads. It has to be kept in
    // step with the function, as the functions here index args without looking at the count they
    // are given.
    Builtin_Register("file_bin_open", &F_FileBinOpen, 2);
    Builtin_Register("file_bin_rewrite", &F_FileBinRewrite, 1);
    Builtin_Register("file_bin_close", &F_FileBinClose, 1);
    Builtin_Register("file_bin_position", &F_FileBinPosition, 1);
    Builtin_Register("file_bin_size", &F_FileBinSize, 1);
    Builtin_Register("file_bin_seek", &F_FileBinSeek, 2);
    Builtin_Register("file_bin_read_byte", &F_FileBinReadByte, 1);
    Builtin_Register("file_bin_write_byte", &F_FileBinWriteByte, 2);
    Builtin_Register("file_text_open_from_string", &F_FileTextOpenFromString, 1);
    Builtin_Register("file_text_open_read", &F_FileTextOpenRead, 1);
    Builtin_Register("file_text_open_write", &F_FileTextOpenWrite, 1);
    Builtin_Register("file_text_open_append", &F_FileTextOpenAppend, 1);
    Builtin_Register("file_text_close", &F_FileTextClose, 1);
    Builtin_Register("file_text_read_string", &F_FileTextReadString, 1);
    Builtin_Register("file_text_read_real", &F_FileTextReadReal, 1);
    Builtin_Register("file_text_readln", &F_FileTextReadln, 1);
    Builtin_Register("file_text_eof", &F_FileTextEof, 1);
    Builtin_Register("file_text_eoln", &F_FileTextEoln, 1);
    Builtin_Register("file_text_write_string", &F_FileTextWriteString, 2);
    Builtin_Register("file_text_write_real", &F_FileTextWriteReal, 2);
    Builtin_Register("file_text_writeln", &F_FileTextWriteln, 1);
    Builtin_Register("file_exists", &F_FileExists, 1);
    Builtin_Register("file_delete", &F_FileDelete, 1);
    Builtin_Register("file_rename", &F_FileRename, 2);
    Builtin_Register("file_copy", &F_FileCopy, 2);
    Builtin_Register("directory_exists", &F_DirectoryExists, 1);
    Builtin_Register("directory_create", &F_DirectoryCreate, 1);
    Builtin_Register("directory_destroy", &F_DirectoryDestroy, 1);
    Builtin_Register("file_find_first", &F_FileFindFirst, 2);
    Builtin_Register("file_find_next", &F_FileFindNext, 0);
    Builtin_Register("file_find_close", &F_FileFindClose, 0);
    Builtin_Register("file_attributes", &F_FileAttributes, 2);
    Builtin_Register("filename_name", &F_FilenameName, 1);
    Builtin_Register("filename_path", &F_FilenamePath, 1);
    Builtin_Register("filename_dir", &F_FilenameDir, 1);
    Builtin_Register("filename_drive", &F_FilenameDrive, 1);
    Builtin_Register("filename_ext", &F_FilenameExt, 1);
    Builtin_Register("filename_change_ext", &F_FilenameChangeExt, 2);
    Builtin_Register("parameter_count", &F_ParameterCount, 0);
    Builtin_Register("parameter_string", &F_ParameterString, 1);
    Builtin_Register("environment_get_variable", &F_EnvironmentGetVariable, 1);
    Ini_RegisterBuiltins();
    Http_RegisterBuiltins();
    Json_RegisterBuiltins();
    Unzip_RegisterBuiltins();
    Builtin_Register("load_csv", &F_LoadCsv, 1);
    TempFolder_RegisterVariables();
}

void BinaryFiles_CloseAll() {
    for (BinarySlot& slot : g_BinaryFiles) {
        if (slot.file != nullptr) BufferedFile_Close(slot.file);
        // Resetting the slot makes a repeated call harmless: there is no file left to write or
        // delete twice.
        slot = BinarySlot();
    }
}

// The list is copied, so the caller may discard its own. The reference returned by
// File_GetParameters shows the stored list and changes with the next call here.
void File_SetParameters(const std::vector<std::string>& parameters) { g_Parameters = parameters; }
const std::vector<std::string>& File_GetParameters() { return g_Parameters; }

// The folder made here is deleted again by File_Shutdown.
void File_InitSubsystems() { Temp_CreateFolder(); }

void File_SaveAndClose() {
    Highscore_Save();
    // Text files are left alone: they stay open, and their text is not written until the game
    // closes them.
    BinaryFiles_CloseAll();
}

void File_Shutdown() {
    // Must come first, while the save area still belongs to this game; the call at the end forgets
    // it.
    File_SaveAndClose();
    Temp_DeleteFolder();
    Cache_Forget();
    // The built-ins are registered once for the process, so what a game left
    // open ends with it here: a next game in this process starts with no
    // text file, directory search or ini document of this one. Text files
    // and the ini document still open are dropped unwritten, as at the end
    // of the program.
    for (TextSlot& slot : g_TextFiles) {
        // A plain delete bypasses BufferedFile_Close, the one place where a file's bytes are
        // written out.
        delete slot.file;
        slot = TextSlot();
    }
    FindClose();
    Ini_DropCurrent();
    // Last: the high scores and binary files above were written into this
    // game's save area.
    SaveArea_ForgetGame();
}
