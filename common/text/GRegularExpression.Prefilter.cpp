// What every match must begin with and contain, read from the compiled states: the bytes a match
// can start with, whether the empty string matches, the longest run of characters every match
// passes through, and the run every match begins with.
#include <cstring>
#include <utility>
#include <vector>

#include "common/text/GRegularExpressionDetail.h"

namespace kv::detail {

namespace {

bool IsUpperLetter(char C) { return C >= 'A' && C <= 'Z'; }

// The states every path from the entry to a final state passes through (the dominators of the
// final states), by the iterative method over the reverse post-order of the reachable states.
std::vector<bool> OnEveryPath(const TRegExStates& States, int32_t StartState) {
  const auto ns = static_cast<int32_t>(States.size());
  std::vector<bool> result(States.size(), false);
  if (StartState < 0 || StartState >= ns) return result;
  auto successors = [&](int32_t S, int32_t (&Out)[2]) {
    const TRegExState& st = States[static_cast<size_t>(S)];
    int count = 0;
    auto add = [&](intptr_t T) {
      if (T >= 0 && T < ns) Out[count++] = static_cast<int32_t>(T);
    };
    if (st.MatchType == TRegExMatchType::reNone) {
      add(st.NextState1);
      add(st.NextState2);
    } else if (Reads(st.MatchType)) {
      add(st.NextState1);
    }
    return count;
  };
  // Post-order numbers of the states reachable from the entry.
  std::vector<int32_t> order(States.size(), -1), post;
  std::vector<std::pair<int32_t, int>> stack{{StartState, 0}};
  std::vector<bool> entered(States.size(), false);
  entered[static_cast<size_t>(StartState)] = true;
  while (!stack.empty()) {
    auto& [s, k] = stack.back();
    int32_t next[2];
    const int count = successors(s, next);
    if (k < count) {
      const int32_t t = next[k++];
      if (!entered[static_cast<size_t>(t)]) {
        entered[static_cast<size_t>(t)] = true;
        stack.emplace_back(t, 0);
      }
      continue;
    }
    order[static_cast<size_t>(s)] = static_cast<int32_t>(post.size());
    post.push_back(s);
    stack.pop_back();
  }
  std::vector<std::vector<int32_t>> preds(States.size());
  for (const int32_t s : post) {
    int32_t next[2];
    const int count = successors(s, next);
    for (int k = 0; k < count; ++k) preds[static_cast<size_t>(next[k])].push_back(s);
  }
  std::vector<int32_t> idom(States.size(), -1);
  idom[static_cast<size_t>(StartState)] = StartState;
  auto intersect = [&](int32_t A, int32_t B) {
    while (A != B) {
      while (order[static_cast<size_t>(A)] < order[static_cast<size_t>(B)]) A = idom[static_cast<size_t>(A)];
      while (order[static_cast<size_t>(B)] < order[static_cast<size_t>(A)]) B = idom[static_cast<size_t>(B)];
    }
    return A;
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (auto it = post.rbegin(); it != post.rend(); ++it) {
      const int32_t s = *it;
      if (s == StartState) continue;
      int32_t dom = -1;
      for (const int32_t p : preds[static_cast<size_t>(s)]) {
        if (idom[static_cast<size_t>(p)] < 0) continue;
        dom = dom < 0 ? p : intersect(p, dom);
      }
      if (dom >= 0 && idom[static_cast<size_t>(s)] != dom) {
        idom[static_cast<size_t>(s)] = dom;
        changed = true;
      }
    }
  }
  // The final states reached; with more than one, a state on every path is on each one's chain.
  std::vector<int32_t> passes(States.size(), 0);
  int32_t finals = 0;
  for (const int32_t s : post) {
    if (States[static_cast<size_t>(s)].MatchType != TRegExMatchType::reTerminal) continue;
    ++finals;
    for (int32_t d = s;; d = idom[static_cast<size_t>(d)]) {
      ++passes[static_cast<size_t>(d)];
      if (d == StartState) break;
    }
  }
  for (size_t s = 0; s < States.size(); ++s) result[s] = finals > 0 && passes[s] == finals;
  return result;
}

// The characters of the states that follow S one after the other, each the only way on from
// the one before (at most Limit of them): a path through S reads them in a row.
std::string RunFrom(const TRegExStates& States, intptr_t S, size_t Limit) {
  std::string run;
  const auto ns = static_cast<intptr_t>(States.size());
  while (S >= 0 && S < ns && States[static_cast<size_t>(S)].MatchType == TRegExMatchType::reChar &&
         run.size() < Limit) {
    run += States[static_cast<size_t>(S)].Character;
    S = States[static_cast<size_t>(S)].NextState1;
  }
  return run;
}

}  // namespace

TRegexLiteral::TRegexLiteral(std::string Bytes, bool Fold) : FBytes(std::move(Bytes)) {
  for (size_t i = 0; i < FBytes.size(); ++i) {
    if (IsUpperLetter(FBytes[i])) {
      FFold = Fold;
    } else if (!FHasAnchor) {
      FHasAnchor = true;
      FAnchor = i;
    }
  }
}

size_t TRegexLiteral::Find(const char* Text, size_t From, size_t N) const {
  const size_t m = FBytes.size();
  if (m == 0) return From <= N ? From : N;
  if (From > N || N - From < m) return N;
  const char* lit = FBytes.data();
  if (!FFold) {
    const void* hit = memmem(Text + From, N - From, lit, m);
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - Text) : N;
  }
  auto matchesAt = [&](size_t At) {
    for (size_t k = 0; k < m; ++k)
      if (UpCase8(Text[At + k]) != lit[k]) return false;
    return true;
  };
  const size_t last = N - m;  // the last index where the run fits
  if (FHasAnchor) {
    // Look for the byte that is no letter (it has one case), then compare the rest folded.
    const char anchor = lit[FAnchor];
    for (size_t at = From; at <= last;) {
      const void* hit = std::memchr(Text + at + FAnchor, anchor, last - at + 1);
      if (!hit) return N;
      const size_t start = static_cast<size_t>(static_cast<const char*>(hit) - Text) - FAnchor;
      if (matchesAt(start)) return start;
      at = start + 1;
    }
    return N;
  }
  // Letters only: the first letter in either case, then the rest folded.
  const char lower = static_cast<char>(lit[0] | 0x20);
  for (size_t at = From; at <= last; ++at)
    if (static_cast<char>(Text[at] | 0x20) == lower && matchesAt(at)) return at;
  return N;
}

TRegexPrefilter::TRegexPrefilter(const TRegExStates& States, int32_t StartState, bool CaseSensitive) {
  const auto ns = static_cast<intptr_t>(States.size());
  if (StartState < 0 || StartState >= ns) return;
  // The states a match can begin in: the entry and what empty states lead to.
  std::vector<bool> seen(States.size(), false);
  std::vector<intptr_t> stack{StartState}, readers;
  while (!stack.empty()) {
    const intptr_t s = stack.back();
    stack.pop_back();
    if (s < 0 || s >= ns || seen[static_cast<size_t>(s)]) continue;
    seen[static_cast<size_t>(s)] = true;
    const TRegExState& st = States[static_cast<size_t>(s)];
    if (st.MatchType == TRegExMatchType::reNone) {
      stack.push_back(st.NextState2);
      stack.push_back(st.NextState1);
    } else if (st.MatchType == TRegExMatchType::reTerminal) {
      FNullable = true;
    } else if (Reads(st.MatchType)) {
      readers.push_back(s);
    }
  }
  for (unsigned c = 0; c < 256; ++c) {
    const char ch = CaseSensitive ? static_cast<char>(c) : UpCase8(static_cast<char>(c));
    for (const intptr_t r : readers)
      if (Takes(States[static_cast<size_t>(r)], ch)) {
        FFirst.Include(static_cast<uint8_t>(c));
        FOnly = static_cast<uint8_t>(c);
        ++FFirstCount;
        break;
      }
  }
  if (FNullable) return;  // every position starts a match: nothing to look for
  if (readers.size() == 1) FPrefix = TRegexLiteral(RunFrom(States, readers[0], States.size()), !CaseSensitive);
  // The longest run that every path reads. A run goes on only forwards or into a loop's empty
  // state, so the run lengths are counted once each, from the last state back.
  const std::vector<bool> onEveryPath = OnEveryPath(States, StartState);
  std::vector<size_t> runLength(States.size(), 0);
  auto isChar = [&](intptr_t S) {
    return S >= 0 && S < ns && States[static_cast<size_t>(S)].MatchType == TRegExMatchType::reChar;
  };
  intptr_t best = -1;
  for (intptr_t s = ns - 1; s >= 0; --s) {
    if (!isChar(s)) continue;
    const intptr_t next = States[static_cast<size_t>(s)].NextState1;
    // A character state leads to a later one (a backward edge runs through an empty state).
    runLength[static_cast<size_t>(s)] = 1 + (isChar(next) && next > s ? runLength[static_cast<size_t>(next)] : 0);
    if (onEveryPath[static_cast<size_t>(s)] &&
        (best < 0 || runLength[static_cast<size_t>(s)] > runLength[static_cast<size_t>(best)]))
      best = s;
  }
  if (best >= 0) FRequired = TRegexLiteral(RunFrom(States, best, runLength[static_cast<size_t>(best)]), !CaseSensitive);
}

size_t TRegexPrefilter::NextStart(const char* Text, size_t From, size_t N) const {
  if (From >= N) return N;
  if (FNullable || FFirstCount == 256) return From;
  if (!FPrefix.Empty()) return FPrefix.Find(Text, From, N);
  if (FFirstCount == 0) return N;
  if (FFirstCount == 1) {
    const void* hit = std::memchr(Text + From, FOnly, N - From);
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - Text) : N;
  }
  for (size_t i = From; i < N; ++i)
    if (FFirst.Contains(static_cast<uint8_t>(Text[i]))) return i;
  return N;
}

}  // namespace kv::detail
