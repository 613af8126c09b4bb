// The reference picture both device routes are checked against (TriangleScene.cpp).
#pragma once

#include <cstdint>

#include "runner/os/Device.h"

namespace ostest {
dev::Result DrawTriangleScene(dev::Device* device, dev::RenderTargetView* target, uint32_t width, uint32_t height,
                              bool dynamicBuffer);
void ExpectTriangleScene(const uint8_t* rgba, uint32_t width, uint32_t height);
}  // namespace ostest
