#include "base/foreground_handover.h"

namespace vorn {

void allowOtherProgramsToComeForward() {}

}  // namespace vorn
