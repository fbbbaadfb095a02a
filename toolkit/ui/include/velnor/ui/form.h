#pragma once

#include <QList>
#include <QPointer>

namespace velnor::ui {

class FormField;

// Fields that are validated together: every field runs its check and shows its own message, also
// after an earlier one has failed.
class Form final
{
public:
    void add(FormField *field);
    // True when every field passes.
    bool validate();

private:
    QList<QPointer<FormField>> m_fields;
};

} // namespace velnor::ui
