// What the document tests share: a document parsed from its text, a file name in the test's
// temporary folder, and the message of a load that raises.
#pragma once

#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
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

// The message of the library's exception that Action raises; empty when it raises none.
template <class F>
kv::String RaisedMessage(F&& Action) {
  try {
    Action();
  } catch (const kv::Exception& e) {
    return e.Message();
  }
  return {};
}

}  // namespace kvtest
