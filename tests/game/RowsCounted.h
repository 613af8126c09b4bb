// Registry rows counted while a RowsCounted lives: each named built-in's row
// runs a routine that counts the call and then does the built-in's work, so
// a test can tell whether game code reached a built-in through the registry.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "runner/code/Code_Function.h"

namespace gametest {

constexpr int kMaxCountedRows = 16;

struct CountedRow {
    const char* name = nullptr;
    BuiltinRoutine routine = nullptr;
    int calls = 0;
};
inline CountedRow g_countedRows[kMaxCountedRows];

template <int K>
void CountedCall(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args) {
    ++g_countedRows[K].calls;
    g_countedRows[K].routine(result, self, other, argc, args);
}

class RowsCounted {
public:
    explicit RowsCounted(std::initializer_list<const char*> names) {
        Swap(names, std::make_integer_sequence<int, kMaxCountedRows>());
    }
    ~RowsCounted() {
        for (int k = 0; k < m_count; ++k) Builtin_Rebind(g_countedRows[k].name, g_countedRows[k].routine);
    }
    RowsCounted(const RowsCounted&) = delete;
    RowsCounted& operator=(const RowsCounted&) = delete;

    // "name calls; " for each row that was called; empty when none was.
    std::string Called() const {
        std::string called;
        for (int k = 0; k < m_count; ++k)
            if (g_countedRows[k].calls > 0)
                called += std::string(g_countedRows[k].name) + " " + std::to_string(g_countedRows[k].calls) + "; ";
        return called;
    }

private:
    template <int... K>
    void Swap(std::initializer_list<const char*> names, std::integer_sequence<int, K...>) {
        const BuiltinRoutine counted[] = {CountedCall<K>...};
        for (const char* name : names) {
            if (m_count == kMaxCountedRows) break;
            CountedRow& row = g_countedRows[m_count];
            int32_t id = -1;
            Function_FindIdByName(name, &id);
            row = CountedRow{name, nullptr, 0};
            Builtin_GetEntry(id, nullptr, &row.routine, nullptr);
            Builtin_Rebind(name, counted[m_count]);
            ++m_count;
        }
    }
    int m_count = 0;
};

}  // namespace gametest
