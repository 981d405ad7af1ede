#include "platform/go_to_web.h"

namespace platform {

TGoToWeb::TGoToWeb() = default;

TGoToWeb::~TGoToWeb() = default;

bool TGoToWeb::Go() { return false; }

}  // namespace platform
