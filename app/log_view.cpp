#include "app/log_view.h"

#include <QScrollBar>
#include <QTimer>

namespace vorn::app {

LogView::LogView(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  QScrollBar* bar = verticalScrollBar();
  // Only the operator's own scrolling (scroll bar, wheel, page keys) decides
  // whether the view follows; the slider position is already the new one.
  connect(bar, &QAbstractSlider::actionTriggered, this,
          [this, bar] { follow_ = bar->sliderPosition() >= bar->maximum(); });
  // Back at the end by any way (Ctrl+End, a view large enough for all lines): follow again.
  connect(bar, &QAbstractSlider::valueChanged, this, [this, bar](int value) {
    if (value >= bar->maximum()) follow_ = true;
  });
  // The text lays its lines out lazily and sets the range (and its own idea
  // of the first visible line) afterwards; the end is taken once that is done.
  connect(bar, &QAbstractSlider::rangeChanged, this, [this] {
    if (!follow_ || scrollQueued_) return;
    scrollQueued_ = true;
    QTimer::singleShot(0, this, [this] {
      scrollQueued_ = false;
      scrollToEndIfFollowing();
    });
  });
}

void LogView::appendLine(const QString& line) {
  const bool follow = follow_;
  appendPlainText(line);
  follow_ = follow;
  scrollToEndIfFollowing();
}

void LogView::resizeEvent(QResizeEvent* event) {
  const bool follow = follow_;
  QPlainTextEdit::resizeEvent(event);
  follow_ = follow;  // a new size is no choice of the operator's
  scrollToEndIfFollowing();
}

void LogView::scrollToEndIfFollowing() {
  if (follow_) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

}  // namespace vorn::app
