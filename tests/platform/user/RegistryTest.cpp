// The file-backed registry store with the calls of the document-type
// registration.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/user/Registry.h"
#include "tests/support/Scratch.h"

namespace {

// Each test points MORVEL_REGISTRY_FILE at a file in its own scratch folder, and the registry
// calls read and write that file. Changing the variable switches to another store.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { use("first"); }
  // Clears the variable so no later test reads this test's scratch file.
  void TearDown() override { unsetenv("MORVEL_REGISTRY_FILE"); }
  void use(const std::string& name) {
    // The store file is named registry, inside a scratch folder named after the name argument.
    // setenv with overwrite 1 replaces any earlier path.
    file = scratch.native(name) + "/registry";
    setenv("MORVEL_REGISTRY_FILE", file.c_str(), 1);
  }
  static std::u16string defaultValue(HKEY root, const char16_t* sub) {
    WCHAR buf[260];
    LONG bytes = sizeof buf;
    if (RegQueryValueW(root, sub, buf, &bytes) != ERROR_SUCCESS) return u"<none>";
    return std::u16string(buf);
  }
  static void setDefault(const char16_t* sub, const std::u16string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, sub, &key), ERROR_SUCCESS);
    // An empty sub-key name sets the key's own default value. The length argument is 0, yet the
    // whole string is stored, as the round-trip test reads it back in full.
    ASSERT_EQ(RegSetValueW(key, u"", REG_SZ, value.c_str(), 0), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  testsupport::ScratchDir scratch;
  std::string file;
};

}  // namespace

TEST_F(RegistryTest, DocumentTypeRegistrationRoundTrip) {
  HKEY key = nullptr;
  // Nothing exists before the first set.
  EXPECT_EQ(RegOpenKeyW(HKEY_CLASSES_ROOT, u".mvt", &key), ERROR_FILE_NOT_FOUND);
  const std::u16string program = u"/opt/morvel/morvel";
  setDefault(u".mvt", u"Morvel.mvd.1.5");
  setDefault(u"Morvel.mvd.1.5", u"Morvel表格文件");
  setDefault(u"Morvel.mvd.1.5\\DefaultIcon", program + u",0");
  setDefault(u"Morvel.mvd.1.5\\Shell", u"Open");
  setDefault(u"Morvel.mvd.1.5\\Shell\\Open\\Command", program + u" \"%1\"");

  use("elsewhere");  // another file: nothing there
  EXPECT_EQ(defaultValue(HKEY_CLASSES_ROOT, u".mvt"), u"<none>");
  use("first");  // read back from the file written before
  ASSERT_EQ(RegOpenKeyW(HKEY_CLASSES_ROOT, u".MVT", &key), ERROR_SUCCESS);  // names ignore case
  WCHAR buf[260];
  // 520 bytes equals the 260 WCHARs of buf.
  LONG bytes = 520;
  ASSERT_EQ(RegQueryValueW(key, nullptr, buf, &bytes), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(buf), u"Morvel.mvd.1.5");
  EXPECT_EQ(bytes, 30);  // 14 units and the NUL
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(defaultValue(HKEY_CLASSES_ROOT, u"Morvel.mvd.1.5"), u"Morvel表格文件");
  EXPECT_EQ(defaultValue(HKEY_CLASSES_ROOT, u"morvel.mvd.1.5\\shell\\open\\command"), program + u" \"%1\"");
  EXPECT_EQ(defaultValue(HKEY_CLASSES_ROOT, u"Morvel.mvd.1.5\\Shell\\Open"), u"");  // made on the way, no value
}

TEST_F(RegistryTest, SmallBuffersAndMissingValues) {
  setDefault(u".mvt", u"Morvel.mvd.1.5");
  WCHAR small[4];
  LONG bytes = sizeof small;
  // 4 WCHARs (8 bytes) cannot hold the 15 units, so the call fails with ERROR_MORE_DATA and
  // reports the 30 bytes needed.
  EXPECT_EQ(RegQueryValueW(HKEY_CLASSES_ROOT, u".mvt", small, &bytes), ERROR_MORE_DATA);
  EXPECT_EQ(bytes, 30);
  bytes = 0;
  // A null buffer is a size query: it succeeds and reports 30 bytes.
  EXPECT_EQ(RegQueryValueW(HKEY_CLASSES_ROOT, u".mvt", nullptr, &bytes), ERROR_SUCCESS);
  EXPECT_EQ(bytes, 30);
  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u".mvt", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"absent", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  DWORD n = 42;
  // Written as "Count" and read back below as "count": value names ignore case like key names.
  EXPECT_EQ(RegSetValueExW(key, u"Count", 0, REG_DWORD, reinterpret_cast<BYTE*>(&n), 4), ERROR_SUCCESS);
  DWORD back = 0;
  size = sizeof back;
  EXPECT_EQ(RegQueryValueExW(key, u"count", nullptr, &type, reinterpret_cast<BYTE*>(&back), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(back, 42u);
  RegCloseKey(key);
  // The handle is already closed, so a second close is refused.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

// Opening a key and reading its default value find it the same way: below an open key
// (the sub-key joined to its path), refused for a closed handle, not found when absent.
TEST_F(RegistryTest, OpenAndDefaultValueFindTheKeyAlike) {
  setDefault(u"Morvel.mvd.1.5\\Shell", u"Open");
  HKEY parent = nullptr, closed = nullptr;
  ASSERT_EQ(RegOpenKeyW(HKEY_CLASSES_ROOT, u"Morvel.mvd.1.5", &parent), ERROR_SUCCESS);
  // Opened only to be closed, which gives a stale handle for the last case.
  ASSERT_EQ(RegOpenKeyW(HKEY_CLASSES_ROOT, u"Morvel.mvd.1.5", &closed), ERROR_SUCCESS);
  RegCloseKey(closed);
  struct Case {
    const char* name;
    HKEY key;
    const char16_t* sub;
    LSTATUS status;
  } cases[] = {
      {"below an open key", parent, u"shell", ERROR_SUCCESS},
      {"absent below an open key", parent, u"Edit", ERROR_FILE_NOT_FOUND},
      {"absent below a root", HKEY_CLASSES_ROOT, u"Morvel.mvd.1.5\\Edit", ERROR_FILE_NOT_FOUND},
      {"below a closed key", closed, u"Shell", ERROR_INVALID_HANDLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyW(c.key, c.sub, &key), c.status);
    if (key) RegCloseKey(key);
    WCHAR buf[16];
    LONG bytes = sizeof buf;
    // The query with the same key and sub-key must end with the same status as the open above.
    EXPECT_EQ(RegQueryValueW(c.key, c.sub, buf, &bytes), c.status);
    if (c.status == ERROR_SUCCESS) {
      EXPECT_EQ(std::u16string(buf), u"Open");
    }
  }
  RegCloseKey(parent);
}

// Making a key and setting a sub-key's default value make the key the same way: below an
// open key every key on the way, and nothing for a closed handle.
TEST_F(RegistryTest, CreateAndSetValueMakeTheKeyAlike) {
  struct Case {
    const char* name;
    LSTATUS (*make)(HKEY parent, const char16_t* sub);
  } cases[] = {
      {"create",
       [](HKEY parent, const char16_t* sub) {
         HKEY key = nullptr;
         const LSTATUS r = RegCreateKeyW(parent, sub, &key);
         if (key) RegCloseKey(key);
         return r;
       }},
      {"set value", [](HKEY parent, const char16_t* sub) { return RegSetValueW(parent, sub, REG_SZ, u"v", 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setDefault(u"Parent", u"p");
    HKEY parent = nullptr, closed = nullptr;
    ASSERT_EQ(RegOpenKeyW(HKEY_CLASSES_ROOT, u"Parent", &parent), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyW(HKEY_CLASSES_ROOT, u"Parent", &closed), ERROR_SUCCESS);
    RegCloseKey(closed);
    // A closed handle makes nothing: Parent\Lost is still absent below.
    EXPECT_EQ(c.make(closed, u"Lost"), ERROR_INVALID_HANDLE);
    // A two-level sub-key also makes the intermediate key A, checked below.
    EXPECT_EQ(c.make(parent, u"A\\B"), ERROR_SUCCESS);
    RegCloseKey(parent);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyW(HKEY_CLASSES_ROOT, u"Parent\\Lost", &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyW(HKEY_CLASSES_ROOT, u"Parent\\A", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyW(HKEY_CLASSES_ROOT, u"Parent\\A\\B", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    // A fresh file per case, so the next case does not see the keys this one made. setDefault
    // re-creates Parent there.
    use(std::string("fresh ") + c.name);
  }
}

TEST_F(RegistryTest, StoreSurvivesOddNames) {
  // The key name holds a tab and a doubled backslash, and the value holds a newline and a
  // backslash. All must survive the trip through the file.
  setDefault(u"odd\tname\\with\\\\gaps", u"line1\nline2\\end");
  // Switching to another file and back makes the value below come from the first file.
  use("other");
  use("first");
  EXPECT_EQ(defaultValue(HKEY_CLASSES_ROOT, u"odd\tname\\with\\\\gaps"), u"line1\nline2\\end");
}
