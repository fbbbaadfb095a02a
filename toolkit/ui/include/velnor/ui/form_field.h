#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace velnor::ui {

class TextField;

// A text field with a check that runs only when its form validates. The message the check returns
// shows under the field until the next validation, whatever is typed meanwhile.
class FormField final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FormField)
public:
    // Returns the message for a text that fails, or an empty text when it passes.
    using Validator = std::function<QString(const QString &text)>;

    static inline const QColor ErrorColor = QColor::fromRgba(0xFFD32F2F);

    // Takes the field over.
    FormField(TextField *field, Validator validator, QWidget *parent = nullptr);
    ~FormField() override;

    TextField *field() const { return m_field; }
    // The message shown now, or empty.
    QString errorText() const;
    // Runs the check and shows or clears its message; true when the text passes.
    bool validate();

private:
    TextField *m_field;
    Validator m_validator;
    QLabel *m_error;
};

} // namespace velnor::ui
