// A runner block as a parent runner makes it for the runner it starts:
// anonymous memory of the block's size, left open for the child to inherit,
// with the parent's own view of it and the handle text the child is given.
#pragma once

#include <stdio.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "runner/run/SharedRunnerBlock.h"

namespace blocktest {

struct ParentBlock {
    int fd = -1;
    SharedRunnerBlock* view = nullptr;  // the parent's mapping; null when the block could not be made

    // The handle as the variable that names it to the child holds it.
    std::string Handle() const {
        char text[32];
        snprintf(text, sizeof text, "%X", unsigned(fd));
        return text;
    }
};

inline ParentBlock MakeParentBlock() {
    ParentBlock b;
    b.fd = memfd_create("SharedRunnerBlock", 0);
    if (b.fd < 0 || ftruncate(b.fd, sizeof(SharedRunnerBlock)) != 0) return b;
    void* memory = mmap(nullptr, sizeof(SharedRunnerBlock), PROT_READ | PROT_WRITE, MAP_SHARED, b.fd, 0);
    if (memory != MAP_FAILED) b.view = static_cast<SharedRunnerBlock*>(memory);
    return b;
}

}  // namespace blocktest
