// PostFix: infix token sequences to postfix order with an operator stack (shunting yard).
//
// The tokens are interface references the routine knows nothing about; the caller's five
// queries say whether a token opens or closes a group or is an operand, and how strongly an
// operator binds while waiting on the stack and when it arrives. A waiting operator is output
// when its stack precedence is lower than or equal to the incoming input precedence, so lower
// values bind tighter; equal values on both sides associate to the left. An operand right after
// an operand or a closing parenthesis starts a new expression, so one call converts several
// juxtaposed expressions.
#pragma once

#include <cstdint>

#include "platform/rtl/Events.h"
#include "platform/rtl/InterfaceList.h"

namespace kv {

using TPostFixBoolQueryMethod = TEvent<bool(IInterface* Value)>;
using TPostFixIntQueryMethod = TEvent<int32_t(IInterface* Value)>;
using TPostFixBoolQueryFunction = bool (*)(IInterface* Value);
using TPostFixIntQueryFunction = int32_t (*)(IInterface* Value);

// Returns a new list holding one postfix list (IInterfaceList of the input's tokens, without
// the parentheses a closing parenthesis matched) per expression found, in input order; always
// at least one. An expression finished while a left parenthesis is open raises Exception
// "Missing close parenthesis". Errors of the queries pass through.
// Thread safety: each call has its own state; the queries run on the calling thread.
TIntf<IInterfaceList> PostFix(IInterfaceList* Infix, const TPostFixBoolQueryMethod& IsLeftParenthesis,
                              const TPostFixBoolQueryMethod& IsRightParenthesis,
                              const TPostFixBoolQueryMethod& IsOperand,
                              const TPostFixIntQueryMethod& StackPrecedence,
                              const TPostFixIntQueryMethod& InputPrecedence);

}  // namespace kv
