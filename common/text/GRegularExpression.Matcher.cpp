// Matching: the state-by-state scan, and the bit-set matcher it hands over to when a search
// would visit many states at every text position.
#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "common/text/GRegularExpression.h"

namespace kv {

// Sets of states as bit sets over the character states (the states that read a character) and
// one more bit for the final state. A step from a set on one character goes to the set of states
// reachable from there, empty states passed; each step computed is kept, so that a set met again
// takes one table look-up per character. The kept steps are dropped when they pass a memory
// bound, so the memory stays bounded and the time per character stays bounded by the cost of one
// computed step.
//   Forward: the states a path from a fixed start can be in before each character.
//   Backward: the states from which the rest of the text, from each position, holds a match
//   (with the end anchor: a match that ends at the end of the text).
class TGRegularExpression::TSetMatcher {
 public:
  TSetMatcher(const TRegExStates& States, int32_t StartState, bool CaseSensitive, bool AnchorEnd)
      : FAnchorEnd(AnchorEnd) {
    const auto ns = static_cast<intptr_t>(States.size());
    std::vector<int32_t> bit(States.size(), -1);
    for (intptr_t s = 0; s < ns; ++s)
      if (Reads(States[static_cast<size_t>(s)].MatchType)) {
        bit[static_cast<size_t>(s)] = static_cast<int32_t>(FReaders.size());
        FReaders.push_back(s);
      }
    FFinal = FReaders.size();
    FWords = FFinal / 64 + 1;

    // Which character states take each byte of the text.
    FAccept.assign(256 * FWords, 0);
    for (unsigned c = 0; c < 256; ++c) {
      const auto raw = static_cast<char>(c);
      const char ch = CaseSensitive ? raw : UpCase8(raw);
      uint64_t* row = &FAccept[c * FWords];
      for (size_t r = 0; r < FReaders.size(); ++r)
        if (Takes(States[static_cast<size_t>(FReaders[r])], ch)) Set(row, r);
    }

    // The states reachable through empty states from the start and after each character state.
    std::vector<uint32_t> mark(States.size(), 0);
    uint32_t generation = 0;
    std::vector<intptr_t> stack;
    auto closure = [&](intptr_t from, uint64_t* row) {
      ++generation;
      stack.assign(1, from);
      while (!stack.empty()) {
        const intptr_t s = stack.back();
        stack.pop_back();
        if (s < 0 || s >= ns || mark[static_cast<size_t>(s)] == generation) continue;
        mark[static_cast<size_t>(s)] = generation;
        const TRegExState& st = States[static_cast<size_t>(s)];
        if (st.MatchType == TRegExMatchType::reNone) {
          stack.push_back(st.NextState2);
          stack.push_back(st.NextState1);
        } else if (st.MatchType == TRegExMatchType::reTerminal) {
          Set(row, FFinal);
        } else if (bit[static_cast<size_t>(s)] >= 0) {
          Set(row, static_cast<size_t>(bit[static_cast<size_t>(s)]));
        }
      }
    };
    FStart.assign(FWords, 0);
    if (StartState >= 0 && StartState < ns) closure(StartState, FStart.data());
    std::vector<uint64_t> row(FWords);
    FAfter.resize(FReaders.size());
    FBefore.resize(FFinal + 1);
    for (size_t r = 0; r < FReaders.size(); ++r) {
      std::fill(row.begin(), row.end(), 0);
      closure(States[static_cast<size_t>(FReaders[r])].NextState1, row.data());
      for (size_t w = 0; w < FWords; ++w)
        for (uint64_t b = row[w]; b; b &= b - 1)
          FAfter[r].push_back(static_cast<uint32_t>(w * 64 + static_cast<size_t>(__builtin_ctzll(b))));
      for (uint32_t to : FAfter[r]) FBefore[to].push_back(static_cast<uint32_t>(r));
    }
    FForward.Reset(FWords);
    FBackward.Reset(FWords);
  }

  // Whether a match starts at StartPos; Len receives the shortest (with WholeText: the one that
  // ends at the end of the text).
  bool MatchAt(const std::string& Text, int32_t StartPos, bool WholeText, int32_t& Len) {
    const auto n = static_cast<int64_t>(Text.size());
    int32_t id = FForward.Intern(FStart.data());
    for (int64_t pos = StartPos;; ++pos) {
      const uint64_t* set = FForward.Set(id);
      if (Has(set, FFinal) && (!WholeText || pos > n)) {
        Len = static_cast<int32_t>(pos - StartPos);
        return true;
      }
      if (pos > n || FForward.Empty(id)) return false;
      const auto c = static_cast<uint8_t>(Text[static_cast<size_t>(pos - 1)]);
      int32_t next = FForward.Next(id, c);
      if (next < 0) next = StepForward(id, c);
      id = next;
    }
  }

  // The first start from StartPos to the end of the text where a match starts (0: none), and
  // the shortest length there.
  int32_t Search(const std::string& Text, int32_t StartPos, int32_t& Len) {
    const auto n = static_cast<int64_t>(Text.size());
    std::vector<uint64_t> init(FWords, 0);
    Set(init.data(), FFinal);  // after the last character only the final state is needed
    int32_t id = FBackward.Intern(init.data());
    int64_t first = 0;
    for (int64_t pos = n; pos >= StartPos; --pos) {
      const auto c = static_cast<uint8_t>(Text[static_cast<size_t>(pos - 1)]);
      int32_t next = FBackward.Next(id, c);
      if (next < 0) next = StepBackward(id, c);
      id = next;
      if (FBackward.Flag(id)) first = pos;
    }
    if (first == 0) return 0;
    if (FAnchorEnd) {
      Len = static_cast<int32_t>(n - first + 1);
    } else if (!MatchAt(Text, static_cast<int32_t>(first), false, Len)) {
      return 0;  // cannot happen: the backward sets said a match starts here
    }
    return static_cast<int32_t>(first);
  }

 private:
  // Known sets with their steps; ids are dense, steps not yet computed are -1.
  class TCache {
   public:
    void Reset(size_t Words) {
      FWords = Words;
      // Memory bound of the kept sets and steps, about 16 MB.
      FMaxSets = std::max<size_t>(64, (size_t{16} << 20) / (Words * 8 + 256 * 4 + 64));
      Clear();
    }
    void Clear() {
      FSets.clear();
      FNext.clear();
      FFlags.clear();
      FIndex.clear();
    }
    size_t Count() const { return FFlags.size(); }
    bool Full() const { return Count() >= FMaxSets; }
    const uint64_t* Set(int32_t Id) const { return &FSets[static_cast<size_t>(Id) * FWords]; }
    int32_t Next(int32_t Id, uint8_t C) const { return FNext[static_cast<size_t>(Id) * 256 + C]; }
    void SetNext(int32_t Id, uint8_t C, int32_t To) { FNext[static_cast<size_t>(Id) * 256 + C] = To; }
    bool Empty(int32_t Id) const { return FFlags[static_cast<size_t>(Id)] & 1; }
    bool Flag(int32_t Id) const { return FFlags[static_cast<size_t>(Id)] & 2; }
    void SetFlag(int32_t Id) { FFlags[static_cast<size_t>(Id)] |= 2; }

    // The id of the set with these bits, added when new (Bits must not point into the cache).
    int32_t Intern(const uint64_t* Bits) {
      uint64_t hash = 0x9E3779B97F4A7C15ull;
      bool empty = true;
      for (size_t w = 0; w < FWords; ++w) {
        hash = (hash ^ Bits[w]) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 29;
        empty = empty && Bits[w] == 0;
      }
      auto [lo, hi] = FIndex.equal_range(hash);
      for (auto it = lo; it != hi; ++it)
        if (std::memcmp(Set(it->second), Bits, FWords * 8) == 0) return it->second;
      const auto id = static_cast<int32_t>(Count());
      FSets.insert(FSets.end(), Bits, Bits + FWords);
      FNext.insert(FNext.end(), 256, -1);
      FFlags.push_back(empty ? 1 : 0);
      FIndex.emplace(hash, id);
      return id;
    }

   private:
    size_t FWords = 1;
    size_t FMaxSets = 64;
    std::vector<uint64_t> FSets;
    std::vector<int32_t> FNext;
    std::vector<uint8_t> FFlags;  // 1: empty set, 2: (backward) a match starts here
    std::unordered_multimap<uint64_t, int32_t> FIndex;
  };

  static bool Reads(TRegExMatchType T) {
    return T == TRegExMatchType::reAnyChar || T == TRegExMatchType::reChar || T == TRegExMatchType::reCharSet ||
           T == TRegExMatchType::reNotCharSet;
  }
  static bool Takes(const TRegExState& S, char Ch) {
    switch (S.MatchType) {
      case TRegExMatchType::reAnyChar: return true;
      case TRegExMatchType::reChar: return Ch == S.Character;
      case TRegExMatchType::reCharSet: return S.CharSet.Contains(static_cast<uint8_t>(Ch));
      case TRegExMatchType::reNotCharSet: return !S.CharSet.Contains(static_cast<uint8_t>(Ch));
      default: return false;
    }
  }
  static void Set(uint64_t* Bits, size_t I) { Bits[I >> 6] |= uint64_t{1} << (I & 63); }
  static bool Has(const uint64_t* Bits, size_t I) { return (Bits[I >> 6] >> (I & 63)) & 1u; }

  // Adds the step's result to Cache (clearing it first when full) and records the step.
  int32_t Keep(TCache& Cache, int32_t From, uint8_t C) {
    if (Cache.Full()) {
      // From's set is needed no more once the step is computed: only the result is kept.
      Cache.Clear();
      return Cache.Intern(FScratch.data());
    }
    const int32_t to = Cache.Intern(FScratch.data());
    Cache.SetNext(From, C, to);
    return to;
  }

  int32_t StepForward(int32_t From, uint8_t C) {
    FScratch.assign(FWords, 0);
    const uint64_t* set = FForward.Set(From);
    const uint64_t* accept = &FAccept[size_t{C} * FWords];
    for (size_t w = 0; w < FWords; ++w)
      for (uint64_t b = set[w] & accept[w]; b; b &= b - 1)
        for (uint32_t to : FAfter[w * 64 + static_cast<size_t>(__builtin_ctzll(b))]) Set(FScratch.data(), to);
    return Keep(FForward, From, C);
  }

  int32_t StepBackward(int32_t From, uint8_t C) {
    FScratch.assign(FWords, 0);
    const uint64_t* set = FBackward.Set(From);
    for (size_t w = 0; w < FWords; ++w)
      for (uint64_t b = set[w]; b; b &= b - 1)
        for (uint32_t r : FBefore[w * 64 + static_cast<size_t>(__builtin_ctzll(b))]) Set(FScratch.data(), r);
    const uint64_t* accept = &FAccept[size_t{C} * FWords];
    bool starts = false;
    for (size_t w = 0; w < FWords; ++w) {
      FScratch[w] &= accept[w];
      starts = starts || (FScratch[w] & FStart[w]) != 0;
    }
    if (!FAnchorEnd) {
      Set(FScratch.data(), FFinal);  // a match may end before any position
      starts = starts || Has(FStart.data(), FFinal);
    }
    const int32_t to = Keep(FBackward, From, C);
    if (starts) FBackward.SetFlag(to);
    return to;
  }

  bool FAnchorEnd;
  std::vector<intptr_t> FReaders;  // bit -> state index
  size_t FFinal = 0;               // the final state's bit
  size_t FWords = 1;
  std::vector<uint64_t> FAccept;  // per byte: the character states that take it
  std::vector<uint64_t> FStart;   // reachable from the entry state
  std::vector<std::vector<uint32_t>> FAfter;   // per character state: reachable after it
  std::vector<std::vector<uint32_t>> FBefore;  // per bit: the character states it is reachable after
  std::vector<uint64_t> FScratch;
  TCache FForward, FBackward;
};

// Here, where the bit-set matcher is complete.
TGRegularExpression::TGRegularExpression(const std::string& Expression) { SetExpression(Expression); }

TGRegularExpression::~TGRegularExpression() = default;

void TGRegularExpression::DropSetMatcher() { FSetMatcher.reset(); }

TGRegularExpression::TSetMatcher& TGRegularExpression::SetMatcher() {
  if (!FSetMatcher) FSetMatcher = std::make_unique<TSetMatcher>(FStates, FStartState, FCaseSensitive, FAnchorEnd);
  return *FSetMatcher;
}

int32_t TGRegularExpression::Scan(const std::string& Text, int32_t StartPos, bool WholeText, int64_t Budget,
                                  int32_t& Len) const {
  // Threads are (state, start) pairs kept in order of their start; a state is taken at most
  // once per text position, by the earliest start that reaches it (a later start there could
  // only repeat what the earlier one does). The first final state reached by the earliest
  // start gives the shortest match at the first start that has one.
  Len = 0;
  const auto n = static_cast<int64_t>(Text.size());
  const auto ns = static_cast<intptr_t>(FStates.size());
  struct TThread {
    intptr_t State;
    int64_t Start;
  };
  std::vector<TThread> current, stepping, next;
  std::vector<intptr_t> stack;
  std::vector<uint64_t> seen(static_cast<size_t>(ns), 0), queued(static_cast<size_t>(ns), 0);
  int64_t best = 0, bestLen = 0;
  uint64_t generation = 0;

  for (int64_t pos = StartPos;; ++pos) {
    ++generation;
    if (best == 0 && pos <= n) current.push_back({FStartState, pos});
    stepping.clear();
    for (const TThread& t : current) {
      if (best != 0 && t.Start >= best) break;
      stack.assign(1, t.State);
      bool matched = false;
      while (!stack.empty()) {
        const intptr_t s = stack.back();
        stack.pop_back();
        if (s < 0 || s >= ns || seen[static_cast<size_t>(s)] == generation) continue;
        seen[static_cast<size_t>(s)] = generation;
        if (--Budget < 0) return -1;
        const TRegExState& st = FStates[static_cast<size_t>(s)];
        switch (st.MatchType) {
          case TRegExMatchType::reNone:
            stack.push_back(st.NextState2);
            stack.push_back(st.NextState1);
            break;
          case TRegExMatchType::reTerminal:
            if (!(WholeText && pos <= n)) matched = true;
            break;
          case TRegExMatchType::reUnused:
            break;
          default:
            stepping.push_back({s, t.Start});
            break;
        }
      }
      if (matched) {
        best = t.Start;
        bestLen = pos - t.Start;
        break;
      }
    }
    if (pos > n) break;

    const char ch = FCaseSensitive ? Text[static_cast<size_t>(pos - 1)] : UpCase8(Text[static_cast<size_t>(pos - 1)]);
    next.clear();
    for (const TThread& t : stepping) {
      if (best != 0 && t.Start >= best) continue;
      const TRegExState& st = FStates[static_cast<size_t>(t.State)];
      bool advances = false;
      switch (st.MatchType) {
        case TRegExMatchType::reAnyChar: advances = true; break;
        case TRegExMatchType::reChar: advances = ch == st.Character; break;
        case TRegExMatchType::reCharSet: advances = st.CharSet.Contains(static_cast<uint8_t>(ch)); break;
        case TRegExMatchType::reNotCharSet: advances = !st.CharSet.Contains(static_cast<uint8_t>(ch)); break;
        default: break;
      }
      const intptr_t to = st.NextState1;
      if (!advances || to < 0 || to >= ns || queued[static_cast<size_t>(to)] == generation) continue;
      queued[static_cast<size_t>(to)] = generation;
      next.push_back({to, t.Start});
    }
    std::swap(current, next);
    if (current.empty() && (best != 0 || pos >= n)) break;
  }
  if (best == 0) return 0;
  Len = static_cast<int32_t>(bestLen);
  return static_cast<int32_t>(best);
}

bool TGRegularExpression::MatchSubString(const std::string& Text, int32_t StartPos, int32_t& Len, bool MatchAllChars) {
  Len = 0;
  if (FStates.empty() || StartPos < 1 || static_cast<int64_t>(StartPos) > static_cast<int64_t>(Text.size()) + 1)
    return false;
  return SetMatcher().MatchAt(Text, StartPos, MatchAllChars || FAnchorEnd, Len);
}

int32_t TGRegularExpression::Match(const std::string& Text, int32_t StartPos, int32_t& Len, bool MatchAllChars) {
  Len = 0;
  if (FStates.empty()) {
    if (FParseFailed || FExpression.empty()) return 0;
    ParseExpression();
    if (FStates.empty()) return 0;
  }
  if (Text.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw ERangeError(u"Text too long for a regular-expression match");
  if (StartPos < 1) return 0;
  if (FAnchorStart) {
    if (StartPos != 1) return 0;
    return MatchSubString(Text, 1, Len, MatchAllChars) ? 1 : 0;
  }
  if (MatchAllChars) return MatchSubString(Text, StartPos, Len, true) ? StartPos : 0;
  if (static_cast<int64_t>(StartPos) > static_cast<int64_t>(Text.size())) return 0;
  // State by state first, which ends early when a match or the end of all paths comes soon;
  // when that would visit many states per character, the bit-set matcher.
  const int64_t budget = 64 * (static_cast<int64_t>(Text.size()) - StartPos + 1) + 4096;
  const int32_t found = Scan(Text, StartPos, FAnchorEnd, budget, Len);
  if (found >= 0) return found;
  Len = 0;
  return SetMatcher().Search(Text, StartPos, Len);
}

int32_t TGRegularExpression::Match(const std::string& Text, int32_t& Len, bool MatchAllChars) {
  return Match(Text, 1, Len, MatchAllChars);
}

int32_t TGRegularExpression::Match(const std::string& Text, bool MatchAllChars) {
  int32_t len = 0;
  return Match(Text, 1, len, MatchAllChars);
}

bool TGRegularExpression::ExactMatch(const std::string& Text) { return Match(Text, true) != 0; }

}  // namespace kv
