#pragma once

#include <string>
#include <utility>

namespace platform {

// The outcome of an operation: empty on success, a one-line message on failure.
class [[nodiscard]] Error {
 public:
  Error() = default;
  explicit Error(std::string text) : message(std::move(text)) {}

  // True on failure.
  explicit operator bool() const { return !message.empty(); }
  const std::string& Message() const { return message; }

 private:
  std::string message;
};

// A value beside an error. Test `Err` first.
template <typename T>
struct [[nodiscard]] Result {
  T Value;
  Error Err;
};

// Describes an errno value, beginning in lower case: "permission denied", or "errno 4095" for a
// number that has no description.
Error SystemError(int number);

}  // namespace platform
