#pragma once

#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>

namespace velnor::localcloud::detail {

// Paints the demo pictures (PNG) and writes the demo study documents (PDF) into one folder,
// returning file:// addresses. Needs a QGuiApplication (fonts); works on the offscreen platform.
class DemoArtwork final
{
public:
    explicit DemoArtwork(const QString &dir);

    bool hasFailed() const { return m_failed; }
    QString banner(const QString &fileName, const QString &title, const QColor &color);
    QString slide(const QString &fileName, const QString &headline, const QString &line, const QColor &color);
    // A few pages of readable notes on the topic, one section per entry of sections.
    QString document(const QString &fileName, const QString &title, const QString &course,
                     const QStringList &sections);

private:
    QString picture(const QString &fileName, QSize size, const QString &big, const QString &small,
                    const QColor &color);
    QString urlOf(const QString &path) const;
    // Made readable by its owner only before it is written.
    QString privateFile(const QString &fileName);

    QString m_dir;
    bool m_folderReady = false;
    bool m_failed = false;
};

} // namespace velnor::localcloud::detail
