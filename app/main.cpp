// Vardelo: designs parabolic troughs bent from a flat reflector sheet.
#include "AppMain.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

namespace {

void showError(const QString& message)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Vardelo"), message, QMessageBox::Ok);
    box.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vardelo"));
    try {
        TMainForm mainForm;
        mainForm.show();
        app.exec();
    } catch (const std::exception& e) {
        showError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showError(QString());
    }
    return 0;
}
