// The device layer on the window route: an SDL2 window with an OpenGL
// context. Needs a display; ctest runs this binary under xvfb-run.
#include "runner/os/Device.h"
#include "tests/os/TriangleScene.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>


namespace {

using namespace dev;

constexpr int kSize = 64;

// The video subsystem is started once for the program: closing and reopening
// the display connection between tests fails now and then under load.
class DeviceWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { videoReady_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }
  static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
  void SetUp() override { ASSERT_TRUE(videoReady_) << SDL_GetError(); }
  void TearDown() override {
    if (window_) SDL_DestroyWindow(window_);
  }
  static inline bool videoReady_ = false;
  SDL_Window* MakeWindow(Uint32 flags) {
    window_ = SDL_CreateWindow("device test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kSize, kSize, flags);
    return window_;
  }

  SDL_Window* window_ = nullptr;
};

// The triangle drawn into the back buffer reaches the window upright: the
// window's pixels after the copy equal the back buffer's read-back.
TEST_F(DeviceWindow, PresentShowsTheBackBufferUpright) {
  SDL_Window* window = MakeWindow(SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  DeviceDesc desc;
  desc.route = Route::Window;
  desc.window = window;
  Ref<Device> device;
  ASSERT_EQ(CreateDevice(desc, device.Put()), kOk) << LastError();
  EXPECT_EQ(device->GetRoute(), Route::Window);

  Ref<SwapChain> chain;
  ASSERT_EQ(device->CreateSwapChain(SwapChainDesc{}, chain.Put()), kOk) << LastError();
  ASSERT_EQ(chain->Desc().width, uint32_t(kSize));  // 0 took the window's size
  ASSERT_EQ(chain->Desc().height, uint32_t(kSize));
  Ref<Texture2D> back;
  Ref<RenderTargetView> view;
  ASSERT_EQ(chain->GetBuffer(back.Put()), kOk);
  ASSERT_EQ(device->CreateRenderTargetView(back.Get(), view.Put()), kOk) << LastError();

  ASSERT_EQ(ostest::DrawTriangleScene(device.Get(), view.Get(), kSize, kSize, true), kOk) << LastError();
  std::vector<uint8_t> backPixels(kSize * kSize * 4);
  ASSERT_EQ(device->ImmediateContext()->ReadPixels(back.Get(), backPixels.data(), kSize * 4), kOk) << LastError();
  ostest::ExpectTriangleScene(backPixels.data(), kSize, kSize);

  std::vector<uint8_t> shown(kSize * kSize * 4, 0x77);
  ASSERT_EQ(chain->PresentAndCapture(0, shown.data(), kSize * 4), kOk) << LastError();
  ostest::ExpectTriangleScene(shown.data(), kSize, kSize);
  EXPECT_TRUE(shown == backPixels);

  // A second frame replaces the first.
  const float green[4] = {0, 1, 0, 1};
  ASSERT_EQ(device->ImmediateContext()->ClearRenderTargetView(view.Get(), green), kOk);
  ASSERT_EQ(chain->PresentAndCapture(1, shown.data(), kSize * 4), kOk) << LastError();
  for (size_t i = 0; i < shown.size(); i += 4) {
    ASSERT_EQ(shown[i + 0], 0) << "pixel " << i / 4;
    ASSERT_EQ(shown[i + 1], 255) << "pixel " << i / 4;
    ASSERT_EQ(shown[i + 2], 0) << "pixel " << i / 4;
  }
  EXPECT_EQ(chain->Present(0), kOk);

  // Both routes at once: a headless device in between does not disturb the
  // window's device.
  Ref<Device> headless;
  ASSERT_EQ(CreateDevice(DeviceDesc{}, headless.Put()), kOk) << LastError();
  ASSERT_EQ(ostest::DrawTriangleScene(device.Get(), view.Get(), kSize, kSize, false), kOk) << LastError();
  ASSERT_EQ(chain->PresentAndCapture(0, shown.data(), kSize * 4), kOk) << LastError();
  ostest::ExpectTriangleScene(shown.data(), kSize, kSize);
}

TEST_F(DeviceWindow, WindowWithoutOpenGLIsRefused) {
  SDL_Window* window = MakeWindow(SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  DeviceDesc desc;
  desc.route = Route::Window;
  desc.window = window;
  Ref<Device> device;
  EXPECT_EQ(CreateDevice(desc, device.Put()), kErrInvalidArg);
  EXPECT_FALSE(device);
  EXPECT_NE(std::string(LastError()).find("SDL_WINDOW_OPENGL"), std::string::npos) << LastError();
}

}  // namespace
