/*
 * Creates each control's brushes or font along with the control, which owns them through unique
 * pointers until destroyed.
 */
#include "platform/fmx/Objects.h"

namespace kv::fmx {

TShape::TShape(TComponent* AOwner)
    : TControl(AOwner), FFill(std::make_unique<TBrush>()), FStroke(std::make_unique<TStrokeBrush>()) {}

TShape::~TShape() = default;

TText::TText(TComponent* AOwner) : TControl(AOwner), FFont(std::make_unique<TFont>()) {}

TText::~TText() = default;

}  // namespace kv::fmx
