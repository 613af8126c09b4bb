// Files whose names carry folders as '@' pieces: at program entry, once per
// process, a writable regular file of the working folder named a@b@c is moved
// to a/b/c, making the folders a and a/b as needed.
//
// Names are outside input: a name whose pieces are empty, "." or ".." is left
// where it is, folders that are links are not followed, and an existing file
// is never replaced, so nothing moves outside the working folder or is lost.
#pragma once

#include <cstdint>

// Moves the '@' files of `folder`; gives how many were moved. Read-only,
// hidden ('.') and non-regular entries are left alone.
int32_t AtFiles_Move(const char* folder);
