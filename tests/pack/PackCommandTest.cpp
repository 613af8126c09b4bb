// The `pack` command: the demo package it writes, and its exit codes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "tests/pack/PackTestUtil.h"

namespace {

struct CommandResult {
  int exitCode = -1;
  std::string err;  // what it printed on stderr
};

// Runs the pack command with `args` (no shell), capturing stderr in `errFile`.
CommandResult RunPack(const std::vector<std::string>& args, const std::string& errFile) {
  std::vector<char*> argv;
  std::string program = KW_PACK_COMMAND;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  CommandResult run;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), nullptr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << program;
    return run;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  std::ifstream in(errFile);
  run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(PackCommand, DemoPackageHoldsTheDisplayNameAndTwoNamedRecords) {
  TempDir dir;
  std::string out = dir.File("data.win");
  CommandResult run = RunPack({"demo", out}, dir.File("stderr"));
  ASSERT_EQ(run.exitCode, 0) << run.err;

  std::vector<uint8_t> file = ReadFile(out);
  ASSERT_TRUE(DataPackage_CheckForm(file.data(), file.size()));
  Walk w = WalkPackage(file);
  ASSERT_TRUE(w.ok);
  const WalkedChunk* demo = w.Find("DEMO");
  const WalkedChunk* strg = w.Find("STRG");
  ASSERT_NE(demo, nullptr);
  ASSERT_NE(strg, nullptr);

  std::vector<std::string> pool;
  for (uint32_t i = 0, n = U32At(file, strg->bodyOffset); i < n; ++i) {
    const char* text = DataPackage_TextAt(file.data(), file.size(), U32At(file, strg->bodyOffset + 4 + 4 * i) + 4);
    ASSERT_NE(text, nullptr);
    pool.emplace_back(text);
  }
  EXPECT_NE(std::find(pool.begin(), pool.end(), "Kilnworks Demo"), pool.end());

  ASSERT_EQ(U32At(file, demo->bodyOffset), 2u);
  std::vector<std::string> names;
  for (uint32_t i = 0; i < 2; ++i) {
    uint32_t record = U32At(file, demo->bodyOffset + 4 + 4 * i);
    EXPECT_GE(record, demo->bodyOffset + 12);
    EXPECT_LT(record, demo->bodyOffset + demo->bodySize);
    const char* name = DataPackage_TextAt(file.data(), file.size(), U32At(file, record));
    ASSERT_NE(name, nullptr);
    names.emplace_back(name);
    EXPECT_NE(std::find(pool.begin(), pool.end(), name), pool.end()) << name << " is pooled";
  }
  EXPECT_EQ(names[0], "Kilnworks Demo");
  EXPECT_NE(names[1], names[0]);
}

TEST(PackCommand, BadUsageExits2AndWriteFailureExits1) {
  TempDir dir;
  const std::vector<std::vector<std::string>> badUsage = {
      {}, {"demo"}, {"demos", dir.File("x")}, {"demo", dir.File("x"), "extra"}, {"demo", ""},
  };
  for (const std::vector<std::string>& args : badUsage) {
    CommandResult run = RunPack(args, dir.File("stderr"));
    EXPECT_EQ(run.exitCode, 2) << args.size() << " arguments";
    EXPECT_NE(run.err.find("usage: pack demo <output file>"), std::string::npos) << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("x")));

  std::string unwritable = dir.File("missing/data.win");
  CommandResult run = RunPack({"demo", unwritable}, dir.File("stderr"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find(unwritable), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("No such file or directory"), std::string::npos) << run.err;
}

}  // namespace
