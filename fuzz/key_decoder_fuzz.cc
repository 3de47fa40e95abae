// The key decoder over arbitrary bytes from a terminal, with pauses at places the input picks:
// every key is one the editor can be handed (one character 1 to 127, or a zero and a scan
// code), each key takes at least one byte, and after a pause nothing is left half read.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz/fuzz_support.h"
#include "platform/key_decoder.h"

using namespace vellumo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte sets where the pauses fall: after every byte whose index it divides.
  const size_t every = data[0] == 0 ? size : data[0];
  platform::KeyDecoder decoder;
  size_t keys = 0;
  const auto drain = [&] {
    while (std::optional<platform::Key> key = decoder.nextKey()) {
      ++keys;
      const bool character = key->size() == 1 && (*key)[0] != '\0' &&
                             static_cast<unsigned char>((*key)[0]) < 128;
      const bool extended = key->size() == 2 && (*key)[0] == '\0';
      fuzz::require(character || extended, "a key is a character or an extended key");
    }
  };
  for (size_t i = 1; i < size; ++i) {
    decoder.take(data[i]);
    if (i % every == 0) {
      decoder.timeOut();
      fuzz::require(!decoder.pending(), "a pause ends every sequence");
    }
    drain();
  }
  decoder.timeOut();
  fuzz::require(!decoder.pending(), "a pause ends every sequence");
  drain();
  fuzz::require(keys <= size - 1, "every key takes a byte at least");
  fuzz::require(size == 1 || keys >= 1, "bytes make at least one key");
  return 0;
}
