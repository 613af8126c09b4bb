// string_replace_all and string_split on 1 MB of text, each next to the C++
// standard library doing the same work (a find loop appending to a
// std::string; a find loop filling a std::vector<std::string>). Each
// iteration makes the whole result and releases it.
//
// The program-wide operator new goes through the engine allocator here as in
// the runner, so a heap block costs the standard library what it costs the
// built-ins.
#include <benchmark/benchmark.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Function_String.h"

namespace {

constexpr size_t kTextBytes = 1 << 20;

// Prose-like ASCII text with a match every few dozen bytes.
std::string MakeProse() {
    static const char* const kWords[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing",
                                         "elit", "sed", "do", "eiusmod", "tempor"};
    std::string text;
    text.reserve(kTextBytes + 16);
    for (size_t i = 0; text.size() < kTextBytes; ++i) {
        text += kWords[(i * 7) % 12];
        text += ' ';
    }
    text.resize(kTextBytes);
    return text;
}

// Comma-separated fields of 1 to 12 characters, some empty.
std::string MakeFields() {
    std::string text;
    text.reserve(kTextBytes + 16);
    for (size_t i = 0; text.size() < kTextBytes; ++i) {
        text.append((i * 5) % 13, static_cast<char>('a' + i % 26));
        text += ',';
    }
    text.resize(kTextBytes);
    return text;
}

struct StringArgs {
    RValue values[3];
    explicit StringArgs(const std::string& a, const char* b, const char* c) {
        Value_InitString(&values[0], a.c_str());
        Value_InitString(&values[1], b);
        Value_InitString(&values[2], c);
    }
    ~StringArgs() {
        for (RValue& v : values) Value_Free(&v);
    }
};

void BM_StringReplaceAll(benchmark::State& state) {
    StringArgs args(MakeProse(), "ipsum", "IPSUM!");
    for (auto _ : state) {
        RValue result{};
        Value_InitUndefined(&result);
        F_StringReplaceAll(&result, nullptr, nullptr, 3, args.values);
        benchmark::DoNotOptimize(result.str);
        Value_Free(&result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTextBytes));
}
BENCHMARK(BM_StringReplaceAll)->Unit(benchmark::kMicrosecond);

void BM_StdReplaceAll(benchmark::State& state) {
    const std::string text = MakeProse();
    const std::string sub = "ipsum";
    const std::string replacement = "IPSUM!";
    for (auto _ : state) {
        std::string out;
        out.reserve(text.size() + text.size() / 8 + 64);  // as the built-in sizes its buffer
        size_t from = 0;
        for (size_t at; (at = text.find(sub, from)) != std::string::npos; from = at + sub.size()) {
            out.append(text, from, at - from);
            out += replacement;
        }
        out.append(text, from, std::string::npos);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTextBytes));
}
BENCHMARK(BM_StdReplaceAll)->Unit(benchmark::kMicrosecond);

void BM_StringSplit(benchmark::State& state) {
    StringArgs args(MakeFields(), ",", "");
    for (auto _ : state) {
        RValue result{};
        Value_InitUndefined(&result);
        F_StringSplit(&result, nullptr, nullptr, 2, args.values);
        benchmark::DoNotOptimize(result.arr);
        GCArrayThing* holder = result.arr->holder;
        Value_Free(&result);
        GC_FreeObject(holder, false);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTextBytes));
}
BENCHMARK(BM_StringSplit)->Unit(benchmark::kMicrosecond);

void BM_StdSplit(benchmark::State& state) {
    const std::string text = MakeFields();
    for (auto _ : state) {
        std::vector<std::string> pieces;
        size_t from = 0;
        for (size_t at; (at = text.find(',', from)) != std::string::npos; from = at + 1) {
            pieces.emplace_back(text, from, at - from);
        }
        pieces.emplace_back(text, from, std::string::npos);
        benchmark::DoNotOptimize(pieces.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTextBytes));
}
BENCHMARK(BM_StdSplit)->Unit(benchmark::kMicrosecond);

// The same find loop with every piece in a heap block of its own, as each
// piece of a script array is: the allocation work the figures above differ in
// (short std::string pieces live inside the string object).
void BM_StdSplitHeapPieces(benchmark::State& state) {
    const std::string text = MakeFields();
    for (auto _ : state) {
        std::vector<std::unique_ptr<char[]>> pieces;
        size_t from = 0;
        auto add = [&](size_t at) {
            std::unique_ptr<char[]> piece(new char[at - from + 1]);
            memcpy(piece.get(), text.data() + from, at - from);
            piece[at - from] = '\0';
            pieces.push_back(std::move(piece));
        };
        for (size_t at; (at = text.find(',', from)) != std::string::npos; from = at + 1) add(at);
        add(text.size());
        benchmark::DoNotOptimize(pieces.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTextBytes));
}
BENCHMARK(BM_StdSplitHeapPieces)->Unit(benchmark::kMicrosecond);

}  // namespace

// The runner serves small blocks from its pools once it has started; so do
// these figures.
int main(int argc, char** argv) {
    Memory_EnablePools();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
