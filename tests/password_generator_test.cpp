#include <gmock/gmock.h>

// The generator is private to the command's source file, so that file is compiled in here.
#define main commandMain
#include "main/main.cpp"  // NOLINT(bugprone-suspicious-include)
#undef main

namespace {

TEST(PasswordGenerator, GivesExactlyTheLengthAskedFor) {
  // A last character that is only partly random has its low bits clear.
  const std::vector<std::pair<int64_t, std::string>> cases = {
      {0, "^$"},
      {1, "[-_A-Za-z0-9]"},
      {8, "[-_A-Za-z0-9]{8}"},
      {9, "[-_A-Za-z0-9]{9}"},
      {10, "[-_A-Za-z0-9]{9}[AQgw]"},
      {11, "[-_A-Za-z0-9]{10}[AEIMQUYcgkosw048]"}};
  for (const auto& [length, pattern] : cases) {
    const auto [password, err] = generateRandomPassword(length);
    EXPECT_EQ(err.Message(), "");
    EXPECT_THAT(password, testing::MatchesRegex(pattern));
  }
}

TEST(PasswordGenerator, RefusesNegativeAndOverflowingLengths) {
  for (const int64_t length : {int64_t{-1}, INT64_MIN, INT64_MAX / 3 + 1, INT64_MAX}) {
    const auto [password, err] = generateRandomPassword(length);
    EXPECT_TRUE(err) << length;
    EXPECT_EQ(password, "");
  }
}

}  // namespace
