#include "modern_note_card.h"

#include "MainScreens/card_name_label.h"
#include "RedirectedPages/catalogue_fields.h"
#include "routes.h"

#include "velnor/ui/icon_label.h"
#include "velnor/ui/navigator.h"
#include "velnor/ui/text_style.h"

using namespace Qt::StringLiterals;

namespace velnor::app {

namespace {

constexpr char32_t FilePowerpoint = 0xF1C4;
constexpr char32_t FileWord = 0xF1C2;

TappableCard::Look noteLook()
{
    TappableCard::Look look;
    look.radius = 10;
    look.shadowColor = QColor(0x9E, 0x9E, 0x9E, qRound(0.3 * 255));
    look.shadowBlur = 8;
    look.shadowSpread = 2;
    look.shadowOffset = QPointF(0, 3);
    // A grid cell is no larger than the box: cut at the cell's edges, the shadow would not show.
    look.shadowBeyondPlace = true;
    return look;
}

// The kind's glyph and colour; the comparison is exact, so "PDF" is no "pdf".
std::pair<char32_t, QRgb> kindIcon(const QString &fileKind)
{
    if (fileKind == u"pdf"_s)
        return {ui::IconGlyph::FilePdf, 0xFFF44336};
    if (fileKind == u"ppt"_s)
        return {FilePowerpoint, 0xFFFF9800};
    return {FileWord, 0xFF2196F3};
}

CardNameLabel *cardText(const QString &text, int pixelSize, QRgb colour)
{
    auto *label = new CardNameLabel(text);
    ui::styleText(label, pixelSize, QFont::Bold, QColor::fromRgba(colour));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

ModernNoteCard::ModernNoteCard(const AppServices &services, QString noteTitle, toolkit::Value uploadedOn,
                               QString documentUrl, QString fileKind, QWidget *parent)
    : TappableCard(noteTitle, noteLook(), parent), m_services(services), m_noteTitle(std::move(noteTitle)),
      m_uploadedOn(std::move(uploadedOn)), m_documentUrl(std::move(documentUrl)),
      m_fileKind(std::move(fileKind))
{
    const auto [glyph, colour] = kindIcon(m_fileKind);
    m_icon =
        new ui::IconLabel(glyph, ui::IconGlyph::Style::Regular, IconSize, QColor::fromRgba(colour), this);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_title = cardText(m_noteTitle, 16, 0xDD000000);
    m_title->setParent(this);
    m_title->setObjectName(u"noteTitle"_s);
    m_date = cardText(u"Uploaded: "_s + dateText(m_uploadedOn), 13, 0xFF9E9E9E);
    m_date->setParent(this);
    m_date->setObjectName(u"uploadedOn"_s);
}

ModernNoteCard::~ModernNoteCard() = default;

ModernNoteCard *ModernNoteCard::fromDocument(const AppServices &services,
                                             const toolkit::DocumentSnapshot &doc)
{
    const auto date = doc.fields.constFind(u"uploadedDate"_s);
    toolkit::Value uploadedOn = u"Unknown Date"_s;
    if (date != doc.fields.cend() && !date->isNull())
        uploadedOn = *date;
    return new ModernNoteCard(services, catalogueText(doc.fields, u"content"_s).value_or(kUnknownTitle),
                              uploadedOn, catalogueText(doc.fields, u"fileURL"_s).value_or(u"#"_s),
                              catalogueText(doc.fields, u"type"_s).value_or(u"pdf"_s));
}

// Top to bottom: the icon, 16, the title, 8, the date line. The date line wraps onto as many lines
// as it needs, so that the date is read whole; the title takes the lines left over, at least one.
void ModernNoteCard::resizeEvent(QResizeEvent *event)
{
    TappableCard::resizeEvent(event);
    const QRect box = boxRect().toAlignedRect();
    const int width = qMax(1, box.width() - 2 * Padding);
    const int iconHeight = m_icon->sizeHint().height();
    const int dateHeight = m_date->linesHeight(m_date->lineCount(width));
    const int oneTitleLine = m_title->linesHeight(1);
    const int fixed = iconHeight + IconGap + TextGap + dateHeight;
    // Up to the full padding above and below, less when a short cell needs the room for the texts.
    const int padding = qBound(0, (box.height() - fixed - oneTitleLine) / 2, Padding);
    const int titleRoom = qMax(oneTitleLine, box.height() - 2 * padding - fixed);
    const int titleHeight = qMin(titleRoom, m_title->linesHeight(m_title->lineCount(width)));

    int top = box.top() + padding;
    const int left = box.left() + Padding;
    m_icon->setGeometry(left, top, m_icon->sizeHint().width(), iconHeight);
    top += iconHeight + IconGap;
    m_title->setGeometry(left, top, width, titleHeight);
    top += titleHeight + TextGap;
    m_date->setGeometry(left, top, width, qMin(dateHeight, qMax(0, box.bottom() + 1 - top)));

    // What cannot be shown whole is there in full on the pointer's hover.
    QStringList cut;
    for (const CardNameLabel *label : {m_title, m_date}) {
        if (label->isCut())
            cut << label->text();
    }
    setToolTip(cut.join(u'\n'));
}

QString ModernNoteCard::dateText(const toolkit::Value &uploadedOn)
{
    if (uploadedOn.isTimestamp())
        return localDayText(uploadedOn.toTimestamp());
    return uploadedOn.text();
}

void ModernNoteCard::onTap()
{
    if (auto *navigator = ui::Navigator::of(this))
        navigator->push(ui::Route::page(routes::fileViewerPage(m_services, m_documentUrl)));
}

} // namespace velnor::app
