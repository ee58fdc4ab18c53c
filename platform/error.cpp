#include "platform/error.h"

#include <cctype>
#include <cstring>

namespace platform {

Error SystemError(int number) {
  // Unlike strerror, this tells an unknown number apart and is never translated.
  const char* description = strerrordesc_np(number);
  if (description == nullptr) return Error("errno " + std::to_string(number));

  std::string text = description;
  text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return Error(std::move(text));
}

}  // namespace platform
