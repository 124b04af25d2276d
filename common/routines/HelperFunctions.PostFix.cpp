/*
 * Converts a token sequence to postfix lists in one pass. Operands go straight to the current
 * list, while operators and left parentheses wait on a stack until a later token or the end
 * releases them. Each list joins the result before it is filled, so even empty or null input
 * yields one empty list.
 */
#include "common/routines/HelperFunctions.PostFix.h"

#include <memory>

#include "common/containers/KvInterfaceCollections.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

namespace {
constexpr char16_t SMissingCloseParenthesis[] = u"Missing close parenthesis";

TIntf<IInterfaceList> NewList() { return TIntf<IInterfaceList>(new TInterfaceList()); }
}  // namespace

TIntf<IInterfaceList> PostFix(IInterfaceList* Infix, const TPostFixBoolQueryMethod& IsLeftParenthesis,
                              const TPostFixBoolQueryMethod& IsRightParenthesis,
                              const TPostFixBoolQueryMethod& IsOperand,
                              const TPostFixIntQueryMethod& StackPrecedence,
                              const TPostFixIntQueryMethod& InputPrecedence) {
  TIntf<IInterfaceList> result = NewList();
  TIntf<IInterfaceList> current = NewList();
  result->Add(current.Get());
  const auto stack = std::make_unique<kvinterfacecollections::TIStack>();
  int32_t depth = 0;
  bool afterOperand = false;

  auto finish = [&] {
    if (depth > 0) throw Exception(String(SMissingCloseParenthesis));
    while (!stack->IsEmpty()) current->Add(stack->Pop().Get());
  };

  const int32_t count = Infix ? Infix->GetCount() : 0;
  for (int32_t i = 0; i < count; ++i) {
    const TIntf<IInterface> token = Infix->Get(i);
    if (IsRightParenthesis(token.Get())) {
      --depth;
      while (!stack->IsEmpty() && !IsLeftParenthesis(stack->Peek().Get())) current->Add(stack->Pop().Get());
      // Drops the left parenthesis that stopped the loop, so it never reaches the output.
      if (!stack->IsEmpty()) stack->Pop();
      afterOperand = true;
    } else if (IsOperand(token.Get())) {
      if (afterOperand) {
        finish();
        current = NewList();
        result->Add(current.Get());
      }
      current->Add(token.Get());
      afterOperand = true;
    } else {
      if (IsLeftParenthesis(token.Get())) ++depth;
      // With * at 1 and + at 2 on both sides, "a + b * c" keeps + waiting when * arrives (2 <= 1
      // fails) and gives a b c * +. Left parentheses are compared here too, so their stack
      // precedence must exceed the input precedence of operators inside the group.
      while (!stack->IsEmpty() && StackPrecedence(stack->Peek().Get()) <= InputPrecedence(token.Get()))
        current->Add(stack->Pop().Get());
      stack->Push(token.Get());
      afterOperand = false;
    }
  }
  finish();
  return result;
}

}  // namespace kv
