/*
 * A labelled text input that wraps either a single-line QLineEdit or a multi-line QPlainTextEdit,
 * rebuilding the editor when the line count crosses one, and paints its own rounded border with a
 * label that slides from inside the field to a gap in the top border. User edits reach onEdited,
 * which runs the input filters in order against the last accepted value and writes any change back
 * through setValue, guarded so the write does not come back in as a new edit. Focus changes reach
 * the field through an event filter on the editor, which drives the label animation and a repaint.
 * An optional eye button toggles password echo and is placed into Tab order by focusNextPrevChild
 * and the filter.
 */
#include "velnor/ui/text_field.h"

#include "velnor/ui/icon_label.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVariantAnimation>

#include <memory>

using namespace Qt::StringLiterals;

namespace velnor::ui {
namespace {

// The floating label's size relative to the editor's font: at progress t the scale is 1 - 0.25 t,
// so a 16 px font floats at 12 px.
constexpr qreal floatingScale = 0.75;
// Space left on each side of the floating label where the border is opened.
constexpr qreal labelGapPadding = 4;
// Used for the prefix icon, the eye glyph and as the least content height in sizeHint.
constexpr qreal iconSize = 20;
constexpr int labelAnimationMs = 150;

} // namespace

// m_labelAnimation moves m_labelProgress between 0 (label inside the field) and 1 (label on the
// border); each step repaints. The eye button is made before rebuildEditor, which moves it to the
// end of the layout and updates it.
TextField::TextField(QWidget *parent) : QWidget(parent), m_labelAnimation(new QVariantAnimation(this))
{
    // Makes Qt repaint the field as the mouse enters and leaves it.
    setAttribute(Qt::WA_Hover);
    // The height comes from sizeHint, so the field does not grow vertically.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(8);
    m_labelAnimation->setDuration(labelAnimationMs);
    connect(m_labelAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_labelProgress = value.toReal();
        update();
    });
    m_visibilityButton = new QToolButton(this);
    m_visibilityButton->setObjectName(u"visibilityToggle"_s);
    m_visibilityButton->setAutoRaise(true);
    // Out of the window's Tab chain, where it stands before the editor: focusNextPrevChild() puts it
    // after the text it shows.
    m_visibilityButton->setFocusPolicy(Qt::ClickFocus);
    m_visibilityButton->setCursor(Qt::ArrowCursor);
    m_visibilityButton->setFixedSize(int(iconSize) + 4, int(iconSize));
    // Stays hidden until setObscurable(true), through updateVisibilityButton.
    m_visibilityButton->hide();
    // Goes through setObscured, so echo mode, icon and obscuredChanged follow one path.
    connect(m_visibilityButton, &QToolButton::clicked, this, [this] { setObscured(!m_obscured); });
    // Makes the editor for the current line count; this also applies the style.
    rebuildEditor();
}

TextField::~TextField() = default;

// After rebuildEditor exactly one of the two editors is set; both are null only before the first
// build and inside a rebuild.
QWidget *TextField::editor() const
{
    return m_lineEdit ? static_cast<QWidget *>(m_lineEdit) : static_cast<QWidget *>(m_textEdit);
}

QString TextField::text() const
{
    return m_lineEdit ? m_lineEdit->text() : m_textEdit->toPlainText();
}

// Equal text is a no-op, so no signal is sent. A programmatic change skips the input filters and
// jumps the label without animation.
void TextField::setText(const QString &text)
{
    if (text == this->text())
        return;
    if (m_lineEdit) {
        m_lineEdit->setText(text);
        if (!m_lineEdit->hasFocus())
            m_lineEdit->setCursorPosition(0); // shown from its start until edited
    } else {
        m_textEdit->setPlainText(text);
    }
    // The new text becomes the baseline the filters compare the next edit against.
    m_lastValue = currentValue();
    updateLabelState(false);
    // Emitted here because QLineEdit::textEdited does not fire for setText.
    Q_EMIT textChanged(text);
}

void TextField::setLabel(const QString &label)
{
    // The label changes topInset and so the size hint, hence the full restyle.
    m_label = label;
    applyStyle();
}

void TextField::setHint(const QString &hint)
{
    // updatePlaceholder decides whether the hint shows at the moment.
    m_hint = hint;
    updatePlaceholder();
}

void TextField::setFieldStyle(const TextFieldStyle &style)
{
    m_style = style;
    applyStyle();
}

void TextField::setLines(int lines)
{
    // Zero or negative counts become one line.
    lines = qMax(1, lines);
    if (lines == m_lines)
        return;
    // Going from 1 to 3 lines swaps the editor, text kept; going from 3 to 5 only changes the
    // multi-line editor's fixed height in applyStyle.
    const bool kindChanges = (lines == 1) != (m_lines == 1);
    m_lines = lines;
    if (kindChanges)
        rebuildEditor();
    else
        applyStyle();
}

void TextField::setObscurable(bool obscurable)
{
    m_obscurable = obscurable;
    updateVisibilityButton();
}

// Echo changes only while the field is obscurable; the state is kept either way.
void TextField::setObscured(bool obscured)
{
    if (m_obscured == obscured)
        return;
    m_obscured = obscured;
    updateVisibilityButton();
    Q_EMIT obscuredChanged(obscured);
}

char32_t TextField::visibilityGlyph() const
{
    // The glyph shows the current state: an eye while the text is visible, an eye with a slash
    // while it is hidden.
    return m_obscured ? IconGlyph::EyeSlash : IconGlyph::Eye;
}

void TextField::setPrefixIcon(char32_t codePoint, IconGlyph::Style style)
{
    // The prefix label is made once and put at layout index 0, which is why rebuildEditor inserts
    // the editor at 1 when it exists.
    m_prefix = std::pair{codePoint, style};
    if (!m_prefixLabel) {
        m_prefixLabel = new IconLabel(codePoint, style, iconSize, m_style.iconColor, this);
        static_cast<QHBoxLayout *>(layout())->insertWidget(0, m_prefixLabel);
    }
    m_prefixLabel->setCodePoint(codePoint);
    m_prefixLabel->setGlyphStyle(style);
    m_prefixLabel->show();
    update();
}

void TextField::clearPrefixIcon()
{
    m_prefix.reset();
    // Deleting the label also takes it out of the layout; the null pointer tells rebuildEditor to
    // insert the editor at 0 again.
    delete m_prefixLabel;
    m_prefixLabel = nullptr;
    update();
}

void TextField::setInputFilters(QList<InputFilter> filters)
{
    // Filters run in list order on each user edit; text already in the field and text from setText
    // are not filtered.
    m_filters = std::move(filters);
}

// Keeps only ASCII digits and moves the cursor back by the characters dropped before it: "a1b2c"
// with the cursor at 4 becomes "12" with the cursor at 2.
InputFilter TextField::digitsOnly()
{
    return [](const TextEditValue &, const TextEditValue &value) {
        TextEditValue kept;
        for (qsizetype i = 0; i < value.text.size(); ++i) {
            const QChar c = value.text.at(i);
            if (c >= u'0' && c <= u'9') {
                kept.text.append(c);
                if (i < value.cursor)
                    ++kept.cursor;
            }
        }
        return kept;
    };
}

// With a limit of 5 and "abc" in the field, a paste giving "abcdefg" with the cursor at 7 becomes
// "abcde" with the cursor at 5.
InputFilter TextField::lengthLimit(int maxLength)
{
    return [maxLength](const TextEditValue &oldValue, const TextEditValue &value) {
        if (value.text.size() <= maxLength)
            return value;
        // A full field refuses more; a longer paste into a shorter text is cut to fit.
        if (oldValue.text.size() >= maxLength)
            return oldValue;
        // The cursor is capped at the limit so it stays inside the cut text.
        return TextEditValue{value.text.left(maxLength), qMin(value.cursor, maxLength)};
    };
}

bool TextField::isLabelFloating() const
{
    // The label floats while the editor has focus or holds text.
    return hasEditorFocus() || !text().isEmpty();
}

void TextField::rebuildEditor()
{
    // On the first build there is no editor, so the new one starts empty.
    const QString oldText = editor() ? text() : QString();
    // Forgotten before it goes: a focused editor loses its focus while being destroyed, and the
    // focus-out must not reach this field's filter through a half-destroyed editor.
    std::unique_ptr<QWidget> old(editor());
    if (old)
        old->removeEventFilter(this);
    // With both pointers cleared before the deletion, editor() reports no editor while the old one
    // is being destroyed.
    m_lineEdit = nullptr;
    m_textEdit = nullptr;
    old.reset();
    auto *layout = static_cast<QHBoxLayout *>(this->layout());
    QWidget *created = nullptr;
    if (m_lines == 1) {
        m_lineEdit = new QLineEdit(this);
        m_lineEdit->setFrame(false);
        m_lineEdit->setText(oldText);
        // textEdited fires only for user edits, not for setText, so setValue's write does not
        // start onEdited again.
        connect(m_lineEdit, &QLineEdit::textEdited, this, &TextField::onEdited);
        // Only the single-line editor submits; Enter in the multi-line one inserts a new line.
        connect(m_lineEdit, &QLineEdit::returnPressed, this, [this] { Q_EMIT submitted(text()); });
        created = m_lineEdit;
    } else {
        m_textEdit = new QPlainTextEdit(this);
        m_textEdit->setFrameShape(QFrame::NoFrame);
        m_textEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // Tab moves focus instead of inserting a tab character.
        m_textEdit->setTabChangesFocus(true);
        m_textEdit->document()->setDocumentMargin(0);
        m_textEdit->setPlainText(oldText);
        m_textEdit->viewport()->setAutoFillBackground(false);
        // QPlainTextEdit has only textChanged, which also fires for setPlainText; m_applyingFilter
        // stops setValue's write from counting as a new edit.
        connect(m_textEdit, &QPlainTextEdit::textChanged, this, [this] {
            if (!m_applyingFilter)
                onEdited();
        });
        created = m_textEdit;
    }
    created->installEventFilter(this);
    // Stretch 1 gives the editor all spare width, after the prefix icon if there is one.
    layout->insertWidget(m_prefixLabel ? 1 : 0, created, 1);
    // Moving the eye to the end keeps the order icon, editor, eye after a rebuild.
    layout->removeWidget(m_visibilityButton);
    layout->addWidget(m_visibilityButton);
    // Focus given to the field, by code or by Tab, goes to the editor.
    setFocusProxy(created);
    m_lastValue = currentValue();
    applyStyle();
    updateVisibilityButton();
}

TextEditValue TextField::currentValue() const
{
    if (m_lineEdit)
        return {m_lineEdit->text(), m_lineEdit->cursorPosition()};
    return {m_textEdit->toPlainText(), m_textEdit->textCursor().position()};
}

void TextField::setValue(const TextEditValue &value)
{
    m_applyingFilter = true;
    if (m_lineEdit) {
        m_lineEdit->setText(value.text);
        m_lineEdit->setCursorPosition(value.cursor);
    } else {
        m_textEdit->setPlainText(value.text);
        QTextCursor cursor = m_textEdit->textCursor();
        // The position is clamped to the text length for the text cursor.
        cursor.setPosition(qBound(0, value.cursor, int(value.text.size())));
        m_textEdit->setTextCursor(cursor);
    }
    m_applyingFilter = false;
}

// Each filter sees the last accepted value and the output of the filter before it, so a filter can
// refuse a change by returning the old value.
void TextField::onEdited()
{
    TextEditValue value = currentValue();
    for (const InputFilter &filter : std::as_const(m_filters))
        value = filter(m_lastValue, value);
    // Writes back only when a filter changed the text or cursor, so an unchanged edit keeps the
    // editor's own cursor and undo state.
    if (value.text != text() || value.cursor != currentValue().cursor)
        setValue(value);
    // A keystroke refused by every filter leaves the text as it was and sends no textChanged.
    const bool changed = value.text != m_lastValue.text;
    m_lastValue = value;
    updateLabelState(true);
    if (changed)
        Q_EMIT textChanged(value.text);
}

// The icon is drawn at the device pixel ratio so the glyph stays sharp on high-density screens.
void TextField::updateVisibilityButton()
{
    m_visibilityButton->setVisible(m_obscurable);
    if (m_lineEdit)
        m_lineEdit->setEchoMode(m_obscurable && m_obscured ? QLineEdit::Password : QLineEdit::Normal);
    if (m_obscurable) {
        const qreal dpr = devicePixelRatioF();
        m_visibilityButton->setIcon(QIcon(
            IconGlyph::pixmap(visibilityGlyph(), IconGlyph::Style::Solid, iconSize, m_style.iconColor, dpr)));
        m_visibilityButton->setIconSize(QSize(int(iconSize), int(iconSize)));
        // Only password fields hide their text; say what the button does to it.
        const QString action = m_obscured ? tr("Show password") : tr("Hide password");
        m_visibilityButton->setToolTip(action);
        m_visibilityButton->setAccessibleName(action);
    }
}

void TextField::updateLabelState(bool animate)
{
    // Progress 1 means floating, 0 means inside the field.
    const qreal target = isLabelFloating() ? 1.0 : 0.0;
    updatePlaceholder();
    // One is added to both sides because qFuzzyCompare cannot compare against zero; the early
    // return needs the label at its target with no animation running.
    if (qFuzzyCompare(m_labelProgress + 1, target + 1) &&
        m_labelAnimation->state() != QAbstractAnimation::Running)
        return;
    // A running animation toward the other end is stopped and replaced.
    m_labelAnimation->stop();
    // Hidden fields and programmatic changes jump straight to the target.
    if (!animate || !isVisible()) {
        m_labelProgress = target;
        update();
        return;
    }
    // Starting from the current progress lets a reversal half way go back smoothly.
    m_labelAnimation->setStartValue(m_labelProgress);
    m_labelAnimation->setEndValue(target);
    m_labelAnimation->start();
}

void TextField::updatePlaceholder()
{
    // The hint shows only once the label has moved out of the way.
    const QString placeholder = m_label.isEmpty() || isLabelFloating() ? m_hint : QString();
    // Screen readers name the field by its label, or by its hint when it has none.
    const QString name = m_label.isEmpty() ? m_hint : m_label;
    // The field and its editor both carry the name, so it is found whichever of them has focus.
    setAccessibleName(name);
    if (QWidget *input = editor())
        input->setAccessibleName(name);
    // Which field the eye shows: a form with two passwords has two of them.
    m_visibilityButton->setAccessibleDescription(name);
    if (m_lineEdit)
        m_lineEdit->setPlaceholderText(placeholder);
    else if (m_textEdit)
        m_textEdit->setPlaceholderText(placeholder);
}

void TextField::applyStyle()
{
    QFont f = font();
    f.setPixelSize(qRound(m_style.fontPixelSize));
    QPalette pal = palette();
    pal.setColor(QPalette::Text, m_style.textColor);
    // A transparent editor base lets the fill painted in paintEvent show through.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::PlaceholderText, m_style.hintColor);
    QWidget *ed = editor();
    ed->setFont(f);
    ed->setPalette(pal);
    const QMarginsF &pad = m_style.contentPadding;
    layout()->setContentsMargins(qRound(pad.left()), qRound(pad.top()), qRound(pad.right()),
                                 qRound(pad.bottom()));
    // Three lines at a 19 px line spacing give a 57 px editor.
    if (m_textEdit)
        m_textEdit->setFixedHeight(qCeil(lineHeight() * m_lines));
    if (m_prefixLabel)
        m_prefixLabel->setColor(m_style.iconColor);
    updateVisibilityButton();
    updatePlaceholder();
    updateGeometry();
    update();
}

TextField::LabelPlacement TextField::labelPlacement() const
{
    LabelPlacement placement;
    // An empty label gives a default placement whose null rect tells paintEvent to draw no label
    // and open no gap.
    if (m_label.isEmpty())
        return placement;
    const qreal t = m_labelProgress;
    // At t = 0.5 the scale is 0.875, so a 16 px label is drawn at 14 px.
    const qreal scale = 1.0 - (1.0 - floatingScale) * t;
    placement.font = font();
    placement.font.setPixelSize(qMax(1, qRound(m_style.fontPixelSize * scale)));
    const QFontMetricsF fm(placement.font);
    const QRectF editorRect = editor()->geometry();
    const qreal inlineX = editorRect.left();
    // A multi-line label lines up with the first text line, not with the middle of the editor.
    const qreal inlineCenterY = m_lineEdit ? editorRect.center().y() : editorRect.top() + lineHeight() / 2;
    const qreal floatX = m_style.contentPadding.left();
    const qreal x = inlineX + (floatX - inlineX) * t;
    // The floating centre is topInset, the height where the top border runs, so the border passes
    // through the label's middle.
    const qreal centerY = inlineCenterY + (topInset() - inlineCenterY) * t;
    // Inside the field the label has the editor's room, which ends before the eye; on the border it
    // has the field's width within its padding. A longer label ends in an ellipsis.
    const qreal floatRoom = width() - m_style.contentPadding.left() - m_style.contentPadding.right();
    const qreal room = qMax<qreal>(0, editorRect.width() + (floatRoom - editorRect.width()) * t);
    placement.text = fm.elidedText(m_label, Qt::ElideRight, room);
    // The rect is only as wide as the elided text, which sets the width of the border gap.
    placement.rect = QRectF(x, centerY - fm.height() / 2, fm.horizontalAdvance(placement.text), fm.height());
    return placement;
}

QRectF TextField::labelRect() const
{
    return labelPlacement().rect;
}

qreal TextField::topInset() const
{
    // Room above the border for the upper half of the floating label.
    if (m_label.isEmpty())
        return 0;
    QFont f = font();
    f.setPixelSize(qMax(1, qRound(m_style.fontPixelSize * floatingScale)));
    // Half the floating font's height rounded up: a height of 15 px gives 8.
    return qCeil(QFontMetricsF(f).height() / 2);
}

qreal TextField::lineHeight() const
{
    QFont f = font();
    f.setPixelSize(qRound(m_style.fontPixelSize));
    return QFontMetricsF(f).lineSpacing();
}

bool TextField::hasEditorFocus() const
{
    const QWidget *ed = editor();
    return ed && ed->hasFocus();
}

QSize TextField::sizeHint() const
{
    const QMarginsF &pad = m_style.contentPadding;
    // Room for an icon in every field, so fields with and without one line up at the same height.
    const qreal content = qMax(lineHeight() * m_lines, iconSize);
    // With topInset 8, padding 12 above and below and one 19 px line, the content is raised to the
    // 20 px icon height and the hint is 52 px high.
    return {240, qCeil(topInset() + pad.top() + content + pad.bottom())};
}

QSize TextField::minimumSizeHint() const
{
    // The field can narrow to 80 px but never below its preferred height.
    return {80, sizeHint().height()};
}

bool TextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editor() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        updateLabelState(true);
        // Focus changes only repaint the field, so this call is needed even when the label does
        // not move.
        update(); // the border's colour and width, even where the label stays put
    }
    // Backtab from the next control comes to the eye first, as Tab leaves through it.
    if (watched == editor() && event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent *>(event)->reason() == Qt::BacktabFocusReason &&
        m_visibilityButton->isVisible())
        m_visibilityButton->setFocus(Qt::BacktabFocusReason);
    // A field left scrolled to its end would hide its first letters: unfocused, it shows its start.
    if (watched == m_lineEdit && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
        m_lineEdit->setCursorPosition(0);
    // The events are passed on, so the editor still handles its own focus changes.
    return QWidget::eventFilter(watched, event);
}

bool TextField::focusNextPrevChild(bool next)
{
    QWidget *input = editor();
    // Tab from the editor stops at the eye before leaving the field.
    if (next && input->hasFocus() && m_visibilityButton->isVisible()) {
        m_visibilityButton->setFocus(Qt::TabFocusReason);
        return true;
    }
    // Without the eye focused, Qt's own chain walk applies.
    if (!m_visibilityButton->hasFocus())
        return QWidget::focusNextPrevChild(next);
    // Shift+Tab from the eye goes back to the editor.
    if (!next) {
        input->setFocus(Qt::OtherFocusReason); // not Backtab, which would come back to the eye
        return true;
    }
    // On from the editor's place in the chain: the first control after it that Tab stops at.
    for (QWidget *w = input->nextInFocusChain(); w != input; w = w->nextInFocusChain()) {
        // Focus proxies are followed so a composite control is judged by the widget that really
        // takes focus.
        QWidget *target = w;
        while (target->focusProxy())
            target = target->focusProxy();
        // The field's own children are skipped, as is anything hidden, disabled or not reached by
        // Tab; the loop ends when it comes back to the editor.
        if (target != input && !isAncestorOf(w) && (target->focusPolicy() & Qt::TabFocus) && w->isVisible() &&
            w->isEnabled()) {
            target->setFocus(Qt::TabFocusReason);
            // Tab between other controls of a scrolling form scrolls them into view; so does this.
            for (QWidget *up = target->parentWidget(); up; up = up->parentWidget()) {
                // Every enclosing scroll area is asked, so nested scrolling forms also bring the
                // target into view.
                if (auto *scroll = qobject_cast<QScrollArea *>(up))
                    scroll->ensureWidgetVisible(target);
            }
            return true;
        }
    }
    // Nothing found in the chain: Qt's own walk decides.
    return QWidget::focusNextPrevChild(next);
}

void TextField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The editor's font is built from this widget's font in applyStyle, so a font change has to
    // reach it.
    if (event->type() == QEvent::FontChange)
        applyStyle();
}

void TextField::mousePressEvent(QMouseEvent *event)
{
    // Clicks on the padding, label or border focus the editor.
    editor()->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void TextField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = hasEditorFocus();
    const qreal borderWidth = focused ? m_style.focusBorderWidth : m_style.borderWidth;
    const qreal inset = topInset();
    // The box is inset by half the border width so the stroke stays inside the widget, and lowered
    // by topInset so the floating label sits on its top edge.
    const QRectF box =
        QRectF(rect()).adjusted(borderWidth / 2, inset + borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    QPainterPath outline;
    outline.addRoundedRect(box, m_style.radius, m_style.radius);
    p.fillPath(outline, m_style.fillColor);

    const LabelPlacement label = labelPlacement();
    const QRectF &labelRect = label.rect;

    if (borderWidth > 0) {
        p.save();
        if (!labelRect.isNull() && m_labelProgress > 0) {
            // Open the border where the floating label sits.
            const qreal gap = (labelRect.width() + 2 * labelGapPadding) * m_labelProgress;
            QRegion clip(rect());
            // The cut band is centred on the top edge and covers the stroke's full width there.
            clip -= QRectF(labelRect.center().x() - gap / 2, inset - borderWidth, gap, 2 * borderWidth + 1)
                        .toAlignedRect();
            p.setClipRegion(clip);
        }
        p.setPen(QPen(focused ? m_style.focusBorderColor : m_style.borderColor, borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(outline);
        p.restore();
    }

    if (!labelRect.isNull()) {
        QColor color = m_style.labelColor;
        // The focus colour applies only once the label has started to float and only when one is
        // set.
        if (focused && m_labelProgress > 0 && m_style.focusedLabelColor.isValid())
            color = m_style.focusedLabelColor;
        p.setFont(label.font);
        p.setPen(color);
        p.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, label.text);
    }
}

} // namespace velnor::ui
