// Asynchronous buffer saves and loads. A built-in hands back a request id at
// once; the file work is done on the main thread by the next pass of the
// asynchronous event channel over its request list, and the outcome reaches
// game code as the save-and-load event (other event 72) whose map holds "id",
// "status" and "error".
//
// Saves, or loads, made between buffer_async_group_begin and
// buffer_async_group_end gather into one request and one event; their files
// live in the save-area folder named like the group ("default" outside a
// group). A group holds saves or loads, never both.
//
// A save copies the bytes at the call, so later writes to the buffer do not
// reach the file. A load pins its buffer (its reference count) until the
// request completes, so game code cannot delete it in between.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include "runner/net/AsyncEvent.h"

// One file of a request. New entries are pushed at the front of their list,
// so a group's files are processed in the reverse order of the calls.
struct AsyncBufferFile {
    AsyncBufferFile* next;  // null at the end of the list
    int32_t bufferIndex;    // the buffer saved from or loaded into
    char* name;             // own copy (engine allocator)
    uint8_t* bytes;         // saves: own copy of the bytes to write; loads: null
    int32_t size;           // saves: bytes copied; loads: bytes to copy into the buffer (-1 for all)
    int32_t offset;         // saves: where in the buffer the copy began; loads: where the file bytes go
    void* user;             // the caller's value, for completion routines of other modules
};

// A request: its files, its group and its outcome.
struct ASYNC_SAVE_LOAD_REQ_CONTEXT : HTTP_REQ_CONTEXT {
    // Links itself into the request list (next request id); runs `completion`
    // (AsyncBuffer_Complete when null) with `user` once the files are done.
    ASYNC_SAVE_LOAD_REQ_CONTEXT(AsyncBufferFile* files, const char* group, bool save, HttpResultFn completion,
                                void* user);
    // Frees every entry with its name and bytes, then the group name.
    ~ASYNC_SAVE_LOAD_REQ_CONTEXT() override;

    AsyncBufferFile* files;  // owned
    char* groupName;         // own copy; "default" for requests made outside a group
    bool save;               // true: a save request; false: a load request
    int32_t status;          // 1 until any file of the request fails, then 0
    int32_t error;           // always 0
    bool groupNameEmpty;     // the group name is ""
};

// A save of the buffer's used bytes [offset, offset + size) (clamped to the
// used size; a negative size means up to the end). Grouped: the entry joins
// the pending saves and, while a group is open, the result is -1 (the group's
// end gives the id). Not grouped: a request for this entry alone, the pending
// lists untouched. Errors ("mixing async save and loads in the same group",
// "Illegal Buffer Index %d") give -1.
int32_t Buffer_SaveAsync(int32_t index, const char* name, int32_t offset, int32_t size, HttpResultFn completion,
                         void* user, bool grouped, const char* group);
// A load of the file into the buffer at offset (size bytes, -1 for all); the
// buffer is pinned until completion. Same grouping rules as the save.
int32_t Buffer_LoadAsync(int32_t index, const char* name, int32_t offset, int32_t size, HttpResultFn completion,
                         void* user, bool grouped, const char* group);
// True while a group is open.
bool Buffer_IsGroupOpen();

// Makes a load request of the list. A list of two or more entries in which
// any name exists in the bundle folder is refused ("Do not mix buffer loads
// from bundle and savedata in one group."): the entries' pins are released,
// the entries freed and the result is -1. clearPending empties the pending
// lists first (the entries then belong to `list`).
int32_t AsyncBuffer_StartLoad(AsyncBufferFile* list, const char* group, HttpResultFn completion, void* user,
                              bool clearPending);
// The per-frame work of a request: every file saved or loaded, then the
// request finished.
void AsyncBuffer_Process(HTTP_REQ_CONTEXT* request);
// The default completion: unpins the buffers of a load, builds the event map
// {"id", "status", "error"} and answers 72.
int32_t AsyncBuffer_Complete(HTTP_REQ_CONTEXT* request, void* user, int32_t* mapId);

// Drops one pin of a buffer, with the console lines for a bad index, an empty
// slot and a count that falls below zero.
void AsyncBuffer_ReleaseBuffer(int32_t index);
// Frees a list of entries (names and bytes), releasing no pins.
void AsyncBuffer_FreeFiles(AsyncBufferFile* list);

// Closes an open group and drops the pending entries, releasing the pins of
// pending loads: the end of a run (Runner_Finalise).
void AsyncBuffer_Reset();

// buffer_save_async, buffer_load_async, buffer_async_group_begin,
// buffer_async_group_end and buffer_async_group_option.
void AsyncBuffer_RegisterBuiltins();
