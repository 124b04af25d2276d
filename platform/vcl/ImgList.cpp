/*
 * Keeps bitmaps of one size and draws them by index. Adding draws the source onto a new bitmap, so
 * later edits to the source do not reach the list, and access by index goes through one range
 * check that throws.
 */
#include "platform/vcl/ImgList.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlConsts.h"

namespace kv::vcl {

TImageList::TImageList(Integer AWidth, Integer AHeight) : FWidth(AWidth), FHeight(AHeight) {
  TBitmap probe;
  probe.SetSize(AWidth, AHeight);  // refuses sizes no bitmap can have
}

TImageList::~TImageList() = default;

const TBitmap& TImageList::Item(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) throw EListError(rtlconsts::SListIndexError, {Index});
  return *FImages[static_cast<size_t>(Index)];
}

Integer TImageList::Add(const TBitmap& Image) {
  auto b = std::make_unique<TBitmap>(FWidth, FHeight);
  b->GetCanvas()->Draw(0, 0, Image);
  FImages.push_back(std::move(b));
  return GetCount() - 1;
}

void TImageList::Delete(Integer Index) {
  // Called only for its range check, which must throw before erase gets an iterator outside the
  // vector. Later images then move down one index.
  Item(Index);
  FImages.erase(FImages.begin() + Index);
}

void TImageList::Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled) const {
  const TBitmap& image = Item(Index);
  if (Enabled) {
    Canvas->Draw(X, Y, image);
    return;
  }
  // Disabled: every pixel turned to the grey of its brightness, lightened.
  TBitmap grey;
  // The greying works on a copy, so the stored image keeps its colours.
  grey.Assign(const_cast<TBitmap*>(&image));
  for (Integer y = 0; y < grey.GetHeight(); ++y)
    for (Integer x = 0; x < grey.GetWidth(); ++x) {
      const TColor c = grey.GetPixel(x, y);
      const int l = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
      // Maps brightness 0..255 to 128..255: pure red has l = 76 and becomes 166.
      const uint8_t v = static_cast<uint8_t>(128 + l / 2);
      grey.SetPixel(x, y, RGB(v, v, v));
    }
  Canvas->Draw(X, Y, grey);
}

void TImageList::GetBitmap(Integer Index, TBitmap* Image) const { Image->Assign(const_cast<TBitmap*>(&Item(Index))); }

}  // namespace kv::vcl
