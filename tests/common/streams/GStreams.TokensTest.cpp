/*
 * Checks stream tokens and token lists: how they render as text, when they count as equal, and
 * what assigning and cloning carry over. Token builds a filled token, and P gives its interface
 * pointer for the list calls. Many methods are overloaded for interfaces and for objects, and the
 * overloads differ in what they accept and raise, so the casts in the calls choose which one is
 * tested.
 */
#include <gtest/gtest.h>

#include "common/values/KvVector.h"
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
  // Numbers of type 3 are cut towards zero, so -2.7 gives -2 and 2.7 gives 2, and their text is
  // ignored. For other codes the text wins if there is one; otherwise the low 16 bits are the
  // character, so 0x10041 becomes 0x41, the letter A.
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
  // The format settings are shared by the whole process, so the old ones are kept and put back;
  // otherwise later tests would render with a comma.
  const TFormatSettings saved = comma;
  comma.DecimalSeparator = u',';
  SetFormatSettings(comma);
  EXPECT_EQ(Token(TStreamTokenType::sttFloat, 1.5, u"")->ToString(), u"1,5000");
  SetFormatSettings(saved);
}

TEST(TBaseStreamTokenTest, EqualsComparesKindLineAndNumber) {
  // The two tokens differ in text here and in tag and whitespace below, yet they are equal: Equals
  // leaves these three out.
  auto a = Token(TStreamTokenType::sttString, 3, u"one");
  auto b = Token(TStreamTokenType::sttString, 3, u"two");
  b->SetTag(9);
  b->SetWhitespace(u"  ");
  EXPECT_TRUE(a->Equals(static_cast<IInterface*>(static_cast<IBaseStreamToken*>(b.Get()))));
  EXPECT_TRUE(a->Equals(static_cast<TPersistent*>(b.Get())));
  struct Change {
    void (*apply)(TBaseStreamToken*);
  };
  // Each change alters one compared field and must break equality by itself. The last one shows
  // that numbers are compared without a tolerance.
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
  // An object of another class is unequal, and so is a null interface; neither raises an error.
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
  // The source had a tab here: whitespace is the one field set above that a clone does not take
  // over.
  EXPECT_EQ(c->GetWhitespace(), u"");
  EXPECT_TRUE(a->Equals(copy.Get()));

  auto b = NewIntf<TBaseStreamToken>();
  b->Assign(static_cast<IInterface*>(c.Get()));
  // The question mark shows that the type arrived along with the text, since it is how a variable
  // token renders.
  EXPECT_EQ(b->ToString(), u"?v");
  TBaseStreamToken plain;
  plain.Assign(static_cast<TPersistent*>(a.Get()));
  EXPECT_EQ(plain.GetTag(), 3);
  // Null is refused by both overloads, but with different errors: a conversion error for an
  // object, a cast error for an interface.
  EXPECT_THROW(plain.Assign(static_cast<TPersistent*>(nullptr)), EConvertError);
  EXPECT_THROW(b->Assign(static_cast<IInterface*>(nullptr)), EIntfCastError);
}

// ---- token list -------------------------------------------------------------------------------

IBaseStreamToken* P(const TIntf<TBaseStreamToken>& T) { return T.Get(); }

TEST(TBaseStreamTokenListTest, TypedAccessAndRendering) {
  TIntf<TBaseStreamTokenList> list = NewIntf<TBaseStreamTokenList>();
  EXPECT_EQ(list->ToString(), u"");
  auto a = Token(TStreamTokenType::sttString, 0, u"abc");
  auto b = Token(TStreamTokenType::sttInteger, 12, u"");
  EXPECT_EQ(list->Add(P(a)), 0);
  EXPECT_EQ(list->Add(P(b)), 1);
  // Each token is followed by a blank, the last one included.
  EXPECT_EQ(list->ToString(), u"\\\"abc\"\\ 12 ");
  EXPECT_EQ(list->GetValueCount(), 2);
  EXPECT_EQ(list->FirstToken().Get(), P(a));
  EXPECT_EQ(list->LastToken().Get(), P(b));
  IBaseStreamTokenList* asList = list.Get();
  EXPECT_EQ(asList->Get(1).Get(), P(b));
  EXPECT_EQ(list->IndexOf(P(b)), 1);
  // Remove returns the index the token had. The list then goes from b alone to a, b after the
  // insert and to a, a after the put.
  EXPECT_EQ(list->Remove(P(a)), 0);
  list->Insert(0, P(a));
  list->Put(1, P(a));
  EXPECT_EQ(list->GetToken(1).Get(), P(a));
  EXPECT_THROW(list->GetToken(2), EListError);
  // The number of entries must be fixed before copying starts, since each added entry lengthens
  // the list being read.
  list->Append(list.Get());  // appending to itself doubles it once
  EXPECT_EQ(list->GetValueCount(), 4);
  EXPECT_EQ(list->GetToken(3).Get(), P(a));
  // The qualified call goes past the typed Add, so a foreign object gets in and is noticed only
  // when it is read as a token.
  list->TInterfaceListPersistent::Add(static_cast<IInterface*>(static_cast<IVectorList*>(NewIntf<TKvVectorList>().Get())));
  EXPECT_THROW(list->GetToken(4), EIntfCastError);  // an entry that is no token
}

TEST(TBaseStreamTokenListTest, CloneAssignEquals) {
  TIntf<TBaseStreamTokenList> list = NewIntf<TBaseStreamTokenList>();
  list->Add(P(Token(TStreamTokenType::sttAtom, 1, u"x")));
  list->Add(P(Token(TStreamTokenType::sttFloat, 2.5, u"")));
  list->SetTag(11);
  IBaseStreamTokenList* self = list.Get();
  TIntf<IBaseStreamTokenList> clone = IntfCast<IBaseStreamTokenList>(list->Clone());
  EXPECT_EQ(clone->GetTag(), 11);
  ASSERT_EQ(clone->GetValueCount(), 2);
  // The clone holds tokens of its own, so changing its second number to 2.6 leaves the 2.5 in the
  // source.
  EXPECT_NE(clone->Get(0).Get(), self->Get(0).Get());
  EXPECT_TRUE(clone->Equals(self));
  EXPECT_TRUE(list->Equals(clone.Get()));
  EXPECT_TRUE(list->Equals(static_cast<IInterface*>(clone.Get())));
  clone->Get(1)->SetNumber(2.6);
  EXPECT_FALSE(list->Equals(clone.Get()));
  clone->Delete(1);
  // The clone now has one token against two, and a difference in length is enough.
  EXPECT_FALSE(list->Equals(clone.Get()));

  list->Assign(static_cast<IInterface*>(self));  // itself: unchanged
  EXPECT_EQ(list->GetValueCount(), 2);
  list->TInterfaceListPersistent::Add(nullptr);  // an empty entry is copied as empty
  TIntf<TBaseStreamTokenList> copy = NewIntf<TBaseStreamTokenList>();
  copy->Assign(static_cast<IInterface*>(self));
  EXPECT_EQ(copy->GetValueCount(), 3);
  EXPECT_FALSE(copy->GetToken(2));
  EXPECT_TRUE(copy->Equals(self));
  try {
    // The object overload refuses even a list of the same class and leaves the target's three
    // entries in place; the interface overload is the one that copies.
    copy->Assign(static_cast<TPersistent*>(list.Get()));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Error assigning list");
  }
  EXPECT_EQ(copy->GetValueCount(), 3);
  EXPECT_THROW(copy->Assign(static_cast<IInterface*>(P(Token(TStreamTokenType::sttAtom, 0, u"")))), EIntfCastError);

  // Against objects: itself, or a platform interface list of equal tokens.
  EXPECT_TRUE(list->Equals(static_cast<TObject*>(list.Get())));
  TIntf<TInterfaceList> plain = NewIntf<TInterfaceList>();
  // The third entry is null on both sides, and two empty entries count as equal.
  for (int32_t i = 0; i < 3; ++i) plain->Add(static_cast<IInterface*>(self->Get(i).Get()));
  EXPECT_TRUE(list->Equals(static_cast<TObject*>(plain.Get())));
  plain->Put(0, static_cast<IInterface*>(static_cast<IVectorList*>(NewIntf<TKvVectorList>().Get())));
  EXPECT_FALSE(list->Equals(static_cast<TObject*>(plain.Get())));
  // This copy has equal content and matched through the interface overload, but as an object it is
  // neither the list itself nor a platform list.
  EXPECT_FALSE(list->Equals(static_cast<TObject*>(copy.Get())));
}

}  // namespace
}  // namespace kv
