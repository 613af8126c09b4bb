// Effect definitions read from their JSON descriptions: kinds, program
// names, parameter types, defaults, limits and sampler options, bad texts
// and bad parameter entries; filters without their shader; the defaults
// written onto new instances and the parameters struct.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "runner/base/PackageRead.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Value.h"
#include "runner/debug/Error_Report.h"
#include "runner/gfx/Effects.h"
#include "runner/gfx/Effects_Internal.h"
#include "runner/gfx/Shader.h"
#include "runner/run/DataPackage.h"
#include "runner/sprite/SpriteDraw.h"
#include "tests/gfx/TexturedShaderStage.h"
#include "tools/pack/Chunks_Shader.h"

namespace {

// The filter host an effect instance holds, or null.
FilterHost* FilterOf(const EffectInstance* fx) {
    return fx->host != nullptr && fx->host->kind == kObjectKindFilterHost ? static_cast<FilterHost*>(fx->host)
                                                                          : nullptr;
}

class EffectDefinitionTest : public ::testing::Test {
protected:
    void TearDown() override {
        Effects_Clear();
        Shader_FreeAll();
        Error_ClearLast();
    }

    // A shaders chunk of one shader of that name, read as the package's.
    void LoadShader(const std::string& name) {
        pack::ShaderInfo info;
        info.name = name;
        info.vertex = gfxtest::TexturedVertexStage();
        info.pixel.samplers = {{"kw_BaseTexture", 0}};
        info.pixel.glsl =
            "#version 330 core\nuniform sampler2D kw_BaseTexture;\nin vec4 v_Colour;\nin vec2 v_Uv;\n"
            "out vec4 o_Colour;\nvoid main() { o_Colour = texture(kw_BaseTexture, v_Uv) * v_Colour; }\n";
        pack::Builder b;
        pack::WriteShaders(b, {info});
        m_file = b.Build();
        struct Find {
            DataPackage_Chunk chunk;
            uint8_t* data;
            size_t size;
        } find{{}, m_file.data(), m_file.size()};
        DataPackage_WalkChunks(
            m_file.data(), m_file.size(),
            [](const char* tag, uint32_t, const uint8_t* body, uint32_t bodySize, uint32_t bodyOffset, void* user) {
                Find& f = *static_cast<Find*>(user);
                if (strcmp(tag, "SHDR") == 0) f.chunk = {f.data, f.size, body, bodyOffset, bodySize, "SHDR"};
            },
            &find);
        ASSERT_TRUE(Shader_LoadChunk(find.chunk));
    }
    std::vector<uint8_t> m_file;

    EffectType Parse(const std::string& json) {
        EffectType t;
        Effects_ParseDefinition(json.c_str(), &t);
        return t;
    }
    // A definition of one parameter given by its JSON members.
    EffectParameter Param(const std::string& members) {
        EffectType t = Parse(R"({"name": "f", "type": "filter", "parameters": [{"name": "p", )" + members + "}]}");
        EXPECT_EQ(t.parameters.size(), 1u) << members;
        return t.parameters.empty() ? EffectParameter() : t.parameters[0];
    }
};

TEST_F(EffectDefinitionTest, KindAndProgramNameComeFromTypeAndName) {
    struct Case {
        const char* json;
        int32_t kind;
        const char* program;
    } cases[] = {
        {R"({"name": "_filter_blur", "type": "filter"})", EFFECT_KIND_FILTER, "_filter_blur_shader"},
        {R"({"name": "_effect_rain", "type": "effect", "scriptname": "RainEffect"})", EFFECT_KIND_SCRIPT,
         "RainEffect"},
        {R"({"name": "x", "type": "Filter"})", EFFECT_KIND_NONE, "x_shader"},
        {R"({"name": "x"})", EFFECT_KIND_NONE, "x_shader"},
        {R"({"type": "filter"})", EFFECT_KIND_FILTER, ""},
    };
    for (const Case& c : cases) {
        EffectType t = Parse(c.json);
        EXPECT_EQ(t.kind, c.kind) << c.json;
        EXPECT_EQ(t.programName, c.program) << c.json;
    }
    EffectType t = Parse(R"({"name": "n", "displayname": "Nice", "type": "filter"})");
    EXPECT_EQ(t.name, "n");
    EXPECT_EQ(t.displayName, "Nice");
}

TEST_F(EffectDefinitionTest, BadTextsAndBadParametersLeaveNothingBehind) {
    EffectType t;
    EXPECT_FALSE(Effects_ParseDefinition("{\"name\": ", &t));
    EXPECT_STREQ(Error_LastText(), "JSON parse error");
    EXPECT_EQ(t.kind, EFFECT_KIND_NONE);
    EXPECT_TRUE(t.name.empty());
    EXPECT_FALSE(Effects_ParseDefinition("[1, 2]", &t));
    EXPECT_TRUE(t.name.empty());
    // A parameter entry that is no object is skipped.
    t = Parse(R"({"name": "f", "type": "filter", "parameters": [3, {"name": "a"}, "b", {"name": "c"}]})");
    ASSERT_EQ(t.parameters.size(), 2u);
    EXPECT_EQ(t.parameters[0].name, "a");
    EXPECT_EQ(t.parameters[1].name, "c");
    // A kind-less definition makes no instance.
    t = Parse(R"({"name": "odd", "type": "Filter"})");
    Effects_AddType(t);
    EXPECT_EQ(EffectsManager::CreateInstance("odd"), nullptr);
}

TEST_F(EffectDefinitionTest, ParameterFieldsAndDefaultsByType) {
    struct Case {
        const char* members;
        int32_t type;
        std::vector<double> defaults;
    } cases[] = {
        {R"("type": "float", "elements": 1, "default": 0.5)", EFFECT_PARAM_FLOAT, {0.5}},
        {R"("type": "float", "elements": 1, "defaults": 0.25)", EFFECT_PARAM_FLOAT, {0.25}},
        {R"("type": "float", "elements": 1, "defaults": [0.75])", EFFECT_PARAM_FLOAT, {0.75}},
        {R"("type": "int", "elements": 1, "default": 7.9)", EFFECT_PARAM_INT, {7}},
        {R"("type": "bool", "elements": 3, "default": [0.4, 0.6, true])", EFFECT_PARAM_BOOL, {0, 1, 1}},
        // Arrays: elements x arraysize values, zero-filled past what is given.
        {R"("type": "float", "elements": 2, "arraysize": 2, "defaults": [1, 2, 3])", EFFECT_PARAM_FLOAT,
         {1, 2, 3, 0}},
        {R"("type": "float", "elements": 2, "defaults": [1, 2, 3])", EFFECT_PARAM_FLOAT, {1, 2}},
        // A single value only stands for a one-value parameter.
        {R"("type": "float", "elements": 2, "default": 1)", EFFECT_PARAM_FLOAT, {}},
        {R"("type": "vec9", "elements": 1, "default": 1)", EFFECT_PARAM_OTHER, {0}},
        {R"("elements": 1)", EFFECT_PARAM_OTHER, {}},
        // Value counts no shader could hold are refused rather than allocated.
        {R"("type": "float", "elements": 100000, "arraysize": 100000, "defaults": [1])", EFFECT_PARAM_FLOAT, {}},
    };
    for (const Case& c : cases) {
        EffectParameter p = Param(c.members);
        EXPECT_EQ(p.type, c.type) << c.members;
        EXPECT_EQ(p.defaults, c.defaults) << c.members;
    }
    EffectParameter p = Param(
        R"("displayname": "Amount", "type": "float", "elements": 1, "arraysize": 0, "convertValueToTimeModulated": 2,
           "min": 0, "max": [4])");
    EXPECT_EQ(p.displayName, "Amount");
    EXPECT_FLOAT_EQ(p.timeModulation, 2);
    EXPECT_EQ(p.minimum, std::vector<double>{0});
    EXPECT_EQ(p.maximum, std::vector<double>{4});
    // Limits of a bool stay zero.
    p = Param(R"("type": "bool", "elements": 2, "min": [1, 1], "max": [1, 1])");
    EXPECT_EQ(p.maximum, (std::vector<double>{0, 0}));

    p = Param(R"("type": "sampler", "elements": 1, "default": "sprNoise", "options": "filter|repeat")");
    EXPECT_EQ(p.type, EFFECT_PARAM_SAMPLER);
    EXPECT_EQ(p.samplerDefaults, std::vector<std::string>{"sprNoise"});
    EXPECT_TRUE(p.repeat);
    EXPECT_TRUE(p.filter);
    p = Param(R"("type": "sampler", "options": "repeated")");
    EXPECT_FALSE(p.repeat);
    EXPECT_FALSE(p.filter);
}

TEST_F(EffectDefinitionTest, FiltersNeedTheirShaderAndHoldOnlyTheDefaultsGiven) {
    LoadShader("f_shader");
    const char* parameters = R"("parameters": [
        {"name": "one", "type": "float", "elements": 1, "default": 0.5},
        {"name": "two", "type": "int", "elements": 2, "default": [3, 4]},
        {"name": "flag", "type": "bool", "elements": 1, "default": true},
        {"name": "tex", "type": "sampler", "elements": 1, "default": "sprMissing"},
        {"name": "bare", "type": "float", "elements": 1},
        {"name": "noTex", "type": "sampler", "elements": 1}]})";
    Effects_AddType(Parse(std::string(R"({"name": "f", "type": "filter", )") + parameters));
    Effects_AddType(Parse(std::string(R"({"name": "g", "type": "filter", )") + parameters));
    // No shader named "g_shader": a filter of nothing is no instance.
    EXPECT_EQ(EffectsManager::CreateInstance("g"), nullptr);
    EXPECT_EQ(EffectsManager::CreateInstance("_filter_nothing"), nullptr);

    EffectInstance* fx = EffectsManager::CreateInstance("f");
    ASSERT_NE(fx, nullptr);
    RValue v;
    Value_InitObject(&v, fx);  // the value owns the instance from here
    // The host: a filter host on its shared prototype, holding the
    // parameters and the methods the runner calls; the instance holds none.
    FilterHost* host = FilterOf(fx);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(fx->host, host);
    EXPECT_EQ(host->kind, 21);
    EXPECT_STREQ(host->className, "FilterHost");
    ASSERT_NE(host->prototype, nullptr);
    EXPECT_STREQ(host->prototype->className, "FilterHostPrototype");
    for (const char* method : {"cleanup", "step", "layer_begin", "layer_end", "room_start", "room_end", "@@Dispose@@"}) {
        RValue* m = host->FindVarByName(method);
        ASSERT_NE(m, nullptr) << method;
        ASSERT_EQ(Value_Kind(m), VALUE_OBJECT) << method;
        EXPECT_EQ(m->obj->kind, OBJECT_KIND_METHOD) << method;
    }
    EXPECT_NE(host->FindVarByName("one"), nullptr);
    EXPECT_EQ(fx->FindVarByName("one"), nullptr);
    EXPECT_EQ(fx->FindVarByName(kEffectSingleLayerParameter), nullptr);
    EXPECT_EQ(Value_AsReal(fx->FindMember("one")), 0.5);
    RValue* two = fx->FindMember("two");
    ASSERT_EQ(Value_Kind(two), VALUE_ARRAY);
    EXPECT_EQ(Array_LengthOf(two), 2);
    EXPECT_EQ(Value_AsReal(fx->FindMember("flag")), 1);
    EXPECT_EQ(Value_AsReal(fx->FindMember("tex")), -1);  // named, but no such sprite
    EXPECT_EQ(Value_AsReal(fx->FindMember(kEffectSingleLayerParameter)), 0);
    // Parameters without defaults get no member at all.
    EXPECT_EQ(fx->FindMember("bare"), nullptr);
    EXPECT_EQ(fx->FindMember("noTex"), nullptr);

    // The parameters as a struct: copies of the values there are, on the
    // shared prototype that prints it.
    ZBObjectBase* params = fx->GetParameters();
    ASSERT_NE(params, nullptr);
    RValue held;
    Value_InitObject(&held, params);
    EXPECT_STREQ(params->className, "EffectParameterObject");
    ASSERT_NE(params->prototype, nullptr);
    EXPECT_EQ(params->prototype->kind, OBJECT_KIND_PROTOTYPE);
    EXPECT_STREQ(params->prototype->className, "[[EffectParameterObject]]");
    RValue* toString = params->prototype->FindVarByName("toString");
    ASSERT_NE(toString, nullptr);
    ASSERT_EQ(Value_Kind(toString), VALUE_OBJECT);
    EXPECT_EQ(toString->obj->kind, OBJECT_KIND_METHOD);
    EXPECT_EQ(Value_AsReal(params->FindVarByName("one")), 0.5);
    EXPECT_EQ(params->FindVarByName("bare"), nullptr);
    Value_Free(&held);
    // Slot 8, which the collector runs before it frees a dead instance,
    // forgets the host (the collector frees that on its own).
    fx->ClearWeakRefs();
    EXPECT_EQ(FilterOf(fx), nullptr);
    Value_Free(&v);
}

TEST_F(EffectDefinitionTest, DamagedChunksReadOnlyWhatLiesInsideThePackage) {
    // Body: version, count, entry offsets; entry: name offset, JSON offset.
    auto U32 = [](std::vector<uint8_t>* b, uint32_t v) {
        for (int i = 0; i < 4; ++i) b->push_back(uint8_t(v >> (8 * i)));
    };
    const std::string name = "_filter_ok", json = R"({"name": "_filter_ok", "type": "filter"})";
    std::vector<uint8_t> bytes;
    U32(&bytes, 0);
    U32(&bytes, 1000);        // more entries than the body holds
    U32(&bytes, 20);          // a good entry
    U32(&bytes, 0xFFFFFFF0);  // an entry outside the package
    U32(&bytes, 28);          // an entry whose texts lie outside
    U32(&bytes, 36);          // 20: name, JSON
    U32(&bytes, 36 + uint32_t(name.size()) + 1);
    U32(&bytes, 0x7FFFFFFF);  // 28
    U32(&bytes, 0x7FFFFFFF);
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(0);
    bytes.insert(bytes.end(), json.begin(), json.end());
    bytes.push_back(0);
    DataPackage_Chunk chunk{bytes.data(), bytes.size(), bytes.data(), 0, 20, "FEDS"};
    EXPECT_TRUE(Effects_ReadChunk(chunk));
    const EffectType* t = Effects_FindType("_filter_ok");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->kind, EFFECT_KIND_FILTER);
    // A JSON text cut short by the end of the package is no text.
    bytes.pop_back();
    Effects_Clear();
    chunk = {bytes.data(), bytes.size(), bytes.data(), 0, 20, "FEDS"};
    EXPECT_TRUE(Effects_ReadChunk(chunk));
    t = Effects_FindType("_filter_ok");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->kind, EFFECT_KIND_NONE);
    // A body too short for its count reads nothing.
    Effects_Clear();
    chunk = {bytes.data(), bytes.size(), bytes.data(), 0, 6, "FEDS"};
    EXPECT_TRUE(Effects_ReadChunk(chunk));
    EXPECT_EQ(Effects_FindType("_filter_ok"), nullptr);
}

}  // namespace
