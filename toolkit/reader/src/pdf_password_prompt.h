#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velnor::reader::detail {

// Asks for the password of an encrypted document.
class PdfPasswordPrompt final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PdfPasswordPrompt)
public:
    explicit PdfPasswordPrompt(QWidget *parent = nullptr);
    ~PdfPasswordPrompt() override;

    // Empties the field for a new try; `rejected` says the last password was wrong.
    void reset(bool rejected);

Q_SIGNALS:
    void submitted(const QString &password);

private:
    void submit();

    QLineEdit *m_field;
    QPushButton *m_open;
    QLabel *m_rejected;
};

} // namespace velnor::reader::detail
