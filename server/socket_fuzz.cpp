// Reads frames from fuzzer bytes through the frame reader until it refuses one or the
// bytes run out.
#include <cstdint>
#include <cstring>

#include "foundation/exceptions.h"
#include "server/socket.h"

namespace {

class MemorySocket : public CSocket {
 public:
  MemorySocket(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
  void Receive(void* buffer, std::size_t count) override {
    if (count > mSize - mAt) throw Exception(0, "Connection closed by remote host");
    std::memcpy(buffer, mData + mAt, count);
    mAt += count;
  }

 private:
  const std::uint8_t* mData;
  std::size_t mSize;
  std::size_t mAt = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemorySocket socket(data, size);
  try {
    for (;;) socket.ReadPacket();
  } catch (const Exception&) {
  }
  return 0;
}
