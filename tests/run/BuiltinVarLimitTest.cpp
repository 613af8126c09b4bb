// The built-in variable table of the runner's own start-up, once it is full:
// a row more is not added, and the message box says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/code/Variable_BuiltIn.h"
#include "runner/os/Dialog.h"
#include "runner/run/Startup.h"
#include "tests/support/InProcessRunner.h"

namespace {

std::vector<std::string> g_boxes;

int Present(const os::DialogRequest& request) {
    g_boxes.push_back(request.text);
    return request.defaultAnswer;
}

bool GetNothing(ZBObjectBase*, int32_t, RValue*) { return true; }

TEST(BuiltinVarLimit, AFullTableShowsTheMessageBoxAndAddsNothing) {
    Runner_InitSubsystems();
    g_boxes.clear();
    os::g_DialogPresenter = Present;
    // Rows up to the table's size are added without a word.
    static const char kName[] = "builtin_var_limit_row";
    while (g_BuiltinVarCount < kBuiltinVarMaxRows) BuiltinVar_Register(kName, GetNothing, nullptr);
    EXPECT_TRUE(g_boxes.empty());
    BuiltinVar_Register("builtin_var_limit_past", GetNothing, nullptr);
    os::g_DialogPresenter = nullptr;
    EXPECT_EQ(g_BuiltinVarCount, kBuiltinVarMaxRows);
    EXPECT_EQ(g_boxes, std::vector<std::string>{"INTERNAL ERROR: Adding too many variables"});
    EXPECT_LT(Variable_FindIdByName("builtin_var_limit_past"), 0);
    // The table as start-up builds it again, for the cases after this one.
    BuiltinVar_InitTable();
}

}  // namespace
