// The floor for start-up time: a plain Qt Widgets window of the same size with one line of text,
// as the smallest program that draws anything a person could read.
#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("VELNOR"));
    window.resize(900, 600);
    window.show();
    return QApplication::exec();
}
