// The `pack` command: the demo package it writes, and its exit codes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/pack/PackTestUtil.h"
#include "tests/support/ChildProcess.h"

namespace {

// Runs the pack command as a child process and judges it from outside, by its exit code, its
// stderr text and the file it leaves behind. RunPack starts the program, waits for it and returns
// a CommandResult. The demo test then reads the written package back with the runner's own
// readers, while the usage test goes through refused argument lists and a path that cannot be
// written. Output goes to a TempDir that each test creates for itself.
struct CommandResult {
  // Stays -1 when the program could not be started or did not exit normally, so it matches none of
  // the codes the tests expect.
  int exitCode = -1;
  std::string err;  // what it printed on stderr
};

// Runs the pack command with `args` (no shell), capturing stderr in `errFile`.
CommandResult RunPack(const std::vector<std::string>& args, const std::string& errFile) {
  std::vector<char*> argv;
  std::string program = KW_PACK_COMMAND;
  argv.push_back(program.data());
  // posix_spawn wants pointers to mutable characters and args is const. The copies must not be
  // resized or destroyed before the spawn, as argv points into them.
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 2 is stderr. O_TRUNC lets a test reuse one file for several runs and still see only
  // the latest run's output.
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  CommandResult run;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), nullptr);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number directly. There is no child to wait for in that case.
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << program;
    return run;
  }
  const int status = testchild::Finish(pid, 60, "the pack command");
  if (status != -1 && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  // Read only after the wait above, when the child has finished writing.
  std::ifstream in(errFile);
  run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

// A file that cannot be opened gives an empty vector, which DataPackage_CheckForm then refuses.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(PackCommand, DemoPackageHoldsTheGameHeader) {
  TempDir dir;
  std::string out = dir.File("data.win");
  CommandResult run = RunPack({"demo", out}, dir.File("stderr"));
  ASSERT_EQ(run.exitCode, 0) << run.err;

  std::vector<uint8_t> file = ReadFile(out);
  ASSERT_TRUE(DataPackage_CheckForm(file.data(), file.size()));
  Walk w = WalkPackage(file);
  ASSERT_TRUE(w.ok);
  const WalkedChunk* gen8 = w.Find("GEN8");
  ASSERT_NE(gen8, nullptr);
  ASSERT_NE(w.Find("STRG"), nullptr);

  // The header reader takes a chunk description, so one is put together from the walk's result.
  // Its body pointer leads into file, which must stay alive and unchanged.
  DataPackage_Chunk chunk{file.data(), file.size(), gen8->body, gen8->bodyOffset, gen8->bodySize, "GEN8"};
  GameHeader header;
  ASSERT_TRUE(GameHeader_Read(chunk, false, &header));
  EXPECT_STREQ(header.displayName, "Kilnworks Demo");
  EXPECT_STREQ(header.projectName, "Kilnworks Demo");
  EXPECT_STREQ(header.configName, "Default");
  EXPECT_EQ(header.formatVersion, 14);
  EXPECT_EQ(header.windowWidth, 640u);
  EXPECT_EQ(header.windowHeight, 480u);
  EXPECT_EQ(header.frameRate, 60.0f);

  // The code table names the one script the runner has compiled in for the demo.
  const WalkedChunk* code = w.Find("CODE");
  ASSERT_NE(code, nullptr);
  // A count word, one offset word and an 8-byte entry make 16 bytes.
  ASSERT_EQ(code->bodySize, 16u);
  uint32_t count = 0, entry = 0, name = 0;
  std::memcpy(&count, code->body, 4);
  std::memcpy(&entry, code->body + 4, 4);
  ASSERT_EQ(count, 1u);
  ASSERT_LE(entry + 8u, file.size());
  // The entry is an absolute file offset, so it is added to the start of the file and not to the
  // chunk's body. The entry's first word is in turn the offset of the name's text.
  std::memcpy(&name, file.data() + entry, 4);
  EXPECT_STREQ(DataPackage_TextAt(file.data(), file.size(), name), "kwl_Script_demo_hello");
}

TEST(PackCommand, BadUsageExits2AndWriteFailureExits1) {
  TempDir dir;
  // In order: no arguments, no output path, an unknown subcommand, one argument too many, and an
  // empty output path.
  const std::vector<std::vector<std::string>> badUsage = {
      {}, {"demo"}, {"demos", dir.File("x")}, {"demo", dir.File("x"), "extra"}, {"demo", ""},
  };
  for (const std::vector<std::string>& args : badUsage) {
    CommandResult run = RunPack(args, dir.File("stderr"));
    EXPECT_EQ(run.exitCode, 2) << args.size() << " arguments";
    EXPECT_NE(run.err.find("usage: pack demo <output file>"), std::string::npos) << run.err;
  }
  // Two of the refused calls named this path, and neither may have created it.
  EXPECT_FALSE(std::filesystem::exists(dir.File("x")));

  // The arguments are well formed but the folder does not exist, so this failure must exit with 1,
  // not with the usage code 2.
  std::string unwritable = dir.File("missing/data.win");
  CommandResult run = RunPack({"demo", unwritable}, dir.File("stderr"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find(unwritable), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("No such file or directory"), std::string::npos) << run.err;
}

}  // namespace
