// A log filter: each line of a generated application log handed to the regular-expression
// matcher on its own, as a program reading the log with std::getline would, against std::regex
// (ECMAScript, regex_search on the same lines) and grep -E (when present, on the same log written
// to a temporary file, counting matching lines). Prints per pattern the three times (the least of
// several runs), their ratios, the matching lines each counted (a warning when they differ) and
// the load average before and after.
//
// The log is made deterministically: 777,800 lines of about 66 bytes (52 MB), a time stamp, a
// level, a service and a message (requests, slow queries, retries, connection failures,
// payments). The patterns: a literal, ".*" then an alternation, a class with "+", a
// start-anchored pattern, a mixed one, and a literal matched without regard to case.
//
// Options: --lines=N (a smaller log), --repeat=N (runs of kv; std::regex and grep run fewer),
// --kv-only (no std::regex, no grep). Other arguments are ignored. Never fails on the figures.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/text/GRegularExpression.h"

namespace {

struct TOptions {
  size_t Lines = 777800;
  int Repeat = 5;
  bool KvOnly = false;
};

TOptions ParseOptions(int Argc, char** Argv) {
  TOptions options;
  for (int i = 1; i < Argc; ++i) {
    const std::string arg = Argv[i];
    if (arg.rfind("--lines=", 0) == 0) options.Lines = std::max<size_t>(1, std::strtoul(arg.c_str() + 8, nullptr, 10));
    else if (arg.rfind("--repeat=", 0) == 0) options.Repeat = std::max(1, std::atoi(arg.c_str() + 9));
    else if (arg == "--kv-only") options.KvOnly = true;
  }
  return options;
}

// The log, one string per line (no line ends). Seven days of a busy service: the time stamp
// moves on with every line.
std::vector<std::string> MakeLog(size_t Count) {
  std::mt19937 random(20240314);
  auto pick = [&](unsigned N) { return static_cast<unsigned>(random() % N); };
  static const char* const kMethods[] = {"GET", "POST", "PUT", "DELETE"};
  static const char* const kResources[] = {"orders", "users", "items", "carts"};
  static const char* const kTables[] = {"orders", "stock", "ledger", "sessions"};
  std::vector<std::string> lines;
  lines.reserve(Count);
  char buf[160];
  const double secondsPerLine = 7.0 * 86400.0 / static_cast<double>(Count);
  for (size_t i = 0; i < Count; ++i) {
    const auto t = static_cast<unsigned>(static_cast<double>(i) * secondsPerLine);
    const int head = std::snprintf(buf, sizeof buf, "2024-03-%02uT%02u:%02u:%02u.%03u ", 14 + t / 86400,
                                   t / 3600 % 24, t / 60 % 60, t % 60, pick(1000));
    char* m = buf + head;
    const size_t room = sizeof buf - static_cast<size_t>(head);
    const unsigned svc = 1 + pick(24);
    const unsigned level = pick(100);
    if (level < 72) {
      const unsigned s = pick(100);
      const unsigned status = s < 90 ? 200 : s < 93 ? 201 : s < 97 ? 404 : s < 99 ? 503 : 500;
      std::snprintf(m, room, "INFO svc-%u %s /api/%s/%u %u %ums", svc, kMethods[pick(4)], kResources[pick(4)],
                    pick(100000), status, 1 + pick(900));
    } else if (level < 84) {
      switch (pick(4)) {
        case 0: std::snprintf(m, room, "WARN svc-%u slow query %ums on %s", svc, 500 + pick(5000), kTables[pick(4)]); break;
        case 1: std::snprintf(m, room, "WARN svc-%u retry %u after timeout", svc, 1 + pick(5)); break;
        case 2: std::snprintf(m, room, "WARN svc-%u payment %u declined, retrying", svc, pick(1000000)); break;
        default: std::snprintf(m, room, "WARN svc-%u cache miss ratio 0.%02u", svc, pick(100)); break;
      }
    } else if (level < 92) {
      switch (pick(5)) {
        case 0: std::snprintf(m, room, "ERROR svc-%u connection timeout to db-%u", svc, pick(8)); break;
        case 1: std::snprintf(m, room, "ERROR svc-%u upstream connection refused by cache-%u", svc, pick(4)); break;
        case 2: std::snprintf(m, room, "ERROR svc-%u payment %u declined by bank", svc, pick(1000000)); break;
        case 3: std::snprintf(m, room, "ERROR svc-%u connection reset by peer", svc); break;
        default: std::snprintf(m, room, "ERROR svc-%u disk quota exceeded on /var/%u", svc, pick(64)); break;
      }
    } else {
      switch (pick(3)) {
        case 0: std::snprintf(m, room, "DEBUG svc-%u cache hit key user:%u", svc, pick(100000)); break;
        case 1: std::snprintf(m, room, "DEBUG svc-%u payment %u authorised", svc, pick(1000000)); break;
        default: std::snprintf(m, room, "DEBUG svc-%u timeout set to %ums", svc, 100 * (1 + pick(50))); break;
      }
    }
    lines.emplace_back(buf);
  }
  return lines;
}

struct TPattern {
  const char* Kind;
  const char* Text;  // the same text for all three engines
  bool CaseBlind;
};

const TPattern kPatterns[] = {
    {"literal", "timeout", false},
    {".* then alternation", "ERROR.*connection (timeout|refused)", false},
    {"class with +", "payment [0-9]+ declined", false},
    {"start-anchored", "^2024.03.1[5-6]T1[0-2]:[0-9]+:[0-9]+.[0-9]+ WARN", false},
    {"mixed", "(GET|POST) /api/(orders|carts)/[0-9]+ 5[0-9][0-9]", false},
    {"literal, case-blind", "CONNECTION REFUSED", true},
};

double Seconds(std::chrono::steady_clock::duration D) { return std::chrono::duration<double>(D).count(); }

// The least time of Runs runs of Body, which returns the count of matching lines.
template <class F>
double Best(int Runs, F Body, long& Count) {
  double best = 1e300;
  for (int r = 0; r < Runs; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    Count = Body();
    best = std::min(best, Seconds(std::chrono::steady_clock::now() - t0));
  }
  return best;
}

bool HaveGrep() { return std::system("command -v grep >/dev/null 2>&1") == 0; }

// grep -E -c on the file, in the C locale; -1 when it could not be run.
long GrepCount(const std::string& File, const TPattern& P) {
  const std::string command = std::string("LC_ALL=C grep -E -c ") + (P.CaseBlind ? "-i " : "") + "-- '" + P.Text +
                              "' '" + File + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  long count = -1;
  if (std::fscanf(pipe, "%ld", &count) != 1) count = -1;
  pclose(pipe);
  return count;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one;
  in >> one;
  return one.empty() ? "?" : one;
}

}  // namespace

int main(int Argc, char** Argv) {
  const TOptions options = ParseOptions(Argc, Argv);
  const std::string loadBefore = LoadAverage();
  const std::vector<std::string> lines = MakeLog(options.Lines);
  size_t bytes = 0;
  for (const std::string& l : lines) bytes += l.size() + 1;

  // The same log as a file for grep.
  std::filesystem::path dir, file;
  const bool grep = !options.KvOnly && HaveGrep();
  if (grep) {
    std::string templ = (std::filesystem::temp_directory_path() / "kv_regex_log_XXXXXX").string();
    if (mkdtemp(templ.data())) {
      dir = templ;
      file = dir / "app.log";
      std::ofstream out(file, std::ios::binary);
      for (const std::string& l : lines) out << l << '\n';
    }
  }

  std::printf("Log filter: %zu lines, %.1f MB, each line matched on its own; times are the least of %d runs "
              "(kv), %d (std::regex), %d (grep -E, whole file from the page cache)\n",
              lines.size(), static_cast<double>(bytes) / 1e6, options.Repeat, std::max(1, options.Repeat / 2),
              std::max(1, options.Repeat / 2));
  if (!options.KvOnly && file.empty()) std::printf("grep not found (or no temporary file): no grep -E column\n");
  std::printf("%-22s %9s %11s %9s %10s %9s  %s\n", "pattern", "kv", "std::regex", "grep -E", "std/kv", "kv/grep",
              "matching lines kv / std::regex / grep");
  bool mismatch = false;
  for (const TPattern& p : kPatterns) {
    kv::TGRegularExpression rx;
    rx.SetCaseSensitive(!p.CaseBlind);
    rx.SetExpression(p.Text);
    long kvCount = 0, stdCount = -1, grepCount = -1;
    const double kvTime = Best(options.Repeat, [&] {
      long n = 0;
      for (const std::string& l : lines) n += rx.Match(l, false) != 0;
      return n;
    }, kvCount);
    double stdTime = 0, grepTime = 0;
    if (!options.KvOnly) {
      const std::regex re(p.Text, p.CaseBlind ? std::regex::ECMAScript | std::regex::icase : std::regex::ECMAScript);
      stdTime = Best(std::max(1, options.Repeat / 2), [&] {
        long n = 0;
        for (const std::string& l : lines) n += std::regex_search(l, re);
        return n;
      }, stdCount);
    }
    if (grep && !file.empty()) grepTime = Best(std::max(1, options.Repeat / 2), [&] { return GrepCount(file.string(), p); }, grepCount);

    char stdText[32] = "-", grepText[32] = "-", speedup[32] = "-", toGrep[32] = "-";
    if (!options.KvOnly) {
      std::snprintf(stdText, sizeof stdText, "%.3f s", stdTime);
      std::snprintf(speedup, sizeof speedup, "%.1fx", stdTime / kvTime);
    }
    if (grepCount >= 0) {
      std::snprintf(grepText, sizeof grepText, "%.3f s", grepTime);
      std::snprintf(toGrep, sizeof toGrep, "%.2fx", kvTime / grepTime);
    }
    auto count = [](long N) { return N < 0 ? std::string("-") : std::to_string(N); };
    std::printf("%-22s %7.3f s %11s %9s %10s %9s  %ld / %s / %s   %s\n", p.Kind, kvTime, stdText, grepText, speedup,
                toGrep, kvCount, count(stdCount).c_str(), count(grepCount).c_str(), p.Text);
    if ((stdCount >= 0 && stdCount != kvCount) || (grepCount >= 0 && grepCount != kvCount)) {
      std::printf("WARNING: the engines counted different numbers of matching lines for %s\n", p.Text);
      mismatch = true;
    }
  }
  if (!dir.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  const std::string loadAfter = LoadAverage();
  const double cores = std::max(1u, std::thread::hardware_concurrency());
  const bool idle = std::atof(loadBefore.c_str()) < 1.0 && std::atof(loadAfter.c_str()) < 1.5;
  std::printf("Machine %s: load average %s before, %s after, %.0f cores%s\n", idle ? "idle" : "NOT idle", loadBefore.c_str(),
              loadAfter.c_str(), cores, mismatch ? "; match counts differ (see the warnings)" : "; all counts equal");
  return 0;
}
