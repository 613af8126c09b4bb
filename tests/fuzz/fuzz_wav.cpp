// WAV images read into device buffers of the audio library, over a device
// context made once; each buffer made is deleted again.
#include "runner/audio/zbal/AudioFormat.h"
#include "runner/audio/zbal/ZBOpenAL/AL.h"
#include "runner/audio/zbal/ZBOpenAL/ALdevice.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    static ALCcontext_struct* context = [] {
        auto* device = new ALCdevice_struct();
        ALCcontext_struct* made = zbalCreateContext(device);
        zbalMakeContextCurrent(made);
        return made;
    }();
    (void)context;
    uint32_t buffer = CreateWavBuffer(data, size);
    if (buffer != 0) zbalDeleteBuffers(1, &buffer);
    zbalGetError();
    return 0;
}
