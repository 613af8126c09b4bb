// The options chunk "OPTN" through the chunk dispatcher: flags, constants and
// the two code-runtime switches, and broken chunks refused. Packages are
// loaded from buffers of exactly their size, so a read past the end shows up
// under AddressSanitizer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/base/Timing.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Main.h"
#include "runner/debug/Debug_StartUp.h"
#include "runner/debug/Error_Report.h"
#include "runner/os/Dialog.h"
#include "runner/run/CommandLine.h"
#include "runner/run/DataPackage.h"
#include "runner/run/Options.h"
#include "runner/run/Window.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/debug/ReporterReset.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Pack.h"

namespace {

// Builds small packages in memory, loads them through the chunk dispatcher and checks what the
// load left in the process-wide game options and code switches. PackageWith makes the bytes,
// Process loads them and hands back the result with the console text, and OptionsBody finds the
// chunk so that a test can damage chosen fields. Because the options outlive a load, the fixture
// resets them after each test, and some tests load twice on purpose to see old values cleared.
struct Load {
  bool ok;
  std::string console;
  std::shared_ptr<uint8_t[]> package;
};

// The bytes are copied into an array with no spare capacity, which a vector might have. The copy
// stays alive for as long as the returned Load is held.
Load Process(const std::vector<uint8_t>& file) {
  std::shared_ptr<uint8_t[]> copy(new uint8_t[file.size()]);
  std::memcpy(copy.get(), file.data(), file.size());
  ConsoleCapture console;
  bool ok = DataPackage_ProcessChunks(copy.get(), file.size());
  return Load{ok, console.text, copy};
}

std::vector<uint8_t> PackageWith(const pack::OptionsInfo& options) {
  pack::Builder b;
  pack::WriteGeneral(b, pack::GeneralInfo());
  pack::WriteOptions(b, options);
  return b.Build();
}

// Where the "OPTN" body starts in a package.
size_t OptionsBody(const std::vector<uint8_t>& file) {
  // The walk starts after the 8-byte file header. Each chunk is a 4-byte name, a 4-byte size and
  // the body, so a body of 20 bytes moves the walk on by 28.
  for (size_t at = 8; at + 8 <= file.size();) {
    uint32_t size;
    std::memcpy(&size, &file[at + 4], 4);
    if (std::memcmp(&file[at], "OPTN", 4) == 0) return at + 8;
    at += 8 + size;
  }
  // 0 can stand for "not found", since the earliest possible body starts at 16.
  return 0;
}

class OptionsTest : public ::testing::Test {
 protected:
  // Loading a package can change the margin of the precise wait, which is shared by the whole
  // process, so the value from before the test is kept.
  void SetUp() override { sleepMargin_ = Timing_GetSleepMargin(); }
  void TearDown() override {
    Options_Reset();
    g_CommandLine.inAWindow = false;
    // Put back last, so the saved margin stands whatever the calls above have set.
    Timing_SetSleepMargin(sleepMargin_);
  }
  int32_t sleepMargin_ = 0;
};

// The presenter is set as a plain function, so the count has to live outside the test.
int g_errorDialogs = 0;
int CountDialog(const os::DialogRequest&) {
  ++g_errorDialogs;
  return os::kCodeErrorIgnore;
}

// "-noerrors" turns the runtime error dialog off at start-up; reading a
// package turns it on again.
TEST_F(OptionsTest, APackageReadEnablesTheErrorDialogAgain) {
  CommandLineOptions options;
  options.noErrors = true;
  Debug_StartUp(options, &g_GameOptions.OptionFlags);
  // Replaced after start-up, so the report below is counted and answered with "ignore" instead of
  // waiting for a person.
  os::g_DialogPresenter = CountDialog;
  g_errorDialogs = 0;
  pack::Builder b;
  pack::WriteGeneral(b, pack::GeneralInfo());
  ASSERT_TRUE(Process(b.Build()).ok);
  {
    ConsoleCapture console;
    Error_ReportRuntime("after the package");
  }
  EXPECT_EQ(g_errorDialogs, 1);
  os::g_DialogPresenter = nullptr;
  errtest::UninstallReporter();
  // A start-up with plain options takes back noErrors for the tests that follow; the reporter is
  // uninstalled again after it.
  Debug_StartUp(CommandLineOptions(), &g_GameOptions.OptionFlags);
  errtest::UninstallReporter();
}

TEST_F(OptionsTest, FlagsColourAndConstantsAreReadAndSwitchesApplied) {
  pack::OptionsInfo o;
  o.optionFlags =
      kOptionFullScreen | kOptionArrayCopyOnWrite | kOptionLaxNumberText | kOptionAudioOption | kOptionSelfBinding;
  o.windowColour = 0x123456;
  // Names the runner knows by their "@@" prefix go to fields of their own; the other two go to the
  // name and value lists. "Second" has an empty value, which must still take a place so that both
  // lists keep matching indexes.
  o.constants = {{"@@SleepMargin", "4"},     {"Custom", "value"},       {"@@DrawColour", "0xFF0000"},
                 {"@@VersionMajor", "2"},    {"@@VersionMinor", "7"},   {"@@VersionBuild", "31"},
                 {"@@VersionRevision", "9"}, {"Second", ""}};
  Load load = Process(PackageWith(o));
  ASSERT_TRUE(load.ok) << load.console;
  EXPECT_EQ(g_GameOptions.OptionFlags, o.optionFlags);  // bit 33 shows the full 64 bits are kept
  EXPECT_EQ(g_GameOptions.windowColour, 0x123456u);
  EXPECT_EQ(g_GameOptions.sleepMargin, 4);
  EXPECT_EQ(Timing_GetSleepMargin(), 4);  // the margin the precise wait uses
  EXPECT_TRUE(g_GameOptions.drawColourSet);
  EXPECT_EQ(g_GameOptions.drawColour, 0xFF0000u);  // blue in 0xBBGGRR
  EXPECT_EQ(g_GameOptions.versionMajor, 2);
  EXPECT_EQ(g_GameOptions.versionMinor, 7);
  EXPECT_EQ(g_GameOptions.versionBuild, 31);
  EXPECT_EQ(g_GameOptions.versionRevision, 9);
  EXPECT_EQ(g_GameOptions.constantNames, (std::vector<std::string>{"Custom", "Second"}));
  EXPECT_EQ(g_GameOptions.constantValues, (std::vector<std::string>{"value", ""}));
  EXPECT_TRUE(g_ArrayCopyOnWrite);
  // The switch has the opposite sense of the flag: lax number text set means strict parsing off.
  EXPECT_FALSE(g_StrictNumberParsing);
  EXPECT_TRUE(g_BoundMethodTakesCallerOther);
  // The window clears with the colour, as its layer holds it.
  EXPECT_EQ(Window_GetColour(), 0x123456u);
}

TEST_F(OptionsTest, ClearFlagsGiveDefaultSwitchesAndALaterLoadResetsThem) {
  pack::OptionsInfo on;
  on.optionFlags = kOptionArrayCopyOnWrite | kOptionLaxNumberText | kOptionSelfBinding;
  on.windowColour = 0x123456;
  ASSERT_TRUE(Process(PackageWith(on)).ok);
  ASSERT_TRUE(g_ArrayCopyOnWrite);
  ASSERT_TRUE(g_BoundMethodTakesCallerOther);

  // A package with no options chunk: the defaults come back.
  pack::Builder b;
  pack::WriteGeneral(b, pack::GeneralInfo());
  ASSERT_TRUE(Process(b.Build()).ok);
  EXPECT_FALSE(g_ArrayCopyOnWrite);
  EXPECT_TRUE(g_StrictNumberParsing);
  EXPECT_EQ(g_GameOptions.OptionFlags, kOptionShowCursor | kOptionAltEnterFullScreen);
  EXPECT_EQ(g_GameOptions.windowColour, 0xFFFFFFu);
  EXPECT_EQ(Window_GetColour(), 0xFFFFFFu);
  EXPECT_FALSE(g_BoundMethodTakesCallerOther);

  // Switches are turned on again first, so the next load has something to clear. That package does
  // have an options chunk, with flags 0, and its 0 replaces the default flags instead of being
  // merged with them.
  ASSERT_TRUE(Process(PackageWith(on)).ok);
  ASSERT_TRUE(Process(PackageWith(pack::OptionsInfo())).ok);
  EXPECT_FALSE(g_ArrayCopyOnWrite);
  EXPECT_TRUE(g_StrictNumberParsing);
  EXPECT_EQ(g_GameOptions.OptionFlags, 0u);
}

TEST_F(OptionsTest, InAWindowClearsFullScreen) {
  // Must be set before the load, which drops the full screen bit and leaves the other flags as
  // stored.
  g_CommandLine.inAWindow = true;
  pack::OptionsInfo o;
  o.optionFlags = kOptionFullScreen | kOptionSizeable;
  ASSERT_TRUE(Process(PackageWith(o)).ok);
  EXPECT_EQ(g_GameOptions.OptionFlags, kOptionSizeable);
}

TEST_F(OptionsTest, OtherVersionAndOlderFormatReadNothingAndTheLoadGoesOn) {
  struct Header {
    int32_t marker, version;
  };
  // Two cases change only the version, to either side of 2; the last keeps version 2 and has a
  // marker other than -1.
  for (Header h : {Header{-1, 1}, Header{-1, 3}, Header{5, 2}}) {
    pack::OptionsInfo o;
    o.formatMarker = h.marker;
    o.version = h.version;
    o.optionFlags = kOptionArrayCopyOnWrite;
    o.constants = {{"Custom", "x"}};
    Load load = Process(PackageWith(o));
    EXPECT_TRUE(load.ok) << load.console;
    // Passed over in silence: only a broken chunk has something to report.
    EXPECT_EQ(load.console.find("options chunk (OPTN)"), std::string::npos) << load.console;
    EXPECT_EQ(g_GameOptions.OptionFlags, kOptionShowCursor | kOptionAltEnterFullScreen);
    EXPECT_TRUE(g_GameOptions.constantNames.empty());
    EXPECT_FALSE(g_ArrayCopyOnWrite);
  }
}

TEST_F(OptionsTest, BrokenChunksAreRefusedAndKeepTheDefaults) {
  pack::OptionsInfo o;
  o.optionFlags = kOptionArrayCopyOnWrite;
  o.constants = {{"Custom", "value"}};
  const std::vector<uint8_t> good = PackageWith(o);
  const size_t body = OptionsBody(good);
  ASSERT_NE(body, 0u);

  // Each case overwrites one 32-bit field. The count is at 0x3C and 8-byte entries follow from
  // 0x40, name offset first, then value offset. One constant is stored, so a count of 2 claims
  // entries up to 0x50. 0xFFFFFFFF entries need a byte size that does not fit in 32 bits.
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  } cases[] = {
      {"constant count past the chunk end", body + 0x3C, 2},
      {"huge constant count", body + 0x3C, 0xFFFFFFFFu},
      {"name offset past the file end", body + 0x40, uint32_t(good.size())},
      {"value offset 0", body + 0x44, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = good;
    std::memcpy(&file[c.at], &c.value, 4);
    Load load = Process(file);
    EXPECT_FALSE(load.ok) << c.what;
    EXPECT_NE(load.console.find("options chunk (OPTN)"), std::string::npos) << c.what << load.console;
    // The flags field itself was intact, so this shows that a refused chunk applies none of its
    // good fields either.
    EXPECT_FALSE(g_ArrayCopyOnWrite) << c.what;
    EXPECT_TRUE(g_GameOptions.constantNames.empty()) << c.what;
  }
}

TEST_F(OptionsTest, ShortBodiesAreRefusedWithoutOverReading) {
  pack::OptionsInfo o;
  const std::vector<uint8_t> good = PackageWith(o);
  const size_t body = OptionsBody(good);
  uint32_t full;
  // The chunk's size word is the 4 bytes just before its body.
  std::memcpy(&full, &good[body - 4], 4);
  // Cut the chunk at every length short of its fields; the package stays well formed.
  for (uint32_t keep : {1u, 7u, 8u, 20u, 0x3Fu}) {
    std::vector<uint8_t> file(good.begin(), good.begin() + body + keep);
    // Whatever followed the full body is joined on after the cut, then the chunk size and the file
    // size are corrected, so the short body is the only fault.
    file.insert(file.end(), good.begin() + body + full, good.end());
    std::memcpy(&file[body - 4], &keep, 4);
    uint32_t form = uint32_t(file.size() - 8);
    std::memcpy(&file[4], &form, 4);
    Load load = Process(file);
    EXPECT_FALSE(load.ok) << keep << load.console;
  }
}

}  // namespace
