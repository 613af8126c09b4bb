// The do-nothing rows of the misc built-ins: names and argument counts (-1 any).
#pragma once

struct StubRow {
    const char* name;
    int argumentCount;
};

// Rows that answer -1, and rows that answer 0.
const StubRow* MiscStubs_MinusOne(int* count);
const StubRow* MiscStubs_Zero(int* count);
// The store-app rows, which answer 0 and say on the debug console that the
// platform lacks them: the Windows 8 family and the UWP family.
const StubRow* MiscStubs_Win8(int* count);
const StubRow* MiscStubs_UwpStore(int* count);
