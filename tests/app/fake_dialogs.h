#pragma once
// Dialogs answered from queues that a test fills beforehand; every question
// asked is recorded, so a test can check which dialogs a batch showed.
#include <deque>
#include <optional>

#include <QString>
#include <QStringList>

#include "app/dialogs.h"

namespace vorn::app {

struct DialogScript {
  std::deque<std::optional<QString>> folders;  // FolderDialog1 / FolderDialog2 answers, nothing = cancel
  std::deque<int> questions;                   // results of the output-folder question
  std::deque<std::optional<QString>> saveNames;
  QStringList asked;                           // "folder1", "folder2", "question", "save"
  QStringList errors;
};

class FakeDialogs final : public Dialogs {
 public:
  explicit FakeDialogs(DialogScript& script) : s_(script) {}

  std::optional<QString> chooseFolder(QWidget*, FolderDialog which) override {
    s_.asked << (which == FolderDialog::Input ? QStringLiteral("folder1") : QStringLiteral("folder2"));
    return take(s_.folders, std::optional<QString>());
  }
  int askOutputFolderQuestion(QWidget*) override {
    s_.asked << QStringLiteral("question");
    return take(s_.questions, 0);
  }
  std::optional<QString> chooseSaveName(QWidget*) override {
    s_.asked << QStringLiteral("save");
    return take(s_.saveNames, std::optional<QString>());
  }
  void showError(QWidget*, const QString& text) override { s_.errors << text; }

 private:
  template <class T>
  static T take(std::deque<T>& queue, T fallback) {
    if (queue.empty()) return fallback;  // an unexpected dialog is cancelled
    T value = queue.front();
    queue.pop_front();
    return value;
  }
  DialogScript& s_;
};

}  // namespace vorn::app
