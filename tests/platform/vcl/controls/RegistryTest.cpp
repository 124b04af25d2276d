/*
 * Tests registry reading over two kinds of store, one filled in memory and one parsed from a
 * settings file. A TRegistry works on a store, a root key and at most one open key, so the tests
 * choose the root, open a key and then read values by name. Missing keys and values give quiet
 * results, while a value of the wrong type or a malformed file raises an exception.
 */
#include "platform/vcl/controls/Registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/vcl/controls/FileRegistry.h"

namespace kv::vcl {
namespace {

TEST(RegistryTest, ReadsStringsAndIntegersIgnoringCase) {
  TMemoryRegistry store;
  store.WriteString(HKEY_LOCAL_MACHINE, u"Software\\Kv\\Product", u"InstallDir", u"/opt/kv");
  store.WriteInteger(HKEY_LOCAL_MACHINE, u"Software\\Kv\\Product", u"Count", 5);
  TRegistry reg(store);
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  // The outer backslashes are dropped from the current path, but the caller's letter case stays,
  // as matching ignores it.
  ASSERT_TRUE(reg.OpenKeyReadOnly(u"\\software\\KV\\product\\"));
  EXPECT_EQ(reg.GetCurrentPath(), u"software\\KV\\product");
  EXPECT_EQ(reg.ReadString(u"installdir"), u"/opt/kv");
  EXPECT_EQ(reg.ReadInteger(u"Count"), 5);
  EXPECT_EQ(reg.ReadString(u"Missing"), u"");
  EXPECT_FALSE(reg.ValueExists(u"Missing"));
  EXPECT_THROW(reg.ReadString(u"Count"), ERegistryException);
  try {
    reg.ReadInteger(u"InstallDir");
    FAIL();
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), u"Invalid data type for 'InstallDir'");
  }
  // With no key open, a read gives an empty string just as a missing value does, instead of
  // raising.
  reg.CloseKey();
  EXPECT_EQ(reg.ReadString(u"InstallDir"), u"");
}

TEST(RegistryTest, MissesLeaveNoKeyOpen) {
  TMemoryRegistry store;
  store.WriteString(HKEY_CURRENT_USER, u"Software\\Kv", u"A", u"1");
  store.DenyAccess(HKEY_CURRENT_USER, u"Software\\Locked");
  TRegistry reg(store);
  EXPECT_FALSE(reg.OpenKeyReadOnly(u"Software\\Other"));
  // A key that may not be read fails like an absent one: the result is false and nothing is
  // raised.
  EXPECT_FALSE(reg.OpenKeyReadOnly(u"Software\\Locked"));
  EXPECT_FALSE(reg.KeyIsOpen());
  reg.SetRootKey(HKEY_LOCAL_MACHINE);  // another root holds other keys
  EXPECT_FALSE(reg.OpenKeyReadOnly(u"Software\\Kv"));
  reg.SetRootKey(HKEY_CURRENT_USER);
  EXPECT_TRUE(reg.OpenKeyReadOnly(u"Software\\Kv"));
}

TEST(RegistryTest, DefaultStoreIsInstalledAndReplaceable) {
  TMemoryRegistry store;
  store.WriteString(HKEY_CURRENT_USER, u"K", u"V", u"x");
  TRegistryStoreScope scope(store);
  // Neither store nor root is named here: the store comes from the scope and the root starts as
  // HKEY_CURRENT_USER, where K was written.
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(u"K"));
  EXPECT_EQ(reg.ReadString(u"V"), u"x");
}

class FileRegistryTest : public testing::Test {
 protected:
  String Write(const std::string& Text) {
    // The process id keeps test processes running side by side apart; within one process each call
    // overwrites the same file.
    const auto dir = std::filesystem::path(testing::TempDir()) / ("kv_fileregistry_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "settings.reg";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // name is returned.
    std::ofstream(file, std::ios::binary) << Text;
    return Utf8ToString(file.string());
  }
};

TEST_F(FileRegistryTest, ReadsKeysAndValues) {
  // Escapes are undone twice, by C++ and by the file parser: four backslashes here are two in the
  // file and one in the value. The dword digits are hexadecimal, so 0000000a reads as 10.
  const String name = Write(
      "; settings\n"
      "[HKEY_CURRENT_USER\\Software\\Kv]\n"
      "\"InstallDir\"=\"/opt/k\\\\v \\\"x\\\"\"\n"
      "\"Count\"=dword:0000000a\n"
      "@=\"default\"\n"
      "\n"
      "[HKLM\\Software\\Empty]\n");
  TFileRegistry store(name);
  TRegistry reg(store);
  ASSERT_TRUE(reg.OpenKeyReadOnly(u"Software\\Kv"));
  EXPECT_EQ(reg.ReadString(u"InstallDir"), u"/opt/k\\v \"x\"");
  EXPECT_EQ(reg.ReadInteger(u"Count"), 10);
  EXPECT_EQ(reg.ReadString(u""), u"default");
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_TRUE(reg.OpenKeyReadOnly(u"Software\\Empty"));
}

TEST_F(FileRegistryTest, MalformedFilesAreRefusedWithTheLine) {
  // Each text breaks one rule, and Part gives the line where it does. The dword case has nine
  // hexadecimal digits, one more than 32 bits can hold.
  const struct {
    const char* Text;
    const char16_t* Part;
  } cases[] = {
      {"\"A\"=\"x\"\n", u"line 1: value outside a key"},
      {"[HKEY_NOWHERE\\K]\n", u"line 1: unknown root key"},
      {"[HKCU\\K\n", u"line 1: unclosed key name"},
      {"[HKCU\\K]\n\"A\"=\"x\n", u"line 2: malformed string value"},
      {"[HKCU\\K]\n\"A\"=dword:123456789\n", u"line 2: malformed dword value"},
      {"[HKCU\\K]\n\"A\"=hex:00\n", u"line 2: unknown value type"},
      {"[HKCU\\K]\nA=\"x\"\n", u"line 2: malformed value name"},
      {"[HKCU\\K]\n\"A\" \"x\"\n", u"line 2: missing \"=\""},
  };
  for (const auto& c : cases) {
    const String name = Write(c.Text);
    try {
      TFileRegistry store(name);
      // Reached when a bad text loads; this failure does not end the test, so the remaining cases
      // still run.
      ADD_FAILURE() << c.Text;
    } catch (const ERegistryException& e) {
      EXPECT_NE(e.Message().find(c.Part), String::npos) << c.Text;
    }
  }
}

TEST_F(FileRegistryTest, MissingFileRaises) {
  EXPECT_ANY_THROW(TFileRegistry(u"/nonexistent/kv/settings.reg"));
}

}  // namespace
}  // namespace kv::vcl
