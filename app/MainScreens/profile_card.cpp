/*
 * Builds the dashboard's profile card: three centred, word-wrapped labels in a column, over a
 * white rounded box with a shadow. The widget is ShadowRoom larger than the box on every side, and
 * the shadow spills into that margin. boxRect and setBoxGeometry convert between the two
 * rectangles, so a parent can place the box directly.
 */
#include "profile_card.h"

#include "soft_shadow.h"

#include "velnor/ui/text_style.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velnor::app {

namespace {

// The labels start empty and are filled later by setLines.
QLabel *line(const QString &objectName, int pixelSize, bool bold, const QColor &color)
{
    QLabel *label = ui::textLabel({}, pixelSize, bold ? QFont::Bold : QFont::Normal, color);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

} // namespace

ProfileCard::ProfileCard(QWidget *parent)
    : QWidget(parent), m_name(line(u"profileName"_s, 22, true, Qt::black)),
      m_email(line(u"profileEmail"_s, 16, false, QColor::fromRgba(0xFF757575))),
      m_phone(line(u"profilePhone"_s, 16, false, QColor::fromRgba(0xFF757575)))
{
    setObjectName(u"profileCard"_s);
    setAttribute(Qt::WA_NoSystemBackground);
    auto *column = new QVBoxLayout(this);
    // Each margin is 12+16=28, which puts the text 16 px inside the box.
    column->setContentsMargins(ShadowRoom + 16, ShadowRoom + 16, ShadowRoom + 16, ShadowRoom + 16);
    column->setSpacing(8);
    column->addWidget(m_name);
    column->addWidget(m_email);
    column->addWidget(m_phone);
    // The stretch keeps the lines at the top when the box is taller than they need.
    column->addStretch(1);
}

ProfileCard::~ProfileCard() = default;

void ProfileCard::setLines(const QString &name, const QString &email, const QString &phone)
{
    m_name->setText(name);
    m_email->setText(email);
    m_phone->setText(phone);
}

QString ProfileCard::name() const
{
    return m_name->text();
}

QString ProfileCard::email() const
{
    return m_email->text();
}

QString ProfileCard::phone() const
{
    return m_phone->text();
}

QRect ProfileCard::boxRect() const
{
    return rect().adjusted(ShadowRoom, ShadowRoom, -ShadowRoom, -ShadowRoom);
}

void ProfileCard::setBoxGeometry(const QRect &box)
{
    // Example: a box at (100,100) sized 200×150 gives the widget (88,88) sized 224×174, and
    // boxRect then returns (12,12) sized 200×150.
    setGeometry(box.adjusted(-ShadowRoom, -ShadowRoom, ShadowRoom, ShadowRoom));
}

void ProfileCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    // The shadow has blur 8, spread 2 and no offset, so it shows evenly on all sides. Its
    // outermost layer reaches 4+2=6 px past the box, which is within the 12-px room.
    paintSoftShadow(painter, box, 12, QColor::fromRgba(0x42000000), 8, 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(box, 12, 12);
}

} // namespace velnor::app
