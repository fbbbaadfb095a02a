#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QStackedLayout;

namespace velnor::reader {

class PdfViewerController;

namespace detail {
class PdfPageView;
class PdfPasswordPrompt;
class PdfStatusPanel;
} // namespace detail

// Shows the PDF document at an http://, https:// or file:// address: a progress bar while it
// downloads, then its pages in one scrolling column fitted to the width, with a "Page N of M"
// indicator; a password prompt for an encrypted document; a plain-worded message when it cannot be
// had. Zoom with Ctrl+wheel and Ctrl+plus/minus; scroll with the wheel, arrows, Page Up/Down, Home
// and End. The controller, lent by the owner, must outlive the viewer or be destroyed first.
class PdfViewer final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PdfViewer)
public:
    // How long a download runs before its progress bar shows.
    static constexpr int kProgressDelay = 200;

    PdfViewer(const QString &documentUrl, PdfViewerController *controller, QWidget *parent = nullptr);
    ~PdfViewer() override;

    PdfViewerController *controller() const { return m_controller; }
    detail::PdfPageView *pageView() const { return m_pages; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showState();
    void updateIndicator();
    void placeIndicator();

    QPointer<PdfViewerController> m_controller;
    QStackedLayout *m_stack;
    detail::PdfStatusPanel *m_status;
    detail::PdfPasswordPrompt *m_password;
    detail::PdfPageView *m_pages;
    QLabel *m_indicator;
    QWidget *m_blank;
    bool m_progressDue = false;
};

} // namespace velnor::reader
