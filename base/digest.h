#pragma once
// Digests of file contents: 128 bits of XXH3 (the xxHash library). They tell
// identical bytes from different ones, as the trip ledger needs to know
// whether a KS file holds the same trip again; they are not a defence
// against someone who crafts colliding files, who could as well change the
// files themselves.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

struct Digest {
  std::array<std::uint8_t, 16> bytes{};
  friend bool operator==(const Digest&, const Digest&) = default;
  // 32 lower-case hex digits.
  std::string hex() const;
  static std::optional<Digest> fromHex(std::string_view hex);
};

// The digest of bytes given in pieces, one after another. A copy carries
// the state on, so that the digest of a prefix and of the whole can be had
// in one pass.
class Hasher {
 public:
  Hasher();
  ~Hasher();
  Hasher(const Hasher& other);
  Hasher& operator=(const Hasher& other);

  void update(std::string_view bytes);
  Digest digest() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

Digest digestOf(std::string_view bytes);

}  // namespace vorn
