/*
 * Draws 16 random bytes, overwrites the six bits that the format fixes and writes the result as
 * hex.
 */
#include "platform/uuid.h"

#include <array>
#include <string_view>

#include "platform/secure_random.h"

namespace platform {
namespace {

constexpr std::string_view HEX_DIGITS = "0123456789abcdef";

}  // namespace

std::string NewUuid() {
  std::array<uint8_t, 16> bytes{};
  FillRandom(bytes);
  bytes[6] = (bytes[6] & 0x0f) | 0x40;  // Version 4.
  bytes[8] = (bytes[8] & 0x3f) | 0x80;  // The variant of RFC 4122.

  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Groups of 4, 2, 2, 2 and 6 bytes give 8-4-4-4-12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += HEX_DIGITS[bytes[i] >> 4];
    text += HEX_DIGITS[bytes[i] & 0x0f];
  }
  return text;
}

}  // namespace platform
