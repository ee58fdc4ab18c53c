#include "platform/bcrypt.h"

#include <nettle/blowfish.h>

#include <array>

#include "platform/secure_random.h"

namespace platform {
namespace {

constexpr size_t MAX_PASSWORD_BYTES = 72;
constexpr std::array<uint8_t, 2> VERSION = {'2', 'a'};

}  // namespace

Result<std::string> BcryptHash(const std::string& password, int cost) {
  if (password.size() > MAX_PASSWORD_BYTES) {
    return {"", Error("bcrypt: password length exceeds 72 bytes")};
  }
  std::array<uint8_t, BLOWFISH_BCRYPT_BINSALT_SIZE> salt{};
  FillRandom(salt);

  // Nettle takes a length, yet also hashes the byte after the key and needs it to be NUL. That is
  // why `password` is a std::string and not a view.
  const auto* key = reinterpret_cast<const uint8_t*>(password.c_str());
  std::array<uint8_t, BLOWFISH_BCRYPT_HASH_SIZE> hash{};
  if (blowfish_bcrypt_hash(hash.data(), password.size(), key, VERSION.size(), VERSION.data(), cost,
                           salt.data()) == 0) {
    return {"", Error("bcrypt: cost is out of range")};
  }
  return {reinterpret_cast<const char*>(hash.data()), {}};
}

}  // namespace platform
