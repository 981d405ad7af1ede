// Draws the program's tray and application icons at every size a desktop asks
// for, drawn for each size rather than scaled, so 16 pixels stay sharp.
// Build and run with app/icons/make_icons.sh; the PNGs it writes are committed.
#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <cstdio>
#include <functional>

namespace {

const int kSizes[] = {16, 22, 24, 32, 48, 64};

const QColor kOutline(0x1b, 0x3f, 0x8b);
const QColor kPaper(0xfb, 0xfa, 0xf4);
const QColor kFlap(0xc8, 0xd6, 0xf0);
const QColor kHotPaper(0xff, 0xe0, 0x4a);
const QColor kHotOutline(0xc4, 0x1e, 0x12);
const QColor kHotFlap(0xff, 0xa4, 0x1c);
const QColor kGreyPaper(0xe6, 0xe6, 0xe6);
const QColor kGreyOutline(0x7a, 0x7a, 0x7a);
const QColor kGreyFlap(0xc4, 0xc4, 0xc4);
const QColor kDot(0xff, 0x7a, 0x00);
const QColor kBadge(0xd6, 0x1f, 0x1f);

struct Palette {
  QColor paper, outline, flap;
};

// The envelope fills the width and sits a little low; lines fall on pixel
// centres so the outline stays one crisp pixel at 16.
QRectF EnvelopeRect(int size) {
  const qreal w = size - 1;
  const qreal h = qRound(size * 0.68);
  const qreal top = qRound((size - h) / 2.0) + 0.5;
  return QRectF(0.5, top, w - 0.0, h - 1);
}

void DrawEnvelope(QPainter& p, int size, const Palette& c) {
  const QRectF r = EnvelopeRect(size);
  const qreal pen = size >= 48 ? 2.0 : (size >= 32 ? 1.5 : 1.0);
  const qreal radius = size >= 32 ? 2.5 : 1.0;
  p.setPen(QPen(c.outline, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(c.paper);
  p.drawRoundedRect(r, radius, radius);
  // The flap: a shaded triangle from the top corners to the middle.
  QPainterPath flap;
  const QPointF tip(r.center().x(), r.top() + r.height() * 0.58);
  flap.moveTo(r.topLeft() + QPointF(pen / 2, pen / 2));
  flap.lineTo(tip);
  flap.lineTo(r.topRight() + QPointF(-pen / 2, pen / 2));
  flap.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(c.flap);
  p.drawPath(flap);
  p.setPen(QPen(c.outline, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawLine(r.topLeft(), tip);
  p.drawLine(tip, r.topRight());
  // The lower folds, faint, only where there is room for them.
  if (size >= 24) {
    QColor fold = c.outline;
    fold.setAlpha(90);
    p.setPen(QPen(fold, pen * 0.75));
    p.drawLine(r.bottomLeft(), QPointF(r.left() + r.width() * 0.38, r.top() + r.height() * 0.5));
    p.drawLine(r.bottomRight(), QPointF(r.right() - r.width() * 0.38, r.top() + r.height() * 0.5));
  }
}

const Palette kNormal{kPaper, kOutline, kFlap};

// Checking: up to three dots light in turn along the envelope's lower edge.
void DrawDots(QPainter& p, int size, int lit) {
  const QRectF r = EnvelopeRect(size);
  const qreal d = qMax<qreal>(3.0, size * 0.19);
  const qreal gap = (r.width() - 3 * d) / 4;
  const qreal y = r.bottom() - d * 0.95;
  for (int i = 0; i < 3; ++i) {
    const QRectF dot(r.left() + gap * (i + 1) + d * i, y, d, d);
    p.setPen(QPen(QColor(0x5a, 0x2a, 0x00), size >= 32 ? 1.0 : 0.6));
    p.setBrush(i < lit ? kDot : QColor(0xff, 0xff, 0xff, 0));
    if (i < lit) p.drawEllipse(dot);
  }
}

// A starburst in the corner marks new mail.
void DrawBurst(QPainter& p, int size) {
  const QPointF c(size * 0.80, size * 0.22);
  const qreal outer = size * 0.22, inner = size * 0.11;
  QPainterPath star;
  for (int i = 0; i < 16; ++i) {
    const qreal a = M_PI * 2 * i / 16 - M_PI / 2;
    const qreal rad = i % 2 ? inner : outer;
    const QPointF pt(c.x() + rad * std::cos(a), c.y() + rad * std::sin(a));
    i == 0 ? star.moveTo(pt) : star.lineTo(pt);
  }
  star.closeSubpath();
  p.setPen(QPen(kHotOutline, size >= 32 ? 1.0 : 0.7));
  p.setBrush(QColor(0xff, 0xf6, 0x9a));
  p.drawPath(star);
}

// The count: white figures on a red badge that fills the icon, so "10+" is
// still readable at 22 pixels.
void DrawCount(QPainter& p, int size, const QString& text) {
  const QRectF badge(0.5, 0.5, size - 1, size - 1);
  const qreal radius = size * 0.28;
  p.setPen(QPen(QColor(0x7a, 0x0a, 0x0a), size >= 32 ? 1.5 : 1.0));
  p.setBrush(kBadge);
  p.drawRoundedRect(badge, radius, radius);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setBold(true);
  if (text.size() > 1) font.setStretch(QFont::Condensed);
  font.setHintingPreference(QFont::PreferFullHinting);
  // The largest pixel size whose figures fit inside the badge's margins.
  const qreal room = size * (text.size() > 1 ? 0.94 : 0.80);
  int px = size;
  for (; px > 6; --px) {
    font.setPixelSize(px);
    QFontMetricsF m(font);
    if (m.horizontalAdvance(text) <= room && m.capHeight() <= size * 0.72) break;
  }
  font.setPixelSize(px);
  p.setFont(font);
  p.setPen(Qt::white);
  QFontMetricsF m(font);
  const qreal x = (size - m.horizontalAdvance(text)) / 2;
  const qreal y = (size + m.capHeight()) / 2;
  p.drawText(QPointF(x, y), text);
}

// No mail: a grey envelope with an empty tray mark.
void DrawNoMail(QPainter& p, int size) {
  DrawEnvelope(p, size, Palette{kGreyPaper, kGreyOutline, kGreyFlap});
  const qreal d = size * 0.42;
  const QRectF circle(size - d - 0.5, size - d - 0.5, d, d);
  p.setPen(QPen(QColor(0x3c, 0x6e, 0x3c), size >= 32 ? 1.5 : 1.0));
  p.setBrush(QColor(0xe9, 0xf7, 0xe4));
  p.drawEllipse(circle);
  // A tick: the check found nothing new.
  QPainterPath tick;
  tick.moveTo(circle.left() + d * 0.24, circle.top() + d * 0.52);
  tick.lineTo(circle.left() + d * 0.43, circle.top() + d * 0.72);
  tick.lineTo(circle.left() + d * 0.78, circle.top() + d * 0.30);
  p.setPen(QPen(QColor(0x2e, 0x8b, 0x2e), qMax<qreal>(1.4, size * 0.09), Qt::SolidLine,
                Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(tick);
}

void Write(const QString& dir, const QString& name,
           const std::function<void(QPainter&, int)>& draw) {
  QDir().mkpath(dir + QLatin1Char('/') + name);
  for (int size : kSizes) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    draw(p, size);
    p.end();
    const QString file = QStringLiteral("%1/%2/%3.png").arg(dir, name).arg(size);
    if (!image.save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
  }
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  Write(dir, QStringLiteral("CICON"), [](QPainter& p, int s) { DrawEnvelope(p, s, kNormal); });
  const char* frames[] = {"DICON", "EICON", "FICON"};
  for (int i = 0; i < 3; ++i) {
    Write(dir, QString::fromLatin1(frames[i]), [i](QPainter& p, int s) {
      DrawEnvelope(p, s, kNormal);
      DrawDots(p, s, i + 1);
    });
  }
  Write(dir, QStringLiteral("HOTICON"), [](QPainter& p, int s) {
    DrawEnvelope(p, s, Palette{kHotPaper, kHotOutline, kHotFlap});
    DrawBurst(p, s);
  });
  const char* counts[] = {"GICON", "HICON", "IICON", "JICON", "KICON",
                          "LICON", "MICON", "NICON", "OICON"};
  for (int n = 1; n <= 9; ++n) {
    Write(dir, QString::fromLatin1(counts[n - 1]),
          [n](QPainter& p, int s) { DrawCount(p, s, QString::number(n)); });
  }
  Write(dir, QStringLiteral("PICON"),
        [](QPainter& p, int s) { DrawCount(p, s, QStringLiteral("10+")); });
  Write(dir, QStringLiteral("RICON"), [](QPainter& p, int s) { DrawNoMail(p, s); });
  return 0;
}
