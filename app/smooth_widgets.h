#pragma once
// The smooth panels and buttons of the window: gradients, rounded borders
// and rich-text captions, painted here so the look does not depend on the
// platform style.
#include <optional>

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QTextDocument>
#include <QWidget>

namespace vorn::app {

struct PanelLook {
  QColor from, to;                      // vertical gradient, top to bottom
  std::optional<QColor> mirrorFrom, mirrorTo;  // lower half, when the panel has a mirror
  QColor border;
  int rounding = 10;
  int shadowOffset = 0;
  bool radialGlow = false;
};

class SmoothPanel : public QWidget {
  Q_OBJECT
 public:
  enum class CaptionPlace { TopLeft, BottomLeft };

  explicit SmoothPanel(const PanelLook& look, QWidget* parent = nullptr);

  // Rich text drawn at the caption place; an empty text draws nothing.
  void setCaptionHtml(const QString& html);
  // A picture that captions name in <img src="name">.
  void addCaptionImage(const QString& name, const QImage& image);
  QString captionHtml() const { return captionHtml_; }
  const QTextDocument& captionDocument() const { return caption_; }
  void setCaptionPlace(CaptionPlace place, QPoint offset) { place_ = place; offset_ = offset; update(); }

  // A panel that moves the window when its own surface is pressed.
  void setMovesWindow(bool moves) { movesWindow_ = moves; }

  // The href of the caption link at `position` (panel coordinates), or empty.
  QString anchorAt(QPoint position) const;

 signals:
  // A link of the caption was clicked (pressed and released on it).
  void linkActivated(const QString& href);
  // A press on the panel's own surface started a move of the window.
  void moveStarted(Qt::MouseButton button);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPointF captionOrigin() const;

  PanelLook look_;
  QString captionHtml_;
  QTextDocument caption_;
  CaptionPlace place_ = CaptionPlace::TopLeft;
  QPoint offset_{4, 8};
  bool movesWindow_ = false;
  QString pressedLink_;  // the link a left press went down on
  // Where the platform has no move of its own (offscreen, some Wayland
  // setups) the panel moves the window itself.
  std::optional<QPoint> manualMoveAnchor_;
};

class SmoothButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit SmoothButton(const QString& text, QWidget* parent = nullptr);
  void setColor(const QColor& color) { color_ = color; update(); }
  QSize sizeHint() const override { return {120, 25}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  // Enter presses the focused button as Space does.
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent*) override { hover_ = true; update(); }
  void leaveEvent(QEvent*) override { hover_ = false; update(); }

 private:
  QColor color_{0xE6, 0xEC, 0xF4};
  bool hover_ = false;
};

}  // namespace vorn::app
