#pragma once

#include <QWidget>

class QLabel;

namespace velnor::app {

// The dashboard's profile card: a white rounded box with a shadow holding the student's name, e-mail
// address and phone number, each line centred. The widget leaves room around the box for the shadow.
class ProfileCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfileCard)
public:
    static constexpr int ShadowRoom = 12;

    explicit ProfileCard(QWidget *parent = nullptr);
    ~ProfileCard() override;

    void setLines(const QString &name, const QString &email, const QString &phone);
    QString name() const;
    QString email() const;
    QString phone() const;
    // The box in this widget's coordinates.
    QRect boxRect() const;
    // Places the box, not the widget, at `box` of the parent.
    void setBoxGeometry(const QRect &box);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_name;
    QLabel *m_email;
    QLabel *m_phone;
};

} // namespace velnor::app
