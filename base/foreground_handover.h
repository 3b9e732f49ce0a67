#pragma once
// A program started by the user may let another program's window come to
// the front: Windows keeps the foreground for the program the user last
// used, so the window that takes over a start's work would otherwise only
// flash its taskbar button. Elsewhere the window manager decides; nothing to do.
namespace vorn {

void allowOtherProgramsToComeForward();

}  // namespace vorn
