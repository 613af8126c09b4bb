#include "runner/io/FilePath.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "runner/base/Console.h"
#include "runner/base/JobManager.h"
#include "runner/base/MemoryManager.h"
#include "runner/io/SaveArea.h"

AllowedPathEntry* AllowedPaths_Bundle = nullptr;
AllowedPathEntry* AllowedPaths_Save = nullptr;

namespace {

// Stream buffer of whole-file reads.
constexpr size_t kReadStreamBuffer = 32768;

std::string WithoutFinalSlash(const std::string& folder) {
    std::string text = folder;
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// The process's current folder, folded; empty when the system cannot tell.
std::string WorkingFolder() {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr) return std::string();
    return Path_Full("/", buffer);
}

// base followed by rest, rest being the folded remainder of a path after a
// folder it lay in ("" or "/..."). Never read as an absolute path.
std::string Append(const std::string& base, const std::string& rest) {
    size_t start = rest.find_first_not_of('/');
    if (start == std::string::npos) return base;
    return Path_Full(base, rest.c_str() + start);
}

// The real path of path: the longest part of it that exists with every
// symbolic link followed, then the parts that do not exist yet. False when a
// part exists but cannot be followed (a dangling or looping link, no access).
bool RealPath(const std::string& path, std::string* out) {
    std::string head = path;
    std::string tail;
    for (;;) {
        char buffer[PATH_MAX];
        if (realpath(head.c_str(), buffer) != nullptr) {
            *out = Path_Full("/", (std::string(buffer) + tail).c_str());
            return true;
        }
        if (errno != ENOENT && errno != ENOTDIR) return false;
        struct stat info;
        if (lstat(head.c_str(), &info) == 0) return false;
        size_t at = head.rfind('/');
        if (at == std::string::npos || head == "/") return false;
        tail = head.substr(at) + tail;
        head = at == 0 ? std::string("/") : head.substr(0, at);
    }
}

// Whether the file system puts path inside folder once links are followed.
bool RealWithin(const std::string& path, const std::string& folder) {
    std::string realPath;
    std::string realFolder;
    return RealPath(path, &realPath) && RealPath(folder, &realFolder) && Path_IsWithin(realPath, realFolder);
}

// The mode bits new files get: what the process's mask lets through.
mode_t NewFileMode() {
    static const mode_t mode = [] {
        mode_t mask = umask(022);
        umask(mask);
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

// Copies text into a caller's buffer; a text that does not fit is refused
// (cutting it would name another file) and leaves the empty text.
void Fill(char* buffer, size_t size, const std::string& text) {
    if (buffer == nullptr || size == 0) return;
    if (text.size() + 1 > size) {
        buffer[0] = '\0';
        return;
    }
    memcpy(buffer, text.c_str(), text.size() + 1);
}

struct AsyncLoad {
    char* path;          // resolved bundle path (engine copy)
    FileLoadDone done;
    void* user;
};

void AsyncLoadJob(void* data) {
    AsyncLoad* job = static_cast<AsyncLoad*>(data);
    uint32_t size = 0;
    uint8_t* bytes = job->path[0] != '\0' ? File_ReadWhole(job->path, &size) : nullptr;
    job->done(bytes, size, job->user);
    Memory_Free(job->path);
    Memory_Free(job);
}

bool DeleteTreeBelow(const std::string& folder) {
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return false;
    bool ok = true;
    while (struct dirent* entry = readdir(listing)) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
        std::string path = folder + "/" + entry->d_name;
        struct stat info;
        if (lstat(path.c_str(), &info) != 0) {
            ok = false;
            break;
        }
        if (S_ISDIR(info.st_mode)) {
            ok = Dir_DeleteTree(path.c_str());
        } else {
            ok = unlink(path.c_str()) == 0;
        }
        if (!ok) break;
    }
    closedir(listing);
    return ok;
}

}  // namespace

// ---- paths ----

std::string Path_Full(const std::string& base, const char* name) {
    std::string text = name != nullptr ? name : "";
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    if (text.empty() || text[0] != '/') text = base + "/" + text;
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('/', at);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string full;
    for (const std::string& part : parts) full += "/" + part;
    return full.empty() ? std::string("/") : full;
}

bool Path_IsWithin(const std::string& path, const std::string& folder) {
    std::string root = WithoutFinalSlash(folder);
    if (root.empty()) return false;
    if (root == "/") return !path.empty() && path[0] == '/';
    if (path.compare(0, root.size(), root) != 0) return false;
    return path.size() == root.size() || path[root.size()] == '/';
}

std::string Path_ResolveBundle(const char* name) {
    if (name == nullptr || name[0] == '\0') return std::string();
    const std::string working = WorkingFolder();
    const std::string full = Path_Full(working.empty() ? std::string("/") : working, name);
    const std::string& bundleText = Bundle_GetFolder();
    const std::string bundle = WithoutFinalSlash(bundleText);
    const std::string launch = WithoutFinalSlash(Launch_GetFolder());
    std::string out;
    if (!bundle.empty()) {
        if (!working.empty() && Path_IsWithin(full, working)) {
            out = Path_IsWithin(full, bundle) ? full : Append(bundle, full.substr(working.size()));
        } else if (!launch.empty() && Path_IsWithin(full, launch)) {
            out = Append(bundle, full.substr(launch.size()));
        } else if (Path_IsWithin(full, bundle)) {
            // The game's own folder is always read, also where it lies outside
            // the working and launch folders (a game read from the save area,
            // a second game of the process): start-up reads "options.ini"
            // beside the game by its full path.
            out = full;
        }
    }
    if (!out.empty()) {
        if (SaveArea_SandboxOff() || RealWithin(out, bundle)) return out;
        return std::string();
    }
    if (SaveArea_SandboxOff() || AllowedPaths_Match(AllowedPaths_Bundle, full.c_str())) return full;
    return std::string();
}

std::string Path_ResolveSave(const char* name) {
    if (name == nullptr || name[0] == '\0') return std::string();
    const std::string working = WorkingFolder();
    const std::string save = WithoutFinalSlash(Save_GetPrePend());
    const std::string launch = WithoutFinalSlash(Launch_GetFolder());
    // Relative names are taken inside the save area.
    const std::string base = !save.empty() ? save : (!working.empty() ? working : std::string("/"));
    const std::string full = Path_Full(base, name);
    const bool granted = AllowedPaths_Match(AllowedPaths_Save, full.c_str());
    if (SaveArea_SandboxOff()) return full;
    std::string out;
    if (!save.empty()) {
        // The save area is tested first: it often lies below the working
        // folder (a game started from the home folder).
        if (Path_IsWithin(full, save)) {
            out = full;
        } else if (!working.empty() && Path_IsWithin(full, working)) {
            out = Append(save, full.substr(working.size()));
        } else if (!launch.empty() && Path_IsWithin(full, launch)) {
            out = Append(save, full.substr(launch.size()));
        }
    }
    if (!out.empty() && RealWithin(out, save)) {
        if (granted) Console_Printf("Warning! Save location - redirected to: '%s'\n", out.c_str());
        return out;
    }
    if (out.empty() && granted) return full;
    Console_Printf("Error! not allowing file operation with filename '%s'.\n", full.c_str());
    return std::string();
}

int Path_ResolveBundle(char* out, size_t size, const char* name) {
    if (out != nullptr && size > 0) out[0] = '\0';
    if (name == nullptr) return -1;
    Fill(out, size, Path_ResolveBundle(name));
    return 0;
}

int Path_ResolveSave(char* out, size_t size, const char* name) {
    if (out != nullptr && size > 0) out[0] = '\0';
    if (name == nullptr || name[0] == '\0') return -1;
    Fill(out, size, Path_ResolveSave(name));
    return 0;
}

// ---- allow-lists ----

const char* AllowedPaths_Add(AllowedPathEntry** list, const char* path, int prefix) {
    if (list == nullptr || path == nullptr) return nullptr;
    std::string text = path;
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    if (!text.empty() && text[0] == '/') text = Path_Full("/", text.c_str());
    AllowedPathEntry* entry = static_cast<AllowedPathEntry*>(MEM_ALLOC(sizeof(AllowedPathEntry)));
    entry->path = static_cast<char*>(MEM_ALLOC(text.size() + 1));
    memcpy(entry->path, text.c_str(), text.size() + 1);
    entry->prefix = prefix;
    entry->next = *list;
    *list = entry;
    return entry->path;
}

// Exact entries compare case-sensitively and prefix entries only at a folder
// boundary: on these file systems a name in other letter case, or a sibling
// whose name merely starts with the granted folder's, is another file, one the
// player never chose in a dialog.
bool AllowedPaths_Match(const AllowedPathEntry* list, const char* path) {
    if (path == nullptr) return false;
    for (const AllowedPathEntry* entry = list; entry != nullptr; entry = entry->next) {
        if (entry->prefix ? Path_IsWithin(path, entry->path) : strcmp(path, entry->path) == 0) return true;
    }
    return false;
}

bool AllowedPaths_CoveredByPrefix(const AllowedPathEntry* list, const char* path) {
    if (path == nullptr) return false;
    for (const AllowedPathEntry* entry = list; entry != nullptr; entry = entry->next) {
        if (entry->prefix && Path_IsWithin(path, entry->path)) return true;
    }
    return false;
}


// ---- whole files ----

bool File_CanOpen(const char* path) {
    if (path == nullptr || path[0] == '\0') return false;
    FILE* file = fopen(path, "rb");
    if (file == nullptr) return false;
    struct stat info;
    bool regular = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    fclose(file);
    return regular;
}

bool File_Exists(const char* name) { return File_CanOpen(Path_ResolveBundle(name).c_str()); }

bool File_ExistsInSave(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    return File_CanOpen(Path_ResolveSave(name).c_str());
}

uint8_t* File_ReadWhole(const char* path, uint32_t* size) {
    if (path == nullptr || path[0] == '\0') return nullptr;
    FILE* file = fopen(path, "rb");
    if (file == nullptr) return nullptr;
    setvbuf(file, nullptr, _IOFBF, kReadStreamBuffer);
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || uint64_t(info.st_size) > UINT32_MAX - 1u) {
        fclose(file);
        return nullptr;
    }
    size_t length = size_t(info.st_size);
    uint8_t* data = static_cast<uint8_t*>(MEM_ALLOC_RAW(length + 1));
    size_t read = length > 0 ? fread(data, 1, length, file) : 0;
    fclose(file);
    // A file that shrank while it was read gives what was there.
    data[read] = 0;
    if (size != nullptr) *size = uint32_t(read);
    return data;
}

uint8_t* File_LoadFromBundle(const char* name, uint32_t* size) {
    return File_ReadWhole(Path_ResolveBundle(name).c_str(), size);
}

uint8_t* File_LoadFromSave(const char* name, uint32_t* size) {
    if (name == nullptr || name[0] == '\0') return nullptr;
    return File_ReadWhole(Path_ResolveSave(name).c_str(), size);
}

bool File_LoadFromBundleAsync(JobManager* jobs, const char* name, FileLoadDone done, void* user) {
    if (jobs == nullptr || name == nullptr || done == nullptr) return false;
    std::string path = Path_ResolveBundle(name);
    AsyncLoad* job = static_cast<AsyncLoad*>(MEM_ALLOC(sizeof(AsyncLoad)));
    job->path = static_cast<char*>(MEM_ALLOC(path.size() + 1));
    memcpy(job->path, path.c_str(), path.size() + 1);
    job->done = done;
    job->user = user;
    if (jobs->Submit(&AsyncLoadJob, nullptr, job, -1, nullptr, 0, false) < 0) {
        Memory_Free(job->path);
        Memory_Free(job);
        return false;
    }
    return true;
}

FileWriteObserver g_FileWriteObserver = nullptr;

namespace {

void Tell(FileWriteStep step, const char* path) {
    if (g_FileWriteObserver != nullptr) g_FileWriteObserver(step, path);
}

int FsyncRetrying(int fd) {
    int result;
    do {
        result = fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result;
}

// Flushes the folder's own entries, so that a rename inside it survives a
// power loss. Some file systems cannot flush a folder; the file itself is
// already on the disk then, so that is no failure.
bool FlushFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool flushed = FsyncRetrying(fd) == 0;
    close(fd);
    return flushed;
}

}  // namespace

bool File_WriteWhole(const char* path, const void* bytes, size_t length) {
    if (path == nullptr || path[0] == '\0') return false;
    std::string target = path;
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    std::string leaf = slash == std::string::npos ? target : target.substr(slash + 1);
    // The temporary's name marks it as this writer's (FilePath.h), so that a
    // sweep of the folder never takes a file of the player's for one.
    std::string temporary = folder + "." + leaf + kWriterTemporaryMark + "XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    // The new file keeps the mode of the one it replaces.
    struct stat info;
    mode_t mode = stat(path, &info) == 0 ? (info.st_mode & 07777) : NewFileMode();
    fchmod(fd, mode);
    const uint8_t* at = static_cast<const uint8_t*>(bytes);
    size_t left = bytes != nullptr ? length : 0;
    bool ok = true;
    while (left > 0) {
        ssize_t n = write(fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        at += n;
        left -= size_t(n);
    }
    // The bytes reach the disk before the rename: renamed first, a power loss
    // could leave the name on an empty file.
    if (ok && FsyncRetrying(fd) != 0) ok = false;
    if (ok) Tell(kFileWriteFlushed, path);
    if (close(fd) != 0) ok = false;
    if (ok && rename(temporary.c_str(), path) != 0) ok = false;
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    Tell(kFileWriteRenamed, path);
    if (FlushFolder(folder)) Tell(kFileWriteFolderFlushed, path);
    return true;
}

bool File_WriteToSave(const char* name, const void* bytes, size_t length) {
    std::string path = Path_ResolveSave(name);
    if (path.empty()) return false;
    File_CreateParentDir(path.c_str());
    return File_WriteWhole(path.c_str(), bytes, length);
}

bool File_DeleteFromSave(const char* name) {
    std::string path = Path_ResolveSave(name);
    return !path.empty() && unlink(path.c_str()) == 0;
}

FILE* File_OpenUtf8(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr || path[0] == '\0') return nullptr;
    return fopen(path, mode);
}

int File_RenameUtf8(const char* oldPath, const char* newPath) {
    if (oldPath == nullptr || newPath == nullptr || oldPath[0] == '\0' || newPath[0] == '\0') return -1;
    return rename(oldPath, newPath);
}

void File_CreateParentDir(const char* path) {
    if (path == nullptr) return;
    std::string text = path;
    size_t at = text.rfind('\\');
    if (at == std::string::npos) at = text.rfind('/');
    if (at == std::string::npos) return;
    Dir_CreateRecursive(text.substr(0, at).c_str());
}

bool Dir_Exists(const char* path) {
    struct stat info;
    return path != nullptr && path[0] != '\0' && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool Dir_CreateRecursive(const char* path) {
    if (path == nullptr || path[0] == '\0') return false;
    if (Dir_Exists(path)) return true;
    std::string text = path;
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) text.pop_back();
    size_t at = text.find_last_of("/\\");
    if (at != std::string::npos && at > 0) {
        if (!Dir_CreateRecursive(text.substr(0, at).c_str())) return false;
    }
    if (mkdir(text.c_str(), 0777) == 0 || Dir_Exists(text.c_str())) return true;
    Console_Printf("Error creating directory %s (error code %u)\n", text.c_str(), unsigned(errno));
    return false;
}

bool Dir_DeleteTree(const char* path) {
    if (path == nullptr || path[0] == '\0') return false;
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    std::string folder = WithoutFinalSlash(path);
    if (!DeleteTreeBelow(folder)) return false;
    return rmdir(folder.c_str()) == 0;
}

// ---- platform hooks ----

void File_OptionsHook(IniFile*) {}
