// Byte buffers: sequential value writes and reads, the byte-at-a-time fast
// buffer, and JSON text of a settings-sized struct.
#include <benchmark/benchmark.h>

#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"
#include "runner/io/Buffer.h"
#include "runner/io/Json.h"

#include <json-c/json.h>

namespace {

// Values per pass in the three buffer benchmarks, the same in each so that their items per second
// can be compared.
constexpr int kValues = 4096;

void BM_WriteReadF32(benchmark::State& state) {
    // 4096 values of 4 bytes fill the fixed buffer's 16384 bytes exactly, so a pass needs no
    // growth.
    Buffer_Standard b(kValues * 4, eBuffer_Fixed, 4);
    RValue v;
    Value_InitReal(&v, 1.5);
    RValue out;
    Value_InitUndefined(&out);
    for (auto _ : state) {
        // Each pass starts again at offset 0; without the seek the second pass would begin at the
        // end of the full buffer.
        b.Seek(eBufferSeek_Start, 0);
        for (int i = 0; i < kValues; ++i) b.Write(eBuffer_F32, &v);
        b.Seek(eBufferSeek_Start, 0);
        for (int i = 0; i < kValues; ++i) b.Read(eBuffer_F32, &out);
        benchmark::DoNotOptimize(out.real);
    }
    // Each iteration handles every value twice, once written and once read: 8192 items.
    state.SetItemsProcessed(state.iterations() * kValues * 2);
}
BENCHMARK(BM_WriteReadF32);

void BM_GrowU8(benchmark::State& state) {
    RValue v;
    Value_InitReal(&v, 7);
    for (auto _ : state) {
        // Made anew from size 0 inside the loop, so each iteration pays for all the growth up to
        // 4096 bytes, and for freeing it.
        Buffer_Standard b(0, eBuffer_Grow, 1);
        for (int i = 0; i < kValues; ++i) b.Write(eBuffer_U8, &v);
        benchmark::DoNotOptimize(b.data);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_GrowU8);

void BM_FastU8(benchmark::State& state) {
    Buffer_Fast b(kValues, eBuffer_Fast, 1);
    RValue v;
    Value_InitReal(&v, 7);
    for (auto _ : state) {
        b.Seek(eBufferSeek_Start, 0);
        for (int i = 0; i < kValues; ++i) b.Write(eBuffer_U8, &v);
        benchmark::DoNotOptimize(b.data);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_FastU8);

// A struct like the game's settings file: forty numeric and text members.
void BM_JsonSettingsRoundTrip(benchmark::State& state) {
    // The library may call this function several times to settle the iteration count, so the
    // globals are made only if they are absent.
    if (g_GlobalObject == nullptr) GC_CreateGlobals(0);
    ZBObjectBase* s = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_SetupPlain(s);
    char name[32];
    for (int i = 0; i < 40; ++i) {
        snprintf(name, sizeof name, "option_%d", i);
        // Indices 0, 4, 8 and so on give 10 text members; the other 30 are numbers, such as
        // option_5 = 1.25.
        if (i % 4 == 0) s->AddString(name, "some text value", kPropertyPut);
        else s->AddReal(name, i * 0.25, kPropertyPut);
    }
    RValue value;
    Value_InitObject(&value, s);
    for (auto _ : state) {
        json_object* tree = Json_EncodeValue(nullptr, &value);
        // The text belongs to the tree, so the tree may be released only after the parse has read
        // it.
        const char* text = json_object_to_json_string_ext(tree, JSON_C_TO_STRING_PLAIN);
        RValue back;
        Value_InitUndefined(&back);
        Json_ParseText(&back, text);
        benchmark::DoNotOptimize(back.obj);
        json_object_put(tree);
        Value_Free(&back);
    }
}
BENCHMARK(BM_JsonSettingsRoundTrip);

}  // namespace

BENCHMARK_MAIN();
