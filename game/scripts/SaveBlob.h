// What the console save blob's store and load share: the buffer group they
// open with its options, and the request record the port controller's save
// and load event reads back.
#pragma once

namespace kwl {
class Frame;
class Val;
class In;
}  // namespace kwl

namespace game::blob {

// Buffer kinds and value types of the runtime's buffers.
constexpr int kBufferGrow = 1;
constexpr int kBufferString = 11;
// The platform save-data slot the PlayStation reserves for the blob: 32 MiB.
constexpr double kSaveSlotSize = 33554432;

// Opens the buffer group named by __saveSystemGroupName and gives it the
// save-data options of the current platform.
void BeginGroup(kwl::Frame& f);

// The record {type, buffer} kept in saveload_requests under a request's id.
kwl::Val Request(kwl::Frame& f, const kwl::In& type, const kwl::In& buffer);

}  // namespace game::blob
