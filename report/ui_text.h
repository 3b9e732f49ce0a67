#pragma once
// A text of texts/ (UTF-8) as the widgets and the painter take it.
#include <QString>

namespace vorn::report {

inline QString ui(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace vorn::report
