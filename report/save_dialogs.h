#pragma once
// What the report window asks of its opener when it saves.
#include <functional>
#include <optional>

#include <QString>

class QWidget;

namespace vorn::report {

// The file to write for the export with `extension` (".pdf", ".csv"), once
// the operator has agreed to replace it, or nothing; and the error box.
struct SaveDialogs {
  std::function<std::optional<QString>(QWidget* parent, const QString& extension)> chooseFile;
  std::function<void(QWidget* parent, const QString& text)> showError;
};

}  // namespace vorn::report
