// The GPU state stack and the gpu built-ins' own rules: translations, checks
// and error texts.
#include "runner/base/Console.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "tests/gfx/GfxFixture.h"
#include "tests/support/ConsoleSink.h"

namespace {

using namespace gfxtest;
using vt::Real;

// Console text piles up here across calls, so the tests compare the whole text in call order. A
// test that wants only later messages must clear it first, as the stack test does before its last
// pop.
std::string g_console;
void CaptureConsole(void*, const char* text) { g_console += text; }

// The state stack is reached through static calls and outlives a single device, so this fixture
// drains it at both ends of a case as well as starting and stopping the device. Warnings written
// to the console land in g_console, while errors raised by built-ins land in vt::g_reports, and
// the tests check the two separately.
class GpuStateTest : public GfxTest {
 protected:
  void SetUp() override {
    // The stack starts empty: a game loaded before left its base pushed. Its
    // entries go before the device starts, which sets every state to its
    // default: popping them after would bring back the states of that game.
    while (RenderStateManager::StackDepth() > 0) RenderStateManager::PopState(false);
    GfxTest::SetUp();
    g_console.clear();
    // The sink goes in last, so nothing printed while draining the stack or starting the device
    // reaches g_console.
    Console_SetSink(CaptureConsole, nullptr);
  }
  void TearDown() override {
    // Capture ends before the drain, and the drain runs while the device still exists, since the
    // base TearDown shuts it down.
    Console_SetSink(nullptr, nullptr);
    while (RenderStateManager::StackDepth() > 0) RenderStateManager::PopState(false);
    GfxTest::TearDown();
  }
  double Get(const char* name, std::initializer_list<RValue> args = {}) {
    // The number must be read before FreeResult, which replaces the value with undefined. Array
    // results go through Reals instead.
    RValue r = Call(name, args);
    const double d = Value_ToReal(&r);
    FreeResult(&r);
    return d;
  }
  // Expects a result of -1 even from calls that are ignored or report an error, such as
  // gpu_set_state with no map. Only the result is freed; values passed as arguments stay with the
  // caller.
  void Set(const char* name, std::initializer_list<RValue> args) {
    RValue r = Call(name, args);
    EXPECT_EQ(Value_ToReal(&r), -1) << name;
    FreeResult(&r);
  }
};

// A push and a pop restore every render and sampler state and dirty only the
// states that differ.
TEST_F(GpuStateTest, PushAndPopRestoreEveryState) {
  // Samplers are kept flat as stage * kSamplerKinds + kind, so j / kSamplerKinds gives back the
  // stage and j % kSamplerKinds the kind.
  uint32_t before[kRenderStateCount], samplers[kSamplerStages * kSamplerKinds];
  for (int i = 0; i < kRenderStateCount; ++i) before[i] = RenderStateManager::GetState(i);
  for (int j = 0; j < kSamplerStages * kSamplerKinds; ++j)
    samplers[j] = RenderStateManager::GetSamplerState(j / kSamplerKinds, j % kSamplerKinds);
  Set("gpu_push_state", {});
  // Adding a constant makes each state differ from its saved value, even if the unsigned sum
  // wraps, so a state the pop skipped would show up below.
  for (int i = 0; i < kRenderStateCount; ++i) RenderStateManager::SetState(i, before[i] + 7);
  for (int j = 0; j < kSamplerStages * kSamplerKinds; ++j)
    RenderStateManager::SetSamplerState(j / kSamplerKinds, j % kSamplerKinds, samplers[j] + 3);
  VertexBuilder_Flush();
  Set("gpu_pop_state", {});
  for (int i = 0; i < kRenderStateCount; ++i) EXPECT_EQ(RenderStateManager::GetState(i), before[i]) << "state " << i;
  for (int j = 0; j < kSamplerStages * kSamplerKinds; ++j)
    EXPECT_EQ(RenderStateManager::GetSamplerState(j / kSamplerKinds, j % kSamplerKinds), samplers[j]) << "sampler " << j;
  // Settles what the first pop marked dirty. Without this, the AnyDirty check below could see
  // those states instead of the effect of the second push and pop.
  VertexBuilder_Flush();
  // A pop that changes nothing leaves nothing pending.
  Set("gpu_push_state", {});
  Set("gpu_pop_state", {});
  EXPECT_EQ(RenderStateManager::AnyDirty(), 0u);
}

// 31 pushes fill slots 0..30; the 32nd writes slot 31 and reports, as does a
// 33rd, which overwrites slot 31; popping below the bottom reports too.
TEST_F(GpuStateTest, StackBoundsReportAndHold) {
  for (int i = 0; i < 31; ++i) RenderStateManager::PushState();
  EXPECT_EQ(RenderStateManager::StackDepth(), 31);
  EXPECT_EQ(g_console, "");
  RenderStateManager::SetState(RS_ZFUNC, 2);
  // The depth stays at 31 from here on. Slot 31 receives ZFUNC 2 and then 3, but the top of the
  // stack is still slot 30, saved while ZFUNC was 4. That is why both the peek and the pop below
  // give 4, not 2 or 3.
  RenderStateManager::PushState();
  RenderStateManager::SetState(RS_ZFUNC, 3);
  RenderStateManager::PushState();
  EXPECT_EQ(RenderStateManager::StackDepth(), 31);
  EXPECT_EQ(g_console, "GPU state stack has run out of space\nGPU state stack has run out of space\n");
  EXPECT_EQ(RenderStateManager::PeekPrevState(RS_ZFUNC), 4u);  // slot 30
  RenderStateManager::PopState(false);
  EXPECT_EQ(RenderStateManager::GetState(RS_ZFUNC), 4u);
  while (RenderStateManager::StackDepth() > 0) RenderStateManager::PopState(false);
  g_console.clear();
  RenderStateManager::SetState(RS_ZFUNC, 6);
  // At depth 0 the pop still restores, besides reporting: slot 0 keeps the copy from the very
  // first push, so ZFUNC goes from 6 back to 4. A peek at depth 0 gives 0 instead of the slot's
  // value.
  RenderStateManager::PopState(false);  // restores slot 0
  EXPECT_EQ(g_console, "Attempting to drop below bottom of GPU state stack\n");
  EXPECT_EQ(RenderStateManager::GetState(RS_ZFUNC), 4u);
  EXPECT_EQ(RenderStateManager::PeekPrevState(RS_ZFUNC), 0u);
}

TEST_F(GpuStateTest, BlendModeAndEquationTranslations) {
  // The getter does not echo the argument: mode 5 reads back as 1, and mode 4 has no number to
  // read back and gives -1.
  const struct {
    int set;
    double get;
  } modes[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, -1}, {5, 1}};
  for (const auto& m : modes) {
    Set("gpu_set_blendmode", {Real(m.set)});
    EXPECT_EQ(Get("gpu_get_blendmode"), m.get) << "mode " << m.set;
  }
  // Script numbers 1 to 5 map to states 0, 4, 1, 3 and 2. The unknown 9 falls back to state 0, the
  // same as equation 1, so it reads back as 1.
  const struct {
    int script;
    uint32_t state;
  } equations[] = {{1, 0}, {2, 4}, {3, 1}, {4, 3}, {5, 2}, {9, 0}};
  for (const auto& e : equations) {
    Set("gpu_set_blendequation", {Real(e.script)});
    EXPECT_EQ(RenderStateManager::GetState(RS_BLENDOP), e.state) << "equation " << e.script;
    EXPECT_EQ(Get("gpu_get_blendequation"), e.script == 9 ? 1 : e.script);
  }
  // Four different factors show a swapped source, destination or alpha slot. This call also turns
  // separate alpha blending on, and the two-factor call below must turn it off again.
  Set("gpu_set_blendmode_ext_sepalpha", {Real(2), Real(3), Real(4), Real(5)});
  EXPECT_EQ(Reals(Call("gpu_get_blendmode_ext_sepalpha")), (std::vector<double>{2, 3, 4, 5}));
  EXPECT_EQ(RenderStateManager::GetState(RS_SEPARATEALPHABLENDENABLE), 1u);
  // The two factors may come as one array. The third element, 8, is there to show that extra
  // elements are ignored.
  ArrayData* pair = Array_Create();
  RValue arr = vt::ArrayOf(pair);
  RValue six = Real(6), seven = Real(7), eight = Real(8);
  Value_SetArrayElement(&arr, &six, nullptr, 0);
  Value_SetArrayElement(&arr, &seven, nullptr, 1);
  Value_SetArrayElement(&arr, &eight, nullptr, 2);
  Set("gpu_set_blendmode_ext", {arr});
  EXPECT_EQ(Reals(Call("gpu_get_blendmode_ext")), (std::vector<double>{6, 7}));
  EXPECT_EQ(RenderStateManager::GetState(RS_SEPARATEALPHABLENDENABLE), 0u);
  // The array was only an argument, so Set did not free it; deleting the holder does.
  delete pair->holder;
}

TEST_F(GpuStateTest, FogAnisotropyAndStagesFollowTheirRules) {
  // The colour reads back with its top byte filled: 0x102030 becomes 0xFF102030, as an unsigned
  // number.
  Set("gpu_set_fog", {Real(1), Real(0x102030), Real(5), Real(50)});
  EXPECT_EQ(Reals(Call("gpu_get_fog")), (std::vector<double>{1, double(0xFF102030u), 5, 50}));
  // Disabling keeps colour, start and end.
  Set("gpu_set_fog", {Real(0), Real(0), Real(1), Real(2)});
  EXPECT_EQ(Reals(Call("gpu_get_fog")), (std::vector<double>{0, double(0xFF102030u), 5, 50}));

  // The values just outside the range 1 to 16. Both leave the setting at 16 and write to the
  // console, not to the error reports.
  for (int bad : {0, 17}) {
    Set("gpu_set_tex_max_aniso", {Real(bad)});
    EXPECT_EQ(Get("gpu_get_tex_max_aniso"), 16);
  }
  EXPECT_EQ(g_console,
            "gpu_set_tex_max_aniso() - value must be between 1 and 16\n"
            "gpu_set_tex_max_aniso() - value must be between 1 and 16\n");
  EXPECT_TRUE(vt::g_reports.empty());
  // The _ext form touches one stage: stage 3 becomes 4 while the plain getter still gives 16. The
  // plain min_mip setter below does reach the other stages, as the read of stage 7 shows.
  Set("gpu_set_tex_max_aniso_ext", {Real(3), Real(4)});
  EXPECT_EQ(Get("gpu_get_tex_max_aniso_ext", {Real(3)}), 4);
  EXPECT_EQ(Get("gpu_get_tex_max_aniso"), 16);
  Set("gpu_set_tex_mip_bias_ext", {Real(8), Real(1)});  // stage 8: ignored
  Set("gpu_set_tex_min_mip", {Real(2.5)});
  EXPECT_EQ(Get("gpu_get_tex_min_mip_ext", {Real(7)}), 2.5);
  Set("gpu_set_texrepeat_ext", {Real(2), Real(1)});
  EXPECT_EQ(Get("gpu_get_texrepeat_ext", {Real(2)}), 1);
  EXPECT_EQ(Get("gpu_get_texrepeat"), 0);
  // The arguments become bits 1, 2, 4 and 8 in order: first and last give 1 + 8 = 9. In the next
  // call 0.3, -1 and 0.6 give 1 + 2 + 8 = 11, so fractions must not be truncated to 0.
  Set("gpu_set_colourwriteenable", {Real(1), Real(0), Real(0), Real(1)});
  EXPECT_EQ(RenderStateManager::GetState(RS_COLORWRITEENABLE), 9u);
  Set("gpu_set_colourwriteenable", {Real(0.3), Real(-1), Real(0), Real(0.6)});  // any value but 0 enables
  EXPECT_EQ(RenderStateManager::GetState(RS_COLORWRITEENABLE), 11u);
  EXPECT_TRUE(vt::g_reports.empty());
}

TEST_F(GpuStateTest, WrongCallsReportTheirTexts) {
  const struct {
    const char* name;
    std::vector<RValue> args;
    const char* text;
  } cases[] = {
      {"gpu_set_blendmode", {}, "gpu_set_blendmode() - should be passed a single parameter"},
      {"gpu_get_zfunc", {Real(1)}, "gpu_get_zfunc() - shouldn't take any arguments"},
      {"gpu_set_stencil_func", {Real(9)}, "Invalid argument cmp_func - should be one of the cmpfunc_* constants"},
      {"gpu_set_stencil_pass", {Real(0)}, "Invalid argument stencil_op - should be one of the stencilop_* constants"},
      {"gpu_set_fog", {Real(1)}, "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))"},
      {"gpu_set_blendequation_sepalpha", {Real(1)}, "gpu_set_blendequation() - should be passed two parameters"},
      {"gpu_get_texfilter_ext", {}, "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index"},
  };
  for (const auto& c : cases) {
    vt::g_reports.clear();
    // A rejected comparison such as 9 must leave the stored stencil function as it was.
    const uint32_t stencilFunc = RenderStateManager::GetState(RS_STENCILFUNC);
    RValue r = Call(c.name, c.args);
    // Stops the test here if there is no report, as the next line reads the first one.
    ASSERT_EQ(vt::g_reports.size(), 1u) << c.name;
    EXPECT_EQ(vt::g_reports[0], c.text);
    EXPECT_EQ(RenderStateManager::GetState(RS_STENCILFUNC), stencilFunc);
    FreeResult(&r);
  }
}

}  // namespace

namespace {

using namespace gfxtest;
using vt::Real;

// Visitor for GpuState_Visit: user is the vector to fill. Each key is copied into a std::string,
// and the order of the visit is kept.
void Collect(void* user, const char* key, double value, bool) {
  static_cast<std::vector<std::pair<std::string, double>>*>(user)->emplace_back(key, value);
}

// The listed states, set back by their keys, restore every render state and
// every sampler of all eight stages.
TEST_F(GpuStateTest, StatesByKeyRoundTrip) {
  // These values test the trip through double: 2.5 and -1.5 are exact as floats and are stored as
  // bit patterns, and the mask is above the signed 32-bit range.
  RenderStateManager::SetState(RS_FOGSTART, RenderState_FromFloat(2.5f));
  RenderStateManager::SetState(RS_STENCILMASK, 0xFFFFFFF0u);
  RenderStateManager::SetSamplerState(7, SS_MIPBIAS, RenderState_FromFloat(-1.5f));
  std::vector<std::pair<std::string, double>> saved;
  GpuState_Visit(Collect, &saved);
  // Render states come first, then the samplers, 80 entries over eight stages, ending with stage
  // 7.
  ASSERT_EQ(saved.size(), 26u + 80u);
  EXPECT_EQ(saved[0].first, "ztestenable");
  EXPECT_EQ(saved.back().first, "mipenable7");
  uint32_t render[kRenderStateCount], sampler[kSamplerStages * kSamplerKinds];
  for (int i = 0; i < kRenderStateCount; ++i) render[i] = RenderStateManager::GetState(i);
  for (int j = 0; j < kSamplerStages * kSamplerKinds; ++j)
    sampler[j] = RenderStateManager::GetSamplerState(j / kSamplerKinds, j % kSamplerKinds);
  // Overwrites the states so that the values compared below must have come from the keys.
  for (int i = 0; i < kRenderStateCount; ++i)
    if (i != RS_FILLMODE && i != RS_LIGHTING) RenderStateManager::SetState(i, 3);
  for (int j = 0; j < kSamplerStages * kSamplerKinds; ++j)
    RenderStateManager::SetSamplerState(j / kSamplerKinds, j % kSamplerKinds, 3);
  for (const auto& [key, number] : saved) {
    RValue v = Real(number);
    EXPECT_TRUE(GpuState_SetByKey(key.c_str(), &v)) << key;
  }
  // The 26 render states that have keys.
  const int keyed[] = {1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 17, 18, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35};
  for (int i : keyed) EXPECT_EQ(RenderStateManager::GetState(i), render[i]) << "state " << i;
  for (int j = 0; j < kSamplerStages * kSamplerKinds; ++j)
    EXPECT_EQ(RenderStateManager::GetSamplerState(j / kSamplerKinds, j % kSamplerKinds), sampler[j]) << "sampler " << j;

  // A sampler name without digits is stage 0; stage 12 and other names are no state.
  RValue four = Real(4);
  EXPECT_TRUE(GpuState_SetByKey("maxaniso", &four));
  EXPECT_EQ(RenderStateManager::GetSamplerState(0, SS_MAXANISO), 4u);
  EXPECT_FALSE(GpuState_SetByKey("maxaniso12", &four));
  EXPECT_FALSE(GpuState_SetByKey("ZFUNC", &four));
  EXPECT_FALSE(GpuState_SetByKey("zfunc1", &four));
  // Stage 1 must be unchanged, which shows that "maxaniso12" was not taken as stage 1 with a stray
  // digit.
  EXPECT_EQ(RenderStateManager::GetSamplerState(1, SS_MAXANISO), sampler[1 * kSamplerKinds + SS_MAXANISO]);
}

// gpu_get_state gives a map that gpu_set_state reads back into every state,
// the samplers of the other stages included.
TEST_F(GpuStateTest, StateMapRoundTrip) {
  Set("gpu_set_blendmode", {Real(5)});
  Set("gpu_set_ztestenable", {Real(1)});
  Set("gpu_set_texfilter_ext", {Real(3), Real(1)});
  Set("gpu_set_tex_mip_bias_ext", {Real(6), Real(0.5)});
  const double map = Get("gpu_get_state");
  ASSERT_GE(map, 0);
  CDS_Map* entries = DsMap_GetById(int32_t(map));
  ASSERT_NE(entries, nullptr);
  // Float states are reals, the others integers.
  const struct {
    const char* key;
    int kind;
    double value;
  } kinds[] = {{"ztestenable", VALUE_INT64, 1},
               {"stencilreadmask", VALUE_INT64, 4294967295.0},
               {"fogstart", VALUE_REAL, 0},
               {"mipbias6", VALUE_REAL, 0.5},
               {"magfilter3", VALUE_INT64, 1}};
  for (const auto& k : kinds) {
    RValue key = vt::Text(k.key);
    const DsMapEntry* e = entries->Find(&key);
    // The key is only needed for the lookup; the entry belongs to the map.
    Value_Free(&key);
    ASSERT_NE(e, nullptr) << k.key;
    EXPECT_EQ(Value_Kind(&e->value), k.kind) << k.key;
    EXPECT_EQ(Value_ToReal(&e->value), k.value) << k.key;
  }

  // Moves each state away from its saved value, so only gpu_set_state can bring it back.
  Set("gpu_set_blendmode", {Real(0)});
  Set("gpu_set_ztestenable", {Real(0)});
  Set("gpu_set_texfilter_ext", {Real(3), Real(0)});
  Set("gpu_set_tex_mip_bias_ext", {Real(6), Real(0)});
  Set("gpu_set_state", {Real(map)});
  // Mode 5 was saved, and it reads back as 1.
  EXPECT_EQ(Get("gpu_get_blendmode"), 1);
  EXPECT_EQ(Get("gpu_get_ztestenable"), 1);
  EXPECT_EQ(Get("gpu_get_texfilter_ext", {Real(3)}), 1);
  EXPECT_EQ(Get("gpu_get_texfilter_ext", {Real(2)}), 0);
  EXPECT_EQ(Get("gpu_get_tex_mip_bias_ext", {Real(6)}), 0.5);
  EXPECT_TRUE(vt::g_reports.empty());

  // An index with no map behind it, then no argument at all. Each adds one report to a list just
  // checked to be empty.
  Set("gpu_set_state", {Real(map + 50)});
  Set("gpu_set_state", {});
  ASSERT_EQ(vt::g_reports.size(), 2u);
  EXPECT_EQ(vt::g_reports[0], "gpu_set_state() - ds_map index is invalid");
  EXPECT_EQ(vt::g_reports[1], "gpu_set_state() - wrong number of arguments - should take ds_map");
  // Get freed only the number that names the map; the map itself lives until this call.
  DataStructures_FreeAll();
}

}  // namespace
