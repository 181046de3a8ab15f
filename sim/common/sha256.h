// SHA-256 (FIPS 180-4), incremental.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace simcommon {

class Sha256 {
 public:
  using Digest = std::array<uint8_t, 32>;

  Sha256();
  void Update(const void* data, size_t len);
  Digest Final();  // the object must be reset before further use

  void Reset();
  static Digest Of(const void* data, size_t len);

 private:
  void Block(const uint8_t* p);

  uint32_t h_[8];
  uint8_t buf_[64];
  size_t fill_;
  uint64_t total_;
};

// Upper-case hexadecimal text of a byte string.
std::string HexUpper(const uint8_t* data, size_t len);

}  // namespace simcommon
