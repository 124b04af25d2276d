// The path-text round trip, shared by the tests of both builds of the path model: random path
// texts from a seeded generator (every command letter, absolute and relative, numbers in the
// forms the parser reads, implicit repeats, mixed separators and trailing white space), and the
// check that the writer's text reads back to the same path and writes again unchanged.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "platform/rtl/Streams.h"
#include "platform/rtl/Types.h"

namespace kv::gfx::testkit {

class TPathTextGenerator {
 public:
  explicit TPathTextGenerator(std::uint32_t Seed) : FRng(Seed) {}

  String Next() {
    std::string s;
    const int commands = Pick(1, 12);
    for (int i = 0; i < commands; ++i) {
      static const char Letters[] = "MmLlHhVvCcSsQqTtAaZz";
      // Mostly start with a move, as real paths do.
      const char letter = i == 0 && Pick(0, 3) > 0 ? 'M' : Letters[Pick(0, 19)];
      s += letter;
      if (Pick(0, 1)) s += ' ';
      const int repeats = Pick(0, 3) == 0 ? 2 : 1;
      for (int r = 0; r < repeats; ++r) {
        if (r > 0) s += Separator();
        Arguments(letter, s);
      }
      s += Pick(0, 2) ? " " : "";
    }
    static const char* const Tails[] = {"", " ", "  ", "\t", "\r\n ", " \n"};
    s += Tails[Pick(0, 5)];
    return Utf8ToString(s);
  }

 private:
  int Pick(int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(FRng); }

  std::string Separator() {
    static const char* const Seps[] = {" ", ",", ", ", " , ", "  "};
    return Seps[Pick(0, 4)];
  }

  // A number as the parser reads it: integers, decimals, a leading point, an exponent.
  std::string Number() {
    const std::string sign = Pick(0, 3) == 0 ? "-" : "";
    switch (Pick(0, 4)) {
      case 0: return sign + std::to_string(Pick(0, 400));
      case 1: return sign + std::to_string(Pick(0, 300)) + "." + std::to_string(Pick(0, 999));
      case 2: return sign + "." + std::to_string(Pick(1, 99));
      case 3: return sign + std::to_string(Pick(1, 9)) + "e" + std::to_string(Pick(0, 2));
      default: return std::to_string(Pick(0, 9));
    }
  }

  void Arguments(char Letter, std::string& s) {
    auto numbers = [&](int n) {
      for (int k = 0; k < n; ++k) {
        if (k > 0) s += Separator();
        s += Number();
      }
    };
    switch (Letter) {
      case 'Z': case 'z': return;
      case 'H': case 'h': case 'V': case 'v': numbers(1); return;
      case 'C': case 'c': numbers(6); return;
      case 'S': case 's': case 'Q': case 'q': numbers(4); return;
      case 'A': case 'a':
        numbers(3);
        s += Separator() + std::to_string(Pick(0, 1)) + Separator() + std::to_string(Pick(0, 1)) + Separator();
        numbers(2);
        return;
      default: numbers(2); return;  // M, L, T
    }
  }

  std::mt19937 FRng;
};

// Parses Text, writes the path, parses that text: the same points (a coordinate that the nine
// decimals of the writer cannot hold moves by less than 1E-9), the same "Path" stream size,
// and the second text equal to the first.
template <class TPath>
void ExpectPathTextRoundTrip(const String& Text) {
  SCOPED_TRACE("text \"" + StringToUtf8(Text) + "\"");
  TPath first;
  first.SetPathString(Text);
  const String written = first.GetPathString();
  SCOPED_TRACE("written \"" + StringToUtf8(written) + "\"");
  TPath second;
  second.SetPathString(written);
  ASSERT_EQ(second.GetCount(), first.GetCount());
  for (std::size_t i = 0; i < first.Points().size(); ++i) {
    const auto& a = first.Points()[i];
    const auto& b = second.Points()[i];
    EXPECT_EQ(b.Kind, a.Kind) << i;
    EXPECT_LE(std::fabs(double(b.Point.X) - a.Point.X), 1e-9) << i;
    EXPECT_LE(std::fabs(double(b.Point.Y) - a.Point.Y), 1e-9) << i;
  }
  EXPECT_EQ(second.GetPathString(), written);
  TMemoryStream s1, s2;
  first.WritePath(&s1);
  second.WritePath(&s2);
  EXPECT_EQ(s2.GetSize(), s1.GetSize());
}

}  // namespace kv::gfx::testkit
