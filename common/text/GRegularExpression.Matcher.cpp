// Matching: the state-by-state scan, and the bit-set matcher it hands over to when a search
// would visit many states at every text position.
#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "common/text/GRegularExpression.h"
#include "common/text/GRegularExpressionDetail.h"

namespace kv {

// Sets of states as bit sets over the character states (the states that read a character) and
// one more bit for the final state. A step from a set on one character goes to the set of states
// reachable from there, empty states passed; each step computed is kept, so that a set met again
// takes one table look-up per character. The kept steps are dropped when they pass a memory
// bound, so the memory stays bounded and the time per character stays bounded by the cost of one
// computed step.
// A step is computed the cheapest of up to three ways. The lists of what follows each character
// state (forward) or precedes each state (backward) are shared by the states whose lists are
// equal (all the branches of an alternation lead to the same states) and a step takes each
// distinct list once; backward, the lists of the states that take the character may be tested
// against the set instead; and where the lists would cost more than the state graph holds (wide
// alternations after wide alternations can make them cost the square of the state count), one
// walk of the graph visits each state and follows each edge at most once: WalkCost = states +
// edges <= 3 * MaxStates. So a computed step costs at most WalkCost plus two passes over the
// set's members (<= 2 * MaxStates), a few passes over its words and the new set's row of 256
// steps: at most 5 * MaxStates + 5 * (MaxStates / 64 + 1) + 256, about 21,000 elementary
// operations at the state limit, per character and pass, whatever sets the text brings and
// however often the kept steps are dropped. A search reads the text at most four times over:
// tries forward from the places a match can start, given up once they have read the text's
// length (so at most twice it), then backward over the text and forward over the match.
// Before the set matcher is made, the state-by-state scan spends at most 64 visits per
// character.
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
      if (detail::Reads(States[static_cast<size_t>(s)].MatchType)) {
        bit[static_cast<size_t>(s)] = static_cast<int32_t>(FReaders.size());
        FReaders.push_back(s);
      }
    FFinal = FReaders.size();
    FWords = FFinal / 64 + 1;

    // Which character states take each byte of the text.
    FAccept.assign(256 * FWords, 0);
    for (unsigned c = 0; c < 256; ++c) {
      const auto raw = static_cast<char>(c);
      const char ch = CaseSensitive ? raw : detail::UpCase8(raw);
      uint64_t* row = &FAccept[c * FWords];
      for (size_t r = 0; r < FReaders.size(); ++r)
        if (detail::Takes(States[static_cast<size_t>(FReaders[r])], ch)) Set(row, r);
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
    // What follows each character state and what precedes each bit, as lists shared by the
    // states whose lists are equal: all the branches of an alternation lead to the same states,
    // and a step takes each distinct list once.
    std::vector<std::vector<uint32_t>> before(FFinal + 1);
    std::vector<uint32_t> list;
    FAfterOf.resize(FReaders.size());
    for (size_t r = 0; r < FReaders.size(); ++r) {
      std::fill(row.begin(), row.end(), 0);
      closure(States[static_cast<size_t>(FReaders[r])].NextState1, row.data());
      list.clear();
      for (size_t w = 0; w < FWords; ++w)
        for (uint64_t b = row[w]; b; b &= b - 1)
          list.push_back(static_cast<uint32_t>(w * 64 + static_cast<size_t>(__builtin_ctzll(b))));
      for (uint32_t to : list) before[to].push_back(static_cast<uint32_t>(r));
      FAfterOf[r] = Share(FAfterLists, list);
    }
    FBeforeOf.resize(FFinal + 1);
    for (size_t b = 0; b <= FFinal; ++b) FBeforeOf[b] = Share(FBeforeLists, before[b]);
    // The long lists also as rows of bits, ORed a word at a time.
    for (auto [lists, rows] : {std::pair{&FAfterLists, &FAfterRows}, std::pair{&FBeforeLists, &FBeforeRows}}) {
      rows->assign(lists->size() * FWords, 0);
      for (size_t k = 0; k < lists->size(); ++k)
        for (uint32_t v : (*lists)[k]) Set(&(*rows)[k * FWords], v);
    }
    FAfterMark.assign(FAfterLists.size(), 0);
    FAfterHit.assign(FAfterLists.size(), 0);
    FBeforeMark.assign(FBeforeLists.size(), 0);
    // Per byte: the cost of testing the distinct lists of the character states that take it.
    for (unsigned c = 0; c < 256; ++c) {
      const uint32_t generation = NextGeneration();
      for (size_t r = 0; r < FReaders.size(); ++r) {
        const uint32_t k = FAfterOf[r];
        if (!Has(&FAccept[c * FWords], r) || FAfterMark[k] == generation) continue;
        FAfterMark[k] = generation;
        FAcceptCost[c] += FAfterLists[k].size();
      }
    }

    // The state graph for the walks: per state what it is and its successors, and its
    // predecessors (empty states through either successor, character states through the one
    // they go to after their character).
    FKind.assign(States.size(), kDead);
    FNext1.assign(States.size(), -1);
    FNext2.assign(States.size(), -1);
    std::vector<std::vector<int32_t>> preds(States.size());
    auto valid = [&](intptr_t t) { return t >= 0 && t < ns; };
    for (intptr_t s = 0; s < ns; ++s) {
      const TRegExState& st = States[static_cast<size_t>(s)];
      const auto i = static_cast<size_t>(s);
      if (st.MatchType == TRegExMatchType::reNone) {
        FKind[i] = kEmpty;
        if (valid(st.NextState1)) FNext1[i] = static_cast<int32_t>(st.NextState1);
        if (valid(st.NextState2)) FNext2[i] = static_cast<int32_t>(st.NextState2);
      } else if (st.MatchType == TRegExMatchType::reTerminal) {
        FKind[i] = kTerminal;
        FTerminals.push_back(static_cast<int32_t>(s));
      } else if (bit[i] >= 0) {
        FKind[i] = bit[i];
        if (valid(st.NextState1)) FNext1[i] = static_cast<int32_t>(st.NextState1);
      }
      for (const int32_t t : {FNext1[i], FNext2[i]})
        if (t >= 0) preds[static_cast<size_t>(t)].push_back(static_cast<int32_t>(s));
    }
    FPredStart.assign(States.size() + 1, 0);
    for (size_t i = 0; i < States.size(); ++i) {
      FPredStart[i + 1] = FPredStart[i] + static_cast<uint32_t>(preds[i].size());
      FPreds.insert(FPreds.end(), preds[i].begin(), preds[i].end());
    }
    FWalkCost = States.size() + FPreds.size();
    FMark.assign(States.size(), 0);
    FShared.clear();

    FForward.Reset(FWords, FFinal);
    FBackward.Reset(FWords, FFinal);
  }

  // Whether a match starts at StartPos; Len receives the shortest (with WholeText: the one that
  // ends at the end of the text).
  // Whether a match starts at StartPos; Len receives the shortest (with WholeText: the one that
  // ends at the end of the text). Steps grows by the characters read. Given a run every match
  // contains, a try still going after kCheckAfter characters looks for it in the text once and
  // gives up when it is not there (most tries end sooner by themselves).
  bool MatchAt(const std::string& Text, int32_t StartPos, bool WholeText, int32_t& Len, int64_t& Steps,
               const detail::TRegexLiteral* Required = nullptr) {
    const auto n = static_cast<int64_t>(Text.size());
    const int64_t check = Required && !Required->Empty() ? StartPos + kCheckAfter : -1;
    const uint64_t clears = FForward.Clears();
    // The entry's set is looked up once for as long as the kept sets are not dropped.
    if (FStartId < 0 || FStartClears != clears) {
      FStartId = FForward.Intern(FStart.data());
      FStartClears = clears;
    }
    int32_t id = FStartId;
    int64_t pos = StartPos;
    // Along remembered steps: a table look-up per character.
    for (;; ++pos) {
      const uint8_t flags = FForward.Flags(id);
      if ((flags & TCache::kFinal) && (!WholeText || pos > n)) {
        Len = static_cast<int32_t>(pos - StartPos);
        Steps += pos - StartPos;
        return true;
      }
      if (pos > n || (flags & TCache::kEmpty) ||
          (pos == check &&
           Required->Find(Text.data(), static_cast<size_t>(StartPos - 1), Text.size()) >= Text.size())) {
        Steps += pos - StartPos;
        return false;
      }
      const auto c = static_cast<uint8_t>(Text[static_cast<size_t>(pos - 1)]);
      const int32_t next = FForward.Next(id, c);
      if (next >= 0) {
        id = next;
      } else if (FForward.Clears() - clears < kThrash) {
        id = StepForward(id, c);
      } else {
        break;
      }
    }
    // The sets are no longer kept: they step from FCurrent.
    Steps += pos - StartPos;
    const uint64_t* set = FForward.Set(id);
    FCurrent.assign(set, set + FWords);
    for (;; ++pos) {
      if (Has(FCurrent.data(), FFinal) && (!WholeText || pos > n)) {
        Len = static_cast<int32_t>(pos - StartPos);
        return true;
      }
      if (pos > n || None(FCurrent.data())) return false;
      ++Steps;
      ComputeForward(FCurrent.data(), static_cast<uint8_t>(Text[static_cast<size_t>(pos - 1)]));
      FCurrent.swap(FScratch);
    }
  }

  // The first start from StartPos to the end of the text where a match starts (0: none), and
  // the shortest length there: one pass backward from the end of the text, then one forward
  // from that start. With the end anchor the backward pass ends where no state can reach the
  // end any more.
  int32_t Search(const std::string& Text, int32_t StartPos, int32_t& Len) {
    const auto n = static_cast<int64_t>(Text.size());
    FInit.assign(FWords, 0);
    Set(FInit.data(), FFinal);  // after the last character only the final state is needed
    const uint64_t clears = FBackward.Clears();
    int32_t id = FBackward.Intern(FInit.data());
    bool direct = false;  // the sets are no longer kept: they step from FCurrent
    int64_t first = 0;
    for (int64_t pos = n; pos >= StartPos; --pos) {
      const auto c = static_cast<uint8_t>(Text[static_cast<size_t>(pos - 1)]);
      if (!direct) {
        int32_t next = FBackward.Next(id, c);
        if (next < 0 && FBackward.Clears() - clears >= kThrash) {
          direct = true;
          FCurrent.assign(FBackward.Set(id), FBackward.Set(id) + FWords);
        } else {
          if (next < 0) next = StepBackward(id, c);
          id = next;
          if (FBackward.Flag(id)) first = pos;
          if (FAnchorEnd && FBackward.Empty(id)) break;
          continue;
        }
      }
      const bool starts = ComputeBackward(FCurrent.data(), c);
      FCurrent.swap(FScratch);
      if (starts) first = pos;
      if (FAnchorEnd && None(FCurrent.data())) break;
    }
    if (first == 0) return 0;
    if (FAnchorEnd) {
      Len = static_cast<int32_t>(n - first + 1);
    } else {
      int64_t steps = 0;
      if (!MatchAt(Text, static_cast<int32_t>(first), false, Len, steps))
        return 0;  // cannot happen: the backward sets said a match starts here
    }
    return static_cast<int32_t>(first);
  }

 private:
  // Known sets with their steps; ids are dense, steps not yet computed are -1. The sets are
  // found by hash in an open-addressing table; nothing is allocated once the vectors have
  // reached the size the bound lets them reach (clearing keeps their memory).
  class TCache {
   public:
    static constexpr uint8_t kEmpty = 1, kStarts = 2, kFinal = 4;

    // Sets of Words words, whose bit Final is the final state's.
    void Reset(size_t Words, size_t Final) {
      FWords = Words;
      FFinal = Final;
      // Memory bound of the kept sets and steps, about 16 MB.
      FMaxSets = std::max<size_t>(64, (size_t{16} << 20) / (Words * 8 + 256 * 4 + 64));
      FSlots.assign(64, -1);
      Clear();
    }
    // How often the kept sets were dropped.
    uint64_t Clears() const { return FClears; }
    void Clear() {
      ++FClears;
      FSets.clear();
      FNext.clear();
      FFlags.clear();
      FHashes.clear();
      std::fill(FSlots.begin(), FSlots.end(), -1);
    }
    size_t Count() const { return FFlags.size(); }
    bool Full() const { return Count() >= FMaxSets; }
    const uint64_t* Set(int32_t Id) const { return &FSets[static_cast<size_t>(Id) * FWords]; }
    int32_t Next(int32_t Id, uint8_t C) const { return FNext[static_cast<size_t>(Id) * 256 + C]; }
    void SetNext(int32_t Id, uint8_t C, int32_t To) { FNext[static_cast<size_t>(Id) * 256 + C] = To; }
    uint8_t Flags(int32_t Id) const { return FFlags[static_cast<size_t>(Id)]; }
    bool Empty(int32_t Id) const { return FFlags[static_cast<size_t>(Id)] & kEmpty; }
    bool Flag(int32_t Id) const { return FFlags[static_cast<size_t>(Id)] & kStarts; }
    void SetFlag(int32_t Id) { FFlags[static_cast<size_t>(Id)] |= kStarts; }

    // The id of the set with these bits, added when new (Bits must not point into the cache).
    int32_t Intern(const uint64_t* Bits) {
      uint64_t hash = 0x9E3779B97F4A7C15ull;
      bool empty = true;
      for (size_t w = 0; w < FWords; ++w) {
        hash = (hash ^ Bits[w]) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 29;
        empty = empty && Bits[w] == 0;
      }
      size_t slot = Probe(hash, Bits);
      if (FSlots[slot] >= 0) return FSlots[slot];
      const auto id = static_cast<int32_t>(Count());
      FSets.insert(FSets.end(), Bits, Bits + FWords);
      FNext.insert(FNext.end(), 256, -1);
      const bool final = (Bits[FFinal >> 6] >> (FFinal & 63)) & 1u;
      FFlags.push_back(static_cast<uint8_t>((empty ? kEmpty : 0) | (final ? kFinal : 0)));
      FHashes.push_back(hash);
      if (2 * Count() > FSlots.size()) {
        // Kept at most half full: twice the slots, every set placed again.
        FSlots.assign(2 * FSlots.size(), -1);
        for (size_t k = 0; k < Count(); ++k) FSlots[Probe(FHashes[k], nullptr)] = static_cast<int32_t>(k);
      } else {
        FSlots[slot] = id;
      }
      return id;
    }

   private:
    // The slot holding the set with this hash and bits, or the free slot where it goes (Bits
    // null: the first free slot).
    size_t Probe(uint64_t Hash, const uint64_t* Bits) const {
      const size_t mask = FSlots.size() - 1;
      for (size_t slot = static_cast<size_t>(Hash) & mask;; slot = (slot + 1) & mask) {
        const int32_t id = FSlots[slot];
        if (id < 0) return slot;
        if (Bits && FHashes[static_cast<size_t>(id)] == Hash && std::memcmp(Set(id), Bits, FWords * 8) == 0)
          return slot;
      }
    }

    size_t FWords = 1;
    size_t FFinal = 0;
    size_t FMaxSets = 64;
    uint64_t FClears = 0;
    std::vector<uint64_t> FSets;
    std::vector<int32_t> FNext;
    std::vector<uint8_t> FFlags;    // kEmpty, kStarts (backward: a match starts here), kFinal
    std::vector<uint64_t> FHashes;  // per set
    std::vector<int32_t> FSlots;    // open addressing, a power of two: set ids, -1 free
  };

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

  // A new generation of marks (all cleared when the counter wraps).
  uint32_t NextGeneration() {
    if (++FGeneration == 0) {
      for (auto* marks : {&FMark, &FAfterMark, &FBeforeMark}) std::fill(marks->begin(), marks->end(), 0);
      FGeneration = 1;
    }
    return FGeneration;
  }

  // Adds a list's members to FScratch: bit by bit, or its row a word at a time when longer.
  void AddList(const std::vector<uint32_t>& List, const uint64_t* Row) {
    if (List.size() > FWords) {
      for (size_t w = 0; w < FWords; ++w) FScratch[w] |= Row[w];
    } else {
      for (uint32_t v : List) Set(FScratch.data(), v);
    }
  }

  // The index of List in Lists, added when no equal list is there yet.
  uint32_t Share(std::vector<std::vector<uint32_t>>& Lists, const std::vector<uint32_t>& List) {
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ List.size();
    for (uint32_t v : List) hash = (hash ^ v) * 0xFF51AFD7ED558CCDull;
    auto [lo, hi] = FShared.equal_range(hash);
    for (auto it = lo; it != hi; ++it)
      if (it->second.first == &Lists && Lists[it->second.second] == List) return it->second.second;
    const auto k = static_cast<uint32_t>(Lists.size());
    Lists.push_back(List);
    FShared.emplace(hash, std::make_pair(&Lists, k));
    return k;
  }

  int32_t StepForward(int32_t From, uint8_t C) {
    ComputeForward(FForward.Set(From), C);
    return Keep(FForward, From, C);
  }

  int32_t StepBackward(int32_t From, uint8_t C) {
    const bool starts = ComputeBackward(FBackward.Set(From), C);
    const int32_t to = Keep(FBackward, From, C);
    if (starts) FBackward.SetFlag(to);
    return to;
  }

  static bool None(const uint64_t* Set, size_t Words) {
    for (size_t w = 0; w < Words; ++w)
      if (Set[w]) return false;
    return true;
  }
  bool None(const uint64_t* Set) const { return None(Set, FWords); }

  // The set after Set on C, into FScratch (Set must not be FScratch).
  void ComputeForward(const uint64_t* set, uint8_t C) {
    FScratch.assign(FWords, 0);
    const uint64_t* accept = &FAccept[size_t{C} * FWords];
    // The distinct lists of the members that take C, and what they cost together.
    const uint32_t generation = NextGeneration();
    FLists.clear();
    size_t listCost = 0;
    for (size_t w = 0; w < FWords; ++w)
      for (uint64_t b = set[w] & accept[w]; b; b &= b - 1) {
        const uint32_t k = FAfterOf[w * 64 + static_cast<size_t>(__builtin_ctzll(b))];
        if (FAfterMark[k] == generation) continue;
        FAfterMark[k] = generation;
        FLists.push_back(k);
        listCost += FAfterLists[k].size();
      }
    if (listCost <= FWalkCost) {
      for (uint32_t k : FLists) AddList(FAfterLists[k], &FAfterRows[k * FWords]);
    } else {
      // One walk from the successors of all the character states that take C.
      FStack.clear();
      for (size_t w = 0; w < FWords; ++w)
        for (uint64_t b = set[w] & accept[w]; b; b &= b - 1) {
          const int32_t to = FNext1[static_cast<size_t>(FReaders[w * 64 + static_cast<size_t>(__builtin_ctzll(b))])];
          if (to >= 0) FStack.push_back(to);
        }
      while (!FStack.empty()) {
        const auto s = static_cast<size_t>(FStack.back());
        FStack.pop_back();
        if (FMark[s] == generation) continue;
        FMark[s] = generation;
        const int32_t kind = FKind[s];
        if (kind == kEmpty) {
          if (FNext2[s] >= 0) FStack.push_back(FNext2[s]);
          if (FNext1[s] >= 0) FStack.push_back(FNext1[s]);
        } else if (kind == kTerminal) {
          Set(FScratch.data(), FFinal);
        } else if (kind >= 0) {
          Set(FScratch.data(), static_cast<size_t>(kind));
        }
      }
    }
  }

  // The set before Set on C, into FScratch (Set must not be FScratch); true when a match
  // starts there.
  bool ComputeBackward(const uint64_t* set, uint8_t C) {
    FScratch.assign(FWords, 0);
    const uint64_t* accept = &FAccept[size_t{C} * FWords];
    // The distinct lists of what precedes the members, and what they cost together.
    const uint32_t generation = NextGeneration();
    FLists.clear();
    size_t setCost = 0;
    for (size_t w = 0; w < FWords; ++w)
      for (uint64_t b = set[w]; b; b &= b - 1) {
        const uint32_t k = FBeforeOf[w * 64 + static_cast<size_t>(__builtin_ctzll(b))];
        if (FBeforeMark[k] == generation) continue;
        FBeforeMark[k] = generation;
        FLists.push_back(k);
        setCost += FBeforeLists[k].size();
      }
    const size_t acceptCost = FAcceptCost[C];
    if (setCost <= acceptCost && setCost <= FWalkCost) {
      // What precedes each member of the set.
      for (uint32_t k : FLists) AddList(FBeforeLists[k], &FBeforeRows[k * FWords]);
    } else if (acceptCost <= FWalkCost) {
      // The character states that take C and lead into the set (each distinct list tested once).
      for (size_t w = 0; w < FWords; ++w)
        for (uint64_t b = accept[w]; b; b &= b - 1) {
          const size_t r = w * 64 + static_cast<size_t>(__builtin_ctzll(b));
          const uint32_t k = FAfterOf[r];
          if (FAfterMark[k] != generation) {
            FAfterMark[k] = generation;
            FAfterHit[k] = 0;
            for (uint32_t to : FAfterLists[k])
              if (Has(set, to)) {
                FAfterHit[k] = 1;
                break;
              }
          }
          if (FAfterHit[k]) Set(FScratch.data(), r);
        }
    } else {
      // One walk back from the members of the set through empty states to the character
      // states before them.
      FStack.clear();
      for (size_t w = 0; w < FWords; ++w)
        for (uint64_t b = set[w]; b; b &= b - 1) {
          const size_t bit = w * 64 + static_cast<size_t>(__builtin_ctzll(b));
          if (bit < FFinal) FStack.push_back(static_cast<int32_t>(FReaders[bit]));
          else FStack.insert(FStack.end(), FTerminals.begin(), FTerminals.end());
        }
      while (!FStack.empty()) {
        const auto s = static_cast<size_t>(FStack.back());
        FStack.pop_back();
        if (FMark[s] == generation) continue;
        FMark[s] = generation;
        for (uint32_t k = FPredStart[s]; k < FPredStart[s + 1]; ++k) {
          const auto p = static_cast<size_t>(FPreds[k]);
          const int32_t kind = FKind[p];
          if (kind == kEmpty) FStack.push_back(FPreds[k]);
          else if (kind >= 0) Set(FScratch.data(), static_cast<size_t>(kind));
        }
      }
    }
    bool starts = false;
    for (size_t w = 0; w < FWords; ++w) {
      FScratch[w] &= accept[w];
      starts = starts || (FScratch[w] & FStart[w]) != 0;
    }
    if (!FAnchorEnd) {
      Set(FScratch.data(), FFinal);  // a match may end before any position
      starts = starts || Has(FStart.data(), FFinal);
    }
    return starts;
  }

  // A pass whose kept sets were dropped this often keeps no more: the text brings more sets
  // than the cache holds, and each would be computed, kept and dropped again.
  static constexpr uint64_t kThrash = 2;
  // Characters a try reads before it looks for the run every match contains.
  static constexpr int64_t kCheckAfter = 64;

  // FKind of a state: its bit when it reads a character, else one of these.
  static constexpr int32_t kEmpty = -1, kTerminal = -2, kDead = -3;

  bool FAnchorEnd;
  std::vector<intptr_t> FReaders;  // bit -> state index
  size_t FFinal = 0;               // the final state's bit
  size_t FWords = 1;
  std::vector<uint64_t> FAccept;  // per byte: the character states that take it
  std::vector<uint64_t> FStart;   // reachable from the entry state
  // Distinct lists: the bits reachable after a character state, and the character states a
  // bit is reachable after; per character state and per bit, the index of its list.
  std::vector<std::vector<uint32_t>> FAfterLists, FBeforeLists;
  std::vector<uint32_t> FAfterOf, FBeforeOf;
  std::vector<uint64_t> FAfterRows, FBeforeRows;  // per list: its members as a row of bits
  std::vector<uint32_t> FAfterMark, FBeforeMark;  // per list: the step generation that took it
  std::vector<uint8_t> FAfterHit;                 // per list: it meets the set (backward steps)
  std::vector<uint32_t> FLists;                   // the lists a step takes
  std::unordered_multimap<uint64_t, std::pair<const void*, uint32_t>> FShared;  // building only
  std::vector<size_t> FAcceptCost = std::vector<size_t>(256, 0);  // per byte: its distinct lists' sizes
  std::vector<int32_t> FKind, FNext1, FNext2;  // per state (successors -1 for none)
  std::vector<int32_t> FTerminals;             // the final states
  std::vector<uint32_t> FPredStart;            // per state: where its predecessors start in FPreds
  std::vector<int32_t> FPreds;
  size_t FWalkCost = 0;                        // states and edges: the most a walk visits
  std::vector<uint32_t> FMark;                 // per state: the generation of the walk that saw it
  uint32_t FGeneration = 0;
  std::vector<int32_t> FStack;
  std::vector<uint64_t> FScratch;
  std::vector<uint64_t> FCurrent;  // the set a pass steps from once it keeps sets no more
  std::vector<uint64_t> FInit;     // the set a backward pass starts from
  int32_t FStartId = -1;           // the entry's set in FForward, while FForward.Clears() is FStartClears
  uint64_t FStartClears = 0;
  TCache FForward, FBackward;
};

// What matching keeps between calls for the current states: the scan's working lists (sized
// once, reused by every call) and the bit-set matcher when one was needed.
class TGRegularExpression::TEngine {
 public:
  TEngine(const TRegExStates& States, int32_t StartState, bool CaseSensitive)
      : Seen(States.size(), 0), Queued(States.size(), 0), Plan(States, StartState, CaseSensitive) {}

  // A path of the scan: the state it waits in and the text position it started at.
  struct TThread {
    intptr_t State;
    int64_t Start;
  };
  std::vector<TThread> Current, Stepping, Next;
  std::vector<intptr_t> Stack;
  // Per state: the generation (text position of some call) that took it or queued it.
  std::vector<uint64_t> Seen, Queued;
  uint64_t Generation = 0;
  // State visits of the scans so far (the last one's in LastVisits).
  int64_t ScanWork = 0, LastVisits = 0;
  // Where matches can start and what they must contain.
  detail::TRegexPrefilter Plan;
  // Once made, the remembered steps carry every search.
  std::unique_ptr<TSetMatcher> Sets;
};

// Here, where the bit-set matcher is complete.
TGRegularExpression::TGRegularExpression(const std::string& Expression) { SetExpression(Expression); }

TGRegularExpression::~TGRegularExpression() = default;

void TGRegularExpression::DropEngine() { FEngine.reset(); }

TGRegularExpression::TEngine& TGRegularExpression::Engine() {
  if (!FEngine) FEngine = std::make_unique<TEngine>(FStates, FStartState, FCaseSensitive);
  return *FEngine;
}

TGRegularExpression::TSetMatcher& TGRegularExpression::SetMatcher() {
  TEngine& engine = Engine();
  if (!engine.Sets) engine.Sets = std::make_unique<TSetMatcher>(FStates, FStartState, FCaseSensitive, FAnchorEnd);
  return *engine.Sets;
}

int32_t TGRegularExpression::Scan(const std::string& Text, int32_t StartPos, bool OneStart, bool WholeText,
                                  int64_t Budget, bool Skip, int32_t& Len) {
  // Threads are (state, start) pairs kept in order of their start; a state is taken at most
  // once per text position, by the earliest start that reaches it (a later start there could
  // only repeat what the earlier one does). The first final state reached by the earliest
  // start gives the shortest match at the first start that has one.
  // Skipping: a thread starts only where the text's byte can begin a match, and while no thread
  // is alive the scan moves straight to the next such place; it ends when the rest of the text
  // lacks a run of characters every match contains.
  Len = 0;
  const auto n = static_cast<int64_t>(Text.size());
  const auto ns = static_cast<intptr_t>(FStates.size());
  TEngine& e = Engine();
  const detail::TRegexPrefilter& plan = e.Plan;
  const char* text = Text.data();
  const auto size = static_cast<size_t>(n);
  auto& current = e.Current;
  auto& stepping = e.Stepping;
  auto& next = e.Next;
  auto& stack = e.Stack;
  current.clear();
  int64_t best = 0, bestLen = 0;
  int64_t pos = StartPos;
  const int64_t budget = Budget;
  struct TCount {  // the visits made, whichever way the scan ends
    TEngine& E;
    const int64_t& Left;
    int64_t Given;
    ~TCount() { E.LastVisits = Given - Left; }
  } count{e, Budget, budget};
  size_t required = 0;  // where the required run next occurs (0-based)
  if (Skip && !OneStart) {
    required = plan.Required().Find(text, static_cast<size_t>(pos - 1), size);
    if (required >= size && !plan.Required().Empty()) return 0;
    pos = static_cast<int64_t>(plan.NextStart(text, static_cast<size_t>(pos - 1), size)) + 1;
    if (pos > n) return 0;
  }

  for (;; ++pos) {
    const uint64_t generation = ++e.Generation;
    // One start: the position itself, also just past the end (an empty match there).
    if (best == 0 && (OneStart ? pos == StartPos : pos <= n) &&
        (!Skip || plan.Nullable() || (pos <= n && plan.CanStart(static_cast<uint8_t>(Text[static_cast<size_t>(pos - 1)])))))
      current.push_back({FStartState, pos});
    stepping.clear();
    for (const TEngine::TThread& t : current) {
      if (best != 0 && t.Start >= best) break;
      stack.assign(1, t.State);
      bool matched = false;
      while (!stack.empty()) {
        const intptr_t s = stack.back();
        stack.pop_back();
        if (s < 0 || s >= ns || e.Seen[static_cast<size_t>(s)] == generation) continue;
        e.Seen[static_cast<size_t>(s)] = generation;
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

    const char ch = FCaseSensitive ? Text[static_cast<size_t>(pos - 1)] : detail::UpCase8(Text[static_cast<size_t>(pos - 1)]);
    next.clear();
    for (const TEngine::TThread& t : stepping) {
      if (best != 0 && t.Start >= best) continue;
      const TRegExState& st = FStates[static_cast<size_t>(t.State)];
      const intptr_t to = st.NextState1;
      if (!detail::Takes(st, ch) || to < 0 || to >= ns || e.Queued[static_cast<size_t>(to)] == generation) continue;
      e.Queued[static_cast<size_t>(to)] = generation;
      next.push_back({to, t.Start});
    }
    std::swap(current, next);
    if (current.empty()) {
      if (best != 0 || pos >= n || OneStart) break;
      if (Skip) {
        // No path alive: on to the next place a match can start, if the required run follows.
        const size_t from = plan.NextStart(text, static_cast<size_t>(pos), size);
        if (from >= size) break;
        if (required < from) {
          required = plan.Required().Find(text, from, size);
          if (required >= size) break;
        }
        pos = static_cast<int64_t>(from);  // the loop moves on to from + 1, 1-based
      }
    }
  }
  if (best == 0) return 0;
  Len = static_cast<int32_t>(bestLen);
  return static_cast<int32_t>(best);
}

bool TGRegularExpression::MatchFrom(const std::string& Text, int32_t StartPos, bool WholeText, int32_t& Len,
                                    bool Plain) {
  Len = 0;
  const auto n = static_cast<int64_t>(Text.size());
  if (StartPos < 1 || static_cast<int64_t>(StartPos) > n + 1) return false;
  if (Plain) return Scan(Text, StartPos, true, WholeText, std::numeric_limits<int64_t>::max(), false, Len) != 0;
  // The byte there must be able to begin a match; a long try gives up when the rest lacks what
  // every match holds.
  const detail::TRegexPrefilter& plan = Engine().Plan;
  if (!plan.Nullable() &&
      (StartPos > n || !plan.CanStart(static_cast<uint8_t>(Text[static_cast<size_t>(StartPos - 1)]))))
    return false;
  int64_t steps = 0;
  return SetMatcher().MatchAt(Text, StartPos, WholeText, Len, steps, &plan.Required());
}

int32_t TGRegularExpression::SearchWithSets(const std::string& Text, int32_t StartPos, int32_t& Len) {
  // Forward from each place where a match can start, along remembered steps, while the required
  // run still follows; when those tries together have read more than the rest of the text, one
  // pass backward over the rest finds the start instead, so a search stays linear in the text
  // (at most twice the text forward in tries, then one pass each way).
  TEngine& e = Engine();
  const detail::TRegexPrefilter& plan = e.Plan;
  TSetMatcher& sets = SetMatcher();
  const char* text = Text.data();
  const size_t n = Text.size();
  size_t from = static_cast<size_t>(StartPos - 1);
  if (plan.Nullable() && !FAnchorEnd) return StartPos;  // the empty match right there
  size_t required = plan.Required().Find(text, from, n);
  if (required >= n && !plan.Required().Empty()) return 0;
  if (FAnchorEnd) return sets.Search(Text, StartPos, Len);
  int64_t budget = static_cast<int64_t>(n - from) + 256;
  for (;; ++from) {
    from = plan.NextStart(text, from, n);
    if (from >= n) return 0;
    if (required < from) {
      required = plan.Required().Find(text, from, n);
      if (required >= n) return 0;
    }
    int64_t steps = 0;
    if (sets.MatchAt(Text, static_cast<int32_t>(from + 1), false, Len, steps)) return static_cast<int32_t>(from + 1);
    budget -= steps;
    if (budget < 0) {
      Len = 0;
      return sets.Search(Text, static_cast<int32_t>(from + 1), Len);
    }
  }
}

bool TGRegularExpression::MatchSubString(const std::string& Text, int32_t StartPos, int32_t& Len, bool MatchAllChars) {
  Len = 0;
  if (FStates.empty()) return false;
  return MatchFrom(Text, StartPos, MatchAllChars || FAnchorEnd, Len, false);
}

int32_t TGRegularExpression::Find(const std::string& Text, int32_t StartPos, int32_t& Len, bool MatchAllChars,
                                  bool Plain) {
  Len = 0;
  if (FStates.empty()) {
    if (FParseFailed || FExpression.empty()) return 0;
    ParseExpression();
    if (FStates.empty()) return 0;
  }
  if (Text.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw ERangeError(u"Text too long for a regular-expression match");
  if (StartPos < 1) return 0;
  // A match that starts exactly at one position: through the overridable step, or the plain scan.
  auto at = [&](int32_t Pos) {
    return Plain ? MatchFrom(Text, Pos, MatchAllChars || FAnchorEnd, Len, true)
                 : MatchSubString(Text, Pos, Len, MatchAllChars);
  };
  if (FAnchorStart) {
    if (StartPos != 1) return 0;
    return at(1) ? 1 : 0;
  }
  if (MatchAllChars) return at(StartPos) ? StartPos : 0;
  if (static_cast<int64_t>(StartPos) > static_cast<int64_t>(Text.size())) return 0;
  if (Plain) return Scan(Text, StartPos, false, FAnchorEnd, std::numeric_limits<int64_t>::max(), false, Len);
  // State by state, which costs nothing to set up and ends early when a match or the end of all
  // paths comes soon; the remembered steps of the bit-set matcher once a search would visit many
  // states per character, or once the scans of this expression have cost more than making them.
  TEngine& e = Engine();
  if (e.Sets) return SearchWithSets(Text, StartPos, Len);
  const int64_t budget = 64 * (static_cast<int64_t>(Text.size()) - StartPos + 1) + 4096;
  const int32_t found = Scan(Text, StartPos, false, FAnchorEnd, budget, true, Len);
  e.ScanWork += e.LastVisits;
  if (found >= 0) {
    if (e.ScanWork > 256 * (static_cast<int64_t>(FStates.size()) + 16)) SetMatcher();
    return found;
  }
  Len = 0;
  return SearchWithSets(Text, StartPos, Len);
}

int32_t TGRegularExpression::Match(const std::string& Text, int32_t StartPos, int32_t& Len, bool MatchAllChars) {
  return Find(Text, StartPos, Len, MatchAllChars, false);
}

int32_t TGRegularExpression::Match(const std::string& Text, int32_t& Len, bool MatchAllChars) {
  return Match(Text, 1, Len, MatchAllChars);
}

int32_t TGRegularExpression::Match(const std::string& Text, bool MatchAllChars) {
  int32_t len = 0;
  return Match(Text, 1, len, MatchAllChars);
}

bool TGRegularExpression::ExactMatch(const std::string& Text) { return Match(Text, true) != 0; }

namespace detail {

int32_t TRegexTestAccess::MatchStateByState(TGRegularExpression& Rx, const std::string& Text, int32_t StartPos,
                                            int32_t& Len, bool MatchAllChars) {
  return Rx.Find(Text, StartPos, Len, MatchAllChars, true);
}

void TRegexTestAccess::UseSetMatcher(TGRegularExpression& Rx) {
  if (!Rx.GetStates().empty()) Rx.SetMatcher();
}

}  // namespace detail

}  // namespace kv
