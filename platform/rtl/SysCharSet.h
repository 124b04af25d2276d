// TSysCharSet: a set of 8-bit characters (codes 0 to 255), as the platform's character-set
// literals give it, for the character tests that look a character up in such a set.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace kv {

// A value type; safe to share between threads for reading.
class TSysCharSet {
 public:
  constexpr TSysCharSet() = default;
  constexpr TSysCharSet(std::initializer_list<char> Chars) {
    for (char c : Chars) Include(c);
  }

  // The characters First to Last, both included (empty when Last is below First).
  static constexpr TSysCharSet Range(char First, char Last) {
    TSysCharSet s;
    for (unsigned c = Code(First); c <= Code(Last); ++c) s.IncludeCode(c);
    return s;
  }

  constexpr bool Contains(char C) const { return ContainsCode(Code(C)); }
  // Whether the code (0 to 255) is in the set; codes outside that range never are.
  constexpr bool ContainsCode(unsigned C) const { return C < 256 && (FBits[C >> 6] >> (C & 63) & 1) != 0; }
  constexpr TSysCharSet& Include(char C) { return IncludeCode(Code(C)); }
  constexpr TSysCharSet& Exclude(char C) {
    const unsigned c = Code(C);
    FBits[c >> 6] &= ~(uint64_t{1} << (c & 63));
    return *this;
  }
  constexpr bool Empty() const { return (FBits[0] | FBits[1] | FBits[2] | FBits[3]) == 0; }

  constexpr TSysCharSet operator+(const TSysCharSet& o) const {
    TSysCharSet s;
    for (int i = 0; i < 4; ++i) s.FBits[i] = FBits[i] | o.FBits[i];
    return s;
  }
  constexpr bool operator==(const TSysCharSet&) const = default;

 private:
  static constexpr unsigned Code(char C) { return static_cast<unsigned char>(C); }
  constexpr TSysCharSet& IncludeCode(unsigned C) {
    FBits[C >> 6] |= uint64_t{1} << (C & 63);
    return *this;
  }
  uint64_t FBits[4] = {0, 0, 0, 0};
};

}  // namespace kv
