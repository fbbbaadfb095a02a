#include "demo_artwork.h"

#include "private_folder.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace velnor::localcloud::detail {

namespace {

// Picks template index mod 4 and fills %1 with the section and %2 with the document title; for
// example, index 5 selects the second template.
QString paragraphFor(const QString &section, const QString &title, int index)
{
    static const QStringList templates = {
        u"%1 is one of the building blocks of %2. Start by stating the problem in your own words, then name "
        u"the quantities involved and the rules that connect them. Most exam questions on this theme test "
        u"whether you can move between a definition, a diagram and a short calculation without losing track "
        u"of units or assumptions."_s,
        u"When you revise %1, write down the two or three results you use most often and derive each of them "
        u"once by hand. A derivation you have done yourself is far easier to recall under time pressure than "
        u"a formula learned by heart, and it shows you where the special cases in %2 come from."_s,
        u"A worked example: take a small instance, solve it step by step, and check the answer by a second "
        u"route, such as an estimate or a limiting case. Keep the steps short; each line should follow from "
        u"the previous one by a single rule of %1. Mistakes in %2 usually come from skipping a step."_s,
        u"Summary: the ideas of %1 recur throughout %2. Review these notes after a day, after a week and "
        u"before the examination; each review should take less time than the one before. Practise with past "
        u"papers and mark your answers against the method, not only the final number."_s,
    };
    // The two-argument arg() replaces %1 and %2 in a single pass, so a % inside a section name is
    // not substituted again.
    return templates.at(index % templates.size()).arg(section, title);
}

} // namespace

DemoArtwork::DemoArtwork(const QString &dir) : m_dir(dir)
{
    QString error;
    // The error text is dropped; a failed folder makes every later file fail through
    // m_folderReady, and hasFailed() reports it at once.
    m_folderReady = PrivateFolder::prepareSubfolder(dir, &error);
    m_failed = !m_folderReady;
}

QString DemoArtwork::privateFile(const QString &fileName)
{
    const QString path = QDir(m_dir).absoluteFilePath(fileName);
    QString error;
    // When the folder is not ready, the file is not prepared at all, so nothing is created in a
    // folder that was never made private.
    if (m_folderReady && PrivateFolder::prepareFile(path, &error))
        return path;
    m_failed = true;
    return {}; // never written through a link
}

QString DemoArtwork::urlOf(const QString &path) const
{
    // The address is built from the name alone, so callers get one even when writing failed.
    return QUrl::fromLocalFile(QDir(m_dir).absoluteFilePath(path)).toString();
}

QString DemoArtwork::picture(const QString &fileName, QSize size, const QString &big, const QString &small,
                             const QColor &color)
{
    // A new QImage's pixels are undefined until the fillRect below covers every one of them.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A diagonal gradient from the top-left corner (colour lightened 30%) to the bottom-right
    // corner (colour darkened).
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, color.lighter(130));
    gradient.setColorAt(1, color.darker(160));
    p.fillRect(image.rect(), gradient);
    p.setPen(Qt::NoPen);
    // Translucent white at alpha 40 of 255. For the 400×250 banner, the first circle is centred at
    // (320,50) with radius 125 and the second at (50,250) with radius 83.
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(QPoint(size.width() * 4 / 5, size.height() / 5), size.height() / 2, size.height() / 2);
    p.drawEllipse(QPoint(size.width() / 8, size.height()), size.height() / 3, size.height() / 3);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setBold(true);
    // The size scales with the image height: 250 gives 31 px for the banner, and 300 gives 37 px
    // for a slide.
    font.setPixelSize(size.height() / 8);
    p.setFont(font);
    const int w = size.width(), h = size.height();
    // Both text boxes leave a margin of w/14 on each side; for a width of 400 that means starting
    // at x 28 with a width of 343.
    p.drawText(QRect(w / 14, h / 10, w - w / 7, h / 2), Qt::AlignCenter | Qt::TextWordWrap, big);
    font.setBold(false);
    // Smaller caption at h/12, that is 20 px for the banner, placed in a box starting two thirds
    // of the way down.
    font.setPixelSize(h / 12);
    p.setFont(font);
    p.drawText(QRect(w / 14, h * 2 / 3, w - w / 7, h / 4), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               small);
    // The painter is ended before the image is saved, so every stroke has reached the image.
    p.end();
    const QString path = privateFile(fileName);
    // A refused private file or a failed PNG save only marks the failure; the address is still
    // returned.
    if (path.isEmpty() || !image.save(path, "PNG"))
        m_failed = true;
    return urlOf(fileName);
}

QString DemoArtwork::banner(const QString &fileName, const QString &title, const QColor &color)
{
    // Every banner is 400×250 and carries the same fixed caption under its title.
    return picture(fileName, QSize(400, 250), title, u"VELNOR study notes"_s, color);
}

QString DemoArtwork::slide(const QString &fileName, const QString &headline, const QString &line,
                           const QColor &color)
{
    // Drawn for the shape it is shown in: a sidebar carousel page of 172 × 150, at twice that size.
    return picture(fileName, QSize(344, 300), headline, line, color);
}

QString DemoArtwork::document(const QString &fileName, const QString &title, const QString &course,
                              const QStringList &sections)
{
    // Prepared before QPdfWriter opens the path, so the PDF is written into a file that is already
    // private.
    const QString path = privateFile(fileName);
    if (path.isEmpty())
        return urlOf(fileName);
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 96 dpi the pixel sizes given to the fonts below correspond to ordinary screen pixels.
    writer.setResolution(96);
    writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    writer.setTitle(title);
    writer.setCreator(u"VELNOR"_s);
    QPainter p;
    if (!p.begin(&writer)) {
        m_failed = true;
        return urlOf(fileName);
    }
    // The page area inside the 20 mm margins, in device pixels; every coordinate below is relative
    // to it.
    const QRect page = p.viewport();
    QFont heading = p.font();
    heading.setPixelSize(28);
    heading.setBold(true);
    QFont body = p.font();
    body.setPixelSize(14);
    QFont subheading = body;
    subheading.setPixelSize(18);
    subheading.setBold(true);

    p.setFont(heading);
    // The cover page places the title one third of the way down, with the course name 90 px and a
    // fixed note 140 px below that.
    p.drawText(QRect(0, page.height() / 3, page.width(), 80), Qt::AlignCenter | Qt::TextWordWrap, title);
    p.setFont(subheading);
    p.drawText(QRect(0, page.height() / 3 + 90, page.width(), 40), Qt::AlignCenter, course);
    p.setFont(body);
    p.drawText(QRect(0, page.height() / 3 + 140, page.width(), 40), Qt::AlignCenter,
               u"Study notes generated for the offline demo"_s);
    // Each section gets a fresh page after the cover, so a four-section document has five pages.
    for (qsizetype i = 0; i < sections.size(); ++i) {
        writer.newPage();
        int y = 0;
        p.setFont(subheading);
        p.drawText(QRect(0, y, page.width(), 40), Qt::AlignLeft | Qt::AlignVCenter,
                   u"%1. %2"_s.arg(i + 1).arg(sections[i]));
        y += 56;
        p.setFont(body);
        // Three paragraphs using template indices i, i+1 and i+2: section 0 uses templates 0, 1
        // and 2, and section 1 uses 1, 2 and 3.
        for (int k = 0; k < 3; ++k) {
            const QString text = paragraphFor(sections[i], title, int(i) + k);
            // The wrapped height is measured first, so the next paragraph starts 18 px below where
            // this one actually ends.
            const QRect bounds =
                p.boundingRect(QRect(0, y, page.width(), page.height() - y), Qt::TextWordWrap, text);
            p.drawText(bounds, Qt::TextWordWrap, text);
            y = bounds.bottom() + 18;
        }
    }
    // end() finishes the PDF; a failure there marks the set as failed.
    if (!p.end())
        m_failed = true;
    return urlOf(fileName);
}

} // namespace velnor::localcloud::detail
