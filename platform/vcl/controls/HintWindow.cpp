/*
 * Measures, places and paints a hint on a recording canvas. Measuring and painting share FCanvas,
 * which SetTextMetrics makes, so the constructor calls it before either can run. ActivateHint ties
 * the steps together: caption, position on the screen, handle and visibility, then painting.
 */
#include "platform/vcl/controls/HintWindow.h"

#include <algorithm>

#include "platform/vcl/controls/Screen.h"

namespace kv::vcl {

THintWindow::THintWindow(TComponent* AOwner) : TControl(AOwner) {
  SetVisible(false);
  SetTextMetrics(nullptr);
}

THintWindow::~THintWindow() = default;

void THintWindow::SetTextMetrics(const TTextMetrics* Metrics) {
  if (!Metrics) {
    if (!FOwnMetrics) FOwnMetrics = std::make_unique<TFontTextMetrics>();
    Metrics = FOwnMetrics.get();
  }
  // The new canvas takes over the clip rectangle but not the recorded drawing, and a pointer from
  // an earlier GetCanvas is no longer valid.
  const TRect clip = FCanvas ? FCanvas->GetClipRect() : TRect{0, 0, 0, 0};
  FCanvas = std::make_unique<TRecordingCanvas>(clip, Metrics);
}

TRect THintWindow::CalcHintRect(Integer MaxWidth, const String& AHint, const void* /*AData*/) {
  TRect r{0, 0, MaxWidth, 0};
  FCanvas->SetFont(GetFont());
  FCanvas->DrawText(AHint, r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  r.Right += 6;
  r.Bottom += 2;
  return r;
}

HWND THintWindow::GetHandle() {
  if (FHandle == 0) FHandle = reinterpret_cast<HWND>(this);
  return FHandle;
}

void THintWindow::ShowWindow(Integer Cmd) {
  if (Cmd == SW_HIDE) {
    if (FHandle != 0) SetVisible(false);
    return;
  }
  GetHandle();
  SetVisible(true);
}

void THintWindow::ActivateHint(const TRect& Rect, const String& AHint) {
  SetCaption(AHint);
  TRect r = Rect;
  const TScreen& screen = Screen();
  const Integer w = static_cast<Integer>(r.Width()), h = static_cast<Integer>(r.Height());
  if (r.Top + h > screen.GetHeight()) r.Top = screen.GetHeight() - h;
  if (r.Left + w > screen.GetWidth()) r.Left = screen.GetWidth() - w;
  // Clamping to 0 comes last, so an oversized hint keeps its top left corner visible: 900 wide on
  // a screen of 800 gives Left -100, then 0.
  r.Left = std::max(r.Left, 0);
  r.Top = std::max(r.Top, 0);
  SetBounds(r.Left, r.Top, w, h);
  ShowWindow(SW_SHOWNOACTIVATE);
  Paint();
}

void THintWindow::Paint() {
  FCanvas->Clear();
  const TRect client = GetClientRect();
  FCanvas->GetBrush()->SetColor(FColor);
  FCanvas->GetBrush()->SetStyle(TBrushStyle::bsSolid);
  FCanvas->FillRect(client);
  FCanvas->GetBrush()->SetStyle(TBrushStyle::bsClear);
  TRect text{client.Left + 2, client.Top + 2, client.Right - 2, client.Bottom - 2};
  FCanvas->DrawText(GetCaption(), text, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

}  // namespace kv::vcl
