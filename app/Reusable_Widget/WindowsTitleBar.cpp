/*
 * Builds the custom window chrome: a title bar with the logo, the product name, a drag area and
 * three caption buttons, plus a helper that stacks that bar above a screen's content, optionally
 * inside a window border. Each caption button acts on the WindowFrame singleton. After a maximise
 * or restore, the middle button is rebuilt on a later event-loop turn so that its glyph matches
 * the window state. The logo is looked up in QPixmapCache, keyed by its asset path, before it is
 * read from disk.
 */
#include "WindowsTitleBar.h"

#include "velnor/toolkit/binding.h"
#include "velnor/toolkit/move_window.h"
#include "velnor/toolkit/window_border.h"
#include "velnor/toolkit/window_frame.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace velnor::app {

using toolkit::CaptionButton;
using toolkit::WindowFrame;

namespace {

// Every page with a title bar shows the logo: it is read once and kept.
QPixmap logoPicture()
{
    const QString path = toolkit::Binding::ensureInitialized().assetPath(QStringLiteral("assets/logo.png"));
    QPixmap picture;
    // QPixmapCache may evict entries, so a miss simply reads the file again.
    if (QPixmapCache::find(path, &picture))
        return picture;
    // Named as PNG: left to guess, the reader loads every image plugin there is to ask each one.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    // A failed read gives a null image and so a null pixmap, which leaves the logo label blank.
    picture = QPixmap::fromImage(reader.read());
    QPixmapCache::insert(path, picture);
    return picture;
}

} // namespace

const toolkit::WindowButtonColors &buttonColors()
{
    // As a function-local static, this is built on the first call and then shared by every button.
    static const toolkit::WindowButtonColors colors{
        QColor::fromRgba(0x00000000), QColor::fromRgba(0xFF00A0F6), QColor::fromRgba(0xFF005F9E),
        QColor::fromRgba(0xFF000000), QColor::fromRgba(0xFF005F9E), QColor::fromRgba(0xFF00D4FF),
    };
    return colors;
}

const toolkit::WindowButtonColors &closeButtonColors()
{
    static const toolkit::WindowButtonColors colors{
        QColor::fromRgba(0x00000000), QColor::fromRgba(0xFFD32F2F), QColor::fromRgba(0xFFB71C1C),
        QColor::fromRgba(0xFF000000), QColor::fromRgba(0xFFFFFFFF), QColor::fromRgba(0xFFF0F0F0),
    };
    return colors;
}

WindowButtons::WindowButtons(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Minimize is added first and close last, and buildMiddleButton appends between them, so the
    // row reads minimize, middle, close.
    row->addWidget(new CaptionButton(CaptionButton::Glyph::Minimize, buttonColors(),
                                     [] { WindowFrame::instance().minimize(); }));
    // This must come after the layout is set on this widget, because buildMiddleButton appends to
    // layout().
    buildMiddleButton();
    row->addWidget(new CaptionButton(CaptionButton::Glyph::Close, closeButtonColors(),
                                     [] { WindowFrame::instance().close(); }));
}

void WindowButtons::buildMiddleButton()
{
    // The glyph is chosen from the window's state at this moment. Nothing here watches for later
    // changes, so only a rebuild updates it.
    const auto glyph = WindowFrame::instance().isMaximized() ? CaptionButton::Glyph::Restore
                                                             : CaptionButton::Glyph::Maximize;
    // Capturing this is sound because the layout reparents the button to this widget, so the
    // button cannot outlive it.
    auto *button = new CaptionButton(glyph, buttonColors(), [this] { maximizeOrRestore(); });
    auto *row = static_cast<QHBoxLayout *>(layout());
    // On a rebuild, the new button takes the old one's place in the row. deleteLater keeps the old
    // button alive until control returns to the event loop.
    if (m_middle) {
        row->replaceWidget(m_middle, button);
        m_middle->deleteLater();
    } else {
        row->addWidget(button);
    }
    m_middle = button;
}

void WindowButtons::maximizeOrRestore()
{
    WindowFrame::instance().maximizeOrRestore();
    // The request is posted to the window; rebuild once it has been applied.
    QPointer<WindowButtons> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->buildMiddleButton();
    });
}

WindowTitleBar::WindowTitleBar(QWidget *parent) : QWidget(parent)
{
    // The height follows the frame's caption height, rounded to whole pixels, so 31.5 becomes 32.
    setFixedHeight(qRound(WindowFrame::instance().captionHeight()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(10);

    auto *logo = new QLabel;
    logo->setFixedSize(30, 20);
    // Scaled contents stretch the logo to the fixed 30 by 20 box without keeping its aspect.
    logo->setScaledContents(true);
    // The logo is read only when a binding is attached; otherwise the label stays empty.
    if (toolkit::Binding::isAttached())
        logo->setPixmap(logoPicture());
    row->addWidget(logo, 0, Qt::AlignVCenter);

    auto *name = new QLabel(QStringLiteral("VELNOR"));
    QFont font = name->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Bold);
    name->setFont(font);
    QPalette palette = name->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    name->setPalette(palette);
    row->addWidget(name, 0, Qt::AlignVCenter);

    // With stretch 1, the drag area takes all the width between the name and the buttons, which
    // pushes the buttons to the right edge.
    row->addWidget(new toolkit::MoveWindow, 1);
    m_buttons = new WindowButtons;
    row->addWidget(m_buttons, 0, Qt::AlignVCenter);
}

QWidget *framedWithTitleBar(QWidget *content, bool border)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new WindowTitleBar);
    // The title bar keeps its fixed height, and with stretch 1 the content takes the rest.
    layout->addWidget(content, 1);
    // Without a border the column itself is returned; otherwise the column becomes the content of
    // a new WindowBorder.
    if (!border)
        return column;
    return new toolkit::WindowBorder(QColor::fromRgba(0xFF805306), 1.0, column);
}

} // namespace velnor::app
