#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace velnor::reader::detail {

// The viewer's message in the middle of its area: the download's progress, or why the document
// cannot be shown.
class PdfStatusPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PdfStatusPanel)
public:
    explicit PdfStatusPanel(QWidget *parent = nullptr);
    ~PdfStatusPanel() override;

    // total is -1 while the size is unknown: the bar then runs without a percentage.
    void showProgress(qint64 received, qint64 total);
    void showFailure(const QString &title, const QString &reason);

private:
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_reason;
    QProgressBar *m_progress;
};

} // namespace velnor::reader::detail
