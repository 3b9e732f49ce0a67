#pragma once
// The generators' random numbers.
#include <cstdint>

namespace vorn::gen {

// splitmix64: the same numbers on every platform and compiler, unlike the
// standard distributions.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // lo..hi, both included.
  int between(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1)); }
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
  bool chance(double p) { return unit() < p; }
  // Roughly normal, mean 0, deviation 1 (sum of uniforms; enough for noise).
  double noise() { return (unit() + unit() + unit() + unit() - 2.0) * 1.7320508; }

 private:
  std::uint64_t state_;
};

}  // namespace vorn::gen
