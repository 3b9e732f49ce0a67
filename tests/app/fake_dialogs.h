#pragma once
// Dialogs answered from queues that a test fills beforehand; every question
// asked is recorded, so a test can check which dialogs a batch showed.
#include <deque>
#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "app/dialogs.h"

namespace vorn::app {

struct DialogScript {
  std::deque<std::optional<QString>> folders;  // input / output folder dialog answers, nothing = cancel
  std::deque<DialogAnswer> questions;          // answers to the output-folder question
  std::deque<std::optional<QString>> saveNames;
  std::deque<bool> replaceAnswers;             // answers to the replacement question
  std::deque<bool> keepWaitingAnswers;         // answers to "계속 기다리시겠습니까?"
  QStringList asked;  // "input folder", "output folder", "question", "save", "replace <file>"
  QStringList errors;
  QStringList warnings;
  QStringList suggestedNames;  // where each save dialog started
  std::function<void()> whileErrorShown;         // runs while an error box is up
  std::function<void(QWidget*)> asFolderDialog;  // runs in place of a folder dialog (e.g. a real modal one)
};

class FakeDialogs final : public Dialogs {
 public:
  explicit FakeDialogs(DialogScript& script) : s_(script) {}

  std::optional<QString> chooseFolder(QWidget* parent, FolderDialog which) override {
    s_.asked << (which == FolderDialog::Input ? QStringLiteral("input folder") : QStringLiteral("output folder"));
    if (s_.asFolderDialog) s_.asFolderDialog(parent);
    return takeName(s_.folders);
  }
  DialogAnswer askOutputFolderQuestion(QWidget*) override {
    s_.asked << QStringLiteral("question");
    if (s_.questions.empty()) return DialogAnswer::Closed;  // an unexpected question is closed
    const DialogAnswer answer = s_.questions.front();
    s_.questions.pop_front();
    return answer;
  }
  std::optional<QString> chooseSaveName(QWidget*, const QString& suggested, const QStringList& fileTypes) override {
    s_.asked << (fileTypes.isEmpty() ? QStringLiteral("save") : QStringLiteral("save ") + fileTypes.join(QLatin1Char(' ')));
    s_.suggestedNames << suggested;
    return takeName(s_.saveNames);
  }
  bool confirmReplace(QWidget*, const QString& fileName) override {
    s_.asked << QStringLiteral("replace ") + fileName;
    if (s_.replaceAnswers.empty()) return false;  // an unexpected question is answered "아니요"
    const bool answer = s_.replaceAnswers.front();
    s_.replaceAnswers.pop_front();
    return answer;
  }
  void showError(QWidget*, const QString& text) override {
    s_.errors << text;
    if (s_.whileErrorShown) s_.whileErrorShown();
  }
  void showWarning(QWidget*, const QString& text) override { s_.warnings << text; }
  bool askKeepWaiting(QWidget*, const QString& question) override {
    s_.asked << QStringLiteral("keep waiting ") + question;
    if (s_.keepWaitingAnswers.empty()) return false;  // an unexpected question is answered "아니요"
    const bool answer = s_.keepWaitingAnswers.front();
    s_.keepWaitingAnswers.pop_front();
    return answer;
  }

 private:
  static std::optional<QString> takeName(std::deque<std::optional<QString>>& queue) {
    if (queue.empty() || !queue.front()) {  // an unexpected dialog is cancelled
      if (!queue.empty()) queue.pop_front();
      return std::nullopt;
    }
    const QString name = *queue.front();
    queue.pop_front();
    return name;
  }
  DialogScript& s_;
};

}  // namespace vorn::app
