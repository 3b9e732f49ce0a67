/*
 * Draws a panel and a push button by hand with QPainter and handles the mouse on the panel. The
 * caption is a QTextDocument; painting and link lookup both use captionOrigin(), so a link is
 * found where it was drawn. A left press on a link arms it, and the release fires it only if the
 * pointer is still over the same href. Any other press can start a window move, by the platform if
 * it agrees, otherwise step by step from the mouse moves.
 */
#include "app/smooth_widgets.h"

#include <utility>

#include <QAbstractTextDocumentLayout>
#include <QLinearGradient>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QWindow>

namespace vorn::app {

SmoothPanel::SmoothPanel(const PanelLook& look, QWidget* parent) : QWidget(parent), look_(look) {
  // A QTextDocument has a margin of its own by default; with none, the caption starts exactly at
  // its offset.
  caption_.setDocumentMargin(0);
}

void SmoothPanel::setCaptionHtml(const QString& html) {
  captionHtml_ = html;
  // The widget's font is read now, so a later font change reaches the caption only with the next
  // call.
  caption_.setDefaultFont(font());
  caption_.setHtml(html);
  // The pointer turns into a hand over a link, so the panel follows it then.
  setMouseTracking(html.contains(QLatin1String("href")));
  update();
}

void SmoothPanel::addCaptionImage(const QString& name, const QImage& image) {
  caption_.addResource(QTextDocument::ImageResource, QUrl(name), image);
  // Setting the same HTML again lays the caption out with the picture, also when the picture
  // arrives after the text.
  caption_.setHtml(captionHtml_);
  update();
}

void SmoothPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half pixel puts the 1 pixel border on whole pixels, and the right and bottom leave room
  // for the shadow. At width 100 and offset 3 the body runs from 0.5 to 96.5 and its shadow ends
  // at 99.5.
  const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5 - look_.shadowOffset, -0.5 - look_.shadowOffset);
  const qreal r = look_.rounding;

  if (look_.shadowOffset > 0) {
    QPainterPath shadow;
    shadow.addRoundedRect(body.translated(look_.shadowOffset, look_.shadowOffset), r, r);
    p.fillPath(shadow, QColor(0, 0, 0, 40));
  }

  QPainterPath path;
  path.addRoundedRect(body, r, r);
  if (look_.mirrorFrom && look_.mirrorTo) {
    const qreal mid = body.top() + body.height() / 2;
    QLinearGradient upper(0, body.top(), 0, mid);
    upper.setColorAt(0, look_.from);
    upper.setColorAt(1, look_.to);
    QLinearGradient lower(0, mid, 0, body.bottom());
    lower.setColorAt(0, *look_.mirrorFrom);
    lower.setColorAt(1, *look_.mirrorTo);
    // The two fills are plain rectangles, so the clip rounds their corners. It must be gone before
    // the border is drawn, or the outer half of the line would be cut off.
    p.save();
    p.setClipPath(path);
    p.fillRect(QRectF(body.left(), body.top(), body.width(), mid - body.top()), upper);
    p.fillRect(QRectF(body.left(), mid, body.width(), body.bottom() - mid), lower);
    p.restore();
  } else {
    QLinearGradient g(0, body.top(), 0, body.bottom());
    g.setColorAt(0, look_.from);
    g.setColorAt(1, look_.to);
    p.fillPath(path, g);
  }
  if (look_.radialGlow) {
    QRadialGradient glow(body.center().x(), body.top(), body.width() * 0.6);
    glow.setColorAt(0, QColor(255, 255, 255, 110));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillPath(path, glow);
  }
  p.setPen(QPen(look_.border, 1));
  p.drawPath(path);

  if (!captionHtml_.isEmpty()) {
    // The document draws from its own origin, so the painter moves there; this comes last because
    // everything above uses panel coordinates.
    p.translate(captionOrigin());
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, palette().color(QPalette::WindowText));
    caption_.documentLayout()->draw(&p, ctx);
  }
}

QPointF SmoothPanel::captionOrigin() const {
  if (place_ == CaptionPlace::TopLeft) return QPointF(offset_);
  // Here the vertical offset counts up from the bottom edge: height 120, offset 8 and a caption 40
  // high give y = 72, so a taller caption grows upwards.
  return QPointF(offset_.x(), height() - offset_.y() - caption_.size().height());
}

QString SmoothPanel::anchorAt(QPoint position) const {
  if (captionHtml_.isEmpty()) return {};
  return caption_.documentLayout()->anchorAt(QPointF(position) - captionOrigin());
}

void SmoothPanel::mousePressEvent(QMouseEvent* event) {
  // Inner panels take the press so that it never reaches the main panel.
  event->accept();
  pressedLink_.clear();
  if (event->button() == Qt::LeftButton) {
    pressedLink_ = anchorAt(event->position().toPoint());
    if (!pressedLink_.isEmpty()) return;  // a link is no place to move the window from
  }
  if (!movesWindow_) return;
  emit moveStarted(event->button());
  QWindow* handle = window()->windowHandle();
  if (handle && handle->startSystemMove()) return;
  // Without a platform move, the pointer's distance from the window's corner is kept. Pointer
  // (500, 300) and window (420, 260) give (80, 40), which mouseMoveEvent() subtracts so the
  // grabbed point stays under the pointer.
  manualMoveAnchor_ = event->globalPosition().toPoint() - window()->pos();
}

void SmoothPanel::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (anchorAt(event->position().toPoint()).isEmpty())
    unsetCursor();
  else
    setCursor(Qt::PointingHandCursor);
  if (manualMoveAnchor_) window()->move(event->globalPosition().toPoint() - *manualMoveAnchor_);
}

void SmoothPanel::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  manualMoveAnchor_.reset();
  // Taken and cleared in one step, so the link is disarmed whether or not this release counts as a
  // click.
  const QString link = std::exchange(pressedLink_, QString());
  if (!link.isEmpty() && event->button() == Qt::LeftButton && anchorAt(event->position().toPoint()) == link)
    emit linkActivated(link);
}

SmoothButton::SmoothButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
  setText(text);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
}

void SmoothButton::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    event->accept();
    // The button shows itself pressed and releases a moment later, so clicked() comes after this
    // handler has returned.
    animateClick();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void SmoothButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor base = color_;
  // The order ranks the states: disabled wins over pressed, and pressed over hover.
  if (!isEnabled()) base = base.lighter(106);
  else if (isDown()) base = base.darker(112);
  else if (hover_) base = base.lighter(104);

  QPainterPath path;
  path.addRoundedRect(body, 5, 5);
  QLinearGradient g(0, body.top(), 0, body.bottom());
  g.setColorAt(0, base.lighter(112));
  g.setColorAt(0.5, base);
  // A stop this close to the one at 0.5 makes a visible edge across the middle instead of a smooth
  // blend.
  g.setColorAt(0.51, base.darker(104));
  g.setColorAt(1, base.lighter(103));
  p.fillPath(path, g);
  p.setPen(QPen(hasFocus() ? QColor(0x5B, 0x8B, 0xD0) : base.darker(135), 1));
  p.drawPath(path);

  p.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : QColor(0x9A, 0xA0, 0xA8));
  p.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace vorn::app
