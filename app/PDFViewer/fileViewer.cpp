/*
 * Builds the reader screen around a PDF viewer. FileViewerPage owns a FileViewerPageState, which
 * creates the viewer's controller and registers a global keyboard handler for as long as it
 * exists. build stacks the app bar and the viewer inside the title-bar frame and wraps them in a
 * keyboard listener that calls the same logging handler. The page forwards focus to the viewer and
 * takes focus the first time the program shows it. A press that reaches the page clears the focus.
 */
#include "fileViewer.h"

#include "Reusable_Widget/WindowsTitleBar.h"

#include "velnor/reader/pdf_viewer.h"
#include "velnor/reader/pdf_viewer_controller.h"
#include "velnor/toolkit/console_line.h"
#include "velnor/ui/app_bar.h"
#include "velnor/ui/hardware_keyboard.h"
#include "velnor/ui/keyboard_listener.h"

#include <QMouseEvent>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velnor::app {

class FileViewerPageState final
{
public:
    FileViewerPageState(FileViewerPage *page, const AppServices &services)
        : m_page(page),
          m_pdfViewerController(std::make_unique<reader::PdfViewerController>(services.pdfReader))
    {
        // The returned handle is kept so the destructor removes exactly this handler. The lambda
        // captures this, so the handler must be removed before the state is gone.
        m_keyboardHandle = ui::HardwareKeyboard::instance().addHandler(
            [this](const ui::KeyEvent &event) { handleKeyEvent(event); });
    }

    ~FileViewerPageState()
    {
        ui::HardwareKeyboard::instance().removeHandler(m_keyboardHandle);
        m_pdfViewerController.reset();
    }

    QWidget *build();

private:
    void handleKeyEvent(const ui::KeyEvent &event) const;

    FileViewerPage *m_page;
    std::unique_ptr<reader::PdfViewerController> m_pdfViewerController;
    int m_keyboardHandle = 0;
};

void FileViewerPageState::handleKeyEvent(const ui::KeyEvent &event) const
{
    // Only key-down events are handled; every other kind is ignored.
    if (event.kind != ui::KeyEvent::Kind::Down)
        return;
    // A key is logged only when it is held alone; if another key is also down, as with a modifier
    // combination, the event is dropped with a notice.
    if (ui::HardwareKeyboard::instance().keysPressed().size() > 1) {
        toolkit::printLine(u"Multiple keys pressed, ignoring input."_s);
        return;
    }
    toolkit::printLine(u"Key pressed: "_s + event.keyLabel());
}

QWidget *FileViewerPageState::build()
{
    auto *scaffold = new QWidget;
    auto *column = new QVBoxLayout(scaffold);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ui::AppBar(u"View File"_s));
    // The viewer takes the stretch and fills the height below the app bar; it uses the controller
    // that the state owns.
    column->addWidget(new reader::PdfViewer(m_page->documentUrl(), m_pdfViewerController.get()), 1);
    // The listener feeds the same handler as the global registration.
    auto *listener = new ui::KeyboardListener(framedWithTitleBar(scaffold, false),
                                              [this](const ui::KeyEvent &event) { handleKeyEvent(event); });
    listener->setAccessibleName(u"View File"_s);
    return listener;
}

FileViewerPage::FileViewerPage(QString documentUrl, const AppServices &services, QWidget *parent)
    : QWidget(parent), m_documentUrl(std::move(documentUrl)),
      m_state(std::make_unique<FileViewerPageState>(this, services))
{
    setObjectName(u"fileViewerPage"_s);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // m_documentUrl is declared and initialised before m_state, so documentUrl() already holds the
    // address when build reads it.
    layout->addWidget(m_state->build());
    // The document takes the keyboard focus whenever the screen is given it.
    setFocusProxy(findChild<reader::PdfViewer *>());
}

FileViewerPage::~FileViewerPage()
{
    // The state goes first, which removes the keyboard handler before the child widgets are torn
    // down.
    m_state.reset();
}

void FileViewerPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Opened from wherever the focus was, or from nowhere, the screen takes it: the reading keys
    // then work at once.
    if (!m_focusTaken && !event->spontaneous()) {
        // The flag makes this happen once, so later shows leave the focus where it is. Shows that
        // come from the window system are skipped.
        m_focusTaken = true;
        setFocus(Qt::OtherFocusReason);
    }
}

void FileViewerPage::mousePressEvent(QMouseEvent *event)
{
    // A tap that no control took takes the focus away from the screen.
    QWidget *focus = focusWidget();
    // Only focus held inside this page is cleared. Accepting the event keeps the press from
    // travelling on to the parent widgets.
    if (focus && isAncestorOf(focus))
        focus->clearFocus();
    event->accept();
}

} // namespace velnor::app
