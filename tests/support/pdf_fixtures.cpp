/*
 * Builds PDF fixtures for tests: writePdf paints labelled pages through a QPainter on a
 * QPdfWriter, encryptPdf has the external qpdf tool write a password-protected copy, and fileUrl
 * turns a local path into a file URL.
 */
#include "pdf_fixtures.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QUrl>

namespace velnor::testing {

bool writePdf(const QString &path, int pages, const QString &label, int landscapeFrom)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dpi one painter unit is one point, so the text box from x 40 to 540 fits the 595-point
    // A4 width.
    writer.setResolution(72);
    writer.setTitle(label);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    QFont font = painter.font();
    font.setPixelSize(28);
    painter.setFont(font);
    for (int page = 1; page <= pages; ++page) {
        // Set before newPage(), so the page begun next takes landscape; a landscapeFrom of zero
        // keeps every page portrait.
        if (landscapeFrom > 0 && page == landscapeFrom)
            writer.setPageOrientation(QPageLayout::Landscape);
        if (page > 1)
            writer.newPage();
        painter.drawText(QRect(40, 40, 500, 60), Qt::AlignLeft,
                         QStringLiteral("%1 page %2").arg(label).arg(page));
        painter.fillRect(QRect(40, 120, 200, 200), QColor(0x20, 0x60, 0xC0));
    }
    return painter.end();
}

bool encryptPdf(const QString &plain, const QString &encrypted, const QString &password)
{
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), password, password,
                                        QStringLiteral("256"), QStringLiteral("--"), plain, encrypted});
    return qpdf.waitForFinished(30000) && qpdf.exitStatus() == QProcess::NormalExit && qpdf.exitCode() == 0;
}

QString fileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path).toString();
}

} // namespace velnor::testing
