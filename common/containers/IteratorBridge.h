// Lets one object serve two of the library's iterator interfaces at once.
//
// The iterator interfaces (IIterator, IStringIterator, IInterfaceIterator, IObjectIterator)
// share their member names and differ in the element type, so a class cannot implement the
// element members of two of them directly (C++ does not overload on the result type). A
// TIteratorBridge<I> implements CurrentElement and NextElement of I by forwarding them to
// BridgeCurrent and BridgeNext, which take a tag argument of type I* (always nil) so that
// the bridges of several interfaces can be overridden side by side:
//     class TBoth : public TInterfacedObject, public TIteratorBridge<IIterator>,
//                   public TIteratorBridge<IStringIterator> {
//       void* BridgeCurrent(IIterator*) override;  String BridgeCurrent(IStringIterator*) override;
//       ...
//     };
// The members with one shape in every interface (GetCount, HasMoreElements, Reset) are
// implemented once by the class and serve all of them.
#pragma once

#include <type_traits>
#include <utility>

namespace kv {

// Thread safety: as the implementing class.
template <class I>
class TIteratorBridge : public I {
 public:
  using TElement = std::remove_cvref_t<decltype(std::declval<I&>().NextElement())>;

  TElement CurrentElement() final { return BridgeCurrent(static_cast<I*>(nullptr)); }
  TElement NextElement() final { return BridgeNext(static_cast<I*>(nullptr)); }

 protected:
  virtual TElement BridgeCurrent(I* Tag) = 0;
  virtual TElement BridgeNext(I* Tag) = 0;
};

}  // namespace kv
