// Fuzz target of the WAVE reader: any bytes give no sound, or a sound whose frames are whole
// frames lying inside the bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/wave_sound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<WaveSound> sound = ReadWaveSound(bytes);
  if (!sound) return 0;
  const char* begin = sound->frames.data();
  if (sound->frames.size() % sound->FrameBytes() != 0) std::abort();
  if (!sound->frames.empty() && (begin < bytes.data() || begin + sound->frames.size() > bytes.data() + bytes.size()))
    std::abort();
  return 0;
}
