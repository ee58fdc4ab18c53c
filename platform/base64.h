#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform {

// Encodes `bytes` in the URL-safe alphabet of RFC 4648, section 5, padded with "=".
[[nodiscard]] std::string EncodeBase64Url(std::span<const uint8_t> bytes);

}  // namespace platform
