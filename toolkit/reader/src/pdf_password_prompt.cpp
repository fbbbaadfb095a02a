/*
 * Builds a centred form that collects a document password and hands it out through the submitted
 * signal. Return in the field and a click on Open both run submit, which ignores an empty field.
 * The owner calls reset before each try: it clears the field and shows or hides the wrong-password
 * line.
 */
#include "pdf_password_prompt.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velnor::reader::detail {

// The three members are made without a parent; adding them to the column layout below makes this
// widget their parent.
PdfPasswordPrompt::PdfPasswordPrompt(QWidget *parent)
    : QWidget(parent), m_field(new QLineEdit), m_open(new QPushButton(tr("Open"))), m_rejected(new QLabel)
{
    auto *heading = new QLabel(tr("This document is protected by a password."));
    heading->setObjectName(u"passwordHeading"_s);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    QFont font = heading->font();
    font.setPixelSize(18);
    font.setBold(true);
    heading->setFont(font);

    m_field->setObjectName(u"passwordField"_s);
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setPlaceholderText(tr("Password"));
    m_field->setAccessibleName(tr("Document password"));
    m_field->setMaximumWidth(320);
    m_open->setObjectName(u"passwordOpen"_s);
    m_open->setAccessibleName(tr("Open the document"));
    m_open->setDefault(true);
    m_rejected->setObjectName(u"passwordRejected"_s);
    m_rejected->setText(tr("That password is not right. Try again."));
    m_rejected->setAlignment(Qt::AlignCenter);
    m_rejected->setStyleSheet(u"color: #C62828;"_s);
    m_rejected->hide();

    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(heading);
    column->addWidget(new QLabel(tr("Enter it to open the document.")), 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(m_field, 0, Qt::AlignHCenter);
    column->addWidget(m_rejected);
    column->addWidget(m_open, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Focus given to the prompt goes straight to the field, so a setFocus on the prompt lets the
    // user type at once.
    setFocusProxy(m_field);

    connect(m_field, &QLineEdit::returnPressed, this, &PdfPasswordPrompt::submit);
    connect(m_open, &QPushButton::clicked, this, &PdfPasswordPrompt::submit);
}

PdfPasswordPrompt::~PdfPasswordPrompt() = default;

void PdfPasswordPrompt::reset(bool rejected)
{
    m_field->clear();
    m_rejected->setVisible(rejected);
}

void PdfPasswordPrompt::submit()
{
    // An empty field sends nothing, so no empty password reaches the owner from here.
    if (!m_field->text().isEmpty())
        Q_EMIT submitted(m_field->text());
}

} // namespace velnor::reader::detail
