#include "runner/run/AtFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "runner/base/Console.h"

namespace {

// Splits a name at every '@'. False when a piece could lead outside the
// folder or nowhere: an empty piece (a leading, trailing or doubled '@'),
// "." or "..", or a piece holding '/'.
bool SplitAtName(const std::string& name, std::vector<std::string>* pieces) {
    size_t start = 0;
    for (;;) {
        size_t at = name.find('@', start);
        std::string piece = name.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (piece.empty() || piece == "." || piece == ".." || piece.find('/') != std::string::npos) return false;
        pieces->push_back(piece);
        if (at == std::string::npos) return true;
        start = at + 1;
    }
}

// A regular file the owner may write: read-only, hidden ('.' names) and
// anything but regular files are left where they are.
bool IsMovable(int dir, const char* name) {
    if (name[0] == '.') return false;
    struct stat st;
    if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISREG(st.st_mode)) return false;
    return (st.st_mode & S_IWUSR) != 0;
}

// Opens (making it when missing) the folder `piece` below `parent`; -1 when it
// cannot be made or is not a real folder (a link is never followed, so the
// move stays inside the working folder).
int OpenFolder(int parent, const std::string& piece) {
    if (mkdirat(parent, piece.c_str(), 0777) != 0 && errno != EEXIST) return -1;
    return openat(parent, piece.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Moves one file along its pieces; false (and the file stays) when a folder
// cannot be made or the target already exists.
bool MoveOne(int root, const std::string& name, const std::vector<std::string>& pieces) {
    int dir = dup(root);
    if (dir < 0) return false;
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        int next = OpenFolder(dir, pieces[i]);
        close(dir);
        if (next < 0) return false;
        dir = next;
    }
    // Never replaces a file that is already there.
    bool moved = renameat2(root, name.c_str(), dir, pieces.back().c_str(), RENAME_NOREPLACE) == 0;
    close(dir);
    return moved;
}

}  // namespace

int32_t AtFiles_Move(const char* folder) {
    int root = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) return 0;
    DIR* listing = fdopendir(dup(root));
    if (listing == nullptr) {
        close(root);
        return 0;
    }
    std::vector<std::string> names;
    while (struct dirent* entry = readdir(listing)) {
        if (std::string(entry->d_name).find('@') != std::string::npos) names.push_back(entry->d_name);
    }
    closedir(listing);
    int32_t moved = 0;
    for (const std::string& name : names) {
        if (!IsMovable(root, name.c_str())) continue;
        std::vector<std::string> pieces;
        if (!SplitAtName(name, &pieces)) {
            Console_Printf("Not moving %s: its folder names would leave the working folder\n", name.c_str());
            continue;
        }
        if (MoveOne(root, name, pieces)) ++moved;
    }
    close(root);
    return moved;
}
