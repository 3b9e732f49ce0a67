#include "app/smooth_widgets.h"

#include <QAbstractTextDocumentLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QWindow>

namespace vorn::app {

SmoothPanel::SmoothPanel(const PanelLook& look, QWidget* parent) : QWidget(parent), look_(look) {
  caption_.setDocumentMargin(0);
}

void SmoothPanel::setCaptionHtml(const QString& html) {
  captionHtml_ = html;
  caption_.setDefaultFont(font());
  caption_.setHtml(html);
  update();
}

void SmoothPanel::addCaptionImage(const QString& name, const QImage& image) {
  caption_.addResource(QTextDocument::ImageResource, QUrl(name), image);
  caption_.setHtml(captionHtml_);
  update();
}

void SmoothPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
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
    const QSizeF size = caption_.size();
    const QPointF at = place_ == CaptionPlace::TopLeft ? QPointF(offset_)
                                                       : QPointF(offset_.x(), height() - offset_.y() - size.height());
    p.translate(at);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, palette().color(QPalette::WindowText));
    caption_.documentLayout()->draw(&p, ctx);
  }
}

void SmoothPanel::mousePressEvent(QMouseEvent* event) {
  // Inner panels take the press so that it never reaches the main panel.
  event->accept();
  if (!movesWindow_) return;
  emit moveStarted(event->button());
  QWindow* handle = window()->windowHandle();
  if (handle && handle->startSystemMove()) return;
  manualMoveAnchor_ = event->globalPosition().toPoint() - window()->pos();
}

void SmoothPanel::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (manualMoveAnchor_) window()->move(event->globalPosition().toPoint() - *manualMoveAnchor_);
}

void SmoothPanel::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  manualMoveAnchor_.reset();
}

SmoothButton::SmoothButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
  setText(text);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
}

void SmoothButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor base = color_;
  if (!isEnabled()) base = base.lighter(106);
  else if (isDown()) base = base.darker(112);
  else if (hover_) base = base.lighter(104);

  QPainterPath path;
  path.addRoundedRect(body, 5, 5);
  QLinearGradient g(0, body.top(), 0, body.bottom());
  g.setColorAt(0, base.lighter(112));
  g.setColorAt(0.5, base);
  g.setColorAt(0.51, base.darker(104));
  g.setColorAt(1, base.lighter(103));
  p.fillPath(path, g);
  p.setPen(QPen(hasFocus() ? QColor(0x5B, 0x8B, 0xD0) : base.darker(135), 1));
  p.drawPath(path);

  p.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : QColor(0x9A, 0xA0, 0xA8));
  p.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace vorn::app
