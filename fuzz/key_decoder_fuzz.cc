// The key decoder over arbitrary bytes from a terminal, with pauses at places the input picks:
// every key is one the editor can be handed (one character 1 to 127, or a zero and a scan
// code), each key takes at least one byte, and after a pause nothing is left half read. The
// same bytes go to a decoder that takes characters, whose keys may also be one character outside
// ASCII in UTF-8: a lead byte 0xC2 to 0xF4 and its continuation bytes; and to one that takes
// pastes too (the browser's), whose keys may also be a paste of at most LONGEST_PASTE bytes.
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
  for (const int mode : {0, 1, 2}) {
    const bool characters = mode >= 1;
    const bool pastes = mode == 2;
    platform::KeyDecoder decoder;
    decoder.takeCharacters(characters);
    decoder.takePastes(pastes);
    size_t keys = 0;
    const auto drain = [&] {
      while (std::optional<platform::Key> key = decoder.nextKey()) {
        ++keys;
        const bool character =
            key->size() == 1 && (*key)[0] != '\0' && static_cast<unsigned char>((*key)[0]) < 128;
        const bool extended = key->size() == 2 && (*key)[0] == '\0';
        bool text = characters && key->size() >= 2 && key->size() <= 4 &&
                    static_cast<unsigned char>((*key)[0]) >= 0xC2 &&
                    static_cast<unsigned char>((*key)[0]) <= 0xF4;
        for (size_t i = 1; text && i < key->size(); ++i)
          text = (static_cast<unsigned char>((*key)[i]) & 0xC0) == 0x80;
        const bool paste =
            pastes && platform::isPaste(*key) && key->size() <= platform::LONGEST_PASTE + 2;
        fuzz::require(character || extended || text || paste,
                      "a key is a character, an extended key or, taken, a UTF-8 character or a "
                      "paste");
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
    // An empty paste is no key.
    fuzz::require(size == 1 || keys >= 1 || pastes, "bytes make at least one key");
  }
  return 0;
}
