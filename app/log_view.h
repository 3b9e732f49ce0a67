#pragma once
// The on-screen log's view: lines are only ever added at the end, and the
// view follows them, showing the newest line, until the operator scrolls up;
// it stays where the operator put it until they scroll back to the end.
// The batch's size steps (the log panel shrinks to nothing at the release
// height and comes back) do not make it lose the end.
// It is read-only and keeps no undo: it shows what the batch did, and "Log
// Save" writes exactly that; the operator can still select and copy.
#include <QPlainTextEdit>

namespace vorn::app {

class LogView : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit LogView(QWidget* parent = nullptr);

  void appendLine(const QString& line);
  // True while the view keeps the newest line in sight.
  bool followsNewLines() const { return follow_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void scrollToEndIfFollowing();

  bool follow_ = true;
  bool scrollQueued_ = false;
};

}  // namespace vorn::app
