#pragma once

#include "services.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace velnor::app {

class FileViewerPageState;

// The reader screen: the title bar, an app bar "View File" with the back arrow, and the PDF viewer
// showing the document at documentUrl, exactly as the card passes it ("#" included); the document holds
// the keyboard focus from the start. It also logs the keys pressed while it exists.
class FileViewerPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileViewerPage)
public:
    FileViewerPage(QString documentUrl, const AppServices &services, QWidget *parent = nullptr);
    ~FileViewerPage() override;

    QString documentUrl() const { return m_documentUrl; }

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString m_documentUrl;
    std::unique_ptr<FileViewerPageState> m_state;
    bool m_focusTaken = false;
};

} // namespace velnor::app
