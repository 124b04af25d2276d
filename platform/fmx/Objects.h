// The shape and text controls of the headless FMX layer: TRectangle (a control with a fill and
// a stroke) and TText (a control that shows a text in a font).
// Thread safety: one thread at a time (the UI thread).
#pragma once

#include <memory>

#include "platform/fmx/Brush.h"
#include "platform/fmx/Controls.h"
#include "platform/fmx/Font.h"

namespace kv::fmx {

class TShape : public TControl {
  KV_CLASS(TShape, TControl)
 public:
  explicit TShape(TComponent* AOwner);
  ~TShape() override;
  // White fill, black stroke of thickness 1.
  TBrush* GetFill() const { return FFill.get(); }
  TStrokeBrush* GetStroke() const { return FStroke.get(); }

 private:
  std::unique_ptr<TBrush> FFill;
  std::unique_ptr<TStrokeBrush> FStroke;
};

class TRectangle : public TShape {
  KV_CLASS(TRectangle, TShape)
 public:
  using TShape::TShape;
};

class TText : public TControl {
  KV_CLASS(TText, TControl)
 public:
  explicit TText(TComponent* AOwner);
  ~TText() override;
  const String& GetText() const { return FText; }
  void SetText(const String& Value) { FText = Value; }
  TFont* GetFont() const { return FFont.get(); }

 private:
  String FText;
  std::unique_ptr<TFont> FFont;
};

}  // namespace kv::fmx
