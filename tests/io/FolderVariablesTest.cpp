// The folder rows of the built-in variable table answer undefined while the
// folder does not exist, and its path once it does.
#include <gtest/gtest.h>

#include <string>

#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/io/TempFolder.h"

namespace {

constexpr int32_t kWhole = static_cast<int32_t>(kIndexWholeValue);

TEST(FolderVariables, TempDirectoryIsUndefinedUntilTheFolderIsMade) {
    g_TempFolders = TempFolderState();
    BuiltinVar_InitTable();
    TempFolder_RegisterVariables();
    const int32_t id = Variable_FindIdByName("temp_directory");
    RValue out{};
    ASSERT_TRUE(BuiltinVar_Get(nullptr, id, kWhole, &out));
    EXPECT_EQ(Value_Kind(&out), VALUE_UNDEFINED);

    ASSERT_TRUE(Temp_CreateFolder());
    ASSERT_TRUE(BuiltinVar_Get(nullptr, id, kWhole, &out));
    ASSERT_EQ(Value_Kind(&out), VALUE_STRING);
    EXPECT_EQ(std::string(out.str->text), Temp_GetFolder());
    Value_Free(&out);
    Temp_DeleteFolder();
    g_TempFolders = TempFolderState();
}

}  // namespace
