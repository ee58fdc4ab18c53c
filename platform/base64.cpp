/*
 * Nettle's update call writes the complete characters and returns their count, so that the final
 * call can append leftover bits and padding behind them.
 */
#include "platform/base64.h"

#include <nettle/base64.h>

namespace platform {

std::string EncodeBase64Url(std::span<const uint8_t> bytes) {
  std::string text(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
  base64_encode_ctx context{};
  base64url_encode_init(&context);
  const size_t written = base64_encode_update(&context, text.data(), bytes.size(), bytes.data());
  base64_encode_final(&context, text.data() + written);
  return text;
}

}  // namespace platform
