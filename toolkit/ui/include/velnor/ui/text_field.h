#pragma once

#include "velnor/ui/icon_glyph.h"

#include <QColor>
#include <QMarginsF>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QVariantAnimation;

namespace velnor::ui {

class IconLabel;

// A text value with its cursor, as input filters see it.
struct TextEditValue
{
    QString text;
    int cursor = 0;
};

// Runs on every edit; returns what the field keeps. Returning `oldValue` refuses the edit.
using InputFilter =
    std::function<TextEditValue(const TextEditValue &oldValue, const TextEditValue &newValue)>;

struct TextFieldStyle
{
    QColor textColor = QColor::fromRgba(0xFF000000);
    QColor labelColor = QColor::fromRgba(0x8A000000);
    // The label's colour while it floats on a focused field; invalid means `labelColor`.
    QColor focusedLabelColor;
    QColor hintColor = QColor::fromRgba(0x99000000);
    QColor fillColor = Qt::transparent;
    QColor borderColor = QColor::fromRgba(0x61000000);
    QColor focusBorderColor = QColor::fromRgba(0xFF2196F3);
    QColor iconColor = QColor::fromRgba(0x8A000000);
    qreal borderWidth = 1;      // 0: no border line
    qreal focusBorderWidth = 2; // 0: no border line
    qreal radius = 4;
    qreal fontPixelSize = 16;
    QMarginsF contentPadding{12, 16, 12, 16};
};

// An outlined input field with a floating label, a hint, an optional prefix icon and, for passwords, a
// trailing button that shows or hides the text. With lines() above 1 it is a fixed-height multi-line
// field in which Enter starts a new line.
class TextField : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextField)
public:
    explicit TextField(QWidget *parent = nullptr);
    ~TextField() override;

    QString text() const;
    void setText(const QString &text);

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    QString hint() const { return m_hint; }
    void setHint(const QString &hint);

    const TextFieldStyle &fieldStyle() const { return m_style; }
    void setFieldStyle(const TextFieldStyle &style);

    int lines() const { return m_lines; }
    void setLines(int lines);

    // A password field: the text is hidden and a trailing button toggles it.
    void setObscurable(bool obscurable);
    bool isObscurable() const { return m_obscurable; }
    bool isObscured() const { return m_obscured; }
    void setObscured(bool obscured);
    // The glyph the visibility button shows now: an eye struck through while hidden, an eye otherwise.
    char32_t visibilityGlyph() const;

    void setPrefixIcon(char32_t codePoint, IconGlyph::Style style = IconGlyph::Style::Solid);
    void clearPrefixIcon();

    void setInputFilters(QList<InputFilter> filters);
    static InputFilter digitsOnly();
    static InputFilter lengthLimit(int maxLength);

    // Whether the label sits on the border (focused or filled) rather than inside the field.
    bool isLabelFloating() const;
    // Where the label is painted now, in the field's coordinates; empty without a label. It never
    // reaches past the editor (so never under the visibility button) or, floating, the padding.
    QRectF labelRect() const;
    QWidget *editor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void textChanged(const QString &text);
    void submitted(const QString &text);
    void obscuredChanged(bool obscured);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent *event) override;

private:
    struct LabelPlacement
    {
        QRectF rect;
        QFont font;
        QString text; // elided to fit
    };

    LabelPlacement labelPlacement() const;
    void rebuildEditor();
    void onEdited();
    void updateVisibilityButton();
    void updateLabelState(bool animate);
    void updatePlaceholder();
    void applyStyle();
    bool hasEditorFocus() const;
    TextEditValue currentValue() const;
    void setValue(const TextEditValue &value);
    qreal lineHeight() const;
    qreal topInset() const;

    QString m_label;
    QString m_hint;
    TextFieldStyle m_style;
    int m_lines = 1;
    bool m_obscurable = false;
    bool m_obscured = true;
    bool m_applyingFilter = false;
    QList<InputFilter> m_filters;
    TextEditValue m_lastValue;
    std::optional<std::pair<char32_t, IconGlyph::Style>> m_prefix;

    QLineEdit *m_lineEdit = nullptr;
    QPlainTextEdit *m_textEdit = nullptr;
    IconLabel *m_prefixLabel = nullptr;
    QToolButton *m_visibilityButton = nullptr;
    QVariantAnimation *m_labelAnimation = nullptr;
    qreal m_labelProgress = 0; // 0 inside the field, 1 on the border
};

} // namespace velnor::ui
