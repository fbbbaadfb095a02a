#pragma once

#include "services.h"
#include "support_links.h"

#include "velnor/ui/form.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>

class QPushButton;
class QWidget;

namespace velnor::ui {
class CircularProgress;
class FormField;
class TextField;
} // namespace velnor::ui

namespace velnor::app {

class SupportPage;

// The state of one SupportPage: the form, its three fields and whether a grievance is being written.
// It lives exactly as long as the page is in the home screen's content area.
class SupportPageState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SupportPageState)
public:
    SupportPageState(SupportPage *page, const AppServices &services, const SupportLinks &links);
    ~SupportPageState() override;

    void build();
    bool isSubmitting() const { return m_isSubmitting; }

private:
    void setState(const std::function<void()> &change);
    QWidget *buildColumn();
    ui::FormField *buildTextField(ui::TextField *controller, const QString &label, int lines = 1);
    QWidget *buildSubmitControl();
    QWidget *buildOptionTile(const QString &title, const QString &url, QWidget *icon);
    QCoro::Task<> submitForm();
    QCoro::Task<> launchURL(QString url);

    SupportPage *m_page;
    AppServices m_services;
    SupportLinks m_links;

    ui::Form m_formKey;
    ui::TextField *m_nameController;
    ui::TextField *m_emailController;
    ui::TextField *m_messageController;
    bool m_isSubmitting = false;

    QPushButton *m_submitButton = nullptr;
    ui::CircularProgress *m_progress = nullptr;
};

} // namespace velnor::app
