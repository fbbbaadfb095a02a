#include "account_screen_frame.h"

#include "Reusable_Widget/WindowsTitleBar.h"

#include "velnor/toolkit/binding.h"
#include "velnor/ui/text_field.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace velnor::app {

namespace {

// The account picture, scaled to cover the panel (aspect kept, overflow cropped), centred. It is
// decoded at the size it is shown, which costs a fraction of decoding it whole and scaling it on
// every paint, and kept for the next panel of that size. A half-size copy is decoded on another
// thread while the page is built, so the first paint of a panel no larger than it only scales.
class CoverImage final : public QWidget
{
public:
    CoverImage()
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        if (toolkit::Binding::isAttached()) {
            m_path = toolkit::Binding::ensureInitialized().assetPath(u"assets/velnor-card.jpg"_s);
            m_sourceSize = QImageReader(m_path).size(); // from the file's header alone
            if (!m_sourceSize.isEmpty())
                m_half = QtConcurrent::run(&decodeAt, m_path, m_sourceSize / 2);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QPixmap image = shownImage();
        if (image.isNull())
            return;
        const QSize shown = image.deviceIndependentSize().toSize();
        QPainter painter(this);
        painter.drawPixmap(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), image);
    }

private:
    static QImage decodeAt(const QString &path, QSize size)
    {
        QImageReader reader(path);
        reader.setScaledSize(size);
        return reader.read();
    }

    QPixmap shownImage() const
    {
        if (m_sourceSize.isEmpty() || width() <= 0 || height() <= 0)
            return {};
        const qreal ratio = devicePixelRatioF();
        const QSizeF cover =
            QSizeF(m_sourceSize).scaled(QSizeF(size()) * ratio, Qt::KeepAspectRatioByExpanding);
        const QSize target(qCeil(cover.width()), qCeil(cover.height()));
        const QString key =
            m_path + u'@' + QString::number(target.width()) + u'x' + QString::number(target.height());
        QPixmap pixmap;
        if (!QPixmapCache::find(key, &pixmap)) {
            const QImage half = m_half.isValid() ? m_half.result() : QImage();
            if (!half.isNull() && target.width() <= half.width() && target.height() <= half.height())
                pixmap =
                    QPixmap::fromImage(half.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            else
                pixmap = QPixmap::fromImage(decodeAt(m_path, target));
            QPixmapCache::insert(key, pixmap);
        }
        pixmap.setDevicePixelRatio(ratio);
        return pixmap;
    }

    QString m_path;
    QSize m_sourceSize;
    QFuture<QImage> m_half;
};

} // namespace

AccountScreenFrame::AccountScreenFrame(QWidget *content, Margins margins, QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    m_panels = new QWidget;
    auto *row = new QHBoxLayout(m_panels);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_imagePanel = new CoverImage;
    // Ignored widths let the stretch factors alone split the row, 7 : 3, at any window width.
    m_contentPanel = new QWidget;
    m_contentPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *panelLayout = new QVBoxLayout(m_contentPanel);
    const int side = margins == Margins::AroundContent ? SideMargin : 0;
    panelLayout->setContentsMargins(side, 0, side, 0);
    panelLayout->setSpacing(0);
    if (content)
        panelLayout->addWidget(content);
    row->addWidget(m_imagePanel, 7);
    row->addWidget(m_contentPanel, 3);

    QWidget *framed = framedWithTitleBar(m_panels);
    m_titleBar = framed->findChild<WindowTitleBar *>();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(framed);
}

AccountScreenFrame::~AccountScreenFrame() = default;

QScrollArea *AccountScreenFrame::scrollingColumn(QWidget *column)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No Tab stop of its own: it follows the focus through its controls.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(column);
    column->setAutoFillBackground(false);
    return scroll;
}

void AccountScreenFrame::styleField(ui::TextField *field)
{
    ui::TextFieldStyle style = field->fieldStyle();
    style.labelColor = QColor::fromRgba(0x8A000000);
    style.fillColor = Qt::white;
    style.radius = 8;
    field->setFieldStyle(style);
}

} // namespace velnor::app
