#include "runner/audio/zbal/AudioSound.h"

#include "runner/audio/zbal/AudioFormat.h"
#include "runner/audio/zbal/ZBOpenAL/AL.h"

void AudioSound_Prepare(AudioSound* sound) {
    if (sound->buffer == 0 && sound->data) sound->buffer = CreateWavBuffer(sound->data, sound->size);
}

void FreeALBuffer(AudioSound* sound) {
    if (sound->buffer == 0) return;
    zbalDeleteBuffers(1, &sound->buffer);
    sound->buffer = 0;
}
