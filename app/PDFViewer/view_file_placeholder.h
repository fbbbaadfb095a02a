#pragma once

#include <QWidget>

namespace velnor::app {

// Stands in for the reader screen until it is built: "View File" and the document's address.
class ViewFilePlaceholder final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewFilePlaceholder)
public:
    explicit ViewFilePlaceholder(const QString &documentUrl, QWidget *parent = nullptr);
    ~ViewFilePlaceholder() override;

    QString documentUrl() const { return m_documentUrl; }

private:
    QString m_documentUrl;
};

} // namespace velnor::app
