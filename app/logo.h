#pragma once
#include <QImage>

namespace vorn::app {

// The 60 x 20 picture "logo" of the title strip, drawn here with an alpha channel.
QImage makeLogo();

}  // namespace vorn::app
