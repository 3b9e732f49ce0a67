#pragma once
// What the report window asks of its opener when it saves.
#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

class QWidget;

namespace vorn::report {

// The file to write for an export of one of `fileTypes` (".pdf"; ".csv" or
// ".xlsx"), ending in one of them, once the operator has agreed to replace
// it, or nothing; and the error box.
struct SaveDialogs {
  std::function<std::optional<QString>(QWidget* parent, const QStringList& fileTypes)> chooseFile;
  std::function<void(QWidget* parent, const QString& text)> showError;
};

}  // namespace vorn::report
