/*
 * Gives the tray menu its look. A style sheet colours the items and reserves kBarWidth pixels of
 * left padding, and paintEvent paints the gradient bar and its turned text over that padding after
 * the base menu has drawn. PictureIcon supplies the item pictures: Check and Header come from the
 * program's loaded icons, and Options, Web and Exit are drawn by hand on a transparent 16-pixel
 * pixmap.
 */
#include "app/decorated_menu.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>

#include "app/system_tray_shell.h"
#include "os/shell.h"

namespace app {
namespace {

const QColor kItemBlue(0x10, 0x30, 0xa8);
const QColor kBarTop(0x0b, 0x1f, 0x6e);
const QColor kBarBottom(0x5b, 0x8c, 0xf0);
// The side of the hand-drawn pictures in pixels. Blank starts each one fully transparent, so only
// the strokes show.
constexpr int kPicture = 16;

QPixmap Blank() {
  QPixmap pixmap(kPicture, kPicture);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

}  // namespace

DecoratedMenu::DecoratedMenu(const QString& barText, QWidget* parent)
    : QMenu(parent), m_barText(barText) {
  // The items' font is bold Arial. The bar's text gets its own font in paintEvent.
  QFont font(QStringLiteral("Arial"));
  font.setBold(true);
  setFont(font);
  // The bar takes the left margin; the items keep their own padding after it.
  setStyleSheet(
      QStringLiteral("QMenu { padding-left: %1px; background: #ffffff; border: 1px solid "
                     "#7a8bb8; } QMenu::item { color: #1030a8; padding: 4px 18px 4px "
                     "26px; } QMenu::item:selected { background: #dfe8ff; } "
                     "QMenu::item:disabled { color: #9aa4c0; } QMenu::icon { padding-left: "
                     "4px; }")
          .arg(kBarWidth));
}

void DecoratedMenu::paintEvent(QPaintEvent* event) {
  // The base menu paints first, so the bar lands on top of the padding the style sheet left for
  // it.
  QMenu::paintEvent(event);
  QPainter p(this);
  // The bar is inset one pixel to stay inside the style sheet's 1px border. A menu 200 pixels high
  // gets a bar 22 wide and 198 high.
  const QRect bar(1, 1, kBarWidth, height() - 2);
  QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
  gradient.setColorAt(0, kBarTop);
  gradient.setColorAt(1, kBarBottom);
  p.fillRect(bar, gradient);
  QFont font(QStringLiteral("Arial"));
  font.setBold(true);
  font.setPixelSize(13);
  p.setFont(font);
  p.setPen(Qt::white);
  // Read from the bottom up, as a book's spine.
  p.translate(bar.left(), bar.bottom());
  p.rotate(-90);
  // After the translate and the -90 degree turn, x runs up the bar and y across it. The text box
  // therefore has the bar's height less 6 pixels at each end as its length, and the bar's width as
  // its depth.
  p.drawText(QRect(6, 0, bar.height() - 12, bar.width()), Qt::AlignLeft | Qt::AlignVCenter,
             m_barText);
}

QIcon DecoratedMenu::PictureIcon(Picture picture) {
  // These two reuse the program's own icons, so no painting is needed.
  if (picture == Picture::Check) return SystemTrayShell::IconOf(os::LoadIcon("CICON"));
  if (picture == Picture::Header) return SystemTrayShell::IconOf(os::LoadIcon("HOTICON"));
  QPixmap pixmap = Blank();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  switch (picture) {
    case Picture::Options: {  // a cog
      p.setPen(QPen(kItemBlue, 3, Qt::SolidLine, Qt::FlatCap));
      // Four strokes through the centre at 45-degree steps give the cog's eight teeth. save and
      // restore undo each rotation before the next one.
      for (int i = 0; i < 4; ++i) {
        p.save();
        p.translate(8, 8);
        p.rotate(45.0 * i);
        p.drawLine(QPointF(-7, 0), QPointF(7, 0));
        p.restore();
      }
      p.setPen(QPen(kItemBlue, 1.5));
      p.setBrush(QColor(0xdf, 0xe8, 0xff));
      p.drawEllipse(QPointF(8, 8), 4.5, 4.5);
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(8, 8), 1.8, 1.8);
      break;
    }
    case Picture::Web: {  // a globe
      p.setPen(QPen(kItemBlue, 1.2));
      p.setBrush(QColor(0xcf, 0xe6, 0xff));
      p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QRectF(5, 1.5, 6, 13));
      p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
      p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
      break;
    }
    case Picture::Exit: {  // a red cross
      p.setPen(QPen(QColor(0xc4, 0x1e, 0x12), 3, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
      p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
      break;
    }
    default:
      break;
  }
  // The painter is ended before the pixmap is copied into the icon.
  p.end();
  return QIcon(pixmap);
}

}  // namespace app
