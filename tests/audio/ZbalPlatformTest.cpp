// The library's platform tables: setters, defaults, the last error text, and
// the runner's own tables.
#include <unistd.h>

#include <string>

#include "runner/audio/Audio_Interface.h"
#include "runner/base/Console.h"
#include "tests/audio/ZbalFixture.h"
#include "tests/support/ConsoleSink.h"

namespace {

int64_t CountUntilStopped(void* argument) {
    auto* state = static_cast<std::pair<AudioThread*, std::atomic<int>*>*>(argument);
    while (!AudioThread_StopRequested(state->first)) {
        state->second->fetch_add(1);
        AudioThread_Sleep(1);
    }
    return 0;
}

// Starts a thread through the installed table, lets it run, stops and joins it.
void RunThreadOnce() {
    AudioThread thread;
    std::atomic<int> loops{0};
    std::pair<AudioThread*, std::atomic<int>*> state{&thread, &loops};
    AudioThread_Create(&thread, CountUntilStopped, &state);
    EXPECT_TRUE(thread.Running());
    for (int i = 0; i < 2000 && loops.load() < 3; ++i) AudioThread_Sleep(1);
    AudioThread_Join(&thread);
    EXPECT_FALSE(thread.Running());
    EXPECT_GE(loops.load(), 3);
}

void DoNothing(void*) {}

TEST(ZbalPlatform, SettersRefuseIncompleteTables) {
    AudioMutexFunctions mutex = {[]() -> void* { return nullptr; }, DoNothing, DoNothing, nullptr};
    EXPECT_EQ(ZBAL_SetMutexFunctions(&mutex), kZBALNullParameter);
    EXPECT_STREQ(ZBAL_GetLastErrorText(), "Required mutex function was not supplied\n");
    // Nothing was installed: the table in force still locks. The lock goes
    // before the defaults come back, so the table that made it destroys it.
    {
        AudioMutex lock;
        AudioMutex_Create(&lock);
        AudioMutex_Lock(&lock);
        AudioMutex_Lock(&lock);  // re-entrant
        AudioMutex_Unlock(&lock);
        AudioMutex_Unlock(&lock);
    }
    EXPECT_EQ(ZBAL_SetMutexFunctions(nullptr), kZBALOk);

    AudioAllocatorFunctions allocator = {nullptr, nullptr, nullptr};
    EXPECT_EQ(ZBAL_SetAllocatorFunctions(&allocator), kZBALNullParameter);
    EXPECT_STREQ(ZBAL_GetLastErrorText(), "Required allocator function was not supplied\n");
    AudioFileSystemFunctions files = {};
    EXPECT_EQ(ZBAL_SetFileSystemFunctions(&files), kZBALNullParameter);
    EXPECT_STREQ(ZBAL_GetLastErrorText(), "Required filesystem function was not supplied\n");
    AudioLoggingFunctions logging = {nullptr};
    EXPECT_EQ(ZBAL_SetLoggingFunction(&logging), kZBALNullParameter);
    AudioThreadFunctions threads = {};
    EXPECT_EQ(ZBAL_SetThreadFunctions(&threads), kZBALNullParameter);
    EXPECT_STREQ(ZBAL_GetLastErrorText(), "Required thread function was not supplied\n");

    RunThreadOnce();
}

TEST(ZbalPlatform, LastErrorTextIsCutToItsBuffer) {
    std::string longText(3000, 'x');
    EXPECT_EQ(ZBAL_ReportError(kZBALOutOfRange, "%s", longText.c_str()), kZBALOutOfRange);
    EXPECT_EQ(strlen(ZBAL_GetLastErrorText()), 1023u);
}

std::string g_printed;
void Sink(void*, const char* text) { g_printed += text; }

// The runner's tables: engine memory, runner locks and threads, and log lines
// on the debug console with their values written unchanged.
TEST(ZbalPlatform, RunnerTables) {
    Audio_InstallPlatformCallbacks();
    void* block = Audio_Alloc(64);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(block)[63], 0);
    Audio_Free(block);
    void* aligned = Audio_AllocAligned(64, 100);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
    EXPECT_EQ(static_cast<uint8_t*>(aligned)[99], 0);
    Audio_Free(aligned);
    {
        AudioMutex lock;
        AudioMutex_Create(&lock);
        AudioMutexHold outer(&lock);
        AudioMutexHold inner(&lock);
    }
    RunThreadOnce();

    g_printed.clear();
    Console_SetSink(Sink, nullptr);
    Audio_Log(kAudioLogError, "value %s\n", "100% sure");
    Console_SetSink(nullptr, nullptr);
    EXPECT_EQ(g_printed, "value 100% sure\n");

    // A name of this process's own: copies of the program run side by side.
    const std::string file = testing::TempDir() + "zbal_platform_test_file." + std::to_string(getpid()) + ".bin";
    const char* path = file.c_str();
    FILE* out = fopen(path, "wb");
    fputs("abcdef", out);
    fclose(out);
    auto opened = [](void* file, void* user) -> void* {
        char text[4] = {};
        Audio_FileFunctions().seek(file, 2, 0);
        Audio_FileFunctions().read(text, 1, 3, file);
        *static_cast<std::string*>(user) = text;
        EXPECT_EQ(Audio_FileFunctions().tell(file), 5);
        Audio_FileFunctions().close(file);
        return file;
    };
    auto failed = [](void*) -> void* { return nullptr; };
    std::string read;
    EXPECT_NE(Audio_FileFunctions().open(path, &read, opened, failed), nullptr);
    EXPECT_EQ(read, "cde");
    EXPECT_EQ(Audio_FileFunctions().open("no/such/file", &read, opened, failed), nullptr);
    remove(path);

    ZBAL_SetAllocatorFunctions(nullptr);
    ZBAL_SetFileSystemFunctions(nullptr);
    ZBAL_SetLoggingFunction(nullptr);
    ZBAL_SetMutexFunctions(nullptr);
    ZBAL_SetThreadFunctions(nullptr);
}

}  // namespace
