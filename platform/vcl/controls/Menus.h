// Menu items: a caption ("-" makes a separator line), visibility, enabled state, a click
// handler and an ordered list of child items, which the item owns.
// Thread-safety: one thread at a time (the UI thread).
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/Events.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Types.h"

namespace kv::vcl {

// The caption of a separator line.
inline constexpr const char16_t* cLineCaption = u"-";

KV_DECLARE_EXCEPTION(EMenuError, Exception);

class TMenuItem : public TPersistent {
  KV_CLASS(TMenuItem, TPersistent)
 public:
  TMenuItem() = default;
  explicit TMenuItem(const String& ACaption) : FCaption(ACaption) {}
  ~TMenuItem() override;

  const String& GetCaption() const { return FCaption; }
  void SetCaption(const String& Value) { FCaption = Value; }
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  NativeInt GetTag() const { return FTag; }
  void SetTag(NativeInt Value) { FTag = Value; }
  const TNotifyEvent& GetOnClick() const { return FOnClick; }
  void SetOnClick(const TNotifyEvent& Value) { FOnClick = Value; }
  // Whether the item is a separator line.
  bool IsLine() const { return FCaption == cLineCaption; }

  // Children. Add appends and takes ownership; Insert places at Index (0 .. Count).
  // EMenuError "Menu index out of range" for a bad index.
  Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
  TMenuItem* GetItem(Integer Index) const;
  TMenuItem* Add(std::unique_ptr<TMenuItem> Item);
  TMenuItem* Insert(Integer Index, std::unique_ptr<TMenuItem> Item);
  // Takes the child out; the caller owns it.
  std::unique_ptr<TMenuItem> Remove(TMenuItem* Item);
  void Delete(Integer Index);
  void Clear();
  Integer IndexOf(const TMenuItem* Item) const;
  TMenuItem* GetParent() const { return FParent; }

  // The user picks the item: fires OnClick when the item is enabled.
  virtual void Click();

 private:
  void CheckIndex(Integer Index, Integer Max) const;

  String FCaption;
  bool FVisible = true;
  bool FEnabled = true;
  NativeInt FTag = 0;
  TNotifyEvent FOnClick;
  TMenuItem* FParent = nullptr;
  std::vector<std::unique_ptr<TMenuItem>> FItems;
};

}  // namespace kv::vcl
