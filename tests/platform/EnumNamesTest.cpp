/*
 * Checks that one declared table of names serves an enumeration's conversions and its published
 * properties alike. TTideGauge publishes such a property without mentioning the table, and the
 * test reaches it through the property's description.
 */
#include "platform/rtl/EnumNames.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TypInfo.h"

namespace kv {

enum class TTide : uint8_t { tdLow, tdRising, tdHigh };
// A name's position is its value, so the names must follow the order of the enumerators, which
// count up from 0.
KV_ENUM_NAMES(TTide, u"tdLow", u"tdRising", u"tdHigh");

namespace {

class TTideGauge : public TPersistent, public TPublishedProperties {
  KV_CLASS(TTideGauge, TPersistent)
 public:
  TTide GetTide() const { return FTide; }
  void SetTide(TTide Value) { FTide = Value; }
  const TPropList& GetPropList() const override {
    static const TPropList props({Property<TTideGauge>(u"Tide", &TTideGauge::GetTide, &TTideGauge::SetTide)});
    return props;
  }

 private:
  TTide FTide = TTide::tdLow;
};

TEST(EnumNames, DeclaredNamesServeValuesNamesAndPublishedProperties) {
  EXPECT_EQ(EnumCount<TTide>(), 3);
  EXPECT_EQ(GetEnumName(TTide::tdHigh), u"tdHigh");
  // A value beyond the table gives an empty name instead of an error.
  EXPECT_EQ(GetEnumName(static_cast<TTide>(7)), u"");
  TTide tide = TTide::tdLow;
  EXPECT_TRUE(TryGetEnumValue(u"TDRISING", tide));
  EXPECT_EQ(tide, TTide::tdRising);
  // One letter short: a beginning of a name is not accepted as the name.
  EXPECT_FALSE(TryGetEnumValue(u"tdRisin", tide));
  EXPECT_EQ(tide, TTide::tdRising);  // unchanged when the name is unknown
  EXPECT_EQ(String(EnumTypeInfo<TTide>().Name), u"TTide");

  // A published property of the enumeration takes the same table without naming it, and its
  // range ends at the last value.
  TTideGauge gauge;
  const TPropInfo* prop = GetPropInfo(&gauge, u"Tide");
  ASSERT_NE(prop, nullptr);
  // Compares addresses, so the property must use the very same table and not a copy.
  EXPECT_EQ(prop->GetEnumType(), &EnumTypeInfo<TTide>());
  EXPECT_EQ(prop->GetMaxValue(), 2);
  SetOrdProp(&gauge, *prop, 2);
  EXPECT_EQ(gauge.GetTide(), TTide::tdHigh);
  // Three names allow the values 0 to 2, and 3 is the first one refused.
  EXPECT_THROW(SetOrdProp(&gauge, *prop, 3), EPropertyError);
}

}  // namespace
}  // namespace kv
