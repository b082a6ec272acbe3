// A registry file that ends in a lone "\r": adding the key must leave a file
// the reader still understands, or every later write is refused and the new
// key cannot be read.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/Registry.h"
#include "platform/RegistryDocument.h"
#include "tests/support/TempFolder.h"

namespace {

const char kEndsInLoneReturn[] = "Windows Registry Editor Version 5.00\r\n\r";

TEST(RegistryFuzzRegressionTest, KeyAddedAfterALoneCarriageReturnStaysReadable) {
  testsupport::TempFolder folder;
  const std::string file = folder / "registry.reg";
  testsupport::WriteFile(file, kEndsInLoneReturn);
  const char* old = getenv("TAV4_REGISTRY_FILE");
  const std::string oldValue = old != nullptr ? old : "";
  setenv("TAV4_REGISTRY_FILE", file.c_str(), 1);

  std::unique_ptr<platform::RegistryKey> key;
  ASSERT_EQ(platform::CreateUserKey(platform::kRecorderRegistryKey, key), platform::kRegOk);
  EXPECT_EQ(key->SetDword("LOG_LEVEL", 3), platform::kRegOk);
  ASSERT_EQ(platform::OpenUserKeyForRead(platform::kRecorderRegistryKey, key), platform::kRegOk);
  platform::RegValue value;
  EXPECT_EQ(key->Query("LOG_LEVEL", value), platform::kRegOk);
  EXPECT_EQ(value.dword, 3u);

  platform::RegistryDocument document;
  EXPECT_TRUE(document.Parse(testsupport::ReadFile(file)));
  setenv("TAV4_REGISTRY_FILE", oldValue.c_str(), 1);
}

}  // namespace
