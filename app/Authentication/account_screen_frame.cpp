#include "account_screen_frame.h"

#include "Reusable_Widget/WindowsTitleBar.h"

#include "velnor/toolkit/binding.h"
#include "velnor/ui/text_field.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velnor::app {

namespace {

// The account picture, scaled to cover the panel (aspect kept, overflow cropped), centred.
class CoverImage final : public QWidget
{
public:
    CoverImage()
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        if (toolkit::Binding::isAttached())
            m_image = QPixmap(toolkit::Binding::ensureInitialized().assetPath(u"assets/velnor-card.jpg"_s));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_image.isNull() || width() <= 0 || height() <= 0)
            return;
        const QSizeF target = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        const QRectF placed(QPointF((width() - target.width()) / 2, (height() - target.height()) / 2),
                            target);
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipRect(rect());
        painter.drawPixmap(placed, m_image, QRectF(m_image.rect()));
    }

private:
    QPixmap m_image;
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
