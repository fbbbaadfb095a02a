/*
 * Shows a fixed-height white bar with a back button and a title in one row. The title takes all
 * the width the button leaves. The back button stays hidden until the bar is shown, and then
 * appears only if a navigator found from the bar can pop.
 */
#include "velnor/ui/app_bar.h"

#include "velnor/ui/back_button.h"
#include "velnor/ui/navigator.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace velnor::ui {

AppBar::AppBar(const QString &title, QWidget *parent)
    : QWidget(parent), m_back(new BackButton(this)), m_title(new QLabel(title, this))
{
    setObjectName(u"appBar"_s);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setFixedHeight(Height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_title->setObjectName(u"appBarTitle"_s);
    // Plain text keeps a title containing markup-like characters from being rendered as rich text.
    m_title->setTextFormat(Qt::PlainText);
    QFont font = m_title->font();
    font.setPixelSize(int(TitlePixelSize));
    font.setWeight(QFont::Medium);
    m_title->setFont(font);
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, QColor::fromRgba(0xDD000000));
    m_title->setPalette(titlePalette);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 16, 0);
    row->setSpacing(8);
    row->addWidget(m_back);
    // A stretch of 1 gives the title every pixel the button and margins leave over.
    row->addWidget(m_title, 1);
    // The button stays hidden until showEvent decides whether there is anything to go back to.
    m_back->hide();
}

AppBar::~AppBar() = default;

QString AppBar::title() const
{
    return m_title->text();
}

void AppBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

void AppBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The navigator's stack may have changed while the bar was hidden, so visibility is recomputed
    // on every show.
    updateBackButton();
}

void AppBar::updateBackButton()
{
    const Navigator *navigator = Navigator::of(this);
    m_back->setVisible(navigator && navigator->canPop());
}

} // namespace velnor::ui
