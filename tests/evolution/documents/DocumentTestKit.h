// What the document tests share: a document parsed from its text, and a file name in the
// test's temporary folder.
#pragma once

#include <gtest/gtest.h>

#include "platform/rtl/SysUtils.h"
#include "platform/xml/XMLDoc.h"

namespace kvtest {

inline kv::TIntf<kv::IXMLDocument> Parse(kv::StringView Xml) {
  kv::TIntf<kv::IXMLDocument> doc = kv::NewXMLDocument();
  doc->LoadFromXML(Xml);
  return doc;
}

inline kv::String TempFile(const char* Name) {
  return kv::Utf8ToString(testing::TempDir()) + kv::Utf8ToString(Name);
}

}  // namespace kvtest
