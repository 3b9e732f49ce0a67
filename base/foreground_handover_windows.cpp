#include "base/foreground_handover.h"

#include "base/windows_api.h"

namespace vorn {

void allowOtherProgramsToComeForward() {
  // Fails harmlessly when this program does not hold the foreground itself.
  ::AllowSetForegroundWindow(ASFW_ANY);
}

}  // namespace vorn
