#include "aptitude_topic_card.h"

#include "routes.h"

#include "velnor/ui/icon_label.h"
#include "velnor/ui/navigator.h"
#include "velnor/ui/snack_bar.h"
#include "velnor/ui/text_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velnor::app {

namespace {

constexpr int TextGap = 8;
constexpr int IconGap = 16;

TappableCard::Look topicLook()
{
    TappableCard::Look look;
    look.radius = 12;
    look.shadowColor = QColor(0x9E, 0x9E, 0x9E, qRound(0.3 * 255));
    look.shadowBlur = 8;
    look.shadowSpread = 2;
    look.shadowOffset = QPointF(0, 3);
    look.marginBelow = AptitudeTopicCard::GapBelow;
    return look;
}

QLabel *cardText(const QString &text, int pixelSize, QRgb colour, bool wrap)
{
    QLabel *label = ui::textLabel(text, pixelSize, QFont::Bold, QColor::fromRgba(colour));
    label->setWordWrap(wrap);
    return label;
}

// The room the texts' column has in a card `width` wide.
int textWidth(int width)
{
    return qMax(1, width - 2 * AptitudeTopicCard::Padding - int(AptitudeTopicCard::IconSize) - IconGap);
}

} // namespace

AptitudeTopicCard::AptitudeTopicCard(const AppServices &services, QString topicTitle, QString documentUrl,
                                     QString uploadedOn, QWidget *parent)
    : TappableCard(topicTitle, topicLook(), parent), m_services(services),
      m_topicTitle(std::move(topicTitle)), m_documentUrl(std::move(documentUrl)),
      m_uploadedOn(std::move(uploadedOn)), m_title(cardText(m_topicTitle, 16, 0xDD000000, true)),
      m_date(cardText(u"Uploaded:- "_s + m_uploadedOn, 13, 0xFF9E9E9E, false))
{
    m_title->setObjectName(u"topicTitle"_s);
    m_date->setObjectName(u"uploadedOn"_s);
    auto *icon = new ui::IconLabel(ui::IconGlyph::FilePdf, ui::IconGlyph::Style::Regular, IconSize,
                                   QColor::fromRgba(0xFF2196F3));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(TextGap);
    texts->addWidget(m_title);
    texts->addWidget(m_date);
    texts->addStretch(1);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Padding, Padding, Padding, Padding + GapBelow);
    row->setSpacing(IconGap);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
}

AptitudeTopicCard::~AptitudeTopicCard() = default;

int AptitudeTopicCard::heightFor(const QString &topicTitle, int width)
{
    // Measured as the card's own labels will lay the texts out.
    static QLabel *const title = cardText(QString(), 16, 0xDD000000, true);
    static QLabel *const date = cardText(u"Uploaded:- "_s, 13, 0xFF9E9E9E, false);
    title->setText(topicTitle);
    const int texts = title->heightForWidth(textWidth(width)) + TextGap + date->sizeHint().height();
    return Padding + qMax(int(IconSize), texts) + Padding + GapBelow;
}

void AptitudeTopicCard::onTap()
{
    if (m_documentUrl.isEmpty()) {
        ui::SnackBar::show(this, u"No file available for this topic."_s);
        return;
    }
    if (auto *navigator = ui::Navigator::of(this))
        navigator->push(ui::Route::page(routes::fileViewerPage(m_services, m_documentUrl)));
}

} // namespace velnor::app
