/*
 * Checks the encoder against known pairs that cover no padding, one and two padding characters,
 * and both characters that differ from plain base64.
 */
#include "platform/base64.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(Base64, PadsAndUsesTheUrlSafeAlphabet) {
  // All but the last are from RFC 4648, section 10.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foobar", "Zm9vYmFy"}, {"\xfb\xef\xff", "--__"}};
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(platform::EncodeBase64Url(std::vector<uint8_t>(plain.begin(), plain.end())), encoded);
  }
}

}  // namespace
