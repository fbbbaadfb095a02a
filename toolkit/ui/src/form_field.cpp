/*
 * Stacks a text field above an error label. The label stays hidden until validate runs the
 * validator on the field's text. An empty message means the text is valid; a non-empty one is
 * shown and set as the editor's accessible description. A field with no validator always passes.
 */
#include "velnor/ui/form_field.h"

#include "velnor/ui/text_field.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velnor::ui {

FormField::FormField(TextField *field, Validator validator, QWidget *parent)
    : QWidget(parent), m_field(field), m_validator(std::move(validator)), m_error(new QLabel)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_field);

    m_error->setObjectName(QStringLiteral("errorText"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    QFont font = m_error->font();
    font.setPixelSize(12);
    m_error->setFont(font);
    QPalette palette = m_error->palette();
    palette.setColor(QPalette::WindowText, ErrorColor);
    m_error->setPalette(palette);
    // In line with the field's text.
    m_error->setContentsMargins(qRound(m_field->fieldStyle().contentPadding.left()), 0, 0, 0);
    m_error->hide();
    column->addWidget(m_error);
}

FormField::~FormField() = default;

QString FormField::errorText() const
{
    // A hidden error reads as empty, whatever text the label still holds.
    return m_error->isHidden() ? QString() : m_error->text();
}

bool FormField::validate()
{
    // An empty validator counts as valid.
    const QString message = m_validator ? m_validator(m_field->text()) : QString();
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
    // A screen reader tells the message with the field.
    m_field->editor()->setAccessibleDescription(message);
    // Only an empty message counts as valid.
    return message.isEmpty();
}

} // namespace velnor::ui
