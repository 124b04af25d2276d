// What the design-time package's tests share: a designer that counts Modified, a temporary
// folder and the plug-in's path.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/designide/DesignHost.h"


namespace kv::testing {


// The plug-in the build made.
inline String OstlerPath() { return Utf8ToString(KV_OSTLER_PATH); }

// A designer that counts Modified.
class TCountingDesigner : public designide::IDesigner {
 public:
  void Modified() override { ++ModifiedCount; }
  void EditDefaultEvent(TComponent*) override {}
  int ModifiedCount = 0;
};

// A fresh folder below the system's temporary folder, removed with the object.
class TTempFolder {
 public:
  TTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kv_design_XXXXXX").string();
    Path = mkdtemp(pattern.data());
  }
  ~TTempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
  String File(const char* Name) const { return Utf8ToString((Path / Name).string()); }
  std::filesystem::path Path;
};

}  // namespace kv::testing
