// The ids of the buffer, file, json and zip built-ins as the game's code load
// registers them: a row's position is its id, which game code may call by
// number and the debugger shows.
#include <gtest/gtest.h>

#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/run/CodeLoad.h"

namespace {

TEST(IoRowOrder, RowsFollowEachOtherAsRegistered) {
    // From an empty registry: earlier cases may have registered single areas
    // (the json rows) that a full registration would append again.
    Builtin_FreeRegistry();
    Builtins_RegisterAll();
    // Each run of names takes consecutive ids.
    const std::vector<std::vector<const char*>> runs = {
        {"buffer_load_partial", "buffer_save_async", "buffer_load_async", "buffer_async_group_begin",
         "buffer_async_group_end", "buffer_async_group_option", "buffer_copy"},
        {"buffer_set_surface_depth", "buffer_get_used_size", "buffer_set_used_size",
         "buffer_create_from_vertex_buffer", "buffer_create_from_vertex_buffer_ext",
         "buffer_copy_from_vertex_buffer", "buffer_compress", "buffer_decompress"},
        {"ini_section_delete", "http_post_string"},
        {"http_set_connect_timeout", "json_encode", "json_decode", "json_stringify", "json_parse", "zip_unzip",
         "zip_unzip_async", "zip_create", "zip_add_file", "zip_save", "load_csv"},
    };
    for (const auto& run : runs) {
        int32_t previous = -1;
        for (const char* name : run) {
            int32_t id = -1;
            ASSERT_TRUE(Function_FindIdByName(name, &id)) << name;
            if (previous >= 0) {
                EXPECT_EQ(id, previous + 1) << name;
            }
            previous = id;
        }
    }
}

}  // namespace
