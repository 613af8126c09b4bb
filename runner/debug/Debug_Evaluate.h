// Compiled expressions from the debugger (watches and breakpoint conditions).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

class DebugReader;
struct RValue;

struct DebugExpression {
    std::string name;
    std::vector<uint8_t> code;         // patched with this run's ids
    std::vector<std::string> strings;  // the expression's string table
    bool resolved = false;             // every variable name had an id
    bool patchesInside = false;        // every patch and marker lay inside the code
};

// Reads one expression block and patches its code (condition: function ids go
// 4 bytes further on, as breakpoint conditions lay them out). False when the
// block runs past the end of the request.
bool Debug_ReadExpression(DebugReader* in, bool condition, DebugExpression* out);
// Runs the expression on the paused frame's self, other and locals (a blank
// instance without a paused frame) with errors kept silent; false when it could
// not run or met an error. result must hold a valid value.
bool Debug_EvaluateCode(const DebugExpression& expression, RValue* result);
// The interpreter's question at a breakpoint with a condition: true when the
// code must stop (the condition holds, or could not be evaluated).
bool Debug_ConditionHolds(const uint8_t* condition, int32_t size);
