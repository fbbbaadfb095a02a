#pragma once

#include "velnor/ui/text_field.h"

namespace velnor::ui {

// The search field of the catalogue pages: one line, a hint, the magnifier glyph at its start and an
// outlined border. The border keeps its colour and width while the field has the focus.
//
//     auto *search = new SearchField(u"Search Notes..."_s);
//     search->setOutline(QColor::fromRgba(0xFF9E9E9E), 1, 10);
//     connect(search, &TextField::textChanged, ...);
class SearchField final : public TextField
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchField)
public:
    explicit SearchField(const QString &hint, QWidget *parent = nullptr);
    ~SearchField() override;

    // A border line of `width` in `color` with corners of `radius`.
    void setOutline(const QColor &color, qreal width, qreal radius);
    // No border line: a filled background with corners of `radius`.
    void setFilled(const QColor &fill, qreal radius);
};

} // namespace velnor::ui
