/*
 * Shows the viewer's centred message in one of two modes that share the same labels. Progress mode
 * shows a bar and a byte count; failure mode shows a warning glyph, a title and a reason. Each
 * show call hides the other mode's part, so the panel can go back and forth between them. The
 * constructor starts it in progress mode with the size unknown.
 */
#include "pdf_status_panel.h"

#include "velnor/ui/icon_glyph.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velnor::reader::detail {

PdfStatusPanel::PdfStatusPanel(QWidget *parent)
    : QWidget(parent), m_icon(new QLabel), m_title(new QLabel), m_reason(new QLabel),
      m_progress(new QProgressBar)
{
    m_icon->setObjectName(u"statusIcon"_s);
    m_icon->setAlignment(Qt::AlignCenter);
    m_title->setObjectName(u"statusTitle"_s);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    // Plain text, so the failure strings passed in are shown as written and never read as markup.
    m_title->setTextFormat(Qt::PlainText);
    QFont font = m_title->font();
    font.setPixelSize(18);
    font.setBold(true);
    m_title->setFont(font);
    m_reason->setObjectName(u"statusReason"_s);
    m_reason->setAlignment(Qt::AlignCenter);
    m_reason->setWordWrap(true);
    m_reason->setTextFormat(Qt::PlainText);
    m_progress->setObjectName(u"downloadProgress"_s);
    m_progress->setAccessibleName(tr("Download progress"));
    m_progress->setFixedWidth(320);
    m_progress->setTextVisible(true);
    m_progress->setFormat(u"%p%"_s);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch(1);
    column->addWidget(m_icon);
    column->addWidget(m_title);
    column->addWidget(m_reason);
    column->addSpacing(8);
    column->addWidget(m_progress, 0, Qt::AlignHCenter);
    column->addStretch(1);
    showProgress(0, -1);
}

PdfStatusPanel::~PdfStatusPanel() = default;

void PdfStatusPanel::showProgress(qint64 received, qint64 total)
{
    m_icon->hide();
    m_title->setText(tr("Downloading the document…"));
    m_progress->show();
    if (total > 0) {
        m_progress->setRange(0, 100);
        // The percentage is capped at 100 in case more arrives than was announced. For example,
        // 1,500,000 of 2,000,000 bytes gives 75, but 3,000,000 of 2,000,000 would give 150 without
        // the cap. The product is taken in 64 bits.
        m_progress->setValue(int(std::min<qint64>(100, received * 100 / total)));
        m_reason->setText(
            tr("%1 of %2").arg(QLocale().formattedDataSize(received), QLocale().formattedDataSize(total)));
    } else {
        m_progress->setRange(0, 0); // size unknown: a busy bar
        // With no total, the line shows only the bytes received so far, and it stays blank before
        // the first.
        m_reason->setText(received > 0 ? QLocale().formattedDataSize(received) : QString());
    }
}

void PdfStatusPanel::showFailure(const QString &title, const QString &reason)
{
    m_progress->hide();
    // The glyph is drawn at this widget's device pixel ratio, so the 48-pixel icon stays sharp on
    // dense screens.
    m_icon->setPixmap(ui::IconGlyph::pixmap(ui::IconGlyph::TriangleExclamation, ui::IconGlyph::Style::Solid,
                                            48, QColor(0xB0, 0x3A, 0x2E), devicePixelRatioF()));
    m_icon->show();
    m_title->setText(title);
    m_reason->setText(reason);
    // Screen readers get the title and the reason together, joined as two sentences.
    setAccessibleDescription(title + u". "_s + reason);
}

} // namespace velnor::reader::detail
