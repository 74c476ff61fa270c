// The judge of the surrounding text a framework's client sends (any bytes,
// any cursor and anchor): a report it keeps gives a selection within the
// text, and a deletion it places lies within the text around the cursor.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/imk/IMKSurroundingText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Cursor, anchor, then a replacement range's location and length.
  std::uint32_t numbers[4] = {};
  if (size < sizeof numbers) return 0;
  std::memcpy(numbers, data, sizeof numbers);
  const std::string_view text(reinterpret_cast<const char*>(data) + sizeof numbers, size - sizeof numbers);
  IMKSurroundingText surrounding;
  const auto cursor = numbers[0] % 64, anchor = numbers[1] % 64;
  if (!surrounding.set(text, cursor, anchor)) {
    if (surrounding.isSound() || surrounding.selectionLocation() != 0 || surrounding.selectionLength() != 0)
      std::abort();
    return 0;
  }
  // A UTF-8 text holds at most as many UTF-16 units as bytes.
  const auto units = static_cast<std::int64_t>(text.size());
  if (surrounding.selectionLocation() < 0 || surrounding.selectionLength() < 0 ||
      surrounding.selectionLocation() + surrounding.selectionLength() > units)
    std::abort();
  std::int64_t offset = 0, count = 0;
  const auto location = static_cast<std::int32_t>(numbers[2]) % 128,
             length = static_cast<std::int32_t>(numbers[3]) % 128;
  if (surrounding.deletion(location, length, offset, count)) {
    // Within the text's characters, counted from the cursor.
    if (count <= 0 || offset < -std::int64_t(cursor) || offset + cursor + count > units) std::abort();
  }
  return 0;
}
