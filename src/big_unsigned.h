// SPDX-License-Identifier: MIT
// An unsigned integer of fixed capacity, for the number reader's exact
// rounding: the few operations it needs (multiply and add a small number,
// multiply by a power of ten, shift left, compare) on an array of 32-bit
// limbs. No standard type holds the 700-odd bits a comparison can take.
#ifndef LENGTH_CONVERTER_BIG_UNSIGNED_H_
#define LENGTH_CONVERTER_BIG_UNSIGNED_H_

#include <array>
#include <cstdint>
#include <cstdlib>

namespace length_converter {

// An unsigned integer of at most kLimbs 32-bit limbs; a shift by other than
// a whole number of limbs needs one limb more above the top. Its writes are
// checked in every build: an operation whose result would not fit ends the
// program (std::abort) before it writes past the array, so that a fault of
// the caller's bound can neither overwrite memory nor give a wrong result.
// The limbs from the top up are zero: the array starts so, and a number
// never shrinks.
template <int kLimbs>
class BigUnsigned {
 public:
  explicit BigUnsigned(std::uint32_t value) {
    limbs_[0] = value;
    size_ = value != 0 ? 1 : 0;
  }

  // This * factor + addend.
  void multiply_add(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (int i = 0; i < size_; ++i) {
      carry += std::uint64_t{limbs_[i]} * factor;
      limbs_[i] = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    if (carry != 0) push(static_cast<std::uint32_t>(carry));
  }

  // This * 10^power, for a power of at least 0.
  void multiply_by_power_of_ten(std::int64_t power) {
    for (; power >= 9; power -= 9) multiply_add(1'000'000'000, 0);
    static constexpr std::uint32_t kSmallPowers[] = {1,      10,      100,      1000,     10000,
                                                     100000, 1000000, 10000000, 100000000};
    multiply_add(kSmallPowers[power], 0);
  }

  // This * 2^bits, for at least 0 bits.
  void shift_left(std::int64_t bits) {
    if (size_ == 0 || bits == 0) return;
    const int words = static_cast<int>(bits / 32);
    const int rest = static_cast<int>(bits % 32);
    // The bits shifted out of the top, if any, move up into the limb above.
    if (size_ + words + (rest != 0 ? 1 : 0) > kLimbs) std::abort();
    if (rest != 0) {
      for (int i = size_; i > 0; --i) {
        limbs_[i] = (limbs_[i] << rest) | (limbs_[i - 1] >> (32 - rest));
      }
      limbs_[0] <<= rest;
      if (limbs_[size_] != 0) ++size_;
    }
    if (words != 0) {
      for (int i = size_ - 1; i >= 0; --i) limbs_[i + words] = limbs_[i];
      for (int i = 0; i < words; ++i) limbs_[i] = 0;
      size_ += words;
    }
  }

  // Returns a negative number, zero or a positive number as a < b, a == b, a > b.
  friend int compare(const BigUnsigned& a, const BigUnsigned& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (int i = a.size_ - 1; i >= 0; --i) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  void push(std::uint32_t limb) {
    if (size_ >= kLimbs) std::abort();
    limbs_[size_++] = limb;
  }

  std::array<std::uint32_t, kLimbs> limbs_{};
  int size_;
};

}  // namespace length_converter

#endif  // LENGTH_CONVERTER_BIG_UNSIGNED_H_
