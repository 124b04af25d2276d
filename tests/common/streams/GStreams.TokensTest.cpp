#include <gtest/gtest.h>

#include "common/streams/GStreams.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace kv {
namespace {

TIntf<TBaseStreamToken> Token(TStreamTokenType Type, double Number, const String& Text, int32_t Line = 1) {
  TIntf<TBaseStreamToken> t = NewIntf<TBaseStreamToken>();
  t->SetDataType(static_cast<int32_t>(Type));
  t->SetNumber(Number);
  t->SetText(Text);
  t->SetLineNumber(Line);
  return t;
}

TEST(TBaseStreamTokenTest, Rendering) {
  struct Case {
    int32_t type;
    double number;
    const char16_t* text;
    const char16_t* expected;
  };
  const Case cases[] = {
      {2, 0, u"abc", u"\\\"abc\"\\"},  {2, 0, u"a\"b", u"\\\"a\"b\"\\"}, {3, -2.7, u"", u"-2"},
      {3, 2.7, u"x", u"2"},            {4, 1.5, u"", u"1.5000"},          {5, 0, u"X", u"?X"},
      {1, 0, u"atom", u"atom"},        {40, 0, u"", u"("},
      {0x10041, 0, u"", u"A"},         {40, 0, u"t", u"t"},
  };
  for (const Case& c : cases) {
    TIntf<TBaseStreamToken> t = NewIntf<TBaseStreamToken>();
    t->SetDataType(c.type);
    t->SetNumber(c.number);
    t->SetText(c.text);
    EXPECT_EQ(t->ToString(), c.expected) << c.type;
  }
  EXPECT_EQ(NewIntf<TBaseStreamToken>()->ToString(), String(1, 0));  // a new token: sttNone, no text
  TFormatSettings comma = FormatSettings();
  const TFormatSettings saved = comma;
  comma.DecimalSeparator = u',';
  SetFormatSettings(comma);
  EXPECT_EQ(Token(TStreamTokenType::sttFloat, 1.5, u"")->ToString(), u"1,5000");
  SetFormatSettings(saved);
}

TEST(TBaseStreamTokenTest, EqualsComparesKindLineAndNumber) {
  auto a = Token(TStreamTokenType::sttString, 3, u"one");
  auto b = Token(TStreamTokenType::sttString, 3, u"two");
  b->SetTag(9);
  b->SetWhitespace(u"  ");
  EXPECT_TRUE(a->Equals(static_cast<IInterface*>(static_cast<IBaseStreamToken*>(b.Get()))));
  EXPECT_TRUE(a->Equals(static_cast<TPersistent*>(b.Get())));
  struct Change {
    void (*apply)(TBaseStreamToken*);
  };
  const Change changes[] = {
      {[](TBaseStreamToken* t) { t->SetDataType(1); }},
      {[](TBaseStreamToken* t) { t->SetLineNumber(2); }},
      {[](TBaseStreamToken* t) { t->SetNumber(3.0000001); }},
  };
  for (const Change& c : changes) {
    auto other = Token(TStreamTokenType::sttString, 3, u"one");
    c.apply(other.Get());
    EXPECT_FALSE(a->Equals(static_cast<TPersistent*>(other.Get())));
  }
  TBaseStreamTokenPersistent plain;
  EXPECT_FALSE(a->Equals(static_cast<TPersistent*>(&plain)));
  EXPECT_FALSE(a->Equals(static_cast<IInterface*>(nullptr)));
}

TEST(TBaseStreamTokenTest, AssignAndClone) {
  auto a = Token(TStreamTokenType::sttVariable, 4.5, u"v", 7);
  a->SetTag(3);
  a->SetWhitespace(u"\t");
  TIntf<IInterface> copy = a->Clone();
  TIntf<IBaseStreamToken> c = IntfCast<IBaseStreamToken>(copy);
  EXPECT_NE(c.Get(), static_cast<IBaseStreamToken*>(a.Get()));
  EXPECT_EQ(c->GetText(), u"v");
  EXPECT_EQ(c->GetLineNumber(), 7);
  EXPECT_EQ(c->GetNumber(), 4.5);
  EXPECT_EQ(c->GetTag(), 3);
  EXPECT_EQ(c->GetWhitespace(), u"");
  EXPECT_TRUE(a->Equals(copy.Get()));

  auto b = NewIntf<TBaseStreamToken>();
  b->Assign(static_cast<IInterface*>(c.Get()));
  EXPECT_EQ(b->ToString(), u"?v");
  TBaseStreamToken plain;
  plain.Assign(static_cast<TPersistent*>(a.Get()));
  EXPECT_EQ(plain.GetTag(), 3);
  EXPECT_THROW(plain.Assign(static_cast<TPersistent*>(nullptr)), EConvertError);
  EXPECT_THROW(b->Assign(static_cast<IInterface*>(nullptr)), EIntfCastError);
}

}  // namespace
}  // namespace kv
