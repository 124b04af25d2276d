// THintWindow: a small window that shows a hint text. CalcHintRect measures the text with the
// window's font (word-wrapped at a maximum width, with a margin); ActivateHint takes the text,
// places the window in the given rectangle (moved back onto the screen where it would leave
// it), makes its handle, shows it and paints it. A shown window is hidden with
// ShowWindow(SW_HIDE); it keeps its handle. The window paints on a recording canvas (there is
// no display), so what it drew can be read back; text is measured by a TTextMetrics engine
// (real faces unless one is given).
// Thread-safety: one thread at a time (the UI thread).
#pragma once

#include <memory>

#include "platform/vcl/Colors.h"
#include "platform/vcl/RecordingCanvas.h"
#include "platform/vcl/TextMetrics.h"
#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/controls/WinTypes.h"

namespace kv::vcl {

enum class TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

// Show-window commands.
inline constexpr Integer SW_HIDE = 0;
inline constexpr Integer SW_SHOWNOACTIVATE = 4;

// The application's hint colour.
inline constexpr TColor ApplicationHintColor = clInfoBk;

class THintWindow : public TControl {
  KV_CLASS(THintWindow, TControl)
 public:
  explicit THintWindow(TComponent* AOwner);
  ~THintWindow() override;

  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TBiDiMode GetBiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode Value) { FBiDiMode = Value; }
  // The engine that measures the hint's text (nil: real faces); it must outlive the window.
  void SetTextMetrics(const TTextMetrics* Metrics);
  TRecordingCanvas* GetCanvas() const { return FCanvas.get(); }

  // The rectangle at (0, 0) that holds AHint wrapped at MaxWidth, with the margin.
  virtual TRect CalcHintRect(Integer MaxWidth, const String& AHint, const void* AData);
  // Shows AHint in Rect.
  virtual void ActivateHint(const TRect& Rect, const String& AHint);

  bool HandleAllocated() const { return FHandle != 0; }
  // The window's handle, made on first use.
  HWND GetHandle();
  // Whether the window is shown.
  bool IsWindowVisible() const { return FHandle != 0 && GetVisible(); }
  // SW_HIDE hides the window, SW_SHOWNOACTIVATE shows it (making the handle).
  void ShowWindow(Integer Cmd);

 protected:
  // Paints the background in Color and the caption on the canvas.
  virtual void Paint();

 private:
  TColor FColor = ApplicationHintColor;
  TBiDiMode FBiDiMode = TBiDiMode::bdLeftToRight;
  std::unique_ptr<TTextMetrics> FOwnMetrics;
  std::unique_ptr<TRecordingCanvas> FCanvas;
  HWND FHandle = 0;
};

}  // namespace kv::vcl
