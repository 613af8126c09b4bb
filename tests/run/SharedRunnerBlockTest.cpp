// The shared runner block: a runner started by another maps the block it
// inherited and drops the variable that named it; a handle that names no
// block ends the runner with exit code 1 before anything else runs.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "runner/run/SharedRunnerBlock.h"
#include "tests/support/ProcessTest.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"

namespace {

constexpr const char* kVariable = "KILNWORKS_RUNNER_BLOCK_HANDLE";

// A block as a parent runner makes it: anonymous memory of the block's size,
// left open for a child to inherit.
int MakeBlock() {
    const int fd = memfd_create("SharedRunnerBlock", 0);
    if (fd < 0 || ftruncate(fd, sizeof(SharedRunnerBlock)) != 0) return -1;
    return fd;
}

TEST(SharedRunnerBlock, AnInheritedBlockIsTheOneInForceAndItsVariableGoes) {
    const int fd = MakeBlock();
    ASSERT_GE(fd, 0);
    auto* parent = static_cast<SharedRunnerBlock*>(
        mmap(nullptr, sizeof(SharedRunnerBlock), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    ASSERT_NE(parent, MAP_FAILED);
    parent->requestedWidth = 1280;
    char handle[32];
    snprintf(handle, sizeof handle, "%llX", static_cast<unsigned long long>(fd));
    setenv(kVariable, handle, 1);
    SharedRunnerBlock_Open();
    EXPECT_EQ(getenv(kVariable), nullptr);
    // What the parent wrote is what this runner reads, and the other way round.
    EXPECT_EQ(SharedRunnerBlock_Get()->requestedWidth, 1280);
    SharedRunnerBlock_Get()->readyCounter = 1;
    EXPECT_EQ(parent->readyCounter, 1);
    // A later pass of the process keeps it.
    SharedRunnerBlock_Open();
    EXPECT_EQ(SharedRunnerBlock_Get()->readyCounter, 1);
    SharedRunnerBlock_Get()->readyCounter = 0;
    munmap(parent, sizeof(SharedRunnerBlock));
}

class SharedRunnerBlockProcess : public proctest::ProcessTest {};

TEST_F(SharedRunnerBlockProcess, AHandleThatNamesNoBlockExits1) {
    pack::Builder b;
    pack::WriteGeneral(b, pack::GeneralInfo());
    const std::string game = File("data.win");
    b.WriteFile(game);
    struct Case {
        const char* handle;
        const char* error;
    };
    // A descriptor the runner does not have, one that is a plain file (its
    // standard output), and a text that is no number.
    const Case cases[] = {{"7FF0", "9"}, {"1", "22"}, {"zz", "9"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        const proctest::RunResult run =
            Run(KW_RUNNER_COMMAND, {"-headless", "-game", game}, {std::string(kVariable) + "=" + c.handle});
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_NE(run.out.find(std::string("Unable to map inherited SharedRunnerBlock (error ") + c.error + ")!\n"),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(run.out.find("Setting scheduler resolution"), std::string::npos) << run.out;
    }
}

}  // namespace
