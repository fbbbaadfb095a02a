/*
 * Builds and paints the support page's link tiles. The constructor lays out the icon, title and
 * chevron in a row. The row's margins add the shadow room to the padding, so the content sits
 * inside the box that paintEvent draws from boxRect. Every child lets mouse events through, so a
 * press anywhere on the tile reaches the button itself.
 */
#include "option_tile.h"

#include "soft_shadow.h"

#include "velnor/ui/icon_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace velnor::app {

namespace {

constexpr char32_t ChevronGlyph = 0xF054;
constexpr int Padding = 16;

} // namespace

OptionTile::OptionTile(const QString &title, QWidget *icon, QWidget *parent) : QAbstractButton(parent)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(this);
    // Example: the margins are 6+16=22 at the sides and 10+16=26 above and below, so the content
    // starts 16 px inside the painted box.
    row->setContentsMargins(SideRoom + Padding, Space + Padding, SideRoom + Padding, Space + Padding);
    row->setSpacing(0);
    // Clicks on the icon fall through to the tile and press it.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addSpacing(20);

    // The title is shown in plain text, so any markup characters appear as typed; setText above
    // also keeps it as the button's own text.
    auto *label = new QLabel(title);
    label->setObjectName(u"tileTitle"_s);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(18);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label, 1, Qt::AlignVCenter);

    auto *chevron =
        new ui::IconLabel(ChevronGlyph, ui::IconGlyph::Style::Solid, 20, QColor::fromRgba(0xFFBDBDBD));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
}

OptionTile::~OptionTile() = default;

QRectF OptionTile::boxRect() const
{
    return QRectF(rect()).adjusted(SideRoom, Space, -SideRoom, -Space);
}

QSize OptionTile::sizeHint() const
{
    // The hint comes from the layout, so the fixed-height tile is as tall as its content, padding
    // and shadow room together.
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

void OptionTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    // The shadow is painted first and moved 6 px down, so the white box drawn over it leaves it
    // showing mostly below.
    paintSoftShadow(painter, box, Radius, QColor::fromRgba(0x1F000000), 12, 0, QPointF(0, 6));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(box, Radius, Radius);
    if (hasFocus()) {
        // Where the keyboard is, for those who tab through the tiles.
        painter.setPen(QPen(QColor::fromRgba(0xFF448AFF), 2));
        painter.setBrush(Qt::NoBrush);
        // The ring is inset by one pixel with a radius one smaller, so the 2-px pen stays inside
        // the box's outline.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), Radius - 1, Radius - 1);
    }
}

} // namespace velnor::app
