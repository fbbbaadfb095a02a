/*
 * Validates every field that still exists, each one in turn, so all the error messages show at
 * once; it returns false if any field fails.
 */
#include "velnor/ui/form.h"

#include "velnor/ui/form_field.h"

namespace velnor::ui {

void Form::add(FormField *field)
{
    m_fields.append(field);
}

bool Form::validate()
{
    bool valid = true;
    for (const QPointer<FormField> &field : std::as_const(m_fields)) {
        if (field && !field->validate())
            valid = false;
    }
    return valid;
}

} // namespace velnor::ui
