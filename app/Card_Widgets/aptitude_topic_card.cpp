/*
 * Builds a topic card: a document glyph at top left beside a column holding the wrapped title and
 * the one-line upload date. heightFor reaches the same height without building a card, from font
 * metrics and the same constants, so a list can size its rows first. textFont and textWidth repeat
 * what cardText and the row layout give the labels, so they must change together with them. A tap
 * opens the file viewer with the document's address, or shows a snack bar when there is no
 * address.
 */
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
constexpr int kTitleSize = 16;
constexpr int kDateSize = 13;
const QString kDatePrefix = u"Uploaded:- "_s;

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

// The font a card text of `pixelSize` takes inside a list of `listFont`, as styled by cardText().
QFont textFont(QFont listFont, int pixelSize)
{
    listFont.setPixelSize(pixelSize);
    listFont.setWeight(QFont::Bold);
    return listFont;
}

// The room the texts' column has in a card `width` wide.
int textWidth(int width)
{
    // Card width less both paddings, the icon and the gap: a card 300 wide leaves 300 - 32 - 25 -
    // 16 = 227. qMax keeps a narrow card at 1 or more.
    return qMax(1, width - 2 * AptitudeTopicCard::Padding - int(AptitudeTopicCard::IconSize) - IconGap);
}

} // namespace

AptitudeTopicCard::AptitudeTopicCard(const AppServices &services, QString topicTitle, QString documentUrl,
                                     QString uploadedOn, QWidget *parent)
    : TappableCard(topicTitle, topicLook(), parent), m_services(services),
      m_topicTitle(std::move(topicTitle)), m_documentUrl(std::move(documentUrl)),
      m_uploadedOn(std::move(uploadedOn)), m_title(cardText(m_topicTitle, kTitleSize, 0xDD000000, true)),
      m_date(cardText(kDatePrefix + m_uploadedOn, kDateSize, 0xFF9E9E9E, false))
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
    // The bottom margin takes in GapBelow, so the gap under each card lies inside its own area.
    row->setContentsMargins(Padding, Padding, Padding, Padding + GapBelow);
    row->setSpacing(IconGap);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
}

AptitudeTopicCard::~AptitudeTopicCard() = default;

int AptitudeTopicCard::heightFor(const QString &topicTitle, int width, const QFont &listFont)
{
    // Measured as QLabel measures plain text, in the list's font, which the card's labels take.
    constexpr int kUnbounded = 2000;
    const QFontMetrics title(textFont(listFont, kTitleSize));
    const QFontMetrics date(textFont(listFont, kDateSize));
    const int titleHeight =
        title
            .boundingRect(QRect(0, 0, textWidth(width), kUnbounded),
                          Qt::AlignLeft | Qt::TextExpandTabs | Qt::TextWordWrap, topicTitle)
            .height();
    // Only the height is used, and one unwrapped line is as high whatever the date, so the prefix
    // alone is measured.
    const int dateHeight = date.boundingRect(QRect(0, 0, kUnbounded, kUnbounded),
                                             Qt::AlignLeft | Qt::TextExpandTabs, kDatePrefix)
                               .height();
    const int texts = titleHeight + TextGap + dateHeight;
    // The taller of icon and texts decides: a 20-pixel title and a 16-pixel date give 44, above
    // 25, so 16 + 44 + 16 + 16 = 92.
    return Padding + qMax(int(IconSize), texts) + Padding + GapBelow;
}

void AptitudeTopicCard::onTap()
{
    // An empty address opens nothing and only tells the user.
    if (m_documentUrl.isEmpty()) {
        ui::SnackBar::show(this, u"No file available for this topic."_s);
        return;
    }
    if (auto *navigator = ui::Navigator::of(this))
        navigator->push(ui::Route::page(routes::fileViewerPage(m_services, m_documentUrl)));
}

} // namespace velnor::app
