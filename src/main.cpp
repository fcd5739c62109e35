#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavorn"));
    QApplication::setOrganizationName(QStringLiteral("Tavorn"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tavorn"));
    window.setMinimumSize(820, 520);
    auto *label = new QLabel(QStringLiteral("Tavorn está en construcción."), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.show();
    return app.exec();
}
