// Registers the audio built-ins of game code.
#pragma once

void Sound_RegisterBuiltins();
