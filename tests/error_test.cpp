/*
 * Checks that only the first letter is lowered, so "I/O" keeps its capitals, and that unknown
 * numbers get a fallback.
 */
#include "platform/error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(SystemError, BeginsInLowerCaseOrGivesTheNumber) {
  EXPECT_EQ(platform::SystemError(EREMOTEIO).Message(), "remote I/O error");
  EXPECT_EQ(platform::SystemError(4095).Message(), "errno 4095");
}

}  // namespace
